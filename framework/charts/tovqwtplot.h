#pragma once

#include <QList>
#include <QVector>

#include <qwt_plot.h>

#include "vokcharts.h"

class QwtPlotCurve;
class QwtPlotGrid;
class Zoomer;

// One user's learning statistics of one kbase over a period: the study time,
// or the new, reviewed and finished items, one point per hour, day, week or
// month. The series are read from the source when setup() runs; painting
// only draws what was read.
class TovQwtPlot : public QwtPlot, public VokTrendChart
{
    Q_OBJECT
public:
    enum Period { DayPeriod, WeekPeriod, MonthPeriod, HalfYearPeriod, YearPeriod, TwoYearPeriod, PeriodCount };
    enum Mode { TimeMode, CountMode };
    enum Curve { TimeCurve, LearnedCurve, ReviewedCurve, FinishedCurve, CurveCount };

    // A value axis from 0 to top; step 0 lets Qwt choose.
    struct ValueAxis
    {
        double top;
        double step;
    };

    // source must outlive the plot.
    explicit TovQwtPlot(VokTrendSource* source, QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    // Reads the kbase's statistics of the period and draws them in the mode.
    void setup(int period, int mode, int kbaseIid) override;

    // The switches of the three count curves (0 learned, 1 reviewed,
    // 2 finished), kept by the source.
    bool isLegendOn(int series) const;
    void setLegendOn(int series, bool on) override;

    int period() const override { return m_period; }
    int mode() const override { return m_mode; }
    int kbaseIid() const override { return m_kbaseIid; }
    uint startTime() const { return m_startTime; }
    int pointCount() const { return m_pointCount; }
    const QwtPlotCurve* curve(Curve which) const { return m_curves[which]; }
    Zoomer* zoomer() const { return m_zoomer; }

    static int tickCount(int period);
    static int tickStep(int period);
    // The points of the period: one more than the ticks span when every
    // other point carries a tick.
    static int pointCount(int period);
    static QList<double> tickValues(int period);
    // The value axis for the largest value plotted.
    static ValueAxis valueAxis(double largest);
    // How many ticks one label spans: rotated labels of that text height
    // need about 1.5 times their height between two ticks.
    static int labelStride(double tickSpacing, int textHeight);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadSeries();
    void updateCurves();
    void setCurvePoints(Curve which, const QVector<double>& values, int count);
    void setDateScale();
    void setValueScale();
    void thinDateLabels();

    VokTrendSource* m_source;
    int m_kbaseIid = 0;
    int m_period = WeekPeriod;
    int m_mode = CountMode;
    int m_tickCount = 0;
    int m_tickStep = 1;
    int m_pointCount = 0;
    uint m_startTime = 0;
    QVector<double> m_rawTimes;
    QVector<double> m_times;
    QVector<double> m_learned;
    QVector<double> m_reviewed;
    QVector<double> m_finished;
    Zoomer* m_zoomer = nullptr;
    QwtPlotGrid* m_grid = nullptr;
    QwtPlotCurve* m_curves[CurveCount] = {};
};
