/*
 * Wraps a title bar in a layout without margins and keeps the two in step. Holder and bar are both
 * TovWidgets with helpers of their own, so each setter for target, moving or sizing is applied to
 * both. Mouse events that the bar lets through pass the holder untouched on their way to its
 * parent.
 */
#include "tovtitlebarwidget.h"

#include <QEvent>
#include <QVBoxLayout>

#include "tovtitlebar.h"
#include "tovwidgetmovinghelper.h"

TovTitleBarWidget::TovTitleBarWidget(QWidget* parent)
    : TovWidget(parent)
{
    setObjectName(QStringLiteral("tovTitleBarWidget"));
    m_titleBar = new TovTitleBar(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    // Fixed vertically, so the holder keeps the height of its bar while the window's content takes
    // the rest.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setUiStateTimerEnabled(true);
}

void TovTitleBarWidget::setTitle(const QString& title)
{
    m_titleBar->setTitle(title);
}

void TovTitleBarWidget::setIconEnabled(bool enabled)
{
    m_titleBar->setIconEnabled(enabled);
}

void TovTitleBarWidget::relayout()
{
    QLayout* box = layout();
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    // Removed first so that repeated calls leave a single entry in the layout.
    box->removeWidget(m_titleBar);
    box->addWidget(m_titleBar);
    m_titleBar->relayout();
}

void TovTitleBarWidget::setTargetWindow(QWidget* window)
{
    TovWidget::setTargetWindow(window);
    // The bar's buttons and system menu ask the bar's own helper for the target; set on the holder
    // alone, the window would not reach them.
    m_titleBar->setTargetWindow(window);
}

void TovTitleBarWidget::addMovableWindow(QWidget* window)
{
    TovWidget::addMovableWindow(window);
    m_titleBar->addMovableWindow(window);
}

void TovTitleBarWidget::setSizingWindow(QWidget* window)
{
    TovWidget::setSizingWindow(window);
    m_titleBar->setSizingWindow(window);
}

void TovTitleBarWidget::setMovingFlag(bool flag)
{
    TovWidget::setMovingFlag(flag);
    m_titleBar->setMovingFlag(flag);
}

void TovTitleBarWidget::setSizingEnabled(bool enabled)
{
    TovWidget::setSizingEnabled(enabled);
    m_titleBar->setSizingEnabled(enabled);
}

bool TovTitleBarWidget::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    // QObject::event() returns false for these and skips the moving and sizing helpers that
    // TovWidget::event() would have called.
    case QEvent::MouseMove:
        // Not handled here, so the press goes on to the window around us.
        return QObject::event(event);
    case QEvent::Move:
        movingHelper()->onMoveEvent(event);
        return QFrame::event(event);
    default:
        // Calls QFrame directly, past TovWidget::event(), so a language change does not run
        // retranslate() on the holder; the bar receives that event itself.
        return QFrame::event(event);
    }
}
