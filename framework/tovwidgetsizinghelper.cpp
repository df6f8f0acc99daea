/*
 * Resizes a frameless window by dragging its borders, with a timer and the mouse handlers sharing
 * one region value. While enabled, the timer polls the cursor ten times a second, classifies its
 * position and sets the matching arrow. A left press does not classify again: it uses the region
 * found last and records the cursor position and the window's frame. Moves then compute the new
 * size from that record, and the release ends the drag. The border and corner widths are shared by
 * all helpers.
 */
#include "tovwidgetsizinghelper.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "tovsizingframe.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "tovwidgetposmanager.h"

// The info threshold keeps the debug lines of a drag silent unless a logging rule enables this
// category.
Q_LOGGING_CATEGORY(lcSizing, "vok.framework.sizing", QtInfoMsg)

namespace {
int g_borderWidth = 6;
int g_cornerWidth = 12;

// Both ends are excluded: between(0, x, 6) accepts 1 to 5.
bool between(int low, int value, int high)
{
    return low < value && value < high;
}
} // namespace

TovWidgetSizingHelper::TovWidgetSizingHelper(QWidget* cursorWidget, QWidget* window)
    : m_cursorWidget(cursorWidget)
    , m_window(window)
{
    if (!TovSizingFrame::exists())
        TovSizingFrame::instance();
}

TovWidgetSizingHelper::~TovWidgetSizingHelper() = default;

int TovWidgetSizingHelper::borderWidth()
{
    return g_borderWidth;
}

void TovWidgetSizingHelper::setBorderWidth(int width)
{
    g_borderWidth = width;
}

int TovWidgetSizingHelper::cornerWidth()
{
    return g_cornerWidth;
}

void TovWidgetSizingHelper::setCornerWidth(int width)
{
    g_cornerWidth = width;
}

void TovWidgetSizingHelper::setWindow(QWidget* window)
{
    m_window = window;
}

void TovWidgetSizingHelper::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled) {
        if (!m_cursorTimer) {
            m_cursorTimer = new QTimer(this);
            m_cursorTimer->setInterval(100);
            connect(m_cursorTimer, &QTimer::timeout, this, &TovWidgetSizingHelper::updateMouseCursor);
        }
        m_cursorTimer->start();
    } else if (m_cursorTimer) {
        m_cursorTimer->stop();
    }
}

// The edge numbers are not Region values, so they can't be cast: edge 1 is Left, which is 3 in
// Region, and edge 6 is Bottom, which is 2. Unknown edges clear the region.
void TovWidgetSizingHelper::setRegionFromSizingEdge(int edge)
{
    switch (edge) {
    case 1: m_region = Left; break;
    case 2: m_region = Right; break;
    case 3: m_region = Top; break;
    case 6: m_region = Bottom; break;
    case 4: m_region = TopLeft; break;
    case 5: m_region = TopRight; break;
    case 7: m_region = BottomLeft; break;
    case 8: m_region = BottomRight; break;
    default: m_region = NoRegion; break;
    }
}

// TovWidgetMovingHelper::filterMouseEvent() looks for these four resize shapes on its handle and
// leaves the mouse to resizing when it finds one. A new shape here has to be added there too, or a
// drag on that border could also move the window.
Qt::CursorShape TovWidgetSizingHelper::cursorShape(int region)
{
    switch (region) {
    case Top:
    case Bottom: return Qt::SizeVerCursor;
    case Left:
    case Right: return Qt::SizeHorCursor;
    case TopLeft:
    case BottomRight: return Qt::SizeFDiagCursor;
    case TopRight:
    case BottomLeft: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
    }
}

// Corners are squares of the corner width, edges are strips of the border width between them, both
// inset by the margin. In a 400 x 300 widget with widths 6 and 12 and no margin, (3, 5) is
// TopLeft, (3, 150) is Left, (200, 298) is Bottom and (8, 150) is no region. The bottom corners
// are tested first, so they win where the squares overlap in a very low widget.
int TovWidgetSizingHelper::regionAt(const QPoint& pos) const
{
    if (!m_cursorWidget)
        return NoRegion;
    const int b = g_borderWidth;
    const int c = g_cornerWidth;
    const int mx = m_margin.width();
    const int my = m_margin.height();
    const int w = m_cursorWidget->width();
    const int h = m_cursorWidget->height();
    const int x = pos.x();
    const int y = pos.y();
    if (between(h - my - c, y, h - my) && between(mx, x, mx + c))
        return BottomLeft;
    if (between(h - my - c, y, h - my) && between(w - mx - c, x, w - mx))
        return BottomRight;
    if (between(my, y, my + c) && between(mx, x, mx + c))
        return TopLeft;
    if (between(my, y, my + c) && between(w - mx - c, x, w - mx))
        return TopRight;
    if (between(mx, x, mx + b) && between(my + c, y, h - my - c))
        return Left;
    if (between(w - mx - b, x, w - mx) && between(my + c, y, h - my - c))
        return Right;
    if (between(my, y, my + b) && between(mx + c, x, w - mx - c))
        return Top;
    if (between(h - my - b, y, h - my) && between(mx + c, x, w - mx - c))
        return Bottom;
    return NoRegion;
}

// Dereferences m_window, so the caller has to rule out null first.
bool TovWidgetSizingHelper::windowMayResize() const
{
    if (!TovWidgetPosManager::instance()->mayMoveOrResize(m_window))
        return false;
    const Qt::WindowStates state = m_window->windowState();
    return !(state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
           && m_window->isVisible();
}

void TovWidgetSizingHelper::updateMouseCursor()
{
    // The earlier region is kept so that the cursor is unset just on leaving a border; unsetting
    // it on each tick would wipe out a cursor set by other code.
    m_previousRegion = m_region;
    const TovSkin* skin = TovSkinItemModel::instance()->currentSkin();
    if (!skin || skin->isNative()) {
        // A resize arrow left from the skinned frame would stay for good.
        if (m_region != NoRegion && m_cursorWidget)
            m_cursorWidget->unsetCursor();
        m_region = NoRegion;
        return;
    }
    if (!m_cursorWidget || !m_window)
        return;
    if (!windowMayResize()) {
        m_region = NoRegion;
        if (m_previousRegion != m_region)
            m_cursorWidget->unsetCursor();
        return;
    }
    // During a drag the region stays fixed. The cursor can run ahead of the border, for example at
    // the minimum size, and classifying it again would switch edges midway.
    if (!m_resizing)
        m_region = regionAt(m_cursorWidget->mapFromGlobal(QCursor::pos()));
    if (m_region != NoRegion)
        m_cursorWidget->setCursor(cursorShape(m_region));
    else if (m_previousRegion != NoRegion)
        m_cursorWidget->unsetCursor();
}

bool TovWidgetSizingHelper::filterMouseEvent(QEvent* event)
{
    if (!m_window)
        return false;
    // A maximised window is let through here, but the timer gives it no region, so a press on it
    // starts no resize.
    if (m_window->windowState() & (Qt::WindowMinimized | Qt::WindowFullScreen))
        return false;
    return dispatchMouseEvent(event);
}

void TovWidgetSizingHelper::onMousePress(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_region != NoRegion) {
        if (m_rubberBand) {
            TovSizingFrame::instance()->setGeometry(m_window->geometry());
            TovSizingFrame::instance()->show();
        }
        m_pressed = true;
        m_pressPos = event->globalPos();
        // Sizes are worked out from this frame and the whole distance since the press, not from
        // step to step. A width of 400 becomes 430 at 30 pixels right and 410 when the cursor
        // returns to 10, without errors adding up.
        m_pressFrameRect = m_window->frameGeometry();
    }
    event->accept();
}

void TovWidgetSizingHelper::onMouseRelease(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_pressed && m_rubberBand) {
        m_window->setGeometry(TovSizingFrame::instance()->geometry());
        TovSizingFrame::instance()->hide();
    }
    m_pressed = false;
    m_resizing = false;
    event->accept();
}

// Needed for drags that also move the origin: setGeometry() would clamp the size but still move
// the window, which would then slide along with the cursor. The right and bottom drags leave the
// clamping to resize().
bool TovWidgetSizingHelper::withinLimits(int width, int height) const
{
    return width >= m_window->minimumWidth() && width <= m_window->maximumWidth()
           && height >= m_window->minimumHeight() && height <= m_window->maximumHeight();
}

void TovWidgetSizingHelper::onMouseMove(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    // Stops the timer from changing the region; resizeFor() clears the flag again when there is no
    // region to drag.
    m_resizing = true;
    qCDebug(lcSizing) << event->globalX() << event->globalY() << m_window->y();
    resizeFor(event->globalPos());
    if (m_region != NoRegion)
        event->accept();
    qCDebug(lcSizing) << "after: " << m_window->frameGeometry().bottom()
                      << m_window->frameGeometry().height();
}

void TovWidgetSizingHelper::resizeFor(const QPoint& globalPos)
{
    const QPoint d = globalPos - m_pressPos;
    QWidget* target = m_rubberBand ? static_cast<QWidget*>(TovSizingFrame::instance())
                                   : static_cast<QWidget*>(m_window);
    // A frameless window's frame is as large as the widget itself, so sizes derived from it can go
    // straight to resize().
    const QRect r = m_pressFrameRect;
    const int b = g_borderWidth;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen this is a null rectangle whose bottom (-1) lies above its top (0),
    // so the test below fails and nothing is resized.
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // Past the work area the size freezes until the cursor comes back.
    if (!between(area.top(), globalPos.y(), area.bottom()))
        return;

    int w = 0;
    int h = 0;
    switch (m_region) {
    case BottomRight:
        target->resize(r.width() + d.x(), r.height() + d.y());
        break;
    case Right:
        target->resize(r.width() + d.x(), m_window->height());
        break;
    case Bottom:
        target->resize(m_window->width(), r.height() + d.y());
        break;
    case BottomLeft:
        // Moving left makes d.x() negative and the window wider: 400 - (-50) is 450. The left edge
        // goes to the cursor.
        w = r.width() - d.x();
        h = r.height() + d.y();
        if (withinLimits(w, h))
            target->setGeometry(globalPos.x(), m_window->y(), w - b, h);
        break;
    case Left:
        w = r.width() - d.x();
        h = m_window->height();
        if (withinLimits(w, h))
            target->setGeometry(globalPos.x(), m_window->y(), w - b, h);
        break;
    case TopLeft:
        w = r.width() - d.x();
        h = r.height() - d.y();
        if (withinLimits(w, h))
            target->setGeometry(globalPos.x(), m_pressPos.y() + d.y(), w - b, h - b);
        break;
    case TopRight:
        w = r.width() + d.x();
        h = r.height() - d.y();
        if (withinLimits(w, h))
            target->setGeometry(m_window->x(), m_pressPos.y() + d.y(), w, h);
        break;
    case Top:
        h = r.height() - d.y();
        w = m_window->width();
        if (withinLimits(w, h))
            target->setGeometry(m_window->x(), m_pressPos.y() + d.y(), w, h - b);
        break;
    default:
        m_resizing = false;
        break;
    }
}
