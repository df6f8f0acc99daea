/*
 * Flattens a text to one line, then cuts it to a pixel width.
 */
#include "voktextutils.h"

#include <QFontMetrics>

namespace vokutils {

QString elidedText(const QString& text, const QFont& font, int width)
{
    QString line = text;
    // Replaced one for one: "\r\n" gives two spaces.
    for (QChar& c : line) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return QFontMetrics(font).elidedText(line, Qt::ElideRight, qMax(0, width));
}

} // namespace vokutils
