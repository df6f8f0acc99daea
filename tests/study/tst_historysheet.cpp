// The history page: the plotted order of the records, the axes they get and
// the date labels under them.

#include <ctime>

#include <QDateTime>
#include <QToolBar>
#include <QtTest>

#include <qwt_plot_curve.h>
#include <qwt_plot_textlabel.h>
#include <qwt_scale_div.h>

#include "chartfixture.h"
#include "historydraw.h"
#include "historysheet.h"
#include "vokhistoryplot.h"
#include "voksheetmanager.h"
#include "voktest.h"

using Records = HistorySheet::Records;

namespace {
// Noon in UTC, as the seconds since 1970 that a record carries. Midday keeps the date clear of the
// edges of the day.
uint day(int y, int m, int d)
{
    return uint(QDateTime(QDate(y, m, d), QTime(12, 0), Qt::UTC).toSecsSinceEpoch());
}

// The curve the page's chart draws.
const QwtPlotCurve* historyCurve(HistorySheet* sheet)
{
    // A missing curve ends the whole program: QVERIFY returns without a value, so it cannot be
    // used in a function that returns one.
    const QwtPlotCurve* curve = VokTest::chartCurve(sheet->plot()->widget(), QStringLiteral("history"));
    if (!curve)
        qFatal("the history page draws no curve");
    return curve;
}

QwtInterval range(const QwtPlot& plot, int axis)
{
    return plot.axisScaleDiv(axis).interval();
}
} // namespace

// Most tests fill a bare VokHistoryPlot and read back its axes, curve and labels; the last one
// goes through the page itself. Records are handed over newest first, the order the plot has to
// turn round.
class TestHistorySheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set before any date becomes text, so that labels do not change with the machine's time
        // zone; tzset() makes the C library read the new value.
        qputenv("TZ", "UTC");
        tzset();
    }
    void cleanupTestCase() { VokSheetManager::destroyInstance(); }

    // The records stand inside the plot, half a step from its sides, a
    // single one in the middle; the value axis fits the largest value.
    void axesFitTheRecords_data()
    {
        // The date axis ends at the number of records less a half: three records stand at 0, 1 and
        // 2, and the axis ends at 2.5. The value axis ends at the largest value rounded up to a
        // multiple of its leading power of ten, but at least at 10.
        QTest::addColumn<Records>("records");
        QTest::addColumn<double>("dateTop");
        QTest::addColumn<double>("valueTop");
        // With nothing to measure, the axes are those of a single record with values up to 100.
        QTest::newRow("no record") << Records() << 0.5 << 100.0;
        // 250 is rounded up in hundreds, to 300; 52 in the next row is rounded in tens, to 60.
        QTest::newRow("one record of 250") << Records{{day(2024, 3, 1), 250}} << 0.5 << 300.0;
        QTest::newRow("one estimate of 52") << Records{{day(2024, 3, 1), 52}} << 0.5 << 60.0;
        QTest::newRow("scores up to 100") << Records{{day(2024, 3, 2), 100}, {day(2024, 3, 1), 35}} << 1.5 << 100.0;
        // Rounding 7 in ones would leave 7; the axis does not end below 10.
        QTest::newRow("small values") << Records{{day(2024, 3, 2), 7}, {day(2024, 3, 1), 3}} << 1.5 << 10.0;
        QTest::newRow("just over 100") << Records{{day(2024, 3, 1), 101}} << 0.5 << 200.0;
        // An exact power of ten stays as it is, while 1001 in the next row goes up to 2000. There
        // the largest value is in the middle record, so taking the newest or the oldest would give
        // another axis.
        QTest::newRow("1000") << Records{{day(2024, 3, 1), 1000}} << 0.5 << 1000.0;
        QTest::newRow("up to 1001") << Records{{day(2024, 3, 3), 40}, {day(2024, 3, 2), 1001}, {day(2024, 3, 1), 999}}
                                    << 2.5 << 2000.0;
        QTest::newRow("sizes up to 8350") << Records{{day(2024, 3, 2), 8350}, {day(2024, 3, 1), 7900}} << 1.5 << 9000.0;
    }
    void axesFitTheRecords()
    {
        QFETCH(Records, records);
        QFETCH(double, dateTop);
        QFETCH(double, valueTop);
        VokHistoryPlot plot;
        plot.setData(records);
        QCOMPARE(range(plot, QwtPlot::xBottom), QwtInterval(-0.5, dateTop));
        QCOMPARE(range(plot, QwtPlot::yLeft), QwtInterval(0, valueTop));
        QCOMPARE(int(plot.curve()->dataSize()), records.size());
    }

    // An empty history says so in the plot; the first record takes the
    // note away.
    void anEmptyHistorySaysSo()
    {
        VokHistoryPlot plot;
        plot.setData(Records());
        // plot() of a plot item is the plot it is attached to, or null once detached, so it tells
        // whether the note is drawn.
        QCOMPARE(plot.emptyNote()->plot(), &plot);
        QCOMPARE(plot.emptyNote()->text().text(), QStringLiteral("No records yet"));
        plot.setData(Records{{day(2024, 3, 1), 55}});
        QVERIFY(!plot.emptyNote()->plot());
        // Emptying a filled plot has to bring the note back, not just an empty start.
        plot.setData(Records());
        QCOMPARE(plot.emptyNote()->plot(), &plot);
    }

    void theOldestRecordIsPlottedFirst()
    {
        VokHistoryPlot plot;
        const Records records{{day(2024, 5, 9), 90}, {day(2024, 5, 2), 75}, {day(2024, 4, 28), 60}, {day(2024, 4, 1), 88}};
        plot.setData(records);
        QCOMPARE(plot.times(), (QVector<uint>{day(2024, 4, 1), day(2024, 4, 28), day(2024, 5, 2), day(2024, 5, 9)}));
        const QwtPlotCurve* curve = plot.curve();
        // x is the record's place in the order and not its time, so records stand equally far
        // apart whether days or weeks lie between them.
        QCOMPARE(curve->sample(0), QPointF(0, 88));
        QCOMPARE(curve->sample(3), QPointF(3, 90));
        // One tick per record, each labelled with its date.
        QCOMPARE(plot.axisScaleDiv(QwtPlot::xBottom).ticks(QwtScaleDiv::MajorTick), (QList<double>{0, 1, 2, 3}));
        const QwtScaleDraw* draw = plot.axisScaleDraw(QwtPlot::xBottom);
        // Tick 1 is the second oldest record, the third in the list handed over.
        QCOMPARE(draw->label(1).text(), QStringLiteral("24-04-28"));
        QCOMPARE(draw->labelRotation(), -45.0);
        // A new history replaces the old one.
        plot.setData(Records{{day(2024, 6, 1), 10}});
        QCOMPARE(plot.times(), QVector<uint>{day(2024, 6, 1)});
        // Tick 1 had a label in the old history. An empty text shows that the labels follow the
        // new dates, of which there is one.
        QCOMPARE(plot.axisScaleDraw(QwtPlot::xBottom)->label(1).text(), QString());
    }

    void onlyTicksOnARecordAreLabelled_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("label");
        QTest::newRow("first record") << 0.0 << "24-01-05";
        QTest::newRow("second record") << 1.0 << "24-02-29";
        // 0.005 away from a record still counts as on it, so a tick that is slightly off through
        // rounding keeps its label; 0.5 away does not.
        QTest::newRow("close to a record") << 1.005 << "24-02-29";
        QTest::newRow("between records") << 0.5 << "";
        QTest::newRow("left of the first") << -1.0 << "";
        QTest::newRow("within the tolerance left of the first") << -0.005 << "24-01-05";
        // Three records have the places 0 to 2, so 3 is the first place past the end and must not
        // be looked up.
        QTest::newRow("right of the last") << 3.0 << "";
    }
    void onlyTicksOnARecordAreLabelled()
    {
        QFETCH(double, value);
        QFETCH(QString, label);
        const QVector<uint> times{day(2024, 1, 5), day(2024, 2, 29), day(2024, 12, 31)};
        QCOMPARE(HistoryDraw::labelText(times, value), label);
    }

    void showingCoversTheParent()
    {
        QWidget host;
        host.resize(640, 480);
        auto* sheet = new HistorySheet(&host);
        // A child that is not hidden explicitly appears together with its parent. Hidden here, it
        // can become visible only through showHistory().
        sheet->hide();
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        sheet->showHistory(Records{{day(2024, 3, 2), 70}, {day(2024, 3, 1), 55}});
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->geometry(), QRect(0, 0, 640, 480));
        QVERIFY(sheet->plot());
        QCOMPARE(int(historyCurve(sheet)->dataSize()), 2);
        QVERIFY(!sheet->toolBarWidget()->isVisible());

        // A page without a parent takes the records and stays as it is.
        HistorySheet alone;
        // Without a parent there is no area to cover, so the page is not shown, but its chart is
        // still filled.
        alone.showHistory(Records{{day(2024, 3, 1), 55}});
        QVERIFY(!alone.isVisible());
        QCOMPARE(int(historyCurve(&alone)->dataSize()), 1);
    }
};

VOK_TEST_MAIN(TestHistorySheet)
#include "tst_historysheet.moc"
