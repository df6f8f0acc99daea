/*
 * Turns book content into what is shown: picture references into image tags, answer texts into
 * separate meanings, and times, sizes and picture names into text. contentToHtml() cuts out each
 * reference and passes its parts to picturePath() and imageTag(). splitAnswer() lies under the
 * answer functions: answerPieces() draws meanings from it at random for answerSummary(), while
 * matchBracketed() takes them all in order. Nothing is kept between calls except patterns and
 * bracket tables built once.
 */
#include "vokcontent.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "apppref.h"
#include "vokclock.h"
#include "vokdatautils.h"
#include "vokunits.h"

namespace {

const QRegularExpression& referencePattern()
{
    // The inverted greediness makes ".*" stop at the first "]]", so two references in one line are
    // two matches and the text between them survives.
    static const QRegularExpression pattern(QStringLiteral("\\[\\[(image|audio|video).*\\]\\]"),
                                            QRegularExpression::InvertedGreedinessOption);
    return pattern;
}

const QString& openers()
{
    static const QString text = QStringLiteral("([{") + QChar(0xFF08) + QChar(0x3010) + QChar(0xFF5B) + QChar(0xFE59)
                                + QChar(0xFE5D) + QChar(0xFE5B);
    return text;
}

const QString& closers()
{
    static const QString text = QStringLiteral(")]}") + QChar(0xFF09) + QChar(0x3011) + QChar(0xFF5D) + QChar(0xFE5A)
                                + QChar(0xFE5E) + QChar(0xFE5C);
    return text;
}

bool isSeparator(QChar c)
{
    return c == ',' || c == ';' || c == QChar(0xFF0C) || c == QChar(0xFF1B);
}

bool isLatinLetter(QChar c)
{
    // isLetter() is true for Chinese characters too, hence the test of the script.
    return c.isLetter() && c.script() == QChar::Script_Latin;
}

// A comma between Latin words is a sentence's own ("bigger, better or
// worse"): meanings in Latin script are set apart by ";". Elsewhere the
// comma separates meanings as the other separators do.
bool isSentenceComma(const QString& text, int at)
{
    if (text.at(at) != QLatin1Char(','))
        return false;
    // Spaces on both sides are skipped to find the neighbours. A comma at either end of the text
    // has only one neighbour and stays a separator.
    int before = at - 1;
    while (before >= 0 && text.at(before).isSpace())
        --before;
    int after = at + 1;
    while (after < text.size() && text.at(after).isSpace())
        ++after;
    return before >= 0 && after < text.size() && isLatinLetter(text.at(before)) && isLatinLetter(text.at(after));
}

// A part-of-speech mark before a meaning: "n", "adj", "vt&vi", "v/n", and
// the "&vi" left of "vt.&vi.".
bool isWordClassMark(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[&/]?[A-Za-z]{1,5}([&/][A-Za-z]{1,5})?$"));
    return pattern.match(text.trimmed()).hasMatch();
}

const QRegularExpression& leadingGroup()
{
    // The match ends at the first closing mark of whatever kind, not at the partner of the opening
    // one.
    static const QRegularExpression pattern(
        QStringLiteral("^[\\[\\(<%1%3].*[\\]\\)>%2%4]").arg(QChar(0x3010), QChar(0x3011), QChar(0xFF08), QChar(0xFF09)),
        QRegularExpression::InvertedGreedinessOption);
    return pattern;
}

const QRegularExpression& trailingGroup()
{
    static const QRegularExpression pattern(
        QStringLiteral("[\\[\\(<%1%3].*[\\]\\)>%2%4]$").arg(QChar(0x3010), QChar(0x3011), QChar(0xFF08), QChar(0xFF09)),
        QRegularExpression::InvertedGreedinessOption);
    return pattern;
}

// Attribute names a picture may carry: plain names, never event handlers.
bool isSafeAttributeName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z-]+$"));
    return pattern.match(name).hasMatch() && !name.startsWith(QLatin1String("on"), Qt::CaseInsensitive);
}

QString picturePath(const QString& bookId, const QString& fileName)
{
    // An id or file name that fails its test gives an empty path before any folder is searched.
    if (!vokutils::isObjectId(bookId) || !Vok::isSafeFileName(fileName))
        return QString();
    return AppPref::findExistingFile(AppPref::instance()->bookDirs(),
                                     QStringLiteral("/%1/bks/%2").arg(bookId, fileName));
}

QString imageTag(const QStringList& items, const QString& path)
{
    // The item after the reference is a width if it has no "=". The items "image(a.png)", "120"
    // and "style=v:m" give width 120 and the style vertical-align:middle. Items with no "=" or
    // several are dropped further on.
    const bool hasWidth = items.size() >= 2 && !items.at(1).contains('=');
    QString tag = QStringLiteral("<img src=\"%1\"").arg(path.toHtmlEscaped());
    if (hasWidth)
        tag += QStringLiteral(" width=\"%1\"").arg(items.at(1).toHtmlEscaped());
    for (int i = hasWidth ? 2 : 1; i < items.size(); ++i) {
        const QStringList parts = items.at(i).split('=');
        if (parts.size() != 2)
            continue;
        const QString& name = parts.at(0);
        QString value = parts.at(1).trimmed();
        if (value.startsWith('"'))
            value.remove(0, 1);
        if (value.endsWith('"'))
            value.chop(1);
        if (!isSafeAttributeName(name))
            continue;
        if (name == QLatin1String("style"))
            value.replace(QLatin1String("v:m"), QLatin1String("vertical-align:middle"));
        tag += QStringLiteral(" %1=\"%2\"").arg(name, value.toHtmlEscaped());
    }
    if (!path.isEmpty()) {
        // For "x/a.png" the file "x/a.svg" beside it is looked for; src keeps the first path and
        // the tag only notes that the other exists.
        const int dot = path.lastIndexOf('.');
        const QString svg = (dot < 0 ? path : path.left(dot)) + ".svg";
        if (QFileInfo::exists(svg))
            tag += QLatin1String(" svg=\"true\"");
    }
    return tag + QLatin1String("></img>");
}

QRandomGenerator seededGenerator()
{
    // The seed is the millisecond within the second, 0 to 999, so calls within the same
    // millisecond draw the same sequence.
    return QRandomGenerator(static_cast<quint32>(VokClock::instance()->msecsSinceEpoch() % 1000));
}

QString cleanedMeaning(QString text)
{
    QRegularExpressionMatch match;
    // Bracketed groups are taken off one by one, first in front and then at the end: "[a](b) c"
    // becomes "c".
    while ((match = leadingGroup().match(text)).hasMatch())
        text = text.mid(match.capturedLength()).trimmed();
    while ((match = trailingGroup().match(text)).hasMatch() && match.capturedStart() > 0)
        text = text.left(match.capturedStart()).trimmed();
    // Marks are taken off up to each full stop: "vt.&vi. to run" loses "vt", then "&vi", and
    // leaves "to run". In "He ran off. Then" the part before the stop has spaces, so the text
    // stays whole.
    for (;;) {
        const int dot = text.indexOf('.');
        if (dot < 0)
            break;
        bool narrow = true;
        for (int i = 0; i < dot && narrow; ++i)
            narrow = text.at(i).unicode() <= 0x100;
        // Only a word-class mark goes: a meaning of several sentences keeps
        // them all.
        if (!narrow || !isWordClassMark(text.left(dot)))
            break;
        text = text.mid(dot + 1);
    }
    return text.trimmed();
}

} // namespace

namespace Vok {

QString contentToHtml(const QString& text, const QString& bookId)
{
    QString out;
    int last = 0;
    QRegularExpressionMatchIterator it = referencePattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const int pos = match.capturedStart();
        const int len = match.capturedLength();
        out += text.midRef(last, pos - last);
        // Moved on before the tests below, so a reference that makes no picture, such as audio or
        // video, vanishes from the output.
        last = pos + len;
        // Cuts two brackets from each end: "[[image(a.png),120]]" gives the items "image(a.png)"
        // and "120", and the first splits into "image" and "a.png".
        const QStringList items = text.mid(pos + 2, len - 4).split(',');
        const QStringList head = items.first().split(QRegularExpression(QStringLiteral("[()]")), Qt::SkipEmptyParts);
        if (head.size() != 2 || head.at(0) != QLatin1String("image"))
            continue;
        // A file name that could leave the book's folder drops the reference.
        if (!isSafeFileName(head.at(1)))
            continue;
        out += imageTag(items, picturePath(bookId, head.at(1)));
    }
    out += text.midRef(last);
    return out;
}

QStringList splitAnswer(const QString& text)
{
    QStringList pieces;
    int depth = 0;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Separators inside brackets do not cut: "a(b;c);d" gives "a(b;c)" and "d". Depth counts
        // brackets of every kind together.
        if (isSeparator(c) && depth == 0 && !isSentenceComma(text, i)) {
            if (i == start)
                continue;
            const QString piece = text.mid(start, i - start);
            // A plain ";" does not cut a piece that holds "&", which keeps an HTML entity in one
            // piece; "x&y;z" stays whole.
            if (c == QLatin1Char(';') && piece.contains(QLatin1Char('&')))
                continue;
            pieces << piece;
            start = i + 1;
        } else if (openers().contains(c)) {
            ++depth;
        } else if (closers().contains(c)) {
            --depth;
        }
    }
    if (start < text.size())
        pieces << text.mid(start);
    return pieces;
}

// With many set, up to five meanings are drawn and cleaned, and those left empty are dropped.
// Otherwise the first draw ends it, trimmed but not cleaned, and the list has at most one entry.
QStringList answerPieces(const QString& text, int /*n*/, bool many)
{
    QStringList meanings = splitAnswer(text);
    QRandomGenerator random = seededGenerator();
    QStringList result;
    for (int pass = 0; pass < 5 && !meanings.isEmpty(); ++pass) {
        // takeAt() removes what it draws, so no entry comes twice, and the loop test keeps
        // bounded() from getting 0.
        const QString meaning = meanings.takeAt(static_cast<int>(random.bounded(meanings.size()))).trimmed();
        const QString value = many ? cleanedMeaning(meaning) : meaning;
        if (!value.isEmpty())
            result << value;
        if (!many)
            return result;
    }
    // Different meanings can become equal once their groups and marks are gone.
    result.removeDuplicates();
    return result;
}

// Adds to out without clearing it, so calls for several texts collect into one list without
// repeats.
void matchBracketed(QStringList& out, const QString& text)
{
    for (const QString& meaning : splitAnswer(text)) {
        const QString value = cleanedMeaning(meaning.trimmed());
        if (!value.isEmpty() && !out.contains(value))
            out << value;
    }
}

QString answerSummary(const QString& text, int n, bool many)
{
    const QStringList pieces = answerPieces(text, n, many);
    // Meanings in Latin script stay apart by "; ", as the content sets them
    // apart: a comma would read as part of one definition.
    bool latin = false;
    for (const QString& piece : pieces) {
        for (const QChar c : piece)
            latin = latin || isLatinLetter(c);
    }
    const QString joined = pieces.join(latin ? QLatin1String("; ") : QLatin1String(", "));
    // If nothing is left after cleaning, the whole text is shown instead of an empty line.
    return joined.isEmpty() ? text : joined;
}

QString formatTime(qint64 milliseconds)
{
    // Rounds up to whole seconds: 1 ms shows as 00:01, and 3599001 ms becomes 3600 seconds and
    // shows as 01:00:00.
    const qint64 total = (milliseconds + 999) / 1000;
    const qint64 hours = total / 3600;
    const int minutes = static_cast<int>((total / 60) % 60);
    const int seconds = static_cast<int>(total % 60);
    if (hours == 0)
        return QString::asprintf("%02d:%02d", minutes, seconds);
    return QString::asprintf("%02lld:%02d:%02d", static_cast<long long>(hours), minutes, seconds);
}

QString formatFileSize(int bytes)
{
    return VokUnits::fileSize(bytes);
}

QString timeAgoText(uint timestamp, bool detailed, QString* fullText)
{
    const qint64 now = vokutils::serverNowSecs();
    // A timestamp ahead of the server's clock counts as just now instead of giving a negative
    // time.
    const qint64 elapsed = qMax<qint64>(0, now - static_cast<qint64>(timestamp));
    const qint64 days = elapsed / 86400;
    const qint64 hours = (elapsed / 3600) % 24;
    const qint64 minutes = (elapsed / 60) % 60;
    const qint64 seconds = elapsed % 60;
    const QString dayPart = days ? VokUnits::count(VokUnits::Days, days) : QString();
    const QString hourPart = hours ? VokUnits::count(VokUnits::Hours, hours) : QString();
    const QString minutePart = minutes ? VokUnits::count(VokUnits::Minutes, minutes) : QString();
    const QString secondPart = seconds ? VokUnits::count(VokUnits::Seconds, seconds) : QString();
    const QString full = VokUnits::join({dayPart, hourPart, minutePart, secondPart});
    // The largest unit leads, and detailed adds smaller ones when no days have passed. 3700
    // seconds show hours and minutes when detailed, else hours only; 100 seconds show minutes and
    // seconds when detailed, else minutes only.
    QStringList shown{days ? dayPart : hourPart};
    if ((detailed && days == 0) || (!detailed && days == 0 && hours == 0))
        shown << minutePart;
    if ((detailed && days == 0 && hours == 0) || (!detailed && days == 0 && hours == 0 && minutes == 0))
        shown << secondPart;
    const QString text = VokUnits::join(shown);
    // At zero the text goes back without the "ago" wording and fullText is not touched.
    if (elapsed == 0)
        return text;
    if (fullText)
        *fullText += full == text ? QString() : full;
    return VokUnits::ago(text);
}

QString krecordPicturePath(const QString& bookId, const QString& krecordId, int number, bool small)
{
    // The id is tested first because its date, taken from it below, names a folder of the path.
    // Number 2 of a small picture lies under the book's "micro_s" folder in a file ending in
    // "_2.jpg".
    if (!isSafeFileName(bookId) || !vokutils::isObjectId(krecordId))
        return QString();
    return QStringLiteral("/%1%2/krs/%3/%4_%5.jpg")
        .arg(bookId, small ? QStringLiteral("/micro_s") : QString(), vokutils::objectIdDate(krecordId), krecordId,
             QString::number(number));
}

} // namespace Vok
