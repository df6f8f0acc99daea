/*
 * Declares the Qt plugin that hands out charts as interfaces, so its users need no Qwt plot class.
 */
#pragma once

#include <QObject>

#include "vokcharts.h"

// The library's entry: makes the charts.
class VokChartsPlugin : public QObject, public VokCharts
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VokCharts_iid)
    Q_INTERFACES(VokCharts)
public:
    VokTrendChart* createTrendChart(VokTrendSource* source, QWidget* parent) override;
    VokHistoryChart* createHistoryChart(QWidget* parent) override;
};
