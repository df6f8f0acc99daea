// The database templates, the demo book and the shipped schema files: every
// template holds what its schema creates, the demo content is complete and
// consistent across its three databases, and the hot queries find indexes.

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include "sqlscript.h"
#include "vokkrecords.h"
#include "vokattachedbookpack.h"
#include "vokdatabase.h"
#include "vokmem.h"
#include "voktest.h"

namespace {

// A named connection that is removed again when the object goes; queries on
// it must be declared after it.
class TestDb
{
public:
    // Each object takes the next number for its connection name, the first being tst_templates_1,
    // so several can be open at once within one test. A failed open is not reported here: the
    // caller has to look at db().isOpen() and can show error().
    TestDb(const QString& file, bool readOnly)
        : m_name(QStringLiteral("tst_templates_%1").arg(++s_count))
    {
        // Qt keeps connections in a global list by name, and adding a name that is already there
        // replaces the older connection. That is why the name has to be unique.
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(file);
        // Connect options take effect at open(), so they are set before it. A read-only open also
        // fails on a missing file, where SQLite's default mode would create an empty database and
        // hide the problem.
        if (readOnly)
            m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        m_db.open();
    }
    ~TestDb()
    {
        // The order matters: removeDatabase() warns that the connection is still in use while any
        // QSqlDatabase handle to it lives, so the member is first replaced by an empty handle and
        // only then is the name removed.
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    // A copy would hold the same connection name, and the first of the two to go would remove the
    // connection under the other.
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;

    // Handed out by reference, so that callers need no handle of their own that could outlive the
    // object and keep the connection in use.
    QSqlDatabase& db() { return m_db; }
    QString error() const { return m_db.lastError().text(); }

private:
    // Shared by all objects and only ever counted up, so a name is not used twice in a run.
    static int s_count;
    QString m_name;
    QSqlDatabase m_db;
};
int TestDb::s_count = 0;

QString binFile(const QString& name)
{
    return VokTest::binDir() + QLatin1Char('/') + name;
}

// The schema in the source tree. Its shipped copy, where there is one, is reached through
// binFile() under "schema/".
QString schemaFile(const QString& name)
{
    return VokTest::sourceDir() + QStringLiteral("/schema/") + name;
}

// A file that cannot be read gives an empty string, the same as an empty file. Callers that
// compare the text therefore have to check that they got something.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The statements of a schema file, split as the template tool splits them.
QStringList statementsOf(const QString& text)
{
    QStringList out;
    for (const SqlScript::Statement& statement : SqlScript::split(text))
        out << statement.text;
    return out;
}

// Names of the tables or indexes that the statements create.
QStringList createdNames(const QStringList& statements, const QString& kind)
{
    // The pattern is anchored at the start of a statement and skips an optional "unique", "if not
    // exists" and one opening quote or bracket. With kind "index", "CREATE UNIQUE INDEX IF NOT
    // EXISTS `a_b` ON t (c)" gives "a_b"; with kind "table" the same statement gives nothing.
    const QRegularExpression pattern(
        QStringLiteral(
            "^create\\s+(?:unique\\s+)?%1\\s+(?:if\\s+not\\s+exists\\s+)?[`\"\\[]?(\\w+)")
            .arg(kind),
        QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (const QString& statement : statements) {
        const QRegularExpressionMatch match = pattern.match(statement);
        if (match.hasMatch())
            names << match.captured(1);
    }
    // Sorted in the same way as objectNames(), so that the two lists can be compared whatever
    // order the schema creates things in.
    names.sort();
    return names;
}

// Names SQLite gives its own objects, such as the sqlite_autoindex_ entries behind unique
// constraints, are left out because no create statement of a schema names them. The underscore is
// escaped since LIKE would take it as "any one character". A query that fails gives an empty list.
QStringList objectNames(QSqlDatabase& db, const QString& type)
{
    QStringList names;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select name from sqlite_master where type = ? and name not like "
                                 "'sqlite\\_%' escape '\\'"));
    query.addBindValue(type);
    if (query.exec()) {
        while (query.next())
            names << query.value(0).toString();
    }
    names.sort();
    return names;
}

// name, declared type, not-null flag, default and key position of each
// column, in table order.
QStringList columnsOf(QSqlDatabase& db, const QString& table)
{
    QStringList columns;
    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("select name, type, \"notnull\", dflt_value, pk from pragma_table_info(?)"));
    query.addBindValue(table);
    if (query.exec()) {
        while (query.next()) {
            QStringList parts;
            // A column "x TEXT NOT NULL DEFAULT 'a'" becomes "x|TEXT|1|'a'|0". The default is the
            // SQL text, quotes included, and a column without one leaves that place empty.
            for (int i = 0; i < 5; ++i)
                parts << query.value(i).toString();
            columns << parts.join(QLatin1Char('|'));
        }
    }
    // An unknown table also ends here, with an empty list, so a caller must make sure that its
    // expected list is not empty before comparing.
    return columns;
}

// Gives the first column of the first row, with the binds taken in order. A failed query and a
// query without rows both give an invalid QVariant, which reads as 0 or as an empty string. Checks
// built on it should expect a value other than those, as the ones here do.
QVariant singleValue(QSqlDatabase& db, const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant& value : binds)
        query.addBindValue(value);
    if (!query.exec() || !query.next())
        return QVariant();
    return query.value(0);
}

// A value of the distribution file the program reads beside itself.
QString settingsValue(const QString& key)
{
    // The file is read again for each call. The first line that starts with the key and "=" wins;
    // including the "=" keeps a key from matching a longer one that begins alike. The value is the
    // rest of the line, further "=" signs included, and trimming also drops the carriage return of
    // a Windows line end. A missing key or file gives an empty string.
    const QStringList lines
        = readText(binFile(QStringLiteral("settings.txt"))).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1).trimmed();
    }
    return QString();
}

} // namespace

// QtTest runs initTestCase() first and skips the tests if it fails, so the others can rely on
// m_voiceIndex and m_bookId being set. A slot ending in _data supplies the rows for the test of
// the same name without that ending. The tests open the built files read-only; those that write do
// so on a copy.
class TstTemplates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void templateHoldsItsSchema_data();
    void templateHoldsItsSchema();
    void localRowsStartUnsynced_data();
    void localRowsStartUnsynced();
    void quotedNumbersAreStoredAsNumbers_data();
    void quotedNumbersAreStoredAsNumbers();
    void shippedSchemaFilesMatchTheSources_data();
    void shippedSchemaFilesMatchTheSources();

    void demoPackHoldsTheBook();
    void catalogueAndAppPointToTheDemoBook();
    void kbaseSettingsParse();

    void hotQueriesUseIndexes_data();
    void hotQueriesUseIndexes();
    void olderUserFilesGetTheTemplatesIndexes_data();
    void olderUserFilesGetTheTemplatesIndexes();

private:
    QString pathOf(const QString& key) const;

    // Holds the voice index and the aged user files; the folder is deleted together with the test
    // object.
    QTemporaryDir m_dir;
    // Full path of the voice index that initTestCase() creates; pathOf("voice") returns it and is
    // of no use before that.
    QString m_voiceIndex;
    // The default book named by the app row in core.rdb. The pack and the catalogue are both
    // checked against this one id, which is how the three databases are held together.
    QString m_bookId;
};

// Turns the short file keys of the data rows into paths. "voice" and "pack" have places of their
// own; any other key is a file beside the program, so "mems" gives mems.rdb in the binary folder.
// An unknown key is noticed only when the file fails to open.
QString TstTemplates::pathOf(const QString& key) const
{
    if (key == QLatin1String("voice"))
        return m_voiceIndex;
    if (key == QLatin1String("pack"))
        return binFile(QStringLiteral("packs/pack_1.rdb"));
    return binFile(key + QStringLiteral(".rdb"));
}

void TstTemplates::initTestCase()
{
    // Checked before anything is opened, so that a build without the templates fails once, with a
    // message naming the target to build, and not in every test with an SQL error.
    for (const char* name : {"mems.rdb", "books.rdb", "core.rdb", "notebook.rdb", "cache.rdb",
             "packs/pack_1.rdb", "schema/pack.sql", "schema/voice.sql"}) {
        QVERIFY2(QFile::exists(binFile(QLatin1String(name))),
            qPrintable(QStringLiteral("%1 is missing: build the target 'templates'").arg(name)));
    }
    // A voice index made from the shipped schema, as fixtures and the
    // stand-in server make theirs.
    QVERIFY(m_dir.isValid());
    m_voiceIndex = m_dir.filePath(QStringLiteral("pack_kbase_1_voices.rdb"));
    {
        // The block closes this writable connection before the tests open the same file read-only.
        TestDb voice(m_voiceIndex, false);
        QVERIFY2(voice.db().isOpen(), qPrintable(voice.error()));
        for (const QString& statement :
            statementsOf(readText(binFile(QStringLiteral("schema/voice.sql"))))) {
            // One query object for each statement, gone before the connection is closed; TestDb
            // needs its queries to end first.
            QSqlQuery query(voice.db());
            QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
        }
    }
    // The book id is found the way the distribution is tied together: client_id in settings.txt
    // selects the row of kalvo, and def_bkid in that row's JSON names the book.
    TestDb core(binFile(QStringLiteral("core.rdb")), true);
    const QString json
        = singleValue(core.db(), QStringLiteral("select jsondata from kalvo where vok_id = ?"),
            {settingsValue(QStringLiteral("client_id")).toInt()})
              .toString();
    // Each step gives an empty value if the one before it failed: no row, text that is not JSON,
    // or no such key all end in an empty id. The single check below therefore covers the whole
    // chain.
    m_bookId = QJsonDocument::fromJson(json.toUtf8())
                   .object()
                   .value(QStringLiteral("def_bkid"))
                   .toString();
    QVERIFY2(!m_bookId.isEmpty(), "the app row of this distribution names no default book");
}

// The first column is a key for pathOf(), the second a file in the schema folder of the sources.
void TstTemplates::templateHoldsItsSchema_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("schema");
    QTest::newRow("user template") << QStringLiteral("mems") << QStringLiteral("mems.sql");
    QTest::newRow("books template") << QStringLiteral("books") << QStringLiteral("books.sql");
    QTest::newRow("core template") << QStringLiteral("core") << QStringLiteral("core.sql");
    QTest::newRow("notebook template")
        << QStringLiteral("notebook") << QStringLiteral("notebook.sql");
    QTest::newRow("cache template") << QStringLiteral("cache") << QStringLiteral("cache.sql");
    QTest::newRow("demo pack") << QStringLiteral("pack") << QStringLiteral("pack.sql");
    QTest::newRow("voice index") << QStringLiteral("voice") << QStringLiteral("voice.sql");
}

// Compares three views of one schema: the names read out of its text, a database made from it in
// memory, and the built file. Text against memory shows that the names were read completely;
// memory against the built file shows that the file was made from the present schema. Tables are
// compared down to their columns, indexes by name.
void TstTemplates::templateHoldsItsSchema()
{
    QFETCH(QString, file);
    QFETCH(QString, schema);
    const QStringList statements = statementsOf(readText(schemaFile(schema)));
    const QStringList tables = createdNames(statements, QStringLiteral("table"));
    const QStringList indexes = createdNames(statements, QStringLiteral("index"));
    // An unreadable schema file also arrives here as an empty list, and is reported by its name
    // before any comparison is made.
    QVERIFY2(!tables.isEmpty(), qPrintable(schema + QStringLiteral(" creates no table")));

    // The schema as written, run on a fresh database: the reference.
    TestDb reference(QStringLiteral(":memory:"), false);
    for (const QString& statement : statements) {
        QSqlQuery query(reference.db());
        // The statement is added to the message because SQLite's own text often does not tell
        // which of them failed.
        QVERIFY2(query.exec(statement),
            qPrintable(query.lastError().text() + QStringLiteral("\n") + statement));
    }
    // Fails if a statement creates something createdNames() did not recognise, which would
    // otherwise drop out of the loop over the tables below.
    QCOMPARE(objectNames(reference.db(), QStringLiteral("table")), tables);
    QCOMPARE(objectNames(reference.db(), QStringLiteral("index")), indexes);

    TestDb built(pathOf(file), true);
    QVERIFY2(built.db().isOpen(), qPrintable(built.error()));
    QCOMPARE(objectNames(built.db(), QStringLiteral("table")), tables);
    QCOMPARE(objectNames(built.db(), QStringLiteral("index")), indexes);
    for (const QString& table : tables) {
        const QStringList expected = columnsOf(reference.db(), table);
        QVERIFY2(!expected.isEmpty(), qPrintable(table));
        QCOMPARE(columnsOf(built.db(), table), expected);
    }
}

// Every file listed here needs at least one table with a "sync" column, or the count at the end of
// the test fails.
void TstTemplates::localRowsStartUnsynced_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("user template") << QStringLiteral("mems");
    QTest::newRow("notebook template") << QStringLiteral("notebook");
    QTest::newRow("cache template") << QStringLiteral("cache");
}

void TstTemplates::localRowsStartUnsynced()
{
    // Rows that name no "sync" are local changes still to upload (prefs
    // alone is fixed at 1 by its own definition); the local id is assigned
    // by code and is no key, so server rows carrying an "id" cannot clash.
    QFETCH(QString, file);
    TestDb db(pathOf(file), true);
    QVERIFY2(db.db().isOpen(), qPrintable(db.error()));
    int syncTables = 0;
    // Goes through all columns of all tables and looks at them by name, so a table added to a
    // schema later is covered without a change here.
    for (const QString& table : objectNames(db.db(), QStringLiteral("table"))) {
        QSqlQuery query(db.db());
        query.prepare(QStringLiteral("select name, dflt_value, pk from pragma_table_info(?)"));
        query.addBindValue(table);
        QVERIFY(query.exec());
        while (query.next()) {
            const QString column = query.value(0).toString();
            const QString where = table + QLatin1Char('.') + column;
            if (column == QLatin1String("sync")) {
                ++syncTables;
                // Defaults are compared as SQL text. A column without a default gives an empty
                // string and fails too, which is wanted: its rows would start with null and not
                // with 0.
                const QString expected
                    = table == QLatin1String("prefs") ? QStringLiteral("1") : QStringLiteral("0");
                QVERIFY2(query.value(1).toString() == expected,
                    qPrintable(where + " default " + query.value(1).toString()));
            }
            // These two are counters that a writer may leave out of its insert, as the first row
            // of quotedNumbersAreStoredAsNumbers does; they must then start at 0.
            if (column == QLatin1String("failed") || column == QLatin1String("offset_failed"))
                QVERIFY2(query.value(1).toString() == QLatin1String("0"), qPrintable(where));
            if (column == QLatin1String("id"))
                QVERIFY2(query.value(2).toInt() == 0, qPrintable(where + " is a key"));
        }
    }
    // Without this, a file in which no column is called "sync" would pass with nothing checked.
    QVERIFY(syncTables > 0);
}

void TstTemplates::quotedNumbersAreStoredAsNumbers_data()
{
    // The row writers quote every value; the columns must turn such text into
    // numbers, and columns a writer leaves out must get their defaults.
    QTest::addColumn<QString>("file");
    // "insert" is run on a copy of the file, then "check" must give one row whose values, joined
    // with "|", equal "expected". A null shows as an empty place.
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");
    // Reading the expected text: five numeric columns, an empty memo, the defaults 0, 0 and 0, and
    // a count of 1. The count is the practical side of the types: SQLite sorts text after every
    // number, so an nrt kept as text in a column without a type would not be <= 1800000000 and the
    // mem would never come up as due.
    QTest::newRow("mem of a sub-krecord")
        << "mems"
        << "insert into `mems` (`id`, `_id`, `ts`, `uid`, `krid`, `kbiid`, `level`, `df`, `nrt`) "
           "select '12', 'a1', '1700000000', 'u1', 'k1', '1', '3', '0', '1700003600'"
        << "select typeof(id), typeof(ts), typeof(kbiid), typeof(level), typeof(nrt), memo, "
           "failed, offset_failed, sync, (select count(*) from mems where nrt <= 1800000000) from "
           "mems"
        << "integer|integer|integer|integer|integer||0|0|0|1";
    QTest::newRow("statistics row")
        << "mems"
        << "insert into dailykbasememstats (id, _id, uid, ts0, time, score, new, rvw, fin, "
           "offset_time, offset_score, offset_new, offset_rvw, offset_fin, kbiid) values ('1', "
           "'a', 'u1', '1700006400', '60', '5', '1', '0', '0', '60', '5', '1', '0', '0', '1')"
        << "select typeof(ts0), typeof(time), typeof(kbiid), sync from dailykbasememstats"
        << "integer|integer|integer|0";
    // "sync" is not in the insert, so its 0 comes from the table. max(id) has to give back the 1
    // just written, as a number.
    QTest::newRow("favourite book")
        << "mems"
        << "insert into favbooks(id, uid, bkid, kbiid, ts, del) values(1,'u1','b1', '1', "
           "'1700000000', 0)"
        << "select typeof(kbiid), typeof(ts), sync, (select max(id) from favbooks) from favbooks"
        << "integer|integer|0|1";
    // The doubled quote is SQL's way of writing one quote inside a string, so the stored text is
    // "it's".
    QTest::newRow("dictionary history") << "mems"
                                        << "insert into dict_histories (id, uid, kbiid, "
                                           "search_string, answer) values (2,'u1','1','it''s','x')"
                                        << "select typeof(kbiid), search_string from dict_histories"
                                        << "integer|it's";
    // Neither easyread nor sync is named in the insert; both values come from the table's
    // defaults.
    QTest::newRow("user preferences")
        << "mems"
        << "insert into userprefs (id, uid, skin_id, show_new_answer, review_order, "
           "review_pattern, def_qtype, pause_yes, pause_no, ts) "
           "values(1,'u1',-1,0,0,1,0,1000,-1,1700000000)"
        << "select easyread, sync from userprefs"
        << "19|0";
    // The values arrive through "insert ... select", and the column's type has to convert the
    // quoted time on this way as well. ext_info_ts is left out and must be 0, not null.
    QTest::newRow("sync time of one kind")
        << "mems"
        << "insert into `last_sync` (`id`,`uid`,`mem_ts`) select 1 as `id`, 'u1' as `uid`, "
           "'1700000000' as `mem_ts`"
        << "select typeof(mem_ts), ext_info_ts from last_sync"
        << "integer|0";
    QTest::newRow("note")
        << "notebook"
        << "insert into krecords(id, _id, link_id, ref_id, kbiid, link_bkid, del, ts, sync) "
           "values(1, 'n1', 'l1', 'r1', 1, 'b1', 0, 1700000000, 0)"
        << "select qtype, ord, sync from krecords"
        << "0|0|0";
    // Only four columns are given, so the four zeros at the end are all defaults.
    QTest::newRow("linked krecord from the server")
        << "cache"
        << "insert into `krecords` (`id`,`_id`,`kbiid`,`question`) values('1','c1','1','q')"
        << "select typeof(kbiid), ord, decoration, del, sync from krecords"
        << "integer|0|0|0|0";
}

void TstTemplates::quotedNumbersAreStoredAsNumbers()
{
    QFETCH(QString, file);
    QFETCH(QString, insert);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    // Declared before the connection and the query, so it goes last: the file is closed by the
    // time its folder is deleted.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.rdb"));
    // Each row works on a fresh copy. The template stays as built, and the selects without a where
    // clause see only the row inserted here.
    QVERIFY(VokTest::copyFile(pathOf(file), copy));
    // A copy can take over the permissions of its source, and a template that is read-only would
    // then refuse the insert.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    TestDb db(copy, false);
    QVERIFY2(db.db().isOpen(), qPrintable(db.error()));
    QSqlQuery query(db.db());
    QVERIFY2(query.exec(insert), qPrintable(query.lastError().text()));
    QVERIFY2(query.exec(check) && query.next(), qPrintable(query.lastError().text()));
    QStringList values;
    // The number of values is taken from the result itself, since each check selects a different
    // number of columns.
    for (int i = 0; i < query.record().count(); ++i)
        values << query.value(i).toString();
    QCOMPARE(values.join(QLatin1Char('|')), expected);
}

void TstTemplates::shippedSchemaFilesMatchTheSources_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("pack") << QStringLiteral("pack.sql");
    QTest::newRow("voice index") << QStringLiteral("voice.sql");
}

void TstTemplates::shippedSchemaFilesMatchTheSources()
{
    QFETCH(QString, name);
    const QString shipped = readText(binFile(QStringLiteral("schema/") + name));
    // Two files that both cannot be read would compare as equal, so the shipped one has to have
    // content first.
    QVERIFY(!shipped.isEmpty());
    // The whole text is compared, comments and spacing included; any edit to the source schema
    // needs the shipped copy to be made again.
    QCOMPARE(shipped, readText(schemaFile(name)));
    if (name == QLatin1String("pack.sql")) {
        // The program makes this index itself; a pack that already had it
        // would make that step fail.
        QVERIFY(!createdNames(statementsOf(shipped), QStringLiteral("index"))
                     .contains(QStringLiteral("krecords_question")));
    }
}

// Reads the book in one pass in book order, checking every item by itself, and collects ids and
// questions in sets to check afterwards that none occurs twice.
void TstTemplates::demoPackHoldsTheBook()
{
    TestDb pack(pathOf(QStringLiteral("pack")), true);
    QVERIFY2(pack.db().isOpen(), qPrintable(pack.error()));
    QVERIFY(!objectNames(pack.db(), QStringLiteral("index"))
                 .contains(QStringLiteral("krecords_question")));

    QSqlQuery query(pack.db());
    QVERIFY(query.exec(QStringLiteral("select id, _id, ref_id, kbiid, bkid, ord, qtype, question, "
                                      "answer, notes, del from krecords order by ord")));
    // Exactly 24 hexadecimal digits in lower case; capitals do not match.
    const QRegularExpression objectId(QStringLiteral("^[0-9a-f]{24}$"));
    QSet<QString> ids;
    QSet<QString> refIds;
    QSet<QString> questions;
    int count = 0;
    while (query.next()) {
        ++count;
        const QString what
            = QStringLiteral("item %1 \"%2\"").arg(count).arg(query.value(7).toString());
        // The items come sorted by ord, so comparing with a running count requires 1, 2, 3 and so
        // on without a gap or a repeat. Were ord 3 missing, the third row would carry 4 and fail.
        QVERIFY2(query.value(5).toInt() == count, qPrintable(what + " is out of book order"));
        QVERIFY2(objectId.match(query.value(1).toString()).hasMatch(), qPrintable(what + " _id"));
        QVERIFY2(
            objectId.match(query.value(2).toString()).hasMatch(), qPrintable(what + " ref_id"));
        ids.insert(query.value(1).toString());
        refIds.insert(query.value(2).toString());
        questions.insert(query.value(7).toString());
        // Every item must belong to the default book of the app row, or the program would open
        // that book and miss the item.
        QVERIFY2(query.value(3).toInt() == 1 && query.value(4).toString() == m_bookId,
            qPrintable(what + " book"));
        QVERIFY2(query.value(6).toInt() == 0 && query.value(10).toInt() == 0,
            qPrintable(what + " qtype/del"));
        // Question, answer and notes; text made only of spaces counts as empty.
        for (int column : {7, 8, 9})
            QVERIFY2(!query.value(column).toString().trimmed().isEmpty(),
                qPrintable(what + " has an empty text"));
    }
    QVERIFY2(count >= 150, qPrintable(QStringLiteral("only %1 items").arg(count)));
    // A set keeps a repeated value once, so a size below the count means a duplicate. With 150
    // items and one question used twice, the set would hold 149.
    QCOMPARE(ids.size(), count);
    QCOMPARE(refIds.size(), count);
    QCOMPARE(questions.size(), count);
    // No value may serve both as an _id and as a ref_id, since a look-up by the wrong one of the
    // two would then find some other item instead of nothing.
    QVERIFY(!ids.intersects(refIds));

    // The pack's own book row: integer id and pack-only columns.
    QCOMPARE(
        singleValue(pack.db(), QStringLiteral("select id from books where _id = ?"), {m_bookId})
            .toInt(),
        1);
}

// Follows the demo book from the catalogue through the pack list to the app row, and compares each
// count and size stored there with the pack file itself.
void TstTemplates::catalogueAndAppPointToTheDemoBook()
{
    TestDb pack(pathOf(QStringLiteral("pack")), true);
    const int items
        = singleValue(pack.db(), QStringLiteral("select count(*) from krecords")).toInt();
    // singleValue() gives 0 if the count cannot be read, and the comparisons with stored counts
    // below would then mean nothing.
    QVERIFY(items > 0);

    TestDb books(pathOf(QStringLiteral("books")), true);
    QVERIFY2(books.db().isOpen(), qPrintable(books.error()));
    // The catalogue's own record statement, author join included.
    QSqlQuery book(books.db());
    book.prepare(QStringLiteral(
        "SELECT books._id,books.name,authors.nick,books.item_count,books.ts,books.kbiid,"
        "books.count,books.type,books.full_name,books.pkiid,books.kbiids,books.pkiids "
        "FROM books left join authors on (authors._id = books.author_id) where books._id = ?"));
    book.addBindValue(m_bookId);
    QVERIFY2(book.exec() && book.next(), "the demo book is not in the catalogue");
    QVERIFY(!book.value(1).toString().isEmpty());
    // The left join returns the book even when its author is missing, so that gap shows only as an
    // empty nick.
    QVERIFY2(!book.value(2).toString().isEmpty(), "the demo book has no author row");
    // The item count is stored in two columns, item_count here and count below. Both have to
    // follow the pack when items are added or removed.
    QCOMPARE(book.value(3).toInt(), items);
    QCOMPARE(book.value(5).toInt(), 1);
    QCOMPARE(book.value(6).toInt(), items);
    // A plain book: a list of books chooses it as the current book instead
    // of opening it as a folder of sub-books it does not have.
    QCOMPARE(book.value(7).toInt(), 0);
    // The number of the pack that holds the book, the same 1 by which the row of packs is looked
    // up further down.
    QCOMPARE(book.value(9).toInt(), 1);
    QCOMPARE(book.value(10).toString(), QStringLiteral("1"));
    QCOMPARE(book.value(11).toString(), QStringLiteral("1"));
    QCOMPARE(singleValue(
                 books.db(), QStringLiteral("select visible from books where _id = ?"), {m_bookId})
                 .toInt(),
        1);

    QSqlQuery packRow(books.db());
    QVERIFY(packRow.exec(
        QStringLiteral("SELECT iid, _id, name, kbiid, has_voice_pack, dep_voice_pkiid, desc, "
                       "books0_count, books_count, size, dbsize, voicesize, ts, books FROM packs "
                       "where iid = 1")));
    QVERIFY2(packRow.next(), "pack 1 is not in the pack list");
    QCOMPARE(packRow.value(3).toInt(), 1);
    // The pack list records the size of the pack file in bytes, so its row can be written only
    // when the pack is finished; anything that rewrites the pack makes the row out of date.
    QCOMPARE(packRow.value(10).toLongLong(), QFileInfo(pathOf(QStringLiteral("pack"))).size());
    const QJsonArray packBooks
        = QJsonDocument::fromJson(packRow.value(13).toString().toUtf8()).array();
    // Text that is not a JSON array reads as an array of no books. Should the stored count be 0 as
    // well, the comparison of the first book's id still fails.
    QCOMPARE(packBooks.size(), packRow.value(7).toInt());
    // The id sits one level deeper than the other fields, as {"_id": {"$id": "..."}}. A missing
    // level gives an empty string and not an error.
    QCOMPARE(packBooks.at(0)
                 .toObject()
                 .value(QStringLiteral("_id"))
                 .toObject()
                 .value(QStringLiteral("$id"))
                 .toString(),
        m_bookId);
    QCOMPARE(packBooks.at(0).toObject().value(QStringLiteral("count")).toInt(), items);

    // The app row of this distribution, read as the program reads it.
    TestDb core(pathOf(QStringLiteral("core")), true);
    QSqlQuery app(core.db());
    app.prepare(QStringLiteral(
        "SELECT id, name, kbiid, app_key, bkid, bookapp_id, version, kbiids, jsondata FROM kalvo "
        "WHERE vok_id=?"));
    // A missing client_id becomes 0 here, and the message below then points to settings.txt.
    app.addBindValue(settingsValue(QStringLiteral("client_id")).toInt());
    QVERIFY2(app.exec() && app.next(), "no app row for the client id of settings.txt");
    QVERIFY(app.value(0).toInt() > 0);
    QCOMPARE(app.value(2).toInt(), 1);
    // The key is kept in two places, the app row and settings.txt, and they have to be changed
    // together.
    QCOMPARE(app.value(3).toString(), settingsValue(QStringLiteral("app_key")));
    QCOMPARE(app.value(7).toString(), QStringLiteral("1"));
    QCOMPARE(QJsonDocument::fromJson(app.value(8).toString().toUtf8())
                 .object()
                 .value(QStringLiteral("def_bkid"))
                 .toString(),
        m_bookId);
    // A second row for the same client id would make it a matter of chance which one the program
    // reads.
    QVERIFY(!app.next());
}

// Checks the first row of kbases and the JSON in its settings column, above all that the tables
// which are indexed by level have an entry for each level they cover.
void TstTemplates::kbaseSettingsParse()
{
    TestDb core(pathOf(QStringLiteral("core")), true);
    QSqlQuery kbase(core.db());
    QVERIFY(kbase.exec(QStringLiteral(
        "SELECT _id, name, type, has_guide, pronounced, read_aided, dict_bkid, new_weight, "
        "review_weight, finish_weight, lang_code, settings, iid, rel_kbiid, voice_pkiid FROM "
        "kbases ")));
    QVERIFY2(kbase.next(), "no kbase");
    QCOMPARE(kbase.value(12).toInt(), 1);
    QCOMPARE(kbase.value(2).toInt(), 1);
    QCOMPARE(kbase.value(4).toInt(), 1);
    QCOMPARE(kbase.value(10).toString(), QStringLiteral("en"));
    // Compared as text and in one go, so that a failure shows the weights for new, review and
    // finish side by side.
    QCOMPARE(QStringList(
                 {kbase.value(7).toString(), kbase.value(8).toString(), kbase.value(9).toString()}),
        QStringList({"10", "5", "20"}));

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(kbase.value(11).toString().toUtf8(), &error);
    QVERIFY2(
        error.error == QJsonParseError::NoError && doc.isObject(), qPrintable(error.errorString()));
    const QJsonObject settings = doc.object();

    // Every level 1 to 15 belongs to exactly one named rank.
    QList<int> levels;
    for (const QJsonValue& rank : settings.value(QStringLiteral("ranks")).toArray()) {
        QVERIFY(rank.toObject().value(QStringLiteral("rank")).toInt() > 0);
        QVERIFY(!rank.toObject().value(QStringLiteral("name")).toString().isEmpty());
        for (const QJsonValue& level : rank.toObject().value(QStringLiteral("levels")).toArray())
            levels << level.toInt();
    }
    // The ranks may list their levels in any order. After sorting, a missing level and a doubled
    // one both show: 1, 2, 2, 4 differs from 1, 2, 3, 4 at the third place, and any extra level
    // changes the length.
    std::sort(levels.begin(), levels.end());
    QList<int> allLevels;
    for (int level = 1; level <= 15; ++level)
        allLevels << level;
    QCOMPARE(levels, allLevels);

    // Only the first scheme is read. If the key or the row is missing, the result is an empty
    // array and the size check below reports it.
    const QJsonArray review
        = settings.value(QStringLiteral("review_schemes")).toArray().at(0).toArray();
    QVERIFY2(review.size() >= 15, "the review row must give levels 0 to 14");
    // Starts by comparing level 2 with level 1, so the entry of level 0 is free. Equal neighbours
    // are allowed; only a drop fails.
    for (int level = 2; level <= 14; ++level)
        QVERIFY2(
            review.at(level).toInt() >= review.at(level - 1).toInt(), "review intervals shrink");
    for (const QString& key :
        {QStringLiteral("upgrade_schemes"), QStringLiteral("downgrade_schemes")}) {
        const QJsonArray rows = settings.value(key).toArray();
        QVERIFY2(rows.size() == 1, qPrintable(key));
        // Each of the two keys holds a single row, and that row must have exactly 16 entries.
        QCOMPARE(rows.at(0).toArray().size(), 16);
    }
    const QJsonObject views = settings.value(QStringLiteral("target_view_schemes")).toObject();
    // The views are an object with the level as a string key, from "-1" to "15", which makes 17
    // entries to be present.
    for (int level = -1; level <= 15; ++level)
        QVERIFY2(
            views.value(QString::number(level)).isObject(), qPrintable(QString::number(level)));
    // toInt() gives 0 for a missing key as well, which is just the value expected below, so the
    // key must first be shown to hold a number.
    QVERIFY(settings.value(QStringLiteral("def_study_order")).isDouble());
    QCOMPARE(settings.value(QStringLiteral("def_study_order")).toInt(), 0);
}

// "file" and "attachPack" are keys for pathOf(), the second empty if nothing is attached.
// "sortedByIndex" demands a plan without a sorting step. The binds must match the placeholders of
// the statement in number and order, so a change to a statement builder of the program may need a
// change here.
void TstTemplates::hotQueriesUseIndexes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("attachPack");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("binds");
    QTest::addColumn<bool>("sortedByIndex");
    QTest::addColumn<QStringList>("constraints"); // each must appear in the plan

    // Both demands together call for an index with bkid first and ord next: one on bkid alone
    // would find the rows but would have to sort the whole book before the limit applies.
    QTest::newRow("page of a book in book order")
        << "pack" << QString()
        << "select id, _id, ref_id, question, answer from krecords where bkid = ? order by ord "
           "limit 100"
        << QVariantList {"b"} << true << QStringList {"(bkid=?)"};
    QTest::newRow("items after a position in the book")
        << "pack" << QString()
        << "SELECT id, question FROM krecords  where krecords.bkid = ? and ord > ? order by ord "
           "ASC limit 5"
        << QVariantList {"b", 10} << true << QStringList {"(bkid=? AND ord>?)"};
    QTest::newRow("krecord by object id")
        << "pack" << QString() << "SELECT id, question FROM krecords as Krecord WHERE _id=?"
        << QVariantList {"k"} << false << QStringList {"(_id=?)"};
    QTest::newRow("krecord by local id")
        << "pack" << QString() << "SELECT id, question FROM krecords as Krecord WHERE id=?"
        << QVariantList {7} << false << QStringList {"(id=?)"};
    QTest::newRow("krecord by content id")
        << "cache" << QString() << "SELECT id FROM krecords WHERE ref_id = ?" << QVariantList {"r"}
        << false << QStringList {"(ref_id=?)"};
    // SQLite's plan writes "<" for "<=" too, so the fragment reads nrt<? although the statement
    // has nrt <= ?.
    QTest::newRow("due items of a user")
        << "mems" << QString() << "select id from mems where uid = ? and nrt <= ? limit 20"
        << QVariantList {"u", 1700000000} << false << QStringList {"(uid=? AND nrt<?)"};
    QTest::newRow("due items of a user's kbase")
        << "mems" << QString()
        << "SELECT Mem.id, Mem.level FROM mems as Mem WHERE Mem.uid = ? AND Mem.kbiid = ? and "
           "Mem.nrt <= ?"
        << QVariantList {"u", 1, 1700000000} << false
        << QStringList {"(uid=? AND kbiid=? AND nrt<?)"};
    // The plan names the columns in the order of the index, not of the where clause: here krid
    // comes first and uid second.
    QTest::newRow("mem of an item")
        << "mems" << QString()
        << "select id, df, level, ts, nrt from mems where uid = ? and krid = ?"
        << QVariantList {"u", "k"} << false << QStringList {"(krid=? AND uid=?)"};
    // "COVERING INDEX" means that all columns needed are in the index, so the rows of the table
    // are not read at all.
    QTest::newRow("level counts of a kbase")
        << "mems" << QString()
        << "SELECT `Mem`.`level`, count(`Mem`.`level`) as count FROM `mems` AS `Mem` WHERE "
           "`Mem`.`uid` = ? AND `Mem`.`kbiid` = ? GROUP BY `Mem`.`level`"
        << QVariantList {"u", 1} << false << QStringList {"COVERING INDEX", "(uid=? AND kbiid=?)"};
    // Shows both halves of the join: the book's items are found by bkid, and for each of them the
    // user's mem is probed by krid.
    QTest::newRow("new items of a book")
        << "mems"
        << "pack"
        << "SELECT krecords.id FROM `pack_1`.`krecords` as krecords left join mems as Mem "
           "on(krecords.ref_id = Mem.krid) where krecords.bkid = ? and Mem.id is null order by "
           "krecords.ord"
        << QVariantList {"b"} << true << QStringList {"(bkid=?)", "(krid=?)"};
    QTest::newRow("level counts of a book")
        << "mems"
        << "pack"
        << "SELECT Mem.level, count(Mem.level) as count FROM `pack_1`.`krecords` as krecords join "
           "mems as Mem on(krecords.ref_id = Mem.krid) where krecords.bkid = ? GROUP BY Mem.level "
           "ORDER BY Mem.level DESC"
        << QVariantList {"b"} << false
        << QStringList {"(bkid=?)", "COVERING INDEX mems_krid (krid=?)"};
    // The counts and the new-item check of a book as the code writes them:
    // one pass over covering indexes of the pack and of the user's mems.
    QTest::newRow("level and difficult counts of a book, one pass")
        << "mems" << "pack"
        << VokMem::bookLevelsStatement(QStringLiteral("pack_1"), QStringLiteral(" where krecords.bkid = ?"))
        << QVariantList{"u", "b"} << false
        << QStringList{"COVERING INDEX krecords_bkid_decoration_ord (bkid=?)",
                       "COVERING INDEX mems_krid (krid=? AND uid=?)"};
    // The study options' new and due counts of a book in one pass, as the
    // code writes them, with and without narrowing new items to a kbase.
    const QString plainBook = QStringLiteral(" where krecords.bkid = ? and  krecords.decoration = 0 ");
    QTest::newRow("new and due counts of a book, one pass")
        << "mems" << "pack" << VokKrecords::learnCountsStatement(QStringLiteral("pack_1"), plainBook, false)
        << QVariantList{1700000000, "u", "b"} << false
        << QStringList{"COVERING INDEX krecords_bkid_decoration_ord (bkid=? AND decoration=?)",
                       "COVERING INDEX mems_krid (krid=? AND uid=?)"};
    // The variant that narrows new items to a kbase takes one value more, and it comes first: 1 is
    // the kbase, followed by the same three values as above.
    QTest::newRow("new items of a kbase and due counts of a book, one pass")
        << "mems" << "pack" << VokKrecords::learnCountsStatement(QStringLiteral("pack_1"), plainBook, true)
        << QVariantList{1, 1700000000, "u", "b"} << false
        << QStringList{"COVERING INDEX krecords_bkid_decoration_ord (bkid=? AND decoration=?)",
                       "COVERING INDEX mems_krid (krid=? AND uid=?)"};
    // Both texts go into one arg() call, which fills the two places in a single pass; with two
    // calls, a "%" followed by a digit in the first text could be taken for a place to fill.
    QTest::newRow("new item ids of a book")
        << "mems" << "pack"
        << QStringLiteral("SELECT krecords.id %1 where krecords.bkid = ? and  krecords.decoration = 0  and %2")
               .arg(VokAttachedBookPack::memJoinText(QStringLiteral("pack_1"), true), VokMem::levelCondition(1, -101))
        << QVariantList{"u", "b"} << false
        << QStringList{"COVERING INDEX krecords_bkid_decoration_ord (bkid=? AND decoration=?)",
                       "COVERING INDEX mems_krid (krid=? AND uid=?)"};
    // The statements the item lists page with, as the code writes them:
    // a page walks an index in list order and stops at the limit.
    const QString rankLevels = QStringLiteral("Mem.level >= 1 and Mem.level <= 7");
    const QString bookWhere = QStringLiteral(" where krecords.bkid = ? and  krecords.decoration = 0 ");
    // Each list statement is planned in both forms, since the condition that continues after the
    // previous page can lead SQLite to another plan than the first page has.
    for (const bool started : {false, true}) {
        const QString edge = started ? QStringLiteral(", later page") : QStringLiteral(", first page");
        QVariantList rankValues{"u", "b"};
        QVariantList kbaseValues{"u", 1};
        // The later-page forms take two more values, which stand before the limit.
        if (started) {
            rankValues << 10 << 10;
            kbaseValues << 1700000000 << 10;
        }
        // The limit is appended to a copy of the list, as "<<" changes its left side: the rows
        // after this one would otherwise get a second 100. The plan fragments leave the bracket
        // open on purpose, so that they fit the first page and also a later page, where a further
        // condition follows inside the same bracket.
        QTest::addRow("ids of a book at a rank%s", qPrintable(edge))
            << "mems" << "pack"
            << VokKrecords::rankIdsStatement(QStringLiteral("pack_1"), bookWhere + " and " + rankLevels, false,
                                             started)
            << (QVariantList(rankValues) << 100) << true
            << QStringList{"COVERING INDEX krecords_bkid_decoration_ord (bkid=? AND decoration=?", "(krid=?"};
        QTest::addRow("ids of a book never learned%s", qPrintable(edge))
            << "mems" << "pack"
            << VokKrecords::rankIdsStatement(QStringLiteral("pack_1"),
                                             bookWhere + " and " + VokMem::levelCondition(1, -101), true, started)
            << (QVariantList(rankValues) << 100) << true
            << QStringList{"COVERING INDEX krecords_bkid_decoration_ord (bkid=? AND decoration=?",
                           "COVERING INDEX mems_krid (krid=? AND uid=?)"};
        // No pack is attached: this list comes from the user's mems alone, in the order of their
        // index.
        QTest::addRow("mem ids of a kbase at a rank%s", qPrintable(edge))
            << "mems" << QString() << VokMem::memIdsStatement(rankLevels, started) << (QVariantList(kbaseValues) << 100) << true
            << QStringList{"mems_uid_kbiid_ts (uid=? AND kbiid=?"};
        // The same walk, for the books of the page's mems.
        QTest::addRow("books of a kbase's page%s", qPrintable(edge))
            << "mems" << QString() << VokKrecords::pageBooksStatement(rankLevels, started)
            << (QVariantList(kbaseValues) << 100) << true << QStringList{"mems_uid_kbiid_ts (uid=? AND kbiid=?"};
        // The same walk, each mem probing the pack for its item's last row.
        QTest::addRow("mems of a kbase with their items%s", qPrintable(edge))
            << "mems"
            << "pack"
            << VokKrecords::kbaseMemsStatement(QStringLiteral("pack_1"), {"id", "_id", "question"}, rankLevels, started)
            << (QVariantList(kbaseValues) << 100) << true
            << QStringList{"mems_uid_kbiid_ts (uid=? AND kbiid=?", "COVERING INDEX krecords__id (_id=?)",
                           "INTEGER PRIMARY KEY (rowid=?)"};
    }
    QTest::newRow("statistics of a period")
        << "mems" << QString()
        << "select time, score, new, rvw, fin from dailykbasememstats where uid=? and kbiid=? and "
           "ts0=?"
        << QVariantList {"u", 1, 1700006400} << false
        << QStringList {"(uid=? AND kbiid=? AND ts0=?)"};
    QTest::newRow("statistics update by local id")
        << "mems" << QString() << "select id from hourlymemstats where id = ?" << QVariantList {3}
        << false << QStringList {"(id=?)"};
    // The fragments carry the table names, so that both sides of the join must use their own index
    // on _id; a bare "(_id=?)" would be satisfied by either of them.
    QTest::newRow("book of the catalogue")
        << "books" << QString()
        << "SELECT books._id, authors.nick FROM books "
           "left join authors on (authors._id = books.author_id) where books._id = ?"
        << QVariantList {"b"} << false
        << QStringList {"books USING INDEX books__id (_id=?)",
                        "authors USING INDEX authors__id (_id=?)"};
    QTest::newRow("books of a kbase")
        << "books" << QString() << "select _id from books where kbiid=?" << QVariantList {1}
        << false << QStringList {"(kbiid=?)"};
    QTest::newRow("app row of the distribution")
        << "core" << QString() << "SELECT id, name FROM kalvo WHERE vok_id=?" << QVariantList {7}
        << false << QStringList {"(vok_id=?)"};
    // The notebook is attached under the name pack_1 here. The expected fragment shows the cursor
    // as a pair, (ts,id)<(?,?), so notes with the same time are told apart by their id and none is
    // skipped or shown twice at the edge of a page.
    QTest::newRow("notebook page, newest first, past the cursor")
        << "mems" << "notebook"
        << VokKrecords::notebookIdsStatement(QStringLiteral("pack_1"), QStringLiteral(" where krecords.kbiid = ?"),
                                             QStringLiteral("Mem.level>= 1 AND Mem.level<= 7"), 1, true, true)
        << QVariantList{1, "u", 5, 3, 10} << true
        << QStringList{"INDEX krecords_ts (ts>? AND (ts,id)<(?,?))", "mems_krid (krid=? AND uid=?"};
    // With ts fixed by "=", the id alone marks the place in the list, so this form takes one value
    // fewer than the one above.
    QTest::newRow("notebook page, notes without a time")
        << "mems" << "notebook"
        << VokKrecords::notebookIdsStatement(QStringLiteral("pack_1"), QStringLiteral(" where krecords.kbiid = ?"),
                                             QStringLiteral("Mem.krid is null"), -101, false, true)
        << QVariantList{1, "u", 3, 10} << true
        << QStringList{"INDEX krecords_ts (ts=? AND id<?)", "mems_krid (krid=? AND uid=?)"};
    QTest::newRow("note of a linked item")
        << "notebook" << QString() << "SELECT id, del FROM krecords where link_id = ? limit 1"
        << QVariantList {"l"} << false << QStringList {"(link_id=?)"};
    QTest::newRow("voice of a word")
        << "voice" << QString() << "SELECT pos, len FROM voices where name=?"
        << QVariantList {"word"} << false << QStringList {"(name=?)"};
}

// Asks SQLite how it would run each statement and judges the plan text; the statement itself is
// not run, so the result does not depend on how many rows the templates hold.
void TstTemplates::hotQueriesUseIndexes()
{
    QFETCH(QString, file);
    QFETCH(QString, attachPack);
    QFETCH(QString, sql);
    QFETCH(QVariantList, binds);
    QFETCH(bool, sortedByIndex);
    QFETCH(QStringList, constraints);

    TestDb db(pathOf(file), true);
    QVERIFY2(db.db().isOpen(), qPrintable(db.error()));
    QSqlQuery query(db.db());
    // Whichever file is attached gets the name pack_1, because that is the name written in the
    // statements.
    if (!attachPack.isEmpty()) {
        query.prepare(QStringLiteral("ATTACH DATABASE ? AS pack_1"));
        query.addBindValue(pathOf(attachPack));
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }
    query.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    // The values have to be bound even for a plan: Qt refuses to run a statement when their number
    // differs from its placeholders.
    for (const QVariant& value : binds)
        query.addBindValue(value);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    QStringList plan;
    // The fourth column holds the readable step, such as "SEARCH mems USING INDEX ...".
    while (query.next())
        plan << query.value(3).toString();
    const QString text = plan.join(QStringLiteral("; "));
    QVERIFY2(!plan.isEmpty(), "no plan");
    // A step that reads a whole index also starts with SCAN and is refused like a scan of the
    // table; a look-up starts with SEARCH.
    for (const QString& step : qAsConst(plan))
        QVERIFY2(!step.startsWith(QLatin1String("SCAN")),
            qPrintable(QStringLiteral("full scan: ") + text));
    // A temporary B-tree is how SQLite sorts or groups without a fitting index. It has to take in
    // every matching row first, so a page with a limit would cost as much as the full list. Rows
    // that group few values leave this unchecked.
    if (sortedByIndex)
        QVERIFY2(!text.contains(QLatin1String("TEMP B-TREE")),
            qPrintable(QStringLiteral("sorts: ") + text));
    // An index that matches the first column only (such as walking every row
    // of the one user of a file) is no better than a scan.
    for (const QString& constraint : qAsConst(constraints))
        QVERIFY2(text.contains(constraint),
            qPrintable(QStringLiteral("no %1 in: %2").arg(constraint, text)));
}

void TstTemplates::olderUserFilesGetTheTemplatesIndexes_data()
{
    // "older" is run on a copy of the shipped file to age it, and "upgraded" is the result then
    // expected from upgradeIndexes().
    QTest::addColumn<QStringList>("older");
    QTest::addColumn<bool>("upgraded");
    // What an older version's file looked like: an index missing, one with
    // fewer columns, one of its own that this version does not know.
    QTest::newRow("older indexes")
        << QStringList{"DROP INDEX mems_uid_order_level", "DROP INDEX mems_krid",
                       "CREATE INDEX mems_krid ON mems (krid, level, df)", "CREATE INDEX mems_own ON mems (memo)"}
        << true;
    // A file whose table cannot take the new index keeps every index it had.
    QTest::newRow("index that cannot be made")
        << QStringList{"DROP INDEX mems_uid_order_level", "DROP INDEX mems_krid",
                       "CREATE INDEX mems_krid ON mems (krid, level, df)", "CREATE INDEX mems_own ON mems (memo)",
                       "ALTER TABLE mems RENAME COLUMN df TO df_old"}
        << false;
}

// Ages a copy of the user template, lets VokDatabase::upgradeIndexes() bring it up to date, and
// compares the index definitions before and after. It checks both outcomes: all of the template's
// indexes plus the file's own, or nothing changed at all.
void TstTemplates::olderUserFilesGetTheTemplatesIndexes()
{
    QFETCH(QStringList, older);
    QFETCH(bool, upgraded);
    const QString shipped = binFile(QStringLiteral("mems.rdb"));
    // The data tag keeps the files of the rows apart; "older indexes" gives
    // older_older_indexes.rdb.
    const QString file = m_dir.filePath(QStringLiteral("older_%1.rdb").arg(QTest::currentDataTag()).replace(' ', '_'));
    // QFile::copy() does not overwrite, so a file already under this name would make the next line
    // fail.
    QFile::remove(file);
    QVERIFY(QFile::copy(shipped, file));
    // QFile::copy() also copies the permissions, and a read-only template would give a file that
    // cannot be aged or upgraded.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    TestDb db(file, false);
    QVERIFY2(db.db().isOpen(), qPrintable(db.error()));
    {
        // The block ends this query before the upgrade, as an unfinished statement on the
        // connection could stand in the way of changes to its indexes.
        QSqlQuery query(db.db());
        for (const QString& statement : older)
            QVERIFY2(query.exec(statement), qPrintable(statement + ": " + query.lastError().text()));
        // One row of data, read again after the upgrade to show that work on the indexes leaves
        // the table's content alone.
        QVERIFY(query.exec("insert into mems (id, uid, krid, level) values (1, 'u', 'k', 3)"));
    }
    // Lists each index as "name: statement". Indexes SQLite makes by itself have no statement and
    // are left out, and runs of white space are folded, so that a different layout of the same
    // statement does not count as a difference.
    const auto definitions = [](QSqlDatabase& db) {
        QStringList rows;
        QSqlQuery query(db);
        query.exec("select name, sql from sqlite_master where type = 'index' and sql is not null order by name");
        while (query.next())
            rows << query.value(0).toString() + ": " + query.value(1).toString().simplified();
        return rows;
    };
    // Taken after the ageing, not before: renaming a column makes SQLite rewrite the statements of
    // the indexes that use it, and that rewritten text is what must survive a failed upgrade.
    const QStringList before = definitions(db.db());
    QCOMPARE(VokDatabase::upgradeIndexes(db.db(), shipped), upgraded);
    const QStringList after = definitions(db.db());
    QCOMPARE(singleValue(db.db(), "select level from mems where krid = 'k'").toInt(), 3);
    // A failed upgrade has to be all or nothing. Had the old mems_krid been dropped and its
    // successor not been made, the lists would differ here and the file would be left slower than
    // before.
    if (!upgraded) {
        QCOMPARE(after, before);
        return;
    }
    TestDb reference(shipped, true);
    QStringList expected = definitions(reference.db());
    // An index the template does not know must be kept, so it is added to the template's list. The
    // sort then moves it from the end to its place by name, where the query over the upgraded file
    // returns it.
    expected << "mems_own: CREATE INDEX mems_own ON mems (memo)";
    expected.sort();
    // Covers all three changes at once: mems_uid_order_level is back, mems_krid has the template's
    // columns in place of the older ones, and mems_own is still there.
    QCOMPARE(after, expected);
    // A second open finds nothing to do.
    QVERIFY(VokDatabase::upgradeIndexes(db.db(), shipped));
    QCOMPARE(definitions(db.db()), expected);
}

// The test class with its Q_OBJECT is declared in a .cpp file, so the code moc makes for it has to
// be included at the end, after the class is known.
VOK_TEST_MAIN_CORE(TstTemplates)
#include "tst_templates.moc"
