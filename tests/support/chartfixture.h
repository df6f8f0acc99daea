#pragma once

// Reading what a page's chart draws. A page makes its chart through the
// charts library the program loads, so a test holds only the chart's widget:
// its plot and curves are Qwt's own classes, which the test and the library
// share, and each curve carries a title naming it.

#include <QWidget>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>

namespace VokTest {

inline QwtPlot* chartPlot(QWidget* chart)
{
    return qobject_cast<QwtPlot*>(chart);
}

// The curve titled title that the chart draws; null when it draws none.
inline const QwtPlotCurve* chartCurve(QWidget* chart, const QString& title)
{
    QwtPlot* plot = chartPlot(chart);
    if (!plot)
        return nullptr;
    for (QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotCurve)) {
        if (item->title().text() == title)
            return static_cast<const QwtPlotCurve*>(item);
    }
    return nullptr;
}

} // namespace VokTest
