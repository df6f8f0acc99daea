/*
 * Checks the functions that turn stored content into what is shown: references into HTML, answers
 * into pieces and summaries, and numbers into time and size texts. Most tests are tables of input
 * and expected text run through one function. Only the HTML and time-ago tests need a DataFixture,
 * the first for picture files and the second for settings used with a fake clock. Where the order
 * of answer pieces is not fixed, the checks sort them or accept either order.
 */
#include <QtTest>

#include "apppref.h"
#include "fakeclock.h"
#include "fixturedata.h"
#include "vokcontent.h"
#include "voktest.h"

using VokTest::DataFixture;

namespace {
const QString Book = QStringLiteral("5c0000000000000000000c01");

// An empty file is enough, because the HTML depends on whether a picture exists and not on its
// content.
void touch(const QString& path)
{
    VokTest::writeFile(path, QByteArray());
}
} // namespace

class TestVokContent : public QObject
{
    Q_OBJECT

private slots:
    void contentToHtml_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("bookId");
        QTest::addColumn<QString>("expected");
        // The rows are built before the test has its fixture, so the folder is not known yet. The
        // mark @DIR@ holds its place until the comparison puts the first book folder in.
        const QString src = QStringLiteral("@DIR@/") + Book + "/bks/a.png";
        QTest::newRow("no reference") << "plain <b>text</b>" << Book << "plain <b>text</b>";
        QTest::newRow("no parentheses: dropped") << "a [[image,120]] b" << Book << "a  b";
        QTest::newRow("audio and video dropped") << "x[[audio(s.mp3)]]y[[video(v.mp4)]]z" << Book << "xyz";
        // The first part after the file name is the width; "style=v:m" is a short form written out
        // as vertical-align:middle.
        QTest::newRow("width and style")
            << "see [[image(a.png),120,style=v:m]] here" << Book
            << "see <img src=\"" + src + "\" width=\"120\" style=\"vertical-align:middle\"></img> here";
        QTest::newRow("missing file: empty src") << "[[image(b.png)]]" << Book << "<img src=\"\"></img>";
        // Both c.png and c.svg are made in the test. The tag still points to the png and only
        // marks that an svg lies beside it.
        QTest::newRow("svg beside the picture") << "[[image(c.png)]]" << Book
                                                << "<img src=\"@DIR@/" + Book + "/bks/c.png\" svg=\"true\"></img>";
        QTest::newRow("event attribute dropped, quote escaped")
            << "[[image(a.png),120,onerror=x\" y,title=a\"b]]" << Book
            << "<img src=\"" + src + "\" width=\"120\" title=\"a&quot;b\"></img>";
        // The width is copied as text and not parsed as a number, so quotes and angle brackets in
        // it have to be escaped to stay inside the attribute.
        QTest::newRow("width cannot close the tag")
            << "[[image(a.png),1\"><script>]]" << Book << "<img src=\"" + src + "\" width=\"1&quot;&gt;&lt;script&gt;\"></img>";
        // A bad file name removes the whole reference, while a bad book id in the next row leaves
        // a tag with an empty src.
        QTest::newRow("file name climbing out: dropped") << "[[image(../x.png)]]" << Book << "";
        QTest::newRow("book id climbing out: no file looked up") << "[[image(a.png)]]" << "../.." << "<img src=\"\"></img>";
        // A match that ran to the last "]]" would swallow the "-" between the two references.
        QTest::newRow("two references, shortest match each")
            << "[[image(b.png)]]-[[audio(x)]]" << Book << "<img src=\"\"></img>-";
    }
    void contentToHtml()
    {
        QFETCH(QString, text);
        QFETCH(QString, bookId);
        QFETCH(QString, expected);
        DataFixture fixture(QString(), false);
        const QString books = AppPref::instance()->bookDirs().first();
        touch(books + "/" + Book + "/bks/a.png");
        touch(books + "/" + Book + "/bks/c.png");
        touch(books + "/" + Book + "/bks/c.svg");
        touch(books + "/x.png");
        QCOMPARE(Vok::contentToHtml(text, bookId), expected.replace("@DIR@", books));
    }

    void splitAnswer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pieces");
        // Only the first of two commas separates; the second belongs to the next piece, giving "a"
        // and ",b".
        QTest::newRow("double comma stays in front of the next piece") << "a,,b" << QStringList{"a", ",b"};
        // The text stays in one piece, so the semicolon after y does not split it either.
        QTest::newRow("entity semicolon does not split") << "x&amp;y;z" << QStringList{"x&amp;y;z"};
        QTest::newRow("brackets keep their commas") << "a(b,c),d" << QStringList{"a(b,c)", "d"};
        // U+FF0C and U+FF1B are the full-width comma and semicolon, and they separate like the
        // ASCII ones.
        QTest::newRow("full-width separators") << QString("a") + QChar(0xFF0C) + "b" + QChar(0xFF1B) + "c"
                                               << QStringList{"a", "b", "c"};
        QTest::newRow("full-width brackets") << QString("a") + QChar(0x3010) + "x,y" + QChar(0x3011) + ";b"
                                             << QStringList{QString("a") + QChar(0x3010) + "x,y" + QChar(0x3011), "b"};
        QTest::newRow("empty") << "" << QStringList{};
        // Compare "a(b,c),d", where the comma outside the brackets separates: here each comma is
        // followed by a space and stands between English words, so it belongs to the sentence.
        QTest::newRow("an English sentence keeps its commas")
            << "to describe something as bigger, better or worse than it really is"
            << QStringList{"to describe something as bigger, better or worse than it really is"};
        // The space after the semicolon stays at the front of the second piece; splitAnswer does
        // not trim.
        QTest::newRow("English meanings part at semicolons")
            << "final, coming at the end; the greatest" << QStringList{"final, coming at the end", " the greatest"};
        QTest::newRow("a comma between other scripts separates")
            << QString::fromUtf8("苹果,梨, pear")
            << QStringList{QString::fromUtf8("苹果"), QString::fromUtf8("梨"), " pear"};
    }
    void splitAnswer()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QCOMPARE(Vok::splitAnswer(text), pieces);
    }

    // A meaning shows whole on a choice card: its commas and its sentences
    // stay, only a word-class mark in front goes.
    void answerSummaryOfOneMeaning_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("summary");
        QTest::newRow("commas of a definition")
            << "v. to describe something as bigger, better or worse than it really is"
            << "to describe something as bigger, better or worse than it really is";
        QTest::newRow("several sentences") << "n. a small town. It has a market. Not a city."
                                           << "a small town. It has a market. Not a city.";
        QTest::newRow("two word-class marks") << "vt.&vi. to go away"
                                              << "to go away";
        // Only the mark at the very front goes; "e.g." further in has the same look but stays.
        QTest::newRow("an abbreviation inside") << "n. a unit, e.g. a metre"
                                                << "a unit, e.g. a metre";
    }
    void answerSummaryOfOneMeaning()
    {
        QFETCH(QString, text);
        QFETCH(QString, summary);
        QCOMPARE(Vok::answerSummary(text, -1, true), summary);
    }

    void answerPieces()
    {
        // Three pieces come down to two: the bracketed parts are removed, which turns the last
        // piece into a second "apple", and duplicates are dropped.
        const QString text = QString("n. apple; ") + QChar(0x3010) + "fruit" + QChar(0x3011) + " pear; (x) apple";
        QStringList pieces = Vok::answerPieces(text, 0, true);
        // The order of the pieces is not fixed, so they are sorted before comparing.
        pieces.sort();
        QCOMPARE(pieces, (QStringList{"apple", "pear"}));
        // With false as the last argument a single piece comes back, and it may be any of the
        // three.
        const QStringList one = Vok::answerPieces("a; b; c", 0, false);
        QCOMPARE(one.size(), 1);
        QVERIFY(QStringList({"a", "b", "c"}).contains(one.first()));
        // Removing the brackets here would leave nothing to show, so a text that is all brackets
        // is kept as it is.
        QCOMPARE(Vok::answerSummary("(only)", 0, true), QString("(only)"));
        // English meanings are shown apart as the content sets them apart.
        const QString two = Vok::answerSummary("adj. existing in large amounts; more than enough", 0, true);
        QVERIFY2(two == "existing in large amounts; more than enough" || two == "more than enough; existing in large amounts",
                 qPrintable(two));
        // The full-width semicolon separates the two words, and the summary joins them with a
        // comma and a space, unlike the English meanings above, which keep their semicolon.
        const QString chinese = Vok::answerSummary(QString::fromUtf8("苹果；梨"), 0, true);
        QVERIFY2(chinese == QString::fromUtf8("苹果, 梨") || chinese == QString::fromUtf8("梨, 苹果"), qPrintable(chinese));
    }

    void formats_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<bool>("isTime");
        QTest::addColumn<QString>("text");
        // Time is rounded up to whole seconds: 61,500 ms is 61.5 s, counted as 62 s, which is
        // 01:02.
        QTest::newRow("61,500 ms") << qint64(61500) << true << "01:02";
        QTest::newRow("rounded up to a second") << qint64(1) << true << "00:01";
        QTest::newRow("one hour and more") << qint64(3723000) << true << "01:02:03";
        // The unit is chosen before rounding: 1,048,575 bytes is just under 1 MiB, so it stays in
        // KB and rounds up to 1,024.
        QTest::newRow("1 MiB - 1") << qint64(1048575) << false << "1,024 KB";
        QTest::newRow("3 MiB") << qint64(3145728) << false << "3.00 MB";
        QTest::newRow("1.5 KiB") << qint64(1536) << false << "2 KB";
    }
    void formats()
    {
        QFETCH(qint64, value);
        QFETCH(bool, isTime);
        QFETCH(QString, text);
        QCOMPARE(isTime ? Vok::formatTime(value) : Vok::formatFileSize(int(value)), text);
    }

    void timeAgo_data()
    {
        QTest::addColumn<int>("ago");
        QTest::addColumn<bool>("detailed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("full");
        // 90,061 is 86,400 + 3,600 + 60 + 1, one of each unit. The short text names only the
        // largest, the full text all four.
        QTest::newRow("a day and more") << 90061 << false << "1 day(s) ago" << "1 day(s) 1 hour(s) 1 minute(s) 1 second(s)";
        // 3,725 is 3,600 + 2 × 60 + 5. Detailed adds the minutes to the short text; the seconds
        // appear only in the full one.
        QTest::newRow("hours and minutes, detailed") << 3725 << true << "1 hour(s) 2 minute(s) ago"
                                                     << "1 hour(s) 2 minute(s) 5 second(s)";
        QTest::newRow("minutes only: full text adds nothing") << 120 << false << "2 minute(s) ago" << "";
        QTest::newRow("now") << 0 << false << "" << "";
        QTest::newRow("in the future counts as now") << -50 << true << "" << "";
    }
    void timeAgo()
    {
        QFETCH(int, ago);
        QFETCH(bool, detailed);
        QFETCH(QString, text);
        QFETCH(QString, full);
        DataFixture fixture(QString(), false);
        FakeClock clock;
        // With no offset and a fake clock, "now" in the test and in timeAgoText is the same
        // second, so the exact texts can be compared.
        AppPref::instance()->setTimeOffset(0);
        const uint now = uint(clock.utcNow().toSecsSinceEpoch());
        QString fullText;
        // A negative "ago" gives a moment ahead of now: -50 becomes now + 50, which must yield two
        // empty texts.
        QCOMPARE(Vok::timeAgoText(uint(qint64(now) - ago), detailed, &fullText), text);
        QCOMPARE(fullText, full);
    }
};

VOK_TEST_MAIN_CORE(TestVokContent)
#include "tst_vokcontent.moc"
