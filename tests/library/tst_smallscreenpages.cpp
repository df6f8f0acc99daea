// The home page and the exam options on the screens the program meets,
// small ones at a large scale among them: the page's key widgets keep their
// smallest size and lie apart, the centre scrolling where the page is lower
// than its content needs.
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include "cardfixture.h"
#include "examoptionsheet.h"
#include "fixturedata.h"
#include "mainsheet.h"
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

    void keyWidgetsKeepTheirSizeAndLieApart_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QSize>("area");
        const Screen screens[] = {{"1280x800 at 2x", {1280, 800}, 2.0},
                                  {"1024x600 at 1x", {1024, 600}, 1.0},
                                  {"1366x768 at 1.5x", {1366, 768}, 1.5},
                                  {"1366x768 at 1.25x", {1366, 768}, 1.25},
                                  {"1920x1080 at 1x", {1920, 1080}, 1.0}};
        for (const QString page : {QStringLiteral("home"), QStringLiteral("exam options")}) {
            for (const Screen& screen : screens)
                QTest::newRow(qPrintable(page + ", " + screen.name)) << page << pageArea(screen);
        }
    }

    void keyWidgetsKeepTheirSizeAndLieApart()
    {
        QFETCH(QString, page);
        QFETCH(QSize, area);
        // The page lies in the window's page area as the main window puts
        // it there: sized to it, whatever the page's layout would like.
        QWidget pageArea;
        pageArea.resize(area);
        VokSheet* sheet = nullptr;
        if (page == QLatin1String("home"))
            sheet = new MainSheet(true, &pageArea);
        else
            sheet = new ExamOptionSheet(&pageArea);
        sheet->setGeometry(pageArea.rect());
        pageArea.show();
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
};

VOK_TEST_MAIN(TestSmallScreenPages)
#include "tst_smallscreenpages.moc"
