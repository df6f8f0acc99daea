/*
 * Creates the Qwt charts and returns them as the interfaces that the rest works with.
 */
#include "vokchartsplugin.h"

#include "tovqwtplot.h"
#include "vokhistoryplot.h"

VokTrendChart* VokChartsPlugin::createTrendChart(VokTrendSource* source, QWidget* parent)
{
    return new TovQwtPlot(source, parent);
}

VokHistoryChart* VokChartsPlugin::createHistoryChart(QWidget* parent)
{
    return new VokHistoryPlot(parent);
}
