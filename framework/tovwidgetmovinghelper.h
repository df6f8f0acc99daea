#pragma once

#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include "tovmousedraghelper.h"

class QEvent;
class QMouseEvent;
class QWidget;

// Drags one or more windows while the left button is held on a handle widget
// (a title bar, or the empty parts of a window).
class TovWidgetMovingHelper : public TovMouseDragHelper
{
    Q_OBJECT
public:
    explicit TovWidgetMovingHelper(QWidget* handle);

    QWidget* handle() const { return m_handle; }
    QList<QWidget*> movableWindows() const;
    void addMovableWindow(QWidget* window);
    void setTargetWindow(QWidget* window) { m_target = window; }
    QWidget* targetWindow() const { return m_target; }
    bool flag() const { return m_flag; }
    void setFlag(bool flag) { m_flag = flag; }
    bool isPressed() const { return m_pressed; }

    bool filterMouseEvent(QEvent* event) override;
    void onMousePress(QMouseEvent* event) override;
    void onMouseRelease(QMouseEvent* event) override;
    void onMouseMove(QMouseEvent* event) override;
    virtual void onMoveEvent(QEvent* event);

    // Height of the title bar band that a move keeps on the work area, and
    // the width of it that stays on the screen sideways.
    static constexpr int TitleBarGrip = 40;
    // Where a window whose frame is frame may go when asked to topLeft.
    static QPoint keptOnWorkArea(const QRect& frame, const QPoint& topLeft, const QRect& workArea);

private:
    bool mayMove(QWidget* window, const QPoint& globalPos) const;

    QPointer<QWidget> m_handle;
    QList<QPointer<QWidget>> m_windows;
    QPointer<QWidget> m_target;
    bool m_flag = false;
    bool m_pressed = false;
    QPoint m_pressPos;
    QMap<QWidget*, QRect> m_startGeometries;
};
