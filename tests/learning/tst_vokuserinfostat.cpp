/*
 * Builds the panel of learning figures on a data fixture and checks its texts, properties, signals
 * and visible parts. The children are found by object name, which makes those names part of what
 * the tests rely on. The panel reads its data while it is constructed, so grades, score and
 * edition values must be in place before that; later changes show after initPanel. Clicks on
 * labels and buttons are simulated and counted through signal spies, and the embedded chart is
 * reached through statView.
 */
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include "apppref.h"
#include "fakeclock.h"
#include "figurefixture.h"
#include "fixturedata.h"
#include "vokmemstat.h"
#include "vokremindercontroller.h"
#include "vokstatview.h"
#include "vokstatwidget.h"
#include "vokuserinfostat.h"
#include "vokworkerregistry.h"
#include "voktest.h"

using VokTest::DataFixture;

namespace {
// Scores are written as multiples of this. The qint64 type matters too: 120 * Unit then has
// exactly the type of its test data column, which Qt Test requires.
constexpr qint64 Unit = 7200;

// One row for each grade; id and order both start at 1, so {10, 20, 40} becomes grades 1 to 3 in
// the order of the list.
void grades(DataFixture& fixture, const QList<int>& hours)
{
    for (int i = 0; i < hours.size(); ++i)
        fixture.exec(fixture.coreFile(), "insert into hardranks (id, _id, hours, ord) values (?, ?, ?, ?)",
                     {i + 1, DataFixture::newId(), hours.at(i), i + 1});
}

// Writes the score of the default user under the fixed row id 1, so it is meant to be called once
// for a fixture.
void score(DataFixture& fixture, qint64 value)
{
    fixture.exec(fixture.userFile(), "insert into allmemstats (id, _id, uid, ts0, score) values (1, ?, ?, 0, ?)",
                 {DataFixture::newId(), DataFixture::defaultUid(), value});
}

// The result is null if the panel has no QLabel of that name. The callers use it directly, so the
// name must match.
QLabel* label(VokUserinfoStat& panel, const char* name)
{
    return panel.findChild<QLabel*>(QString::fromLatin1(name));
}

QToolButton* button(VokUserinfoStat& panel, const char* name)
{
    return panel.findChild<QToolButton*>(QString::fromLatin1(name));
}

} // namespace

// The user's learning figures: study times as text, rank and hard index,
// what each click reports, and the editions' differences.
class TestVokUserinfoStat : public QObject
{
    Q_OBJECT

private slots:
    void init() { VokTest::freshReminder(); }
    void cleanup() { VokReminderController::destroyInstance(); }

    // Detail 0 gives hours, 1 adds minutes and 2 adds seconds. Parts that are 0 are left out, and
    // what lies below the chosen detail is cut, not rounded: 7322 s is 2 hours and 122 s, shown as
    // 2 hours. Only the full form has a text for zero; 59 s in hours gives an empty text.
    void formatStudyTime_data()
    {
        QTest::addColumn<uint>("seconds");
        QTest::addColumn<int>("detail");
        QTest::addColumn<QString>("text");
        QTest::newRow("3725 s in full") << 3725u << 2 << "1 hour(s) 2 minute(s) 5 second(s)";
        QTest::newRow("65 s in full") << 65u << 2 << "1 minute(s) 5 second(s)";
        QTest::newRow("3605 s: no minutes") << 3605u << 2 << "1 hour(s) 5 second(s)";
        QTest::newRow("7322 s in hours") << 7322u << 0 << "2 hour(s)";
        QTest::newRow("0 s in full") << 0u << 2 << "0 second(s)";
        QTest::newRow("9 s in full") << 9u << 2 << "9 second(s)";
        QTest::newRow("59 s in hours: nothing") << 59u << 0 << "";
        QTest::newRow("3660 s in minutes") << 3660u << 1 << "1 hour(s) 1 minute(s)";
        QTest::newRow("600 s in minutes") << 600u << 1 << "10 minute(s)";
        QTest::newRow("3600 s in full") << 3600u << 2 << "1 hour(s)";
    }
    void formatStudyTime()
    {
        QFETCH(uint, seconds);
        QFETCH(int, detail);
        QFETCH(QString, text);
        QCOMPARE(VokUserinfoStat::formatStudyTime(seconds, detail), text);
    }

    // Today's time is shown down to the second, but the total only from a full hour on: 3599 still
    // gives the fixed sentence and 3600 the first real value. A zero reads "none" in both places.
    void studyTimes_data()
    {
        QTest::addColumn<int>("today");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("todayText");
        QTest::addColumn<QString>("totalText");
        QTest::newRow("nothing yet") << 0 << 0 << "none" << "none";
        QTest::newRow("under an hour in all") << 65 << 3599 << "1 minute(s) 5 second(s)" << "less than our hour.";
        QTest::newRow("one second in all") << 1 << 1 << "1 second(s)" << "less than our hour.";
        QTest::newRow("an hour in all") << 3725 << 3600 << "1 hour(s) 2 minute(s) 5 second(s)" << "1 hour(s)";
    }
    void studyTimes()
    {
        QFETCH(int, today);
        QFETCH(int, total);
        QFETCH(QString, todayText);
        QFETCH(QString, totalText);
        DataFixture fixture;
        VokUserinfoStat panel;
        // The two times are handed over directly, so no study records are needed in the fixture.
        panel.drawStudyTime(today, total);
        QCOMPARE(label(panel, "lbtimevalue")->text(), todayText);
        QCOMPARE(label(panel, "lbtotaltimevalue")->text(), totalText);
    }

    void rankAndHardIndex_data()
    {
        QTest::addColumn<qint64>("userScore");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::newRow("no score: the start of grade 1") << qint64(0) << 1 << 0;
        QTest::newRow("120 units: grade 2, step 3") << 120 * Unit << 2 << 3;
    }
    void rankAndHardIndex()
    {
        QFETCH(qint64, userScore);
        QFETCH(int, major);
        QFETCH(int, minor);
        DataFixture fixture;
        // The fixed time is the same instant that periodStart gets below, so the record written
        // there falls into the panel's current day.
        FakeClock clock(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        grades(fixture, {10, 20, 40});
        // A score of 0 writes no row at all, so the first case covers a user without a record.
        if (userScore)
            score(fixture, userScore);
        VokUserinfoStat panel;
        QLabel* rankMajor = label(panel, "lbhardrank_major");
        QLabel* rankMinor = label(panel, "lbhardrank_minor");
        // The skin draws the grade from the properties; no text is left.
        QCOMPARE(rankMajor->property("hardrank_major").toInt(), major);
        QCOMPARE(rankMinor->property("hardrank_minor").toInt(), minor);
        QVERIFY(rankMajor->text().isEmpty());
        QVERIFY(rankMinor->text().isEmpty());
        QCOMPARE(label(panel, "lbhardindex")->text(), QString("35.0"));
        // Four hours today: 35 + 2 x sqrt(4).
        VokMemStat::instance()->updateStatRecord(DataFixture::defaultUid(), 2,
                                                 VokMemStat::periodStart(2, 1700000000), 0,
                                                 VokStatValues{4 * 3600, 0, 0, 0, 0});
        // The panel shows the new record only after it has read its data again: 35 + 2 x 2 = 39.
        panel.initPanel();
        QCOMPARE(label(panel, "lbhardindex")->text(), QString("39.0"));
    }

    void clicksBecomeSignals()
    {
        DataFixture fixture;
        VokUserinfoStat panel;
        QCOMPARE(panel.objectName(), QString("userinfostatfm"));
        QCOMPARE(label(panel, "lbLogo")->text(), AppPref::instance()->appName());
        QSignalSpy about(&panel, &VokUserinfoStat::about);
        QSignalSpy share(&panel, &VokUserinfoStat::share);
        QSignalSpy trend(&panel, &VokUserinfoStat::showTrendDialog);
        QSignalSpy toplist(&panel, &VokUserinfoStat::hardIndexClicked);
        QSignalSpy rank(&panel, &VokUserinfoStat::rankClicked);
        QTest::mouseClick(label(panel, "lbLogo"), Qt::LeftButton);
        button(panel, "aboutButton")->click();
        button(panel, "shareButton")->click();
        QTest::mouseClick(label(panel, "lbhardindex"), Qt::LeftButton);
        QTest::mouseClick(label(panel, "lbhardindextip"), Qt::LeftButton);
        button(panel, "toplistButton")->click();
        QTest::mouseClick(label(panel, "lbtimevalue"), Qt::LeftButton);
        button(panel, "trendPatternButton_2")->click();
        // The chart's own signal is emitted by hand; the panel has to pass it on with its
        // arguments unchanged in place, the rank 4 being the third.
        emit panel.statView()->rankClicked(QString(), 1, 4, 9);
        // Several targets share a signal. The logo and the about button make 2, the hard index,
        // its tip and the toplist button make 3, and today's time and the trend button make 2.
        QCOMPARE(about.count(), 2);
        QCOMPARE(share.count(), 1);
        QCOMPARE(toplist.count(), 3);
        QCOMPARE(toplist.at(0), (QVariantList{QString("memstat/toplist"), QString("toplist")}));
        QCOMPARE(trend.count(), 2);
        QCOMPARE(rank.count(), 1);
        QCOMPARE(rank.at(0).at(2).toInt(), 4);
        // The kbase of the statistics and its reset for another user.
        QCOMPARE(panel.statKbaseId(), panel.statView()->kbaseId());
        panel.resetStatKbase();
        // After the reset the id is 0, no longer the kbase of the chart.
        QCOMPARE(panel.statKbaseId(), 0);
    }

    // An empty key leaves the edition as the fixture makes it. Otherwise one value is changed, and
    // the row lists the buttons to be shown and hidden and whether the hard index, today's time
    // and the statistics are available.
    void editions_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<bool>("hardIndexOpens");
        QTest::addColumn<bool>("todayOpens");
        QTest::addColumn<bool>("statistics");
        QTest::newRow("full edition") << QString() << QString()
                                      << QStringList{"trendPatternButton_2", "shareButton", "toplistButton"}
                                      << QStringList{"trendPatternButton"} << true << true << true;
        QTest::newRow("Japanese edition") << "app_key" << "vok-jp" << QStringList{"trendPatternButton"}
                                          << QStringList{"trendPatternButton_2", "shareButton", "toplistButton"}
                                          << false << true << true;
        QTest::newRow("simplified application") << "simplifiedApp" << "true"
                                                << QStringList{"shareButton", "toplistButton"}
                                                << QStringList{"trendPatternButton", "trendPatternButton_2"} << true
                                                << false << false;
    }
    void editions()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        QFETCH(bool, hardIndexOpens);
        QFETCH(bool, todayOpens);
        QFETCH(bool, statistics);
        // The value is written through the fixture's hook into the directory it passes in, so the
        // edition is settled before the panel is built.
        DataFixture fixture(DataFixture::defaultUid(), true, QString(), [key, value](const QString& dir) {
            if (!key.isEmpty())
                VokTest::setEditionValue(dir, key, value);
        });
        VokUserinfoStat panel;
        panel.resize(600, 360);
        // isVisible is true only if the parents are shown as well, so the panel has to be on
        // screen before the buttons are checked.
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        for (const QString& name : shown)
            QVERIFY2(panel.findChild<QToolButton*>(name)->isVisible(), qPrintable(name));
        for (const QString& name : hidden)
            QVERIFY2(!panel.findChild<QToolButton*>(name)->isVisible(), qPrintable(name));
        QSignalSpy toplist(&panel, &VokUserinfoStat::hardIndexClicked);
        QSignalSpy trend(&panel, &VokUserinfoStat::showTrendDialog);
        // Both labels are clicked in every edition; where a function is off, the click must simply
        // emit nothing, and the cursor must not promise a link.
        QTest::mouseClick(label(panel, "lbhardindex"), Qt::LeftButton);
        QTest::mouseClick(label(panel, "lbtodaystudytime"), Qt::LeftButton);
        QCOMPARE(toplist.count(), hardIndexOpens ? 1 : 0);
        QCOMPARE(trend.count(), todayOpens ? 1 : 0);
        QCOMPARE(label(panel, "lbhardindex")->cursor().shape(),
                 hardIndexOpens ? Qt::PointingHandCursor : Qt::ArrowCursor);
        QCOMPARE(panel.statView()->isVisible(), statistics);
        // Without the statistics the figures take the whole width.
        auto* frame = panel.findChild<QFrame*>("learninfofm");
        QCOMPARE(frame->property("simplifiedApp").toBool(), !statistics);
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        auto* grid = qobject_cast<QGridLayout*>(panel.layout());
        // The grid returns the position through its four pointers. Only the column span is of
        // interest: 1 beside the statistics, 2 when they are hidden and the frame takes over their
        // column.
        grid->getItemPosition(grid->indexOf(frame), &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(columnSpan, statistics ? 1 : 2);
    }
};

VOK_TEST_MAIN(TestVokUserinfoStat)
#include "tst_vokuserinfostat.moc"
