#pragma once

#include <QColor>
#include <QString>

// Colours as the skins write them into the painted widgets' properties:
// red, green, blue and alpha as decimal numbers joined by commas.
namespace VokColourText {

QString toText(const QColor& colour);
// Four parts or more; an invalid colour otherwise.
QColor fromText(const QString& text);
// Takes a written text into colour; false (colour unchanged) when the text
// is empty, the same as the current one or too short.
bool take(const QString& text, QColor& colour);

} // namespace VokColourText
