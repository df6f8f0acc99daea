/*
 * Builds a clickable frame from labels and an arrow button and opens a menu below it that the
 * caller supplies. A press on a label, caught by the event filter, and a click on the arrow both
 * end in onDropMenu(). The menu's aboutToHide signal leads back here and may set the "skipPopup"
 * property, which the next onDropMenu() call uses up.
 */
#include "tovmenubutton.h"

#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "vokwidgetutils.h"

TovMenuButton::TovMenuButton(bool arrowFirst, const QString& title, QWidget* parent)
    : QFrame(parent)
    , m_arrowFirst(arrowFirst)
{
    setObjectName(QStringLiteral("menuButton"));
    setFrameStyle(0);
    // With the arrow first there is no icon, so m_iconLabel stays null and iconLabel() returns
    // null.
    if (!arrowFirst) {
        m_iconLabel = new QLabel(this);
        m_iconLabel->setObjectName(QStringLiteral("menuIcon"));
        m_iconLabel->setCursor(Qt::PointingHandCursor);
        m_iconLabel->installEventFilter(this);
    }
    m_titleLabel = new QLabel(title, this);
    m_titleLabel->setObjectName(QStringLiteral("menuTitle"));
    m_titleLabel->setCursor(Qt::PointingHandCursor);
    m_titleLabel->setMouseTracking(true);
    m_titleLabel->installEventFilter(this);
    m_dropButton = new QToolButton(this);
    m_dropButton->setObjectName(QStringLiteral("menuDropBtn"));
    m_dropButton->setFocusPolicy(Qt::NoFocus);
    m_dropButton->setCursor(Qt::PointingHandCursor);
    connect(m_dropButton, &QToolButton::clicked, this, &TovMenuButton::onDropMenu);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    if (arrowFirst) {
        layout->addWidget(m_dropButton);
        layout->addWidget(m_titleLabel);
    } else {
        layout->addWidget(m_iconLabel);
        layout->addWidget(m_titleLabel);
        layout->addWidget(m_dropButton);
    }
}

void TovMenuButton::setMenu(QMenu* menu)
{
    // Without this, a replaced menu that is still alive would go on setting "skipPopup" when it
    // hides.
    if (m_menu)
        disconnect(m_menu, &QMenu::aboutToHide, this, &TovMenuButton::onMenuAboutToHide);
    m_menu = menu;
    if (m_menu) {
        disconnect(m_menu, &QMenu::aboutToHide, this, &TovMenuButton::onMenuAboutToHide);
        connect(m_menu, &QMenu::aboutToHide, this, &TovMenuButton::onMenuAboutToHide);
    }
}

QMenu* TovMenuButton::menu() const
{
    return m_menu;
}

void TovMenuButton::setTitle(const QString& title)
{
    m_titleLabel->setText(title);
}

QString TovMenuButton::title() const
{
    return m_titleLabel->text();
}

void TovMenuButton::onDropMenu()
{
    // The flag swallows one call only: it is cleared here, so the call after it opens the menu.
    if (property("skipPopup").toBool()) {
        setProperty("skipPopup", false);
        return;
    }
    if (!m_menu || m_menu->isVisible())
        return;
    // The button's geometry is relative to this frame, as mapToGlobal() expects. For a button at y
    // 0 and 20 high, bottom() is 19 and the menu opens at y 29.
    const QPoint anchor(-5, m_dropButton->geometry().bottom() + 10);
    m_menu->popup(mapToGlobal(anchor));
}

void TovMenuButton::onMenuAboutToHide()
{
    // The click that closes the menu over the button must not open it again.
    if (rect().contains(mapFromGlobal(QCursor::pos())))
        setProperty("skipPopup", true);
}

bool TovMenuButton::eventFilter(QObject* watched, QEvent* event)
{
    const bool onLabel = watched == m_titleLabel || (m_iconLabel && watched == m_iconLabel);
    if (onLabel && event->type() == QEvent::MouseButtonPress)
        onDropMenu();
    if (watched == m_titleLabel
        && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        // The property is set on this frame, but it is the arrow button that is repolished.
        setProperty("hover", event->type() == QEvent::Enter);
        Vok::repolish(m_dropButton);
    }
    return QFrame::eventFilter(watched, event);
}
