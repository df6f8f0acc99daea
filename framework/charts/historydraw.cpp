/*
 * Turns a tick position on the history axis into a date by using it as an index into the record
 * times given at construction.
 */
#include "historydraw.h"

#include <cmath>

#include <QDateTime>

HistoryDraw::HistoryDraw(const QVector<uint>& times)
    : m_times(times)
{
    setLabelRotation(-45.0);
    setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QwtText HistoryDraw::label(double value) const
{
    return QwtText(labelText(m_times, value));
}

QString HistoryDraw::labelText(const QVector<uint>& times, double value)
{
    // A tick at -0.5 truncates to 0, so the distance test blanks it, not the sign test.
    const int i = static_cast<int>(std::trunc(value));
    // Qwt may put ticks between records when it picks its own steps.
    if (i < 0 || i >= times.size() || std::fabs(value - i) >= 0.01)
        return QString();
    return QDateTime::fromSecsSinceEpoch(times.at(i), Qt::UTC).toString(QStringLiteral("yy-MM-dd"));
}
