#pragma once

#include <QString>

// Rich text of krecords as plain text, the way a rich-text view shows it:
// tags dropped, <br> and block ends as line breaks, white space collapsed,
// character entities decoded. Core only, so the data store needs no GUI.
namespace VokHtmlText {

QString toPlainText(const QString& html);

} // namespace VokHtmlText
