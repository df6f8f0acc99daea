#pragma once

#include <atomic>
#include <functional>

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVector>

#include "vokmemrecord.h"

#include "vokkrecord.h"
#include "voklearnentry.h"
#include "voklistcursor.h"
#include "voksingleton.h"
#include "voksqlcondition.h"

// The mems table of the user database (one row per user and studied item:
// level, difficulty, failure counters, last study and next review time) and
// its last_sync table: the conditions by which items are selected by level
// and due time, next review times and difficulties, counts per level and
// rank, the day's remaining tasks, the upload body and the server's rows,
// and the write of one item's learning result (learn, setLevel).
//
// Every per-user query is limited to the current user's rows, also where a
// file holds rows of other users. Runs on any thread: the connection is the
// calling thread's own.
class VokMem : public QObject, public VokSingleton<VokMem>
{
    Q_OBJECT
    friend class VokSingleton<VokMem>;
public:
    // The rest of the day's plan of one kbase.
    struct Task
    {
        int newLeft = 0;
        int secondsLeft = 0;
        int due = 0;
    };
    // Rank -> (count, rank name).
    using RankCounts = QMap<int, QPair<int, QString>>;

    // The next review time of an item that never comes back.
    static constexpr uint Never = 2147483647u;
    // The level selector of every item of a book, learned or not, in book
    // order: what the item detail page pages through from the home page.
    static constexpr int EveryItem = -104;

    // "Mem.nrt <= now" (server-corrected now).
    static QString dueCondition();
    // The condition of a level selector (-100, -101, -102, -103, -2 or a
    // rank of the kbase).
    static QString levelCondition(int kbiid, int selector);
    // reviewPattern: the user's review pattern, read once by a caller that
    // writes many items; -1 reads the current user's.
    static uint nextReviewTime(int kbiid, int level, uint ts, int failures, bool stageFlag, int reviewPattern = -1);
    // The interval spread by -20 % to +19 %; 0 and below unchanged.
    static int jitter(int interval);
    static int nextDifficulty(int df, int failures);

    int dueCount(int kbiid, int selector);
    // The current user's first review time after now (server seconds): when
    // a due count made now grows. 0 when none lies ahead.
    uint nextDueTime(uint now);
    QVector<int> memIds(const VokSqlCondition& condition);
    // The next at most limit ids of uid's mems in a kbase at a level
    // selector, newest answer first, past the cursor (which moves on);
    // with rows, the mems themselves too, in the same order.
    int memIdsPage(const QString& uid, int kbiid, int selector, VokListCursor& cursor, int limit, QVector<int>& ids,
                   QVector<VokMemRecord>* rows = nullptr);
    // Whether the mem of that id is among those memIdsPage() lists, asked
    // of that one mem.
    bool listsMem(const QString& uid, int kbiid, int selector, int memId);
    // The statement listsMem() runs for a level condition; "?" for the mem
    // id, the user and the kbase. Only the id picks the row, however the
    // condition is written.
    static QString oneMemStatement(const QString& level);
    // The statement memIdsPage() runs for a level condition; "?" for the
    // user, the kbase, the cursor (when started) and the limit. It reads
    // the id, the cursor's columns, then VokKrecords::memSelectList().
    static QString memIdsStatement(const QString& level, bool started);
    // Its walk: "where ... order by ... limit ?" over the mems as Mem.
    static QString memIdsWalk(const QString& level, bool started);
    QMap<int, int> kbaseLevelCount(const QString& uid, int kbiid);
    int difficultyLevelCountOfKbase(const QString& uid, int kbiid, int df);
    // The statement of bookLevelCount(): the book's items of the pack
    // attached as alias (where: the book's condition) joined with the mems
    // of the user bound first.
    static QString bookLevelsStatement(const QString& alias, const QString& where);
    // Level -> count of the current user's mems of the book's items, and the
    // count of difficult ones; false when the book's pack cannot be reached.
    bool bookLevelCount(QMap<int, int>& levels, const QString& bkid, int& difficult);
    void kbaseStuding(QMap<int, QString>& kbases);
    bool hasMems(const QString& uid);
    bool hasSyncedMems(const QString& uid);
    RankCounts kbaseRankCounts(const QString& uid, int kbiid);
    RankCounts bookRankCounts(int kbiid, const QString& bkid);
    QMap<int, Task> todayTasks();
    // The same with the due items of each kbase given (dueByKbase()); a
    // kbase the catalogue does not know is left out.
    QMap<int, Task> todayTasks(const QMap<int, int>& dueByKbase);
    // The current user's due items at now (server seconds) of every kbase
    // the user's mems name (ids above 0), none left out; false, and none,
    // when they cannot be read.
    bool dueByKbase(uint now, QMap<int, int>& due);
    // The current user's mems of a kbase whose review time lies in
    // (from, to]: what fell due between two counts. -1 when they cannot be
    // counted.
    int dueBetween(int kbiid, uint from, uint to);
    // The user's rows of table "schedules" with a positive count or time, in
    // id order, as maps of "kbiid", "bkid", "count" and "time".
    static QVariantList storedSchedules(const QString& uid);
    // 1 due items, 2 tasks left today, -1 statistics but nothing to do, 0
    // nothing at all; ReminderUnknown when the user's mems cannot be read.
    int reminderState();
    static constexpr int ReminderUnknown = -2;
    // Whether the user's mems can be read on this thread's connection: a
    // count read from a file that fails (full, damaged, gone) is not zero,
    // it is unknown.
    bool isReadable(const QString& uid);

    // The rows of one upload as they were sent, by krid.
    using UploadedRows = QHash<QString, QByteArray>;

    uint lastSyncTime(const QString& column, const QString& uid);
    // False when the row could not be written.
    bool updateLastCommitTime(const QString& uid, uint time, const QString& column);
    // The form body of the mems upload: "&raw_mems_headers=" + header +
    // "&raw_mems=" + the flat comma list of the unsynced rows. Values are
    // percent-encoded (UTF-8), so the body can be posted as it is; the memo
    // keeps its inner escapes (&amp; &ln; &dot;) inside that encoding.
    // With sent, the rows the body carries are put there as they are read.
    QByteArray dataForSync(const QString& uid, UploadedRows* sent = nullptr);
    // Applies the server's mem rows (header line + rows); the number written,
    // minus the number of rows that failed. With the rows of the upload the
    // reply answers, a local row that changed since it was sent (or became
    // unsynced after) keeps its values and stays unsynced; without them the
    // server's rows replace the local ones. uid: the user the rows are of
    // (empty: the signed-in user). A reply brings up to some 350,000 rows,
    // half a minute of writing: once stop is raised, the rows are left at
    // the next row or batch of rows, unfinished, and the result is negative
    // (the caller's transaction rolls back what was written).
    int update(const QString& text, bool bulk, const UploadedRows* uploaded = nullptr, const QString& uid = QString(),
               const std::atomic<bool>* stop = nullptr);
    // Of several rows of one user and item, keeps the highest level, then the
    // smallest id.
    void removeDuplicates();

    // What learn() and setLevel() did; failures are negative.
    enum LearnResult {
        Updated = 0,
        Inserted = 1,
        // A stale answer, or a clean early review of an easy item.
        NotWritten = -1,
        StatementFailed = -2,
    };
    // What a writer of many items in one transaction reads once instead of
    // once per item: the next local id of mems and the review pattern. The
    // statistics entries of the items are gathered here, for one write per
    // statistics row when the page is done (VokMemStat::addLearnResults).
    struct PageWrite
    {
        explicit PageWrite(int pattern) : reviewPattern(pattern) {}
        int reviewPattern = -1;
        // 0 until the first insert of the page reads it.
        int nextId = 0;
        QVector<VokLearnEntry> statEntries;
        // The page was written before, into a file since renewed: a row that
        // holds its answer already (the same answer time) or a later one
        // keeps it, so an answer is never written twice. Its statistics are
        // the writer's to add (VokMemSave: only what the renewal lost).
        bool replay = false;
    };

    // Writes one item's learning result of the user uid through db, a
    // connection to that user's file (the caller's: the writer's page knows
    // whose it is). With a page, the next id and the review pattern come
    // from it and the statistics entries are left in it. VokMemLearn writes.
    int learn(const VokKrecord& item, VokLearnEntry& entry, bool fromSave, const QString& uid,
              const QSqlDatabase& db, PageWrite* page = nullptr);
    // The user's own level for an item, written like learn() (results the
    // same) in one transaction of its own, or a savepoint in the caller's.
    int setLevel(const VokKrecord& item, int newLevel, int oldLevel);
    // Raises or creates the mems of a sentence's words; the entries written.
    QVector<VokLearnEntry> updateMemOfSubKrecord(const VokKrecord& item, int level, uint time, const QString& uid,
                                                 const QSqlDatabase& db, PageWrite* page = nullptr);

signals:
    void levelChanged(const QString& krid, int level);

private:
    VokMem() = default;
    // The user's unsynced rows as the upload writes them: (krid, row text).
    QVector<QPair<QString, QByteArray>> unsyncedRowTexts(const QString& uid);
    QSet<QString> changedSinceUpload(const QString& uid, const UploadedRows& uploaded);
    // Writes the server's rows (lines after the header) over the user's rows
    // of the same items, or adds them; a row kept() stays as it is. The
    // number written; errors grows by each row that could not be, and by
    // the rows left when stop is raised.
    int mergeServerRows(const QStringList& lines, const QStringList& header, const QString& uid,
                        const std::function<bool(const QString&)>& kept, int& errors, const std::atomic<bool>* stop);
    // Deletes the user's rows of these items; the number of failed deletes.
    int removeLocalRows(const QString& uid, const QStringList& krids);
    QVector<int> visibleKbaseIds() const;
    bool hasBookMems(const QString& bkid);
    void markVisitorData(const QString& uid);
};
