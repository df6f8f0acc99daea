/*
 * Exercises the small widgets and the placement helpers on real windows: layouts, menu and combo
 * pop-ups, the clear button, image tiling, window positions and the sliding tip. The tests build
 * their widgets as locals and drive them with clicks and keys, waiting for a window to be exposed
 * where focus or visibility counts. Two things are shared by the process, the tip instance and the
 * main window known to VokApplication; cleanup() resets both. The tip takes its parent from that
 * main window, so the window has to be set before the instance is asked for.
 */
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

#include "fwtest.h"
#include "nofocusdelegate.h"
#include "tovlineedit.h"
#include "tovmenubutton.h"
#include "tovscaleimageframe.h"
#include "tovtipwidget.h"
#include "vokcombobox.h"
#include "vokwidgetutils.h"

namespace {

// A menu that tells how many slots listen to its aboutToHide().
class CountingMenu : public QMenu
{
public:
    // receivers() is a protected member of QObject, hence the subclass. It counts connections, so
    // one slot connected twice counts as two.
    int hideListeners() const { return receivers(SIGNAL(aboutToHide())); }
};

} // namespace

// The small skinned widgets and the placement helpers.
class TestSmallWidgets : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void menuButtonLayouts();
    void menuIsConnectedOnce();
    void clickThatClosesTheMenuDoesNotReopenIt();
    void clearButtonFollowsTheText();
    void comboListIsMadeOnFirstOpen();
    void scaleFrameCells_data();
    void scaleFrameCells();
    void centerWidgetOverTheParentFrame();
    void moveIntoScreen_data();
    void moveIntoScreen();
    void toolBarActionGetsItsButtonSetUp();
    void tipWithoutParentShowsNothing();
    void tipSlidesInFromTheRightEdge();
    void aClickWhileTheTipShowsReachesItsButton();
};

void TestSmallWidgets::cleanup()
{
    TovTipWidget::destroyInstance();
    // The window a test registered was local to that test and is gone by now, so the pointer must
    // not stay behind for the next one.
    VokApplication::instance()->setMainWindow(nullptr);
}

void TestSmallWidgets::menuButtonLayouts()
{
    // The first argument chooses the layout: false gives a button with an icon label, true one
    // without it that puts the drop button before the title.
    TovMenuButton iconFirst(false, QStringLiteral("Books"));
    QVERIFY(iconFirst.findChild<QLabel*>(QStringLiteral("menuIcon")));
    TovMenuButton arrowFirst(true, QStringLiteral("Books"));
    QVERIFY(!arrowFirst.findChild<QLabel*>(QStringLiteral("menuIcon")));
    auto* box = qobject_cast<QHBoxLayout*>(arrowFirst.layout());
    // QCOMPARE needs both sides to have the same type, hence the casts to QWidget*.
    QCOMPARE(box->itemAt(0)->widget(), static_cast<QWidget*>(arrowFirst.dropButton()));
    QCOMPARE(box->itemAt(1)->widget(), static_cast<QWidget*>(arrowFirst.titleLabel()));
    QCOMPARE(arrowFirst.objectName(), QStringLiteral("menuButton"));
    QCOMPARE(arrowFirst.dropButton()->focusPolicy(), Qt::NoFocus);
}

void TestSmallWidgets::menuIsConnectedOnce()
{
    TovMenuButton button(false, QStringLiteral("Books"));
    CountingMenu menu;
    // The menu may have listeners of its own, so the checks count from this value and not from
    // zero.
    const int before = menu.hideListeners();
    button.setMenu(&menu);
    button.setMenu(&menu);
    // Setting the same menu again must not add a second connection, which would handle one closing
    // of the menu twice.
    QCOMPARE(menu.hideListeners(), before + 1);
    CountingMenu other;
    button.setMenu(&other);
    // Moving on to another menu has to release the first, or its closing would still reach this
    // button.
    QCOMPARE(menu.hideListeners(), before);
}

void TestSmallWidgets::clickThatClosesTheMenuDoesNotReopenIt()
{
    TovMenuButton button(false, QStringLiteral("Books"));
    button.setGeometry(100, 100, 160, 30);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QMenu menu;
    menu.addAction(QStringLiteral("English"));
    button.setMenu(&menu);

    // Three clicks follow in all: this one opens the menu, the second is swallowed because the
    // menu has just closed under the pointer, the third opens it again.
    button.dropButton()->click();
    QTRY_VERIFY(menu.isVisible());
    // The press that closes the menu lands on the button: no new pop-up.
    QCursor::setPos(button.mapToGlobal(button.dropButton()->geometry().center()));
    menu.hide();
    QVERIFY(button.property("skipPopup").toBool());
    button.dropButton()->click();
    QVERIFY(!menu.isVisible());
    // The mark is used up by a single click; if it stayed set, the menu could not be opened again.
    QVERIFY(!button.property("skipPopup").toBool());
    button.dropButton()->click();
    QTRY_VERIFY(menu.isVisible());
    menu.hide();
}

void TestSmallWidgets::clearButtonFollowsTheText()
{
    TovLineEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    // isHidden() asks for the button's own state and does not depend on whether its parent is on
    // screen.
    QVERIFY(edit.clearButton()->isHidden());
    // Taken while the clear button is hidden, for comparison with the hint once it shows.
    const QSize emptyHint = edit.sizeHint();
    edit.lineEdit()->setFocus();
    QTest::keyClicks(edit.lineEdit(), QStringLiteral("ab"));
    QVERIFY(!edit.clearButton()->isHidden());
    // A form centred on its fields' hints must not move when the button shows.
    QCOMPARE(edit.sizeHint(), emptyHint);
    // Two letters were typed, so "a" is left after this key and the button has to stay; the next
    // Backspace empties the field.
    QTest::keyClick(edit.lineEdit(), Qt::Key_Backspace);
    QVERIFY(!edit.clearButton()->isHidden());
    QTest::keyClick(edit.lineEdit(), Qt::Key_Backspace);
    QVERIFY(edit.clearButton()->isHidden());
    QTest::keyClicks(edit.lineEdit(), QStringLiteral("cd"));
    edit.clearButton()->click();
    QVERIFY(edit.lineEdit()->text().isEmpty());
    QVERIFY(edit.clearButton()->isHidden());
    // Clicking the button must leave the focus in the field, so that the user can go on typing.
    QVERIFY(edit.lineEdit()->hasFocus());
}

void TestSmallWidgets::comboListIsMadeOnFirstOpen()
{
    VokComboBox box;
    box.addItems({QStringLiteral("One"), QStringLiteral("Two")});
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // No list exists after construction and show(); making it is put off until the box is opened.
    QVERIFY(!box.findChild<QListView*>());
    // A style change lets Qt make its own list; the first open puts the
    // frameless one in its place.
    box.setStyleSheet(QStringLiteral("QComboBox { padding: 2px; }"));
    box.showPopup();
    auto* list = qobject_cast<QListView*>(box.view());
    QVERIFY(list);
    QVERIFY(qobject_cast<NoFocusDelegate*>(list->itemDelegate()));
    QCOMPARE(list->frameStyle(), 0);
    // The list's parent is the frame of the pop-up. It has a border of its own, so both have to be
    // frameless.
    auto* container = qobject_cast<QFrame*>(list->parentWidget());
    QVERIFY(container);
    QCOMPARE(container->frameStyle(), 0);
    QTRY_VERIFY(container->isVisible());
    box.hidePopup();
    box.showPopup();
    // The same pointer after closing and reopening: the replacement happens once and is not
    // repeated at each open.
    QCOMPARE(box.view(), list);
    box.hidePopup();
}

void TestSmallWidgets::scaleFrameCells_data()
{
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QVector<QRect>>("cells");
    // The expected cells for scale 2: the image of 40x20 gives cells of 20x10, so 100/20 = 5
    // columns and 50/10 = 5 rows, 25 cells. They are listed row by row, and the comparison is
    // sensitive to that order.
    QVector<QRect> grid;
    for (int y = 0; y < 50; y += 10) {
        for (int x = 0; x < 100; x += 20)
            grid << QRect(x, y, 20, 10);
    }
    QTest::newRow("scale 2 tiles cells of half the image") << QSize(100, 50) << QSize(40, 20) << 2 << grid;
    QTest::newRow("scale 1 draws no cells") << QSize(100, 50) << QSize(40, 20) << 1 << QVector<QRect>{};
    // 1/2 is 0 in whole numbers: a cell without width could never tile its way across the widget,
    // so the answer has to be an empty list.
    QTest::newRow("image smaller than the scale") << QSize(100, 50) << QSize(1, 20) << 2 << QVector<QRect>{};
}

void TestSmallWidgets::scaleFrameCells()
{
    QFETCH(QSize, widget);
    QFETCH(QSize, image);
    QFETCH(int, scale);
    QFETCH(QVector<QRect>, cells);
    QCOMPARE(TovScaleImageFrame::cellRects(widget, image, scale), cells);
}

void TestSmallWidgets::centerWidgetOverTheParentFrame()
{
    // Without a window frame pos() and the geometry agree, so the expected numbers need no
    // allowance for a title bar.
    QWidget parent(nullptr, Qt::FramelessWindowHint);
    parent.setGeometry(0, 0, 801, 601);
    QWidget window(&parent, Qt::Window | Qt::FramelessWindowHint);
    window.resize(200, 100);
    centerWidget(&window);
    // (801 - 200) / 2 is 300 and (601 - 100) / 2 is 250; the odd pixel is rounded down.
    QCOMPARE(window.pos(), QPoint(300, 250));

    // A window of its own larger than the work area: centred where it fits,
    // its title bar on the work area where it does not.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget tall(nullptr, Qt::FramelessWindowHint);
    // 240 more than the work area: centring would give a y of 120 above its top, so y stops at the
    // top edge while x is still centred.
    tall.resize(200, area.height() + 240);
    centerWidget(&tall);
    QCOMPARE(tall.pos(), QPoint(area.left() + (area.width() - 200) / 2, area.top()));
    QWidget wide(nullptr, Qt::FramelessWindowHint);
    wide.resize(area.width() + 100, 100);
    centerWidget(&wide);
    QCOMPARE(wide.pos(), QPoint(area.left(), area.top() + (area.height() - 100) / 2));
}

void TestSmallWidgets::moveIntoScreen_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("wanted");
    QTest::addColumn<bool>("anyway");
    QTest::addColumn<QPoint>("result");
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A start point clear of the edges, so the 100x80 window of the later rows fits there and a
    // move is due to the wanted point alone.
    const QPoint inside = area.topLeft() + QPoint(40, 30);
    // The wanted x is dropped for the left edge, as no x would make the window fit.
    QTest::newRow("wider than the work area goes to its left")
        << QSize(area.width() + 50, 100) << inside << inside + QPoint(20, 0) << false
        << QPoint(area.left(), inside.y());
    // The axes are handled apart: y goes to the top edge, while x still takes the wanted 20
    // pixels.
    QTest::newRow("taller than the work area goes to its top")
        << QSize(100, area.height() + 50) << inside << inside + QPoint(20, 10) << false
        << QPoint(inside.x() + 20, area.top());
    QTest::newRow("inside stays without moveAnyway")
        << QSize(100, 80) << inside << inside + QPoint(15, 15) << false << inside;
    QTest::newRow("inside moves with moveAnyway")
        << QSize(100, 80) << inside << inside + QPoint(15, 15) << true << inside + QPoint(15, 15);
    // QRect::right() is the last column inside, hence the + 1. With a work area 800 wide starting
    // at 0 the wanted x is 799 - 40 = 759, and the window is pulled back to 800 - 100 = 700.
    QTest::newRow("sticking out on the right")
        << QSize(100, 80) << inside << QPoint(area.right() - 40, inside.y()) << false
        << QPoint(area.right() + 1 - 100, inside.y());
    // bottom() is the last row inside in the same way: with a height of 600 the wanted y is 589
    // and the result 600 - 80 = 520.
    QTest::newRow("sticking out at the bottom")
        << QSize(100, 80) << inside << QPoint(inside.x(), area.bottom() - 10) << false
        << QPoint(inside.x(), area.bottom() + 1 - 80);
    QTest::newRow("sticking out on the left")
        << QSize(100, 80) << inside << QPoint(area.left() - 30, inside.y()) << false
        << QPoint(area.left(), inside.y());
}

void TestSmallWidgets::moveIntoScreen()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, start);
    QFETCH(QPoint, wanted);
    QFETCH(bool, anyway);
    QFETCH(QPoint, result);
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.resize(size);
    window.move(start);
    Vok::moveIntoScreen(&window, wanted, anyway);
    QCOMPARE(window.frameGeometry().topLeft(), result);
    // Widgets inside windows are left alone.
    QWidget child(&window);
    child.move(5, 5);
    // Even a point far outside together with moveAnyway must not move a child, whose position is
    // relative to its parent.
    Vok::moveIntoScreen(&child, QPoint(-500, -500), true);
    QCOMPARE(child.pos(), QPoint(5, 5));
}

void TestSmallWidgets::toolBarActionGetsItsButtonSetUp()
{
    QToolBar bar;
    QAction* action = Vok::addToolBarAction(&bar, QStringLiteral("Learn"), QStringLiteral("learnBtn"),
                                            QStringLiteral("Start learning"), 7, true, true);
    // The tool bar makes the button itself when the action is added; this is the way to reach it.
    auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(action));
    QVERIFY(button);
    QCOMPARE(button->objectName(), QStringLiteral("learnBtn"));
    QVERIFY(button->isCheckable());
    QVERIFY(button->isChecked());
    QCOMPARE(button->toolTip(), QStringLiteral("Start learning"));
    // A new text on the action keeps the tip.
    action->setText(QStringLiteral("Go on"));
    QCOMPARE(button->text(), QStringLiteral("Go on"));
    QCOMPARE(button->toolTip(), QStringLiteral("Start learning"));
    QCOMPARE(action->data().toInt(), 7);
    Vok::disableButtonFocus(&bar);
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
}

void TestSmallWidgets::tipWithoutParentShowsNothing()
{
    TovTipWidget* tip = TovTipWidget::instance();
    // No main window is registered in this test, so the tip has nothing to stand in.
    QVERIFY(!tip->parentWidget());
    tip->showTip(QStringLiteral("added to notebook."), QStringLiteral("add_note"));
    QVERIFY(!tip->isVisible());
    QCOMPARE(tip->animation()->state(), QAbstractAnimation::Stopped);
}

void TestSmallWidgets::tipSlidesInFromTheRightEdge()
{
    QMainWindow window;
    auto* central = new QWidget;
    window.setCentralWidget(central);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Comes before instance(), which picks the parent of the tip.
    VokApplication::instance()->setMainWindow(&window);
    TovTipWidget* tip = TovTipWidget::instance();
    QCOMPARE(tip->parentWidget(), central);
    tip->showTip(QStringLiteral("added to mems."), QStringLiteral("remember"));
    QVERIFY(tip->isVisible());
    QCOMPARE(tip->objectName(), QStringLiteral("remember"));
    const int w = tip->width();
    const int h = tip->height();
    const int y = (central->height() - h) / 2;
    // The run takes 3000 ms: 750 ms sliding in, 1500 ms standing still between the equal key
    // values at 0.25 and 0.75, and 750 ms sliding out.
    QPropertyAnimation* animation = tip->animation();
    // It comes from past the right edge and stands whole inside the area,
    // a margin off the edge, while it shows.
    QCOMPARE(animation->startValue().toRect(), QRect(central->width(), y, w, h));
    // Right-aligned: central width less the tip's width less the margin. The start rectangle has
    // its left edge at the central width, just out of sight.
    const QRect shown(central->width() - w - TovTipWidget::EdgeMargin, y, w, h);
    QCOMPARE(animation->keyValueAt(0.25).toRect(), shown);
    QCOMPARE(animation->keyValueAt(0.75).toRect(), shown);
    QVERIFY(central->rect().adjusted(0, 0, -TovTipWidget::EdgeMargin, 0).contains(shown));
    QCOMPARE(animation->endValue().toRect(), QRect(central->width(), y, w, h));
    QCOMPARE(animation->duration(), 3000);
    // A key press ends the run at once.
    QTest::keyClick(tip, Qt::Key_A);
    QVERIFY(!tip->isVisible());
    QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
}

// A card's answer button clicked while the tip of its notebook button is up:
// the click ends the tip and still answers.
void TestSmallWidgets::aClickWhileTheTipShowsReachesItsButton()
{
    QMainWindow window;
    auto* central = new QWidget;
    auto* known = new QPushButton(QStringLiteral("Known"), central);
    // Placed at the left, while the tip stands at the right edge, so the click lands outside the
    // tip.
    known->setGeometry(20, 20, 120, 40);
    window.setCentralWidget(central);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    VokApplication::instance()->setMainWindow(&window);
    QSignalSpy clicked(known, &QPushButton::clicked);
    TovTipWidget* tip = TovTipWidget::instance();
    tip->showTip(QStringLiteral("added to notebook."), QStringLiteral("add_note"));
    QVERIFY(tip->isVisible());

    // Through the window, as the pointer's click comes.
    const QPoint at = known->mapTo(&window, known->rect().center());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QTRY_COMPARE(clicked.count(), 1);
    QVERIFY(!tip->isVisible());
    QCOMPARE(tip->animation()->state(), QAbstractAnimation::Stopped);
    // Once hidden, the tip leaves the program's clicks alone.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QTRY_COMPARE(clicked.count(), 2);
}

FW_TEST_MAIN(TestSmallWidgets)
#include "tst_smallwidgets.moc"
