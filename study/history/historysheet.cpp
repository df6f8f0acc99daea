#include "historysheet.h"

#include <QVBoxLayout>

#include "vokhistoryplot.h"

HistorySheet::HistorySheet(QWidget* parent)
    : VokSheet(parent)
{
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    m_plot = new VokHistoryPlot;
    layout->addWidget(m_plot);
    addLayout(layout);
    setToolbarVisible(false);
}

void HistorySheet::showHistory(const Records& records)
{
    m_plot->setData(records);
    if (QWidget* parent = parentWidget()) {
        setGeometry(0, 0, parent->width(), parent->height());
        show();
    }
}
