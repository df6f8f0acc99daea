#include "learningbench.h"

#include <climits>
#include <cstdio>
#include <limits>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <sqlite3.h>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "datagenerator.h"
#include "revieworders.h"
#include "sqlitefloor.h"
#include "vokdatautils.h"
#include "vokkbases.h"
#include "vokkrecords.h"
#include "vokmem.h"
#include "vokmemsave.h"
#include "vokmemstat.h"
#include "vokrandom.h"
#include "voksubkrecord.h"

namespace {
constexpr int PageSize = 100;
constexpr int KbaseId = 1;

const char* const PackColumns = "k.id, k._id, k.ref_id, k.link_id, k.link_bkid, k.kbiid, k.bkid, k.qtype, k.question, "
                                "k.answer, k.notes, k.notes1, k.decoration, k.audio, k.del, k.ts, k.sync, k.ord";
const char* const MemColumns = "m.id, m.level, m.df, m.memo, m.ts, m.nrt, m.krid, m.krid1, m.bkid, m.bkid1";

// The floor's own plain SQLite connection with the pack attached. Where one
// statement is not the fastest way to the rows, the floor does what a hand
// written reader would: the user's mems read once into a hash, the book's
// covering index walked once beside it.
class Floor
{
public:
    Floor(const QString& userFile, const QString& packFile, const QString& uid, const QString& bookId)
        : m_db(userFile)
        , m_uid(uid)
        , m_book(bookId)
    {
        m_db.attach(packFile, QStringLiteral("pack_floor"));
    }

    SqliteFloor& db() { return m_db; }

    // The book's new items in book order: the user's krids in a hash, the
    // book's covering index (bkid, decoration, ord, id, ref_id) walked once.
    QStringList newIds()
    {
        std::unordered_set<std::string> learned;
        m_db.run("SELECT krid FROM mems WHERE uid = ?", {m_uid},
                 [&](sqlite3_stmt* row) { learned.insert(bytes(row, 0)); });
        QStringList ids;
        m_db.run("SELECT id, ref_id FROM pack_floor.krecords WHERE bkid = ? AND decoration = 0 ORDER BY ord", {m_book},
                 [&](sqlite3_stmt* row) {
                     if (!learned.count(bytes(row, 1)))
                         ids << QString::number(SqliteFloor::integer(row, 0));
                 });
        return ids;
    }
    // The same rows in one statement: the book's covering index walked, each
    // item probing mems_krid (krid, uid, level, df, nrt).
    QStringList newIdsJoined()
    {
        return m_db.column("SELECT k.id FROM pack_floor.krecords k LEFT JOIN mems m ON (k.ref_id = m.krid AND "
                           "m.uid = ?) WHERE k.bkid = ? AND k.decoration = 0 AND m.krid IS NULL ORDER BY k.ord",
                           {m_uid, m_book});
    }
    // All new ids, then the first page of them with their (absent) mems;
    // ids (when given) gets the page's item ids.
    int newPage(int size, bool joined, QVector<qint64>* ids = nullptr)
    {
        return readById((joined ? newIdsJoined() : newIds()).mid(0, size), ids);
    }
    QPair<int, int> learnCountsJoined(uint now)
    {
        QPair<int, int> counts(0, 0);
        m_db.run("SELECT sum(m.krid IS NULL AND k.kbiid = ?), sum(m.nrt <= ?) FROM pack_floor.krecords k LEFT JOIN "
                 "mems m ON (k.ref_id = m.krid AND m.uid = ?) WHERE k.bkid = ? AND k.decoration = 0",
                 {KbaseId, now, m_uid, m_book}, [&](sqlite3_stmt* row) {
                     counts = {int(SqliteFloor::integer(row, 0)), int(SqliteFloor::integer(row, 1))};
                 });
        return counts;
    }
    // Level -> count, and the difficult count under key 100.
    QMap<int, int> bookLevelsJoined()
    {
        QMap<int, int> levels;
        int difficult = 0;
        m_db.run("SELECT m.level, count(m.level), sum(m.df > 3 AND m.level != -1 AND m.level != 15) FROM "
                 "pack_floor.krecords k CROSS JOIN mems m ON (k.ref_id = m.krid AND m.uid = ?) WHERE k.bkid = ? "
                 "AND k.decoration = 0 GROUP BY m.level",
                 {m_uid, m_book}, [&](sqlite3_stmt* row) {
                     levels.insert(int(SqliteFloor::integer(row, 0)), int(SqliteFloor::integer(row, 1)));
                     difficult += int(SqliteFloor::integer(row, 2));
                 });
        levels.insert(DifficultKey, difficult);
        return levels;
    }
    // Level -> count, and the difficult count under key 100.
    QMap<int, int> bookLevels()
    {
        std::unordered_map<std::string, std::pair<int, int>> mems;
        m_db.run("SELECT krid, level, df FROM mems WHERE uid = ?", {m_uid}, [&](sqlite3_stmt* row) {
            mems.emplace(bytes(row, 0),
                         std::make_pair(int(SqliteFloor::integer(row, 1)), int(SqliteFloor::integer(row, 2))));
        });
        QMap<int, int> levels;
        int difficult = 0;
        m_db.run("SELECT ref_id FROM pack_floor.krecords WHERE bkid = ? AND decoration = 0", {m_book},
                 [&](sqlite3_stmt* row) {
                     const auto it = mems.find(bytes(row, 0));
                     if (it == mems.end())
                         return;
                     const int level = it->second.first;
                     levels[level] += 1;
                     difficult += it->second.second > 3 && level != -1 && level != 15;
                 });
        levels.insert(DifficultKey, difficult);
        return levels;
    }
    QPair<int, int> learnCounts(uint now, const QString& book = QString())
    {
        std::unordered_map<std::string, qint64> mems;
        m_db.run("SELECT krid, nrt FROM mems WHERE uid = ?", {m_uid},
                 [&](sqlite3_stmt* row) { mems.emplace(bytes(row, 0), SqliteFloor::integer(row, 1)); });
        QPair<int, int> counts(0, 0);
        m_db.run("SELECT ref_id, kbiid FROM pack_floor.krecords WHERE bkid = ? AND decoration = 0",
                 {book.isEmpty() ? m_book : book}, [&](sqlite3_stmt* row) {
                     const auto it = mems.find(bytes(row, 0));
                     if (it == mems.end())
                         counts.first += SqliteFloor::integer(row, 1) == KbaseId;
                     else
                         counts.second += it->second <= qint64(now);
                 });
        return counts;
    }
    // The fastest plan for a due page: the user's mems in the review order
    // from the covering index made for it ((uid, level desc, df, ts desc,
    // nrt, krid) or (uid, ts desc, df, level desc, nrt, krid)), each probed
    // in the pack by (ref_id, bkid, decoration), stopping at the page size.
    // ids (when given) gets the item ids in the page's order.
    int duePage(int size, ReviewOrders::Order order, const QString& book = QString(), QVector<qint64>* ids = nullptr)
    {
        return m_db.run(QStringLiteral("SELECT %1, %2 FROM mems m INDEXED BY %3 CROSS JOIN pack_floor.krecords k ON "
                                       "(k.ref_id = m.krid AND m.uid = ?) WHERE k.bkid = ? AND k.decoration = 0 AND "
                                       "m.nrt <= ? ORDER BY %4 LIMIT ?")
                            .arg(PackColumns, MemColumns, ReviewOrders::index(order),
                                 ReviewOrders::orderBy(order, QStringLiteral("m"))),
                        {m_uid, book.isEmpty() ? m_book : book, vokutils::serverNowSecs(), size}, idsInto(ids));
    }
    // A due page of a book that holds none of the user's due items: the
    // book's covering index walked, each item probing mems_krid (krid, uid,
    // level, df, nrt); nothing is due, so nothing is read or sorted.
    // Either review order reads the same (no) rows.
    int duePageOfBookFirst(int size, const QString& book, QVector<qint64>* ids = nullptr)
    {
        return m_db.run(QStringLiteral("SELECT %1, %2 FROM pack_floor.krecords k CROSS JOIN mems m ON (k.ref_id = "
                                       "m.krid AND m.uid = ?) WHERE k.bkid = ? AND k.decoration = 0 AND m.nrt <= ? "
                                       "ORDER BY m.level DESC, m.df, m.ts DESC LIMIT ?")
                            .arg(PackColumns, MemColumns),
                        {m_uid, book, vokutils::serverNowSecs(), size}, idsInto(ids));
    }
    // The book's level counts as bookLevels() gives them, with withItems
    // its item count under key 101; counts (when given) gets them.
    int bookCounts(bool withItems, bool joined, QMap<int, int>* counts = nullptr)
    {
        QMap<int, int> levels = joined ? bookLevelsJoined() : bookLevels();
        if (withItems)
            levels.insert(ItemsKey,
                          int(m_db.scalar("SELECT count(*) FROM pack_floor.krecords WHERE bkid = ? AND decoration = 0",
                                          {m_book})));
        if (counts)
            *counts = levels;
        return levels.size();
    }
    // The kbase's level counts, the difficult count under key 100; counts
    // (when given) gets them.
    int kbaseCounts(QMap<int, int>* counts = nullptr)
    {
        QMap<int, int> levels;
        const int rows =
            m_db.run("SELECT level, count(level) FROM mems WHERE uid = ? AND kbiid = ? GROUP BY level",
                     {m_uid, KbaseId}, [&levels](sqlite3_stmt* row) {
                         levels.insert(int(SqliteFloor::integer(row, 0)), int(SqliteFloor::integer(row, 1)));
                     });
        const qint64 difficult = m_db.scalar("SELECT count(*) FROM mems WHERE uid = ? AND df > 3 AND kbiid = ? AND "
                                             "level != -1 AND level != 15",
                                             {m_uid, KbaseId});
        if (counts) {
            *counts = levels;
            counts->insert(DifficultKey, int(difficult));
        }
        return rows + 1;
    }
    // Gives mems_krid the definition named, for timing a save with and
    // without a column of it.
    bool defineMemsKrid(const QString& columns)
    {
        return m_db.exec("DROP INDEX IF EXISTS mems_krid")
               && m_db.exec(QStringLiteral("CREATE INDEX mems_krid ON mems (%1)").arg(columns));
    }
    // The rows a page writes, in one transaction: each item's mem (looked
    // up by (uid, krid), then updated or inserted), and each statistics row
    // the page touches (hour, day, week, month and total, of the kbase and
    // overall) updated once with the page's sums.
    int savePage(const QVector<VokKrecord>& items, uint now)
    {
        m_db.exec("BEGIN IMMEDIATE");
        int id = int(m_db.scalar("SELECT ifnull(max(id), 0) + 1 FROM mems", {}));
        for (const VokKrecord& item : items) {
            const qint64 row = m_db.scalar("SELECT id FROM mems WHERE uid = ? AND krid = ?", {m_uid, item.ref_id});
            if (row >= 0) {
                m_db.run("UPDATE mems SET ts = ?, level = ?, df = ?, nrt = ?, sync = 0 WHERE id = ?",
                         {now, 3, 1, now + 2700, row});
            } else {
                m_db.run("INSERT INTO mems (id, _id, ts, uid, krid, kbiid, level, df, memo, krid1, bkid, bkid1, nrt, "
                         "failed, offset_failed, sync) VALUES (?, ?, ?, ?, ?, 1, ?, 0, '', ?, ?, ?, ?, 0, 0, 0)",
                         {id++, vokutils::newObjectId(), now, m_uid, item.ref_id, 2, item._id, item.bkid, item.bkid,
                          now + 900});
            }
        }
        for (int kind = 0; kind <= 4; ++kind) {
            for (const bool perKbase : {true, false})
                saveStatistics(kind, perKbase, now);
        }
        m_db.exec("COMMIT");
        return items.size();
    }

    // Keys of the counts beside the levels (-1 to 15).
    static constexpr int DifficultKey = 100;
    static constexpr int ItemsKey = 101;

private:
    // Each row's item id (the first column) appended to ids, when given.
    static std::function<void(sqlite3_stmt*)> idsInto(QVector<qint64>* ids)
    {
        if (!ids)
            return nullptr;
        return [ids](sqlite3_stmt* row) { *ids << SqliteFloor::integer(row, 0); };
    }

    static std::string bytes(sqlite3_stmt* row, int column)
    {
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(row, column)),
                           size_t(sqlite3_column_bytes(row, column)));
    }

    void saveStatistics(int kind, bool perKbase, uint now)
    {
        QString where = QStringLiteral("uid = ?");
        if (perKbase)
            where += QLatin1String(" AND kbiid = ?");
        if (kind != 0)
            where += QLatin1String(" AND ts0 = ?");
        const QString table = VokMemStat::tableName(kind, perKbase);
        // time, new, rvw: the page's sums (100 answers of 9 s, half of them
        // new).
        QVariantList values{900, 900 + 50 * 10 + 50 * 5, 50, 50, 900, 900 + 50 * 10 + 50 * 5, 50, 50, m_uid};
        if (perKbase)
            values << KbaseId;
        if (kind != 0)
            values << VokMemStat::periodStart(kind, now);
        m_db.run(QStringLiteral("UPDATE %1 SET time = time + ?, score = score + ?, new = new + ?, rvw = rvw + ?, "
                                "offset_time = offset_time + ?, offset_score = offset_score + ?, "
                                "offset_new = offset_new + ?, offset_rvw = offset_rvw + ?, sync = 0 WHERE %2")
                     .arg(table, where),
                 values);
        if (sqlite3_changes(m_db.handle()) > 0)
            return;
        QVariantList insert{vokutils::newObjectId(), m_uid, VokMemStat::periodStart(kind, now)};
        if (perKbase)
            insert << KbaseId;
        m_db.run(QStringLiteral("INSERT INTO %1 (id, _id, uid, ts0, %2 time, score, new, rvw, fin) VALUES ((SELECT "
                                "ifnull(max(id), 0) + 1 FROM %1), ?, ?, ?, %3 900, 1650, 50, 50, 0)")
                     .arg(table, perKbase ? QStringLiteral("kbiid, ") : QString(),
                          perKbase ? QStringLiteral("?, ") : QString()),
                 insert);
    }

    int readById(const QStringList& ids, QVector<qint64>* read)
    {
        return m_db.run(QStringLiteral("SELECT %1, %2 FROM pack_floor.krecords k LEFT JOIN mems m ON (k.ref_id = "
                                       "m.krid AND m.uid = ?) WHERE k.id IN (%3)")
                            .arg(PackColumns, MemColumns, ids.join(',')),
                        {m_uid}, idsInto(read));
    }

    SqliteFloor m_db;
    QString m_uid;
    QString m_book;
};

// A page of results: half of the items learned before (a review failed
// once), half never (new).
void pageOf(int round, const QString& bookId, QVector<VokKrecord>& items, QVector<VokLearnEntry>& entries)
{
    const uint now = vokutils::serverNowSecs();
    for (int i = 0; i < PageSize; ++i) {
        // Even refs have mems; odd refs are new, each round its own.
        const int n = i % 2 == 0 ? 2 * (1 + (round * PageSize + i) % 40000) : 2 * (round * PageSize + i) + 1;
        VokKrecord item;
        item.ref_id = DataGenerator::refId(n);
        item._id = "id" + item.ref_id;
        item.kbiid = KbaseId;
        item.bkid = bookId;
        VokLearnEntry entry;
        entry.oldLevel = i % 2 == 0 ? 3 : 0;
        entry.newLevel = 3;
        entry.failCount = i % 2 == 0 ? 1 : 0;
        entry.stage = 3;
        entry.seconds = 9;
        entry.kbiid = KbaseId;
        entry.answeredAt = now;
        items << item;
        entries << entry;
    }
}

void waitForWriter()
{
    VokMemSave* writer = VokMemSave::instance();
    while (writer->isBusy()) {
        QCoreApplication::processEvents();
        writer->waitUntilNotBusy(1);
    }
}

// Of two ways to the same rows, the one that is faster on this machine now
// (each run three times, the best run counts): the floor is the faster way.
std::function<void(int)> faster(const std::function<void(int)>& a, const std::function<void(int)>& b, const char* name)
{
    auto best = [](const std::function<void(int)>& way) {
        qint64 fastest = std::numeric_limits<qint64>::max();
        QElapsedTimer timer;
        for (int i = 0; i < 3; ++i) {
            timer.start();
            way(i);
            fastest = std::min(fastest, timer.nsecsElapsed());
        }
        return fastest;
    };
    const bool first = best(a) <= best(b);
    std::printf("floor of %s: %s\n", name, first ? "one statement" : "the mems in a hash beside the book's index");
    return first ? a : b;
}

// Commits seen by another connection (PRAGMA data_version moves once per
// commit of another connection).
int dataVersion(QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.exec("PRAGMA data_version");
    return query.next() ? query.value(0).toInt() : 0;
}

// The item ids of a page of the store from index from on.
QVector<qint64> idsOf(const QVector<VokKrecord>& page, int from = 0)
{
    QVector<qint64> ids;
    for (int i = from; i < page.size(); ++i)
        ids << page.at(i).id;
    return ids;
}

QVector<qint64> sorted(QVector<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Counts without the keys that count nothing.
QMap<int, int> withoutNone(const QMap<int, int>& counts)
{
    QMap<int, int> some;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() != 0)
            some.insert(it.key(), it.value());
    }
    return some;
}

// The counts of a store's rank bar without their names.
QMap<int, int> rankCounts(const VokMem::RankCounts& counts)
{
    QMap<int, int> plain;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        plain.insert(it.key(), it->first);
    return withoutNone(plain);
}

// A floor's level counts summed into ranks, as the rank bar sums the
// store's; learned gets the items of the levels from minLevel up.
QMap<int, int> ranksOfLevels(const QMap<int, int>& counts, int minLevel, int& learned)
{
    QMap<int, int> ranks;
    learned = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.key() == Floor::DifficultKey || it.key() == Floor::ItemsKey)
            continue;
        ranks[VokKbases::instance()->rankOfLevel(KbaseId, it.key())] += it.value();
        if (it.key() >= minLevel)
            learned += it.value();
    }
    return ranks;
}

// The book's rank bar made of a floor's counts: its ranks, every item, the
// items never learned and the difficult ones.
QMap<int, int> bookRanks(const QMap<int, int>& counts)
{
    int learned = 0;
    QMap<int, int> ranks = ranksOfLevels(counts, INT_MIN, learned);
    const int items = counts.value(Floor::ItemsKey);
    ranks[-100] = items;
    ranks[-101] = qMax(0, items - learned);
    ranks[-2] = counts.value(Floor::DifficultKey);
    return withoutNone(ranks);
}

// The kbase's rank bar made of a floor's counts: its ranks, the learned
// items and the difficult ones.
QMap<int, int> kbaseRanks(const QMap<int, int>& counts)
{
    int learned = 0;
    QMap<int, int> ranks = ranksOfLevels(counts, 0, learned);
    ranks[-102] = learned;
    ranks[-2] = counts.value(Floor::DifficultKey);
    return withoutNone(ranks);
}
} // namespace

QVector<Timing> learningTimings(const QString& bookId, const QString& uid, int /*packId*/, const QString& packFile,
                                const QString& userFile)
{
    Floor floor(userFile, packFile, uid, bookId);
    VokKrecords* krecords = VokKrecords::instance();
    VokMem* mem = VokMem::instance();
    QVector<Timing> timings;
    int check = 0;

    std::printf("floors use the indexes: pack krecords_bkid_decoration_ord (bkid, decoration, ord, id, ref_id, kbiid) "
                "and krecords_ref_id (ref_id, bkid, decoration); mems mems_krid (krid, uid, level, df, nrt), "
                "mems_uid_order_level (uid, level desc, df, ts desc, nrt, krid), mems_uid_order_ts (uid, ts desc, df, "
                "level desc, nrt, krid), mems_uid_krid (uid, krid) and "
                "the statistics tables' (uid, kbiid, ts0); new ids and counts read the user's mems into a hash "
                "beside one walk of the book's covering index\n");
    // The store draws one of two review orders for each due page; each call
    // of a due page below is made to draw the order its floor reads, the two
    // taking turns.
    ReviewOrders orders;
    if (!orders.find())
        floorRowsEqual(false);

    const QString newPage = QStringLiteral("learning page: new");
    {
        // Every new id, and the page of them, each way of the floor.
        QVector<int> storeIds;
        krecords->reviewCount(bookId, KbaseId, storeIds, 0, -101, false, false);
        QStringList storeNew;
        for (int id : qAsConst(storeIds))
            storeNew << QString::number(id);
        QStringList floorNew = floor.newIds();
        QStringList floorNewJoined = floor.newIdsJoined();
        storeNew.sort();
        floorNew.sort();
        floorNewJoined.sort();
        QVector<VokKrecord> page;
        krecords->idInClause(bookId, storeIds, KbaseId, page, 0, PageSize, 0);
        QVector<qint64> floorPage;
        QVector<qint64> floorPageJoined;
        floor.newPage(PageSize, false, &floorPage);
        floor.newPage(PageSize, true, &floorPageJoined);
        printFloorRowsEqual(newPage, storeNew == floorNew && storeNew == floorNewJoined
                                         && sorted(idsOf(page)) == sorted(floorPage)
                                         && sorted(idsOf(page)) == sorted(floorPageJoined));
    }
    timings << measure(
        newPage, 9, 3,
        [&](int) {
            QVector<int> ids;
            krecords->reviewCount(bookId, KbaseId, ids, 0, -101, false, false);
            QVector<VokKrecord> page;
            check += krecords->idInClause(bookId, ids, KbaseId, page, 0, PageSize, 0);
        },
        faster([&](int) { check += floor.newPage(PageSize, true); },
               [&](int) { check += floor.newPage(PageSize, false); }, "new ids"));

    const QString duePage = QStringLiteral("learning page: due");
    {
        bool equal = true;
        for (const ReviewOrders::Order order : {ReviewOrders::LevelFirst, ReviewOrders::NewestFirst}) {
            orders.drawNext(order);
            QVector<VokKrecord> page;
            int found = 0;
            krecords->getKrecordsOfReview(bookId, KbaseId, page, found, VokSqlCondition(), 0, PageSize);
            QVector<qint64> floorIds;
            floor.duePage(PageSize, order, QString(), &floorIds);
            equal = equal && !page.isEmpty() && idsOf(page) == floorIds;
        }
        printFloorRowsEqual(duePage, equal);
    }
    auto drawOrderOfCall = [&orders](int i) { orders.drawNext(ReviewOrders::ofCall(i)); };
    timings << measure(
        duePage, 9, 3,
        [&](int) {
            QVector<VokKrecord> page;
            int found = 0;
            check += krecords->getKrecordsOfReview(bookId, KbaseId, page, found, VokSqlCondition(), 0, PageSize);
        },
        [&](int i) { check += floor.duePage(PageSize, ReviewOrders::ofCall(i)); }, drawOrderOfCall);
    // A book of the same kbase that holds none of the user's due items: the
    // page is empty, and the floor finds that by walking the book's items.
    // Either review order reads the same (no) rows, so the store draws its
    // own. As a review starts from the study options, which keep the book's
    // counts; and with nothing kept (the counts dropped by a save).
    const QString other = DataGenerator::otherBookId();
    for (const bool kept : {true, false}) {
        auto store = [&] {
            if (!kept)
                krecords->invalidateCounts(other);
            QVector<VokKrecord> page;
            int found = 0;
            krecords->getKrecordsOfReview(other, KbaseId, page, found, VokSqlCondition(), 0, PageSize);
            return page;
        };
        const QString name = kept ? QStringLiteral("learning page: due (no due item, counts kept)")
                                  : QStringLiteral("learning page: due (no due item, none kept)");
        if (kept)
            krecords->krecordsLearnCount(other, KbaseId, -100);
        bool equal = true;
        for (int i = 0; i < 3; ++i) {
            QVector<qint64> floorIds;
            floor.duePageOfBookFirst(PageSize, other, &floorIds);
            equal = equal && idsOf(store()) == floorIds;
        }
        printFloorRowsEqual(name, equal);
        timings << measure(
            name, kept ? 9 : 5, kept ? 3 : 1, [&](int) { check += store().size(); },
            [&](int) { check += floor.duePageOfBookFirst(PageSize, other); });
    }

    // Half a page of new items, then half a page of due ones: the store's
    // first draw is the review order of its due half.
    const QString mixedPage = QStringLiteral("learning page: mixed");
    auto storeMixed = [&](QVector<VokKrecord>& page) {
        QVector<int> ids;
        krecords->reviewCount(bookId, KbaseId, ids, 0, -101, false, false);
        const int newItems = krecords->idInClause(bookId, ids, KbaseId, page, 0, PageSize / 2, 0);
        int found = 0;
        return newItems
               + krecords->getKrecordsOfReview(bookId, KbaseId, page, found, VokSqlCondition(), 0, PageSize / 2);
    };
    {
        bool equal = true;
        for (const ReviewOrders::Order order : {ReviewOrders::LevelFirst, ReviewOrders::NewestFirst}) {
            QVector<VokKrecord> page;
            orders.drawNext(order);
            storeMixed(page);
            const QVector<qint64> storeIds = sorted(idsOf(page).mid(0, PageSize / 2)) + idsOf(page, PageSize / 2);
            for (const bool joined : {true, false}) {
                QVector<qint64> newIds;
                QVector<qint64> dueIds;
                floor.newPage(PageSize / 2, joined, &newIds);
                floor.duePage(PageSize / 2, order, QString(), &dueIds);
                equal = equal && !dueIds.isEmpty() && storeIds == sorted(newIds) + dueIds;
            }
        }
        printFloorRowsEqual(mixedPage, equal);
    }
    timings << measure(
        mixedPage, 9, 3,
        [&](int) {
            QVector<VokKrecord> page;
            check += storeMixed(page);
        },
        faster(
            [&](int i) {
                check += floor.newPage(PageSize / 2, true) + floor.duePage(PageSize / 2, ReviewOrders::ofCall(i));
            },
            [&](int i) {
                check += floor.newPage(PageSize / 2, false) + floor.duePage(PageSize / 2, ReviewOrders::ofCall(i));
            },
            "mixed"),
        drawOrderOfCall);
    // The draws that follow (the spread of review times of the saves) are
    // the program's own again.
    VokRandom::reseed();

    const QString bookLevels = QStringLiteral("level and rank counts: book");
    {
        QMap<int, int> levels;
        int difficult = 0;
        mem->bookLevelCount(levels, bookId, difficult);
        levels.insert(Floor::DifficultKey, difficult);
        QMap<int, int> plain;
        QMap<int, int> joined;
        floor.bookCounts(false, false, &plain);
        floor.bookCounts(false, true, &joined);
        printFloorRowsEqual(bookLevels, levels == plain && levels == joined);
    }
    timings << measure(
        bookLevels, 9, 3,
        [&](int) {
            QMap<int, int> levels;
            int difficult = 0;
            check += mem->bookLevelCount(levels, bookId, difficult) ? levels.size() : 0;
        },
        faster([&](int) { check += floor.bookCounts(false, true); },
               [&](int) { check += floor.bookCounts(false, false); }, "book levels"));
    const QString bookRankCounts = QStringLiteral("rank counts: book (with item count)");
    {
        const QMap<int, int> ranks = rankCounts(mem->bookRankCounts(KbaseId, bookId));
        QMap<int, int> plain;
        QMap<int, int> joined;
        floor.bookCounts(true, false, &plain);
        floor.bookCounts(true, true, &joined);
        printFloorRowsEqual(bookRankCounts, ranks == bookRanks(plain) && ranks == bookRanks(joined));
    }
    timings << measure(
        bookRankCounts, 9, 3, [&](int) { check += mem->bookRankCounts(KbaseId, bookId).size(); },
        faster([&](int) { check += floor.bookCounts(true, true); },
               [&](int) { check += floor.bookCounts(true, false); }, "book levels with the item count"));
    // The study options' counts as they are first read: nothing kept.
    const QString learnCounts = QStringLiteral("learn counts (new, due): book");
    {
        krecords->invalidateCounts(bookId);
        const QPair<int, int> counts = krecords->krecordsLearnCount(bookId, KbaseId, -100);
        const uint now = vokutils::serverNowSecs();
        printFloorRowsEqual(learnCounts, counts == floor.learnCounts(now) && counts == floor.learnCountsJoined(now));
        std::printf("learn counts: %d new, %d due\n", counts.first, counts.second);
    }
    timings << measure(
        learnCounts, 9, 3,
        [&](int) {
            krecords->invalidateCounts(bookId);
            const QPair<int, int> counts = krecords->krecordsLearnCount(bookId, KbaseId, -100);
            check += counts.first + counts.second;
        },
        faster(
            [&](int) {
                const QPair<int, int> counts = floor.learnCountsJoined(vokutils::serverNowSecs());
                check += counts.first + counts.second;
            },
            [&](int) {
                const QPair<int, int> counts = floor.learnCounts(vokutils::serverNowSecs());
                check += counts.first + counts.second;
            },
            "learn counts"));
    const QString kbaseRankCounts = QStringLiteral("level and rank counts: kbase");
    {
        QMap<int, int> levels;
        floor.kbaseCounts(&levels);
        printFloorRowsEqual(kbaseRankCounts, rankCounts(mem->kbaseRankCounts(uid, KbaseId)) == kbaseRanks(levels));
    }
    timings << measure(
        kbaseRankCounts, 15, 20, [&](int) { check += mem->kbaseRankCounts(uid, KbaseId).size(); },
        [&](int) { check += floor.kbaseCounts(); });

    QSqlDatabase watcher = QSqlDatabase::addDatabase("QSQLITE", "learning_watcher");
    watcher.setDatabaseName(userFile);
    watcher.open();
    int commits = 0;
    int pages = 0;
    timings << measure(
        "save a page of 100 results", 9, 2,
        [&](int round) {
            QVector<VokKrecord> items;
            QVector<VokLearnEntry> entries;
            pageOf(round + 1000, bookId, items, entries);
            const int before = dataVersion(watcher);
            VokMemSave::saveItems(items, entries);
            waitForWriter();
            commits += dataVersion(watcher) - before;
            ++pages;
        },
        [&](int round) {
            QVector<VokKrecord> items;
            QVector<VokLearnEntry> entries;
            pageOf(round + 5000, bookId, items, entries);
            check += floor.savePage(items, vokutils::serverNowSecs());
        });
    std::printf("saved pages: %d, commits seen by another connection: %d\n", pages, commits);
    // What nrt in mems_krid costs a save: the same save with the index as it
    // was before nrt joined it.
    const double withNrt = timings.last().store;
    if (floor.defineMemsKrid("krid, uid, level, df")) {
        const Timing without = measure(
            "save a page (mems_krid without nrt)", 9, 2,
            [&](int round) {
                QVector<VokKrecord> items;
                QVector<VokLearnEntry> entries;
                pageOf(round + 3000, bookId, items, entries);
                VokMemSave::saveItems(items, entries);
                waitForWriter();
            },
            [&](int round) {
                QVector<VokKrecord> items;
                QVector<VokLearnEntry> entries;
                pageOf(round + 7000, bookId, items, entries);
                check += floor.savePage(items, vokutils::serverNowSecs());
            });
        timings << without;
        std::printf("save with nrt in mems_krid: %.1f us, without: %.1f us, with/without %.2f\n", withNrt / 1000,
                    without.store / 1000, without.store > 0 ? withNrt / without.store : 0.0);
        floor.defineMemsKrid("krid, uid, level, df, nrt");
    }
    watcher.close();
    watcher = QSqlDatabase();
    QSqlDatabase::removeDatabase("learning_watcher");
    std::printf("(learning checksum %d)\n", check);
    return timings;
}

