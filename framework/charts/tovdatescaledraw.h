#pragma once

#include <qwt_scale_draw.h>

// The x axis of the statistics plot counts periods from a start time; these
// scale draws turn a tick into the date of its period, rotated so that long
// labels fit under narrow ticks. One subclass per period of the plot, so the
// plot names the draw it sets.
class TovDateScaleDraw : public QwtScaleDraw
{
public:
    TovDateScaleDraw(int period, int pointCount, uint startTime);

    QwtText label(double value) const override;

    // Labels only every n-th period (counted from the first), so rotated
    // labels never overlap when the ticks stand close together.
    void setLabelEvery(int periods);
    int labelEvery() const { return m_labelEvery; }

    int period() const { return m_period; }
    uint startTime() const { return m_startTime; }

    // The label of tick value for the period (0 day … 5 two years) counted
    // from start; the value is truncated to a whole period first.
    static QString labelText(int period, uint start, double value);
    // A week of the half-year axis: "yy:" and its ISO week number; the first
    // week of a year that begins in December carries the coming year.
    static QString halfYearLabel(const QDate& date);

private:
    int m_period;
    int m_pointCount;
    uint m_startTime;
    int m_labelEvery = 1;
};

// Hours of the last day, local time "MM-dd:hh".
class DayScaleDraw : public TovDateScaleDraw
{
public:
    DayScaleDraw(int pointCount, uint startTime)
        : TovDateScaleDraw(0, pointCount, startTime)
    { }
};

// The days of the last week by their long names.
class WeekScaleDraw : public TovDateScaleDraw
{
public:
    WeekScaleDraw(int pointCount, uint startTime)
        : TovDateScaleDraw(1, pointCount, startTime)
    { }
};

// The days of the last month, "yy-MM-dd".
class MonthScaleDraw : public TovDateScaleDraw
{
public:
    MonthScaleDraw(int pointCount, uint startTime)
        : TovDateScaleDraw(2, pointCount, startTime)
    { }
};

// The weeks of the last half year, "yy:" and the week number.
class HalfYearScaleDraw : public TovDateScaleDraw
{
public:
    HalfYearScaleDraw(int pointCount, uint startTime)
        : TovDateScaleDraw(3, pointCount, startTime)
    { }
};

// The months of the last year, "yy-MM".
class YearScaleDraw : public TovDateScaleDraw
{
public:
    YearScaleDraw(int pointCount, uint startTime)
        : TovDateScaleDraw(4, pointCount, startTime)
    { }
};

// The months of the last two years, "yy-MM".
class TwoYearScaleDraw : public TovDateScaleDraw
{
public:
    TwoYearScaleDraw(int pointCount, uint startTime)
        : TovDateScaleDraw(5, pointCount, startTime)
    { }
};
