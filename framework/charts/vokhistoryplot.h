#pragma once

#include <QPair>
#include <QVector>

#include <qwt_plot.h>

#include "vokcharts.h"

class QwtPlotCurve;
class QwtPlotTextLabel;

// Plots a short history of results (exam scores or estimated vocabulary
// sizes) as one curve, the oldest record on the left, each point labelled
// with its date.
class VokHistoryPlot : public QwtPlot, public VokHistoryChart
{
    Q_OBJECT
public:
    explicit VokHistoryPlot(QWidget* parent = nullptr);
    ~VokHistoryPlot() override;

    QWidget* widget() override { return this; }
    void setData(const Records& records) override;

    const QwtPlotCurve* curve() const { return m_curve; }
    // The note that there is nothing to plot; attached to the plot only then.
    const QwtPlotTextLabel* emptyNote() const { return m_emptyNote; }
    // The record times in plotted order.
    const QVector<uint>& times() const { return m_times; }

    // The top of the value axis for the largest value: the next multiple of
    // 10 up to 100, of 100 up to 1000, above that of 1000; 100 without a
    // value.
    static int valueAxisTop(int largest);
    // The right end of the date axis: half a step past the newest record's
    // place, so that it stands inside the plot (the axis starts half a step
    // before the oldest).
    static double dateAxisTop(int count);

private:
    QwtPlotCurve* m_curve = nullptr;
    // Says in the plot that there is nothing to plot yet.
    QwtPlotTextLabel* m_emptyNote = nullptr;
    QVector<uint> m_times;
};
