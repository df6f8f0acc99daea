#pragma once

#include <QFrame>
#include <QPointer>
#include <QRect>
#include <QSize>

struct TovWindowMessage;
class QPixmap;
class TovWidgetMovingHelper;
class TovWidgetSizingHelper;

// The frameless outer window around a content widget (the main window, the
// update window): it hands activation and window-state changes to the content
// as events, lets the content decide about closing, and resizes at its borders.
class TovWidgetFrame : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString skinMaskImage READ skinMaskImage WRITE setSkinMaskImage)
    Q_PROPERTY(QString skinMaskMargin READ skinMaskMargin WRITE setSkinMaskMargin)
public:
    TovWidgetFrame(QWidget* parent, QWidget* content, Qt::WindowFlags flags = Qt::FramelessWindowHint);
    ~TovWidgetFrame() override;

    void setSizingEnabled(bool enabled);
    TovWidgetSizingHelper* sizingHelper() const { return m_sizingHelper; }
    void setMovingHelper(TovWidgetMovingHelper* helper);
    TovWidgetMovingHelper* movingHelper() const { return m_movingHelper; }
    void setContentWidget(QWidget* content);
    QWidget* contentWidget() const { return m_content; }

    QString skinMaskImage() const { return m_maskImagePath; }
    void setSkinMaskImage(const QString& path);
    QString skinMaskMargin() const;
    void setSkinMaskMargin(const QString& text);

    bool winEvent(TovWindowMessage* message, long* result);

protected:
    bool event(QEvent* event) override;

private:
    void onWindowStateChange();
    bool handleSysCommand(TovWindowMessage* message);
    bool handleMoveProposal(TovWindowMessage* message);

    TovWidgetSizingHelper* m_sizingHelper = nullptr;
    TovWidgetMovingHelper* m_movingHelper = nullptr;
    QRect m_maskMargins;
    QPointer<QWidget> m_content;
    QString m_maskImagePath;
    QPixmap* m_maskPixmap = nullptr;
    QSize m_cachedMaskSize;
};
