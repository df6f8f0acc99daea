#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

#include "tovskin.h"
#include "voksingleton.h"

class QMoveEvent;

// Program-wide placement rules of frameless windows: the rectangle a
// maximised window takes, whether a window may move while the main window is
// maximised, and sub-windows that follow the main window when it moves.
class TovWidgetPosManager : public QObject, public VokSingleton<TovWidgetPosManager>
{
    Q_OBJECT
    friend class VokSingleton<TovWidgetPosManager>;
public:
    // The program's main window (its outer frame); the manager watches it.
    void setMainWindow(QWidget* window);
    QWidget* mainWindow() const { return m_mainWindow; }
    // Attaches a sub-window to one of the four lists that follow the main window.
    void attachWindow(QWidget* window, int list = 0);
    void detachWindow(QWidget* window);

    QRect expandedWorkArea() const;
    QRect maximizedRect() const;
    void prepareMaximize(QWidget* widget);
    QRect lastNormalGeometry() const { return m_lastGeometry; }
    bool mayMoveOrResize(const QWidget* widget) const;
    void setFollowEnabled(bool enabled) { m_followMainWindow = enabled; }
    bool isFollowEnabled() const { return m_followMainWindow; }
    void enableFollowFor(QWidget* widget);
    void setShadowMargins(int left, int right, int top, int bottom);
    // Takes the shadow widths of a skin ("mainwindow_shadow_width": top,
    // right, bottom, left) and widens the maximised area by them.
    void setSkin(TovSkin skin);
    const TovSkin& skin() const { return m_skin; }

    bool freezeWhenMaximized() const { return m_freezeWhenMaximized; }
    void setFreezeWhenMaximized(bool on) { m_freezeWhenMaximized = on; }
    bool applyMovingRect() const { return m_applyMovingRect; }
    void setApplyMovingRect(bool on) { m_applyMovingRect = on; }

    // Calls made on presses, releases and caption clicks of movable windows;
    // nothing depends on them yet.
    bool notifyMousePress(QWidget* window);
    bool notifyMouseRelease(QWidget* window);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    virtual bool handleMoveEvent(QWidget* watched, QMoveEvent* event);
    virtual bool handleResizeEvent(QWidget* watched, QEvent* event);
    virtual bool handleCloseEvent(QWidget* watched, QEvent* event);
    virtual bool handleWindowStateEvent(QWidget* watched, QEvent* event);

private:
    TovWidgetPosManager();

    bool m_freezeWhenMaximized = true;
    bool m_applyMovingRect = true;
    bool m_followMainWindow = true;
    QPointer<QWidget> m_mainWindow;
    QList<QPointer<QWidget>> m_attached[4];
    QList<QPointer<QWidget>> m_others;
    int m_shadowLeft = 0;
    int m_shadowRight = 0;
    int m_shadowTop = 0;
    int m_shadowBottom = 0;
    QRect m_maximizedRect;
    QRect m_lastGeometry;
    TovSkin m_skin;
};
