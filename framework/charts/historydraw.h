#pragma once

#include <QVector>

#include <qwt_scale_draw.h>

// The x axis of the history plot: each whole tick names the date of the
// record plotted there; ticks between records stay blank.
class HistoryDraw : public QwtScaleDraw
{
public:
    explicit HistoryDraw(const QVector<uint>& times);

    QwtText label(double value) const override;

    // The label of the tick value: the record's UTC date "yy-MM-dd" when the
    // value sits on a record, else empty.
    static QString labelText(const QVector<uint>& times, double value);

private:
    QVector<uint> m_times;
};
