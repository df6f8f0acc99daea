#pragma once

#include <QObject>

class QEvent;
class QMouseEvent;

// The mouse side of a helper that drags a window by the mouse (moving it or
// resizing it): press, move and release events are handed to the helper's
// handlers, which take them over.
class TovMouseDragHelper : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool filterMouseEvent(QEvent* event) = 0;
    virtual void onMousePress(QMouseEvent* event) = 0;
    virtual void onMouseRelease(QMouseEvent* event) = 0;
    virtual void onMouseMove(QMouseEvent* event) = 0;

protected:
    // Hands a press, move or release to its handler and says it was taken;
    // other events are left alone.
    bool dispatchMouseEvent(QEvent* event);
};
