/*
 * Draws one period of statistics, either as a time curve or as up to three count curves, over an x
 * axis that counts points from 0. setup() drives it: the period's tick layout comes first, because
 * loadSeries() asks the source for that many points, then the curves, both scales and last the
 * tracker data. Curves, value scale and tracker share the series members, which change only in
 * loadSeries(). Switching a legend or resizing works on them without reading the source again.
 */
#include "tovqwtplot.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QPen>
#include <QPolygonF>

#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_scale_div.h>
#include <qwt_scale_widget.h>
#include <qwt_symbol.h>

#include "qwtcanvasalign.h"
#include "tovdatescaledraw.h"
#include "zoomer.h"

namespace {
const QColor CurveColours[TovQwtPlot::CurveCount] = {
    QColor(27, 211, 50), // time
    QColor(16, 95, 214), // learned
    QColor(255, 162, 0), // reviewed
    QColor(101, 181, 2), // finished
};

// tick count, tick step per period
const int PeriodTicks[TovQwtPlot::PeriodCount][2] = {{12, 2}, {7, 1}, {15, 2}, {13, 2}, {12, 1}, {12, 2}};

int boundedPeriod(int period)
{
    // An out-of-range period becomes the nearest valid one, so the tick table is not read past its
    // rows.
    return std::clamp(period, 0, TovQwtPlot::PeriodCount - 1);
}

// The curves' titles name them to whoever finds them on the plot (a test
// holding only the chart's widget); no legend shows them.
const char* const CurveTitles[TovQwtPlot::CurveCount] = {"time", "learned", "reviewed", "finished"};

QwtPlotCurve* makeCurve(const QColor& colour, const char* title)
{
    auto* curve = new QwtPlotCurve(QString::fromLatin1(title));
    curve->setRenderHint(QwtPlotItem::RenderAntialiased);
    curve->setPen(QPen(QBrush(colour), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // The curve takes ownership of its symbol.
    curve->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(colour), QPen(colour, 1), QSize(6, 6)));
    return curve;
}

double largestOf(const QVector<double>& values, double start)
{
    for (double v : values)
        start = std::max(start, v);
    return start;
}
} // namespace

TovQwtPlot::TovQwtPlot(VokTrendSource* source, QWidget* parent)
    : QwtPlot(parent)
    , m_source(source)
{
    setObjectName(QStringLiteral("tovQwtPlot"));
    setCanvasBackground(Qt::white);
    alignCanvasToScales(this);
    m_zoomer = new Zoomer(canvas());
    // The curves start unattached; updateCurves() attaches those that the mode and the switches
    // show.
    for (int i = 0; i < CurveCount; ++i)
        m_curves[i] = makeCurve(CurveColours[i], CurveTitles[i]);
    // One grid serves every setup: horizontal dotted lines only.
    m_grid = new QwtPlotGrid;
    m_grid->enableX(false);
    m_grid->enableXMin(false);
    m_grid->enableYMin(false);
    m_grid->setMajorPen(QPen(QBrush(Qt::black), 0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
}

void TovQwtPlot::setup(int period, int mode, int kbaseIid)
{
    m_kbaseIid = kbaseIid;
    m_mode = mode;
    m_period = boundedPeriod(period);
    m_tickCount = tickCount(m_period);
    m_tickStep = tickStep(m_period);
    m_pointCount = pointCount(m_period);

    const QList<double> ticks = tickValues(m_period);
    // All ticks are given as major ones, so Qwt does not pick its own steps for this axis.
    setAxisScaleDiv(QwtPlot::xBottom,
                    QwtScaleDiv(ticks.first(), ticks.last(), QList<double>(), QList<double>(), ticks));
    m_grid->attach(this);
    loadSeries();
    updateCurves();
    setDateScale();
    setValueScale();

    // Has to come before setZoomBase(false), which does no replot of its own and takes the scales
    // as they stand.
    replot();
    setAutoReplot(true);
    TrendTrackerData data;
    data.mode = m_mode;
    data.period = m_period;
    data.start = m_startTime;
    data.rawTimes = m_rawTimes;
    data.learned = m_learned;
    data.reviewed = m_reviewed;
    data.finished = m_finished;
    data.words = Zoomer::trackerWords();
    m_zoomer->setTrackerData(data);
    // Zooming out returns to this period's scales, not a former one's.
    m_zoomer->setZoomBase(false);
}

void TovQwtPlot::loadSeries()
{
    m_learned.clear();
    m_reviewed.clear();
    m_finished.clear();
    m_times.clear();
    m_startTime = m_source->readSeries(m_kbaseIid, m_pointCount, m_period, m_learned, m_reviewed, m_finished, m_times);
    // Copied before the scaling below, since the tracker splits the unscaled seconds into units.
    m_rawTimes = m_times;
    // Up to a month the plot shows minutes, beyond that hours: 5400 seconds become 90 or 1.5.
    const double unit = m_period <= MonthPeriod ? 60.0 : 3600.0;
    for (double& t : m_times)
        t /= unit;
}

void TovQwtPlot::updateCurves()
{
    const bool timeMode = m_mode == TimeMode;
    if (timeMode)
        setCurvePoints(TimeCurve, m_times, m_times.size());
    timeMode ? m_curves[TimeCurve]->attach(this) : m_curves[TimeCurve]->detach();

    const QVector<double>* series[] = {&m_learned, &m_reviewed, &m_finished};
    // The count curves follow LearnedCurve in the order of the series, so s picks the series, its
    // curve and its switch alike.
    for (int s = 0; s < 3; ++s) {
        QwtPlotCurve* curve = m_curves[LearnedCurve + s];
        if (!timeMode && isLegendOn(s)) {
            setCurvePoints(Curve(LearnedCurve + s), *series[s], m_learned.size());
            curve->attach(this);
        } else {
            curve->detach();
        }
    }
}

void TovQwtPlot::setCurvePoints(Curve which, const QVector<double>& values, int count)
{
    // x is the point's index, the same number that the date scale and the tracker turn back into a
    // date. A series shorter than count just ends earlier.
    QPolygonF points;
    for (int i = 0; i < count && i < values.size(); ++i)
        points << QPointF(i, values.at(i));
    m_curves[which]->setSamples(points);
}

void TovQwtPlot::setDateScale()
{
    QwtScaleDraw* draw = nullptr;
    switch (m_period) {
    case DayPeriod:
        draw = new DayScaleDraw(m_pointCount, m_startTime);
        break;
    case WeekPeriod:
        draw = new WeekScaleDraw(m_pointCount, m_startTime);
        break;
    case MonthPeriod:
        draw = new MonthScaleDraw(m_pointCount, m_startTime);
        break;
    case HalfYearPeriod:
        draw = new HalfYearScaleDraw(m_pointCount, m_startTime);
        break;
    case YearPeriod:
        draw = new YearScaleDraw(m_pointCount, m_startTime);
        break;
    // Only TwoYearPeriod is left here, as setup() has bounded the period.
    default:
        draw = new TwoYearScaleDraw(m_pointCount, m_startTime);
        break;
    }
    // The plot owns the draw and deletes the one it replaces.
    setAxisScaleDraw(QwtPlot::xBottom, draw);
    // A new draw starts with a stride of 1 and has to be thinned for the present width.
    thinDateLabels();
}

void TovQwtPlot::resizeEvent(QResizeEvent* event)
{
    QwtPlot::resizeEvent(event);
    thinDateLabels();
}

void TovQwtPlot::thinDateLabels()
{
    // A resize can come before the first setup(), when the axis still has Qwt's default draw and
    // the cast gives null.
    auto* draw = dynamic_cast<TovDateScaleDraw*>(axisScaleDraw(QwtPlot::xBottom));
    if (!draw || m_tickCount < 2)
        return;
    // With a step of 2 the ticks run from 0 to tickCount inclusive, which makes tickCount
    // intervals; the week's 7 ticks have only 6.
    const int tickIntervals = m_tickStep >= 2 ? m_tickCount : m_tickCount - 1;
    const double spacing = double(canvas()->width()) / tickIntervals;
    const int height = QFontMetrics(axisWidget(QwtPlot::xBottom)->font()).height();
    // labelStride() counts ticks, the draw counts periods. For a month on 300 pixels the spacing
    // is 20; text 16 high needs 24, so the stride is 2 ticks or 4 days.
    const int every = labelStride(spacing, height) * m_tickStep;
    if (every != draw->labelEvery()) {
        draw->setLabelEvery(every);
        // setLabelEvery() only drops the cached labels; the axis widget still has to be repainted.
        axisWidget(QwtPlot::xBottom)->update();
    }
}

void TovQwtPlot::setValueScale()
{
    QString title;
    if (m_mode == TimeMode)
        title = m_period <= MonthPeriod ? tr("Unit: Minute") : tr("Unit: Hours");
    // In count mode the title is empty, which clears the unit left by time mode.
    setAxisTitle(QwtPlot::yLeft, title);

    double largest = 0;
    if (m_mode == TimeMode) {
        largest = largestOf(m_times, 0);
    } else if (m_mode == CountMode) {
        // Hidden curves count too, so the axis fits whichever of them setLegendOn() brings back.
        largest = largestOf(m_finished, largestOf(m_reviewed, largestOf(m_learned, 0)));
    }
    const ValueAxis axis = valueAxis(largest);
    setAxisMaxMinor(QwtPlot::yLeft, 0);
    setAxisScale(QwtPlot::yLeft, 0, axis.top, axis.step);
}

bool TovQwtPlot::isLegendOn(int series) const
{
    return m_source->isLegendOn(series);
}

void TovQwtPlot::setLegendOn(int series, bool on)
{
    if (series < 0 || series > 2)
        return;
    // In time mode only the switch is kept: updateCurves() leaves the count curves detached.
    m_source->setLegendOn(series, on);
    updateCurves();
    replot();
}

int TovQwtPlot::tickCount(int period)
{
    return PeriodTicks[boundedPeriod(period)][0];
}

int TovQwtPlot::tickStep(int period)
{
    return PeriodTicks[boundedPeriod(period)][1];
}

int TovQwtPlot::pointCount(int period)
{
    const int step = tickStep(period);
    // A day has 12 * 2 + 1 = 25 points, a week 7 * 1 = 7.
    return tickCount(period) * step + (step >= 2 ? 1 : 0);
}

QList<double> TovQwtPlot::tickValues(int period)
{
    const int step = tickStep(period);
    // A day gets the ticks 0, 2, ... 24, a week 0 to 6; either way the last tick falls on the last
    // point.
    const int last = step >= 2 ? tickCount(period) : tickCount(period) - 1;
    QList<double> ticks;
    for (int i = 0; i <= last; ++i)
        ticks << double(i * step);
    return ticks;
}

TovQwtPlot::ValueAxis TovQwtPlot::valueAxis(double largest)
{
    // Without a positive value the axis would have no height, so it runs from 0 to 3.
    if (largest <= 0)
        return {3, 1};
    // The top stays above the largest value: 20 gives 1 + 22 = 23 with Qwt's steps, 3 gives 1 + 3
    // = 4 with steps of 1.
    const double top = 1 + std::trunc(1.1 * largest);
    return {top, top <= 5 ? 1.0 : 0.0};
}

int TovQwtPlot::labelStride(double tickSpacing, int textHeight)
{
    // A canvas without width would lead to a division by zero.
    if (tickSpacing <= 0)
        return 1;
    return std::max(1, static_cast<int>(std::ceil(1.5 * textHeight / tickSpacing)));
}
