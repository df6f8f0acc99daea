/*
 * Turns HTML into plain text in one left-to-right pass. toPlainText() first asks needsConversion()
 * whether there is anything to change and hands back the input if not. Otherwise a Converter walks
 * the characters: tags become line breaks or vanish, entities are decoded, and the rest is
 * appended with its white space collapsed. Text and line breaks both obey one skipping flag, which
 * drops the content of elements such as script and style.
 */
#include "vokhtmltext.h"

#include <QHash>

namespace {

bool isBlockTag(const QString& name)
{
    static const QStringList blocks{"p", "div", "li", "tr", "h1", "h2", "h3", "h4", "h5", "h6",
                                    "ul", "ol", "table", "blockquote", "pre", "dl", "dt", "dd", "hr"};
    return blocks.contains(name);
}

// Takes the part between & and ;, for example "#x41", which is read as hexadecimal and gives "A".
// An empty result means it could not be decoded. Names are matched case-sensitively.
QString decodeEntity(const QString& entity)
{
    static const QHash<QString, QString> named{
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "},
        {"copy", QString(QChar(0xA9))}, {"reg", QString(QChar(0xAE))}, {"mdash", QString(QChar(0x2014))},
        {"ndash", QString(QChar(0x2013))}, {"hellip", QString(QChar(0x2026))}};
    if (entity.startsWith('#')) {
        bool ok = false;
        const uint code = entity.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                              ? entity.mid(2).toUInt(&ok, 16)
                              : entity.mid(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF)
            return QString();
        if (code == 0xA0)
            return QStringLiteral(" ");
        return QString::fromUcs4(&code, 1);
    }
    return named.value(entity);
}

class Converter
{
public:
    explicit Converter(const QString& html) : m_html(html) {}

    QString run()
    {
        const int n = m_html.size();
        int i = 0;
        while (i < n) {
            const QChar c = m_html.at(i);
            if (c == '<')
                i = tag(i);
            else if (c == '&')
                i = entity(i);
            else {
                text(c);
                ++i;
            }
        }
        // The last closing block tag leaves a line break behind; it is not part of the text.
        while (m_out.endsWith('\n') || m_out.endsWith(' '))
            m_out.chop(1);
        return m_out;
    }

private:
    // A run of ordinary white space becomes one space, or nothing at the start of the output or of
    // a line. A no-break space skips this rule and is written as a plain space, so several in a
    // row survive.
    void text(QChar c)
    {
        if (m_skipping)
            return;
        if (c.isSpace() && c != QChar(0xA0)) {
            if (!m_out.isEmpty() && !m_out.endsWith(' ') && !m_out.endsWith('\n'))
                m_out += ' ';
            return;
        }
        m_out += c == QChar(0xA0) ? QChar(' ') : c;
    }

    // A br adds a break each time, a block tag only when the output does not already end in one.
    // Closing one p and opening the next gives one break; two br in a row give two.
    void lineBreak(bool block)
    {
        if (m_skipping)
            return;
        while (m_out.endsWith(' '))
            m_out.chop(1);
        // A block starts on its own line; empty leading blocks add nothing.
        if (block && (m_out.isEmpty() || m_out.endsWith('\n')))
            return;
        m_out += '\n';
    }

    int tag(int at)
    {
        const int end = m_html.indexOf('>', at);
        // Without a closing bracket this is a plain less-than sign and stays in the text.
        if (end < 0) {
            text(m_html.at(at));
            return at + 1;
        }
        QString inside = m_html.mid(at + 1, end - at - 1).trimmed();
        if (inside.startsWith(QLatin1String("!--"))) {
            // A comment may itself contain >, so its real end is searched for. An unclosed comment
            // swallows the rest of the input.
            const int close = m_html.indexOf(QLatin1String("-->"), at);
            return close < 0 ? m_html.size() : close + 3;
        }
        const bool closing = inside.startsWith('/');
        if (closing)
            inside.remove(0, 1);
        // The name ends at the first character that is no letter or digit, so "br/" gives br and
        // "p class=x" gives p.
        int nameEnd = 0;
        while (nameEnd < inside.size() && (inside.at(nameEnd).isLetterOrNumber()))
            ++nameEnd;
        const QString name = inside.left(nameEnd).toLower();
        if (name == QLatin1String("script") || name == QLatin1String("style") || name == QLatin1String("head")
            || name == QLatin1String("title")) {
            m_skipping = !closing;
        } else if (name == QLatin1String("br")) {
            lineBreak(false);
        } else if (isBlockTag(name)) {
            lineBreak(true);
        }
        return end + 1;
    }

    int entity(int at)
    {
        const int end = m_html.indexOf(';', at);
        // At most nine characters may stand between & and ;, so a lone ampersand is not paired
        // with a distant semicolon.
        if (end > at + 1 && end - at <= 10) {
            const QString decoded = decodeEntity(m_html.mid(at + 1, end - at - 1));
            if (!decoded.isEmpty()) {
                // A decoded space travels as a no-break space, or text() would collapse it.
                // Decoded characters are not scanned again: &amp;lt; comes out as &lt;.
                for (const QChar c : decoded)
                    text(c == ' ' ? QChar(0xA0) : c);
                return end + 1;
            }
        }
        text('&');
        return at + 1;
    }

    const QString& m_html;
    QString m_out;
    bool m_skipping = false;
};

bool needsConversion(const QString& text)
{
    if (text.isEmpty())
        return false;
    if (text.at(0).isSpace() || text.at(text.size() - 1).isSpace())
        return true;
    QChar previous;
    for (const QChar c : text) {
        if (c == '<' || c == '&' || c == '\n' || c == '\r' || c == '\t' || c == QChar(0xA0))
            return true;
        if (c == ' ' && previous == ' ')
            return true;
        previous = c;
    }
    return false;
}

} // namespace

namespace VokHtmlText {

QString toPlainText(const QString& html)
{
    if (!needsConversion(html))
        return html;
    return Converter(html).run();
}

} // namespace VokHtmlText
