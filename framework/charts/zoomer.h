#pragma once

#include <QStringList>
#include <QVector>

#include <qwt_plot_zoomer.h>

// What the tracker text of the statistics plot is made of: a copy of the
// plotted series and the words it is written with.
struct TrendTrackerData
{
    int mode = -1;
    int period = 0;
    uint start = 0;
    // Study seconds per point, as stored (the plot draws them in minutes or
    // hours).
    QVector<double> rawTimes;
    QVector<double> learned;
    QVector<double> reviewed;
    QVector<double> finished;
    // Zoomer::trackerWords(), in that order.
    QStringList words;
};

// Zooms the statistics plot with a rubber band and, while the pointer is on
// the canvas, tells the date and the values of the point under it.
class Zoomer : public QwtPlotZoomer
{
    Q_OBJECT
public:
    enum Word {
        TimeWord,
        LearnWord,
        ReviewWord,
        FinishedWord,
        TheWord,
        YearWord,
        MonthWord,
        WeekWord,
        DayWord,
        HourWord,
        MinuteWord,
        SecondWord,
        WordCount
    };

    explicit Zoomer(QWidget* canvas);

    void setTrackerData(const TrendTrackerData& data);
    const TrendTrackerData& trackerData() const { return m_data; }

    QwtText trackerTextF(const QPointF& pos) const override;

    // The twelve words of the tracker text, translated.
    static QStringList trackerWords();
    // The tracker text of the point at x: a date header, then the study time
    // (mode 0) or the three counts (mode 1); empty for any other mode.
    static QString trackerText(const TrendTrackerData& data, double x);
    // A study time as its two largest units ("1Day 1Hour", "59Minute 59Second");
    // days are counted within 30.
    static QString durationText(uint seconds, const QStringList& words);

private:
    TrendTrackerData m_data;
};
