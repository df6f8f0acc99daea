/*
 * Keeps sub-windows in step with the main window and works out the rectangle a maximised window
 * takes. An event filter on the main window turns its moves into equal shifts of the attached
 * windows. The shadow margins, set directly or read from a skin, widen the primary screen's work
 * area into a cached rectangle. prepareMaximize() and setSkin() refresh that cache;
 * setShadowMargins() alone leaves it as it was.
 */
#include "tovwidgetposmanager.h"

#include <QDebug>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QWidget>

#include "tovwidgetframe.h"
#include "tovwidgetsizinghelper.h"
#include "vokdebuglog.h"
#include "vokwidgetutils.h"

namespace {
QRect primaryWorkArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

bool isMaximizedOrFullScreen(const QWidget* window)
{
    return window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
}
} // namespace

TovWidgetPosManager::TovWidgetPosManager()
    : m_skin(QString())
{
}

void TovWidgetPosManager::setMainWindow(QWidget* window)
{
    if (m_mainWindow == window)
        return;
    if (m_mainWindow)
        m_mainWindow->removeEventFilter(this);
    m_mainWindow = window;
    if (m_mainWindow)
        m_mainWindow->installEventFilter(this);
}

// Null windows and lists outside 0 to 3 are ignored. Duplicates are looked for in the given list
// only, so a window put in two lists is shifted twice for one move of the main window.
void TovWidgetPosManager::attachWindow(QWidget* window, int list)
{
    if (!window || list < 0 || list > 3 || m_attached[list].contains(window))
        return;
    m_attached[list].append(window);
}

void TovWidgetPosManager::detachWindow(QWidget* window)
{
    for (auto& list : m_attached)
        list.removeAll(window);
}

// With margins of 10 on all sides, a work area of 1920 x 1040 at (0, 0) becomes 1940 x 1060 at
// (-10, -10), so the shadow falls outside the work area.
QRect TovWidgetPosManager::expandedWorkArea() const
{
    return primaryWorkArea().adjusted(-m_shadowLeft, -m_shadowTop, m_shadowRight, m_shadowBottom);
}

QRect TovWidgetPosManager::maximizedRect() const
{
    const QWidget* main = Vok::applicationMainWindow();
    if (main) {
        const QWidget* outer = main->window();
        const QScreen* screen = outer->screen();
        // The cache covers the primary screen alone, so another screen is measured on the spot,
        // relative to the corner of its own work area.
        if (screen && screen != QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            return QRect(0, 0, area.width(), area.height())
                .adjusted(-m_shadowLeft, -m_shadowTop, m_shadowRight, m_shadowBottom);
        }
    }
    return m_maximizedRect;
}

// Has to run before the widget is maximised, because the current geometry is stored as the normal
// one. A null widget refreshes just the cached rectangle.
void TovWidgetPosManager::prepareMaximize(QWidget* widget)
{
    if (m_mainWindow && widget == m_mainWindow)
        return;
    if (widget)
        m_lastGeometry = widget->geometry();
    m_maximizedRect = expandedWorkArea();
}

bool TovWidgetPosManager::mayMoveOrResize(const QWidget* widget) const
{
    if (m_mainWindow && widget != m_mainWindow && isMaximizedOrFullScreen(m_mainWindow))
        return false;
    return true;
}

void TovWidgetPosManager::enableFollowFor(QWidget* widget)
{
    // Without the null test, a null widget would equal an unset main window and switch following
    // on.
    if (widget && widget == m_mainWindow)
        m_followMainWindow = true;
}

void TovWidgetPosManager::setShadowMargins(int left, int right, int top, int bottom)
{
    m_shadowLeft = left;
    m_shadowRight = right;
    m_shadowTop = top;
    m_shadowBottom = bottom;
}

void TovWidgetPosManager::setSkin(TovSkin skin)
{
    m_skin = skin;
    // Empty parts are kept so that positions hold: "4,,6,8" still has four parts and a right
    // margin of 0. With another count the old margins stay.
    const QStringList parts = m_skin.property(QStringLiteral("mainwindow_shadow_width"))
                                  .split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() == 4) {
        m_shadowTop = parts.at(0).trimmed().toInt();
        m_shadowRight = parts.at(1).trimmed().toInt();
        m_shadowBottom = parts.at(2).trimmed().toInt();
        m_shadowLeft = parts.at(3).trimmed().toInt();
    } else {
        writeDebugFailure("tovwidgetposmanager", __LINE__, "TovWidgetPosManager::setSkin");
    }
    m_maximizedRect = expandedWorkArea();
}

bool TovWidgetPosManager::notifyMousePress(QWidget* /*window*/)
{
    return false;
}

bool TovWidgetPosManager::notifyMouseRelease(QWidget* /*window*/)
{
    return false;
}

bool TovWidgetPosManager::eventFilter(QObject* watched, QEvent* event)
{
    if (m_mainWindow && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        bool handled = false;
        switch (event->type()) {
        case QEvent::Move:
            handled = handleMoveEvent(widget, static_cast<QMoveEvent*>(event));
            break;
        case QEvent::Resize:
            handled = handleResizeEvent(widget, event);
            break;
        case QEvent::Close:
            handled = handleCloseEvent(widget, event);
            break;
        case QEvent::WindowStateChange:
            handled = handleWindowStateEvent(widget, event);
            break;
        default:
            break;
        }
        if (handled)
            return true;
    }
    return QObject::eventFilter(watched, event);
}

bool TovWidgetPosManager::handleMoveEvent(QWidget* watched, QMoveEvent* event)
{
    if (!m_followMainWindow)
        return false;
    if (watched == m_mainWindow) {
        int region = 0;
        if (auto* frame = qobject_cast<TovWidgetFrame*>(watched))
            region = frame->sizingHelper()->region();
        // Regions 1 to 8 mean the cursor is on a resize border. Dragging the left or top edge also
        // moves the window's origin, and the followers must not shift for that.
        if (region < 1 || region > 8) {
            // A main window going from (100, 100) to (130, 90) gives (30, -10), so a follower at
            // (500, 200) lands on (530, 190).
            const QPoint delta = event->pos() - event->oldPos();
            for (const auto& list : m_attached) {
                for (const QPointer<QWidget>& window : list) {
                    if (window)
                        window->move(window->pos() + delta);
                }
            }
            writeDebugLog("mainwindow: TovWidgetPosManager::handle_move_event");
        }
        // The move still reaches the main window itself.
        return false;
    }
    writeDebugLog("subwindow: TovWidgetPosManager::handle_move_event---------------");
    return false;
}

// False lets eventFilter() pass the event on; an override returning true would keep it from the
// window.
bool TovWidgetPosManager::handleResizeEvent(QWidget* /*watched*/, QEvent* /*event*/)
{
    return false;
}

bool TovWidgetPosManager::handleCloseEvent(QWidget* /*watched*/, QEvent* /*event*/)
{
    return false;
}

bool TovWidgetPosManager::handleWindowStateEvent(QWidget* /*watched*/, QEvent* /*event*/)
{
    return false;
}
