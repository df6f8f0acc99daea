#pragma once

#include <algorithm>
#include <functional>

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
};

inline double medianOf(QVector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : double(values.at(values.size() / 2));
}

// Alternates the two sides round by round, so both see the same machine.
inline Timing measure(const QString& name, int rounds, int perRound, const std::function<void(int)>& store,
                      const std::function<void(int)>& floor)
{
    QVector<qint64> storeTimes;
    QVector<qint64> floorTimes;
    QElapsedTimer timer;
    for (int round = -1; round < rounds; ++round) {
        timer.start();
        for (int i = 0; i < perRound; ++i)
            floor(round * perRound + i);
        const qint64 floorTime = timer.nsecsElapsed();
        timer.start();
        for (int i = 0; i < perRound; ++i)
            store(round * perRound + i);
        const qint64 storeTime = timer.nsecsElapsed();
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
