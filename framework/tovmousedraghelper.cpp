/*
 * Routes mouse events by type to handlers that subclasses supply.
 */
#include "tovmousedraghelper.h"

#include <QMouseEvent>

bool TovMouseDragHelper::dispatchMouseEvent(QEvent* event)
{
    // The pointer is used only in the mouse cases below, where the cast holds.
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        onMousePress(mouse);
        return true;
    case QEvent::MouseButtonRelease:
        onMouseRelease(mouse);
        return true;
    case QEvent::MouseMove:
        onMouseMove(mouse);
        return true;
    default:
        return false;
    }
}
