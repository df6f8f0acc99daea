/*
 * Tests the page stack of VokSheetManager and the bars of VokSheet by showing, clicking and
 * resizing real widgets. Showing a page inside the area made by init puts it on the stack of the
 * manager singleton, and stack() reads the names back with the newest first. Pages note their
 * close action in g_closed, which gives the order of closing. cleanup drops both the area and the
 * manager, so a test starts with an empty stack.
 */
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QSignalSpy>

#include "fwtest.h"
#include "voksheet.h"
#include "voksheetmanager.h"

namespace {

// Names in the order the close actions ran; init empties it, as it outlives the single test.
QStringList g_closed;

// A page that records its close action, and can refuse to go.
class Page : public VokSheet
{
public:
    Page(const QString& name, QWidget* parent, bool refuse = false)
        : VokSheet(parent)
        , m_refuse(refuse)
    {
        // Name and title are the same text: stack() reads the name, while the back button of the
        // next page is made from the title.
        setObjectName(name);
        setTitle(name);
    }
    void closeSheet() override
    {
        // Noted before the refusal is looked at, so a page that stays is listed too. Refusing
        // means not calling the base class, which does the actual closing.
        g_closed << objectName();
        if (!m_refuse)
            VokSheet::closeSheet();
    }

private:
    bool m_refuse = false;
};

} // namespace

// The page stack: pushed by the pages' own show events, popped by the user's
// close action, unwound to a page, and resized as one.
class TestSheets : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showingPushesAndHidesTheOneBeneath();
    void backTextIsThePreviousTitle_data();
    void backTextIsThePreviousTitle();
    void closingPopsAndShowsThePreviousPage();
    void hidingWithoutTheUserKeepsThePage();
    void childPageLeavesItsParentVisible();
    void homeButtonClosesTheUpperPagesFromTheTop();
    void popToStopsAtAPageThatStays();
    void resizeReachesEveryPageThenSaysSo();
    void aLongTitleGivesWayToTheButtons();
    void hiddenBarsAreMadeWhenFirstShown();

private:
    Page* push(const QString& name, bool refuse = false)
    {
        // The area owns the page, so tests never delete what push() returns.
        auto* page = new Page(name, m_area, refuse);
        page->show();
        return page;
    }
    QStringList stack() const
    {
        QStringList names;
        // Index 0 is the top of the stack, so the lists compared in the tests run from the newest
        // page to the oldest.
        const VokSheetManager* manager = VokSheetManager::instance();
        for (int i = 0; i < manager->count(); ++i)
            names << manager->at(i)->objectName();
        return names;
    }

    QWidget* m_area = nullptr;
};

void TestSheets::init()
{
    g_closed.clear();
    m_area = new QWidget;
    m_area->resize(400, 300);
    m_area->show();
    // A child is visible only while its ancestors are, so the isVisible checks need the area on
    // screen first.
    QVERIFY(QTest::qWaitForWindowExposed(m_area));
}

void TestSheets::cleanup()
{
    // Takes the pages with it while the manager still exists.
    delete m_area;
    VokSheetManager::destroyInstance();
}

void TestSheets::showingPushesAndHidesTheOneBeneath()
{
    Page* home = push("home");
    Page* books = push("books");
    QCOMPARE(stack(), QStringList({"books", "home"}));
    // isHidden asks for an explicit hide of this page; !isVisible would also hold if only the area
    // were hidden.
    QVERIFY(home->isHidden());
    QVERIFY(books->isVisible());
    // A page already stacked, even one in the middle, is not pushed again.
    Page* items = push("items");
    books->show();
    home->show();
    QCOMPARE(stack(), QStringList({"items", "books", "home"}));
    QVERIFY(items->isVisible());
}

void TestSheets::backTextIsThePreviousTitle_data()
{
    QTest::addColumn<QString>("previous");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    // Ten characters are cut to "Voca" and the tooltip carries the whole title; "Home" has exactly
    // four, so nothing is lost and the tooltip stays empty.
    QTest::newRow("long title is cut to four") << "Vocabulary" << false << "Voca" << "Vocabulary";
    QTest::newRow("four characters stay") << "Home" << false << "Home" << "";
    QTest::newRow("fixed text is kept") << "Vocabulary" << true << "Back" << "";
}

void TestSheets::backTextIsThePreviousTitle()
{
    QFETCH(QString, previous);
    QFETCH(bool, fixed);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    push(previous);
    auto* page = new Page("next", m_area);
    // Must come before show(), which pushes the page and sets the text; push() would show it too
    // early.
    page->setFixedBackText(fixed);
    page->show();
    QCOMPARE(page->backButtonWidget()->text(), text);
    QCOMPARE(page->backButtonWidget()->toolTip(), toolTip);
}

void TestSheets::closingPopsAndShowsThePreviousPage()
{
    Page* home = push("home");
    Page* books = push("books");
    QSignalSpy back(books, &VokSheet::goBack);
    // The click runs the page's closeSheet, which takes it off the stack and emits goBack with the
    // page itself.
    books->backButtonWidget()->click();
    QCOMPARE(stack(), QStringList({"home"}));
    QVERIFY(books->isHidden());
    QVERIFY(home->isVisible());
    QCOMPARE(back.count(), 1);
    QCOMPARE(back.first().first().value<VokSheet*>(), books);
    // Shown again later, the page is pushed again.
    books->show();
    QCOMPARE(stack(), QStringList({"books", "home"}));
    // A property that was never set reads as false too, so this asks only that no mark of the
    // user's close is left.
    QVERIFY(!books->property("user_hide").toBool());
}

void TestSheets::hidingWithoutTheUserKeepsThePage()
{
    push("home");
    Page* books = push("books");
    // Neither hiding the area nor hiding the page runs closeSheet, so both pages keep their
    // places.
    m_area->hide();
    books->hide();
    QCOMPARE(stack(), QStringList({"books", "home"}));
}

void TestSheets::childPageLeavesItsParentVisible()
{
    Page* home = push("home");
    // The parent is the page beneath, not the area: hiding that page, as is done for sibling
    // pages, would hide the new one with it.
    auto* inner = new Page("inner", home);
    inner->show();
    QCOMPARE(stack(), QStringList({"inner", "home"}));
    QVERIFY(home->isVisible());
}

void TestSheets::homeButtonClosesTheUpperPagesFromTheTop()
{
    Page* home = push("home");
    // With home already at the bottom there is nothing above it to close, and home itself is not
    // asked to close.
    home->homeButtonWidget()->click();
    QVERIFY(g_closed.isEmpty());
    push("a");
    push("b");
    push("c");
    Page* top = push("d");
    top->homeButtonWidget()->click();
    QCOMPARE(g_closed, QStringList({"d", "c", "b", "a"}));
    QCOMPARE(stack(), QStringList({"home"}));
    QVERIFY(home->isVisible());
}

void TestSheets::popToStopsAtAPageThatStays()
{
    Page* home = push("home");
    push("stubborn", true);
    push("top");
    // Never shown, so it is not on the stack; unwinding to it must close nothing rather than empty
    // the stack.
    Page outside("outside", nullptr);
    VokSheetManager::instance()->popTo(&outside);
    QVERIFY(g_closed.isEmpty());
    // "top" closes, "stubborn" is asked once and stays, and the unwinding ends there with home
    // still beneath it. Asking on until home was on top would never finish.
    VokSheetManager::instance()->popTo(home);
    QCOMPARE(g_closed, QStringList({"top", "stubborn"}));
    QCOMPARE(stack(), QStringList({"stubborn", "home"}));
}

void TestSheets::resizeReachesEveryPageThenSaysSo()
{
    Page* home = push("home");
    Page* books = push("books");
    QSignalSpy resized(VokSheetManager::instance(), &VokSheetManager::resized);
    // Runs while the signal is being emitted, so both pages, the hidden one included, must already
    // have the new size. The lambda refers to local variables; the connection ends when cleanup
    // destroys the manager.
    connect(VokSheetManager::instance(), &VokSheetManager::resized, this, [&](const QSize& size) {
        QCOMPARE(home->size(), size);
        QCOMPARE(books->size(), size);
    });
    VokSheetManager::instance()->resizeSheets(QSize(321, 234));
    // Also shows that the comparisons above ran: without the signal they would be skipped
    // unnoticed.
    QCOMPARE(resized.count(), 1);
}

void TestSheets::aLongTitleGivesWayToTheButtons()
{
    const QString longTitle = QStringLiteral("The Complete Works of a Very Prolific Author, Volume Two exams history");
    Page* page = push("page");
    page->resize(360, 300);
    page->setTitle(longTitle);
    // The layout settles in the event loop, so the width is polled instead of read once.
    QTRY_VERIFY(page->backButtonWidget()->width() >= page->backButtonWidget()->sizeHint().width());
    QVERIFY(page->homeButtonWidget()->width() >= page->homeButtonWidget()->sizeHint().width());
    auto* shown = page->findChild<QLabel*>(QStringLiteral("title"));
    // U+2026 is the ellipsis. Only the label is shortened; its tooltip and title() keep the whole
    // text.
    QVERIFY(shown->text().endsWith(QChar(0x2026)));
    QCOMPARE(shown->toolTip(), longTitle);
    QCOMPARE(page->title(), longTitle);
    // Room again: the whole title.
    page->resize(1400, 300);
    QTRY_COMPARE(shown->text(), longTitle);
    QVERIFY(shown->toolTip().isEmpty());
}

void TestSheets::hiddenBarsAreMadeWhenFirstShown()
{
    auto* page = new Page("hidden", m_area);
    page->setTopbarVisible(false);
    page->setToolbarVisible(false);
    page->setBackButtonVisible(false);
    page->setBackButtonToolTip(QStringLiteral("tip"));
    page->setTitle(QStringLiteral("Later"));
    page->resize(360, 300);
    page->show();
    // findChild finds hidden widgets as well, so a null result means that the bar was not made at
    // all, not just hidden.
    QVERIFY(!page->findChild<QFrame*>(QStringLiteral("topbar")));
    QVERIFY(!page->findChild<QToolBar*>(QStringLiteral("toolbar")));

    // Shown later, they take what the page was given while they were not
    // there, and their places above and below the centre.
    page->setTopbarVisible(true);
    page->setToolbarVisible(true);
    page->addToolbarAction(QStringLiteral("Act"), QStringLiteral("act"));
    auto* top = page->findChild<QFrame*>(QStringLiteral("topbar"));
    QVERIFY(top && top->isVisible());
    // The bar is new, yet the back button keeps the hidden state and the tooltip set before the
    // bar existed.
    QVERIFY(page->backButtonWidget()->isHidden());
    QCOMPARE(page->backButtonWidget()->toolTip(), QStringLiteral("tip"));
    QVERIFY(page->homeButtonWidget()->isVisible());
    QCOMPARE(page->titleWidget()->text(), QStringLiteral("Later"));
    QTRY_COMPARE(top->y(), 0);
    auto* centre = page->findChild<QWidget*>(QStringLiteral("centerFrameContainer"));
    QVERIFY(page->toolBarWidget()->isVisible());
    // QRect::bottom() is top + height - 1, so parts that touch differ by one and an overlap of
    // more than one row fails.
    QVERIFY(centre->geometry().top() >= top->geometry().bottom());
    QVERIFY(page->toolBarWidget()->geometry().top() >= centre->geometry().bottom());
    // By the same count the last row of a page 300 high is 299, so the toolbar ends at the page's
    // lower edge.
    QCOMPARE(page->toolBarWidget()->geometry().bottom(), page->height() - 1);
}

FW_TEST_MAIN(TestSheets)
#include "tst_sheets.moc"
