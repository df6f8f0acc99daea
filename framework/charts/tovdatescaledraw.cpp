/*
 * Computes axis labels by adding the tick's whole number of periods to a start time. label() first
 * blanks ticks that are off the label stride, then labelText() picks unit and format by period.
 * Hours are shown in local time; days, weeks and months step through the UTC calendar.
 */
#include "tovdatescaledraw.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>
#include <QLocale>

#include <qwt_text.h>

namespace {
QDateTime utc(uint secs)
{
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
}
} // namespace

TovDateScaleDraw::TovDateScaleDraw(int period, int pointCount, uint startTime)
    : m_period(period)
    , m_pointCount(pointCount)
    , m_startTime(startTime)
{
    setLabelRotation(-45.0);
    setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QwtText TovDateScaleDraw::label(double value) const
{
    if (static_cast<qint64>(std::trunc(value)) % m_labelEvery != 0)
        return QwtText();
    return QwtText(labelText(m_period, m_startTime, value));
}

void TovDateScaleDraw::setLabelEvery(int periods)
{
    // At least 1, since label() divides by it.
    periods = std::max(1, periods);
    if (periods == m_labelEvery)
        return;
    m_labelEvery = periods;
    // Qwt caches labels by tick value; without this the old stride's texts would stay.
    invalidateCache();
}

QString TovDateScaleDraw::labelText(int period, uint start, double value)
{
    const qint64 x = static_cast<qint64>(std::trunc(value));
    switch (period) {
    case 0:
        // Hours follow the clock on the wall, as the hourly statistics do.
        return QDateTime::fromSecsSinceEpoch(start + x * 3600, Qt::LocalTime).toString(QStringLiteral("MM-dd:hh"));
    case 1:
        return QLocale().dayName(utc(start).addDays(x).date().dayOfWeek(), QLocale::LongFormat);
    case 2:
        return utc(start).addDays(x).toString(QStringLiteral("yy-MM-dd"));
    case 3:
        return halfYearLabel(utc(start).addDays(7 * x).date());
    case 4:
    case 5:
        return utc(start).addMonths(static_cast<int>(x)).toString(QStringLiteral("yy-MM"));
    default:
        return QString();
    }
}

QString TovDateScaleDraw::halfYearLabel(const QDate& date)
{
    // 2024-12-30 lies in ISO week 1 of 2025 and gives "2025:1"; 2024-12-23 is in week 52 and gives
    // "24:52".
    const int week = date.weekNumber();
    if (date.month() == 12 && week == 1)
        return QStringLiteral("%1:1").arg(date.year() + 1);
    return date.toString(QStringLiteral("yy:")) + QString::number(week);
}
