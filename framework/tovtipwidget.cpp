/*
 * Shows a short text with an icon over its parent and takes it away when the animation ends or on
 * a click, a key press or loss of focus. showTip() fills the labels, works out the positions from
 * the parent's current size and starts the animation. However the tip ends, it gets hidden, and
 * the Hide event removes the application-wide event filter that showTip() installed.
 */
#include "tovtipwidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include "vokwidgetutils.h"

TovTipWidget* TovTipWidget::createInstance()
{
    // Without a QMainWindow the parent stays null, and showTip() then returns at once.
    QWidget* parent = nullptr;
    if (auto* window = qobject_cast<QMainWindow*>(Vok::applicationMainWindow()))
        parent = window->centralWidget();
    return new TovTipWidget(parent);
}

TovTipWidget::TovTipWidget(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(0);
    setFocusPolicy(Qt::StrongFocus);
    m_iconLabel = new QLabel(this);
    m_iconLabel->setObjectName(QStringLiteral("tipIcon"));
    m_iconLabel->setCursor(Qt::PointingHandCursor);
    m_iconLabel->installEventFilter(this);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("tipTitle"));
    m_titleLabel->setCursor(Qt::PointingHandCursor);
    m_titleLabel->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_iconLabel, 0, Qt::AlignHCenter);
    layout->addWidget(m_titleLabel, 0, Qt::AlignHCenter);

    m_animation = new QPropertyAnimation(this, "geometry", this);
    m_animation->setDuration(DurationMs);
    // The signal comes only when the animation runs to its end; the handlers that stop it early
    // call hide() themselves.
    connect(m_animation, &QPropertyAnimation::finished, this, &QWidget::hide);
    Vok::repolish(this);
    hide();
}

void TovTipWidget::showTip(const QString& title, const QString& objectName)
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    m_titleLabel->setText(title);
    setObjectName(objectName);
    Vok::repolish(this);
    Vok::repolish(m_iconLabel);
    m_iconLabel->adjustSize();
    adjustSize();
    show();
    raise();
    // A click anywhere ends the tip, and still does what it was meant for:
    // the tip watches the program's clicks instead of taking them (a grab
    // swallowed the click on a card's answer button made while the tip of
    // its notebook button was up).
    if (!m_watching) {
        qApp->installEventFilter(this);
        m_watching = true;
    }

    const int w = width();
    const int h = height();
    // From just past the right edge to a margin inside it, and back.
    const int outside = parent->width();
    // In an area of 800 by 600, a tip of 200 by 100 waits at x 800, shows at 800 - 200 - 12 = 588
    // and has y 250. A tip too wide for the area is placed at x 0.
    const int shown = qMax(0, parent->width() - w - EdgeMargin);
    const int y = (parent->height() - h) / 2;
    // start() does nothing on a running animation, so a second tip needs this stop to begin its
    // own slide.
    m_animation->stop();
    m_animation->setStartValue(QRect(outside, y, w, h));
    // Of the 3000 ms, 750 go to sliding in, 1500 to standing still and 750 to sliding out.
    m_animation->setKeyValueAt(0.25, QRect(shown, y, w, h));
    m_animation->setKeyValueAt(0.75, QRect(shown, y, w, h));
    m_animation->setEndValue(QRect(outside, y, w, h));
    m_animation->start();
}

bool TovTipWidget::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::FocusOut:
        m_animation->stop();
        hide();
        break;
    case QEvent::Hide:
        stopWatching();
        break;
    default:
        break;
    }
    QFrame::event(event);
    // False reports a press on the tip as not consumed, so Qt offers it to the parent as well.
    return false;
}

bool TovTipWidget::eventFilter(QObject* watched, QEvent* event)
{
    // hide() delivers the Hide event at once, which clears m_watching; the same press seen again
    // for another receiver then does nothing here.
    if (m_watching && isVisible() && event->type() == QEvent::MouseButtonPress) {
        m_animation->stop();
        hide();
    }
    return QFrame::eventFilter(watched, event);
}

void TovTipWidget::stopWatching()
{
    if (!m_watching)
        return;
    qApp->removeEventFilter(this);
    m_watching = false;
}
