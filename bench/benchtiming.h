#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include <QByteArray>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVector>

// One measured operation: the store's median time beside the floor's (the
// plain SQLite statements that do the least work for the same result).
struct Timing
{
    QString name;
    double store = 0;
    double floor = 0;
    // The ratio store / floor this row is to stay within.
    double goal = 2.0;
};

// The size of the generated book: "--items N" (10000, 100000, 1000000),
// else fallback. The user has a mem for every second item.
inline int itemCountArgument(int argc, char** argv, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--items") == 0)
            return std::max(100, std::atoi(argv[i + 1]));
    }
    return fallback;
}

// Whether a floor read other rows than the store's in this run. Such a
// floor times other work, so its ratio says nothing about the store: the
// benchmark prints no ratio and fails.
inline bool& floorRowsDiffered()
{
    static bool differed = false;
    return differed;
}

// Every check of a floor's rows against the store's goes through here; the
// answer is printed beside what was compared.
inline const char* floorRowsEqual(bool equal)
{
    if (!equal)
        floorRowsDiffered() = true;
    return equal ? "yes" : "NO";
}

// The check of a row's floor, one line: "floor rows equal the store's:
// <the row's name> yes", or NO, which fails the run. Returns equal.
inline bool printFloorRowsEqual(const QString& row, bool equal)
{
    std::printf("floor rows equal the store's: %s %s\n", row.toUtf8().constData(), floorRowsEqual(equal));
    return equal;
}

// Says so on stderr when a floor's rows differed; true when the ratios may
// be printed.
inline bool floorsReadTheStoresRows()
{
    if (floorRowsDiffered())
        std::fprintf(stderr, "a floor read other rows than the store's (NO above): its ratio would measure "
                             "something else, so no ratio is printed\n");
    return !floorRowsDiffered();
}

// The table of rows: both times in unit (divisor of nanoseconds), their
// ratio and its goal. Prints nothing and returns false when a floor's rows
// differed from the store's.
inline bool printTimings(const QVector<Timing>& timings, const char* unit, double divisor)
{
    if (!floorsReadTheStoresRows())
        return false;
    std::printf("%-42s %12s %12s %8s %6s\n", "", (QByteArray("store (") + unit + ")").constData(),
                (QByteArray("floor (") + unit + ")").constData(), "ratio", "goal");
    for (const Timing& t : timings) {
        const double ratio = t.floor > 0 ? t.store / t.floor : 0.0;
        std::printf("%-42s %12.2f %12.2f %8.2f %6.1f %s\n", t.name.toUtf8().constData(), t.store / divisor,
                    t.floor / divisor, ratio, t.goal, ratio <= t.goal ? "met" : "MISSED");
    }
    return true;
}

inline double medianOf(QVector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : double(values.at(values.size() / 2));
}

// Alternates the two sides round by round, so both see the same machine.
// beforeStore (when given) runs before each call of the store, outside its
// time: the bench's own preparation of that call.
inline Timing measure(const QString& name, int rounds, int perRound, const std::function<void(int)>& store,
                      const std::function<void(int)>& floor, const std::function<void(int)>& beforeStore = nullptr)
{
    QVector<qint64> storeTimes;
    QVector<qint64> floorTimes;
    QElapsedTimer timer;
    for (int round = -1; round < rounds; ++round) {
        timer.start();
        for (int i = 0; i < perRound; ++i)
            floor(round * perRound + i);
        const qint64 floorTime = timer.nsecsElapsed();
        qint64 storeTime = 0;
        if (beforeStore) {
            for (int i = 0; i < perRound; ++i) {
                beforeStore(round * perRound + i);
                timer.start();
                store(round * perRound + i);
                storeTime += timer.nsecsElapsed();
            }
        } else {
            timer.start();
            for (int i = 0; i < perRound; ++i)
                store(round * perRound + i);
            storeTime = timer.nsecsElapsed();
        }
        if (round >= 0) {
            floorTimes << floorTime / perRound;
            storeTimes << storeTime / perRound;
        }
    }
    return {name, medianOf(storeTimes), medianOf(floorTimes)};
}

inline int readAll(QSqlQuery& query)
{
    int rows = 0;
    const int columns = query.record().count();
    while (query.next()) {
        for (int c = 0; c < columns; ++c)
            query.value(c);
        ++rows;
    }
    return rows;
}
