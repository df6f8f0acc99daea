/*
 * Turns a page template into a card's HTML. Both fill functions build a table from placeholder
 * name to finished text, with the item's texts already escaped, and replaceAll puts the values in.
 */
#include "playcardtemplate.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

namespace {
// Room the page keeps below the card, and around a picture.
constexpr int BodyExtraHeight = 200;
constexpr int PictureMargin = 40;
constexpr int PictureSideMargin = 30;

// Replaces every placeholder of the text in one pass, so that a value that
// happens to hold a placeholder's name stays as it is.
QString replaceAll(const QString& text, const QHash<QString, QString>& values)
{
    // The match ends at the first underscore not followed by a capital or digit: _BODY_WIDTH_ is
    // taken whole because a W follows _BODY_, and in _ANSWER_px the match stops before px.
    static const QRegularExpression placeholder(QStringLiteral("_[A-Z][A-Z0-9_]*?_(?![A-Z0-9])"));
    QString out;
    out.reserve(text.size());
    int from = 0;
    auto it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const auto value = values.constFind(match.captured());
        // A name without a value, such as _BG_COLOR_, is skipped without moving from, so the next
        // copy takes it along unchanged.
        if (value == values.cend())
            continue;
        out += text.midRef(from, match.capturedStart() - from);
        out += *value;
        from = match.capturedEnd();
    }
    out += text.midRef(from);
    return out;
}

} // namespace

QString PlayCardTemplate::fill(const QString& text, const VokKrecord& item, int cardType, const QSize& view)
{
    const QString question = item.question.toHtmlEscaped();
    const QString answer = item.answer.toHtmlEscaped();
    // An audio card swaps its two texts; a media card shows the answer as the big text and leaves
    // the answer's place empty.
    return replaceAll(
        text, {{QStringLiteral("_KBASE_ID_"), QString::number(item.kbiid)},
               {QStringLiteral("_BODY_HEIGHT_"), QString::number(view.height() + BodyExtraHeight)},
               {QStringLiteral("_BODY_WIDTH_"), QString::number(view.width())},
               {QStringLiteral("_QUESTION_"), cardType == AudioType || cardType == MediaType ? answer : question},
               {QStringLiteral("_NOTES1_"), item.notes1.isEmpty()
                                                ? QString()
                                                : QLatin1Char('[') + item.notes1.toHtmlEscaped() + QLatin1Char(']')},
               {QStringLiteral("_ANSWER_"), cardType == AudioType   ? question
                                            : cardType == MediaType ? QString()
                                                                    : answer}});
}

QString PlayCardTemplate::fillPicture(const QString& text, const VokKrecord& item, const QString& imagePath,
                                      const QSize& imageSize, const QSize& view)
{
    // In a view 600 high a picture of 580 needs 620 and is bound to 560px; one of 500 gets no
    // bound.
    const QString maxHeight = imageSize.height() + PictureMargin > view.height()
                                  ? QStringLiteral("max-height:%1px;").arg(view.height() - PictureMargin)
                                  : QString();
    // The URL is encoded first and escaped second, because an & may remain in an encoded URL and
    // must be escaped inside HTML.
    return replaceAll(text, {{QStringLiteral("_MAX_HEIGHT_"), maxHeight},
                             {QStringLiteral("_IMG_SRC_"), QUrl::fromLocalFile(imagePath).toString(QUrl::FullyEncoded).toHtmlEscaped()},
                             {QStringLiteral("_ANSWER_"), item.answer.toHtmlEscaped()},
                             {QStringLiteral("_BODY_WIDTH_"), QString::number(view.width() - PictureSideMargin)}});
}
