#pragma once

#include <QPair>
#include <QVector>
#include <QtPlugin>

class QWidget;

// What the statistics chart asks of the program: one user's learning
// statistics of a kbase, and the switches of its count curves, which the
// program keeps per user.
class VokTrendSource
{
public:
    virtual ~VokTrendSource() = default;

    // The pointCount points of the period (0 day … 5 two years) that end
    // now: the new, reviewed and finished items and the study seconds of
    // each; answers the start time of the first point.
    virtual uint readSeries(int kbaseIid, int pointCount, int period, QVector<double>& learned,
                            QVector<double>& reviewed, QVector<double>& finished, QVector<double>& seconds) = 0;
    // The switch of count curve series (0 learned, 1 reviewed, 2 finished);
    // on unless switched off.
    virtual bool isLegendOn(int series) const = 0;
    virtual void setLegendOn(int series, bool on) = 0;
};

// The chart of the "Learn history" page: a kbase's study time, or its new,
// reviewed and finished items, over a period.
class VokTrendChart
{
public:
    virtual ~VokTrendChart() = default;

    // The chart's widget; deleting it deletes the chart.
    virtual QWidget* widget() = 0;
    // Reads the kbase's statistics of the period from the source and draws
    // them in the mode (0 time, 1 counts).
    virtual void setup(int period, int mode, int kbaseIid) = 0;
    // Switches a count curve on or off (kept by the source) and redraws.
    virtual void setLegendOn(int series, bool on) = 0;
    virtual int period() const = 0;
    virtual int mode() const = 0;
    virtual int kbaseIid() const = 0;
};

// The chart of the history page: a short history of exam scores or
// estimated vocabulary sizes over their dates.
class VokHistoryChart
{
public:
    // (time in seconds since 1970, value), newest first.
    using Records = QVector<QPair<uint, int>>;

    virtual ~VokHistoryChart() = default;

    // The chart's widget; deleting it deletes the chart.
    virtual QWidget* widget() = 0;
    virtual void setData(const Records& records) = 0;
};

// The charts, implemented by the library the program loads when a page
// first shows one: linked into the program, the plotting library brought
// its OpenGL and SVG libraries into every start.
class VokCharts
{
public:
    virtual ~VokCharts() = default;

    // A chart child of parent reading from source, which must outlive it.
    virtual VokTrendChart* createTrendChart(VokTrendSource* source, QWidget* parent) = 0;
    virtual VokHistoryChart* createHistoryChart(QWidget* parent) = 0;
};

#define VokCharts_iid "vok.VokCharts/1.0"
Q_DECLARE_INTERFACE(VokCharts, VokCharts_iid)
