#pragma once

#include <atomic>
#include <functional>

#include <QByteArray>
#include <QHash>
#include <QVariantMap>
#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include "voklearnentry.h"
#include "voksingleton.h"
#include "vokstatvalues.h"

// The user's learning statistics: learning time, new items, reviews, items
// brought to the finished range and a weighted score, summed per hour, day,
// week, month and in total (period kinds 1, 2, 3, 4 and 0), once over all
// kbases (…memstats) and once per kbase (…kbasememstats). Local additions go
// to both a value and its offset_ column; the server's copy resets offsets.
//
// Day, week and month keys are the local calendar date of a time written as
// that date's midnight in UTC, so they follow the computer's time zone.
class VokMemStat : public QObject, public VokSingleton<VokMemStat>
{
    Q_OBJECT
    friend class VokSingleton<VokMemStat>;
public:
    static uint periodStart(int kind, uint time);
    // Empty for a kind above 4.
    static QString tableName(int kind, bool perKbase);

    // Whether a statistics row is to be written, the row named by its kind
    // (0-4), its kbase (0: the row over all kbases) and its period start (0
    // for the totals, kind 0).
    using RowFilter = std::function<bool(int kind, int kbiid, uint period)>;

    // Adds a page's entries to all ten tables, through db (an invalid one:
    // the calling thread's user connection): each row the entries touch is
    // written once; with only, just the rows it accepts. False when a
    // statement failed.
    bool addLearnResults(const QVector<VokLearnEntry>& entries, const QString& uid,
                         const QSqlDatabase& db = QSqlDatabase(), const RowFilter& only = RowFilter());
    // Adds the values to one row, creating it when absent (kbiid 0: the
    // overall table). False when a statement failed.
    bool updateStatRecord(const QString& uid, int kind, uint ts0, int kbiid, const VokStatValues& values,
                          const QSqlDatabase& db = QSqlDatabase());

    // The offsets of the rows one upload sent, by period start (and kbase).
    using UploadedOffsets = QHash<QString, VokStatValues>;
    // The key in the user's prefs of the id the offsets go up under until a
    // reply is applied.
    static QString uploadIdKey() { return QStringLiteral("stat_upload"); }

    QByteArray dirtyRows(const QString& uid, int kind, bool perKbase);
    // The offsets a dirtyRows() text carries.
    static UploadedOffsets uploadedOffsets(const QByteArray& json, bool perKbase);
    // Writes the server's rows (header line + rows) with their offsets
    // cleared, each over the local row of its period (and kbase); returns
    // the number of rows that failed. insertOnly inserts them without
    // looking, when the user has no row in the table yet. A local row the
    // learner added to since the upload (with the offsets of the upload the
    // reply answers; without them everything unsynced counts as added)
    // becomes the server's row plus those additions, still unsynced. A row
    // the reply does not answer is left as it is; nothing is deleted.
    // Once stop is raised the rows left are not written and count as
    // failed (the caller's transaction rolls back what was).
    int update(int kind, bool perKbase, const QString& text, bool insertOnly, const UploadedOffsets* uploaded = nullptr,
               const std::atomic<bool>* stop = nullptr);
    void deleteUnsynced(const QString& table, const QString& uid);

    uint periodTime(const QString& uid, int kind, uint time);
    uint todayTime(const QString& uid);
    uint totalTime(const QString& uid);
    uint totalScore(const QString& uid);
    VokStatValues kbaseStat(const QString& uid, int kind, uint time, int kbiid);
    QVector<int> kbaseIds(const QString& uid);
    // The kept kbase ids are read again at the next kbaseIds() (a write that
    // added to them was rolled back).
    void forgetKbaseIds();
    // The home page's temperature (35.0 to 40.0) and the average daily
    // learning seconds of the last 7 days.
    double readValues(const QString& uid, int* averageSeconds);
    // One value per period of the range (0-5) into the four lists; returns
    // the start of the first period.
    uint monthStats(const QString& uid, int kbiid, int maxCount, int range, QVector<double>& newItems,
                    QVector<double>& reviews, QVector<double>& finished, QVector<double>& times);

private:
    struct LocalRow
    {
        int id = 0;
        VokStatValues offsets;
    };

    VokMemStat() = default;
    static uint nowSecs();
    static QString rowKey(const QVariant& ts0, const QVariant& kbiid, bool perKbase);
    static void setValues(VokStatValues& values, const QVariantMap& row, const QString& prefix);
    static bool isZero(const VokStatValues& values);
    bool hasRows(const QString& table, const QString& uid);
    QHash<QString, LocalRow> unsyncedRows(const QString& table, const QString& uid, bool perKbase);

    QString m_kbaseUser;
    bool m_kbaseIdsLoaded = false;
    QVector<int> m_kbaseIds;
    QMutex m_mutex;
};
