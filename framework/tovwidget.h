/*
 * Declares a skinned QFrame that can stand alone as a window or sit inside one. The widget keeps
 * its skin properties and shown flag itself, and reaches window, moving and sizing behaviour
 * through three helper objects exposed by accessors. Skin properties arrive as text, so margins
 * are parsed on the way in and formatted on the way out. Window changes reach a content widget as
 * the custom events listed here, which frames send with the enum value cast to QEvent::Type.
 */
#pragma once

#include <QFrame>
#include <QRect>
#include <QSize>

struct TovWindowMessage;
class QPixmap;
class TovWidgetHelper;
class TovWidgetMovingHelper;
class TovWidgetSizingHelper;

// The skinned building block of the framework (title bars, their holder, parts
// of dialogs). As a window it is frameless, drawn by the skin, movable by its
// handle, resizable at its borders and remembers its geometry.
class TovWidget : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString skinMaskImage READ skinMaskImage WRITE setSkinMaskImage)
    Q_PROPERTY(QString skinMaskMargin READ skinMaskMargin WRITE setSkinMaskMargin)
    Q_PROPERTY(QString contentMargin READ contentMargin WRITE setContentMargin)
public:
    // Custom events between frames, windows and their contents.
    enum EventType {
        // These values lie above QEvent::User (1000), the range Qt leaves to applications, so none
        // can be mistaken for one of Qt's own events.
        OuterActivated = 1011,
        OuterDeactivated = 1012,
        OuterMaximized = 1013,
        OuterFullScreen = 1014,
        OuterNormal = 1015,
        MaskSizeInvalid = 1016,
        ShowAsWindow = 1017,
    };

    explicit TovWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {},
                       bool attachToTitleBar = false, bool sizeOuterWindow = false);
    ~TovWidget() override;

    TovWidgetHelper* helper() const { return m_helper; }
    TovWidgetMovingHelper* movingHelper() const { return m_movingHelper; }
    TovWidgetSizingHelper* sizingHelper() const { return m_sizingHelper; }
    // TovWidgetHelper reads this after a switch between native and drawn skins, when isVisible()
    // alone cannot tell whether a child was meant to be shown.
    bool shownFlag() const { return m_shown; }

    virtual QWidget* outerWidget();
    virtual void setTargetWindow(QWidget* window);
    virtual QList<QWidget*> movableWindows();
    virtual void addMovableWindow(QWidget* window);
    virtual QWidget* sizingWindow();
    virtual void setSizingWindow(QWidget* window);
    virtual bool movingFlag();
    virtual void setMovingFlag(bool flag);
    virtual bool isSizingEnabled();
    virtual void setSizingEnabled(bool enabled);

    void setUiStateTimerEnabled(bool enabled);
    void showWindow();
    bool winEvent(TovWindowMessage* message, long* result);

    QString skinMaskImage() const { return m_maskImagePath; }
    void setSkinMaskImage(const QString& path);
    QString skinMaskMargin() const;
    void setSkinMaskMargin(const QString& text);
    QString contentMargin() const;
    void setContentMargin(const QString& text);
    QRect maskMargins() const { return m_maskMargins; }
    QRect contentMargins() const { return m_contentMargins; }

    // Margin texts are "top,right,bottom,left"; the rectangle keeps each margin
    // in its own edge.
    static bool parseMargins(const QString& text, QRect* margins);
    // TovWidgetFrame compares this text with a new margin string to skip unchanged values, so the
    // format has to match what parseMargins reads.
    static QString formatMargins(const QRect& margins);
    static QRect defaultMaskMargins();

public slots:
    virtual void updateUiState();
    virtual void retranslate();
    void on_timer_adjustSizeV2();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool isHelpedWindow() const;

    TovWidgetHelper* m_helper = nullptr;
    TovWidgetMovingHelper* m_movingHelper = nullptr;
    TovWidgetSizingHelper* m_sizingHelper = nullptr;
    bool m_shown = false;
    bool m_firstShowDone = false;
    QString m_maskImagePath;
    QPixmap* m_maskPixmap = nullptr;
    QRect m_maskMargins;
    // Built from two points because a default QRect has right and bottom at -1; this way all four
    // edges are 0.
    QRect m_contentMargins{QPoint(0, 0), QPoint(0, 0)};
    QSize m_cachedMaskSize;
};
