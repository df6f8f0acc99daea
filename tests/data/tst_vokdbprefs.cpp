#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include "fixturedata.h"
#include "vokdatabase.h"
#include "vokdbprefs.h"
#include "voktest.h"

using VokTest::DataFixture;

namespace {
// Makes every write of one key fail the way a full disk or a constraint
// would: the statement is refused.
void refuseKey(DataFixture& fixture, const QString& key)
{
    fixture.exec(fixture.userFile(),
                 QStringLiteral("create trigger refuse_%1 before insert on prefs when new.key = '%1' "
                                "begin select raise(abort, 'refused'); end")
                     .arg(key));
}

int rows(DataFixture& fixture, const QString& sql)
{
    return fixture.scalar(fixture.userFile(), sql).toInt();
}
} // namespace

// Nested transactions of the user connection, one that SQLite gave up by
// itself, and the database preferences that are written inside other
// writers' transactions.
class TestVokDbPrefs : public QObject
{
    Q_OBJECT

private slots:
    void nestedLevelsCommitOnlyAtTheOutermost()
    {
        DataFixture fixture;
        VokDatabase* database = VokDatabase::instance();
        QVERIFY(database->transaction());
        QVERIFY(database->transaction());
        QCOMPARE(database->transactionDepth(), 2);
        QVERIFY(QSqlQuery(database->connection()).exec("insert into prefs (key, val) values ('inner', 'x')"));
        QVERIFY(database->commit());
        // The inner commit only released its savepoint: another connection
        // does not see the row yet.
        QCOMPARE(rows(fixture, "select count(*) from prefs where key = 'inner'"), 0);
        QVERIFY(database->commit());
        QCOMPARE(database->transactionDepth(), 0);
        QCOMPARE(rows(fixture, "select count(*) from prefs where key = 'inner'"), 1);
    }

    void innerRollbackKeepsTheOuterRows()
    {
        DataFixture fixture;
        VokDatabase* database = VokDatabase::instance();
        QSqlDatabase db = database->connection();
        QVERIFY(database->transaction());
        QVERIFY(QSqlQuery(db).exec("insert into prefs (key, val) values ('outer', 'x')"));
        QVERIFY(database->transaction());
        QVERIFY(QSqlQuery(db).exec("insert into prefs (key, val) values ('inner', 'y')"));
        QVERIFY(database->rollback());
        QVERIFY(database->commit());
        QCOMPARE(rows(fixture, "select count(*) from prefs where key = 'outer'"), 1);
        QCOMPARE(rows(fixture, "select count(*) from prefs where key = 'inner'"), 0);
    }

    // SQLite gives a transaction up by itself on some errors (a full disk;
    // here a trigger plays it): the writes that follow must not each commit
    // on their own, leaving half of what was to be written whole.
    void aTransactionTheDatabaseGaveUpCommitsNothingAfterIt()
    {
        DataFixture fixture;
        fixture.exec(fixture.userFile(), "create trigger lose_it before insert on prefs when new.key = 'poison' "
                                         "begin select raise(rollback, 'disk full'); end");
        VokDatabase* database = VokDatabase::instance();
        QSqlDatabase db = database->connection();
        QVERIFY(database->transaction());
        QVERIFY(QSqlQuery(db).exec("insert into prefs (key, val) values ('before', 'x')"));
        QVERIFY(!QSqlQuery(db).exec("insert into prefs (key, val) values ('poison', 'x')"));
        QVERIFY(!QSqlQuery(db).exec("insert into prefs (key, val) values ('after', 'x')"));
        // A nested level, as the writers nest them: its savepoint, outside
        // any transaction now, starts one of its own.
        QVERIFY(database->transaction());
        const bool nested = QSqlQuery(db).exec("insert into prefs (key, val) values ('nested', 'x')");
        if (!nested || !database->commit())
            database->rollback();
        QVERIFY(!database->commit());
        database->rollback();
        QCOMPARE(database->transactionDepth(), 0);
        QCOMPARE(rows(fixture, "select count(*) from prefs where key in ('before', 'poison', 'after', 'nested')"), 0);
        // The next transaction commits as ever.
        QVERIFY(database->transaction());
        QVERIFY(QSqlQuery(db).exec("insert into prefs (key, val) values ('later', 'x')"));
        QVERIFY(database->commit());
        QCOMPARE(rows(fixture, "select count(*) from prefs where key = 'later'"), 1);
    }

    void setValuesInsideAnOuterTransaction_data()
    {
        QTest::addColumn<bool>("outer");
        QTest::newRow("inside another writer's transaction") << true;
        QTest::newRow("alone") << false;
    }
    void setValuesInsideAnOuterTransaction()
    {
        QFETCH(bool, outer);
        DataFixture fixture;
        refuseKey(fixture, "zz");
        VokDatabase* database = VokDatabase::instance();
        VokDbPrefs* prefs = VokDbPrefs::instance();
        QVERIFY(prefs->createTable());
        if (outer) {
            QVERIFY(database->transaction());
            QVERIFY(QSqlQuery(database->connection()).exec("insert into schedules (id, uid) values (1, 'outer')"));
        }
        // "aa" is written first, then "zz" is refused: neither stays.
        QVERIFY(!prefs->setValues({{"aa", "1"}, {"zz", "2"}}, 0));
        QCOMPARE(database->transactionDepth(), outer ? 1 : 0);
        if (outer) {
            // The caller's transaction is still open and still commits.
            QVERIFY(database->commit());
            QCOMPARE(rows(fixture, "select count(*) from schedules where uid = 'outer'"), 1);
        }
        QCOMPARE(rows(fixture, "select count(*) from prefs"), 0);
        // Nothing was left open: a plain write of another connection goes
        // through at once.
        QVERIFY(fixture.exec(fixture.userFile(), "insert into prefs (key, val) values ('free', '1')"));
    }

    void setValuesCommitsEveryPairAsSynced()
    {
        DataFixture fixture;
        VokDbPrefs* prefs = VokDbPrefs::instance();
        QVERIFY(prefs->setValues({{"atoq", "1"}, {"qtype", "5"}}, 1));
        int allSynced = -7;
        const QMap<QString, QString> stored = prefs->values({"atoq", "qtype", "absent"}, &allSynced);
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.value("qtype"), QString("5"));
        QCOMPARE(allSynced, 1);
        QVERIFY(prefs->setValue("qtype", "5", 0));
        prefs->values({"atoq", "qtype"}, &allSynced);
        QCOMPARE(allSynced, 0);
        allSynced = -7;
        QVERIFY(prefs->values({}, &allSynced).isEmpty());
        QCOMPARE(allSynced, -7);
    }

    void watchedKeyAnnouncesOnlyChanges()
    {
        DataFixture fixture;
        VokDbPrefs* prefs = VokDbPrefs::instance();
        QSignalSpy changed(prefs, &VokDbPrefs::valueChanged);
        QVERIFY(prefs->setValue("avatar", "a.png", 1));
        QVERIFY(prefs->setValue("avatar", "a.png", 0));
        QVERIFY(prefs->setValue("qtype", "5", 0));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(1).toString(), QString("a.png"));
        // The unchanged write still took the new sync flag.
        QCOMPARE(rows(fixture, "select sync from prefs where key = 'avatar'"), 0);
        QVERIFY(prefs->value("absent").isEmpty());
    }

    void quotesAndSqlInKeysAndValuesAreData()
    {
        DataFixture fixture;
        VokDbPrefs* prefs = VokDbPrefs::instance();
        const QString hostile = "'); drop table mems; --";
        QVERIFY(prefs->setValue(hostile, hostile, 0));
        QCOMPARE(prefs->value(hostile), hostile);
        QCOMPARE(prefs->values({hostile, "x'"}).value(hostile), hostile);
        QCOMPARE(rows(fixture, "select count(*) from sqlite_master where name = 'mems'"), 1);
    }

    void tableIsMadeOnTheFirstWrite()
    {
        DataFixture fixture;
        fixture.exec(fixture.userFile(), "drop table prefs");
        VokDbPrefs* prefs = VokDbPrefs::instance();
        QVERIFY(prefs->value("x").isEmpty());
        QVERIFY(prefs->setValues({{"market_code", "m1"}}, 1));
        QCOMPARE(prefs->value("market_code"), QString("m1"));
        QCOMPARE(rows(fixture, "select sync from prefs where key = 'market_code'"), 1);
    }
};

VOK_TEST_MAIN_CORE(TestVokDbPrefs)
#include "tst_vokdbprefs.moc"
