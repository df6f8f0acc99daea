/*
 * Fetches the curves by the current user's id, but keeps their switches under the user's name.
 * Reading and writing a switch both go through legendKey, so they meet at the same setting.
 */
#include "voktrendstatistics.h"

#include "apppref.h"
#include "vokmemstat.h"

uint VokTrendStatistics::readSeries(int kbaseIid, int pointCount, int period, QVector<double>& learned,
                                    QVector<double>& reviewed, QVector<double>& finished, QVector<double>& seconds)
{
    return VokMemStat::instance()->monthStats(AppPref::instance()->currentUserId(), kbaseIid, pointCount, period,
                                              learned, reviewed, finished, seconds);
}

bool VokTrendStatistics::isLegendOn(int series) const
{
    // A switch that was never stored counts as on.
    return AppPref::instance()->value(legendKey(series), true).toBool();
}

void VokTrendStatistics::setLegendOn(int series, bool on)
{
    AppPref::instance()->setValue(legendKey(series), on, false);
}

// Series 2 of user "u1" gives "u1_trend_legend2".
QString VokTrendStatistics::legendKey(int series)
{
    return AppPref::instance()->currentUserName() + QStringLiteral("_trend_legend") + QString::number(series);
}
