#pragma once

#include <QPair>
#include <QVector>

#include "voksheet.h"

class VokHistoryChart;

// The page that plots the last results of a book's exams or of a kbase's
// vocabulary estimates over their dates. Whoever opens it reads the history,
// sets the page title and hands the records over; the page shows itself over
// its parent. The chart comes from the charts library; without it the page
// says so in the chart's place.
class HistorySheet : public VokSheet
{
    Q_OBJECT
public:
    // (time in seconds since 1970, score or estimated size), newest first.
    using Records = QVector<QPair<uint, int>>;

    explicit HistorySheet(QWidget* parent = nullptr);

    void showHistory(const Records& records);

    // The chart; null when the charts library is missing.
    VokHistoryChart* plot() const { return m_plot; }

private:
    VokHistoryChart* m_plot = nullptr;
};
