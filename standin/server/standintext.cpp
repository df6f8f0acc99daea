/*
 * Translates between the raw text of requests, replies, mails and pages and the values the server
 * works with. For a request, requestForm merges the query with the body, inflated if needed. For a
 * reply, columnsOf picks the header and rowPart writes the escaped lines under it, while malformed
 * and withoutPart take a finished reply apart to damage it on purpose. The functions share
 * constants but no changing state, so they can be called in any order.
 */
#include "standintext.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QtEndian>

namespace standintext {

namespace {
// ticketMail writes this mark and ticketOf searches for it, so both must use the same text.
const char* const TicketMark = "Ticket code: ";
// The tail by which malformed and withoutPart tell a reply made of parts from any other body.
const QString ReplyEnd = QStringLiteral("{error:0}");
const QString PartSeparator = QStringLiteral("&|");

std::string decodeComponent(std::string text)
{
    // Plus signs become blanks before the percent codes are decoded, so an encoded plus survives:
    // "a+b%2Bc" gives "a b+c".
    for (char& c : text) {
        if (c == '+')
            c = ' ';
    }
    return QByteArray::fromPercentEncoding(QByteArray::fromStdString(text)).toStdString();
}

// Numbers, booleans and strings become text; null, missing values, arrays and objects become an
// empty cell.
QString cellText(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        const qint64 whole = static_cast<qint64>(number);
        // A whole number goes through the integer form, since the default form for doubles would
        // turn 1500000 into "1.5e+06".
        return static_cast<double>(whole) == number ? QString::number(whole) : QString::number(number);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (value.isString())
        return value.toString();
    return QString();
}
} // namespace

// Empty pairs are skipped, a key without "=" gets an empty value, and the last of equal keys wins:
// "a=1&&b&a=2" gives a as "2" and b as "".
Form parseForm(const std::string& body)
{
    Form form;
    size_t at = 0;
    while (at <= body.size()) {
        size_t end = body.find('&', at);
        if (end == std::string::npos)
            end = body.size();
        const std::string pair = body.substr(at, end - at);
        if (!pair.empty()) {
            const size_t equals = pair.find('=');
            const std::string key = decodeComponent(pair.substr(0, equals));
            const std::string text = equals == std::string::npos ? std::string() : decodeComponent(pair.substr(equals + 1));
            form[key] = text;
        }
        // After the last pair this is one past the size, which ends the loop.
        at = end + 1;
    }
    return form;
}

bool inflate(const std::string& compressed, std::string& result)
{
    // qUncompress wants the length in front; 0 lets it grow its buffer.
    QByteArray framed(4, '\0');
    framed += QByteArray::fromStdString(compressed);
    const QByteArray plain = qUncompress(framed);
    // qUncompress reports failure as empty output, so only an empty input may give an empty
    // result. On failure the caller's result stays untouched.
    if (plain.isEmpty() && !compressed.empty())
        return false;
    result = plain.toStdString();
    return true;
}

// Fields of the body override those of the query. The size limit applies to the inflated text
// only. On false, form already holds the query's fields.
bool requestForm(const std::string& query, const std::string& body, bool zlib, Form& form, size_t maxBytes)
{
    form = parseForm(query);
    std::string text = body;
    if (zlib && (!inflate(body, text) || text.size() > maxBytes))
        return false;
    for (const auto& pair : parseForm(text))
        form[pair.first] = pair.second;
    return true;
}

// A missing key and an empty value look the same to the caller.
std::string value(const Form& form, const std::string& key)
{
    const auto found = form.find(key);
    return found == form.end() ? std::string() : found->second;
}

std::string base64(const std::string& text)
{
    return QByteArray::fromStdString(text).toBase64().toStdString();
}

std::string json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

QString escapeField(const QString& text)
{
    QString result = text;
    // The ampersand must go first. Otherwise the one in a fresh "&dot;" would be escaped again,
    // and "a,b" would end as "a&amp;dot;b".
    result.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    result.replace(QLatin1Char('\n'), QLatin1String("&ln;"));
    result.replace(QLatin1Char(','), QLatin1String("&dot;"));
    return result;
}

QString unescapeField(const QString& text)
{
    QString result = text;
    result.replace(QLatin1String("&dot;"), QLatin1String(","));
    result.replace(QLatin1String("&ln;"), QLatin1String("\n"));
    // The ampersand comes last, the reverse of escapeField, so that "&amp;dot;" comes back as the
    // text "&dot;" and not as a comma.
    result.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return result;
}

// Preferred columns come first, in their given order and only if some row has them; the others
// follow sorted. With id, name preferred and the keys b, name, a present, the result is name, a,
// b.
QStringList columnsOf(const QVector<QJsonObject>& rows, const QStringList& preferred, const QStringList& skipped)
{
    QStringList present;
    for (const QJsonObject& row : rows) {
        for (auto it = row.begin(); it != row.end(); ++it) {
            if (!present.contains(it.key()) && !skipped.contains(it.key()))
                present << it.key();
        }
    }
    QStringList columns;
    for (const QString& column : preferred) {
        // Removing the name also tells whether it was there, and keeps it out of the sorted rest.
        if (present.removeAll(column) > 0)
            columns << column;
    }
    present.sort();
    return columns + present;
}

// A row without a column gets an empty cell, so each line has as many cells as the header. With
// the header a, b, a row of 1 and "x,y" becomes "1,x&dot;y". Without rows only the header line is
// left.
QString rowPart(const QStringList& header, const QVector<QJsonObject>& rows)
{
    QStringList lines{header.join(QLatin1Char(','))};
    for (const QJsonObject& row : rows) {
        QStringList cells;
        for (const QString& column : header)
            cells << escapeField(cellText(row.value(column)));
        lines << cells.join(QLatin1Char(','));
    }
    return lines.join(QLatin1Char('\n'));
}

std::string malformed(const std::string& body)
{
    const QString text = QString::fromStdString(body);
    // Any other body is cut to its first half, so 10 bytes leave 5.
    if (!text.endsWith(ReplyEnd))
        return body.substr(0, body.size() / 2);
    // The first piece lists the kinds and the later ones hold their rows, so fewer than two pieces
    // leave nothing to break.
    QStringList parts = text.left(text.size() - ReplyEnd.size()).split(PartSeparator);
    if (parts.size() < 2)
        return body;
    QStringList lines = parts.at(1).split(QLatin1Char('\n'));
    const QString broken = QStringLiteral("malformed");
    if (lines.size() > 1)
        lines[1] = broken;
    else
        lines << broken;
    parts[1] = lines.join(QLatin1Char('\n'));
    return (parts.join(PartSeparator) + ReplyEnd).toStdString();
}

std::string withoutPart(const std::string& body, const std::string& kind)
{
    const QString text = QString::fromStdString(body);
    if (!text.endsWith(ReplyEnd))
        return body;
    QStringList parts = text.left(text.size() - ReplyEnd.size()).split(PartSeparator);
    QStringList kinds = parts.first().split(QLatin1Char(','));
    const int index = kinds.indexOf(QString::fromStdString(kind));
    if (index < 0)
        return body;
    kinds.removeAt(index);
    // The list of kinds is itself piece 0, so the kind at index 1 has its rows in piece 2. The
    // kind also leaves the list, which keeps the remaining names and pieces in step.
    if (index + 1 < parts.size())
        parts.removeAt(index + 1);
    parts[0] = kinds.join(QLatin1Char(','));
    return (parts.join(PartSeparator) + ReplyEnd).toStdString();
}

std::string ticketMail(const std::string& ticket)
{
    return "Someone asked to reset the password of this account.\n" + std::string(TicketMark) + ticket
           + "\nType the code on the \"Reset Password\" page of the program.\n";
}

// Takes what follows the mark up to the next blank or line end, or to the end of the text. A mail
// without the mark gives an empty string.
std::string ticketOf(const std::string& mailBody)
{
    const size_t at = mailBody.find(TicketMark);
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + std::string(TicketMark).size();
    const size_t end = mailBody.find_first_of(" \r\n", start);
    return mailBody.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string htmlEscaped(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

// The title is escaped here, but body is inserted as markup, so plain text in it has to go through
// htmlEscaped first.
std::string htmlPage(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + htmlEscaped(title)
           + "</title><style>body{font-family:sans-serif;margin:2em;color:#223}h1{font-size:1.4em}"
             "pre{background:#f3f5f9;padding:.8em}table{border-collapse:collapse}"
             "td,th{padding:.3em .8em;border-bottom:1px solid #dde;text-align:left}"
             "tr.me{background:#eef3ff}</style></head><body><h1>"
           + htmlEscaped(title) + "</h1>" + body + "</body></html>";
}

} // namespace standintext
