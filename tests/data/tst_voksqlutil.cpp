/*
 * Checks the VokSqlUtil helpers that look up, write and convert rows, mostly against real SQLite
 * databases set up by a DataFixture. A test that needs a database creates the fixture first and
 * only then asks VokDatabase for a connection; user() asks again at each call and keeps nothing.
 * Rows go in through the helper under test or plain SQL, and value() reads them back with its own
 * query, so a helper's writing is not judged by its own reading. Text that would break out of a
 * literal is passed as table name, key, value and condition, after which memsSurvived() looks for
 * the table in the schema.
 */
#include <QJsonDocument>
#include <QSqlQuery>
#include <QtTest>

#include "fixturedata.h"
#include "vokdatabase.h"
#include "voksqlutil.h"
#include "voktest.h"

using VokTest::DataFixture;

namespace {
// Pasted into a values list, the quote and bracket would end the literal and the list, the
// semicolon would start a second statement, and the dashes would turn the rest into a comment.
// Bound or escaped, it is ordinary text that must come back unchanged.
const QString Hostile = QStringLiteral("'); drop table mems; --");

QSqlDatabase user()
{
    return VokDatabase::instance()->connection();
}

// Gives the first column of the first row. A statement that fails and one that finds no row both
// give an invalid QVariant, which toInt() turns into 0, so a check that expects 0 would not notice
// a broken statement.
QVariant value(const QString& sql, const QVariantList& values = QVariantList())
{
    QSqlQuery query(user());
    query.prepare(sql);
    // Values are bound by position: the first goes to the first question mark, and so on.
    for (const QVariant& v : values)
        query.addBindValue(v);
    // A query stands before its first row after exec(), so next() must succeed before value() may
    // be read.
    return query.exec() && query.next() ? query.value(0) : QVariant();
}

// Asks the schema, not the table, so a mems table without rows counts as present. The name is a
// fixed literal, which keeps this check independent of the helpers being tested.
bool memsSurvived()
{
    return value("select count(*) from sqlite_master where name = 'mems'").toInt() == 1;
}
} // namespace

// Expected ids and counts, such as one row in last_sync, assume tables that hold nothing but what
// the slot itself wrote. That is why each database slot makes its own DataFixture instead of
// sharing one through the class.
class TestVokSqlUtil : public QObject
{
    Q_OBJECT

private slots:
    // The expected number is the next free id, one above the largest in the table, wherever that
    // one stands: 3, 41, 9 gives 42.
    void lastId_data()
    {
        QTest::addColumn<QVector<int>>("ids");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty table") << QVector<int>{} << 1;
        QTest::newRow("largest 41") << QVector<int>{3, 41, 9} << 42;
        // Compared as text, "9" would beat "10" and the answer would be 10, an id already taken;
        // compared as numbers the answer is 11.
        QTest::newRow("numbers, not text: 10 after 9") << QVector<int>{9, 10} << 11;
    }
    void lastId()
    {
        QFETCH(QVector<int>, ids);
        QFETCH(int, expected);
        DataFixture fixture;
        // The ids are written as quoted literals, so the helper meets them in whatever form the
        // column makes of text.
        for (int id : ids)
            QVERIFY(QSqlQuery(user()).exec(QString("insert into exams (id) values ('%1')").arg(id)));
        QCOMPARE(VokSqlUtil::lastId("exams"), expected);
        // A name that is no table gives the same 1 as an empty table, so the result alone does not
        // tell a caller that the lookup failed.
        QCOMPARE(VokSqlUtil::lastId(Hostile), 1);
        QVERIFY(memsSurvived());
    }

    // With an empty condition updateRow looks for the row by its _id: it inserts when there is
    // none and updates when there is one. This is run on the user database, then on core, then on
    // a row that has no local id.
    void updateRowMergesByServerId()
    {
        DataFixture fixture;
        // Takes id 41 beforehand, so that the row inserted next must get 42.
        QVERIFY(QSqlQuery(user()).exec("insert into users (id, _id) values (41, 'old')"));
        // Server values arrive wrapped: the id as a map with $id, a time as a map with sec. The
        // lookups below expect the bare id and the bare number in the columns.
        const QVariantMap inserted{{"_id", QVariantMap{{"$id", "5d0000000000000000000001"}}},
                                   {"username", "b1"}, {"vip", QVariantMap{{"sec", 1600000000}}}};
        QCOMPARE(VokSqlUtil::updateRow("users", inserted, VokSqlCondition()), 0);
        QCOMPARE(value("select id from users where _id = '5d0000000000000000000001'").toInt(), 42);
        QCOMPARE(value("select vip from users where username = 'b1'").toUInt(), 1600000000u);

        const QVariantMap kbase{{"_id", QVariantMap{{"$id", "5d0000000000000000000002"}}}, {"name", "x"}, {"iid", 9}};
        QSqlDatabase core = VokDatabase::instance()->connection("core");
        // Since lastId gives the next free id, this is the id the first kbases write will take.
        // Finding it again as max(id) after the second write shows that the rename kept the row's
        // id.
        const int before = VokSqlUtil::lastId("kbases", core);
        QCOMPARE(VokSqlUtil::updateRow("kbases", kbase, VokSqlCondition(), core), 0);
        QVariantMap renamed = kbase;
        // The lone quote makes sure that the update path, and not just the insert path, copes with
        // quotes in values.
        renamed["name"] = "it's";
        QCOMPARE(VokSqlUtil::updateRow("kbases", renamed, VokSqlCondition(), core), 0);
        QSqlQuery query(core);
        // An aggregate without grouping returns one row even when nothing matches, so next()
        // proves nothing here and the count has to be compared as well.
        QVERIFY(query.exec("select count(*), max(name), max(id) from kbases where _id = '5d0000000000000000000002'"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 1);
        QCOMPARE(query.value(1).toString(), QString("it's"));
        QCOMPARE(query.value(2).toInt(), before);

        // A row stored without a local id is found and written all the same.
        QVERIFY(QSqlQuery(user()).exec("insert into users (_id, username) values ('5d0000000000000000000003', 'c')"));
        // Here the _id is a plain string, not a map with $id; both forms must find the stored row.
        QCOMPARE(VokSqlUtil::updateRow("users", {{"_id", "5d0000000000000000000003"}, {"username", "c2"}},
                                       VokSqlCondition()),
                 0);
        // group_concat joins the names of all matching rows, so a second row inserted by mistake
        // would show up as two names instead of "c2" alone.
        QCOMPARE(value("select group_concat(username) from users where _id = '5d0000000000000000000003'").toString(),
                 QString("c2"));
    }

    // The row carries no _id, so the bound condition alone decides between insert and update. The
    // first call finds nothing and inserts mem_ts 7; the second finds that row by the same uid and
    // sets it to 8, leaving one row.
    void updateRowWithABoundCondition()
    {
        DataFixture fixture;
        const QVariantMap row{{"uid", Hostile}, {"mem_ts", 7}};
        QCOMPARE(VokSqlUtil::updateRow("last_sync", row, VokSqlCondition("uid = ?", {Hostile})), 0);
        QCOMPARE(VokSqlUtil::updateRow("last_sync", QVariantMap{{"uid", Hostile}, {"mem_ts", 8}},
                                       VokSqlCondition("uid = ?", {Hostile})), 0);
        QCOMPARE(value("select count(*) from last_sync").toInt(), 1);
        QCOMPARE(value("select mem_ts from last_sync where uid = ?", {Hostile}).toInt(), 8);
        QVERIFY(memsSurvived());
    }

    // Neither key is a column. The first would close a double-quoted identifier and start a new
    // statement; the second has a blank, which splits an unquoted name in two.
    void hostileKeysAndValues_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::newRow("user database") << "mems" << "memo\" = 1; drop table mems; --";
        QTest::newRow("table with a blank") << "users" << "user name";
    }
    // A key that is no column is left out while the rest of the row is still written, hence the
    // result 0 and the one row found by _id. A table name that does not exist is different:
    // nothing can be written, and the result is -3.
    void hostileKeysAndValues()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        DataFixture fixture;
        const QVariantMap row{{"_id", "5d0000000000000000000003"}, {"uid", Hostile}, {key, "x"}};
        QCOMPARE(VokSqlUtil::updateRow(table, row, VokSqlCondition()), 0);
        QVERIFY(memsSurvived());
        QCOMPARE(value(QString("select count(*) from %1 where _id = '5d0000000000000000000003'").arg(table)).toInt(), 1);
        QCOMPARE(VokSqlUtil::updateRow(Hostile, row, VokSqlCondition()), -3);
        QVERIFY(memsSurvived());
    }

    // Pins down the results a caller can get: -3 when the lookup itself cannot run, -2 when a row
    // is found but no key is a column to write, and 0 when at least one usable key remains.
    void failedLookupAndEmptyWrite()
    {
        DataFixture fixture;
        QCOMPARE(VokSqlUtil::updateRow("mems", {{"_id", "a"}}, VokSqlCondition("no_such_column = ?", {1})), -3);
        QVERIFY(QSqlQuery(user()).exec("insert into mems (id, _id) values (1, 'a')"));
        // No row matches 'zzz', and bogus is dropped, but _id is still there to write, so the call
        // succeeds.
        QCOMPARE(VokSqlUtil::updateRow("mems", {{"_id", "a"}, {"bogus", 1}}, VokSqlCondition("_id = ?", {"zzz"})), 0);
        // The condition finds the row with id 1, yet bogus was the only key, so nothing is left to
        // set.
        QCOMPARE(VokSqlUtil::updateRow("mems", {{"bogus", 1}}, VokSqlCondition("id = ?", {1})), -2);
    }

    // The text depends on the column and table as well as on the value: true becomes "1" for
    // coupon in books but "true" for coupon in mems, where the column has no special meaning.
    void valueText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("expected");
        QTest::newRow("coupon true") << QVariant(true) << "coupon" << "books" << "1";
        QTest::newRow("coupon false") << QVariant(false) << "coupon" << "books" << "0";
        QTest::newRow("del 1 stays") << QVariant("1") << "del" << "mems" << "1";
        QTest::newRow("del true") << QVariant(true) << "del" << "mems" << "1";
        // For del, text other than a form of true counts as not deleted, so "yes" becomes "0".
        QTest::newRow("del other text") << QVariant("yes") << "del" << "mems" << "0";
        QTest::newRow("decoration of krecords") << QVariant("true") << "decoration" << "krecords" << "1";
        QTest::newRow("coupon elsewhere is plain") << QVariant(true) << "coupon" << "mems" << "true";
        QTest::newRow("map with sec") << QVariant(QVariantMap{{"sec", 1600000000}}) << "ts" << "mems" << "1600000000";
        // $id wins over sec when a map has both, so the result is "abc" and not "1".
        QTest::newRow("map with $id") << QVariant(QVariantMap{{"$id", "abc"}, {"sec", 1}}) << "bkid" << "mems" << "abc";
        QTest::newRow("map with neither") << QVariant(QVariantMap{{"x", 1}}) << "bkid" << "mems" << "";
        QTest::newRow("list") << QVariant(QVariantList{"first", "second"}) << "bkid" << "mems" << "first";
        QTest::newRow("empty list") << QVariant(QVariantList{}) << "bkid" << "mems" << "";
    }
    void valueText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, column);
        QFETCH(QString, table);
        QFETCH(QString, expected);
        QCOMPARE(VokSqlUtil::valueText(value, column, table), expected);
    }

    // An empty result and a failed statement both give empty output, not the text of an empty
    // array, so a caller cannot tell the two apart.
    void queryToJson()
    {
        DataFixture fixture;
        QVERIFY(VokSqlUtil::queryToJson("select * from exams").isEmpty());
        QVERIFY(VokSqlUtil::queryToJson("select * from no_such_table").isEmpty());
        // The double quote inside uid would end the JSON string early unless it is escaped;
        // parsing the output again proves that it is.
        QVERIFY(QSqlQuery(user()).exec("insert into exams (id, uid, score) values (1, 'a\"b', 7)"));
        const QJsonDocument json = QJsonDocument::fromJson(VokSqlUtil::queryToJson("select uid, score, id from exams"));
        QVERIFY(json.isArray());
        QCOMPARE(json.array().size(), 1);
        // QJsonObject returns its keys sorted, which is why this order differs from the one in the
        // select.
        QCOMPARE(json.array().at(0).toObject().keys(), (QStringList{"id", "score", "uid"}));
        QCOMPARE(json.array().at(0).toObject().value("uid").toString(), QString("a\"b"));
        // toInt() gives 0 for a JSON string, so 7 also shows that the score was written as a
        // number.
        QCOMPARE(json.array().at(0).toObject().value("score").toInt(), 7);
    }

    // The first line names the columns and the others are records. The result is the number of
    // rows written, and rows is what the table must then hold.
    void rowsToInsertSql_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("rows");
        QTest::newRow("header only") << QStringList{"_id,question"} << 0 << 0;
        QTest::newRow("one field too many is skipped")
            << QStringList{"_id,question", "a1,q1", "a2,q2,extra", "a3,q3"} << 2 << 2;
        // The value under the unknown column goes with it: "red" is dropped and q1 still lands in
        // question.
        QTest::newRow("unknown header column is left out")
            << QStringList{"_id,colour,question", "a1,red,q1"} << 1 << 1;
        // A comma separates fields, so one inside a value travels as &dot; and an ampersand as
        // &amp;. The stored question must be "x,y&z".
        QTest::newRow("escapes are undone") << QStringList{"_id,question", "a1,x&dot;y&amp;z"} << 1 << 1;
        // A first sync brings tens of thousands of rows: they go in batches,
        // and a line that does not fit falls out of its batch alone.
        QStringList many{"_id,question"};
        for (int i = 1; i <= 250; ++i)
            many << (i == 120 ? QString("a%1,q%1,extra").arg(i) : QString("a%1,q%1").arg(i));
        QTest::newRow("many rows, one that does not fit") << many << 249 << 249;
    }

    // A row SQLite refuses fails alone: the rest of its batch is written.
    void aRefusedRowFailsAloneInItsBatch()
    {
        DataFixture fixture;
        QSqlDatabase cache;
        bool existed = false;
        QVERIFY(VokDatabase::instance()->openCacheDatabase(cache, existed));
        QSqlQuery create(cache);
        // The CHECK makes SQLite itself refuse the value. The line has the right number of fields,
        // so it gets past the field count and fails only on insertion.
        QVERIFY(create.exec("create table checked (id INTEGER, _id TEXT, question TEXT CHECK (question != 'bad'))"));
        QStringList lines{"_id,question"};
        for (int i = 1; i <= 150; ++i)
            lines << (i == 30 ? QString("a%1,bad").arg(i) : QString("a%1,q%1").arg(i));
        // The result turns negative when SQLite refused a row, and its size is still the number
        // written: 150 lines less one gives -149. Lines skipped for their field count leave the
        // result positive.
        QCOMPARE(VokSqlUtil::rowsToInsertSql("checked", lines, cache), -149);
        QSqlQuery query(cache);
        // Counting distinct ids shows that writing the rest of a failed batch gave no id twice.
        QVERIFY(query.exec("select count(*), count(distinct id) from checked where question != 'bad'") && query.next());
        QCOMPARE(query.value(0).toInt(), 149);
        QCOMPARE(query.value(1).toInt(), 149);
    }
    // The largest id must equal the row count, so ids run from 1 without a gap for a skipped line:
    // when a2 is skipped, a1 and a3 get 1 and 2.
    void rowsToInsertSql()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, result);
        QFETCH(int, rows);
        DataFixture fixture;
        QSqlDatabase cache;
        bool existed = false;
        QVERIFY(VokDatabase::instance()->openCacheDatabase(cache, existed));
        QCOMPARE(VokSqlUtil::rowsToInsertSql("krecords", lines, cache), result);
        QSqlQuery query(cache);
        QVERIFY(query.exec("select count(*), max(id), max(question) from krecords") && query.next());
        QCOMPARE(query.value(0).toInt(), rows);
        if (rows > 0)
            QCOMPARE(query.value(1).toInt(), rows);
        if (QTest::currentDataTag() == QLatin1String("escapes are undone"))
            QCOMPARE(query.value(2).toString(), QString("x,y&z"));
    }

    // The result is 0 when all rows are written, otherwise minus the number that failed; one
    // failure out of two gives -1.
    void insertVariantRows_data()
    {
        QTest::addColumn<int>("good");
        QTest::addColumn<int>("bad");
        QTest::addColumn<int>("result");
        QTest::newRow("2 of 2 written") << 2 << 0 << 0;
        QTest::newRow("1 of 2 written") << 1 << 1 << -1;
        QTest::newRow("0 of 2 written") << 0 << 2 << -2;
    }
    void insertVariantRows()
    {
        QFETCH(int, good);
        QFETCH(int, bad);
        QFETCH(int, result);
        DataFixture fixture;
        QVariantList rows;
        // The counter is padded to two digits, so i = 1 ends the _id in "01" and each good row has
        // its own.
        for (int i = 0; i < good; ++i)
            rows << QVariantMap{{"_id", QString("5d00000000000000000000%1").arg(i, 2, 10, QLatin1Char('0'))}, {"grpid", i}};
        // A row whose keys are no columns meets the row with an empty _id and
        // gives an empty update, which fails.
        for (int i = 0; i < bad; ++i)
            rows << QVariantMap{{"no_column", i}};
        QVERIFY(QSqlQuery(user()).exec("insert into users (id, _id) values (50, '')"));
        QCOMPARE(VokSqlUtil::insertVariantRows("users", rows), result);
    }

    // SQLite by default allows 500 terms in a compound select, so 600 rows cannot go in as one
    // such statement and must be split without losing rows or repeating ids.
    void insertRowsBeyondTheCompoundLimit()
    {
        DataFixture fixture;
        QVariantList rows;
        // The quote at the end of each uid must be escaped in every part of the split insert.
        for (int i = 0; i < 600; ++i)
            rows << QVariantMap{{"uid", QString("u%1'").arg(i)}};
        QCOMPARE(VokSqlUtil::insertRows("schedules", rows), 0);
        // value() hands back just the first column, here count(*); the distinct ids therefore need
        // the query of their own that follows.
        QCOMPARE(value("select count(*), count(distinct id) from schedules").toInt(), 600);
        QCOMPARE(value("select count(distinct id) from schedules").toInt(), 600);
        // The counter starts at 0 and the ids at 1, so id 600 belongs to u599', which shows that
        // the order is kept across the split.
        QCOMPARE(value("select uid from schedules where id = 600").toString(), QString("u599'"));
    }

    void newestValuesAndIdsByField()
    {
        DataFixture fixture;
        QSqlDatabase core = VokDatabase::instance()->connection("core");
        // The newest ts, 10, sits in the middle row, so neither the last row nor the largest id
        // gives the right answer by chance.
        QVERIFY(QSqlQuery(core).exec("insert into hardranks (id, _id, hours, ord, ts) values "
                                     "(1, 'h1', 5, 1, 9), (2, 'h2', 6, 2, 10), (3, 'h3', 7, 3, 8)"));
        QCOMPARE(VokSqlUtil::lastModified("hardranks", "ts", core), 10u);
        // A field that is no column name gives 0, the same as the empty exams table below.
        QCOMPARE(VokSqlUtil::lastModified("hardranks", "ts desc; drop table kbases; --", core), 0u);
        QCOMPARE(VokSqlUtil::lastModified("exams", "ts"), 0u);
        QCOMPARE(VokSqlUtil::uidByField("core", 2, "hardranks", "id"), QString("h2"));
        QCOMPARE(VokSqlUtil::uidByField("core", 0, "hardranks", "id"), QString());
        // Pasted in as a field, this text would form a condition that is true for each row; it
        // must give an empty id instead.
        QCOMPARE(VokSqlUtil::uidByField("core", 2, "hardranks", "id = 2 or 1"), QString());
        // id is put in front, and the keys follow in the sorted order of a QVariantMap, not in the
        // order they were written here.
        QCOMPARE(VokSqlUtil::columnList({{"b", 1}, {"a", 2}}), QString("`id`,`a`,`b`"));
        QCOMPARE(value("select count(*) from sqlite_master where name = 'mems'").toInt(), 1);
    }

    void hostileTextRoundTrips()
    {
        DataFixture fixture;
        const QVariantMap row{{"_id", "5d0000000000000000000004"}, {"uid", DataFixture::defaultUid()},
                              {"krid", Hostile}, {"bkid", Hostile}, {"memo", Hostile + "\n\"quoted\""}};
        QCOMPARE(VokSqlUtil::updateRow("mems", row, VokSqlCondition()), 0);
        // The second write finds the row by the stored text. Had the first write altered krid or
        // bkid, the condition would miss it, so the single row counted next depends on exact
        // storage.
        QCOMPARE(VokSqlUtil::updateRow("mems", row, VokSqlCondition("krid = ? and bkid = ?", {Hostile, Hostile})), 0);
        QCOMPARE(value("select count(*) from mems").toInt(), 1);
        QCOMPARE(value("select memo from mems where krid = ?", {Hostile}).toString(), Hostile + "\n\"quoted\"");
        QVERIFY(memsSurvived());
    }

    // These helpers unwrap maps only: a bare "abc" gives an empty string and a bare 12 gives 0
    // seconds. data() pairs fields with names by position, keeps an empty field as an empty
    // string, and gives an empty map when the counts differ, as with two fields for one name.
    void serverValueHelpers()
    {
        QCOMPARE(vokutils::variantMapToString(QVariantMap{{"$id", "abc"}}), QString("abc"));
        QCOMPARE(vokutils::variantMapToString(QVariant("abc")), QString());
        QCOMPARE(vokutils::secondsFromVariant(QVariantMap{{"sec", 12}}), 12u);
        QCOMPARE(vokutils::secondsFromVariant(QVariant(12)), 0u);
        QCOMPARE(VokSqlUtil::data("a,,c", {"x", "y", "z"}), (QVariantMap{{"x", "a"}, {"y", ""}, {"z", "c"}}));
        QVERIFY(VokSqlUtil::data("a,b", {"x"}).isEmpty());
    }
};

VOK_TEST_MAIN_CORE(TestVokSqlUtil)
#include "tst_voksqlutil.moc"
