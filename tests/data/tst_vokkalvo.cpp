/*
 * Checks how the app's own row in the kalvo table is read and how rows from the server are merged
 * into it. The tests shape the row that carries AppPref's client id, then ask the VokKalvo
 * singleton for its kbase ids, default book and JSON values. A record that was found stays loaded
 * until destroyInstance(), so changes to the table show only in a new instance; when no row was
 * found, the next question looks again.
 */
#include <QJsonDocument>
#include <QtTest>

#include "apppref.h"
#include "fixturedata.h"
#include "vokkalvo.h"
#include "voktest.h"

using VokTest::DataFixture;

namespace {
const QString BookA = QStringLiteral("5b00000000000000000000a1");
const QString BookB = QStringLiteral("5b00000000000000000000b2");

// Finds the row by client id, so it has to run before a test changes vok_id.
QString appRowId(DataFixture& fixture)
{
    return fixture.scalar(fixture.coreFile(), "select _id from kalvo where vok_id = ?",
                          {AppPref::instance()->clientId()})
        .toString();
}

// Rewrites the existing row and inserts none, so the fixture must already hold one for the client
// id.
void setAppRow(DataFixture& fixture, int kbiid, const QString& kbiids, const QString& jsondata,
               const QString& bookappId = QString())
{
    QVERIFY(fixture.exec(fixture.coreFile(),
                         "update kalvo set kbiid = ?, kbiids = ?, jsondata = ?, bookapp_id = ? where vok_id = ?",
                         {kbiid, kbiids, jsondata, bookappId, AppPref::instance()->clientId()}));
    // An instance that had already loaded the row would go on answering with the old values.
    VokKalvo::destroyInstance();
}
} // namespace

class TestVokKalvo : public QObject
{
    Q_OBJECT

private slots:
    void kbaseIdsOfTheAppRow_data()
    {
        QTest::addColumn<int>("kbiid");
        QTest::addColumn<QString>("kbiids");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty list falls back to the app's kbase") << 12 << "" << QStringList{"12"};
        // A list with at least one id wins over kbiid, so 12 does not appear in the result.
        QTest::newRow("empty parts are dropped") << 12 << "3,,5" << QStringList{"3", "5"};
        QTest::newRow("trailing comma") << 4 << "4,7," << QStringList{"4", "7"};
        // A kbiid of 0 means no kbase and must not turn into the entry "0".
        QTest::newRow("no kbase at all") << 0 << "" << QStringList();
    }
    void kbaseIdsOfTheAppRow()
    {
        QFETCH(int, kbiid);
        QFETCH(QString, kbiids);
        QFETCH(QStringList, expected);
        DataFixture fixture;
        setAppRow(fixture, kbiid, kbiids, "{}");
        QCOMPARE(VokKalvo::instance()->kbiids(), expected);
        QCOMPARE(VokKalvo::instance()->kbiid(), kbiid);
        // The record holds the finished list, fallback included, not the text of the column.
        QCOMPARE(VokKalvo::instance()->record().kbiids, expected);
    }

    void defaultBookAndJsonData_data()
    {
        QTest::addColumn<QString>("jsondata");
        QTest::addColumn<QString>("defaultBook");
        QTest::addColumn<QVariant>("other");
        QTest::newRow("plain text id") << QString(R"({"def_bkid":"%1","x":3})").arg(BookA) << BookA << QVariant(3);
        // An invalid QVariant in the last column means that "x" is expected to be absent.
        QTest::newRow("server map id") << QString(R"({"def_bkid":{"$id":"%1"}})").arg(BookB) << BookB << QVariant();
        QTest::newRow("no default book") << QString(R"({"x":"y"})") << QString() << QVariant("y");
        QTest::newRow("invalid JSON leaves the data empty") << QString("{def_bkid:") << QString() << QVariant();
    }
    void defaultBookAndJsonData()
    {
        QFETCH(QString, jsondata);
        QFETCH(QString, defaultBook);
        QFETCH(QVariant, other);
        DataFixture fixture;
        setAppRow(fixture, 1, "1", jsondata, "bookapp-9");
        VokKalvo* kalvo = VokKalvo::instance();
        QCOMPARE(kalvo->defaultBookId(), defaultBook);
        // Compared as text because a JSON number need not come back as an int. Validity is checked
        // apart, since an invalid variant also gives an empty text.
        QCOMPARE(kalvo->jsonValue("x").toString(), other.toString());
        QCOMPARE(kalvo->jsonValue("x").isValid(), other.isValid());
        QCOMPARE(kalvo->bookappId(), QString("bookapp-9"));
        QVERIFY(kalvo->record().id != 0);
    }

    void withoutARowEveryReaderAsksAgain()
    {
        DataFixture fixture;
        const QString rowId = appRowId(fixture);
        // With vok_id at -1 the row is still there but no longer matches the client id.
        QVERIFY(fixture.exec(fixture.coreFile(), "update kalvo set vok_id = -1"));
        VokKalvo::destroyInstance();
        // This pointer is kept to the end: destroying the instance in between would hide whether
        // the empty result had been remembered.
        VokKalvo* kalvo = VokKalvo::instance();
        QCOMPARE(kalvo->record().id, 0);
        QCOMPARE(kalvo->kbiid(), 0);
        QVERIFY(kalvo->kbiids().isEmpty());
        QVERIFY(kalvo->defaultBookId().isEmpty());
        // The row appears later (a sync wrote it): the same object finds it.
        QVERIFY(fixture.exec(fixture.coreFile(), "update kalvo set vok_id = ? where _id = ?",
                             {AppPref::instance()->clientId(), rowId}));
        QVERIFY(kalvo->kbiid() != 0);
        QVERIFY(!kalvo->defaultBookId().isEmpty());
    }

    void serverRowsMergeByIdAndTakeEffectAtTheNextStart()
    {
        DataFixture fixture;
        VokKalvo* kalvo = VokKalvo::instance();
        // This read loads the record before the update, which the later check for the unchanged
        // book depends on.
        const QString before = kalvo->defaultBookId();
        QVERIFY(!before.isEmpty());
        const QString rowId = appRowId(fixture);
        // The first row has the _id of the stored app row and must replace its values; the second
        // is new. Both carry quote characters, which have to arrive as plain data.
        const QVariantList rows{
            QVariantMap{{"_id", QVariantMap{{"$id", rowId}}},
                        {"vok_id", AppPref::instance()->clientId()},
                        {"kbiid", 9},
                        {"kbiids", "9,10"},
                        {"jsondata", QVariantMap{{"def_bkid", QVariantMap{{"$id", BookB}}}, {"it's", "o'k"}}}},
            QVariantMap{{"_id", QVariantMap{{"$id", DataFixture::newId()}}},
                        {"vok_id", 999},
                        {"name", "other app'); drop table kalvo; --"},
                        {"jsondata", QVariantMap()}}};
        QCOMPARE(kalvo->update(rows), 2);
        // One row merged and one added make 2; a count of 3 would mean the app row had been
        // duplicated.
        QCOMPARE(fixture.scalar(fixture.coreFile(), "select count(*) from kalvo").toInt(), 2);
        QCOMPARE(fixture.scalar(fixture.coreFile(), "select count(*) from kalvo where _id = ?", {rowId}).toInt(), 1);
        // The default book is stored as plain text.
        const QString stored = fixture.scalar(fixture.coreFile(), "select jsondata from kalvo where _id = ?", {rowId})
                                   .toString();
        // The server sends the book as a map with "$id"; what is stored is the bare id.
        QCOMPARE(QJsonDocument::fromJson(stored.toUtf8()).toVariant().toMap().value("def_bkid"), QVariant(BookB));
        // The loaded record stays as it was until the next start.
        QCOMPARE(kalvo->defaultBookId(), before);
        // Stands for the restart: the next instance() reads the merged row.
        VokKalvo::destroyInstance();
        QCOMPARE(VokKalvo::instance()->defaultBookId(), BookB);
        QCOMPARE(VokKalvo::instance()->kbiids(), (QStringList{"9", "10"}));
    }
};

VOK_TEST_MAIN_CORE(TestVokKalvo)
#include "tst_vokkalvo.moc"
