#include <sqlite3.h>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include "fakeclock.h"
#include "fixturedata.h"
#include "vokdatabase.h"
#include "vokdatahost.h"
#include "vokkrecords.h"
#include "voklearncountcache.h"
#include "vokmem.h"
#include "vokpackdatabases.h"
#include "vokrandom.h"
#include "vokstatementcache.h"
#include "voktest.h"

using VokTest::DataFixture;
using VokTest::FixtureItem;
using VokTest::FixtureMem;

namespace {
const QString Uid = DataFixture::defaultUid();
const QString Other = QStringLiteral("5a0000000000000000000002");
const QString BookA = QStringLiteral("5c0000000000000000000a01");
const QString Estimate = QStringLiteral("5c0000000000000000000e03");
constexpr uint Now = 1700000000;

// Book A (pack 3): six items, the last a decoration; refs rA to rF.
void bookA(DataFixture& fixture)
{
    const QStringList questions{"delta", "alpha", "Charlie", "bravo", "echo", "foxtrot"};
    QList<FixtureItem> items;
    for (int i = 0; i < questions.size(); ++i) {
        FixtureItem item(questions.at(i), "answer " + questions.at(i));
        item.refId = QString("r%1").arg(QChar('A' + i));
        item.decoration = i == 5 ? 1 : 0;
        items << item;
    }
    fixture.makePack(3, BookA, items);
    fixture.addBook(BookA, "A", 3);
}

QString idOf(DataFixture& fixture, const QString& ref)
{
    return fixture.scalar(fixture.packsDir() + "/pack_3.rdb", "select _id from krecords where ref_id = ?", {ref})
        .toString();
}

// Book "C" in pack 4, holding one item (golf): its _id.
QString bookOfAnotherPack(DataFixture& fixture, const QString& book)
{
    fixture.makePack(4, book, {FixtureItem("golf", "answer golf")});
    fixture.addBook(book, "C", 4);
    return fixture.scalar(fixture.packsDir() + "/pack_4.rdb", "select _id from krecords").toString();
}

// Uid: rA level 3 due, rB level 8 not due, rC level 3 due and difficult;
// another user: rD due.
void mems(DataFixture& fixture)
{
    const struct
    {
        QString uid;
        QString ref;
        int level;
        int df;
        uint nrt;
    } rows[] = {{Uid, "rA", 3, 0, Now - 100},
                {Uid, "rB", 8, 0, Now + 100},
                {Uid, "rC", 3, 5, Now - 50},
                {Other, "rD", 2, 0, Now - 100}};
    for (const auto& r : rows) {
        FixtureMem m;
        m.uid = r.uid;
        m.krid = r.ref;
        m.level = r.level;
        m.df = r.df;
        m.nrt = r.nrt;
        m.bkid = BookA;
        m.bkid1 = BookA;
        m.krid1 = idOf(fixture, r.ref);
        fixture.addMemRow(m);
    }
}

QStringList questions(const QVector<VokKrecord>& records)
{
    QStringList list;
    for (const VokKrecord& record : records)
        list << record.question;
    return list;
}

QSet<QString> refSet(const QVector<VokKrecord>& records)
{
    QSet<QString> refs;
    for (const VokKrecord& record : records)
        refs.insert(record.ref_id);
    return refs;
}

// Refuses every read, as a statement that cannot run would fail.
int denySelects(void*, int action, const char*, const char*, const char*, const char*)
{
    return action == SQLITE_SELECT ? SQLITE_DENY : SQLITE_OK;
}

void setReviewOrder(DataFixture& fixture, int order)
{
    fixture.exec(fixture.userFile(), "insert into userprefs (id, uid, review_order) values (1, ?, ?)", {Uid, order});
}

// The highest item number among 105 random draws of a book's items: draws
// that stay low all come from a short pack.
int highestDrawn(const QString& book)
{
    int highest = 0;
    for (int round = 0; round < 5; ++round) {
        QVector<VokKrecord> items;
        VokKrecords::instance()->randomItems(book, 1, VokMem::EveryItem, 21, items);
        for (const VokKrecord& item : qAsConst(items))
            highest = qMax(highest, item.ref_id.mid(1).toInt());
    }
    return highest;
}

} // namespace

// Choosing the items of learning sessions, reviews, exams and lists.
class TestVokSelection : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        VokRandom::setSeed(3);
    }

    void reviewOrders_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("0: level or time first, never difficulty")
            << 0
            << QStringList{" ORDER BY `Mem`.`level` DESC, `Mem`.`df`, `Mem`.`ts` DESC",
                           " ORDER BY `Mem`.`ts` DESC, `Mem`.`df`, `Mem`.`level` DESC"};
        QTest::newRow("1: difficulty first, never level") << 1
                                                          << QStringList{" ORDER BY `Mem`.`df` DESC, `Mem`.`ts`, `Mem`.`level`",
                                                                         " ORDER BY `Mem`.`df` DESC, `Mem`.`level`, `Mem`.`ts`"};
        QTest::newRow("3: random, no order text") << 3 << QStringList{QString()};
    }
    void reviewOrders()
    {
        QFETCH(int, order);
        QFETCH(QStringList, texts);
        DataFixture fixture;
        setReviewOrder(fixture, order);
        QSet<QString> seen;
        for (int i = 0; i < 40; ++i) {
            QString text;
            QCOMPARE(VokKrecords::instance()->reviewOrder(text), order);
            QVERIFY2(texts.contains(text), qPrintable(text));
            seen.insert(text);
        }
        QCOMPARE(seen.size(), texts.size());
    }

    void newAndDueIds()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        bookA(fixture);
        mems(fixture);
        VokKrecords* krecords = VokKrecords::instance();
        QVector<int> ids;
        // Never learned by this user (another user's row does not count),
        // decorations left out, in text order.
        QCOMPARE(krecords->reviewCount(BookA, 1, ids, 1, -101, false, false), 2);
        QCOMPARE(ids, (QVector<int>{4, 5}));
        ids.clear();
        QCOMPARE(krecords->reviewCount(BookA, 1, ids, 2, -103, false, false), 3);
        QCOMPARE(ids, (QVector<int>{1, 3, 2}));
        ids.clear();
        QCOMPARE(krecords->reviewCount(BookA, 1, ids, 0, -100, true, true), 2);
        QCOMPARE(QSet<int>(ids.begin(), ids.end()), (QSet<int>{1, 3}));
        ids = {99};
        QCOMPARE(krecords->reviewCount(BookA, 1, ids, 4, -2, false, false), 1);
        QCOMPARE(ids, (QVector<int>{99, 3}));
        QCOMPARE(krecords->reviewCount(QString(), 1, ids, 4, -101, false, false), 0);
    }

    // A page of ids whose statement cannot run is not the end of an empty
    // list: the caller is sent to the whole listing instead of showing none.
    void aFailedPageOfIdsIsNotAnEmptyList()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        bookA(fixture);
        mems(fixture);
        VokKrecords* krecords = VokKrecords::instance();
        VokListCursor cursor;
        QVector<int> ids;
        QVERIFY(krecords->rankIdsPage(BookA, 1, -101, cursor, 10, ids) > 0);

        const QVariant handle = VokDatabase::instance()->connection().driver()->handle();
        QVERIFY(handle.isValid());
        sqlite3* raw = *static_cast<sqlite3* const*>(handle.data());
        sqlite3_set_authorizer(raw, denySelects, nullptr);
        VokListCursor again;
        ids.clear();
        const int read = krecords->rankIdsPage(BookA, 1, -101, again, 10, ids);
        sqlite3_set_authorizer(raw, nullptr, nullptr);
        QCOMPARE(read, -1);
        QVERIFY(ids.isEmpty());
    }

    // The notebook's list comes newest note first (notes of one time by
    // their id, notes without a time last) in pages of any size, each page
    // taking up where the last one stopped.
    void notebookPagesNewestFirst_data()
    {
        QTest::addColumn<int>("selector");
        QTest::addColumn<QVector<int>>("expected");
        QTest::newRow("every note") << -104 << QVector<int>{3, 2, 1, 5, 6, 4};
        QTest::newRow("never learned") << -101 << QVector<int>{3, 1, 5, 6};
        QTest::newRow("learned") << -103 << QVector<int>{2, 4};
    }
    void notebookPagesNewestFirst()
    {
        QFETCH(int, selector);
        QFETCH(QVector<int>, expected);
        DataFixture fixture;
        const QString notebook = fixture.addNotebookUser();
        QSqlDatabase db;
        bool existed = true;
        QVERIFY(VokDatabase::instance()->openNotebookDatabase(db, notebook, existed));
        const QString file = fixture.dataDir() + "/pack_" + notebook + ".rdb";
        const QVariantList times{5, 9, 9, QVariant(), 3, QVariant()};
        for (int i = 0; i < times.size(); ++i)
            QVERIFY(fixture.exec(file,
                                 "insert into krecords (id, _id, ref_id, kbiid, bkid, ts, question) "
                                 "values (?, ?, ?, 1, ?, ?, 'q')",
                                 {i + 1, QString("5c00000000000000000000e%1").arg(i + 1), QString("n%1").arg(i + 1),
                                  notebook, times.at(i)}));
        for (const char* krid : {"n2", "n4"}) {
            FixtureMem mem;
            mem.uid = Uid;
            mem.krid = krid;
            mem.level = 3;
            mem.bkid = notebook;
            fixture.addMemRow(mem);
        }
        VokKrecords* krecords = VokKrecords::instance();
        for (int limit : {1, 2, 4, 10}) {
            VokListCursor cursor;
            QVector<int> ids;
            int pages = 0;
            while (!cursor.done && pages++ < 20)
                QVERIFY(krecords->rankIdsPage(notebook, 1, selector, cursor, limit, ids) >= 0);
            QCOMPARE(ids, expected);
        }
        // The whole listing holds the same notes.
        QVector<int> whole;
        krecords->reviewCount(notebook, 1, whole, 0, selector, false, false);
        std::sort(whole.begin(), whole.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(whole, expected);
    }

    void pagesOfIdsWithTheirMems()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        bookA(fixture);
        mems(fixture);
        VokKrecords* krecords = VokKrecords::instance();
        const QVector<int> ids{2, 3, 6, 4};
        QCOMPARE(VokKrecords::idInClause(ids, 1, 2), QString("id in(3,6)"));
        QVector<VokKrecord> page;
        // The decoration (id 6) is not a learning item.
        QCOMPARE(krecords->idInClause(BookA, ids, 1, page, 1, 2, 1), 1);
        QCOMPARE(page.first().mem.level, 3);
        QCOMPARE(krecords->idInClause(BookA, ids, 1, page, 2, 5, 1), 1);
        QCOMPARE(page.last().question, QString("bravo"));
        QCOMPARE(page.last().mem.id, 0);
        QCOMPARE(krecords->idInClause(BookA, ids, 1, page, 4, 5, 1), 0);
    }

    void learnCountsAreKeptUntilDropped()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        bookA(fixture);
        mems(fixture);
        VokKrecords* krecords = VokKrecords::instance();
        QCOMPARE(krecords->krecordsLearnCount(BookA, 0, -100), qMakePair(2, 2));
        QCOMPARE(krecords->krecordsLearnCount(BookA, 1, -101), qMakePair(2, 0));
        QCOMPARE(krecords->krecordsLearnCount(BookA, 0, 1), qMakePair(0, 2));
        FixtureMem m;
        m.uid = Uid;
        m.krid = "rD";
        m.nrt = Now - 1;
        fixture.addMemRow(m);
        QCOMPARE(krecords->krecordsLearnCount(BookA, 0, -100), qMakePair(2, 2));
        krecords->invalidateCounts(BookA);
        QCOMPARE(krecords->krecordsLearnCount(BookA, 0, -100), qMakePair(1, 3));
        // A book without a usable pack keeps (0, 0) until it is dropped.
        const QString packless = DataFixture::newId();
        fixture.addBook(packless, "no pack", 44);
        QCOMPARE(krecords->krecordsLearnCount(packless, 0, -100), qMakePair(0, 0));
        fixture.makePack(44, packless, VokTest::numberedItems(3));
        QCOMPARE(krecords->krecordsLearnCount(packless, 0, -100), qMakePair(0, 0));
        m.krid = "rE";
        fixture.addMemRow(m);
        // Dropping every book drops both.
        krecords->invalidateCounts(QString());
        QCOMPARE(krecords->krecordsLearnCount(packless, 0, -100), qMakePair(3, 0));
        QCOMPARE(krecords->krecordsLearnCount(BookA, 0, -100), qMakePair(0, 4));
    }

    // The counts of every level, read in one pass, are the sizes of the
    // book's new and due lists, whatever the kbase and however the user's
    // rows lie: another user's rows, a second row of an item, an ignored
    // due item, an item of another kbase.
    void learnCountsAreTheListsSizes_data()
    {
        QTest::addColumn<int>("kbiid");
        QTest::addColumn<int>("newCount");
        QTest::addColumn<int>("dueCount");
        QTest::newRow("every kbase") << 0 << 1 << 4;
        QTest::newRow("kbase 1") << 1 << 0 << 4;
        QTest::newRow("kbase 2") << 2 << 1 << 4;
    }
    void learnCountsAreTheListsSizes()
    {
        QFETCH(int, kbiid);
        QFETCH(int, newCount);
        QFETCH(int, dueCount);
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        bookA(fixture);
        mems(fixture);
        fixture.exec(fixture.packsDir() + "/pack_3.rdb", "update krecords set kbiid = 2 where ref_id = 'rE'");
        for (const auto& [ref, level] : {qMakePair(QString("rC"), 3), qMakePair(QString("rD"), -1)}) {
            FixtureMem m;
            m.uid = Uid;
            m.krid = ref;
            m.level = level;
            m.nrt = Now - 5;
            fixture.addMemRow(m);
        }
        VokKrecords* krecords = VokKrecords::instance();
        QVector<int> newIds;
        QVector<int> dueIds;
        krecords->reviewCount(BookA, kbiid, newIds, 0, -101, kbiid != 0, false);
        krecords->reviewCount(BookA, kbiid, dueIds, 0, -100, false, true);
        QCOMPARE(newIds.size(), newCount);
        QCOMPARE(dueIds.size(), dueCount);
        QCOMPARE(krecords->krecordsLearnCount(BookA, kbiid, -100), qMakePair(newCount, dueCount));
    }

    // The plans of the statements the counts prepare, as they prepared them:
    // indexes only, no walk over a whole table.
    void learnCountsReadIndexesOnly()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        bookA(fixture);
        mems(fixture);
        QSqlDatabase db = VokDatabase::instance()->connection();
        VokStatementCache::forget(db.connectionName());
        VokKrecords::instance()->krecordsLearnCount(BookA, 0, -100);
        // The kept count read a moment later asks whether a review time
        // came since.
        clock.advanceSecs(1);
        QPair<int, int> kept;
        QVERIFY(VokKrecords::instance()->keptLearnCount(BookA, 0, kept));
        const QStringList statements = VokStatementCache::statements(db.connectionName());
        QCOMPARE(statements.size(), 3);
        // The pack stays attached to the user connection after the count.
        // Beside the counts: the user's due items in every book, which a
        // due page's plan is chosen by, and the review times since a count.
        const QStringList expected{"COVERING INDEX mems_krid (krid=? AND uid=?)",
                                   "COVERING INDEX mems_uid_nrt (uid=? AND nrt<?)",
                                   "COVERING INDEX mems_uid_nrt (uid=? AND nrt>? AND nrt<?)"};
        QStringList found;
        for (const QString& statement : statements) {
            const QString detail = VokTest::queryPlan(db, statement);
            QVERIFY2(!detail.isEmpty(), qPrintable(statement));
            QVERIFY2(!detail.startsWith("SCAN") && !detail.contains("; SCAN"), qPrintable(statement + ": " + detail));
            for (const QString& index : expected) {
                if (detail.contains(index))
                    found << index;
            }
        }
        found.sort();
        QCOMPARE(found, expected);
    }

    // A kept count answers only for the kbase it was counted for, and only
    // until the user's next item falls due.
    void keptLearnCountsFollowTheKbaseAndTheClock()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        bookA(fixture);
        mems(fixture);
        fixture.exec(fixture.packsDir() + "/pack_3.rdb", "update krecords set kbiid = 2 where ref_id = 'rE'");
        VokKrecords* krecords = VokKrecords::instance();
        QCOMPARE(krecords->krecordsLearnCount(BookA, 0, -100), qMakePair(2, 2));
        QCOMPARE(krecords->krecordsLearnCount(BookA, 1, -100), qMakePair(1, 2));
        QCOMPARE(krecords->krecordsLearnCount(BookA, 2, -100), qMakePair(1, 2));
        // rB falls due at Now + 100.
        clock.advanceSecs(100);
        QCOMPARE(krecords->krecordsLearnCount(BookA, 0, -100), qMakePair(2, 3));
        QCOMPARE(krecords->krecordsLearnCount(BookA, 1, -100), qMakePair(1, 3));
    }

    // A kept count holds only while nothing of the user's falls due since
    // it was counted. A page saved in another book that holds one of this
    // book's items drops only that book's counts, and brings a review time
    // the kept count did not know: sooner than the one it was kept until,
    // or the first one at all when none lay ahead as it was counted.
    void aKeptCountGoesWhenAnItemFallsDue_data()
    {
        QTest::addColumn<bool>("laterReview");
        QTest::addColumn<int>("newBefore");
        QTest::addColumn<int>("dueBefore");
        QTest::newRow("no review ahead when counted") << false << 5 << 0;
        QTest::newRow("a later review ahead when counted") << true << 2 << 2;
    }
    void aKeptCountGoesWhenAnItemFallsDue()
    {
        QFETCH(bool, laterReview);
        QFETCH(int, newBefore);
        QFETCH(int, dueBefore);
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        bookA(fixture);
        if (laterReview)
            mems(fixture);
        // Book X of the same pack holds echo (rE) too.
        const QString bookX = QStringLiteral("5c0000000000000000000a09");
        QVERIFY(
            fixture.exec(fixture.packsDir() + "/pack_3.rdb",
                         "insert into krecords (id, _id, ref_id, kbiid, bkid, question, answer, decoration, ts, ord) "
                         "values (100, ?, 'rE', 1, ?, 'echo', 'answer echo', 0, 1600000100, 1)",
                         {DataFixture::newId(), bookX}));
        fixture.addBook(bookX, "X", 3);
        VokKrecords* krecords = VokKrecords::instance();
        QCOMPARE(krecords->krecordsLearnCount(BookA, 0, -100), qMakePair(newBefore, dueBefore));
        // A page of book X learns echo: due again in 50 seconds, before rB.
        FixtureMem echo;
        echo.uid = Uid;
        echo.krid = QStringLiteral("rE");
        echo.level = 1;
        echo.nrt = Now + 50;
        echo.bkid = bookX;
        fixture.addMemRow(echo);
        krecords->invalidateCounts(bookX);
        clock.advanceSecs(60);
        QPair<int, int> kept;
        QVERIFY2(!krecords->keptLearnCount(BookA, 0, kept), "a count older than a review time is still kept");
        QCOMPARE(krecords->krecordsLearnCount(BookA, 0, -100), qMakePair(newBefore - 1, dueBefore + 1));
        // Counted again, it is kept until the next item falls due.
        QVERIFY(krecords->keptLearnCount(BookA, 0, kept));
    }

    // A count read while a save lands is not kept: the save's invalidation
    // voids the ticket the reader took before it read the rows, so the
    // count of the rows before the save cannot stay behind.
    void aCountReadAcrossASaveIsNotKept()
    {
        VokLearnCountCache cache;
        const VokLearnCountCache::Key key{Uid, BookA, 0};
        QPair<int, int> counts;
        uint countedAt = 0;
        const quint64 reading = cache.ticket();
        cache.invalidate(BookA);
        QVERIFY(!cache.store(key, {2, 2}, reading, Now));
        QVERIFY(!cache.find(key, counts, &countedAt));
        // Read after the save: kept for its user, book and kbase, with the
        // time it was counted at.
        QVERIFY(cache.store(key, {1, 3}, cache.ticket(), Now + 100));
        QVERIFY(cache.find(key, counts, &countedAt));
        QCOMPARE(counts, qMakePair(1, 3));
        QCOMPARE(countedAt, Now + 100);
        QVERIFY(!cache.find({Other, BookA, 0}, counts, &countedAt));
        QVERIFY(!cache.find({Uid, BookA, 1}, counts, &countedAt));
        // A save of another book drops only that book's counts.
        cache.invalidate(Estimate);
        QVERIFY(cache.find(key, counts, &countedAt));
    }

    void randomItems()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        bookA(fixture);
        mems(fixture);
        VokKrecords* krecords = VokKrecords::instance();
        QVector<VokKrecord> records;
        // Fewer plain items than asked: all of them.
        QCOMPARE(krecords->randomKrecords(BookA, 10, records), 5);
        QCOMPARE(refSet(records), (QSet<QString>{"rA", "rB", "rC", "rD", "rE"}));
        // Earlier records are shuffled in; the cut may drop any of them.
        bool droppedEarlier = false;
        for (int round = 0; round < 20 && !droppedEarlier; ++round) {
            QVector<VokKrecord> list(3);
            for (int i = 0; i < 3; ++i)
                list[i].ref_id = QString("earlier%1").arg(i);
            QCOMPARE(krecords->getKrecordsByLevel(BookA, 0, -1, 4, list), 4);
            int earlier = 0;
            for (const VokKrecord& record : qAsConst(list))
                earlier += record.ref_id.startsWith("earlier") ? 1 : 0;
            droppedEarlier = earlier < 3;
        }
        QVERIFY(droppedEarlier);
        // A level mode: mode 2 is rank 1 and up, of this user only.
        records.clear();
        QCOMPARE(krecords->getKrecordsByLevel(BookA, 0, 2, 10, records), 3);
        QCOMPARE(refSet(records), (QSet<QString>{"rA", "rB", "rC"}));
    }

    void randomItemsOfALongBook_data()
    {
        QTest::addColumn<bool>("bookOrder");
        QTest::addColumn<int>("selector");
        QTest::newRow("level 0: three here, many in no book here") << true << 0;
        QTest::newRow("never learned, in book order") << true << -101;
        QTest::newRow("never learned, a pack without book order") << false << -101;
    }

    // Items drawn from a book too long to be listed whole: distinct, of the
    // level selector, as many as asked while there are; a level sparse in
    // this book but common in the user's other books is still found whole.
    void randomItemsOfALongBook()
    {
        QFETCH(bool, bookOrder);
        QFETCH(int, selector);
        constexpr int Items = 4000;
        constexpr int Elsewhere = 600;
        DataFixture fixture;
        const QString book = QStringLiteral("5c0000000000000000000a07");
        const QString pack = fixture.makePack(5, book, VokTest::numberedItems(Items));
        if (!bookOrder) {
            fixture.exec(pack, "drop index krecords_bkid_ord");
            fixture.exec(pack, "drop index krecords_bkid_decoration_ord");
            fixture.exec(pack, "alter table krecords drop column ord");
        }
        VokTest::closeFixtureFile(pack);
        fixture.addBook(book, "long", 5);
        // Every even item learned, r10, r20 and r30 at level 0, the rest at
        // level 3; more mems at level 0 of items in no book here.
        fixture.exec(fixture.userFile(),
                     "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                     "insert into mems (id, _id, ts, uid, krid, kbiid, level, df, bkid, nrt) select i, 'm' || i, "
                     "1600000000, ?, case when i <= ? then 'r' || (2 * i) else 'elsewhere' || i end, 1, "
                     "case when i in (5, 10, 15) or i > ? then 0 else 3 end, 0, ?, 1600086400 from n",
                     {Items / 2 + Elsewhere, Uid, Items / 2, Items / 2, book});
        QSet<QString> expected;
        for (int n = 1; n <= Items; ++n) {
            if (selector == 0 ? n == 10 || n == 20 || n == 30 : n % 2 == 1)
                expected << QStringLiteral("r%1").arg(n);
        }
        VokKrecords* krecords = VokKrecords::instance();
        VokStatementCache::forget(VokDatabase::instance()->connection().connectionName());
        VokKrecord held;
        held.id = -1;
        QVector<VokKrecord> items{held};
        QCOMPARE(krecords->randomItems(book, 1, selector, 21, items), qMin(21, int(expected.size())));
        QCOMPARE(items.first().id, -1);
        QSet<QString> drawn;
        for (int i = 1; i < items.size(); ++i) {
            // Each item as it is stored, with its own row's content.
            QCOMPARE(krecords->krecordById(book, items.at(i).id).ref_id, items.at(i).ref_id);
            drawn << items.at(i).ref_id;
        }
        QCOMPARE(drawn.size(), items.size() - 1);
        QVERIFY(expected.contains(drawn));
        QSqlDatabase db = VokDatabase::instance()->connection();
        for (const QString& statement : VokStatementCache::statements(db.connectionName())) {
            const QString detail = VokTest::queryPlan(db, statement);
            QVERIFY2(!detail.isEmpty(), qPrintable(statement));
            // From the mems: each finds its items by the content index,
            // instead of walking the book for every mem.
            if (statement.contains("CROSS JOIN"))
                QVERIFY2(detail.contains("krecords_ref_id (ref_id=?)"), qPrintable(statement + ": " + detail));
            // A draw seeks its place in the book.
            if (statement.contains("draw.start"))
                QVERIFY2(detail.contains(bookOrder ? "ord>?" : "rowid>?"), qPrintable(statement + ": " + detail));
        }
    }

    // Draws come from the book as its pack holds it now: what was kept of
    // the book (its first and last place) goes with a replaced pack file.
    void randomItemsFollowAReplacedPack()
    {
        DataFixture fixture;
        const QString book = QStringLiteral("5c0000000000000000000a08");
        fixture.makePack(5, book, VokTest::numberedItems(200));
        const QString longer = fixture.makePack(15, book, VokTest::numberedItems(4000));
        fixture.addBook(book, "replaced", 5);
        QVERIFY(highestDrawn(book) <= 200);
        QVERIFY(VokPackDatabases::instance()->closePack(5, longer));
        // 105 draws all within the first 300 of 4000 items: not by chance.
        QVERIFY(highestDrawn(book) > 300);
    }

    // A book's pack that is removed while attached is not read again: the
    // book is read from its next pack, though the removed one was attached.
    void randomItemsLeaveARemovedPack()
    {
        DataFixture fixture;
        const QString book = QStringLiteral("5c0000000000000000000a09");
        fixture.makePack(5, book, VokTest::numberedItems(200));
        fixture.makePack(6, book, VokTest::numberedItems(4000));
        fixture.addCatalogPack(5);
        fixture.addCatalogPack(6);
        fixture.addBook(book, "two packs", 5, 1, QStringLiteral("5,6"));
        QVERIFY(highestDrawn(book) <= 200);
        QVERIFY(VokPackDatabases::instance()->attachedPacks().contains(5));
        QVERIFY(VokPackDatabases::instance()->removePack(5));
        QVERIFY(highestDrawn(book) > 300);
    }

    void reviewOfABookPagesThroughDueItems()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        bookA(fixture);
        mems(fixture);
        setReviewOrder(fixture, 1);
        VokKrecords* krecords = VokKrecords::instance();
        QVector<VokKrecord> items;
        int found = -1;
        QCOMPARE(krecords->getKrecordsOfReview(BookA, 1, items, found, VokSqlCondition(), 0, 1), 1);
        QCOMPARE(found, 0);
        // Difficulty first: the difficult due item comes first.
        QCOMPARE(items.first().ref_id, QString("rC"));
        QCOMPARE(items.first().mem.df, 5);
        QCOMPARE(krecords->getKrecordsOfReview(BookA, 1, items, found, VokSqlCondition(), 1, 1), 1);
        QCOMPARE(items.last().ref_id, QString("rA"));
        items.clear();
        QCOMPARE(krecords->getKrecordsOfReview(BookA, 1, items, found, VokSqlCondition(), 0, 0), 2);
        items.clear();
        QCOMPARE(krecords->getKrecordsOfReview(BookA, 1, items, found,
                                               VokSqlCondition("Mem.level = ?", {3}), 0, 0),
                 2);
    }

    // A due page of a book is read from the user's mems in review order,
    // or from the book's items where the kept counts say that a small book
    // holds few of the user's many due items: either way the same rows in
    // the same order, page after page, only the user's plain items of this
    // book that are due.
    void duePagesInReviewOrder_data()
    {
        QTest::addColumn<int>("bookItemCount");
        QTest::addColumn<bool>("countsKept");
        QTest::newRow("walked from the mems, nothing kept") << 0 << false;
        QTest::newRow("walked from the mems, counts kept") << 500 << true;
        QTest::newRow("walked from a small book, counts kept") << 5 << true;
    }
    void duePagesInReviewOrder()
    {
        QFETCH(int, bookItemCount);
        QFETCH(bool, countsKept);
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        bookA(fixture);
        fixture.exec(fixture.booksFile(), "update books set item_count = ? where _id = ?", {bookItemCount, BookA});
        setReviewOrder(fixture, 0);
        struct Row
        {
            QString uid;
            QString ref;
            QString book;
            int level;
            int df;
            uint ts;
            uint nrt;
        };
        QVector<Row> rows{{Uid, "rA", BookA, 3, 1, Now - 900, Now - 100},
                          {Uid, "rB", BookA, 7, 0, Now - 800, Now - 10},
                          {Uid, "rC", BookA, 3, 0, Now - 700, Now - 50},
                          {Uid, "rD", BookA, 9, 2, Now - 600, Now + 100},
                          {Uid, "rE", BookA, 1, 4, Now - 500, Now - 5},
                          // A decoration, someone else's mem, and due items of
                          // other books that come between in every order.
                          {Uid, "rF", BookA, 8, 0, Now - 400, Now - 5},
                          {Other, "rD", BookA, 5, 0, Now - 300, Now - 100}};
        for (int n = 0; n < 30; ++n)
            rows.append({Uid, QString("x%1").arg(n), Estimate, n % 12, n % 3, Now - 1000 + uint(n) * 37, Now - 1});
        for (const Row& r : qAsConst(rows)) {
            FixtureMem m;
            m.uid = r.uid;
            m.krid = r.ref;
            m.level = r.level;
            m.df = r.df;
            m.ts = r.ts;
            m.nrt = r.nrt;
            m.bkid = r.book;
            fixture.addMemRow(m);
        }
        // The two orders of study order 0: level first (level down, then
        // difficulty, then newest), or newest answer first.
        const QStringList byLevelOrder{"alpha", "Charlie", "delta", "echo"};
        const QStringList byTime{"echo", "Charlie", "alpha", "delta"};
        QSet<QString> seen;
        VokKrecords* krecords = VokKrecords::instance();
        if (countsKept)
            QCOMPARE(krecords->krecordsLearnCount(BookA, 1, -100).second, 4);
        for (int round = 0; round < 12; ++round) {
            QVector<VokKrecord> page;
            int found = 0;
            krecords->getKrecordsOfReview(BookA, 1, page, found, VokSqlCondition(), 0, 0);
            const QStringList got = questions(page);
            QVERIFY2(got == byLevelOrder || got == byTime, qPrintable(got.join(',')));
            seen.insert(got.join(','));
            QVector<VokKrecord> first;
            krecords->getKrecordsOfReview(BookA, 1, first, found, VokSqlCondition(), 0, 3);
            const QStringList head = questions(first);
            QVERIFY2(head == byLevelOrder.mid(0, 3) || head == byTime.mid(0, 3), qPrintable(head.join(',')));
        }
        QCOMPARE(seen.size(), 2);
    }

    // A book that holds none of the user's due items gives an empty due
    // page, whether its counts are kept or not, and a due item that comes
    // with a save is found once the save dropped the kept counts.
    void aBookWithoutDueItemsGivesAnEmptyDuePage()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        bookA(fixture);
        FixtureMem elsewhere;
        elsewhere.uid = Uid;
        elsewhere.krid = "x1";
        elsewhere.bkid = Estimate;
        elsewhere.nrt = Now - 10;
        fixture.addMemRow(elsewhere);
        FixtureMem later;
        later.uid = Uid;
        later.krid = "rB";
        later.bkid = BookA;
        later.nrt = Now + 100;
        fixture.addMemRow(later);
        VokKrecords* krecords = VokKrecords::instance();
        QVector<VokKrecord> page;
        int found = 0;
        QCOMPARE(krecords->getKrecordsOfReview(BookA, 1, page, found, VokSqlCondition(), 0, 10), 0);
        QCOMPARE(krecords->krecordsLearnCount(BookA, 1, -100).second, 0);
        QCOMPARE(krecords->getKrecordsOfReview(BookA, 1, page, found, VokSqlCondition(), 0, 10), 0);
        fixture.exec(fixture.userFile(), "update mems set nrt = ? where krid = 'rB'", {Now - 1});
        krecords->invalidateCounts(BookA);
        QCOMPARE(krecords->getKrecordsOfReview(BookA, 1, page, found, VokSqlCondition(), 0, 10), 1);
        QCOMPARE(page.first().ref_id, QString("rB"));
    }

    void reviewOfAKbaseFindsItemsThroughTheirMems()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        bookA(fixture);
        mems(fixture);
        // A due mem whose krecord no place holds.
        FixtureMem lost;
        lost.uid = Uid;
        lost.krid = "gone";
        lost.krid1 = DataFixture::newId();
        lost.bkid1 = BookA;
        lost.level = 9;
        lost.nrt = Now - 500;
        fixture.addMemRow(lost);
        setReviewOrder(fixture, 0);
        VokTest::LinkFetch fetch;
        VokDataHost::ScopedInstall installed(&fetch);
        VokKrecords* krecords = VokKrecords::instance();
        QVector<VokKrecord> items;
        int found = 0;
        // Two wanted; the missing one is read and skipped, the page goes on.
        QCOMPARE(krecords->getKrecordsOfReview(QString(), 1, items, found, VokSqlCondition(), 0, 2), 2);
        QCOMPARE(refSet(items), (QSet<QString>{"rA", "rC"}));
        QCOMPARE(found, 3);
        QCOMPARE(items.first().mem.bkid1, BookA);
        QCOMPARE(fetch.krecords, QStringList{lost.krid1});
        QCOMPARE(fetch.books, QStringList{BookA});
        items.clear();
        QCOMPARE(krecords->getKrecordsOfReview(QString(), 1, items, found, VokSqlCondition("Mem.kbiid = ?", {1}), 0, 0),
                 3);
    }

    // A kbase's page reads its items once per pack file, whatever the books:
    // two books of one pack (one item asked by both) and a book of another
    // pack each find their items, every item with its own mem.
    void aKbasePageReadsItsItemsPackByPack()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        bookA(fixture);
        const QString bookB = "5c00000000000000000b0002";
        const QString bookC = "5c00000000000000000b0003";
        fixture.addBook(bookB, "B", 3);
        const QString golf = bookOfAnotherPack(fixture, bookC);
        const struct
        {
            QString book;
            QString krid;
            QString item;
        } rows[] = {{BookA, "mA", idOf(fixture, "rA")},
                    {BookA, "mB", idOf(fixture, "rB")},
                    {bookB, "mB2", idOf(fixture, "rB")},
                    {bookC, "mG", golf}};
        for (const auto& row : rows) {
            FixtureMem m;
            m.uid = Uid;
            m.krid = row.krid;
            m.level = 3;
            m.nrt = Now - 100;
            m.bkid = row.book;
            m.bkid1 = row.book;
            m.krid1 = row.item;
            fixture.addMemRow(m);
        }
        QVector<VokKrecord> items;
        int found = 0;
        QCOMPARE(VokKrecords::instance()->getKrecordsOfReview(QString(), 1, items, found, VokSqlCondition(), 0, 0), 4);
        QStringList got;
        for (const VokKrecord& item : qAsConst(items))
            got << item.mem.krid + "=" + item.question;
        got.sort();
        QCOMPARE(got, (QStringList{"mA=delta", "mB2=alpha", "mB=alpha", "mG=golf"}));
    }

    // A kbase's page reads the items of one pack with their mems in one
    // statement, from the first page on (the pack of the page's first mem)
    // and then the pack that held most of the last page: of an item
    // held twice, the last row, as a read by ids keeps it; the items of
    // other packs and the one found nowhere are left to krecordsOfMems(),
    // which then gives the page as each item looked for alone.
    void aKbasePageReadsTheKnownPacksItemsWithItsMems()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        bookA(fixture);
        const QString pack3 = fixture.packsDir() + "/pack_3.rdb";
        fixture.exec(pack3,
                     "insert into krecords (id, _id, ref_id, bkid, kbiid, qtype, question, answer, ord) select 100, "
                     "_id, ref_id, bkid, kbiid, qtype, 'alpha again', answer, ord from krecords where ref_id = 'rB'");
        VokTest::closeFixtureFile(pack3);
        const QString bookC = "5c00000000000000000b0003";
        const QString golf = bookOfAnotherPack(fixture, bookC);
        // Newest first: mX (found nowhere), mG (pack 4), mB, mA (pack 3).
        const struct
        {
            QString book;
            QString krid;
            QString item;
            uint ts;
        } rows[] = {{BookA, "mA", idOf(fixture, "rA"), 10},
                    {BookA, "mB", idOf(fixture, "rB"), 20},
                    {bookC, "mG", golf, 30},
                    {BookA, "mX", DataFixture::newId(), 40}};
        for (const auto& row : rows) {
            FixtureMem m;
            m.uid = Uid;
            m.krid = row.krid;
            m.level = 3;
            m.ts = Now - 1000 + row.ts;
            m.bkid = row.book;
            m.krid1 = row.item;
            fixture.addMemRow(m);
        }
        VokTest::LinkFetch fetch;
        VokDataHost::ScopedInstall installed(&fetch);
        VokKrecords* krecords = VokKrecords::instance();
        const auto readPage = [krecords](QVector<VokMemRecord>& mems, QVector<VokKrecord>& items) {
            VokListCursor cursor;
            QVector<int> ids;
            return krecords->kbaseMemsPage(Uid, 1, -102, cursor, 10, ids, mems, items);
        };
        const auto shown = [](const QVector<VokKrecord>& page) {
            QStringList rows;
            for (const VokKrecord& item : page)
                rows << QStringLiteral("%1=%2 %3 %4").arg(item.mem.krid, item.question, item._id, item.bkid);
            return rows;
        };
        // The first page after a start: nothing was read before, the page's
        // first mem (mX, found nowhere) names book A of pack 3, whose items
        // come with their mems; the next page keeps that pack.
        QVector<VokMemRecord> mems;
        QVector<QVector<VokKrecord>> pages;
        for (int page = 0; page < 2; ++page) {
            mems.clear();
            QVector<VokKrecord> items;
            QCOMPARE(readPage(mems, items), 4);
            QCOMPARE(items.size(), 4);
            QVERIFY(items.at(0).isEmpty());
            QVERIFY(items.at(1).isEmpty());
            QCOMPARE(items.at(2).question, QString("alpha again"));
            QCOMPARE(items.at(3).mem.krid, QString("mA"));
            QVector<VokKrecord> joined;
            QCOMPARE(krecords->krecordsOfMems(mems, 1, joined, items), 3);
            pages << joined;
        }
        // The same items as each looked for alone.
        QVector<VokKrecord> alone;
        QCOMPARE(krecords->krecordsOfMems(mems, 1, alone), 3);
        QCOMPARE(shown(alone).first(), QStringLiteral("mG=golf %1 %2").arg(golf, bookC));
        for (const QVector<VokKrecord>& joined : qAsConst(pages))
            QCOMPARE(shown(joined), shown(alone));
        QCOMPARE(fetch.krecords, (QStringList{rows[3].item, rows[3].item, rows[3].item}));
    }

    void distractorPool_data()
    {
        QTest::addColumn<int>("kbiid");
        QTest::addColumn<int>("estimateBooks");
        QTest::addColumn<bool>("sessionBook");
        QTest::addColumn<int>("pool");
        // One due review item (rC) is not enough: book A adds its plain
        // items other than the session's (rC again, rD, rE), then the
        // kbase's third estimate book its two.
        QTest::newRow("session book, then third estimate book") << 1 << 3 << true << 6;
        QTest::newRow("two estimate books: that step is skipped") << 1 << 2 << true << 4;
        QTest::newRow("kbase 0: no estimate book") << 0 << 3 << true << 4;
        QTest::newRow("no session book") << 1 << 3 << false << 3;
    }
    void distractorPool()
    {
        QFETCH(int, kbiid);
        QFETCH(int, estimateBooks);
        QFETCH(bool, sessionBook);
        QFETCH(int, pool);
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        bookA(fixture);
        mems(fixture);
        QList<FixtureItem> estimate;
        estimate << FixtureItem("e1", "x") << FixtureItem("e2", "y");
        fixture.makePack(4, Estimate, estimate);
        fixture.addBook(Estimate, "estimate", 4);
        fixture.exec(fixture.coreFile(), "insert into estvocabbooks (id, kbiid, book1_id, book2_id, book3_id) "
                                         "values (1, 1, ?, ?, ?)",
                     {BookA, BookA, estimateBooks >= 3 ? Estimate : QString()});
        VokKrecords* krecords = VokKrecords::instance();
        QVector<VokKrecord> candidates;
        // The session's own items are not candidates.
        const QStringList exclude{"rA", "rB"};
        QCOMPARE(krecords->fetchReviewItems(sessionBook ? BookA : QString(), kbiid, exclude, candidates), pool);
        for (const VokKrecord& record : qAsConst(candidates))
            QVERIFY(!exclude.contains(record.ref_id));
        QVERIFY(krecords->linkFlag());
    }

    void fullPoolIsNotToppedUp()
    {
        DataFixture fixture;
        bookA(fixture);
        QVector<VokKrecord> candidates(20);
        QCOMPARE(VokKrecords::instance()->fetchReviewItems(BookA, 1, {}, candidates), 20);
    }

    void randomHomePageItem()
    {
        DataFixture fixture;
        bookA(fixture);
        VokKrecords* krecords = VokKrecords::instance();
        QVERIFY(krecords->randomKr().isEmpty());
        FixtureMem nowhere;
        nowhere.uid = Uid;
        nowhere.krid = "x";
        nowhere.krid1 = DataFixture::newId();
        nowhere.bkid1 = BookA;
        fixture.addMemRow(nowhere);
        // Ten draws that find no krecord: an empty record.
        QVERIFY(krecords->randomKr().isEmpty());
        fixture.exec(fixture.userFile(), "update mems set krid1 = ?", {idOf(fixture, "rB")});
        QCOMPARE(krecords->randomKr().ref_id, QString("rB"));
    }

    // A plain item's place is the count of the book's plain items before it
    // in book order (ord, ties by id), whichever index the pack lets the
    // count read; an item that is not plain, or not the book's, has none.
    void aBookPlaceCountsThePlainItemsBeforeIt_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::newRow("shared and negative ords out of row order, another book between") << QStringList();
        QTest::newRow("decorations null, below 0 and text")
            << QStringList{"update krecords set decoration = null where id % 7 = 3",
                           "update krecords set decoration = -2 where id % 7 = 5",
                           "update krecords set decoration = 'x' where id % 11 = 4"};
        QTest::newRow("pack without the book-order index") << QStringList{"drop index krecords_bkid_ord"};
        QTest::newRow("book-order index of other columns")
            << QStringList{"drop index krecords_bkid_ord", "create index krecords_bkid_ord on krecords (bkid, id)"};
        QTest::newRow("integer book ids")
            << QStringList{"alter table krecords add column bkiid integer",
                           "update krecords set bkiid = case when bkid = 'other book' then 2 else 1 end"};
        QTest::newRow("pack without decoration")
            << QStringList{"drop index krecords_ref_id", "drop index krecords_bkid_decoration_ord",
                           "alter table krecords drop column decoration"};
    }
    void aBookPlaceCountsThePlainItemsBeforeIt()
    {
        QFETCH(QStringList, changes);
        DataFixture fixture;
        const QString book = QStringLiteral("5c0000000000000000000b07");
        constexpr int Count = 60;
        QList<FixtureItem> items = VokTest::numberedItems(Count);
        for (int i = 0; i < Count; ++i)
            items[i].decoration = (i + 1) % 9 == 0 ? 1 : 0;
        const QString pack = fixture.makePack(7, book, items);
        // Ords shared by several items, below 0, out of the rows' order;
        // the other book's items between them.
        QVERIFY(fixture.exec(pack, "update krecords set ord = (id * 37) % 13 - 4"));
        QVERIFY(fixture.exec(pack, "insert into krecords (id, _id, bkid, ord, decoration) select id + 100, _id || "
                                   "'o', 'other book', ord - 1, 0 from krecords"));
        for (const QString& change : qAsConst(changes))
            QVERIFY2(fixture.exec(pack, change), qPrintable(change));
        const bool decoration =
            fixture.scalar(pack, "select count(*) from pragma_table_info('krecords') where name = 'decoration'")
                .toInt();
        const QStringList order =
            fixture
                .scalar(pack,
                        QStringLiteral("select group_concat(id) from (select id from krecords where bkid = ?%1 "
                                       "order by ord, id)")
                            .arg(decoration ? QStringLiteral(" and decoration = 0") : QString()),
                        {book})
                .toString()
                .split(QLatin1Char(','));
        VokTest::closeFixtureFile(pack);
        fixture.addBook(book, QStringLiteral("Placed book"), 7);
        VokKrecords* krecords = VokKrecords::instance();
        for (int id = 1; id <= Count + 1; ++id)
            QCOMPARE(krecords->bookPlace(book, id), int(order.indexOf(QString::number(id))));
        QCOMPARE(krecords->bookPlace(book, 101), -1);
    }

    void neighboursByPosition()
    {
        DataFixture fixture;
        bookA(fixture);
        VokKrecords* krecords = VokKrecords::instance();
        QVector<VokKrecord> records;
        QCOMPARE(krecords->krecordsByOrd(BookA, 2, false, 2, records, true), 2);
        QCOMPARE(questions(records), (QStringList{"Charlie", "bravo"}));
        records.clear();
        QCOMPARE(krecords->krecordsByOrd(BookA, 4, true, 10, records, true), 3);
        QCOMPARE(questions(records), (QStringList{"Charlie", "alpha", "delta"}));
        records.clear();
        QCOMPARE(krecords->krecordsByOrd(BookA, 5, false, 10, records, false), 1);
        QCOMPARE(krecords->krecordsByOrd(BookA, 5, false, 10, records, true), 0);
    }
};

VOK_TEST_MAIN_CORE(TestVokSelection)
#include "tst_vokselection.moc"
