#pragma once

#include <QFont>
#include <QString>

// Text helpers for painting one-line texts in item delegates.
namespace vokutils {

// The text cut at its right end with an ellipsis so that it fits width in
// that font, measured as one line: line breaks and tabs count as spaces,
// the way a text drawn with Qt::TextSingleLine shows them.
QString elidedText(const QString& text, const QFont& font, int width);

} // namespace vokutils
