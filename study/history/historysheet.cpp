/*
 * Builds a sheet filled by one chart, or by a notice when no charts library loads, and passes
 * records on to that chart.
 */
#include "historysheet.h"

#include <QVBoxLayout>

#include "vokcharts.h"
#include "vokchartsloader.h"

HistorySheet::HistorySheet(QWidget* parent)
    : VokSheet(parent)
{
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    if (VokCharts* charts = VokChartsLoader::charts()) {
        m_plot = charts->createHistoryChart(nullptr);
        layout->addWidget(m_plot->widget());
    } else {
        layout->addWidget(VokChartsLoader::createUnavailableNotice(nullptr));
    }
    addLayout(layout);
    setToolbarVisible(false);
}

void HistorySheet::showHistory(const Records& records)
{
    // Without a chart the sheet still opens, so that the notice is seen.
    if (m_plot)
        m_plot->setData(records);
    if (QWidget* parent = parentWidget()) {
        setGeometry(0, 0, parent->width(), parent->height());
        show();
    }
}
