#pragma once

#include <functional>

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>

struct TovWindowMessage;
class QEvent;
class QMenuBar;
class QTimer;
class QWidget;
class TovSkin;
class TovTitleBarWidget;
class TovWidgetFrame;

// Turns a widget into a skinned frameless window: chooses its window flags,
// makes its title bar and outer frame, switches between the skin's frame and
// the system's when the skin changes, answers its window messages, and keeps
// its position, size and state in the settings under its object name.
class TovWidgetHelper : public QObject
{
    Q_OBJECT
public:
    TovWidgetHelper(QWidget* widget, bool withTitleBar, bool withFrame, Qt::WindowFlags flags);
    ~TovWidgetHelper() override;

    static Qt::WindowFlags defaultWindowFlags(Qt::WindowFlags flags, const QString& className);

    QWidget* widget() const { return m_widget; }
    QWidget* outerWidget() const;
    TovTitleBarWidget* titleBarWidget() const;
    TovWidgetFrame* frame() const;
    Qt::WindowFlags flags() const { return m_flags; }
    // The skin applied last, looked up by name in the skin list (null when
    // it is no longer listed).
    TovSkin* skin() const;
    QMenuBar* menuBar() const;

    void setWindowTitle(const QString& title);
    void setDefaultSize(const QSize& size) { m_defaultSize = size; }
    QSize defaultSize() const { return m_defaultSize; }
    void setDefaultPosition(const QPoint& pos) { m_defaultPosition = pos; }
    void setGeometryParts(bool position, bool size, bool state);
    // Where the menu bar a system frame shows comes from: it is made the
    // first time such a frame needs it, at once when the window already has
    // the system frame.
    void setMenuBarSource(std::function<QMenuBar*()> source);
    void setUiStateTimerEnabled(bool enabled);
    bool isUiStateTimerActive() const;
    void setVisibleFlag(bool visible) { m_visible = visible; }
    bool visibleFlag() const { return m_visible; }
    void setShadowMargins(int left, int right, int top, int bottom);

    void restoreGeometry(bool position, bool size, bool state);
    void saveGeometry(bool position, bool size, bool state, bool sync);

    virtual bool handleWindowEvent(QEvent* event);
    virtual bool handleWinEvent(TovWindowMessage* message, long* result);

signals:
    // While the ui-state timer runs: time for the helped window to bring its
    // state up to date (its owner connects its updateUiState()).
    void uiStateDue();

public slots:
    void setSkin(TovSkin* skin);

private:
    QString settingsKey(const QString& suffix) const;
    QMargins systemFrameWidths(const QWidget* window) const;
    void applyWindowFlags(QWidget* window, Qt::WindowFlags flags);
    void useOwnFrame(QWidget* window);
    void useSystemFrame(QWidget* window);
    void showMenuBar(QWidget* window);
    void restoreVisibility(QWidget* window, bool wasVisible, bool nativeChanged);

    QPointer<QWidget> m_widget;
    QPointer<TovTitleBarWidget> m_titleBarWidget;
    QPointer<TovWidgetFrame> m_frame;
    Qt::WindowFlags m_flags;
    // The skin applied last, by name: a reload of the skin list deletes the
    // skin objects, so no pointer to one is kept.
    bool m_hasSkin = false;
    QString m_skinName;
    bool m_skinNative = false;
    bool m_skinOwnTitleBar = false;
    // The desktop frames the window (a skin without its own title bar).
    bool m_usesSystemFrame = false;
    QPointer<QMenuBar> m_menuBar;
    std::function<QMenuBar*()> m_menuBarSource;
    bool m_visible = true;
    QTimer* m_uiStateTimer = nullptr;
    QSize m_defaultSize{200, 200};
    QPoint m_defaultPosition;
    bool m_savePosition = true;
    bool m_saveSize = true;
    bool m_saveState = true;
    int m_shadowLeft = 0;
    int m_shadowRight = 0;
    int m_shadowTop = 0;
    int m_shadowBottom = 0;
};
