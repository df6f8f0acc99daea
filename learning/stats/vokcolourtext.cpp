/*
 * Converts colours to and from comma-separated decimal text and tells a property setter whether
 * the text it was given was taken.
 */
#include "vokcolourtext.h"

#include <QStringList>

namespace VokColourText {

QString toText(const QColor& colour)
{
    return QStringLiteral("%1,%2,%3,%4").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alpha());
}

QColor fromText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 4)
        return QColor();
    // Parts after the fourth are ignored and a part that is no number counts as 0; a component
    // outside 0 to 255 makes the colour invalid.
    return QColor(parts.at(0).trimmed().toInt(), parts.at(1).trimmed().toInt(), parts.at(2).trimmed().toInt(),
                  parts.at(3).trimmed().toInt());
}

bool take(const QString& text, QColor& colour)
{
    if (text.isEmpty() || text == toText(colour))
        return false;
    const QColor written = fromText(text);
    if (!written.isValid())
        return false;
    colour = written;
    return true;
}

} // namespace VokColourText
