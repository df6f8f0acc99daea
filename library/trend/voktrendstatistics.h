#pragma once

#include "vokcharts.h"

// The statistics chart's source in the program: the current user's
// statistics tables, and the switches of the count curves kept in the
// settings under the user's name.
class VokTrendStatistics : public VokTrendSource
{
public:
    uint readSeries(int kbaseIid, int pointCount, int period, QVector<double>& learned, QVector<double>& reviewed,
                    QVector<double>& finished, QVector<double>& seconds) override;
    bool isLegendOn(int series) const override;
    void setLegendOn(int series, bool on) override;

    // The settings key of a count curve's switch.
    static QString legendKey(int series);
};
