// The book text page: how a book's text becomes the page's HTML, where the
// text comes from, and that the view runs nothing the text brings along.

#include <memory>

#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include "booktextsheet.h"
#include "cardfixture.h"
#include "fixturedata.h"
#include "voksheetmanager.h"
#include "voktest.h"
#include "webfixture.h"
#include "webviewcontainer.h"

using VokTest::DataFixture;

namespace {
// The id picks the case: this book has a text of its own, the next has none but lies in the kbase
// whose answers stand in for one, and the third has neither.
const QString TextBook = QStringLiteral("5b00000000000000000000a1");
const QString PoemBook = QStringLiteral("5b00000000000000000000a2");
const QString EmptyBook = QStringLiteral("5b00000000000000000000a3");

// The web engine runs in processes of its own, which a machine busy with
// other tests can hold back for many seconds; a passing run waits only as
// long as the page takes.
constexpr int EngineWaitMs = 60000;

// Waits until the view has shown a document holding the text.
bool showsText(QWebEngineView* view, const QString& text)
{
    // The condition is polled while events keep running, which the page needs in order to load;
    // false means the time ran out.
    return QTest::qWaitFor([&] { return VokTest::pageText(view).contains(text); }, EngineWaitMs);
}
} // namespace

// Checks how a book becomes a page, first through the two static functions on plain strings, then
// through a sheet reading packs written by a fixture. Page tests call installBooks first, since
// showTextBook rewrites a pack made there, and cleanup drops the fixture after each row. What the
// sheet handed over is read from the container's html at once, while what the engine shows has to
// be waited for.
class TestBookText : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;

    // A book of its own pack, with a text of its own or none.
    void addBook(int packId, const QString& bookId, int kbiid, const QString& text, const QStringList& answers)
    {
        QList<VokTest::CardItem> items;
        for (const QString& answer : answers) {
            VokTest::CardItem item;
            item.question = QStringLiteral("q");
            item.answer = answer;
            items << item;
        }
        const QString pack = VokTest::makeCardPack(*m_fixture, packId, bookId, items, kbiid);
        // A null QString is stored as SQL NULL and an empty one as an empty string, so passing
        // QString() makes a book without a text.
        m_fixture->exec(pack, QStringLiteral("update books set text = ?"), {text.isNull() ? QVariant() : QVariant(text)});
        // Turns the order round, so that a page following the rows' ids instead of ord would fail:
        // ids 1, 2 and 3 get ord 9, 8 and 7, and the last answer comes first.
        m_fixture->exec(pack, QStringLiteral("update krecords set ord = 10 - id"));
        VokTest::closeFixtureFile(pack);
    }

    // The text book with another text, shown in a page of a shown window.
    BookTextSheet* showTextBook(QWidget& host, const QString& text)
    {
        // Pack 3 is the one installBooks gives to TextBook, so the two numbers must change
        // together.
        const QString pack = m_fixture->packsDir() + "/pack_3.rdb";
        m_fixture->exec(pack, "update books set text = ?", {text});
        VokTest::closeFixtureFile(pack);
        host.resize(600, 500);
        // The host owns the sheet, so the returned pointer is good only while the caller's host
        // lives.
        auto* sheet = new BookTextSheet(&host);
        sheet->setGeometry(host.rect());
        host.show();
        sheet->showBook(TextBook, false);
        return sheet;
    }

    // The installed books the page tests open; the template tests need none.
    void installBooks()
    {
        m_fixture.reset(new DataFixture);
        VokTest::installCardPages(*m_fixture);
        m_fixture->addKbase(1, 1, 1);
        m_fixture->addKbase(BookTextSheet::AnswerTextKbase, 4, 1);
        addBook(3, TextBook, 1, "Chapter one\nIt was <late>.", {"a1"});
        addBook(4, PoemBook, BookTextSheet::AnswerTextKbase, QString(),
                {"The first line", "the second & last", "opening line"});
        // This kbase is not the one whose answers serve as a text, so the answer must stay off the
        // page.
        addBook(5, EmptyBook, 1, QString(), {"never shown"});
        // A name with markup characters shows that the name from the database is escaped too.
        m_fixture->exec(m_fixture->booksFile(), "update books set full_name = 'Poems <1>' where _id = ?", {PoemBook});
    }

private slots:
    // The rows fix the order of decisions: an enclosing pre goes first, then what is left counts
    // as rich or plain. Plain text is escaped and its newlines become br; rich text keeps its tags
    // and newlines.
    void preparedTextsAreSafeHtml_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("prepared");
        QTest::newRow("two plain lines") << "First line\nsecond < third" << "First line<br>second &lt; third";
        QTest::newRow("ampersands and quotes") << "Tom & \"Jerry\"" << "Tom &amp; &quot;Jerry&quot;";
        QTest::newRow("pre tags of any case") << "<PRE>one\ntwo</pre>" << "one<br>two";
        // A less-than sign alone does not make a text rich: without the pre, "a < b" holds no tag
        // and is escaped.
        QTest::newRow("mixed-case pre around a plain less-than") << "<Pre>a < b</PRE>" << "a &lt; b";
        QTest::newRow("rich text stays as it is") << "<p>One</p>\n<p>Two</p>" << "<p>One</p>\n<p>Two</p>";
        QTest::newRow("rich text inside pre") << "<pre><b>bold</b>\nline</pre>" << "<b>bold</b>\nline";
        QTest::newRow("empty") << "" << "";
    }
    void preparedTextsAreSafeHtml()
    {
        QFETCH(QString, text);
        QFETCH(QString, prepared);
        QCOMPARE(BookTextSheet::preparedText(text), prepared);
    }

    void templatesGetTheBooksFacts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::newRow("plain facts") << "Walden" << "H. D. T." << "Text<br>more"
                                     << "<title>Walden</title><h1>Walden</h1><i>H. D. T.</i><div>Text<br>more</div>";
        QTest::newRow("name and author escaped") << "Tom & Jerry" << "<b>Ann</b>" << "x"
                                                 << "<title>Tom &amp; Jerry</title><h1>Tom &amp; Jerry</h1>"
                                                    "<i>&lt;b&gt;Ann&lt;/b&gt;</i><div>x</div>";
        // The text has to go in last; filled in earlier, its own placeholder words would be
        // replaced by the name and author.
        QTest::newRow("placeholder words in the text stay") << "N" << "A" << "_BOOK_NAME_ by _BOOK_AUTHOR_"
                                                             << "<title>N</title><h1>N</h1><i>A</i>"
                                                                "<div>_BOOK_NAME_ by _BOOK_AUTHOR_</div>";
        // Pins the order of name before author: the name puts _BOOK_AUTHOR_ into the title and
        // heading, and the author step then turns both into Ann.
        QTest::newRow("the author after the name") << "_BOOK_AUTHOR_" << "Ann" << ""
                                                   << "<title>Ann</title><h1>Ann</h1><i>Ann</i><div></div>";
    }
    void templatesGetTheBooksFacts()
    {
        QFETCH(QString, name);
        QFETCH(QString, author);
        QFETCH(QString, text);
        QFETCH(QString, html);
        const QString page = "<title>_BOOK_NAME_</title><h1>_BOOK_NAME_</h1><i>_BOOK_AUTHOR_</i><div>_BOOK_TEXT_</div>";
        QCOMPARE(BookTextSheet::pageHtml(page, name, author, text), html);
    }

    // Runs after every data row. Without it, reset in installBooks would build the next fixture
    // while the previous one still existed. After the template tests the pointer is already null,
    // which reset accepts.
    void cleanup() { m_fixture.reset(); }
    void cleanupTestCase() { VokSheetManager::destroyInstance(); }

    void booksShowTheirText_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("the book's own text") << TextBook << "Chapter one<br>It was &lt;late&gt;." << "Card book";
        QTest::newRow("the answers of a reciting book, in order")
            << PoemBook << "opening line<br>the second &amp; last<br>The first line" << "Poems &lt;1&gt;";
        QTest::newRow("another kbase's book without a text") << EmptyBook << "" << "Card book";
    }
    void booksShowTheirText()
    {
        installBooks();
        QFETCH(QString, book);
        QFETCH(QString, text);
        QFETCH(QString, name);
        BookTextSheet sheet;
        sheet.showBook(book, false);
        const QString html = sheet.webView()->html();
        // Matching the whole div makes the empty row strict: for EmptyBook nothing may stand
        // between the tags.
        QVERIFY2(html.contains("<div class=\"text\">" + text + "</div>"), qPrintable(html));
        QVERIFY2(html.contains("<h1>" + name + "</h1>"), qPrintable(html));
        QVERIFY(!html.contains("_BOOK_"));
        QCOMPARE(sheet.title(), QStringLiteral("text"));
    }

    void theViewIsMadeOnceAndTheHomeButtonFollowsTheCaller()
    {
        installBooks();
        QWidget host;
        host.resize(600, 500);
        auto* sheet = new BookTextSheet(&host);
        sheet->setGeometry(host.rect());
        host.show();
        // The view is made by the first showBook, not by the constructor.
        QVERIFY(!sheet->webView());
        sheet->showBook(TextBook, true);
        WebViewContainer* view = sheet->webView();
        QVERIFY(view);
        QVERIFY(!sheet->homeButtonWidget()->isVisible());
        sheet->showBook(PoemBook, false);
        QCOMPARE(sheet->webView(), view);
        // An unchanged pointer would not reveal a second view left beside the first, so the
        // children are counted as well.
        QCOMPARE(sheet->findChildren<WebViewContainer*>().size(), 1);
        // isVisible also needs every parent shown, hence host.show() above.
        QVERIFY(sheet->homeButtonWidget()->isVisible());
        QVERIFY(sheet->webView()->html().contains("opening line"));
        QVERIFY(showsText(VokTest::engineView(view->webView()), QStringLiteral("opening line")));
    }

    void scriptsInATextDoNotRun()
    {
        installBooks();
        // The p tag makes this rich text, so the script reaches the page unescaped. A run would
        // show in the title or the body, and the missing image would set off its onerror handler.
        const QString hostile = "<p>harmless words</p><script>document.title='ran';"
                                "document.body.innerHTML='script ran';</script>"
                                "<img src=\"missing.png\" onerror=\"document.title='ran'\">";
        QWidget host;
        QWebEngineView* view = VokTest::engineView(showTextBook(host, hostile)->webView()->webView());
        QVERIFY(showsText(view, QStringLiteral("harmless words")));
        // Something that must not happen cannot be waited for, so scripts and the failing image
        // get a moment after the words appear.
        QTest::qWait(300);
        QVERIFY(!VokTest::pageText(view).contains(QStringLiteral("script ran")));
        QCOMPARE(view->title(), QStringLiteral("Card book"));
    }

    void aVeryLongTextIsShownWhole()
    {
        installBooks();
        // Few long lines: the engine lays them out far sooner than as many
        // bytes of short ones.
        QString text;
        // 8 characters times 800 is 6400 a line, and 260 lines make about 1.67 million bytes.
        const QString words = QStringLiteral("reading ").repeated(800);
        for (int i = 0; i < 260; ++i)
            text += QStringLiteral("line %1 of a long reading text ").arg(i) + words + QLatin1Char('\n');
        text += QStringLiteral("the very end");
        // Guards the test's purpose: a text within the limit would not try the way large pages
        // take.
        QVERIFY(text.toUtf8().size() > WebViewContainer::InlineLimit);
        QWidget host;
        QWebEngineView* view = VokTest::engineView(showTextBook(host, text)->webView()->webView());
        QVERIFY(showsText(view, QStringLiteral("line 0 of a long reading text")));
        // The engine hands out only the first part of so long a page as
        // text, and its search gives up on a loaded machine: the page's own
        // text is asked for its end.
        const QString endShown = QStringLiteral("document.body.textContent.indexOf('the very end') >= 0");
        // A script without a result yields an invalid QVariant, which toBool reads as false, so
        // polling goes on.
        QVERIFY(QTest::qWaitFor([&] { return VokTest::runScript(view, endShown).toBool(); }, EngineWaitMs));
    }
};

VOK_TEST_MAIN_WEB(TestBookText, QApplication)

#include "tst_booktext.moc"
