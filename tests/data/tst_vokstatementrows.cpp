/*
 * Runs the same statements through VokStatementRows and through a plain QSqlQuery on one in-memory
 * database and compares what comes out. initTestCase opens the connection named "rows" and creates
 * table t; the other slots fetch that connection by name. VokStatementCache::query supplies the
 * statement a reader wraps, and the end of the reader's scope must leave that statement reset. The
 * slots share the table and so depend on their order.
 */
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include "vokstatementcache.h"
#include "vokstatementrows.h"

// The raw reader must read what Qt's driver reads: the krecord pages now go
// through it, and a field read differently would show on every card.
class TstVokStatementRows : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before the other slots. The in-memory database lives as long as its
    // connection stays open, so the connection is left open for them.
    void initTestCase()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rows"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        QSqlQuery query(db);
        // The column has no declared type, so SQLite stores each value in the form it was bound
        // and converts nothing on the way in.
        QVERIFY(query.exec("CREATE TABLE t (a)"));
    }

    void readsAsTheDriver_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("null") << QVariant();
        // Does not fit into 32 bits, so a reader that took a plain int would cut it short.
        QTest::newRow("integer") << QVariant(qint64(4102444800));
        QTest::newRow("negative") << QVariant(-1);
        QTest::newRow("number as text") << QVariant(QStringLiteral("17"));
        // Empty text and NULL must stay apart; this row and the null row need each other.
        QTest::newRow("empty text") << QVariant(QStringLiteral(""));
        QTest::newRow("non-ASCII text") << QVariant(QStringLiteral("Grüße, 日本語 \U0001F600"));
        // Put together from pieces to hold a zero character. A reader that stops at the zero would
        // return "a" instead of three characters.
        QTest::newRow("text with a zero") << QVariant(QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b"));
    }
    void readsAsTheDriver()
    {
        QFETCH(QVariant, stored);
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("rows"));
        QSqlQuery write(db);
        // Leaves the value written next as the only row, so both readers must return the same one.
        QVERIFY(write.exec("DELETE FROM t"));
        QVERIFY(write.prepare("INSERT INTO t VALUES (?)"));
        write.addBindValue(stored);
        QVERIFY(write.exec());
        QSqlQuery read(db);
        QVERIFY(read.exec("SELECT a FROM t"));
        QVERIFY(read.next());

        // The condition is true for the bound 1 and filters nothing; it gives the statement a
        // parameter, so that binding is exercised along with reading.
        QSqlQuery* statement = VokStatementCache::query(db, QStringLiteral("SELECT a FROM t WHERE 1 = ?"));
        QVERIFY(statement);
        VokStatementRows rows(*statement);
        QVERIFY(rows.exec({1}));
        QVERIFY(rows.next());
        QCOMPARE(rows.text(0), read.value(0).toString());
        // QCOMPARE treats a null and an empty QString as equal, so whether the text is null needs
        // this check of its own.
        QCOMPARE(rows.text(0).isNull(), read.value(0).toString().isNull());
        QCOMPARE(rows.integer(0), read.value(0).toLongLong());
        QVERIFY(!rows.next());
        // next() returns false at the end and on an error alike; failed() tells which it was.
        QVERIFY(!rows.failed());
    }

    // Each bound value reaches SQLite with the type and value Qt binds.
    void bindsAsTheDriver_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("null") << QVariant();
        QTest::newRow("int") << QVariant(42);
        // Bound as a signed 32-bit int, 4000000000 would wrap to -294967296.
        QTest::newRow("uint above int") << QVariant(uint(4000000000u));
        QTest::newRow("long long") << QVariant(qint64(1) << 40);
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("double") << QVariant(2.5);
        QTest::newRow("text") << QVariant(QStringLiteral("ärger"));
        // The length is given because the bytes contain a zero, at which a plain C string would
        // end.
        QTest::newRow("bytes") << QVariant(QByteArray("\x01\x00\x02", 3));
    }
    void bindsAsTheDriver()
    {
        QFETCH(QVariant, value);
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("rows"));
        // Makes type and value visible as one text: 42 gives "integer:42" and NULL gives
        // "null:NULL". The inner select lets a single parameter be used twice.
        const QString sql = QStringLiteral("SELECT typeof(v) || ':' || quote(v) FROM (SELECT ? AS v)");
        QSqlQuery expected(db);
        QVERIFY(expected.prepare(sql));
        expected.addBindValue(value);
        QVERIFY(expected.exec());
        QVERIFY(expected.next());

        QSqlQuery* statement = VokStatementCache::query(db, sql);
        QVERIFY(statement);
        VokStatementRows rows(*statement);
        QVERIFY(rows.exec({value}));
        QVERIFY(rows.next());
        QCOMPARE(rows.text(0), expected.value(0).toString());
    }

    // A run that fails says so, and the statement is left reset: the
    // connection then writes and is not held on an old snapshot.
    void failureAndReset()
    {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("rows"));
        QSqlQuery* statement = VokStatementCache::query(db, QStringLiteral("SELECT abs(?)"));
        QVERIFY(statement);
        {
            VokStatementRows rows(*statement);
            // The statement has one parameter, so two values are refused before it runs.
            QVERIFY(!rows.exec({1, 2}));
            QVERIFY(rows.failed());
        }
        {
            VokStatementRows rows(*statement);
            // The smallest 64-bit integer has no positive counterpart, so abs() overflows. SQLite
            // reports that only when the row is computed: exec() succeeds and next() fails. The
            // same cached statement is used as above, so it also has to be usable after a refused
            // run.
            QVERIFY(rows.exec({qint64(-9223372036854775807LL - 1)}));
            QVERIFY(!rows.next());
            QVERIFY(rows.failed());
            QVERIFY(rows.lastError().contains(QStringLiteral("overflow")));
        }
        QSqlQuery* open = VokStatementCache::query(db, QStringLiteral("SELECT a FROM t WHERE 1 = ?"));
        {
            // Stops after one row without reaching the end, which leaves the reset to the end of
            // this scope. The row is the one the last run of readsAsTheDriver left in t, so that
            // slot must come first.
            VokStatementRows rows(*open);
            QVERIFY(rows.exec({1}));
            QVERIFY(rows.next());
        }
        QVERIFY(sqlite3StatementsBusy(db) == 0);
    }

private:
    // Returns -1 when sqlite_stmt cannot be read, so that a failed query is not mistaken for zero
    // busy statements.
    static int sqlite3StatementsBusy(const QSqlDatabase& db)
    {
        QSqlQuery query(db);
        // The reader's statement, reset when it went, is no longer listed
        // among the connection's running statements.
        return query.exec("SELECT count(*) FROM sqlite_stmt WHERE busy AND sql NOT LIKE '%sqlite_stmt%'")
                       && query.next()
                   ? query.value(0).toInt()
                   : -1;
    }
};

QTEST_GUILESS_MAIN(TstVokStatementRows)
#include "tst_vokstatementrows.moc"
