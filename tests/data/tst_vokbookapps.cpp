/*
 * Checks how VokBookapps turns rows of the bookapps table into the tree's children and into the
 * books of a set. Each test makes its own DataFixture, writes rows with addApp, then asks the
 * VokBookapps instance and compares names, fields and order. The last test changes rows between
 * two questions, so there the order of the writes and the calls is what is being tested.
 */
#include <QtTest>

#include "fixturedata.h"
#include "vokbookapps.h"
#include "voktest.h"

using VokTest::DataFixture;

namespace {
void addApp(DataFixture& fixture, const QString& id, const QString& name, int type, const QString& children,
            const QString& bkid = QString(), const QString& books = QString())
{
    // The written session_items is 20 plus the type, and shortcut is 1 just for type 0, so a row's
    // values can be told from its type: type 0 gives 20 and 1. A failing QVERIFY here leaves only
    // this helper; the calling test runs on with the failure recorded.
    QVERIFY(fixture.exec(fixture.booksFile(),
                         "insert into bookapps (_id, name, type, session_items, shortcut, children, bkid, books) "
                         "values (?, ?, ?, ?, ?, ?, ?, ?)",
                         {id, name, type, 20 + type, type == 0 ? 1 : 0, children, bkid, books}));
}

QStringList namesOf(const QVector<QVariantMap>& rows)
{
    QStringList names;
    for (const QVariantMap& row : rows)
        names << row.value("name").toString();
    return names;
}
} // namespace

// The book apps tree of the home page, read from the books database.
class TestVokBookapps : public QObject
{
    Q_OBJECT

private slots:
    void childrenInTheParentsOrder()
    {
        DataFixture fixture;
        // The parent names set2 before folder1, while folder1 is inserted first below, so
        // insertion order cannot pass for the parent's order.
        addApp(fixture, "root", "Root", 1, "set2,missing,folder1");
        addApp(fixture, "folder1", "Folder", 1, "");
        addApp(fixture, "set2", "Set", 0, "", "b1");
        VokBookapps* apps = VokBookapps::instance();
        const QVector<QVariantMap> rows = apps->children("root");
        // A child without a row is left out; the order is the parent's.
        QCOMPARE(namesOf(rows), (QStringList{"Set", "Folder"}));
        QCOMPARE(rows.at(0).value("id").toString(), QString("set2"));
        QCOMPARE(rows.at(0).value("type").toInt(), 0);
        QCOMPARE(rows.at(0).value("session_count").toInt(), 20);
        QCOMPARE(rows.at(0).value("shortcut").toInt(), 1);
        QCOMPARE(rows.at(1).value("type").toInt(), 1);
        // No children, an unknown parent, an id with a quote: nothing.
        const int tableRows = fixture.scalar(fixture.booksFile(), "select count(*) from bookapps").toInt();
        // Without this lower bound, two counts of 0 would satisfy the comparison at the end. The
        // exact number is not fixed at 3, so rows from elsewhere do no harm.
        QVERIFY(tableRows >= 3);
        QVERIFY(apps->children("folder1").isEmpty());
        QVERIFY(apps->children("nobody").isEmpty());
        // Pasted into a statement's text, this id would close the string and run a drop; the
        // unchanged row count below shows that the table is still there.
        QVERIFY(apps->children("x'); drop table bookapps; --").isEmpty());
        QCOMPARE(fixture.scalar(fixture.booksFile(), "select count(*) from bookapps").toInt(), tableRows);
    }

    void booksOfABookSet_data()
    {
        QTest::addColumn<QString>("bkid");
        QTest::addColumn<QString>("books");
        QTest::addColumn<QVector<QString>>("related");
        QTest::newRow("its one book wins over the list") << "b1" << "b2,b3" << QVector<QString>{"b1"};
        // With no bkid the list decides, and splitting keeps positions: "b1,,b3" gives three
        // entries, the middle one an empty string.
        QTest::newRow("the list in order, empty parts kept")
            << "" << "b1,,b3" << QVector<QString>{"b1", "", "b3"};
    }
    void booksOfABookSet()
    {
        QFETCH(QString, bkid);
        QFETCH(QString, books);
        QFETCH(QVector<QString>, related);
        DataFixture fixture;
        addApp(fixture, "set", "Set", 0, "", bkid, books);
        QCOMPARE(VokBookapps::instance()->getRelatedBooks("set"), related);
    }

    void booksAreReadOnceAndUnknownIdsAgain()
    {
        DataFixture fixture;
        addApp(fixture, "set", "Set", 0, "", "", "b1,b2");
        VokBookapps* apps = VokBookapps::instance();
        QCOMPARE(apps->getRelatedBooks("set"), (QVector<QString>{"b1", "b2"}));
        QVERIFY(apps->getRelatedBooks("later").isEmpty());
        // The update has no condition, so it reaches the row of "set" as well; "later" is added
        // after it and keeps its own b7.
        QVERIFY(fixture.exec(fixture.booksFile(), "update bookapps set books = 'b9'"));
        addApp(fixture, "later", "Later", 0, "", "b7");
        // The first answer is kept; an id that was not found is not.
        QCOMPARE(apps->getRelatedBooks("set"), (QVector<QString>{"b1", "b2"}));
        QCOMPARE(apps->getRelatedBooks("later"), QVector<QString>{"b7"});
    }
};

// The class is declared in a .cpp file, so its moc output must be included after it, or the
// members that Q_OBJECT declares stay undefined.
VOK_TEST_MAIN_CORE(TestVokBookapps)
#include "tst_vokbookapps.moc"
