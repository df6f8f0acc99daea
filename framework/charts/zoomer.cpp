/*
 * Builds the text shown at the pointer on the statistics plot. Qwt calls trackerTextF() with a
 * position in plot coordinates; its x and the stored data go to trackerText(), which truncates x
 * to a point index and puts a date header above a duration or three counts. The data is a copy, so
 * setTrackerData() has to follow each new reading of the series, or the text keeps telling the
 * former one.
 */
#include "zoomer.h"

#include <cmath>

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QWidget>

#include <qwt_text.h>

namespace {
QDateTime utc(uint secs)
{
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
}

QString word(const QStringList& words, Zoomer::Word index)
{
    // value() gives an empty string for a missing index, so a short word list shortens the text
    // instead of failing.
    return words.value(index);
}

QString header(const TrendTrackerData& data, int i)
{
    const QStringList& w = data.words;
    switch (data.period) {
    case 0:
        // Hours are in local time like the axis labels; the other periods step in UTC.
        return QLocale().toString(QDateTime::fromSecsSinceEpoch(data.start + qint64(i) * 3600, Qt::LocalTime),
                                  QStringLiteral("yy-M-d hh:00"));
    case 1:
        return QLocale().toString(utc(data.start).addDays(i).date(), QStringLiteral("yy-M-d dddd"));
    case 2:
        return QLocale().toString(utc(data.start).addDays(i).date(), QStringLiteral("M-d dddd"));
    case 3: {
        const QDate date = utc(data.start).addDays(7 * qint64(i)).date();
        int week = date.weekNumber();
        int year = date.year();
        // 2024-12-30 belongs to week 1 of 2025, so the year shown has to move on with the week.
        if (date.month() == 12 && week == 1)
            ++year;
        return QString::number(year) + word(w, Zoomer::YearWord) + ' ' + word(w, Zoomer::TheWord)
               + QString::number(week) + word(w, Zoomer::WeekWord);
    }
    case 4:
    case 5: {
        const QDate date = utc(data.start).addMonths(i).date();
        return date.toString(QStringLiteral("yyyy")) + word(w, Zoomer::YearWord) + ' '
               + date.toString(QStringLiteral("M")) + word(w, Zoomer::MonthWord);
    }
    default:
        return QString();
    }
}

QString valueLine(const QString& title, const QVector<double>& series, int i)
{
    // An index outside the series shows a dash, so that a missing value is not taken for 0.
    if (i < 0 || i >= series.size())
        return title + QStringLiteral(" -");
    return title + ' ' + QString::number(series.at(i), 'g');
}
} // namespace

Zoomer::Zoomer(QWidget* canvas)
    : QwtPlotZoomer(canvas, true)
{
    // The values of the point under the pointer are shown while it moves,
    // not only while a zoom rectangle is drawn.
    setTrackerMode(QwtPicker::AlwaysOn);
    // Until setTrackerData() runs the mode is -1, for which trackerText() returns an empty text.
    m_data.words = trackerWords();
}

void Zoomer::setTrackerData(const TrendTrackerData& data)
{
    m_data = data;
}

QwtText Zoomer::trackerTextF(const QPointF& pos) const
{
    // Plain text keeps the line breaks that trackerText() puts in and reads no markup into the
    // words.
    QwtText text(trackerText(m_data, pos.x()), QwtText::PlainText);
    // The alpha of 200 lets the curves show faintly through the text's background.
    text.setBackgroundBrush(QBrush(QColor(160, 160, 164, 200)));
    if (parentWidget())
        text.setFont(parentWidget()->font());
    return text;
}

QStringList Zoomer::trackerWords()
{
    // The words belong to the plot's context; lupdate reads it from the marks.
    auto plot = [](const char* text) { return QCoreApplication::translate("TovQwtPlot", text); };
    // The order has to match enum Word, since the words are fetched by that index; a word added
    // here needs its place there too.
    return {plot(QT_TRANSLATE_NOOP("TovQwtPlot", "Time:")),
            plot(QT_TRANSLATE_NOOP("TovQwtPlot", "Learn value:")),
            plot(QT_TRANSLATE_NOOP("TovQwtPlot", "Review value:")),
            plot(QT_TRANSLATE_NOOP("TovQwtPlot", "Finished Value:")),
            plot(QT_TRANSLATE_NOOP("TovQwtPlot", "The")),
            plot(QT_TRANSLATE_NOOP("TovQwtPlot", "Year")),
            plot(QT_TRANSLATE_NOOP("TovQwtPlot", "Month")),
            plot(QT_TRANSLATE_NOOP("TovQwtPlot", "Week")),
            plot(QT_TRANSLATE_NOOP("TovQwtPlot", "Day")),
            plot(QT_TRANSLATE_NOOP("TovQwtPlot", "Hour")),
            plot(QT_TRANSLATE_NOOP("TovQwtPlot", "Minute")),
            plot(QT_TRANSLATE_NOOP("TovQwtPlot", "Second"))};
}

QString Zoomer::trackerText(const TrendTrackerData& data, double x)
{
    // The text changes at whole numbers: 3.9 still tells of point 3.
    const int i = static_cast<int>(std::trunc(x));
    const QStringList& w = data.words;
    if (data.mode == 0) {
        QString time = word(w, TimeWord);
        // Beyond the series the header and the bare time word remain, without a duration.
        if (i >= 0 && i < data.rawTimes.size())
            time += durationText(static_cast<uint>(data.rawTimes.at(i)), w);
        return header(data, i) + '\n' + time;
    }
    if (data.mode == 1) {
        return QStringList{header(data, i), valueLine(word(w, LearnWord), data.learned, i),
                           valueLine(word(w, ReviewWord), data.reviewed, i),
                           valueLine(word(w, FinishedWord), data.finished, i)}
            .join('\n');
    }
    return QString();
}

QString Zoomer::durationText(uint seconds, const QStringList& words)
{
    // Each figure is what remains within the next larger unit: 3725 seconds are 1 hour, 2 minutes
    // and 5 seconds, of which the two largest are written.
    const uint days = (seconds % 2592000) / 86400;
    const uint hours = (seconds % 86400) / 3600;
    const uint minutes = (seconds % 3600) / 60;
    const uint secs = seconds % 60;
    auto part = [&words](uint n, Word unit) { return QString::number(n) + words.value(unit); };
    if (days >= 1)
        return part(days, DayWord) + ' ' + part(hours, HourWord);
    if (hours >= 1)
        return part(hours, HourWord) + ' ' + part(minutes, MinuteWord);
    return part(minutes, MinuteWord) + ' ' + part(secs, SecondWord);
}
