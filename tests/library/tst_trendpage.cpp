// The "Learn history" page and its plot over fixture statistics: the marked
// choices, what is stored per user, the keys, and the curves and scales the
// plot draws from the statistics tables.

#include <ctime>
#include <memory>

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_scale_div.h>

#include "apppref.h"
#include "chartfixture.h"
#include "fakeclock.h"
#include "fixturedata.h"
#include "tovdatescaledraw.h"
#include "tovqwtplot.h"
#include "vokchangekbasemenu.h"
#include "vokchartsloader.h"
#include "vokkbases.h"
#include "vokmemstat.h"
#include "vokneutralframeworkhost.h"
#include "voksheetmanager.h"
#include "voktest.h"
#include "voktrendpatternsheet.h"
#include "voktrendstatistics.h"
#include "zoomer.h"

using VokTest::DataFixture;

namespace {
// The order is that of the period numbers, 0 for day to 5 for twoYear. marked() also reports in
// this order, with the measure last, and the expected lists in the tests depend on it.
const QStringList PeriodNames{"day", "week", "month", "halfYear", "year", "twoYear"};

// 2023-11-15 10:30 UTC, a Wednesday.
const uint Now = 1700044200;

// A curve that is switched off exists but belongs to no plot. A null curve counts as not attached
// too.
bool isAttached(const QwtPlotCurve* curve)
{
    return curve && curve->plot() != nullptr;
}

// A null curve gives an empty list. Callers that read a point with value(6) then get 0.0, the same
// as for a curve without data.
QVector<double> yValues(const QwtPlotCurve* curve)
{
    QVector<double> values;
    for (size_t i = 0; curve && i < curve->dataSize(); ++i)
        values << curve->sample(int(i)).y();
    return values;
}

// The page's curve of the learned, reviewed or finished items; null while
// the chart does not draw it.
const QwtPlotCurve* pageCurve(VokTrendPatternSheet& page, const char* title)
{
    return VokTest::chartCurve(page.plot()->widget(), QString::fromLatin1(title));
}

// A key that was never set or has been removed gives an invalid value, which is how the tests tell
// that nothing was stored.
QVariant stored(const QString& key)
{
    return AppPref::instance()->value(key);
}
} // namespace

// Each test gets its own clock, data and cleared settings from init, so the tests do not depend on
// each other's order. Most build a page or plot, add records around Now and compare what the
// curves, axes and settings then hold.
class TestTrendPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<DataFixture> m_fixture;
    // The name the user table gives the current user.
    struct UserName : VokNeutralFrameworkHost
    {
        QString name;
        QString userName(const QString&) override { return name; }
    } m_user;
    // Another name for the host's own field: setting it changes the user that the page and the
    // statistics see from the next lookup on.
    QString& m_userName = m_user.name;
    // Has to stay below m_user. Members are made in the order they are declared and destroyed in
    // reverse, so the host exists before it is installed and outlives the installation.
    VokFrameworkHost::ScopedInstall m_installed{&m_user};
    // What a plot made by a test reads, as the page's does.
    VokTrendStatistics m_statistics;

    // Stores one record under the start of the period that holds the given time, so any moment of
    // a day will do for a daily record. A failed store returns from this helper and marks the test
    // as failed, but the test goes on.
    void addStat(int kind, uint time, int kbiid, int seconds, int learned, int reviewed, int finished)
    {
        VokStatValues values;
        values.time = seconds;
        values.newCount = learned;
        values.rvw = reviewed;
        values.fin = finished;
        QVERIFY(VokMemStat::instance()->updateStatRecord(DataFixture::defaultUid(), kind,
                                                         VokMemStat::periodStart(kind, time), kbiid, values));
    }

    // QVERIFY cannot be used in a function that returns a value, so a missing button ends the
    // whole run with its name instead of giving the caller a null pointer.
    QPushButton* button(QWidget* page, const QString& name)
    {
        auto* found = page->findChild<QPushButton*>(name);
        if (!found)
            qFatal("no button %s", qPrintable(name));
        return found;
    }

    // The names of the period and measure buttons marked as chosen.
    QStringList marked(QWidget* page)
    {
        // The page marks a choice by making its button the default one. A correct page gives two
        // names, one period and one measure; a third name would mean that an old mark was not
        // taken away.
        QStringList names;
        for (const QString& name : PeriodNames + QStringList{"timer", "count"}) {
            if (button(page, name)->isDefault())
                names << name;
        }
        return names;
    }

private slots:
    void initTestCase()
    {
        // Day starts and date texts depend on the time zone and the locale. With both fixed, a
        // daily period starts at midnight UTC on every machine; tzset makes the C library take up
        // the changed variable.
        qputenv("TZ", "UTC");
        tzset();
        QLocale::setDefault(QLocale::c());
    }

    void init()
    {
        // The clock comes first, so that everything made after it already sees Now as the present.
        // Two kbases are added because some tests switch between them or check that they are kept
        // apart.
        m_clock.reset(new FakeClock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC)));
        m_fixture.reset(new DataFixture);
        m_fixture->addKbase(1, 1, 1);
        m_fixture->addKbase(2, 1, 1);
        m_userName.clear();
        // The settings store outlives a test: every test starts without choices.
        for (const QString name : {"", "ann", "bob"}) {
            for (const char* suffix : {"_trend_pattern_time_index", "_trend_pattern_setting_index", "_trend_legend0",
                                       "_trend_legend1", "_trend_legend2"})
                AppPref::instance()->remove(name + suffix);
        }
    }

    void cleanup()
    {
        // Taken down in the reverse order of init, so the fixture never runs on the real clock.
        m_fixture.reset();
        m_clock.reset();
    }

    void cleanupTestCase() { VokSheetManager::destroyInstance(); }

    void firstUseMarksWeekAndCount()
    {
        VokTrendPatternSheet page;
        page.setKbase(1);
        QVERIFY2(page.plot(), qPrintable(VokChartsLoader::errorString()));
        QCOMPARE(marked(&page), (QStringList{"week", "count"}));
        // The page itself is never shown here, so isVisible would be false for all its children.
        // isVisibleTo asks whether the frame would show if the page did.
        QVERIFY(page.findChild<QFrame*>("vokTrendLegendFrame")->isVisibleTo(&page));
        for (const char* name : {"showNew", "showReview", "showFinish"})
            QVERIFY2(button(&page, name)->isChecked(), name);
        QCOMPARE(page.plot()->period(), int(TovQwtPlot::WeekPeriod));
        QCOMPARE(page.plot()->mode(), int(TovQwtPlot::CountMode));
        QCOMPARE(page.plot()->kbaseIid(), 1);
        QCOMPARE(page.title(), QStringLiteral("Learn history"));
        QVERIFY(!page.toolBarWidget()->isVisibleTo(&page));
    }

    void timeHidesTheLegendAndIsStoredOnce()
    {
        VokTrendPatternSheet page;
        page.setKbase(1);
        QTest::mouseClick(button(&page, "timer"), Qt::LeftButton);
        QCOMPARE(stored(VokTrendPatternSheet::measureKey()).toString(), QStringLiteral("0"));
        QCOMPARE(marked(&page), (QStringList{"week", "timer"}));
        QVERIFY(!page.findChild<QFrame*>("vokTrendLegendFrame")->isVisibleTo(&page));
        QCOMPARE(page.plot()->mode(), int(TovQwtPlot::TimeMode));

        // A second click on the chosen measure neither stores nor draws.
        AppPref::instance()->remove(VokTrendPatternSheet::measureKey());
        QTest::mouseClick(button(&page, "timer"), Qt::LeftButton);
        QVERIFY(!stored(VokTrendPatternSheet::measureKey()).isValid());

        QTest::mouseClick(button(&page, "count"), Qt::LeftButton);
        QCOMPARE(stored(VokTrendPatternSheet::measureKey()).toString(), QStringLiteral("1"));
        QVERIFY(page.findChild<QFrame*>("vokTrendLegendFrame")->isVisibleTo(&page));
    }

    void theChosenPeriodRedraws()
    {
        VokTrendPatternSheet page;
        page.setKbase(1);
        // The record is added after the page has drawn, so the curve still shows nothing for
        // today, point 6 of the week. The click on the week button makes the page read the
        // statistics again.
        addStat(2, Now, 1, 600, 4, 0, 0);
        QCOMPARE(yValues(pageCurve(page, "learned")).value(6), 0.0);
        AppPref::instance()->remove(VokTrendPatternSheet::periodKey());
        // Week is already the chosen period, yet the click stores it and draws anew. This differs
        // from the measure buttons, where a click on the chosen one does nothing.
        QTest::mouseClick(button(&page, "week"), Qt::LeftButton);
        QCOMPARE(stored(VokTrendPatternSheet::periodKey()).toString(), QStringLiteral("1"));
        QCOMPARE(yValues(pageCurve(page, "learned")).value(6), 4.0);

        QTest::mouseClick(button(&page, "halfYear"), Qt::LeftButton);
        QCOMPARE(marked(&page), (QStringList{"halfYear", "count"}));
        QCOMPARE(stored(VokTrendPatternSheet::periodKey()).toString(), QStringLiteral("3"));
        QCOMPARE(page.plot()->period(), int(TovQwtPlot::HalfYearPeriod));
    }

    void onlyARealOtherKbaseIsTaken()
    {
        VokTrendPatternSheet page;
        page.setKbase(1);
        // The 9 learned items belong to kbase 2 alone, so finding them in the curve later proves
        // that the plot was drawn again for the other kbase and not just renumbered.
        addStat(2, Now, 2, 60, 9, 0, 0);
        // Zero and negative ids are no kbase, so both calls have to leave the page and its plot on
        // kbase 1.
        page.onKbaseChanged(0);
        QCOMPARE(page.kbaseId(), 1);
        QCOMPARE(page.plot()->kbaseIid(), 1);
        page.onKbaseChanged(-3);
        QCOMPARE(page.kbaseId(), 1);
        // The user picks the other kbase from the menu at the top.
        auto* chooser = page.findChild<VokChangeKbaseMenu*>("changeKbaseMenu");
        QVERIFY(chooser);
        // The menu is not opened in this test, so the signal that comes before opening is sent by
        // hand to let it fill its entries.
        emit chooser->menu()->aboutToShow();
        QAction* second = nullptr;
        for (QAction* action : chooser->menu()->actions()) {
            if (action->data().toInt() == 2)
                second = action;
        }
        QVERIFY2(second, "the menu offers no other kbase");
        second->trigger();
        QCOMPARE(page.kbaseId(), 2);
        QCOMPARE(page.plot()->kbaseIid(), 2);
        QCOMPARE(yValues(pageCurve(page, "learned")).value(6), 9.0);
        QCOMPARE(chooser->findChild<QLabel*>("menuTitle")->text(), QStringLiteral("kbase 2"));
    }

    void anArrowKeyAppliesTheFocusedButton()
    {
        QWidget window;
        window.resize(700, 520);
        auto* page = new VokTrendPatternSheet(&window);
        page->setGeometry(window.rect());
        window.show();
        // Keyboard focus needs an active window, so an exposed one would not be enough for the
        // focus checks below.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        page->setKbase(1);

        QPushButton* month = button(page, "month");
        month->setFocus();
        QTRY_VERIFY(month->hasFocus());
        // The page takes the button that had the focus when the key went down, not the one the key
        // moves to. Right on month therefore chooses period 2, while the focus ends on halfYear.
        QTest::keyClick(month, Qt::Key_Right);
        QCOMPARE(page->periodIndex(), 2);
        QCOMPARE(stored(VokTrendPatternSheet::periodKey()).toString(), QStringLiteral("2"));
        // The button moved the focus on after the page took its choice.
        QVERIFY(button(page, "halfYear")->hasFocus());
        // Left now chooses halfYear, period 3, by the same rule.
        QTest::keyClick(button(page, "halfYear"), Qt::Key_Left);
        QCOMPARE(page->periodIndex(), 3);
        QCOMPARE(page->plot()->period(), 3);

        QPushButton* timer = button(page, "timer");
        timer->setFocus();
        QTRY_VERIFY(timer->hasFocus());
        QTest::keyClick(timer, Qt::Key_Right);
        QCOMPARE(page->measureIndex(), 0);
        QCOMPARE(page->plot()->mode(), int(TovQwtPlot::TimeMode));

        // Other keys choose nothing.
        QPushButton* year = button(page, "year");
        // The focus is set again before each try, because the key before it may have moved it to
        // another button.
        year->setFocus();
        QTRY_VERIFY(year->hasFocus());
        QTest::keyClick(year, Qt::Key_Up);
        QCOMPARE(page->periodIndex(), 3);

        // A right click takes the choice of the focused button too.
        year->setFocus();
        QTRY_VERIFY(year->hasFocus());
        // The click lands in the page's lower left corner, away from the focused button, so the
        // choice of year, period 4, comes from the focus and not from the place clicked.
        QTest::mouseClick(page, Qt::RightButton, {}, QPoint(5, page->height() - 5));
        QCOMPARE(page->periodIndex(), 4);
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(5, page->height() - 5));
        QCOMPARE(page->periodIndex(), 4);
    }

    void choicesAreKeptUnderTheUsersName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("no user name: bare keys") << "" << "";
        QTest::newRow("a user's name") << "ann" << "ann";
    }
    void choicesAreKeptUnderTheUsersName()
    {
        QFETCH(QString, name);
        QFETCH(QString, prefix);
        m_userName = name;
        // The user name is put straight in front of the key, with nothing between. Without a name
        // the key begins with the underscore.
        QCOMPARE(VokTrendPatternSheet::periodKey(), prefix + "_trend_pattern_time_index");
        QCOMPARE(VokTrendPatternSheet::measureKey(), prefix + "_trend_pattern_setting_index");
        QCOMPARE(VokTrendStatistics::legendKey(2), prefix + "_trend_legend2");
        AppPref::instance()->setValue(prefix + "_trend_pattern_time_index", "4");
        AppPref::instance()->setValue(prefix + "_trend_pattern_setting_index", "0");
        // A second user's choice is stored beside the first. It must not show in the first check,
        // and becomes the expected period once that user is signed in.
        AppPref::instance()->setValue("bob_trend_pattern_time_index", "0");
        VokTrendPatternSheet page;
        page.setKbase(1);
        QCOMPARE(marked(&page), (QStringList{"year", "timer"}));

        // Another user signed in meanwhile: that user's choices, and defaults
        // for what is missing or out of range.
        m_userName = "bob";
        AppPref::instance()->setValue("bob_trend_pattern_setting_index", "9");
        // The kbase is the same as before, but the call has to read the choices again under the
        // new name. Period 0 is stored and gives day; measure 9 does not exist, so count is
        // marked.
        page.setKbase(1);
        QCOMPARE(marked(&page), (QStringList{"day", "count"}));
    }

    void countsAreDrawnFromTheStatistics()
    {
        addStat(2, Now, 1, 1800, 12, 30, 2);
        // Two days back is point 4 of the week, since today is point 6. The record of kbase 2 for
        // the same day has 99 everywhere, so a plot that mixed the kbases would show it at once.
        addStat(2, Now - 2 * 86400, 1, 600, 5, 0, 1);
        addStat(2, Now - 2 * 86400, 2, 600, 99, 99, 99);
        TovQwtPlot plot(&m_statistics);
        plot.setup(TovQwtPlot::WeekPeriod, TovQwtPlot::CountMode, 1);
        QCOMPARE(yValues(plot.curve(TovQwtPlot::LearnedCurve)), (QVector<double>{0, 0, 0, 0, 5, 0, 12}));
        QCOMPARE(yValues(plot.curve(TovQwtPlot::ReviewedCurve)), (QVector<double>{0, 0, 0, 0, 0, 0, 30}));
        QCOMPARE(yValues(plot.curve(TovQwtPlot::FinishedCurve)), (QVector<double>{0, 0, 0, 0, 1, 0, 2}));
        QVERIFY(!isAttached(plot.curve(TovQwtPlot::TimeCurve)));
        // Seven points with today as the last one start six days before today's midnight.
        QCOMPARE(plot.startTime(), VokMemStat::periodStart(2, Now) - 6 * 86400);
        // 1 + 1.1 × 30 above the largest count, no minor ticks.
        QCOMPARE(plot.axisScaleDiv(QwtPlot::yLeft).interval(), QwtInterval(0, 34));
        QVERIFY(plot.axisScaleDiv(QwtPlot::yLeft).ticks(QwtScaleDiv::MinorTick).isEmpty());
        QCOMPARE(plot.axisTitle(QwtPlot::yLeft).text(), QString());
        QCOMPARE(plot.axisScaleDiv(QwtPlot::xBottom).ticks(QwtScaleDiv::MajorTick),
                 (QList<double>{0, 1, 2, 3, 4, 5, 6}));
        QVERIFY(dynamic_cast<const WeekScaleDraw*>(plot.axisScaleDraw(QwtPlot::xBottom)));
        // The tracker has the same numbers.
        QCOMPARE(plot.zoomer()->trackerData().reviewed, (QVector<double>{0, 0, 0, 0, 0, 0, 30}));
        // The curves may be drawn in minutes or hours, but the tracker keeps the time in seconds.
        QCOMPARE(plot.zoomer()->trackerData().rawTimes.value(6), 1800.0);
    }

    void timeIsDrawnInMinutesOrHours_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<double>("largest");
        QTest::addColumn<QString>("title");
        QTest::addColumn<double>("top");
        // The top of the axis is 1 plus 1.1 times the largest value, cut to a whole number. For 45
        // minutes that is 50.5 and so 50, and for 1.5 hours 2.65 and so 2.
        QTest::newRow("a day in minutes") << 0 << 1800 << 30.0 << "Unit: Minute" << 34.0;
        QTest::newRow("a month in minutes") << 2 << 2700 << 45.0 << "Unit: Minute" << 50.0;
        QTest::newRow("half a year in hours") << 3 << 5400 << 1.5 << "Unit: Hours" << 2.0;
        QTest::newRow("two years in hours") << 5 << 5400 << 1.5 << "Unit: Hours" << 2.0;
    }
    void timeIsDrawnInMinutesOrHours()
    {
        QFETCH(int, period);
        QFETCH(int, seconds);
        QFETCH(double, largest);
        QFETCH(QString, title);
        QFETCH(double, top);
        // The kind of record each period is drawn from, by period number: 1 for the day, 2 for
        // week and month, 3 for half a year, and 4 for one and two years. A record of the wrong
        // kind would leave the curve without the expected value.
        const int kinds[] = {1, 2, 2, 3, 4, 4};
        addStat(kinds[period], Now, 1, seconds, 1, 1, 1);
        TovQwtPlot plot(&m_statistics);
        plot.setup(period, TovQwtPlot::TimeMode, 1);
        const QwtPlotCurve* time = plot.curve(TovQwtPlot::TimeCurve);
        QVERIFY(isAttached(time));
        // Time mode draws the time curve alone, although the record has a count of 1 for each of
        // the other three.
        for (int c = TovQwtPlot::LearnedCurve; c <= TovQwtPlot::FinishedCurve; ++c)
            QVERIFY(!isAttached(plot.curve(TovQwtPlot::Curve(c))));
        // Today is the last point of every period.
        QCOMPARE(int(time->dataSize()), plot.pointCount());
        QCOMPARE(yValues(time).last(), largest);
        QCOMPARE(plot.axisTitle(QwtPlot::yLeft).text(), title);
        QCOMPARE(plot.axisScaleDiv(QwtPlot::yLeft).interval(), QwtInterval(0, top));
        QCOMPARE(plot.zoomer()->trackerData().rawTimes.last(), double(seconds));
    }

    void withoutStatisticsTheAxesStillShow()
    {
        TovQwtPlot plot(&m_statistics);
        plot.setup(TovQwtPlot::YearPeriod, TovQwtPlot::TimeMode, 1);
        // With nothing to draw the largest value is 0, and the axis goes up to 3 rather than to 1.
        // The year keeps its twelve places, 0 to 11, though its curve has no points.
        QCOMPARE(plot.axisScaleDiv(QwtPlot::yLeft).interval(), QwtInterval(0, 3));
        QCOMPARE(plot.axisScaleDiv(QwtPlot::yLeft).ticks(QwtScaleDiv::MajorTick), (QList<double>{0, 1, 2, 3}));
        QCOMPARE(plot.axisScaleDiv(QwtPlot::xBottom).interval(), QwtInterval(0, 11));
        QCOMPARE(int(plot.curve(TovQwtPlot::TimeCurve)->dataSize()), 0);
    }

    void narrowPlotsLabelFewerTicks()
    {
        TovQwtPlot plot(&m_statistics);
        plot.resize(900, 400);
        plot.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plot));
        plot.setup(TovQwtPlot::MonthPeriod, TovQwtPlot::CountMode, 1);
        // Fetched after setup, because setup gives the axis the scale draw that fits the period.
        // The same object is read after each resize below.
        auto* draw = dynamic_cast<const TovDateScaleDraw*>(plot.axisScaleDraw(QwtPlot::xBottom));
        QVERIFY(draw);
        QCOMPARE(draw->labelEvery(), 2);
        plot.resize(260, 400);
        // The new spacing is waited for, as it follows once the resize has been handled. It has to
        // grow from 2 but stay even.
        QTRY_VERIFY(draw->labelEvery() > 2);
        QVERIFY(draw->labelEvery() % 2 == 0);
        plot.resize(900, 400);
        QTRY_COMPARE(draw->labelEvery(), 2);
    }

    void legendSwitchesAreKeptAndRedrawn()
    {
        addStat(2, Now, 1, 60, 3, 4, 5);
        TovQwtPlot plot(&m_statistics);
        plot.setup(TovQwtPlot::WeekPeriod, TovQwtPlot::CountMode, 1);
        // Switch 1 belongs to the reviewed curve; the curves on either side of it have to stay
        // attached.
        plot.setLegendOn(1, false);
        QVERIFY(!plot.isLegendOn(1));
        QCOMPARE(stored(VokTrendStatistics::legendKey(1)).toBool(), false);
        QVERIFY(isAttached(plot.curve(TovQwtPlot::LearnedCurve)));
        QVERIFY(!isAttached(plot.curve(TovQwtPlot::ReviewedCurve)));
        QVERIFY(isAttached(plot.curve(TovQwtPlot::FinishedCurve)));

        // Another plot (a later run) draws the same curves.
        TovQwtPlot later(&m_statistics);
        // No switch is set on this plot before the check, so the missing curve can come from the
        // stored setting alone.
        later.setup(TovQwtPlot::WeekPeriod, TovQwtPlot::CountMode, 1);
        QVERIFY(!isAttached(later.curve(TovQwtPlot::ReviewedCurve)));
        // All off: the axes stay, no curve.
        later.setLegendOn(0, false);
        later.setLegendOn(2, false);
        // There is no switch 7. The call must neither fail nor bring back a curve, which the loop
        // below confirms for all of them.
        later.setLegendOn(7, false);
        for (int c = 0; c < TovQwtPlot::CurveCount; ++c)
            QVERIFY(!isAttached(later.curve(TovQwtPlot::Curve(c))));
        QCOMPARE(later.axisScaleDiv(QwtPlot::xBottom).interval(), QwtInterval(0, 6));

        // The page's legend buttons follow the stored switches and set them.
        VokTrendPatternSheet page;
        // The stored switches are all off by now, so the click turns on the reviewed curve from a
        // state in which the page draws no curve at all.
        page.setKbase(1);
        QVERIFY(!button(&page, "showReview")->isChecked());
        QTest::mouseClick(button(&page, "showReview"), Qt::LeftButton);
        QVERIFY(page.isLegendOn(1));
        QVERIFY(isAttached(pageCurve(page, "reviewed")));
    }

    void repeatedSetupsKeepOneGrid()
    {
        TovQwtPlot plot(&m_statistics);
        // Runs through all periods, with the mode changing between 0 and 1 each time. The last
        // setup is that of two years, which the checks below expect.
        for (int period = 0; period < TovQwtPlot::PeriodCount; ++period)
            plot.setup(period, period % 2, 1);
        // The plot has to use its grid again in each setup; a setup that added a new one would
        // leave six here.
        QCOMPARE(plot.itemList(QwtPlotItem::Rtti_PlotGrid).size(), 1);
        QVERIFY(dynamic_cast<const TwoYearScaleDraw*>(plot.axisScaleDraw(QwtPlot::xBottom)));
        // Zooming out goes back to the last period's scales.
        QCOMPARE(plot.zoomer()->zoomBase().right(), 24.0);
    }
};

VOK_TEST_MAIN(TestTrendPage)
#include "tst_trendpage.moc"
