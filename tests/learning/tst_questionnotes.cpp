/*
 * Checks how krecord notes become HTML, first through the functions of QuestionNotes fed from data
 * tables, then through NormalQuestion cards that read packs written by the fixture. The table
 * tests compare whole strings, so each tag and its order counts. The tests that look at labels
 * write the kbase and its packs, install the card pages, create the card, give it its krecord and
 * call showQuestion, in that order. init makes a new DataFixture for each test and each data row,
 * so the fixed kbase, pack and book ids can be used again and again.
 */
#include <memory>

#include <QFile>
#include <QLabel>

#include "apppref.h"
#include "cardfixture.h"
#include "mediafixture.h"
#include "normalquestion.h"
#include "questionnotes.h"
#include "speaker.h"

using VokTest::CardItem;
using VokTest::DataFixture;

namespace {

// The text up to the first line break is a heading that the expected results drop. The last line
// break stands before the closing tags and is kept.
const QString Method = QStringLiteral("<div id=\"notes_mmethod\"><p>Method<br>sounds like apple<br></p></div>");
// Each list item holds a sentence and then its translation; the tests expect the second paragraph
// to come out with the class gray.
const QString Samples = QStringLiteral(
    "<div id=\"notes_samples\"><p>Samples</p><ul><li><p>I eat an apple.</p><p>one</p></li>"
    "<li><p>Apples are red.</p><p>two</p></li></ul></div>");
const QString GreyStyle = QStringLiteral("<style type=\"text/css\">#notes_samples p.gray{color:#cccccc;}</style>");

// Expected titles come from the tested class itself, so the rows check which title stands where,
// not the markup of a title.
QString title(const QString& text)
{
    return QuestionNotes::title(text);
}

} // namespace

// Krecord notes as HTML: the brief form under the answer, the brief form with
// the first sample, and the full notes of the detail view, with the
// dictionary's notes of the item added where the kbase has a dictionary.
class TestQuestionNotes : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    const QString m_book = QStringLiteral("5b00000000000000000000d1");
    const QString m_dictionary = QStringLiteral("5b00000000000000000000d2");
    // Joins the two books: it is the refId of the book's item and, in the dictionary test, the _id
    // of the dictionary's krecord.
    const QString m_ref = QStringLiteral("5c00000000000000000000d1");

    // The book's one item "apple" with its memory aid, in pack 2 of kbase 7,
    // whose dictionary is the given book.
    void makeAppleBook(const QString& dictionary)
    {
        // The last argument names the kbase's dictionary. Passing m_book makes the book its own
        // dictionary, the case of the last test.
        m_fixture->addKbase(7, 1, 1, 0, dictionary);
        CardItem item;
        item.question = "apple";
        item.answer = "book answer";
        item.notes = Method;
        item.refId = m_ref;
        VokTest::makeCardPack(*m_fixture, 2, m_book, {item}, 7);
    }

private slots:
    void initTestCase()
    {
        VokTest::workOffline();
    }

    void init()
    {
        m_fixture.reset(new DataFixture);
        AppPref::instance()->setValue(QStringLiteral("disable_css_cache"), true);
    }

    // Drops the old fixture before init runs again. Left to the reset in init, the new fixture
    // would be built before the old one was destroyed, and the two would overlap.
    void cleanup() { m_fixture.reset(); }

    void briefNotes_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("brief");
        QTest::addColumn<QString>("withSample");
        // Of the two list items only the first reaches the sample form.
        QTest::newRow("method and samples")
            << Method + Samples << "<div id=\"notes_mmethod\"><p>sounds like apple<br></p></div>"
            << GreyStyle
                   + "<div id=\"notes_mmethod\"><p>sounds like apple<br></p></div><div id=\"notes_samples\">"
                     "<p>I eat an apple.</p><p class=\"gray\">one</p></div>";
        // The brief form is made from the method block alone, while the sample form can do without
        // it.
        QTest::newRow("no method block: no brief notes")
            << Samples << ""
            << GreyStyle + "<div id=\"notes_samples\"><p>I eat an apple.</p><p class=\"gray\">one</p></div>";
        // With no list item to pick, the samples block passes through whole, its heading paragraph
        // included and nothing turned gray.
        QTest::newRow("samples without list items stay as they are")
            << "<div id=\"notes_mmethod\"><p>t<br>m</p></div><div id=\"notes_samples\"><p>S</p><p>x</p></div>"
            << "<div id=\"notes_mmethod\"><p>m</p></div>"
            << GreyStyle + "<div id=\"notes_mmethod\"><p>m</p></div><div id=\"notes_samples\"><p>S</p><p>x</p></div>";
        // Only line breaks at the very end of the brief form are cut: "a<br>b<br><br>" becomes
        // "a<br>b", while the sample form keeps them.
        QTest::newRow("trailing line breaks go")
            << "<div id=\"notes_mmethod\"><p>t<br>a<br>b<br><br>" << "<div id=\"notes_mmethod\"><p>a<br>b"
            << GreyStyle + "<div id=\"notes_mmethod\"><p>a<br>b<br><br>";
        // The heading to cut runs over a newline here, so a match that stops at the end of a line
        // would leave it in.
        QTest::newRow("blocks across lines")
            << "<div id=\"notes_mmethod\"><p>first\nline<br>kept</p></div>" << "<div id=\"notes_mmethod\"><p>kept</p></div>"
            << GreyStyle + "<div id=\"notes_mmethod\"><p>kept</p></div>";
        // Empty notes give an empty sample form too, without even the style block in front.
        QTest::newRow("no notes") << "" << "" << "";
    }

    void briefNotes()
    {
        QFETCH(QString, notes);
        QFETCH(QString, brief);
        QFETCH(QString, withSample);
        QCOMPARE(QuestionNotes::briefNotes(notes, QString()), brief);
        QCOMPARE(QuestionNotes::briefNotesWithSample(notes), withSample);
    }

    void fullNotes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<bool>("withReference");
        QTest::addColumn<QString>("expected");
        // Both list items become content blocks here, unlike the sample form, which stops at the
        // first.
        QTest::newRow("kind 0: titles, grey translations, samples as blocks")
            << 0 << Method + Samples << false
            << title("mem methord") + "<div id=\"notes_mmethod\"><p>sounds like apple<br></p></div><br>"
                   + title("illustrative sentence")
                   + "<div id=\"notes_samples\"><div class=\"content\"><p>I eat an apple.</p><p class=\"gray\">one</p>"
                     "</div><div class=\"content\"><p>Apples are red.</p><p class=\"gray\">two</p></div></ul></div>";
        // The samples title goes together with the block, so no title stands over nothing.
        QTest::newRow("kind 0 without list items: samples cut")
            << 0 << "<div id=\"notes_mmethod\"><p>t<br>m</p></div><div id=\"notes_samples\"><p>S</p></div>" << false
            << title("mem methord") + "<div id=\"notes_mmethod\"><p>m</p></div><br>";
        // The item has no notes of its own, so both parts come from the reference: the answer
        // first, then its method block with the heading "t" cut.
        QTest::newRow("kind 0 with the dictionary's answer and notes")
            << 0 << "" << true
            << title("dict answer") + "<div id=\"notes_answer\"><p>dictionary answer</p></div><br>"
                   + title("mem methord") + "<div id=\"notes_mmethod\"><p>r</p></div><br>";
        QTest::newRow("kind 1: one notes block")
            << 1 << "plain notes" << false
            << "<div id=\"notes_answer\">" + title("notes") + "<div><p>plain notes</p></div>";
        // Without notes the title must not appear on its own.
        QTest::newRow("kind 1 without notes") << 1 << "" << false << "";
        QTest::newRow("other kinds keep the notes") << 2 << "<b>x</b>" << false << "<b>x</b>";
    }

    void fullNotes()
    {
        QFETCH(int, kind);
        QFETCH(QString, notes);
        QFETCH(bool, withReference);
        QFETCH(QString, expected);
        // The same dictionary answer and notes go in with each row, and withReference alone
        // decides whether they count. The rows with false so also prove that neither leaks in.
        const QString referenceNotes = QStringLiteral("<div id=\"notes_mmethod\"><p>t<br>r</p></div>");
        QCOMPARE(QuestionNotes::fullNotes(kind, notes, withReference, "dictionary answer", referenceNotes, true),
                 expected);
    }

    // The card over a book whose kbase has a dictionary: the dictionary's
    // own krecord of the item adds its notes, the page comes from the file.
    void cardAddsTheDictionarysNotes()
    {
        makeAppleBook(m_dictionary);
        CardItem entry;
        entry.question = "apple";
        entry.answer = "dictionary answer";
        entry.notes = "<div id=\"notes_mmethod\"><p>t<br>from the dictionary</p></div>";
        entry.refId = m_ref;
        // The path is kept because the update below writes straight into that pack's file.
        const QString dictionaryPack = VokTest::makeCardPack(*m_fixture, 3, m_dictionary, {entry}, 7);
        // The dictionary's krecord of an item is the one whose _id is the
        // item's ref_id.
        m_fixture->exec(dictionaryPack, "update krecords set _id = ? where id = 1", {m_ref});
        VokTest::closeFixtureFile(dictionaryPack);
        VokTest::installCardPages(*m_fixture);

        NormalQuestion card(2, nullptr);
        card.setKrecord(VokTest::cardKrecord(m_book, 1));
        card.speakable = true;
        // The book's own memory aid comes first and the dictionary's after it, each with its
        // heading cut.
        QCOMPARE(card.briefNotesHtml(),
                 "<div id=\"notes_mmethod\"><p>sounds like apple<br></p></div>"
                 "<div id=\"notes_mmethod\"><p>from the dictionary</p></div>");
        QVERIFY2(card.briefNotesWithSampleHtml().contains("from the dictionary"),
                 "the sample form reads the dictionary's notes");

        const QString page = card.notesHtml(true);
        QVERIFY2(page.startsWith("<html>") && !page.contains("ACTUAL_RESULTS"), qPrintable(page));
        QVERIFY(page.contains("<div id=\"notes_answer\"><p>dictionary answer</p></div>"));
        QVERIFY(page.contains("from the dictionary"));
        QVERIFY(!card.notesHtml(false).contains("dictionary answer"));

        card.showQuestion();
        auto* view = card.findChild<QLabel*>("dictNotes");
        // isHidden reads the label's own state. isVisible would be false as long as a parent is
        // not shown, whatever the label does.
        QVERIFY(!view->isHidden());
        QVERIFY(view->text().contains("dictionary answer"));

        // Without the page the notes view has nothing to show.
        QVERIFY(QFile::remove(m_fixture->programDir() + "/htmls/search_result.html"));
        // The same card is asked again, so this passes only if showQuestion notices that the page
        // has gone instead of relying on the earlier result.
        card.showQuestion();
        QVERIFY(view->isHidden());
    }

    // The notes are written in the skin's text colour: on the dark skin,
    // light on the dark panel, not the page's own dark ink.
    void notesAreReadableOnTheDarkSkin()
    {
        QVERIFY(VokTest::selectShippedSkin("graphite"));
        m_fixture->addKbase(8, 0, 1);
        CardItem item;
        item.question = "abandon";
        item.answer = "to leave for ever";
        item.notes = "The crew had to abandon the sinking ship.";
        VokTest::makeCardPack(*m_fixture, 4, m_book, {item}, 8);
        VokTest::installCardPages(*m_fixture);

        NormalQuestion card(2, nullptr);
        card.setKrecord(VokTest::cardKrecord(m_book, 1));
        card.showQuestion();
        auto* view = card.findChild<QLabel*>("dictNotes");
        QVERIFY(!view->isHidden());
        QVERIFY(view->text().contains("sinking ship"));
        // Polishing applies the skin's font and colours, which the height measured next depends
        // on. grab then renders the label without needing it on the screen.
        view->ensurePolished();
        view->resize(400, view->heightForWidth(400));
        const QImage image = view->grab().toImage();
        // Inside the panel's rounded border.
        const QRect inside = image.rect().adjusted(10, 10, -10, -10);
        // On a dark panel only the letters can be light, so the lightest pixel stands for the text
        // colour. Lightness runs from 0 to 255. In an image 400 pixels wide, x goes from 10 to
        // 389, which keeps a light frame from passing the test. An image too small to leave any
        // pixels inside gives 0 and fails.
        int lightest = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x)
                lightest = qMax(lightest, image.pixelColor(x, y).lightness());
        }
        QVERIFY2(lightest > 150, qPrintable(QString::number(lightest)));
    }

    // The brief notes under a learning card's answer show only when they
    // have something to say: the skin frames the label, and an empty one was
    // an empty box under the answer of every item without a memory aid.
    void briefNotesShowOnlyWithText_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<bool>("withSample");
        // An empty value means that the label has to stay hidden.
        QTest::addColumn<QString>("shown");
        QTest::newRow("memory aid") << Method << false << "sounds like apple";
        QTest::newRow("memory aid and samples, with the first") << Method + Samples << true << "I eat an apple.";
        QTest::newRow("no notes") << QString() << false << QString();
        // Asking for the sample must not open the label when there is no text to put in it.
        QTest::newRow("no notes, with the first sample") << QString() << true << QString();
        // These words have no method block, so the brief form made from them is empty.
        QTest::newRow("notes without a memory aid") << QStringLiteral("plain words") << false << QString();
    }
    void briefNotesShowOnlyWithText()
    {
        QFETCH(QString, notes);
        QFETCH(bool, withSample);
        QFETCH(QString, shown);
        // No dictionary is passed, so what the label shows can only come from the item's own
        // notes.
        m_fixture->addKbase(7, 1, 1);
        CardItem item;
        item.question = "apple";
        item.answer = "book answer";
        item.notes = notes;
        VokTest::makeCardPack(*m_fixture, 2, m_book, {item}, 7);
        VokTest::installCardPages(*m_fixture);

        NormalQuestion card(3, nullptr);
        card.setKrecord(VokTest::cardKrecord(m_book, 1));
        card.showQuestion();
        auto* brief = card.findChild<QLabel*>("briefNotes");
        QVERIFY(brief);
        // The second argument asks for the notes, the third for the first sample with them.
        card.showAnswer(true, true, withSample);
        QCOMPARE(!brief->isHidden(), !shown.isEmpty());
        if (!shown.isEmpty())
            QVERIFY2(brief->text().contains(shown), qPrintable(brief->text()));
        // Without notes asked for, none show; the next question hides them.
        card.showAnswer(true, false, false);
        QVERIFY(brief->isHidden());
        // Shows the notes once more, so that the check after showQuestion does not pass merely
        // because the label was still hidden from before.
        card.showAnswer(true, true, withSample);
        card.showQuestion();
        QVERIFY(brief->isHidden());
    }

    void noDictionaryWhenTheBookIsTheDictionary()
    {
        makeAppleBook(m_book);
        NormalQuestion card(2, nullptr);
        card.setKrecord(VokTest::cardKrecord(m_book, 1));
        QCOMPARE(card.briefNotesHtml(), QStringLiteral("<div id=\"notes_mmethod\"><p>sounds like apple<br></p></div>"));
        QString text = "x";
        // The text must come back unchanged, as a book that is its own dictionary has no reference
        // to add.
        card.appendReferenceNotes(text);
        QCOMPARE(text, QStringLiteral("x"));
    }
};

// The moc include has to come after the class: Q_OBJECT stands in a .cpp file, and the generated
// code needs the full class definition.
VOK_TEST_MAIN(TestQuestionNotes)
#include "tst_questionnotes.moc"
