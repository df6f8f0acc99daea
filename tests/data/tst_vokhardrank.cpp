/*
 * Checks how a user's score becomes a grade number and a minor step, against databases that
 * DataFixture sets up. The grade rows go into the core file and the score into the user file
 * before VokHardrank::instance() is first called, because the singleton works from those rows. Its
 * result comes back in two parts, the grade as the return value and the minor step through a
 * pointer. cleanup() destroys the singleton so that the next case starts from its own rows.
 */
#include <QtTest>

#include "fixturedata.h"
#include "vokhardrank.h"
#include "voktest.h"

using VokTest::DataFixture;

Q_DECLARE_METATYPE(QList<int>)

namespace {
constexpr qint64 Unit = VokHardrank::ScoreUnit;

// Grade rows in "ord" order; ids 1..n unless given.
void setGrades(DataFixture& fixture, const QList<int>& hours, const QList<int>& ids = {})
{
    // Rows left in the table would count as further grades and shift the spans.
    fixture.exec(fixture.coreFile(), "delete from hardranks");
    for (int i = 0; i < hours.size(); ++i) {
        // Written in reverse so that only "ord" gives the order.
        const int n = hours.size() - 1 - i;
        // For hours {10, 20, 40} the first insert is n = 2: id 3, hours 40, ord 30; the last is id
        // 1, ord 10. A given ids list must be at least as long as hours.
        fixture.exec(fixture.coreFile(), "insert into hardranks (id, _id, hours, ord) values (?, ?, ?, ?)",
                     {ids.isEmpty() ? n + 1 : ids.at(n), DataFixture::newId(), hours.at(n), (n + 1) * 10});
    }
}

void setScore(DataFixture& fixture, qint64 score)
{
    fixture.exec(fixture.userFile(), "delete from allmemstats");
    fixture.exec(fixture.userFile(), "insert into allmemstats (id, _id, uid, ts0, score) values (1, ?, ?, 0, ?)",
                 {DataFixture::newId(), DataFixture::defaultUid(), score});
}
} // namespace

class TestVokHardrank : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this after each data row too, so no row sees the grades of the one before.
    void cleanup() { VokHardrank::destroyInstance(); }

    void gradeOfTheScore_data()
    {
        QTest::addColumn<QList<int>>("hours");
        QTest::addColumn<qint64>("score");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        const QList<int> example{10, 20, 40};
        // The worked example: grades 1, 2 and 3 span units 0-50, 51-150 and 151-350.
        QTest::newRow("below one unit") << example << Unit - 1 << 1 << 0;
        // The expectations follow from a grade of h hours being 5h units wide with minor steps of
        // h units: 37 / 10 gives step 3.
        QTest::newRow("37 units") << example << 37 * Unit << 1 << 3;
        QTest::newRow("37 units and change") << example << 37 * Unit + Unit - 1 << 1 << 3;
        QTest::newRow("50 units ends grade 1") << example << 50 * Unit << 1 << 5;
        QTest::newRow("51 units starts grade 2") << example << 51 * Unit << 2 << 0;
        // 120 units are 70 past the end of grade 1, and 70 / 20 gives step 3.
        QTest::newRow("120 units") << example << 120 * Unit << 2 << 3;
        QTest::newRow("350 units ends the last grade") << example << 350 * Unit << 3 << 5;
        QTest::newRow("400 units, beyond the last grade") << example << 400 * Unit << 3 << 5;
        QTest::newRow("score 0") << example << qint64(0) << 1 << 0;
        QTest::newRow("no grades, below one unit") << QList<int>() << Unit / 2 << 1 << 0;
        QTest::newRow("no grades, above one unit") << QList<int>() << 3 * Unit << 0 << 5;
        // A grade without width is passed over instead of divided by.
        QTest::newRow("zero-width grade, in grade 1") << QList<int>{10, 0, 40} << 20 * Unit << 1 << 2;
        // Grade 2 adds no units, so grade 3 starts after 50: (91 - 50) / 40 gives step 1.
        QTest::newRow("zero-width grade, past it") << QList<int>{10, 0, 40} << 91 * Unit << 3 << 1;
        QTest::newRow("zero-width last grade") << QList<int>{10, 0} << 60 * Unit << 2 << 5;
    }
    void gradeOfTheScore()
    {
        QFETCH(QList<int>, hours);
        QFETCH(qint64, score);
        QFETCH(int, major);
        QFETCH(int, minor);
        DataFixture fixture;
        setGrades(fixture, hours);
        setScore(fixture, score);
        // Starts at a value no case expects, so a minor step that was never written cannot pass as
        // 0.
        int gotMinor = -1;
        QCOMPARE(VokHardrank::instance()->rankOfCurrentUser(&gotMinor), major);
        QCOMPARE(gotMinor, minor);
    }

    void userWithoutStatisticsIsAtTheStart()
    {
        DataFixture fixture;
        setGrades(fixture, {10, 20});
        int minor = -1;
        QCOMPARE(VokHardrank::instance()->rankOfCurrentUser(&minor), 1);
        QCOMPARE(minor, 0);
    }

    void gradesOutOfSequenceAreDropped()
    {
        DataFixture fixture;
        setGrades(fixture, {1, 1, 1}, {1, 2, 4});
        setScore(fixture, 100 * Unit);
        // Has to be announced before the grades load; QtTest also fails the test if the warning
        // never comes.
        QTest::ignoreMessage(QtWarningMsg, "hardranks data error!");
        int minor = -1;
        // Only two grades load: 100 units are beyond both.
        QCOMPARE(VokHardrank::instance()->rankOfCurrentUser(&minor), 2);
        QCOMPARE(minor, 5);
    }

    void serverRowsReloadTheGradesWithTheirNumbers()
    {
        DataFixture fixture;
        setGrades(fixture, {10});
        setScore(fixture, 120 * Unit);
        VokHardrank* rank = VokHardrank::instance();
        int minor = -1;
        QCOMPARE(rank->rankOfCurrentUser(&minor), 1);
        QCOMPARE(minor, 5);
        // The reply lists grade 3 before grade 2; the grade number is the
        // server's id, not the order of arrival.
        const QString first = fixture.scalar(fixture.coreFile(), "select _id from hardranks").toString();
        const QVariantList rows{
            QVariantMap{{"_id", QVariantMap{{"$id", DataFixture::newId()}}}, {"id", 3}, {"hours", 40}, {"ord", 3}},
            QVariantMap{{"_id", QVariantMap{{"$id", DataFixture::newId()}}}, {"id", 2}, {"hours", 20}, {"ord", 2}},
            QVariantMap{{"_id", QVariantMap{{"$id", first}}}, {"id", 1}, {"hours", 10}, {"ord", 1}}};
        // The third row carries the stored _id and so updates that row, which is why the count
        // below is 3 and not 4.
        QCOMPARE(rank->update(rows), 0);
        QCOMPARE(fixture.scalar(fixture.coreFile(), "select count(*) from hardranks").toInt(), 3);
        // The same object answers with the new grades, without destroyInstance(): 120 units now
        // fall in grade 2.
        QCOMPARE(rank->rankOfCurrentUser(&minor), 2);
        QCOMPARE(minor, 3);
    }
};

VOK_TEST_MAIN_CORE(TestVokHardrank)
#include "tst_vokhardrank.moc"
