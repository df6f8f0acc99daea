#pragma once

#include <map>
#include <string>

#include <QJsonObject>
#include <QStringList>
#include <QVector>

// The texts the stand-in reads and writes: form bodies, zlib bodies, the
// "&|" replies of the sync paths with their row lines, and the faults the
// switches make of them.
namespace standintext {

using Form = std::map<std::string, std::string>;

// Decodes an x-www-form-urlencoded body ("+" is a blank, %XX a byte).
Form parseForm(const std::string& body);
// The form of a request: its query, then its body (inflated first when the
// query says enc=zlib). False when a zlib body does not inflate, or inflates
// to more than maxBytes.
bool requestForm(const std::string& query, const std::string& body, bool zlib, Form& form, size_t maxBytes);
// Inflates a bare zlib stream; false when it is not one.
bool inflate(const std::string& compressed, std::string& result);
std::string value(const Form& form, const std::string& key);

std::string base64(const std::string& text);
std::string json(const QJsonObject& object);

// The field escapes of row lines: "&" "&amp;", line feed "&ln;", "," "&dot;".
QString escapeField(const QString& text);
QString unescapeField(const QString& text);

// One part of a "&|" reply: a header line and a line per row. Rows give
// their values by column; a column a row lacks stays empty.
QString rowPart(const QStringList& header, const QVector<QJsonObject>& rows);
// The columns of rows: the preferred ones first (where any row has them),
// then the others in name order; skipped ones never.
QStringList columnsOf(const QVector<QJsonObject>& rows, const QStringList& preferred, const QStringList& skipped);

// A row line that fits no header in place of the first row (or a JSON body
// cut in half).
std::string malformed(const std::string& body);
// The "&|" reply without the part named kind.
std::string withoutPart(const std::string& body, const std::string& kind);

// The body of a recovery mail carrying a ticket, and the ticket in it.
std::string ticketMail(const std::string& ticket);
std::string ticketOf(const std::string& mailBody);
std::string htmlEscaped(const std::string& text);
// A page of the product web site: the title as heading, then the body
// (already HTML).
std::string htmlPage(const std::string& title, const std::string& body);

} // namespace standintext
