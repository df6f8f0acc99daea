/*
 * Exercises how pack databases are attached to the user's connection, opened on their own,
 * replaced by a new file and deleted. Apart from the attachName() table, the tests start from a
 * fresh DataFixture, call the VokPackDatabases singleton or VokAttachedBookPack, and compare the
 * answer with SQLite's own list of attached files, row counts and the files on disk. A successful
 * attachPack() takes one use and release() gives it back. That count is the state the tests share
 * with the code: it decides whether a pack may be detached or deleted, so the order of attach,
 * release and close matters in each test.
 */
#include <functional>
#include <memory>

#include <QFile>
#include <QThread>
#include <QSqlQuery>
#include <QtTest>

#include "apppref.h"
#include "fixturedata.h"
#include "vokattachedbookpack.h"
#include "vokdatabase.h"
#include "vokkrecorddbguard.h"
#include "vokkrecords.h"
#include "vokneutraldatahost.h"
#include "vokpackdatabases.h"
#include "voktest.h"
#include "vokusers.h"

using VokTest::DataFixture;
using VokTest::FixtureItem;

namespace {
// items(2) gives "word 0" with "answer 0" and "word 1" with "answer 1". Tests tell packs apart by
// how many rows they hold, so packs compared with each other need different counts.
QList<FixtureItem> items(int count, const QString& prefix = QStringLiteral("word"))
{
    QList<FixtureItem> list;
    for (int i = 0; i < count; ++i)
        list << FixtureItem(QString("%1 %2").arg(prefix).arg(i), QString("answer %1").arg(i));
    return list;
}

// Pads the id to two decimal digits, so pack 3 ends in 03 and pack 17 in 17. Ids up to 99 keep the
// length the same.
QString bookOf(int packId)
{
    return QString("5c00000000000000000000%1").arg(packId, 2, 10, QLatin1Char('0'));
}

// Asks SQLite rather than the pool's own bookkeeping, so a pack the pool has forgotten but not
// detached still shows. Column 1 of database_list is the schema name.
int attachCount(const QString& alias)
{
    QSqlQuery query(VokDatabase::instance()->connection());
    query.exec("PRAGMA database_list");
    int count = 0;
    while (query.next())
        count += query.value(1).toString() == alias ? 1 : 0;
    return count;
}

// Gives -1 when the query fails, which keeps a database that cannot be read apart from an empty
// one. The copied QSqlDatabase still refers to the caller's connection.
int countIn(QSqlDatabase db)
{
    QSqlQuery query(db);
    return query.exec("select count(*) from krecords") && query.next() ? query.value(0).toInt() : -1;
}
} // namespace

class TestVokPackDatabases : public QObject
{
    Q_OBJECT

private slots:
    // The columns read of an attached pack are those of the file attached:
    // a user who signs in after another has his own notebook attached on
    // the same connection under the same name, and its columns are read.
    void columnsAreThoseOfTheFileAttached()
    {
        DataFixture fixture;
        VokKrecords* krecords = VokKrecords::instance();
        QSqlDatabase notebook;
        bool existed = false;
        const QString first = fixture.addNotebookUser();
        QVERIFY(VokDatabase::instance()->openNotebookDatabase(notebook, first, existed));
        {
            // The block destroys this pack before the current user changes. "extra" has to be
            // missing here, or finding it at the end would prove nothing.
            VokAttachedBookPack pack(krecords, first);
            QVERIFY(pack.isAttached());
            QVERIFY(pack.columns().contains(QStringLiteral("ord")));
            QVERIFY(!pack.columns().contains(QStringLiteral("extra")));
        }
        const QString other = QStringLiteral("5a00000000000000000000cd");
        QVERIFY(VokTest::copyFile(fixture.programDir() + "/mems.rdb", fixture.userFile(other)));
        const QString second = DataFixture::newId();
        fixture.addUser(other, second);
        AppPref::instance()->setCurrentUserId(other);
        QCOMPARE(VokUsers::instance()->currentNotebookId(), second);
        QVERIFY(VokDatabase::instance()->openNotebookDatabase(notebook, second, existed));
        // Only the second notebook gets the new column, so columns remembered from the first one
        // under the same attach name would lack it.
        QSqlQuery alter(notebook);
        QVERIFY(alter.exec(QStringLiteral("alter table krecords add column extra integer")));
        VokAttachedBookPack pack(krecords, second);
        QVERIFY(pack.isAttached());
        QVERIFY(pack.columns().contains(QStringLiteral("extra")));
    }

    // Positive ids are put into the name, -1 and -2 have fixed names, and 0 or anything else below
    // -2, such as -3, gives an empty one.
    void attachName_data()
    {
        QTest::addColumn<int>("packId");
        QTest::addColumn<QString>("name");
        QTest::newRow("pack 1") << 1 << "pack_1";
        QTest::newRow("pack 12") << 12 << "pack_12";
        QTest::newRow("notebook") << -1 << "pack_notebook";
        QTest::newRow("cache") << -2 << "pack_cache";
        QTest::newRow("0") << 0 << "";
        QTest::newRow("-3") << -3 << "";
    }
    void attachName()
    {
        QFETCH(int, packId);
        QFETCH(QString, name);
        QCOMPARE(VokPackDatabases::attachName(packId), name);
    }

    // The second call finds the pack attached and only raises its count, so each caller can
    // release its own use.
    void attachingTwiceAttachesOnceAndCountsTwoUses()
    {
        DataFixture fixture;
        fixture.makePack(3, bookOf(3), items(5));
        VokPackDatabases* packs = VokPackDatabases::instance();
        QVERIFY(packs->attachPack(3));
        QVERIFY(packs->attachPack(3));
        QCOMPARE(packs->useCount(3), 2);
        QCOMPARE(attachCount("pack_3"), 1);
        QCOMPARE(packs->attachedPacks(), QVector<int>{3});
    }

    // Five packs fill the limit. With no uses left, attaching 6 pushes out 1 and leaves 2 to 6.
    // When each pack is in use none may be detached, so the limit gives way and six stay attached.
    void sixthPack_data()
    {
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<QVector<int>>("attached");
        QTest::newRow("none in use: the oldest goes") << false << QVector<int>{2, 3, 4, 5, 6};
        QTest::newRow("all in use: the sixth is attached anyway") << true << QVector<int>{1, 2, 3, 4, 5, 6};
    }
    void sixthPack()
    {
        QFETCH(bool, inUse);
        QFETCH(QVector<int>, attached);
        DataFixture fixture;
        VokPackDatabases* packs = VokPackDatabases::instance();
        for (int id = 1; id <= 6; ++id)
            fixture.makePack(id, bookOf(id), items(2));
        for (int id = 1; id <= 5; ++id) {
            QVERIFY(packs->attachPack(id));
            // Releasing drops the use but leaves the pack attached, which is what makes it a
            // candidate to be pushed out later.
            if (!inUse)
                packs->release(id, true);
        }
        QVERIFY(packs->attachPack(6));
        // The list is compared in order, so it also checks that packs are reported oldest first.
        QCOMPARE(packs->attachedPacks(), attached);
        QCOMPARE(attachCount("pack_1"), inUse ? 1 : 0);
    }

    // If the surplus release took the count to -1, the last acquire() would bring it to 0 instead
    // of 1, and a pack in use would look free. Id 99 was never acquired and must stay at 0 as
    // well.
    void releaseNeverGoesBelowZero()
    {
        DataFixture fixture;
        VokPackDatabases* packs = VokPackDatabases::instance();
        packs->acquire(4);
        packs->release(4, true);
        packs->release(4, true);
        packs->release(99, true);
        QCOMPARE(packs->useCount(4), 0);
        QCOMPARE(packs->useCount(99), 0);
        packs->acquire(4);
        QCOMPARE(packs->useCount(4), 1);
    }

    void packPathWithAnApostropheAttaches()
    {
        DataFixture fixture(DataFixture::defaultUid(), true, QStringLiteral("it's mine"));
        // Makes sure the apostrophe really reached the path. In an SQL string literal it would end
        // the text early unless it is escaped or bound.
        QVERIFY(fixture.packsDir().contains('\''));
        fixture.makePack(2, bookOf(2), items(3));
        QVERIFY(VokPackDatabases::instance()->attachPack(2));
        QSqlQuery query(VokDatabase::instance()->connection());
        QVERIFY(query.exec("select count(*) from pack_2.krecords") && query.next());
        QCOMPARE(query.value(0).toInt(), 3);
    }

    void missingPackFileOpensNothing()
    {
        DataFixture fixture;
        fixture.makePack(5, bookOf(5), items(4));
        VokPackDatabases* packs = VokPackDatabases::instance();
        QSqlDatabase db;
        {
            VokKrecordDbGuard guard(5, packs->database(db, 5, 0));
            QVERIFY(guard.obtained());
            QCOMPARE(countIn(db), 4);
        }
        // db was last used for pack 5, so a request for pack 8 that wrongly succeeded could read
        // pack 5's rows. The failed request must not leave a use behind either.
        QVERIFY2(!packs->database(db, 8, 0), "a pack without a file answered on another pack's file");
        QCOMPARE(packs->useCount(8), 0);
        QVERIFY(!packs->attachPack(8));
        VokKrecordDbGuard again(5, packs->database(db, 5, 0));
        QCOMPARE(countIn(db), 4);
    }

    // The file to install is already the pack's own file, so it must survive, while the connection
    // is still closed and the pack leaves the queue.
    void closePackOnItsOwnPath()
    {
        DataFixture fixture;
        const QString path = fixture.makePack(6, bookOf(6), items(4));
        struct PackQueue : VokNeutralDataHost
        {
            QList<QPair<int, bool>> dequeued;
            void removeQueuedPack(int id, bool second) override { dequeued << qMakePair(id, second); }
        } queue;
        // Declared after queue, so it is destroyed first and the installed host never outlives the
        // object it points to.
        VokDataHost::ScopedInstall installed(&queue);
        VokPackDatabases* packs = VokPackDatabases::instance();
        QSqlDatabase db;
        packs->database(db, 6, 0);
        packs->release(6, true);
        QVERIFY(packs->closePack(6, path));
        // db still refers to the pooled connection, so this shows that the connection itself was
        // closed and not just some other handle.
        QVERIFY(!db.isOpen());
        QVERIFY(QFile::exists(path));
        QCOMPARE(queue.dequeued, (QList<QPair<int, bool>>{{6, false}}));
        // The reopening is timed because a busy mark left by closePack() would show as a wait.
        QElapsedTimer timer;
        timer.start();
        VokKrecordDbGuard guard(6, packs->database(db, 6, 0));
        QVERIFY(guard.obtained());
        QVERIFY2(timer.elapsed() < 40, "the busy mark was not cleared");
        QCOMPARE(countIn(db), 4);
    }

    void installWhileAWorkerReadsTheOldFile()
    {
        DataFixture fixture;
        const QString path = fixture.makePack(7, bookOf(7), items(10, "old"));
        // Stands in for a download: it is written under id 17 but carries pack 7's book. Its 12
        // rows against the old 10 show which file a query reads.
        const QString fresh = fixture.makePack(17, bookOf(7), items(12, "new"));
        VokPackDatabases* packs = VokPackDatabases::instance();
        // Leaves the old file attached on the user connection with no use on it, so the install
        // also has a stale attachment to deal with.
        QVERIFY(packs->attachPack(7));
        packs->release(7, true);

        QThread thread;
        QObject context;
        context.moveToThread(&thread);
        thread.start();
        // Runs work on the worker thread and blocks until it ends, so the locals captured by
        // reference need no lock. Calling it from the worker itself would deadlock.
        auto runOn = [&](const std::function<void()>& work) {
            QMetaObject::invokeMethod(&context, work, Qt::BlockingQueuedConnection);
        };
        // A Qt SQL connection belongs to the thread that opened it, so both objects are filled,
        // used and cleared inside runOn() although they are declared here.
        QSqlDatabase workerDb;
        std::unique_ptr<QSqlQuery> reader;
        int readBefore = 0;
        int readAfter = 0;
        runOn([&] {
            QVERIFY(packs->database(workerDb, 7, 0));
            reader.reset(new QSqlQuery(workerDb));
            reader->exec("select question from krecords order by id");
            // Stops after 4 of 10 rows to keep the statement open during the install. The count is
            // tested before next(), so no row is fetched and then lost from the total.
            while (readBefore < 4 && reader->next())
                ++readBefore;
        });

        QVERIFY(packs->closePack(7, fresh));
        QVERIFY2(QFile::exists(path), "the pack file was missing after the install");
        QVERIFY(!QFile::exists(fresh));

        int countAfter = -1;
        runOn([&] {
            // The open reader finishes on the old file; the next request
            // opens the new one.
            while (reader->next())
                ++readAfter;
            // The query goes before its connection handle, and the use is given back last, once
            // nothing here reads the old file.
            reader.reset();
            workerDb = QSqlDatabase();
            packs->release(7, true);
            QSqlDatabase again;
            VokKrecordDbGuard guard(7, packs->database(again, 7, 0));
            countAfter = countIn(again);
        });
        // 4 rows before the install and 6 after it make 10: the reader neither lost its file nor
        // moved over to the new one.
        QCOMPARE(readBefore + readAfter, 10);
        QCOMPARE(countAfter, 12);

        // The attachment of the old file is renewed on the next attach.
        VokKrecordDbGuard attached(7, packs->attachPack(7));
        QSqlQuery query(VokDatabase::instance()->connection());
        QVERIFY(query.exec("select count(*) from pack_7.krecords") && query.next());
        QCOMPARE(query.value(0).toInt(), 12);
        // A QThread must have finished before it is destroyed, so the event loop is ended and
        // waited for, for at most 10 seconds.
        thread.quit();
        QVERIFY(thread.wait(10000));
    }

    void failedInstallKeepsTheOldPack()
    {
        DataFixture fixture;
        const QString path = fixture.makePack(9, bookOf(9), items(3));
        VokPackDatabases* packs = VokPackDatabases::instance();
        struct PackQueue : VokNeutralDataHost
        {
            QVector<int> dequeued;
            void removeQueuedPack(int id, bool) override { dequeued << id; }
        } queue;
        VokDataHost::ScopedInstall installed(&queue);
        // The source does not exist, so the install has to fail without having given up the file
        // already in place.
        QVERIFY(!packs->closePack(9, fixture.packsDir() + "/no-such-download.rdb"));
        // It stays queued for the next attempt.
        QVERIFY(queue.dequeued.isEmpty());
        QSqlDatabase db;
        // Opening the pack again shows that the failed attempt did not leave it closed to readers.
        VokKrecordDbGuard guard(9, packs->database(db, 9, 0));
        QVERIFY(guard.obtained());
        QCOMPARE(countIn(db), 3);
        QVERIFY(QFile::exists(path));
    }

    void removePack_data()
    {
        QTest::addColumn<bool>("inUse");
        QTest::newRow("in use: kept") << true;
        QTest::newRow("not in use: deleted") << false;
    }
    void removePack()
    {
        QFETCH(bool, inUse);
        DataFixture fixture;
        const QString path = fixture.makePack(4, bookOf(4), items(3));
        VokPackDatabases* packs = VokPackDatabases::instance();
        QVERIFY(packs->attachPack(4));
        // attachPack() took one use. Without it the pack is still attached, so removePack() has to
        // detach it as well as delete the file.
        if (!inUse)
            packs->release(4, true);
        QCOMPARE(packs->removePack(4), !inUse);
        QCOMPARE(QFile::exists(path), inUse);
        QCOMPARE(attachCount("pack_4"), inUse ? 1 : 0);
    }
};

// The class is defined in a .cpp file, so the moc output included below supplies its meta-object,
// through which Qt Test finds the slots.
VOK_TEST_MAIN_CORE(TestVokPackDatabases)
#include "tst_vokpackdatabases.moc"
