#include "tovwidgetmovinghelper.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include "tovwidgetposmanager.h"
#include "vokwidgetutils.h"

TovWidgetMovingHelper::TovWidgetMovingHelper(QWidget* handle)
    : m_handle(handle)
{
}

QList<QWidget*> TovWidgetMovingHelper::movableWindows() const
{
    QList<QWidget*> windows;
    for (const QPointer<QWidget>& window : m_windows) {
        if (window)
            windows << window;
    }
    return windows;
}

void TovWidgetMovingHelper::addMovableWindow(QWidget* window)
{
    for (int i = m_windows.size() - 1; i >= 0; --i) {
        if (m_windows.at(i) == window)
            return;
    }
    m_windows.append(window);
}

bool TovWidgetMovingHelper::filterMouseEvent(QEvent* event)
{
    if (m_windows.isEmpty() || !m_handle)
        return false;
    switch (m_handle->cursor().shape()) {
    case Qt::SizeVerCursor:
    case Qt::SizeHorCursor:
    case Qt::SizeBDiagCursor:
    case Qt::SizeFDiagCursor:
        // The border under the cursor belongs to resizing.
        return false;
    default:
        break;
    }
    return dispatchMouseEvent(event);
}

void TovWidgetMovingHelper::onMousePress(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressPos = event->globalPos();
    m_pressed = true;
    m_startGeometries.clear();
    for (QWidget* window : movableWindows())
        m_startGeometries.insert(window, window->frameGeometry());
    event->accept();
}

void TovWidgetMovingHelper::onMouseRelease(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    event->accept();
}

bool TovWidgetMovingHelper::mayMove(QWidget* window, const QPoint& globalPos) const
{
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return false;
    if (!TovWidgetPosManager::instance()->mayMoveOrResize(window))
        return false;
    if (window->windowType() != Qt::Window) {
        // Dialogs and tools stay over the main window.
        const QWidget* main = Vok::applicationMainWindow();
        if (main && !main->window()->frameGeometry().contains(globalPos))
            return false;
    }
    return true;
}

QPoint TovWidgetMovingHelper::keptOnWorkArea(const QRect& frame, const QPoint& topLeft, const QRect& workArea)
{
    if (!workArea.isValid())
        return topLeft;
    // The top edge, where the title bar is, stays between the work area's
    // top and a grip's height above its bottom; sideways a grip's width of
    // the title bar stays on it.
    const int grip = qMin(TitleBarGrip, frame.width());
    const int x = qBound(workArea.left() - frame.width() + grip, topLeft.x(), workArea.right() - grip + 1);
    const int y = qBound(workArea.top(), topLeft.y(), qMax(workArea.top(), workArea.bottom() - TitleBarGrip + 1));
    return QPoint(x, y);
}

void TovWidgetMovingHelper::onMouseMove(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    const QPoint globalPos = event->globalPos();
    const QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect workArea = screen ? screen->availableGeometry() : QRect();
    for (QWidget* window : movableWindows()) {
        if (!mayMove(window, globalPos) || !m_startGeometries.contains(window))
            continue;
        const QRect start = m_startGeometries.value(window);
        QPoint target = start.topLeft() + (globalPos - m_pressPos);
        // A window of its own keeps its title bar where the user can reach
        // it; a dialog inside the main window moves within that window.
        if (window->isWindow())
            target = keptOnWorkArea(start, target, workArea);
        window->move(target);
    }
    event->accept();
}

void TovWidgetMovingHelper::onMoveEvent(QEvent* /*event*/)
{
}
