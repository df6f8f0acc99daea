/*
 * Rewrites the HTML of a krecord's notes for different views by matching the markup of its method
 * and sample blocks. The brief forms strip block headings and keep the method, with at most the
 * first sample in one of them; the full form keeps everything and puts translated titles before
 * the blocks. The rewriting is plain text replacement without an HTML parser, so it relies on the
 * exact div ids and, in several places, on the order of the replacements. pageTemplate() stands
 * apart and caches a file's text.
 */
#include "questionnotes.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

namespace {

// The replacements below put back one of these openings after cutting a heading. MethodStart keeps
// the paragraph open because only its first line goes, while SamplesBlock has none because the
// heading paragraph goes whole.
const QString MethodBlock = QStringLiteral("<div id=\"notes_mmethod\">");
const QString MethodStart = QStringLiteral("<div id=\"notes_mmethod\"><p>");
const QString SamplesBlock = QStringLiteral("<div id=\"notes_samples\">");
const QString GrayParagraph = QStringLiteral("<p class=\"gray\">");

// Whole-block expressions: case sensitive, shortest match, across lines.
QRegularExpression blockExpression(const QString& pattern)
{
    // Inverted greediness makes a plain .* stop at the first possible end. With the default, one
    // match could run from the first heading to the last tag of that kind in the notes.
    return QRegularExpression(pattern, QRegularExpression::InvertedGreedinessOption
                                           | QRegularExpression::DotMatchesEverythingOption);
}

// Single-tag expressions: case insensitive.
QRegularExpression tagExpression(const QString& pattern)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

// The expressions sit in function-local statics, so each is compiled once, on first use.
const QRegularExpression& briefMethodFirstLine()
{
    static const QRegularExpression e = blockExpression(QStringLiteral("<div id=\"notes_mmethod\"><p>.*<br>"));
    return e;
}
const QRegularExpression& briefSamplesHeading()
{
    static const QRegularExpression e = blockExpression(QStringLiteral("<div id=\"notes_samples\"><p>.*</p>"));
    return e;
}
const QRegularExpression& sampleMethodFirstLine()
{
    static const QRegularExpression e =
        blockExpression(QStringLiteral("<div id=\"notes_mmethod\"><p>.*<\\ *br[\\ /]*>"));
    return e;
}
// Matches through the first opening list item, so the list's own opening tag goes with the heading
// and the first sample directly follows the div.
const QRegularExpression& sampleSamplesHeading()
{
    static const QRegularExpression e =
        blockExpression(QStringLiteral("<div id=\"notes_samples\"><p>.*</p>.*<\\ *li\\ *>"));
    return e;
}
const QRegularExpression& fullMethodFirstLine()
{
    static const QRegularExpression e = blockExpression(QStringLiteral("<div id=\"notes_mmethod\"><p>.*<br[ /]*>"));
    return e;
}
const QRegularExpression& fullSamplesHeading()
{
    static const QRegularExpression e = blockExpression(QStringLiteral("<div id=\"notes_samples\"><p>.*</p><ul *>"));
    return e;
}
const QRegularExpression& closeItemTight()
{
    static const QRegularExpression e = tagExpression(QStringLiteral("<\\ ?/li\\ ?>"));
    return e;
}
const QRegularExpression& closeItemLoose()
{
    static const QRegularExpression e = tagExpression(QStringLiteral("<\\ */li\\ *>"));
    return e;
}
const QRegularExpression& paragraphTag()
{
    static const QRegularExpression e = tagExpression(QStringLiteral("<\\ ?p\\ ?>"));
    return e;
}

// The texts belong to the QuestionBase context at run time; each call names it
// through QT_TRANSLATE_NOOP so lupdate files them there as well.
QString translated(const char* text)
{
    return QCoreApplication::translate("QuestionBase", text);
}

// Position of the last paragraph tag that starts before limit; -1 when none.
int lastParagraphBefore(const QString& text, int limit, int& length)
{
    // When nothing is found, length is left untouched, so callers use it only after checking for
    // -1. Closing tags and paragraphs already greyed do not match the expression.
    int found = -1;
    QRegularExpressionMatchIterator it = paragraphTag().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() >= limit)
            break;
        found = m.capturedStart();
        length = m.capturedLength();
    }
    return found;
}

// Greys the translation of every sample: the last paragraph of each list
// item.
void greySampleTranslations(QString& text)
{
    int from = 0;
    while (true) {
        const QRegularExpressionMatch close = closeItemTight().match(text, from);
        if (!close.hasMatch())
            break;
        int length = 0;
        const int at = lastParagraphBefore(text, close.capturedStart(), length);
        int next = close.capturedEnd();
        if (at >= 0) {
            text.replace(at, length, GrayParagraph);
            // The longer tag shifts the text behind it, so the resume position moves too. In
            // <li><p>A</p><p>B</p></li> the item ends at 25; replacing the 3-character tag at 12
            // with the 16-character one moves that to 38.
            next += GrayParagraph.size() - length;
        }
        from = next;
    }
}

} // namespace

// The text goes into the markup unescaped, so it must already be valid HTML.
QString QuestionNotes::title(const QString& text)
{
    return QStringLiteral("<div class='title'><span>&nbsp;&nbsp;%1&nbsp;</span><span class='hidden'>&nbsp;</span>"
                          "</div>")
        .arg(text);
}

QString QuestionNotes::reduceBrief(const QString& notes)
{
    QString text = notes;
    if (text.isEmpty())
        return text;
    // <p>Tip<br>abc</p> at the start of the method block becomes <p>abc</p>.
    text.replace(briefMethodFirstLine(), MethodStart);
    text.replace(briefSamplesHeading(), SamplesBlock);
    return text;
}

QString QuestionNotes::briefNotes(const QString& notes, const QString& referenceNotes)
{
    QString text = reduceBrief(notes) + reduceBrief(referenceNotes);
    // One method block in either source is enough; with none, the result is empty even if there
    // are samples.
    if (!text.contains(MethodBlock))
        return QString();
    // Cuts at the first samples block of the joined text, so reference notes that follow the
    // krecord's own samples are dropped as well.
    const int samples = text.indexOf(SamplesBlock);
    if (samples >= 0)
        text.truncate(samples);
    // Loops because several breaks may trail; 4 is the length of <br>.
    while (text.endsWith(QLatin1String("<br>")))
        text.chop(4);
    return text;
}

QString QuestionNotes::briefNotesWithSample(const QString& notes)
{
    if (notes.isEmpty())
        return QString();
    QString text = notes;
    text.replace(sampleMethodFirstLine(), MethodStart);
    text.replace(sampleSamplesHeading(), SamplesBlock);
    // After the heading cut, the first closing item tag ends the first sample. A sample
    // <p>A</p><p>B</p> keeps both paragraphs, with B greyed as its translation. Without such a tag
    // the notes stay uncut.
    const QRegularExpressionMatch close = closeItemLoose().match(text);
    if (close.hasMatch()) {
        // Only the first sample stays; the tag is cut exactly, so the
        // sample's own markup stays whole.
        text.truncate(close.capturedStart());
        text += QLatin1String("</div>");
        int length = 0;
        const int at = lastParagraphBefore(text, text.size(), length);
        if (at >= 0)
            text.replace(at, length, GrayParagraph);
    }
    if (text.isEmpty())
        return text;
    // The grey rule travels with the text, so the fragment does not depend on a page's style sheet
    // for it.
    return QStringLiteral("<style type=\"text/css\">#notes_samples p.gray{color:#cccccc;}</style>") + text;
}

QString QuestionNotes::fullNotes(int kbaseKind, const QString& notes, bool hasReference, const QString& referenceAnswer,
                                 const QString& referenceNotes, bool withDictAnswer)
{
    QString text = notes;
    // Kind 0 notes are structured markup and get rewritten, kind 1 notes are wrapped under a
    // title, and other kinds come back unchanged. The reference arguments matter only for kind 0.
    if (kbaseKind == 0) {
        if (hasReference) {
            if (withDictAnswer)
                text += title(translated(QT_TRANSLATE_NOOP("QuestionBase", "dict answer")))
                        + QStringLiteral("<div id=\"notes_answer\"><p>") + referenceAnswer
                        + QStringLiteral("</p></div>");
            text += referenceNotes;
        }
        // Greying has to happen while the closing list tags still exist, as they mark where each
        // sample ends. A samples block without any item is cut off along with all that follows it.
        if (text.contains(QLatin1String("<li>"))) {
            greySampleTranslations(text);
        } else {
            const int samples = text.indexOf(SamplesBlock);
            if (samples >= 0)
                text.truncate(samples);
        }
        text.replace(fullMethodFirstLine(),
                     title(translated(QT_TRANSLATE_NOOP("QuestionBase", "mem methord"))) + MethodStart);
        text.replace(fullSamplesHeading(),
                     title(translated(QT_TRANSLATE_NOOP("QuestionBase", "illustrative sentence"))) + SamplesBlock);
        // Must run before the list tags turn into divs. Afterwards each sample ending in </p></li>
        // would read </p></div> and get an extra break too.
        text.replace(QLatin1String("</p></div>"), QLatin1String("</p></div><br>"));
        text.remove(QLatin1String("</u>"));
        text.replace(QLatin1String("<li>"), QLatin1String("<div class=\"content\">"));
        text.replace(QLatin1String("</li>"), QLatin1String("</div>"));
    } else if (kbaseKind == 1 && !notes.isEmpty()) {
        text = QStringLiteral("<div id=\"notes_answer\">")
               + title(translated(QT_TRANSLATE_NOOP("QuestionBase", "notes"))) + QStringLiteral("<div><p>") + notes
               + QStringLiteral("</p></div>");
    }
    return text;
}

QString QuestionNotes::pageTemplate(const QString& path, bool reload)
{
    // There is one cache, not one per path: after the first call a different path has no effect
    // unless reload is true. A file that cannot be opened is remembered as an empty string and is
    // likewise tried again only on reload.
    static QString cached;
    static bool read = false;
    if (!read || reload) {
        QFile file(path);
        cached = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        read = true;
    }
    return cached;
}
