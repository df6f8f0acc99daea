// The statistics plot's texts and scales, without a plot: tick labels per
// period, tracker texts and durations, value axes and the period table.
// Run under UTC and the C locale, so dates and day names are fixed.

#include <ctime>

#include <QDateTime>
#include <QLocale>
#include <QtTest>

#include "tovdatescaledraw.h"
#include "tovqwtplot.h"
#include "voktest.h"
#include "voktrendstatistics.h"
#include "zoomer.h"

namespace {
// Seconds since the epoch for a whole hour given in UTC, in the unsigned type that the scale draws
// and the tracker take as their start. Leaving out the hour gives midnight.
uint utc(int y, int m, int d, int h = 0)
{
    return uint(QDateTime(QDate(y, m, d), QTime(h, 0), Qt::UTC).toSecsSinceEpoch());
}

// Fills in what a tracker text needs apart from its numbers. The series rawTimes, learned,
// reviewed and finished are not set here, so a test that wants values must add them before it asks
// for the text.
TrendTrackerData tracker(int mode, int period, uint start)
{
    TrendTrackerData data;
    data.mode = mode;
    data.period = period;
    data.start = start;
    data.words = Zoomer::trackerWords();
    return data;
}
} // namespace

// Qt Test runs the private slots in the order they are declared. A slot with a partner ending in
// _data runs once for each row of that partner, and QFETCH reads the row's columns by name and
// type, so both must match addColumn.
class TestTrendScales : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt Test calls initTestCase once, before the first test. tzset makes the C library read
        // the changed TZ, and the default locale reaches only QLocale objects built after this
        // call.
        qputenv("TZ", "UTC");
        tzset();
        QLocale::setDefault(QLocale::c());
    }

    void tickLabelsNameTheirPeriod_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<uint>("start");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("label");
        // The value of a tick counts units from the start: hours for period 0, days for 1 and 2,
        // weeks for 3, months for 4 and 5. From 10:00, the value 2.9 is cut to 2 and gives 12:00,
        // while 14 reaches 24:00 and so the next day's 00.
        const uint hour = utc(2023, 11, 14, 10);
        QTest::newRow("day: first hour") << 0 << hour << 0.0 << "11-14:10";
        QTest::newRow("day: a fraction is cut off") << 0 << hour << 2.9 << "11-14:12";
        QTest::newRow("day: past midnight") << 0 << hour << 14.0 << "11-15:00";
        QTest::newRow("week: Monday") << 1 << utc(2023, 11, 13) << 0.0 << "Monday";
        QTest::newRow("week: Sunday") << 1 << utc(2023, 11, 13) << 6.0 << "Sunday";
        QTest::newRow("month: first day") << 2 << utc(2023, 10, 15) << 0.0 << "23-10-15";
        // October 15 plus 16 days is October 31, and 14 more make November 14.
        QTest::newRow("month: over the month's end") << 2 << utc(2023, 10, 15) << 30.0 << "23-11-14";
        QTest::newRow("half year: a week") << 3 << utc(2023, 6, 26) << 0.0 << "23:26";
        QTest::newRow("half year: the last week") << 3 << utc(2023, 6, 26) << 26.0 << "23:52";
        // Weeks follow ISO 8601, where a week belongs to the year that holds its Thursday. June
        // 24, 2024 plus 27 weeks is Monday, December 30, whose Thursday is January 2, 2025, hence
        // week 1 of 2025. The label writes that year with four digits, unlike the other rows.
        QTest::newRow("half year: week 1 begun in December") << 3 << utc(2024, 6, 24) << 27.0 << "2025:1";
        QTest::newRow("half year: a week in January") << 3 << utc(2025, 1, 6) << 0.0 << "25:2";
        QTest::newRow("year: first month") << 4 << utc(2023, 1, 1) << 0.0 << "23-01";
        QTest::newRow("year: last month") << 4 << utc(2023, 1, 1) << 11.0 << "23-12";
        QTest::newRow("two years: over a year's end") << 5 << utc(2022, 11, 1) << 24.0 << "24-11";
    }
    void tickLabelsNameTheirPeriod()
    {
        QFETCH(int, period);
        QFETCH(uint, start);
        QFETCH(double, value);
        QFETCH(QString, label);
        QCOMPARE(TovDateScaleDraw::labelText(period, start, value), label);
        // The draw the plot sets for the period says the same.
        QCOMPARE(TovDateScaleDraw(period, TovQwtPlot::pointCount(period), start).label(value).text(), label);
    }

    // The stride is how many ticks share one label, so a label has stride times spacing pixels for
    // itself. The text height alone is not enough room: 18 pixels for a text of 16 already give
    // stride 2. For a text of 23 at spacing 12, two ticks offer 24, still too little, and three
    // offer 36. A spacing of 0 falls back to 1.
    void closeTicksShareTheirLabels_data()
    {
        QTest::addColumn<double>("spacing");
        QTest::addColumn<int>("textHeight");
        QTest::addColumn<int>("stride");
        QTest::newRow("wide: every tick") << 60.0 << 16 << 1;
        QTest::newRow("just enough room") << 24.0 << 16 << 1;
        QTest::newRow("close: every other tick") << 18.0 << 16 << 2;
        QTest::newRow("a large font: every third") << 12.0 << 23 << 3;
        QTest::newRow("no room measured yet") << 0.0 << 16 << 1;
    }
    void closeTicksShareTheirLabels()
    {
        QFETCH(double, spacing);
        QFETCH(int, textHeight);
        QFETCH(int, stride);
        QCOMPARE(TovQwtPlot::labelStride(spacing, textHeight), stride);
    }

    void aThinnedAxisLabelsFromItsFirstTick()
    {
        // The arguments are the 31 points of a month and the time of value 0. The argument of
        // setLabelEvery counts axis values, not ticks: with 4, the values 0 and 4 keep their dates
        // and 2 gets an empty text.
        MonthScaleDraw draw(31, utc(2023, 10, 15));
        draw.setLabelEvery(4);
        QCOMPARE(draw.label(0).text(), QStringLiteral("23-10-15"));
        QCOMPARE(draw.label(2).text(), QString());
        QCOMPARE(draw.label(4).text(), QStringLiteral("23-10-19"));
        // Zero lifts the thinning, so value 2 shows its date again.
        draw.setLabelEvery(0);
        QCOMPARE(draw.label(2).text(), QStringLiteral("23-10-17"));
    }

    void durationsShowTheirTwoLargestUnits_data()
    {
        QTest::addColumn<uint>("seconds");
        QTest::addColumn<QString>("text");
        // 90001 is 86400 + 3600 + 1: the day and the hour are shown and the second is dropped. The
        // second unit stays even when it is zero, as in 1Hour 0Minute, and below an hour the pair
        // is minutes and seconds.
        QTest::newRow("a day, an hour and a second") << 90001u << "1Day 1Hour";
        QTest::newRow("one second short of an hour") << 3599u << "59Minute 59Second";
        QTest::newRow("an hour") << 3600u << "1Hour 0Minute";
        QTest::newRow("nothing") << 0u << "0Minute 0Second";
        // 2592000 seconds are exactly 30 days, which count as 0 days, so just the added hour is
        // left.
        QTest::newRow("days counted within 30") << 2592000u + 3600u << "1Hour 0Minute";
    }
    void durationsShowTheirTwoLargestUnits()
    {
        QFETCH(uint, seconds);
        QFETCH(QString, text);
        QCOMPARE(Zoomer::durationText(seconds, Zoomer::trackerWords()), text);
    }

    // Mode 0 gives the learning time of a point, mode 1 its three counts, and mode -1 an empty
    // text. The position x is brought to a whole point first: 1.4 reads point 1, and -1.2 dates
    // point -1, not -2.
    void trackerTextsTellThePointUnderThePointer_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("period");
        QTest::addColumn<uint>("start");
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("text");
        const uint monday = utc(2023, 11, 13);
        QTest::newRow("time of a day") << 0 << 1 << monday << 1.4 << "23-11-14 Tuesday\nTime:1Day 1Hour";
        // The date is worked out even where the series has no point, and the time after the colon
        // stays empty.
        QTest::newRow("time left of the first point") << 0 << 1 << monday << -1.2 << "23-11-12 Sunday\nTime:";
        QTest::newRow("time of an hour") << 0 << 0 << utc(2023, 11, 14, 10) << 2.0 << "23-11-14 12:00\nTime:59Minute 59Second";
        QTest::newRow("counts of a month's day") << 1 << 2 << monday << 0.0
                                                 << "11-13 Monday\nLearn value: 3\nReview value: 2.5\nFinished Value: 0";
        QTest::newRow("counts of a week") << 1 << 3 << monday << 1.0
                                          << "2023Year The47Week\nLearn value: 12\nReview value: 40\nFinished Value: 1";
        // Point 11 lies past the three values set below, so each count is a dash. That keeps a
        // missing value apart from a real zero, as in Finished Value: 0 above.
        QTest::newRow("counts past the series") << 1 << 4 << utc(2023, 1, 1) << 11.0
                                                << "2023Year 12Month\nLearn value: -\nReview value: -\nFinished Value: -";
        QTest::newRow("counts left of the first point") << 1 << 5 << utc(2023, 1, 1) << -1.0
                                                        << "2022Year 12Month\nLearn value: -\nReview value: -\nFinished Value: -";
        QTest::newRow("week 1 begun in December") << 1 << 3 << utc(2024, 12, 30) << 0.0
                                                  << "2025Year The1Week\nLearn value: 3\nReview value: 2.5\nFinished Value: 0";
        QTest::newRow("no mode") << -1 << 1 << monday << 0.0 << "";
    }
    void trackerTextsTellThePointUnderThePointer()
    {
        QFETCH(int, mode);
        QFETCH(int, period);
        QFETCH(uint, start);
        QFETCH(double, x);
        QFETCH(QString, text);
        TrendTrackerData data = tracker(mode, period, start);
        // The rows read these by point number: x 1.4 finds 90001 seconds, x 2.0 finds 3599, and
        // week 1 finds 12, 40 and 1.
        data.rawTimes = {3599, 90001, 3599};
        data.learned = {3, 12, 0};
        data.reviewed = {2.5, 40, 0};
        data.finished = {0, 1, 0};
        QCOMPARE(Zoomer::trackerText(data, x), text);
    }

    void trackerShowsItsTextOnItsBackground()
    {
        // The plot takes the address of statistics, which is declared first and so outlives it.
        VokTrendStatistics statistics;
        TovQwtPlot plot(&statistics);
        TrendTrackerData data = tracker(1, 1, utc(2023, 11, 13));
        // With one series filled and two left empty, each line has to decide for itself between a
        // number and a dash.
        data.learned = {7};
        plot.zoomer()->setTrackerData(data);
        // Calling trackerTextF directly needs neither a shown window nor mouse events. The 0.3
        // falls on point 0, and the height 5 does not appear in the text.
        const QwtText text = plot.zoomer()->trackerTextF(QPointF(0.3, 5));
        QCOMPARE(text.text(), QStringLiteral("23-11-13 Monday\nLearn value: 7\nReview value: -\nFinished Value: -"));
        QCOMPARE(text.backgroundBrush().color(), QColor(160, 160, 164, 200));
    }

    // The top lies above the largest value, so the curve does not touch the frame. Up to 4 the
    // step is a fixed 1, which keeps fractions off the axis. For 4.6 and 10 the step is 0, which
    // lets Qwt choose its own. With nothing learned the axis still reaches 3, since a range from 0
    // to 0 could not be drawn.
    void valueAxesLeaveRoomAboveTheLargestValue_data()
    {
        QTest::addColumn<double>("largest");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("step");
        QTest::newRow("nothing learned") << 0.0 << 3.0 << 1.0;
        QTest::newRow("3: step 1") << 3.0 << 4.0 << 1.0;
        QTest::newRow("4: still step 1") << 4.0 << 5.0 << 1.0;
        QTest::newRow("half a minute") << 0.5 << 1.0 << 1.0;
        QTest::newRow("4.6: Qwt's steps") << 4.6 << 6.0 << 0.0;
        QTest::newRow("10: Qwt's steps") << 10.0 << 12.0 << 0.0;
    }
    void valueAxesLeaveRoomAboveTheLargestValue()
    {
        QFETCH(double, largest);
        QFETCH(double, top);
        QFETCH(double, step);
        const TovQwtPlot::ValueAxis axis = TovQwtPlot::valueAxis(largest);
        QCOMPARE(axis.top, top);
        QCOMPARE(axis.step, step);
    }

    void periodsHaveTheirPointsAndTicks_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<double>("lastTick");
        // Where ticks stand two points apart, an odd number of points puts the last point on a
        // tick: 25 points have 24 gaps, so 13 ticks from 0 to 24. The week and the year have a
        // tick on each point. In all rows the last tick is the number of points minus one.
        QTest::newRow("day: 25 hours") << 0 << 25 << 13 << 24.0;
        QTest::newRow("week: 7 days") << 1 << 7 << 7 << 6.0;
        QTest::newRow("month: 31 days") << 2 << 31 << 16 << 30.0;
        QTest::newRow("half year: 27 weeks") << 3 << 27 << 14 << 26.0;
        QTest::newRow("year: 12 months") << 4 << 12 << 12 << 11.0;
        QTest::newRow("two years: 25 months") << 5 << 25 << 13 << 24.0;
    }
    void periodsHaveTheirPointsAndTicks()
    {
        QFETCH(int, period);
        QFETCH(int, points);
        QFETCH(int, ticks);
        QFETCH(double, lastTick);
        QCOMPARE(TovQwtPlot::pointCount(period), points);
        const QList<double> values = TovQwtPlot::tickValues(period);
        QCOMPARE(values.size(), ticks);
        QCOMPARE(values.first(), 0.0);
        QCOMPARE(values.last(), lastTick);
    }
};

VOK_TEST_MAIN(TestTrendScales)
#include "tst_trendscales.moc"
