/*
 * Measures and shortens texts in bytes of the service's encoding. length() steps from link to
 * link, adding the bytes between them and a capped weight for the link, and halves the sum.
 * krecordText() cuts the item's text with cut() before it adds the address, so the address stays
 * whole.
 */
#include "vokweibotext.h"

#include <QRegularExpression>
#include <QTextCodec>

#include "vokkrecord.h"

namespace {

// A link reaches the service shortened, so it counts at most this much.
constexpr int LinkWeight = 20;
// A link this long or longer counts LinkWeight for its first part only; the
// rest counts as plain text.
constexpr int LongLinkChars = 140;

int byteSize(const QString& text)
{
    return VokWeiboText::localBytes(text).size();
}

} // namespace

namespace VokWeiboText {

QTextCodec* localCodec()
{
    static QTextCodec* const codec = QTextCodec::codecForName("GBK");
    return codec;
}

QByteArray localBytes(const QString& text)
{
    if (QTextCodec* codec = localCodec())
        return codec->fromUnicode(text);
    return text.toLocal8Bit();
}

// "see " and a link of 30 characters make 4 + 20 bytes and count 12.
int length(const QString& text)
{
    static const QRegularExpression link(QStringLiteral("(http://|https://){1}[A-Za-z0-9_]+\\.[A-Za-z0-9_\\.\\-/:]+"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = text.trimmed();
    int bytes = 0;
    int at = 0;
    while (at < trimmed.size()) {
        const QRegularExpressionMatch match = link.match(trimmed, at);
        if (!match.hasMatch())
            break;
        bytes += byteSize(trimmed.mid(at, match.capturedStart() - at));
        const int linkChars = match.capturedLength();
        bytes += qMin(linkChars, LinkWeight);
        // For a link of 150 characters the next search starts at its 140th, so the last 11
        // characters add their bytes to the 20.
        at = match.capturedStart() + (linkChars < LongLinkChars ? linkChars : LongLinkChars - 1);
    }
    bytes += byteSize(trimmed.mid(at));
    // Rounds up: three Latin letters count 2.
    return (bytes + 1) / 2;
}

// 61 Chinese characters are 122 bytes in GBK; one is dropped to fit 120.
QString cut(const QString& text, int maxChars, int maxBytes)
{
    QString result = text.left(maxChars);
    while (!result.isEmpty() && byteSize(result) > maxBytes) {
        result.chop(1);
        // Never leave half of a surrogate pair behind.
        if (!result.isEmpty() && result.at(result.size() - 1).isHighSurrogate())
            result.chop(1);
    }
    return result;
}

QString krecordText(const VokKrecord& krecord, const QString& siteUrl)
{
    if (krecord.isEmpty())
        return QString();
    QString body;
    if (!krecord.question.isEmpty() && !krecord.answer.isEmpty()) {
        body = krecord.question.contains(QLatin1String("[[audio")) ? krecord.answer
                                                                   : krecord.question + ' ' + krecord.answer;
    } else {
        body = krecord.question.isEmpty() ? krecord.answer : krecord.question;
    }
    // siteUrl is joined as it stands, so it has to end in a slash.
    return cut(body, MaxSampleChars, MaxSampleBytes) + ' ' + siteUrl + QLatin1String("krecord/") + krecord._id;
}

} // namespace VokWeiboText
