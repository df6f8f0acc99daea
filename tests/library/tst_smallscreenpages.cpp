// The home page, the exam options and the settings on the screens the
// program meets, small ones at a large scale among them: the page's key
// widgets keep their smallest size and lie apart, the centre scrolling where
// the page is lower than its content needs, and every entry and panel can be
// scrolled to whole.
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QtTest>

#include "bookappview.h"
#include "cardfixture.h"
#include "examoptionsheet.h"
#include "fixturedata.h"
#include "mainsheet.h"
#include "settingsheet.h"
#include "shotfixture.h"
#include "voktest.h"

using VokTest::DataFixture;

namespace {

// What the window's title bar and frame take of the screen's height.
constexpr int WindowChromeHeight = 48;
// A page area at least this high holds the whole page.
constexpr int RoomyPageHeight = 900;

const QString Book = QStringLiteral("5b00000000000000000000f1");

struct Screen
{
    const char* name;
    QSize size;
    qreal scale;
};

// The page area of a window that fills the screen: the screen in logical
// pixels (what the scale leaves of it) below the window's title bar.
QSize pageArea(const Screen& screen)
{
    const QSize logical(qRound(screen.size.width() / screen.scale), qRound(screen.size.height() / screen.scale));
    return logical - QSize(0, WindowChromeHeight);
}

const Screen Screens[] = {{"1280x800 at 2x", {1280, 800}, 2.0},     {"1024x600 at 1x", {1024, 600}, 1.0},
                          {"2560x1600 at 2x", {2560, 1600}, 2.0},   {"1366x768 at 1.5x", {1366, 768}, 1.5},
                          {"1366x768 at 1.25x", {1366, 768}, 1.25}, {"1920x1080 at 1x", {1920, 1080}, 1.0}};

QStringList keyWidgets(const QString& page)
{
    if (page == QLatin1String("home"))
        return {"userBannerFrame", "learninfofm", "statView",    "lbtaskstip",
                "btntaskreview",   "bookName",    "learnButton", "folderFrame"};
    return {"kbaseFrame",  "examRangeLabel",       "examFinishedRBtn",     "examLearnedRBtn",
            "examAllRBtn", "examQuestionNumLabel", "examQuestionNumFrame", "submitButton"};
}

QRect rectOn(QWidget* widget, QWidget* page)
{
    return QRect(widget->mapTo(page, QPoint(0, 0)), widget->size());
}

// The first key widget that is missing, hidden, squeezed below its smallest
// size or lies over another one; empty when none.
QString layoutClash(QWidget* page, const QStringList& names)
{
    QList<QWidget*> widgets;
    for (const QString& name : names) {
        auto* widget = page->findChild<QWidget*>(name);
        if (!widget || !widget->isVisible())
            return name + " is not shown";
        const QSize least = widget->minimumSizeHint().expandedTo(widget->minimumSize());
        if (widget->height() < least.height() || widget->width() < least.width())
            return QStringLiteral("%1 is squeezed to %2x%3 below %4x%5")
                .arg(name)
                .arg(widget->width())
                .arg(widget->height())
                .arg(least.width())
                .arg(least.height());
        for (QWidget* other : widgets) {
            if (rectOn(widget, page).intersects(rectOn(other, page)))
                return name + " lies over " + other->objectName();
        }
        widgets << widget;
    }
    return QString();
}

// Scrolls the page's centre to the rectangle (in the widget's coordinates)
// and tells whether it then shows whole on the page; empty when it does.
QString reachFault(VokSheet* page, QWidget* widget, const QRect& rect, const QString& name)
{
    QWidget* shown = page;
    if (QScrollArea* scroll = page->centerScrollArea()) {
        const QPoint at = widget->mapTo(scroll->widget(), rect.center());
        scroll->ensureVisible(at.x(), at.y(), rect.width() / 2 + 1, rect.height() / 2 + 1);
        VokTest::settleUntilIdle();
        shown = scroll->viewport();
    }
    const QRect onPage(widget->mapTo(shown, rect.topLeft()), rect.size());
    if (!shown->rect().contains(onPage))
        return QStringLiteral("%1 at %2,%3 %4x%5 cannot be scrolled into the page's %6x%7")
            .arg(name)
            .arg(onPage.x())
            .arg(onPage.y())
            .arg(onPage.width())
            .arg(onPage.height())
            .arg(shown->width())
            .arg(shown->height());
    return QString();
}

// The last entry of every list of every settings group, or the first whole
// row of the book apps on the home page: the first that cannot be reached.
QString unreachableEntry(VokSheet* sheet)
{
    if (auto* settings = qobject_cast<SettingSheet*>(sheet)) {
        for (int group = 0; group < settings->stack()->count(); ++group) {
            settings->stack()->setCurrentIndex(group);
            VokTest::settleUntilIdle();
            for (QListWidget* list : settings->stack()->currentWidget()->findChildren<QListWidget*>()) {
                QListWidgetItem* last = list->item(list->count() - 1);
                const QRect row = list->visualItemRect(last);
                if (!list->viewport()->rect().contains(row))
                    return list->objectName() + " cuts " + last->text();
                const QString fault = reachFault(sheet, list->viewport(), row, last->text());
                if (!fault.isEmpty())
                    return fault;
            }
        }
        return QString();
    }
    auto* apps = sheet->findChild<BookAppView*>();
    if (!apps)
        return QStringLiteral("no book apps panel");
    if (apps->viewport()->height() < apps->gridSize().height())
        return QStringLiteral("the book apps panel is %1 high, lower than its row of %2")
            .arg(apps->viewport()->height())
            .arg(apps->gridSize().height());
    return reachFault(sheet, apps->viewport(), QRect(QPoint(0, 0), QSize(1, apps->gridSize().height())),
                      QStringLiteral("the book apps' first row"));
}

} // namespace

class TestSmallScreenPages : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;

private slots:
    void initTestCase()
    {
        m_fixture.reset(new DataFixture);
        m_fixture->addUser(DataFixture::defaultUid());
        m_fixture->addBook(Book, "Everyday words", 0);
        AppPref::instance()->setCurrentBookId(Book);
        QVERIFY(VokTest::selectShippedSkin());
    }
    void cleanupTestCase() { m_fixture.reset(); }

    // The page lies in the window's page area as the main window puts it
    // there: sized to it, whatever the page's layout would like.
    static VokSheet* showInPageArea(QWidget& pageArea, const QString& page, const QSize& area)
    {
        pageArea.resize(area);
        VokSheet* sheet = nullptr;
        if (page == QLatin1String("home"))
            sheet = new MainSheet(true, &pageArea);
        else if (page == QLatin1String("settings"))
            sheet = new SettingSheet(&pageArea);
        else
            sheet = new ExamOptionSheet(&pageArea);
        sheet->setGeometry(pageArea.rect());
        pageArea.show();
        return sheet;
    }

    void keyWidgetsKeepTheirSizeAndLieApart_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QSize>("area");
        for (const QString& page : {QStringLiteral("home"), QStringLiteral("exam options")}) {
            for (const Screen& screen : Screens)
                QTest::newRow(qPrintable(page + ", " + screen.name)) << page << pageArea(screen);
        }
    }

    void keyWidgetsKeepTheirSizeAndLieApart()
    {
        QFETCH(QString, page);
        QFETCH(QSize, area);
        QWidget pageArea;
        VokSheet* sheet = showInPageArea(pageArea, page, area);
        QVERIFY(QTest::qWaitForWindowExposed(&pageArea));
        VokTest::settleUntilIdle();
        QCOMPARE(sheet->size(), area);
        QCOMPARE(layoutClash(sheet, keyWidgets(page)), QString());
        // Where the page has room, it shows no scroll bar: it looks as it
        // always did.
        if (area.height() >= RoomyPageHeight) {
            QVERIFY(sheet->centerScrollArea());
            QVERIFY(!sheet->centerScrollArea()->verticalScrollBar()->isVisible());
            QVERIFY(!sheet->centerScrollArea()->horizontalScrollBar()->isVisible());
        }
    }

    // The settings' last entries (the about entry among them) and the home
    // page's book apps are never out of reach below the window: the page
    // scrolls to them.
    void everyEntryCanBeReached_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QSize>("area");
        for (const QString& page : {QStringLiteral("settings"), QStringLiteral("home")}) {
            for (const Screen& screen : Screens)
                QTest::newRow(qPrintable(page + ", " + screen.name)) << page << pageArea(screen);
            // The window as it first opens on a 1024x600 screen, not
            // maximised: its page area between the title bar and the tool bar.
            QTest::newRow(qPrintable(page + ", the first window on 1024x600")) << page << QSize(620, 502);
        }
    }

    void everyEntryCanBeReached()
    {
        QFETCH(QString, page);
        QFETCH(QSize, area);
        QWidget pageArea;
        VokSheet* sheet = showInPageArea(pageArea, page, area);
        QVERIFY(QTest::qWaitForWindowExposed(&pageArea));
        VokTest::settleUntilIdle();
        QCOMPARE(sheet->size(), area);
        QCOMPARE(unreachableEntry(sheet), QString());
    }
};

VOK_TEST_MAIN(TestSmallScreenPages)
#include "tst_smallscreenpages.moc"
