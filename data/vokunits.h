#pragma once

#include <QString>
#include <QStringList>

// The one place where counted units become display text: durations, ages
// and file sizes. Every text goes through the translation files (plural
// forms by %n) and numbers through the default QLocale, so each edition
// writes them by its own rules ("21 seconds ago", "21秒前") and nothing is
// pasted together without the separator the language wants.
class VokUnits
{
public:
    enum Unit { Days, Hours, Minutes, Seconds };

    // "3 hours" in the interface language.
    static QString count(Unit unit, qint64 n);
    // The parts of one duration ("1 hour", "2 minutes") as one text.
    static QString join(const QStringList& parts);
    // Items of an enumeration ("a, b, c"), with the language's own comma.
    static QString list(const QStringList& items);
    // A duration in the past: "2 minutes ago".
    static QString ago(const QString& duration);
    // Bytes as kilobytes (whole) below one megabyte, else megabytes with
    // two decimals.
    static QString fileSize(qint64 bytes);
};
