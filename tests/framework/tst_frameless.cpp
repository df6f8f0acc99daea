/*
 * Drives the window helpers with made-up mouse events, flags and saved settings, and checks the
 * geometry, cursors, buttons and states that come out. init() builds a program directory, settings
 * and skins, and cleanup() takes them down in reverse order, so saved geometry and the selected
 * skin do not carry over between tests. The drag tests feed press, move and release events
 * straight into a helper's filterMouseEvent(), with the movement given in global coordinates.
 * Where the window system takes part, a test shows a real window and waits for it to be exposed
 * before acting on it.
 */
#include <QDataStream>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>

#include "fwtest.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "tovtitlebar.h"
#include "tovtitlebarwidget.h"
#include "tovwidget.h"
#include "tovwidgetframe.h"
#include "tovwidgethelper.h"
#include "tovwidgetmovinghelper.h"
#include "tovwidgetposmanager.h"
#include "tovwidgetsizinghelper.h"
#include "tovwindowmessage.h"
#include "vokapplication.h"
#include "vokpref.h"

namespace {

// Sends a press and one move but no release, so the drag is still open on return. A test can send
// further moves and then has to end the drag with release(). The local position stays at (0, 0);
// only the global one carries the movement.
void drag(TovWidgetSizingHelper* helper, const QPoint& from, const QPoint& to)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 0), QPointF(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    helper->filterMouseEvent(&press);
    // A move reports no button as its cause but the left one as held, which is how Qt describes a
    // drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(0, 0), QPointF(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    helper->filterMouseEvent(&move);
}

// Ends a drag begun with drag(). The left button is the cause of the event and no longer counts
// among the held ones.
void release(TovWidgetSizingHelper* helper, const QPoint& at)
{
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(0, 0), QPointF(at), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    helper->filterMouseEvent(&up);
}

// A window that counts how often it was asked to bring its state up to date.
class Counting : public TovWidget
{
public:
    Counting()
        : TovWidget(nullptr, Qt::Window)
    { }
    // Only counts and does not call the base class, so the number shows just how often the
    // override was reached.
    void updateUiState() override { ++updates; }
    int updates = 0;
};

// A content widget that keeps its window open.
class Stubborn : public QWidget
{
protected:
    // An ignored close event makes QWidget::close() return false and leaves the widget open.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

} // namespace

// QTest::addColumn<QMargins>() and QFETCH need the type known to Qt's meta-type system. The macro
// has to stand at global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(QMargins)

// The frameless window pieces: margin properties, the border regions and the
// resize drag, moving, geometry memory, window flags and the title bar.
class TestFrameless : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each data row as well as around each plain test,
    // so rows do not see each other's settings.
    void init();
    void cleanup();

    void marginTextsAreTopRightBottomLeft_data();
    void marginTextsAreTopRightBottomLeft();
    void windowFlagsByClass_data();
    void windowFlagsByClass();
    void regionsAtTheBorders_data();
    void regionsAtTheBorders();
    void cursorFollowsTheRegionOnlyWithASkinnedFrame();
    void dragResizesWithinTheLimits();
    void dragFreezesOutsideTheWorkArea();
    void movingRespectsResizeCursorsAndTheMainWindow();
    void movedWindowKeepsItsTitleBarOnTheWorkArea_data();
    void movedWindowKeepsItsTitleBarOnTheWorkArea();
    void dragAboveTheScreenStopsAtItsTop();
    void reloadedSkinListLeavesNoSkinBehind();
    void geometryRoundTrip();
    void maximisedWindowComesBackMaximisedOverItsNormalRectangle();
    void minimisedStateIsNeverRestored();
    void missingGeometryGivesDefaultSizeCentred();
    void aSavedSizeComesBackInsideTheScreen_data();
    void aSavedSizeComesBackInsideTheScreen();
    void titleBarButtonsFollowTheFlags();
    void titleIsElidedButKeptWhole();
    void systemMenuItemsFollowTheWindowState();
    void systemCommandsReachTheFrame();
    void frameLeavesClosingToItsContent();
    void shadowWidthsWidenTheMaximisedArea();
    void theUiStateTimerReachesTheWindowsOwnUpdate();

private:
    VokTest::ProgramDir* m_program = nullptr;
    VokPref* m_pref = nullptr;
    FwTest::FixtureSkins* m_skins = nullptr;
};

void TestFrameless::init()
{
    // The order matters for teardown: cleanup() deletes the skins first, then drops the settings,
    // and removes the program directory last.
    m_program = new VokTest::ProgramDir;
    m_pref = new VokPref;
    m_skins = new FwTest::FixtureSkins;
}

void TestFrameless::cleanup()
{
    // The position manager is a shared instance that keeps shadow widths from the last skin that
    // had them. Destroying it stops shadowWidthsWidenTheMaximisedArea() from influencing a later
    // test.
    TovWidgetPosManager::destroyInstance();
    // One test registers a window from its own stack as the main window. That window is gone by
    // now, so the application must not go on pointing at it.
    VokApplication::instance()->setMainWindow(nullptr);
    delete m_skins;
    FwTest::dropSettings(m_pref);
    delete m_program;
}

void TestFrameless::marginTextsAreTopRightBottomLeft_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QMargins>("layout");
    // The text runs top, right, bottom, left, while QMargins takes left, top, right, bottom.
    // "4,3,2,1" is therefore top 4, right 3, bottom 2, left 1, written as QMargins(1, 4, 3, 2).
    QTest::newRow("four numbers") << "4,3,2,1" << "4,3,2,1" << QMargins(1, 4, 3, 2);
    // Dropping the empty part leaves 5, 6, 7, 8: top 5, right 6, bottom 7, left 8.
    QTest::newRow("empty parts are skipped") << "5,,6,7,8" << "5,6,7,8" << QMargins(8, 5, 6, 7);
    // With fewer than four numbers neither the stored text nor the layout is touched: the text
    // keeps its default zeros and the layout the nines set by the test.
    QTest::newRow("three numbers change nothing") << "1,2,3" << "0,0,0,0" << QMargins(9, 9, 9, 9);
    QTest::newRow("empty text changes nothing") << "" << "0,0,0,0" << QMargins(9, 9, 9, 9);
}

void TestFrameless::marginTextsAreTopRightBottomLeft()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(QMargins, layout);
    TovWidget widget;
    auto* box = new QHBoxLayout(&widget);
    // Nine differs from the stored default of 0, so a rejected text that still wrote zeros into
    // the layout would show up.
    box->setContentsMargins(9, 9, 9, 9);
    QCOMPARE(widget.skinMaskMargin(), QStringLiteral("5,9,9,5"));
    // setProperty() returns true only for a property declared on the class, so this also checks
    // that "contentMargin" can be set by name. The rejected texts return true here too.
    QVERIFY(widget.setProperty("contentMargin", text));
    QCOMPARE(widget.contentMargin(), stored);
    QCOMPARE(box->contentsMargins(), layout);
}

void TestFrameless::windowFlagsByClass_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("expected");
    // What a dialog gets when it does not ask for customised hints; a plain widget opened as a
    // window ends up with the same set.
    const int dialogBase = Qt::Window | Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint;
    QTest::newRow("main window without flags")
        << 0 << "TovMainWindow"
        << int(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
               | Qt::WindowCloseButtonHint);
    // Only the main window without flags is given the full default set. Qt::Tool comes back
    // unchanged, with no buttons added.
    QTest::newRow("main window keeps given flags") << int(Qt::Tool) << "TovMainWindow" << int(Qt::Tool);
    QTest::newRow("dialog") << int(Qt::WindowSystemMenuHint) << "TovDialog" << dialogBase;
    // The customise hint says the caller has picked the hints, so just the window type is added
    // and no system menu or close button.
    QTest::newRow("customised dialog only becomes a window")
        << int(Qt::CustomizeWindowHint) << "TovDialog" << int(Qt::Window | Qt::CustomizeWindowHint);
    QTest::newRow("widget as window") << int(Qt::Window) << "TovWidget" << dialogBase;
    // Without Qt::Window the widget is treated as a child: the close button hint is dropped and
    // only the frameless hint comes back.
    QTest::newRow("widget inside a window") << int(Qt::WindowCloseButtonHint) << "TovWidget"
                                            << int(Qt::FramelessWindowHint);
    QTest::newRow("other class") << int(Qt::Popup) << "QWidget" << int(Qt::Popup);
}

void TestFrameless::windowFlagsByClass()
{
    QFETCH(int, flags);
    QFETCH(QString, className);
    QFETCH(int, expected);
    // The flags travel through the data table as int, and both sides are compared as int, so a
    // difference shows as a number.
    QCOMPARE(int(TovWidgetHelper::defaultWindowFlags(Qt::WindowFlags(flags), className)), expected);
}

void TestFrameless::regionsAtTheBorders_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("region");
    // A 200 x 100 widget, border 6, corner 12: every band is open at both ends.
    QTest::newRow("left band") << QPoint(1, 50) << 3;
    // The left band is 0 < x < 6, so 1 to 5 count while 0 and 6 do not.
    QTest::newRow("left band's inner boundary") << QPoint(6, 50) << 0;
    QTest::newRow("left edge itself") << QPoint(0, 50) << 0;
    QTest::newRow("right band") << QPoint(199, 50) << 4;
    // The right band lies between 200 - 6 = 194 and 200, both excluded, so 195 to 199 count.
    QTest::newRow("right band's inner boundary") << QPoint(194, 50) << 0;
    QTest::newRow("top band") << QPoint(100, 1) << 1;
    QTest::newRow("top band's inner boundary") << QPoint(100, 6) << 0;
    // The bottom band runs between 100 - 6 = 94 and 100, so 95 is its first row.
    QTest::newRow("bottom band") << QPoint(100, 95) << 2;
    QTest::newRow("top-left corner reaches 12 along the top") << QPoint(11, 5) << 5;
    // At x = 12 the corner has ended and the top band has not begun, since both leave out their
    // boundary. One pixel on, at 13, the region is the top (1).
    QTest::newRow("top-left corner ends at 12") << QPoint(12, 5) << 0;
    QTest::newRow("top after the corner") << QPoint(13, 5) << 1;
    // A corner is an L of two arms: x = 3 lies in the 6 wide border and y = 11 is still under the
    // corner length of 12.
    QTest::newRow("top-left corner reaches 12 down the side") << QPoint(3, 11) << 5;
    QTest::newRow("top-right corner") << QPoint(195, 3) << 6;
    QTest::newRow("bottom-left corner") << QPoint(5, 95) << 7;
    QTest::newRow("bottom-right corner") << QPoint(195, 95) << 8;
    QTest::newRow("middle") << QPoint(100, 50) << 0;
}

void TestFrameless::regionsAtTheBorders()
{
    QFETCH(QPoint, pos);
    QFETCH(int, region);
    QWidget widget;
    // The size the positions in the table are measured against; changing it moves the right and
    // bottom bands and breaks those rows.
    widget.resize(200, 100);
    TovWidgetSizingHelper helper(&widget, &widget);
    QCOMPARE(helper.regionAt(pos), region);
}

void TestFrameless::cursorFollowsTheRegionOnlyWithASkinnedFrame()
{
    QWidget window;
    window.setGeometry(100, 100, 200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TovWidgetSizingHelper helper(&window, &window);
    // updateMouseCursor() is given no position and goes by the real pointer, so the test has to
    // move it. Local x = 199 is in the right band of a 200 wide window.
    QCursor::setPos(window.mapToGlobal(QPoint(199, 50)));
    helper.updateMouseCursor();
    QCOMPARE(helper.region(), int(TovWidgetSizingHelper::Right));
    QCOMPARE(window.cursor().shape(), Qt::SizeHorCursor);

    // The native skin leaves the border to the desktop.
    m_skins->selectNative();
    helper.updateMouseCursor();
    QCOMPARE(helper.region(), 0);

    // A maximised window has no border to drag.
    m_skins->selectDefault();
    window.showMaximized();
    // The window system may apply the new state later, so the test keeps checking until it has
    // arrived.
    QTRY_VERIFY(window.windowState() & Qt::WindowMaximized);
    // The last column would be in the right band of a normal window, so a region of 0 here is due
    // to the maximised state and not to the pointer's place.
    QCursor::setPos(window.mapToGlobal(QPoint(window.width() - 1, window.height() / 2)));
    helper.updateMouseCursor();
    QCOMPARE(helper.region(), 0);
    // The resize cursor has to go as well, or the window would keep offering a drag that does
    // nothing.
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
}

void TestFrameless::dragResizesWithinTheLimits()
{
    // Without a native frame the window's geometry and its outer edges coincide, so the global
    // drag points can be worked out from setGeometry().
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setMinimumWidth(150);
    window.setGeometry(100, 100, 300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TovWidgetSizingHelper helper(&window, &window);

    // Sets the dragged edge directly, so the test does not depend on where the real pointer is.
    helper.setRegionFromSizingEdge(TovWindowMessage::EdgeBottomRight);
    // (400, 300) is the bottom-right corner of a 300 x 200 window at (100, 100). Moving it by (30,
    // 20) gives 330 x 220.
    drag(&helper, QPoint(400, 300), QPoint(430, 320));
    QCOMPARE(window.size(), QSize(330, 220));
    release(&helper, QPoint(430, 320));

    // Left edge: the window follows the cursor; a move past the minimum width
    // leaves it alone, the next one inside the limits applies again.
    helper.setRegionFromSizingEdge(TovWindowMessage::EdgeLeft);
    const int width = window.width();
    drag(&helper, QPoint(100, 200), QPoint(90, 200));
    // The left edge lands on the cursor at 90. The width is the old 330 plus the 10 moved, less
    // the border width, so the expected value is taken from borderWidth() and not written as a
    // number.
    QCOMPARE(window.geometry(), QRect(90, 100, width + 10 - TovWidgetSizingHelper::borderWidth(), 220));
    const QRect before = window.geometry();
    // Going from 90 to 330 would take 240 off a width of about 334, which falls below the minimum
    // of 150.
    QMouseEvent tooFar(QEvent::MouseMove, QPointF(0, 0), QPointF(330, 200), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
    helper.filterMouseEvent(&tooFar);
    QCOMPARE(window.geometry(), before);
    // While resizing the region is not recomputed, wherever the cursor goes.
    helper.updateMouseCursor();
    QCOMPARE(helper.region(), int(TovWidgetSizingHelper::Left));
    QMouseEvent back(QEvent::MouseMove, QPointF(0, 0), QPointF(80, 200), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    helper.filterMouseEvent(&back);
    // The refused move did not end the drag: the next position within the limits is applied at
    // once.
    QCOMPARE(window.x(), 80);
    release(&helper, QPoint(80, 200));
    QVERIFY(!helper.isResizing());
}

void TestFrameless::dragFreezesOutsideTheWorkArea()
{
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TovWidgetSizingHelper helper(&window, &window);
    helper.setRegionFromSizingEdge(TovWindowMessage::EdgeBottom);
    // The real work area is used because the helper compares the cursor with the actual screen; 5
    // below its last row is outside on a screen of any height.
    const int bottom = QGuiApplication::primaryScreen()->availableGeometry().bottom();
    drag(&helper, QPoint(200, 300), QPoint(200, bottom + 5));
    // A move outside is ignored as a whole; the height is not stretched as far as the work area
    // would allow.
    QCOMPARE(window.height(), 200);
    QMouseEvent inside(QEvent::MouseMove, QPointF(0, 0), QPointF(200, 320), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
    helper.filterMouseEvent(&inside);
    // The drag began at y = 300, so 320 adds 20 to the height of 200. The refused position has not
    // become a new starting point.
    QCOMPARE(window.height(), 220);
}

void TestFrameless::movingRespectsResizeCursorsAndTheMainWindow()
{
    QWidget main;
    main.setGeometry(0, 0, 400, 300);
    main.show();
    // The dialog's movement is judged against this window, which covers 400 x 300 from the
    // screen's corner.
    VokApplication::instance()->setMainWindow(&main);
    QWidget dialog(nullptr, Qt::Dialog);
    dialog.setGeometry(50, 50, 100, 80);
    dialog.show();
    QWidget tool(nullptr, Qt::Window);
    tool.setGeometry(200, 50, 100, 80);
    tool.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tool));
    // The positions are read back and not assumed, because a window manager may place windows
    // elsewhere or add frames. The checks below then compare offsets only.
    const QPoint dialogStart = dialog.frameGeometry().topLeft();
    const QPoint toolStart = tool.frameGeometry().topLeft();

    QWidget handle;
    TovWidgetMovingHelper helper(&handle);
    helper.addMovableWindow(&dialog);
    helper.addMovableWindow(&tool);
    // Adding the dialog a second time must not list it twice, so the count stays at 2.
    helper.addMovableWindow(&dialog);
    QCOMPARE(helper.movableWindows().size(), 2);

    // Outside the main window only a plain window follows the cursor.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 0), QPointF(60, 60), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QVERIFY(helper.filterMouseEvent(&press));
    // From the press at (60, 60) this is a movement of (500, 40). The cursor at x = 560 is outside
    // the main window, so the dialog stays while the plain window moves.
    QMouseEvent away(QEvent::MouseMove, QPointF(0, 0), QPointF(560, 100), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    helper.filterMouseEvent(&away);
    QCOMPARE(dialog.frameGeometry().topLeft(), dialogStart);
    QCOMPARE(tool.frameGeometry().topLeft(), toolStart + QPoint(500, 40));
    QMouseEvent inside(QEvent::MouseMove, QPointF(0, 0), QPointF(100, 120), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
    helper.filterMouseEvent(&inside);
    // The offset (40, 60) is counted from the press at (60, 60), not from the previous move, so
    // the dialog catches up at once when the cursor is back inside.
    QCOMPARE(dialog.frameGeometry().topLeft(), dialogStart + QPoint(40, 60));
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(0, 0), QPointF(100, 120), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    helper.filterMouseEvent(&up);

    // A resize cursor on the handle means the border is being dragged.
    handle.setCursor(Qt::SizeFDiagCursor);
    // The same press that started a move above is now turned down, so moving and resizing cannot
    // both act on one drag.
    QVERIFY(!helper.filterMouseEvent(&press));
}

void TestFrameless::movedWindowKeepsItsTitleBarOnTheWorkArea_data()
{
    QTest::addColumn<QPoint>("asked");
    QTest::addColumn<QPoint>("kept");
    // The part of the window that has to stay reachable. The rows are written in terms of the
    // constant, so they follow a change of its value.
    const int grip = TovWidgetMovingHelper::TitleBarGrip;
    // A 300 x 200 window on a work area of (0, 30) to (1279, 799).
    QTest::newRow("inside: as asked") << QPoint(100, 100) << QPoint(100, 100);
    // The top limit is strict: y may not go below 30, because the title bar is at the top of the
    // window and would be lost first.
    QTest::newRow("title bar above the top") << QPoint(100, -120) << QPoint(100, 30);
    // The work area ends before y = 800, so the window's top stays a grip's height above that and
    // the title bar can still be caught.
    QTest::newRow("below the bottom") << QPoint(100, 900) << QPoint(100, 800 - grip);
    // With x = grip - 300 the right edge of the 300 wide window is at x = grip, which leaves
    // exactly that much on the screen.
    QTest::newRow("far left: a grip stays") << QPoint(-1000, 100) << QPoint(grip - 300, 100);
    QTest::newRow("far right: a grip stays") << QPoint(2000, 100) << QPoint(1280 - grip, 100);
    // The window would reach to 1400, past the end at 1280, but 180 pixels of it remain visible.
    // Leaving the work area partly is no reason to correct the position.
    QTest::newRow("partly off the right: allowed") << QPoint(1100, 100) << QPoint(1100, 100);
}

void TestFrameless::movedWindowKeepsItsTitleBarOnTheWorkArea()
{
    QFETCH(QPoint, asked);
    QFETCH(QPoint, kept);
    // A fixed work area keeps the rows independent of the real screen. Its top of 30 tells the
    // limit apart from a plain 0.
    const QRect workArea(0, 30, 1280, 770);
    QCOMPARE(TovWidgetMovingHelper::keptOnWorkArea(QRect(0, 0, 300, 200), asked, workArea), kept);
}

// A drag that starts low in a window and goes to the top of the screen
// leaves the title bar on the screen.
void TestFrameless::dragAboveTheScreenStopsAtItsTop()
{
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(200, 100, 300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget handle;
    TovWidgetMovingHelper helper(&handle);
    helper.addMovableWindow(&window);
    // The press is 120 below the window's top (220 - 100), so following the cursor to the top of
    // the work area would put the title bar 120 above it.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 0), QPointF(250, 220), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QVERIFY(helper.filterMouseEvent(&press));
    // Despite its name this event is a move with the button still held; the limit applies during
    // the drag, not on release.
    QMouseEvent up(QEvent::MouseMove, QPointF(0, 0), QPointF(250, workArea.top()), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
    helper.filterMouseEvent(&up);
    QCOMPARE(window.frameGeometry().top(), workArea.top());
    // The cursor kept its x of 250, so the correction at the top must not shift the window
    // sideways.
    QCOMPARE(window.frameGeometry().left(), 200);
}

// The skin list is read again (its skin objects deleted and made anew): a
// window keeps no pointer to a skin that is gone.
void TestFrameless::reloadedSkinListLeavesNoSkinBehind()
{
    TovWidget window(nullptr, Qt::Window);
    // Made by the test and not part of the skin list, so the test owns it and can delete it while
    // the window still refers to it.
    auto* gone = new TovSkin(m_skins->root() + "/not-listed");
    window.helper()->setSkin(gone);
    delete gone;
    QVERIFY2(!window.helper()->skin(), "the window still points at a deleted skin");
    TovSkin* listed = TovSkinItemModel::instance()->currentSkin();
    // After losing its skin the window must accept a new one, as it does once the list has been
    // read again.
    window.helper()->setSkin(listed);
    QCOMPARE(window.helper()->skin(), listed);
}

void TestFrameless::geometryRoundTrip()
{
    {
        // The inner block destroys this window before the second one is made, so the geometry can
        // only come back through the settings.
        TovWidget window(nullptr, Qt::Window);
        // The object name is the prefix of the settings keys ("probe_position"), so it has to be
        // set before saving or restoring.
        window.setObjectName(QStringLiteral("probe"));
        window.setGeometry(120, 90, 260, 180);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The first three arguments ask for position, size and state, in that order.
        window.helper()->saveGeometry(true, true, true, false);
    }
    QVERIFY(m_pref->value("probe_position").isValid());
    QVERIFY(m_pref->value("probe_normal_size").isValid());
    QCOMPARE(m_pref->value("probe_state").toInt(), 0);

    // A different window object with the same name gets the values; it is the name that links the
    // two.
    TovWidget again(nullptr, Qt::Window);
    again.setObjectName(QStringLiteral("probe"));
    again.helper()->restoreGeometry(true, true, true);
    QCOMPARE(again.pos(), QPoint(120, 90));
    QCOMPARE(again.size(), QSize(260, 180));

    // Parts switched off are neither written nor read.
    TovWidget sized(nullptr, Qt::Window);
    sized.setObjectName(QStringLiteral("sized"));
    // Only the size is left switched on. saveGeometry() below still asks for all three parts,
    // which shows that this setting overrides the request.
    sized.helper()->setGeometryParts(false, true, false);
    sized.setGeometry(10, 10, 222, 111);
    sized.helper()->saveGeometry(true, true, true, false);
    QVERIFY(!m_pref->value("sized_position").isValid());
    QVERIFY(!m_pref->value("sized_state").isValid());
    QVERIFY(m_pref->value("sized_size").isValid());
}

void TestFrameless::maximisedWindowComesBackMaximisedOverItsNormalRectangle()
{
    {
        TovWidget window(nullptr, Qt::Window);
        window.setObjectName(QStringLiteral("big"));
        window.setGeometry(100, 80, 300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showMaximized();
        QTRY_VERIFY(window.windowState() & Qt::WindowMaximized);
        // Saved while maximised: the state is recorded as such, but the size has to be that of the
        // normal window, or restoring it later would fill the screen.
        window.helper()->saveGeometry(true, true, true, false);
    }
    QCOMPARE(m_pref->value("big_state").toInt(), int(Qt::WindowMaximized));
    // The size is stored as the bytes QDataStream writes for a QSize, so it has to be read back
    // the same way.
    QDataStream in(m_pref->value("big_size").toByteArray());
    QSize stored;
    in >> stored;
    QCOMPARE(stored, QSize(300, 200));

    TovWidget again(nullptr, Qt::Window);
    again.setObjectName(QStringLiteral("big"));
    again.helper()->restoreGeometry(true, true, true);
    QVERIFY(again.windowState() & Qt::WindowMaximized);
    // normalGeometry() is the rectangle the window returns to when it leaves the maximised state.
    QCOMPARE(again.normalGeometry(), QRect(100, 80, 300, 200));
}

void TestFrameless::minimisedStateIsNeverRestored()
{
    // Two states are stored together, so the check shows that only the minimised bit is removed
    // and the full-screen one survives.
    m_pref->setValue(QStringLiteral("low_state"), int(Qt::WindowMinimized | Qt::WindowFullScreen));
    TovWidget window(nullptr, Qt::Window);
    window.setObjectName(QStringLiteral("low"));
    window.helper()->restoreGeometry(false, false, true);
    QCOMPARE(window.windowState(), Qt::WindowStates(Qt::WindowFullScreen));
}

void TestFrameless::missingGeometryGivesDefaultSizeCentred()
{
    TovWidget window(nullptr, Qt::Window);
    window.setObjectName(QStringLiteral("fresh"));
    // init() has just made new settings, so nothing is stored under "fresh" and each part falls
    // back to its default.
    window.helper()->restoreGeometry(true, true, true);
    QCOMPARE(window.size(), QSize(200, 200));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(window.frameGeometry().center(), area.center());
    QCOMPARE(window.windowState(), Qt::WindowStates(Qt::WindowNoState));
}

void TestFrameless::aSavedSizeComesBackInsideTheScreen_data()
{
    // The saved size, grown by this much past the work area (negative:
    // that much smaller).
    QTest::addColumn<QSize>("pastTheScreen");
    // The offsets are added to the work area's size. On a work area of 1920 x 1080, (-300, 250)
    // saves 1620 x 1330, and 1620 x 1080 comes back: each dimension is limited by itself.
    QTest::newRow("smaller than the screen") << QSize(-300, -200);
    QTest::newRow("taller than the screen") << QSize(-300, 250);
    QTest::newRow("wider than the screen") << QSize(400, -100);
    QTest::newRow("larger both ways") << QSize(640, 400);
}

// A size saved on a larger screen or at a smaller scale comes back no
// larger than this screen's work area, and the window lies inside it; a
// size that fits comes back as it was.
void TestFrameless::aSavedSizeComesBackInsideTheScreen()
{
    QFETCH(QSize, pastTheScreen);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize saved = area.size() + pastTheScreen;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << saved;
    // Only a size is stored, in the same byte form saveGeometry() uses. The position is left for
    // restoreGeometry() to choose.
    m_pref->setValue(QStringLiteral("roomy_size"), bytes);

    TovWidget window(nullptr, Qt::Window);
    window.setObjectName(QStringLiteral("roomy"));
    window.helper()->restoreGeometry(true, true, true);
    QCOMPARE(window.size(), saved.boundedTo(area.size()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Checked after showing, with the outer frame included, so any border the window system adds
    // has to fit as well.
    QVERIFY(area.contains(window.frameGeometry()));
}

void TestFrameless::titleBarButtonsFollowTheFlags()
{
    QWidget target;
    target.setGeometry(50, 50, 300, 200);
    target.show();
    QVERIFY(QTest::qWaitForWindowExposed(&target));
    TovTitleBar bar;
    // The bar is a window of its own here and acts on the target only through this link.
    bar.setTargetWindow(&target);
    bar.resize(300, 34);
    bar.show();

    bar.setButtons(Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    // isHidden() tells whether a button was itself hidden, whatever the state of its parents.
    QVERIFY(!bar.closeButton()->isHidden());
    QVERIFY(!bar.minButton()->isHidden());
    QVERIFY(bar.maxButton()->isHidden());
    QVERIFY(bar.restoreButton()->isHidden());
    // Without the maximise hint a double-click on the title does nothing.
    QTest::mouseDClick(bar.titleLabel(), Qt::LeftButton);
    QVERIFY(!(target.windowState() & Qt::WindowMaximized));

    bar.setButtons(Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    QVERIFY(!bar.maxButton()->isHidden());
    QTest::mouseDClick(bar.titleLabel(), Qt::LeftButton);
    QTRY_VERIFY(target.windowState() & Qt::WindowMaximized);
    // The bar is told of the new state by the test. Maximise and restore share one place, so
    // showing one hides the other.
    bar.updateMaxRestoreButtons(TovWidget::OuterMaximized);
    QVERIFY(bar.maxButton()->isHidden());
    QVERIFY(!bar.restoreButton()->isHidden());
    bar.restoreButton()->click();
    QTRY_VERIFY(!(target.windowState() & Qt::WindowMaximized));
    bar.updateMaxRestoreButtons(TovWidget::OuterNormal);
    QVERIFY(!bar.maxButton()->isHidden());
    bar.closeButton()->click();
    // The close button closes the target window, not the bar it sits on.
    QVERIFY(!target.isVisible());
}

void TestFrameless::titleIsElidedButKeptWhole()
{
    TovTitleBar bar;
    bar.resize(200, 34);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // Sixty wide letters cannot fit in a bar of 200 pixels, whatever the font of the test machine.
    const QString title = QString(60, QLatin1Char('w'));
    bar.setTitle(title);
    QCOMPARE(bar.title(), title);
    // Only the label's text is shortened and ends in an ellipsis. title() returns the whole text,
    // which is what makes the later widening possible.
    QVERIFY(bar.titleLabel()->text().endsWith(QChar(0x2026)));
    bar.resize(3000, 34);
    // Enough room brings the full text back without setTitle() being called again. The check is
    // repeated because the label may be laid out later than the resize.
    QTRY_COMPARE(bar.titleLabel()->text(), title);
}

void TestFrameless::systemMenuItemsFollowTheWindowState()
{
    QWidget target(nullptr, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    target.setGeometry(50, 50, 300, 200);
    target.show();
    QVERIFY(QTest::qWaitForWindowExposed(&target));
    TovTitleBar bar;
    bar.setTargetWindow(&target);
    // Builds a new menu for each call, because the items' enabled state is looked up as it stands
    // at that moment. The scoped pointer deletes the menu once the states are copied out.
    auto enabled = [&bar]() {
        QScopedPointer<QMenu> menu(bar.createSystemMenu());
        QMap<int, bool> states;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                states.insert(action->data().toInt(), action->isEnabled());
        }
        return states;
    };
    QMap<int, bool> normal = enabled();
    QVERIFY(!normal[TovWindowMessage::RestoreCommand]);
    QVERIFY(normal[TovWindowMessage::MoveCommand]);
    QVERIFY(normal[TovWindowMessage::SizeCommand]);
    QVERIFY(normal[TovWindowMessage::MinimizeCommand]);
    QVERIFY(normal[TovWindowMessage::MaximizeCommand]);

    target.showMaximized();
    QTRY_VERIFY(target.windowState() & Qt::WindowMaximized);
    QMap<int, bool> maximized = enabled();
    // A maximised window can only be restored, not moved, resized or maximised again, so these
    // four items swap their state compared with the normal window.
    QVERIFY(maximized[TovWindowMessage::RestoreCommand]);
    QVERIFY(!maximized[TovWindowMessage::MoveCommand]);
    QVERIFY(!maximized[TovWindowMessage::SizeCommand]);
    QVERIFY(!maximized[TovWindowMessage::MaximizeCommand]);

    target.showNormal();
    QTRY_VERIFY(!(target.windowState() & Qt::WindowMaximized));
    // A fixed size sets minimum and maximum alike, so there is nothing to resize even though the
    // window is in its normal state.
    target.setFixedSize(300, 200);
    QVERIFY(!enabled()[TovWindowMessage::SizeCommand]);
}

void TestFrameless::systemCommandsReachTheFrame()
{
    // The second argument is the content, as frameLeavesClosingToItsContent() shows; this frame
    // has none, so the commands act on the frame alone.
    TovWidgetFrame frame(nullptr, nullptr);
    frame.setGeometry(60, 60, 300, 200);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // A frame answers only for a main window; others get the default handling.
    QVERIFY(!TovWindowMessage::sendSystemCommand(&frame, TovWindowMessage::MaximizeCommand, QPoint(), true));
    // The call above returned false, yet the frame is maximised: the return value says who handled
    // the command, not whether it took effect.
    QTRY_VERIFY(frame.windowState() & Qt::WindowMaximized);
    // The property mirrors the window state for others to read, so it has to change both when
    // maximising and when restoring.
    QTRY_VERIFY(frame.property("windowMaximized").toBool());
    TovWindowMessage::sendSystemCommand(&frame, TovWindowMessage::RestoreCommand, QPoint(), true);
    QTRY_VERIFY(!(frame.windowState() & Qt::WindowMaximized));
    QVERIFY(!frame.property("windowMaximized").toBool());
    TovWindowMessage::sendSystemCommand(&frame, TovWindowMessage::CloseCommand, QPoint(), true);
    QVERIFY(!frame.isVisible());
}

void TestFrameless::frameLeavesClosingToItsContent()
{
    auto* content = new Stubborn;
    TovWidgetFrame frame(nullptr, content);
    frame.setGeometry(60, 60, 200, 120);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // The frame passes the question on to its content. Stubborn ignores the close event, so
    // close() reports false and the frame stays on screen.
    QVERIFY(!frame.close());
    QVERIFY(frame.isVisible());
}

void TestFrameless::shadowWidthsWidenTheMaximisedArea()
{
    // The width is a setting inside a marked comment block of the style sheet, so the test writes
    // a small skin that holds nothing else.
    FwTest::writeFile(m_skins->root() + "/shadow/skin.css", "/*<--\nmainwindow_shadow_width=1,2,3,4\n-->*/\n");
    TovSkin skin(m_skins->root() + "/shadow");
    skin.build();
    TovWidgetPosManager* positions = TovWidgetPosManager::instance();
    positions->setSkin(skin);
    // Top, right, bottom, left.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Each side moves outwards by its own width: left by 4, top by 1, right by 2 and bottom by 3.
    // The shadow then falls outside the work area and the window proper fills it.
    QCOMPARE(positions->maximizedRect(), area.adjusted(-4, -1, 2, 3));
    // A skin without the widths keeps them.
    positions->setSkin(TovSkin(m_skins->root() + "/default"));
    QCOMPARE(positions->expandedWorkArea(), area.adjusted(-4, -1, 2, 3));
}

// While the ui-state timer runs, the window's own (overridden) update runs
// with it; stopped, it stops.
void TestFrameless::theUiStateTimerReachesTheWindowsOwnUpdate()
{
    Counting window;
    window.setUiStateTimerEnabled(true);
    // Waiting for two updates and not one shows that the timer repeats.
    QTRY_VERIFY(window.updates >= 2);
    window.setUiStateTimerEnabled(false);
    QVERIFY(!window.helper()->isUiStateTimerActive());
}

// Supplies the program's entry point. The class is declared in a .cpp file, so the moc output has
// to be included here, after its declaration.
FW_TEST_MAIN(TestFrameless)
#include "tst_frameless.moc"
