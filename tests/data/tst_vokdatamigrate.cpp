/*
 * Exercises the copy of one user's rows from an old database file into the current user database,
 * and the column upgrade of the cache file. The migration tests fill the old file through a
 * MigrateFixture, call ready(), run the VokDataMigrate singleton and then query the result. The
 * outcome is read from two places: the return value of migrateData() and the status carried by
 * migrateFinished, which separates Migrated, NothingToDo and Failed. Spies are attached before the
 * run because the signals are emitted while it is under way. The cache tests work on a plain
 * DataFixture and call updateDatabase() instead.
 */
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include "apppref.h"
#include "fixturedata.h"
#include "migratefixture.h"
#include "vokdatabase.h"
#include "vokdatamigrate.h"
#include "vokneutraldatahost.h"
#include "voktest.h"

using VokTest::DataFixture;

using namespace VokTest::Migrate;

namespace {
// Lets a test show that a file kept its exact bytes across a run. A file that can't be opened
// gives an empty array, whereas a real MD5 result has 16 bytes.
QByteArray digest(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5);
}

// Tables whose old rows are expected to stay behind unless the session counts as lost, which is
// how the tests model a local login.
QStringList accountTables()
{
    return {"users", "userinfos", "userexts", "schedules"};
}
} // namespace

// Qt Test runs each private slot as a test and calls the slot with the same name plus _data first
// to get its rows. Every test function builds its own fixture, so a row doesn't depend on what an
// earlier one left in the tables.
class TestVokDataMigrate : public QObject
{
    Q_OBJECT

private slots:
    void everyTableIsCopied_data()
    {
        QTest::addColumn<bool>("localLogin");
        QTest::newRow("server login: account rows stay") << false;
        QTest::newRow("local login: all 20 tables") << true;
    }
    void everyTableIsCopied()
    {
        QFETCH(bool, localLogin);
        MigrateFixture f;
        f.fillEveryTable();
        f.ready();
        // Stands in for the application's data host and changes just the answer to
        // isSessionLost(). It is declared before the ScopedInstall that holds its address, so it
        // is destroyed after it.
        struct Session : VokNeutralDataHost
        {
            bool lost = false;
            bool isSessionLost() override { return lost; }
        } session;
        session.lost = localLogin;
        VokDataHost::ScopedInstall installed(&session);
        VokDataMigrate* migrate = VokDataMigrate::instance();
        QSignalSpy finished(migrate, &VokDataMigrate::migrateFinished);
        QSignalSpy progress(migrate, &VokDataMigrate::progress);

        QVERIFY(migrate->migrateData(uid()));

        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().value(0).toInt(), int(VokDataMigrate::Migrated));
        // Progress has to end at 20 of 20 in both rows, so tables whose account rows are not
        // copied still count as handled.
        QCOMPARE(progress.last(), (QVariantList{20, 20}));
        for (const QString& table : VokDataMigrate::tableNames()) {
            // && binds tighter than ?:, so 0 is expected just for an account table after a server
            // login. For example, users gives 0 with localLogin false and 1 with it true, while
            // mems gives 1 both times.
            const int expected = accountTables().contains(table) && !localLogin ? 0 : 1;
            QVERIFY2(f.count(table, f.uidColumn(table) + " = ?", {uid()}) == expected, qPrintable(table));
        }
        // Old kbase object ids became the core database's iids.
        for (const QString& table : QStringList{"usedbooks", "exams", "estvocabs", "allkbasememstats", "mems"})
            QVERIFY2(f.user(QString("select kbiid from %1").arg(table)).toInt() == KbaseIid, qPrintable(table));
        QCOMPARE(f.count("favbooks", "bkid = ?", {BookB}), 0);
        // Mems carry their krecords' books, and no old-only column.
        QCOMPARE(f.user("select bkid || '/' || bkid1 || '/' || memo from mems").toString(),
                 BookA + "/" + BookA + "/it's");
        // count(distinct id) skips nulls, so a result of 1 also shows that the copied mem was
        // given an id.
        QCOMPARE(f.user("select count(distinct id) from mems").toInt(), 1);
        // The old file is retired beside the new data.
        QVERIFY(!QFileInfo::exists(f.oldFile));
        QVERIFY(QFileInfo::exists(f.oldFile + ".migrated"));
        QVERIFY(!QSqlDatabase::contains("migrate"));
    }

    // The rows pin down the sync time stored after a copy. With every mem linked, the old time
    // carries over, and the never-synced mark 4294967295 or a missing row becomes 0. With an
    // unlinked mem, the result is one second before that mem's time, so the mem still counts as
    // later than the last sync.
    void memSyncTimeAfterTheCopy_data()
    {
        QTest::addColumn<QVariant>("oldMemTs");
        QTest::addColumn<QString>("unlinked");
        QTest::addColumn<uint>("unlinkedTs");
        QTest::addColumn<uint>("expected");
        QTest::newRow("all linked: the old sync time") << QVariant(1650000000u) << "" << 0u << 1650000000u;
        QTest::newRow("all linked: old never-synced mark") << QVariant(4294967295u) << "" << 0u << 0u;
        QTest::newRow("all linked: no old last_sync row") << QVariant() << "" << 0u << 0u;
        // 1600000300 - 1 = 1600000299, even though the old sync time is much later.
        QTest::newRow("a krecord is missing") << QVariant(1650000000u) << "krecord" << 1600000300u << 1600000299u;
        QTest::newRow("a kbase is unknown") << QVariant(1650000000u) << "kbase" << 1600000400u << 1600000399u;
        // Subtracting 1 from an unsigned 0 would wrap to 4294967295, the never-synced mark, so the
        // result has to stay at 0.
        QTest::newRow("unlinked at time 0") << QVariant(1650000000u) << "krecord" << 0u << 0u;
    }
    void memSyncTimeAfterTheCopy()
    {
        QFETCH(QVariant, oldMemTs);
        QFETCH(QString, unlinked);
        QFETCH(uint, unlinkedTs);
        QFETCH(uint, expected);
        MigrateFixture f;
        // These two mems are linked and present in every row. Their times are later than those of
        // the unlinked mems, so an expected value just below the unlinked time can't have come
        // from them.
        f.addOldMem(1, Krecord1, 1600000500, BookA);
        f.addOldMem(2, DataFixture::newId(), 1600000900, BookB);
        if (unlinked == "krecord")
            f.addOldMem(3, Krecord2, unlinkedTs, QString());
        if (unlinked == "kbase")
            f.addOldMem(3, Krecord2, unlinkedTs, BookA, "5c00000000000000000000ff");
        // An invalid QVariant means the old file gets no last_sync row at all, which is a
        // different case from a row holding 0.
        if (oldMemTs.isValid())
            f.old("insert into last_sync (uid, mem_ts) values (?, ?)", {uid(), oldMemTs});
        f.ready();

        QVERIFY(VokDataMigrate::instance()->migrateData(uid()));

        QCOMPARE(f.user("select mem_ts from last_sync where uid = ?", {uid()}).toUInt(), expected);
        // A missing row would also read as 0 above, so the count proves that one was really
        // written.
        QCOMPARE(f.count("last_sync"), 1);
        // Unlinked mems are kept too.
        QCOMPARE(f.count("mems"), unlinked.isEmpty() ? 2 : 3);
        // A mem without its krecord has no source for its books, so both book columns must be
        // empty strings. A mem with an unknown kbase keeps its row with kbiid 0.
        if (unlinked == "krecord")
            QCOMPARE(f.count("mems", "krid = ? and bkid = '' and bkid1 = ''", {Krecord2}), 1);
        if (unlinked == "kbase")
            QCOMPARE(f.count("mems", "krid = ? and kbiid = 0", {Krecord2}), 1);
    }

    // Either a last_sync row or a single mem is enough for the user to count as having data, and
    // then nothing may be copied.
    void userWithDataKeepsEverything_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::newRow("mems already synchronised") << "last_sync";
        QTest::newRow("mems already learnt") << "mems";
    }
    void userWithDataKeepsEverything()
    {
        QFETCH(QString, existing);
        MigrateFixture f;
        f.fillEveryTable();
        f.ready();
        if (existing == "last_sync")
            f.data.exec(f.data.userFile(), "insert into last_sync (id, uid, mem_ts) values (1, ?, 1650000000)", {uid()});
        else
            f.data.addMem(uid(), Krecord2, 4);
        // Taken after the fixture has finished writing, so a difference later on can come only
        // from the migration run.
        const QByteArray before = digest(f.oldFile);
        QSignalSpy finished(VokDataMigrate::instance(), &VokDataMigrate::migrateFinished);

        // The return value is false here just as it is after a failure, so the status in the
        // signal is what tells the two apart.
        QVERIFY(!VokDataMigrate::instance()->migrateData(uid()));

        QCOMPARE(finished.first().value(0).toInt(), int(VokDataMigrate::NothingToDo));
        QCOMPARE(digest(f.oldFile), before);
        // One mem is the row added above, not a copied one. In the last_sync case the table must
        // still be empty.
        QCOMPARE(f.count("mems"), existing == "mems" ? 1 : 0);
        QCOMPARE(f.count("exams"), 0);
        QCOMPARE(f.count("favbooks"), 0);
    }

    void failureHalfWayKeepsBothFilesUsable()
    {
        MigrateFixture f;
        f.fillEveryTable();
        f.ready();
        // Exams come fourth: mems, usedbooks and favbooks are written first.
        QVERIFY(f.data.exec(f.data.userFile(), "create trigger no_exams before insert on exams "
                                               "begin select raise(abort, 'disk says no'); end"));
        const QByteArray before = digest(f.oldFile);
        VokDataMigrate* migrate = VokDataMigrate::instance();
        QSignalSpy finished(migrate, &VokDataMigrate::migrateFinished);

        QVERIFY(!migrate->migrateData(uid()));

        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().value(0).toInt(), int(VokDataMigrate::Failed));
        QVERIFY(finished.first().value(1).toString().contains("disk says no"));
        QCOMPARE(digest(f.oldFile), before);
        QVERIFY(!QFileInfo::exists(f.oldFile + ".migrated"));
        // These tables were written before the failure or hold the sync time. Finding them empty
        // shows that the partial copy was rolled back, which also keeps the user eligible for
        // another attempt.
        for (const QString& table : QStringList{"mems", "usedbooks", "favbooks", "last_sync"})
            QVERIFY2(f.count(table) == 0, qPrintable(table));
        // The user database is free: the store and another connection write.
        QVERIFY(VokDatabase::instance()->transaction());
        QSqlQuery write(VokDatabase::instance()->connection());
        QVERIFY(write.exec("insert into usedbooks (id, uid, bkid) values (99, 'x', 'y')"));
        QVERIFY(VokDatabase::instance()->commit());
        // Row 99 has to go before the retry, or the usedbooks count below would be 2 instead of 1.
        // The trigger has to go too, or exams would fail again.
        QVERIFY(f.data.exec(f.data.userFile(), "delete from usedbooks where id = 99"));
        QVERIFY(f.data.exec(f.data.userFile(), "drop trigger no_exams"));

        // The next login copies everything, once.
        QVERIFY(migrate->migrateData(uid()));
        for (const QString& table : QStringList{"mems", "usedbooks", "favbooks", "exams", "allmemstats", "userprefs"})
            QVERIFY2(f.count(table) == 1, qPrintable(table));
        QVERIFY(!QFileInfo::exists(f.oldFile));
    }

    // Runs the same thread object twice through startMigrate(). wait() spins the event loop until
    // the thread's finished signal arrives or ten seconds pass, so the checks after it see a
    // completed run.
    void runsOnceOnItsOwnThread()
    {
        MigrateFixture f;
        f.fillEveryTable();
        f.ready();
        VokDataMigrate* migrate = VokDataMigrate::instance();
        QSignalSpy finished(migrate, &VokDataMigrate::migrateFinished);
        QSignalSpy threadDone(migrate, &QThread::finished);
        QSignalSpy lines(migrate, &VokDataMigrate::log);

        migrate->startMigrate();
        QVERIFY(threadDone.wait(10000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().value(0).toInt(), int(VokDataMigrate::Migrated));
        QVERIFY(lines.count() >= 16);
        QCOMPARE(lines.first().first().toString(), QString("migrate mems data..."));
        QCOMPARE(f.count("exams"), 1);
        QVERIFY(!QFileInfo::exists(f.oldFile));

        // The next login finds nothing to copy and copies nothing again.
        migrate->startMigrate();
        QVERIFY(threadDone.wait(10000));
        // The spy keeps its earlier entry, so the second run brings the count to 2 and its status
        // is in last().
        QCOMPARE(finished.count(), 2);
        QCOMPARE(finished.last().value(0).toInt(), int(VokDataMigrate::NothingToDo));
        QCOMPARE(f.count("exams"), 1);
        QCOMPARE(f.count("mems"), 1);
    }

    void memsProgressEveryHundredRows()
    {
        MigrateFixture f;
        // The recursive query yields i = 1 to 250, since a further row is added while i < 250.
        // Each i gives a distinct 24-digit hex _id, such as one ending in fa for 250, and a
        // matching krid such as k250.
        QVERIFY(f.data.exec(f.oldFile, "with recursive n(i) as (select 1 union all select i + 1 from n where i < 250) "
                                       "insert into mems (id, _id, ts, uid, krid, krid1, kbid, level) "
                                       "select i, printf('%024x', i), 1600000000 + i, ?, printf('k%d', i), "
                                       "printf('k%d', i), ?, 1 from n",
                                {uid(), KbaseObject}));
        // Builds one krecord for each mem from the rows just inserted, so it must come second. It
        // makes every mem linked, which the book check at the end relies on.
        QVERIFY(f.old("insert into krecords (_id, bkid) select krid, ? from mems", {BookA}));
        f.ready();
        QSignalSpy lines(VokDataMigrate::instance(), &VokDataMigrate::log);
        QVERIFY(VokDataMigrate::instance()->migrateData(uid()));
        QStringList counts;
        for (const QList<QVariant>& line : lines) {
            // The opening bracket in the prefix leaves out the starting line "migrate mems
            // data...", so only the counted lines are collected.
            if (line.first().toString().startsWith("migrate mems data("))
                counts << line.first().toString();
        }
        // A line appears at each full hundred, so 250 rows give 100 and 200 and the last 50 give
        // none.
        QCOMPARE(counts, (QStringList{"migrate mems data(100/250)", "migrate mems data(200/250)"}));
        QCOMPARE(f.count("mems", "bkid = ? and kbiid = ?", {BookA, KbaseIid}), 250);
    }

    // The old row wins only when it is strictly newer. Skin 2 marks the old preferences and skin 7
    // the current ones, so the skin that is left tells which row survived.
    void olderPreferencesNeverReplaceNewerOnes_data()
    {
        QTest::addColumn<uint>("currentTs");
        QTest::addColumn<int>("expectedSkin");
        QTest::newRow("old row is newer: replaces") << 1599999999u << 2;
        QTest::newRow("same time: current kept") << 1600000000u << 7;
        QTest::newRow("old row is older: current kept") << 1600000001u << 7;
    }
    void olderPreferencesNeverReplaceNewerOnes()
    {
        QFETCH(uint, currentTs);
        QFETCH(int, expectedSkin);
        MigrateFixture f;
        f.fillEveryTable();
        f.ready();
        // Emptying the table first makes the row inserted next the single current one.
        f.data.exec(f.data.userFile(), "delete from userprefs");
        f.data.exec(f.data.userFile(), "insert into userprefs (id, uid, skin_id, ts, sync) values (1, ?, 7, ?, 1)",
                    {uid(), currentTs});
        // Success here also shows that an existing userprefs row, unlike a mem or a last_sync row,
        // doesn't stop the migration.
        QVERIFY(VokDataMigrate::instance()->migrateData(uid()));
        QCOMPARE(f.count("userprefs", "uid = ?", {uid()}), 1);
        QCOMPARE(f.user("select skin_id from userprefs").toInt(), expectedSkin);
    }

    void cacheColumnsAddedOnce_data()
    {
        QTest::addColumn<bool>("olderCache");
        QTest::newRow("older cache gets ord and vendor_id") << true;
        QTest::newRow("current cache is left alone") << false;
    }
    void cacheColumnsAddedOnce()
    {
        QFETCH(bool, olderCache);
        DataFixture data;
        AppPref* pref = AppPref::instance();
        // This path has to match the one the cache code builds for itself, or the test would
        // prepare and inspect a different file.
        const QString file = pref->dataDir() + "/" + pref->appKey() + "_cache_" + pref->serverName() + ".rdb";
        if (olderCache) {
            // An older cache is imitated by leaving out krecords.ord and books.vendor_id, the two
            // columns the update must add.
            data.exec(file, "create table krecords (id INTEGER, _id TEXT, bkid TEXT)");
            data.exec(file, "create table books (id INTEGER, _id TEXT)");
        } else {
            QSqlDatabase db;
            // Starts as true so that the check below passes only if the call itself sets it to
            // false for a newly created file.
            bool existed = true;
            QVERIFY(VokDatabase::instance()->openCacheDatabase(db, existed));
            QVERIFY(!existed);
        }
        // sqlite_master holds the SQL text of each table, and adding a column changes that text.
        // Comparing the joined text before and after therefore reveals any schema change.
        const QString schemaBefore = data.scalar(file, "select group_concat(sql, ';') from sqlite_master").toString();
        VokTest::closeFixtureFile(file);
        VokDataMigrate::instance()->updateDatabase();
        VokDataMigrate::destroyInstance();
        const QString schemaAfter = data.scalar(file, "select group_concat(sql, ';') from sqlite_master").toString();
        // The schema must be unchanged exactly when the cache was already current, so one
        // comparison covers both rows.
        QCOMPARE(schemaAfter == schemaBefore, !olderCache);
        QSqlDatabase db = data.open(file);
        QVERIFY(db.record("krecords").contains("ord"));
        QVERIFY(db.record("books").contains("vendor_id"));
    }

    // SQLite normally creates a missing file when it is opened for writing, so updateDatabase()
    // must leave an absent cache alone. The result of remove() is ignored because the file may not
    // be there to begin with.
    void noCacheFileIsNotCreated()
    {
        DataFixture data;
        AppPref* pref = AppPref::instance();
        const QString file = pref->dataDir() + "/" + pref->appKey() + "_cache_" + pref->serverName() + ".rdb";
        QFile::remove(file);
        VokDataMigrate::instance()->updateDatabase();
        VokDataMigrate::destroyInstance();
        QVERIFY(!QFileInfo::exists(file));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the generated .moc must be included after its
// definition for the test to link.
VOK_TEST_MAIN_CORE(TestVokDataMigrate)
#include "tst_vokdatamigrate.moc"
