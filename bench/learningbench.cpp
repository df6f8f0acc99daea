#include "learningbench.h"

#include <cstdio>

#include <QCoreApplication>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include "datagenerator.h"
#include "vokdatautils.h"
#include "vokkrecords.h"
#include "vokmem.h"
#include "vokmemsave.h"
#include "vokmemstat.h"
#include "voksubkrecord.h"

namespace {
constexpr int PageSize = 100;
constexpr int KbaseId = 1;

const char* const PackColumns = "k.id, k._id, k.ref_id, k.link_id, k.link_bkid, k.kbiid, k.bkid, k.qtype, k.question, "
                                "k.answer, k.notes, k.notes1, k.decoration, k.audio, k.del, k.ts, k.sync, k.ord";
const char* const MemColumns = "m.id, m.level, m.df, m.memo, m.ts, m.nrt, m.krid, m.krid1, m.bkid, m.bkid1";

// The floor's own connection with the pack attached and its statements
// prepared once.
class Floor
{
public:
    Floor(const QString& userFile, const QString& packFile, const QString& uid, const QString& bookId)
        : m_uid(uid), m_book(bookId)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "learning_floor");
        db.setDatabaseName(userFile);
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
        db.open();
        QSqlQuery attach(db);
        attach.prepare("ATTACH DATABASE ? AS pack_floor");
        attach.addBindValue(packFile);
        attach.exec();
        // All new ids of the book: the pack's (bkid, decoration, ord, id,
        // ref_id) and the mems' (krid, uid, level, df) indexes cover it.
        prepare(m_newIds, "SELECT k.id FROM pack_floor.krecords k LEFT JOIN mems m ON (k.ref_id = m.krid AND "
                          "m.uid = ?) WHERE k.bkid = ? AND k.decoration = 0 AND m.krid IS NULL ORDER BY k.ord");
        // The fastest plan for a due page: the user's mems in review order
        // (index mems_uid_order_level), each probed in the pack by
        // (ref_id, bkid, decoration), stopping at the page size.
        prepare(m_due, QStringLiteral("SELECT %1, %2 FROM mems m CROSS JOIN pack_floor.krecords k ON (k.ref_id = m.krid "
                                      "AND m.uid = ?) WHERE k.bkid = ? AND k.decoration = 0 AND m.nrt <= ? ORDER BY "
                                      "m.level DESC, m.df, m.ts DESC LIMIT ?")
                           .arg(PackColumns, MemColumns));
        // Levels and difficult count in one pass, book first, both sides
        // from covering indexes (the same two as the new ids).
        prepare(m_bookLevels, "SELECT m.level, count(m.level), sum(m.df > 3 AND m.level != -1 AND m.level != 15) "
                              "FROM pack_floor.krecords k CROSS JOIN mems m ON (k.ref_id = m.krid AND m.uid = ?) "
                              "WHERE k.bkid = ? GROUP BY m.level");
        prepare(m_bookItems, "SELECT count(*) FROM pack_floor.krecords WHERE bkid = ? AND decoration = 0");
        // New and due counts of the book in one pass from the book's covering
        // index (its kbase column narrows the new items), each item probing
        // mems_krid (krid, uid, level, df, nrt).
        prepare(m_learnCounts, "SELECT sum(m.krid IS NULL AND k.kbiid = ?), sum(m.nrt <= ?) FROM pack_floor.krecords k "
                               "LEFT JOIN mems m ON (k.ref_id = m.krid AND m.uid = ?) WHERE k.bkid = ? AND "
                               "k.decoration = 0");
        prepare(m_kbaseLevels, "SELECT level, count(level) FROM mems WHERE uid = ? AND kbiid = ? GROUP BY level");
        prepare(m_kbaseHard, "SELECT count(*) FROM mems WHERE uid = ? AND df > 3 AND kbiid = ? AND level != -1 AND "
                             "level != 15");
        prepare(m_memLookup, "SELECT id, df, level, ts, nrt FROM mems WHERE uid = ? AND krid = ?");
        prepare(m_memUpdate, "UPDATE mems SET ts = ?, level = ?, df = ?, nrt = ?, sync = 0 WHERE id = ?");
        prepare(m_memInsert, "INSERT INTO mems (id, _id, ts, uid, krid, kbiid, level, df, memo, krid1, bkid, bkid1, "
                             "nrt, failed, offset_failed, sync) VALUES (?, ?, ?, ?, ?, 1, ?, 0, '', ?, ?, ?, ?, 0, 0, 0)");
        for (int kind = 0; kind <= 4; ++kind) {
            for (const bool perKbase : {true, false}) {
                QString where = QStringLiteral("uid = ?");
                if (perKbase)
                    where += QLatin1String(" AND kbiid = ?");
                if (kind != 0)
                    where += QLatin1String(" AND ts0 = ?");
                prepare(m_statUpdates[kind * 2 + (perKbase ? 0 : 1)],
                        QStringLiteral("UPDATE %1 SET time = time + ?, score = score + ?, new = new + ?, rvw = rvw + ?, "
                                       "offset_time = offset_time + ?, offset_score = offset_score + ?, "
                                       "offset_new = offset_new + ?, offset_rvw = offset_rvw + ?, sync = 0 WHERE %2")
                            .arg(VokMemStat::tableName(kind, perKbase), where));
            }
        }
    }
    ~Floor()
    {
        for (QSqlQuery* query : {&m_newIds, &m_due, &m_bookLevels, &m_bookItems, &m_learnCounts, &m_kbaseLevels,
                                 &m_kbaseHard, &m_memLookup, &m_memUpdate, &m_memInsert})
            *query = QSqlQuery();
        for (QSqlQuery& query : m_statUpdates)
            query = QSqlQuery();
        QSqlDatabase::database("learning_floor", false).close();
        QSqlDatabase::removeDatabase("learning_floor");
    }

    QStringList newIds()
    {
        bind(m_newIds, {m_uid, m_book});
        QStringList ids;
        while (m_newIds.next())
            ids << m_newIds.value(0).toString();
        return ids;
    }
    // All new ids, then the first page of them with their (absent) mems.
    int newPage(int size) { return readById(newIds().mid(0, size)); }
    // Level -> count, and the difficult count under key 100.
    QMap<int, int> bookLevels()
    {
        bind(m_bookLevels, {m_uid, m_book});
        QMap<int, int> levels;
        while (m_bookLevels.next()) {
            levels.insert(m_bookLevels.value(0).toInt(), m_bookLevels.value(1).toInt());
            levels[100] += m_bookLevels.value(2).toInt();
        }
        return levels;
    }
    QPair<int, int> learnCounts(uint now)
    {
        bind(m_learnCounts, {KbaseId, now, m_uid, m_book});
        QPair<int, int> counts(0, 0);
        if (m_learnCounts.next())
            counts = {m_learnCounts.value(0).toInt(), m_learnCounts.value(1).toInt()};
        m_learnCounts.finish();
        return counts;
    }
    // Gives mems_krid the definition named, for timing a save with and
    // without a column of it.
    bool defineMemsKrid(const QString& columns)
    {
        QSqlDatabase db = QSqlDatabase::database("learning_floor", false);
        QSqlQuery query(db);
        return query.exec("DROP INDEX IF EXISTS mems_krid")
               && query.exec(QStringLiteral("CREATE INDEX mems_krid ON mems (%1)").arg(columns));
    }
    int duePage(int size)
    {
        bind(m_due, {m_uid, m_book, vokutils::serverNowSecs(), size});
        return readAll(m_due);
    }
    int bookCounts(bool withItems)
    {
        bind(m_bookLevels, {m_uid, m_book});
        int rows = readAll(m_bookLevels);
        if (!withItems)
            return rows;
        bind(m_bookItems, {m_book});
        return rows + readAll(m_bookItems);
    }
    int kbaseCounts()
    {
        bind(m_kbaseLevels, {m_uid, KbaseId});
        int rows = readAll(m_kbaseLevels);
        bind(m_kbaseHard, {m_uid, KbaseId});
        return rows + readAll(m_kbaseHard);
    }
    // The rows a page writes, in one transaction: each item's mem (looked
    // up by (uid, krid), then updated or inserted), and each statistics row
    // the page touches (hour, day, week, month and total, of the kbase and
    // overall) updated once with the page's sums.
    int savePage(const QVector<VokKrecord>& items, uint now)
    {
        QSqlDatabase db = QSqlDatabase::database("learning_floor", false);
        QSqlQuery(db).exec("BEGIN IMMEDIATE");
        QSqlQuery next(db);
        next.exec("SELECT ifnull(max(id), 0) + 1 FROM mems");
        next.next();
        int id = next.value(0).toInt();
        next.finish();
        for (const VokKrecord& item : items) {
            bind(m_memLookup, {m_uid, item.ref_id});
            if (m_memLookup.next()) {
                const QVariant row = m_memLookup.value(0);
                m_memLookup.finish();
                bind(m_memUpdate, {now, 3, 1, now + 2700, row});
            } else {
                m_memLookup.finish();
                bind(m_memInsert, {id++, vokutils::newObjectId(), now, m_uid, item.ref_id, 2, item._id, item.bkid,
                                   item.bkid, now + 900});
            }
        }
        for (int kind = 0; kind <= 4; ++kind) {
            for (const bool perKbase : {true, false}) {
                QSqlQuery& update = m_statUpdates[kind * 2 + (perKbase ? 0 : 1)];
                // time, new, rvw: the page's sums (100 answers of 9 s, half
                // of them new).
                QVariantList values{900, 900 + 50 * 10 + 50 * 5, 50, 50, 900, 900 + 50 * 10 + 50 * 5, 50, 50, m_uid};
                if (perKbase)
                    values << KbaseId;
                if (kind != 0)
                    values << VokMemStat::periodStart(kind, now);
                bind(update, values);
                if (update.numRowsAffected() > 0)
                    continue;
                QSqlQuery insert(db);
                insert.prepare(QStringLiteral("INSERT INTO %1 (id, _id, uid, ts0, kbiid, time, score, new, rvw, fin) "
                                              "VALUES ((SELECT ifnull(max(id), 0) + 1 FROM %1), ?, ?, ?, ?, 900, "
                                              "1650, 50, 50, 0)")
                                   .arg(VokMemStat::tableName(kind, true)));
                if (!perKbase)
                    insert.prepare(QStringLiteral("INSERT INTO %1 (id, _id, uid, ts0, time, score, new, rvw, fin) "
                                                  "VALUES ((SELECT ifnull(max(id), 0) + 1 FROM %1), ?, ?, ?, 900, "
                                                  "1650, 50, 50, 0)")
                                       .arg(VokMemStat::tableName(kind, false)));
                insert.addBindValue(vokutils::newObjectId());
                insert.addBindValue(m_uid);
                insert.addBindValue(VokMemStat::periodStart(kind, now));
                if (perKbase)
                    insert.addBindValue(KbaseId);
                insert.exec();
            }
        }
        QSqlQuery(db).exec("COMMIT");
        return items.size();
    }

private:
    void prepare(QSqlQuery& query, const QString& sql)
    {
        query = QSqlQuery(QSqlDatabase::database("learning_floor", false));
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            std::fprintf(stderr, "floor statement: %s\n", qPrintable(sql));
    }
    static void bind(QSqlQuery& query, const QVariantList& values)
    {
        for (const QVariant& value : values)
            query.addBindValue(value);
        query.exec();
    }
    int readById(const QStringList& ids)
    {
        QSqlQuery page(QSqlDatabase::database("learning_floor", false));
        page.setForwardOnly(true);
        page.exec(QStringLiteral("SELECT %1, %2 FROM pack_floor.krecords k LEFT JOIN mems m ON (k.ref_id = m.krid "
                                 "AND m.uid = '%3') WHERE k.id IN (%4)")
                      .arg(PackColumns, MemColumns, m_uid, ids.join(',')));
        return readAll(page);
    }

    QString m_uid;
    QString m_book;
    QSqlQuery m_newIds, m_due, m_bookLevels, m_bookItems, m_learnCounts, m_kbaseLevels, m_kbaseHard, m_memLookup,
        m_memUpdate, m_memInsert;
    // Per table of VokMemStat::tableName(kind, perKbase): kind * 2, +1 overall.
    QSqlQuery m_statUpdates[10];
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

// Commits seen by another connection (PRAGMA data_version moves once per
// commit of another connection).
int dataVersion(QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.exec("PRAGMA data_version");
    return query.next() ? query.value(0).toInt() : 0;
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

    std::printf("floors assume the indexes: pack krecords_bkid_decoration_ord (bkid, decoration, ord, id, ref_id, kbiid) and "
                "krecords_ref_id (ref_id, bkid, decoration); mems mems_krid (krid, uid, level, df, nrt), "
                "mems_uid_order_level (uid, level desc, df, ts desc), mems_uid_krid (uid, krid) and the statistics "
                "tables' (uid, kbiid, ts0)\n");
    {
        // The floors return the store's rows.
        QVector<int> storeIds;
        krecords->reviewCount(bookId, KbaseId, storeIds, 0, -101, false, false);
        QStringList storeNew;
        for (int id : qAsConst(storeIds))
            storeNew << QString::number(id);
        QStringList floorNew = floor.newIds();
        storeNew.sort();
        floorNew.sort();
        QMap<int, int> levels;
        int difficult = 0;
        mem->bookLevelCount(levels, bookId, difficult);
        levels.insert(100, difficult);
        krecords->invalidateCounts(bookId);
        const QPair<int, int> storeCounts = krecords->krecordsLearnCount(bookId, KbaseId, -100);
        const QPair<int, int> floorCounts = floor.learnCounts(vokutils::serverNowSecs());
        std::printf("floor rows equal the store's: new ids %s (%d), book levels %s, learn counts %s (%d new, %d due)\n",
                    storeNew == floorNew ? "yes" : "NO", int(floorNew.size()),
                    levels == floor.bookLevels() ? "yes" : "NO", storeCounts == floorCounts ? "yes" : "NO",
                    floorCounts.first, floorCounts.second);
    }

    timings << measure(
        "learning page: new", 9, 3,
        [&](int) {
            QVector<int> ids;
            krecords->reviewCount(bookId, KbaseId, ids, 0, -101, false, false);
            QVector<VokKrecord> page;
            check += krecords->idInClause(bookId, ids, KbaseId, page, 0, PageSize, 0);
        },
        [&](int) { check += floor.newPage(PageSize); });
    timings << measure(
        "learning page: due", 9, 3,
        [&](int) {
            QVector<VokKrecord> page;
            int found = 0;
            check += krecords->getKrecordsOfReview(bookId, KbaseId, page, found, VokSqlCondition(), 0, PageSize);
        },
        [&](int) { check += floor.duePage(PageSize); });
    timings << measure(
        "learning page: mixed", 9, 3,
        [&](int) {
            QVector<int> ids;
            krecords->reviewCount(bookId, KbaseId, ids, 0, -101, false, false);
            QVector<VokKrecord> page;
            check += krecords->idInClause(bookId, ids, KbaseId, page, 0, PageSize / 2, 0);
            int found = 0;
            check += krecords->getKrecordsOfReview(bookId, KbaseId, page, found, VokSqlCondition(), 0, PageSize / 2);
        },
        [&](int) { check += floor.newPage(PageSize / 2) + floor.duePage(PageSize / 2); });
    timings << measure(
        "level and rank counts: book", 9, 3,
        [&](int) {
            QMap<int, int> levels;
            int difficult = 0;
            check += mem->bookLevelCount(levels, bookId, difficult) ? levels.size() : 0;
        },
        [&](int) { check += floor.bookCounts(false); });
    timings << measure(
        "rank counts: book (with item count)", 9, 3,
        [&](int) { check += mem->bookRankCounts(KbaseId, bookId).size(); },
        [&](int) { check += floor.bookCounts(true); });
    // The study options' counts as they are first read: nothing kept.
    timings << measure(
        "learn counts (new, due): book", 9, 3,
        [&](int) {
            krecords->invalidateCounts(bookId);
            const QPair<int, int> counts = krecords->krecordsLearnCount(bookId, KbaseId, -100);
            check += counts.first + counts.second;
        },
        [&](int) {
            const QPair<int, int> counts = floor.learnCounts(vokutils::serverNowSecs());
            check += counts.first + counts.second;
        });
    timings << measure(
        "level and rank counts: kbase", 15, 20, [&](int) { check += mem->kbaseRankCounts(uid, KbaseId).size(); },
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

