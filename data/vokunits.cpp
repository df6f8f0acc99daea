/*
 * Turns counts, durations, lists and byte sizes into translated display text. A duration is built
 * bottom up: count() writes each part, join() puts the parts together and ago() can wrap the
 * result. Nothing is kept between calls, so a text follows the translation and locale in force
 * when it is made.
 */
#include "vokunits.h"

#include <QCoreApplication>
#include <QLocale>

QString VokUnits::count(Unit unit, qint64 n)
{
    // Qt takes the plural number as an int and leaves %n unreplaced for a negative one, so the
    // count is held between 0 and INT_MAX.
    const int value = int(qBound<qint64>(0, n, INT_MAX));
    switch (unit) {
    case Days:
        return QCoreApplication::translate("VokUnits", "%n day(s)", nullptr, value);
    case Hours:
        return QCoreApplication::translate("VokUnits", "%n hour(s)", nullptr, value);
    case Minutes:
        return QCoreApplication::translate("VokUnits", "%n minute(s)", nullptr, value);
    case Seconds:
        break;
    }
    return QCoreApplication::translate("VokUnits", "%n second(s)", nullptr, value);
}

QString VokUnits::join(const QStringList& parts)
{
    QString text;
    for (const QString& part : parts) {
        // An empty part brings no separator: "1 hour", "", "2 minutes" gives "1 hour 2 minutes".
        if (part.isEmpty())
            continue;
        // English separates the parts with a space, Chinese and Japanese
        // write them together: the pattern is the translators' choice.
        text = text.isEmpty()
                   ? part
                   : QCoreApplication::translate("VokUnits", "%1 %2", "two parts of one duration").arg(text, part);
    }
    return text;
}

QString VokUnits::list(const QStringList& items)
{
    QString text;
    for (const QString& item : items) {
        if (item.isEmpty())
            continue;
        text = text.isEmpty() ? item
                              : QCoreApplication::translate("VokUnits", "%1, %2", "items of a list").arg(text, item);
    }
    return text;
}

QString VokUnits::ago(const QString& duration)
{
    return QCoreApplication::translate("VokUnits", "%1 ago").arg(duration);
}

QString VokUnits::fileSize(qint64 bytes)
{
    const QLocale locale;
    // Megabytes start at 1048576 bytes: 2621440 shows as 2.50 MB in English.
    if (bytes >= 0x100000)
        return QCoreApplication::translate("VokUnits", "%1 MB").arg(locale.toString(bytes / 1024.0 / 1024.0, 'f', 2));
    return QCoreApplication::translate("VokUnits", "%1 KB").arg(locale.toString(bytes / 1024.0, 'f', 0));
}
