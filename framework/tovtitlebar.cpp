/*
 * Draws a window's caption and turns clicks on it into actions on the window that the moving
 * helper names as target. The flags given to setButtons() decide which buttons show, and
 * relayout() rebuilds the row and applies those flags again. The window's state picks between the
 * maximize and restore buttons, which stand in for each other. The system menu, reached by a right
 * click or a single click on the icon, sends the chosen command to the same target.
 */
#include "tovtitlebar.h"

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include "tovwidgetmovinghelper.h"
#include "tovwidgetposmanager.h"
#include "tovwindowmessage.h"

namespace {

// The two sheets differ only in size: 1 by 1 pixel while refreshButtonStyles() clicks the button,
// 0 by 0 the rest of the time.
const char* const BugButtonLargeSheet =
    "border-image: url();background-image:url();background-color:rgba(0,0,0,0);min-width: 1px;"
    "min-height: 1px;max-width: 1px;max-height: 1px;padding:0px;";
const char* const BugButtonHiddenSheet =
    "border-image: url();background-image:url();background-color:rgba(0,0,0,0);min-width: 0px;"
    "min-height: 0px;max-width: 0px;max-height: 0px;padding:0px;";

// The object name lets the skin's sheet address each button, and without a focus policy a click on
// the caption leaves the keyboard focus where it was.
QToolButton* makeButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Tests the maximized bit alone, so a full-screen window without it does not count.
bool windowIsMaximized(const QWidget* window)
{
    return window->windowState() & Qt::WindowMaximized;
}

} // namespace

TovTitleBar::TovTitleBar(QWidget* parent)
    : TovWidget(parent)
{
    setObjectName(QStringLiteral("tovTitleBar"));
    setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);

    m_mainLayout = new QHBoxLayout(this);
    m_buttonLayout = new QHBoxLayout;
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleText"));
    // The label's width is settled by the layout, not by setTitle(), so its Resize events are what
    // tell the bar to elide the title again.
    m_titleLabel->installEventFilter(this);
    // The title gives way to the buttons: it is elided, never the reason the
    // window cannot get narrower.
    m_titleLabel->setMinimumWidth(1);
    m_titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_iconLabel = new QLabel(this);
    m_iconLabel->setObjectName(QStringLiteral("sysIconLabel"));
    m_menuButton = makeButton(this, "menuButton");
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_bugButton = makeButton(this, "bugButton123");
    m_separator = new QFrame(this);
    m_separator->setObjectName(QStringLiteral("titleseperator"));
    m_minButton = makeButton(this, "minButton");
    m_maxButton = makeButton(this, "maxButton");
    m_restoreButton = makeButton(this, "restoreButton");
    m_closeButton = makeButton(this, "closeButton");

    connect(m_minButton, &QToolButton::clicked, this, &TovTitleBar::minClicked);
    connect(m_maxButton, &QToolButton::clicked, this, &TovTitleBar::maxClicked);
    connect(m_restoreButton, &QToolButton::clicked, this, &TovTitleBar::restoreClicked);
    connect(m_closeButton, &QToolButton::clicked, this, &TovTitleBar::closeClicked);

    retranslate();
    m_separator->hide();
    m_menuButton->hide();
    // m_buttonFlags is still empty, so the setButtons() call inside relayout() hides the minimize,
    // maximize, restore and close buttons until a caller passes its flags.
    relayout();
    setUiStateTimerEnabled(true);
}

// May be null, and the methods that act on the window test for that, so a bar without a target
// ignores its buttons.
QWidget* TovTitleBar::target() const
{
    return movingHelper() ? movingHelper()->targetWindow() : nullptr;
}

void TovTitleBar::retranslate()
{
    m_minButton->setToolTip(tr("Minimize"));
    m_closeButton->setToolTip(tr("Close"));
    m_maxButton->setToolTip(tr("Maximize"));
    m_restoreButton->setToolTip(tr("Restore"));
}

void TovTitleBar::updateUiState()
{
}

void TovTitleBar::setTitle(const QString& title)
{
    m_title = title;
    elideTitle();
}

void TovTitleBar::elideTitle()
{
    // Works from the full m_title, not from the label's text, so a title cut while the bar was
    // narrow comes back whole when it widens. The label's Ignored size policy keeps the new text
    // from changing the width it was cut for.
    const int width = m_titleLabel->width();
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_titleLabel->setText(m_titleLabel->fontMetrics().elidedText(m_title, Qt::ElideRight, width));
}

void TovTitleBar::setButtons(Qt::WindowFlags flags)
{
    m_buttonFlags = flags;
    m_closeButton->setVisible(flags & Qt::WindowCloseButtonHint);
    m_minButton->setVisible(flags & Qt::WindowMinimizeButtonHint);
    if (flags & Qt::WindowMaximizeButtonHint) {
        // With the maximize flag exactly one of the two buttons is shown; without a target the
        // window counts as not maximized and that is the maximize button.
        const bool maximized = target() && windowIsMaximized(target());
        m_restoreButton->setVisible(maximized);
        m_maxButton->setVisible(!maximized);
    } else {
        m_restoreButton->hide();
        m_maxButton->hide();
    }
}

void TovTitleBar::updateMaxRestoreButtons(int stateCode)
{
    if (!target())
        return;
    // Without the maximize flag neither button may appear, whatever state is reported.
    if (!(m_buttonFlags & Qt::WindowMaximizeButtonHint)) {
        m_maxButton->hide();
        m_restoreButton->hide();
        return;
    }
    // Full screen offers restore just as maximized does. A code other than these three leaves both
    // buttons as they are.
    if (stateCode == OuterMaximized || stateCode == OuterFullScreen) {
        m_maxButton->hide();
        m_restoreButton->show();
    } else if (stateCode == OuterNormal) {
        m_restoreButton->hide();
        m_maxButton->show();
    }
}

void TovTitleBar::refreshButtonStyles()
{
    // A button under the cursor when the window changed state would keep its
    // hover look; a click elsewhere in the title bar resets the buttons.
    m_bugButton->setStyleSheet(QLatin1String(BugButtonLargeSheet));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 0), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent() delivers before it returns, so the button is still 1 pixel large for both events
    // and the sheet that hides it is set only afterwards. The bar connects nothing to this button,
    // so the click triggers no action of its own.
    QApplication::sendEvent(m_bugButton, &press);
    QApplication::sendEvent(m_bugButton, &release);
    m_bugButton->setStyleSheet(QLatin1String(BugButtonHiddenSheet));
}

void TovTitleBar::setMenuButtonVisible(bool visible)
{
    m_menuButton->setVisible(visible);
    m_separator->setVisible(visible);
}

// A null menu is ignored and leaves the present one in place. The button does not take ownership,
// so the menu has to be kept alive by its owner.
void TovTitleBar::setMenu(QMenu* menu)
{
    if (!menu)
        return;
    m_menuButton->setMenu(menu);
    // The open menu holds the mouse, so the button never hears that the
    // pointer left it for an entry: it would stay drawn as hovered until
    // the pointer crossed it again.
    connect(menu, &QMenu::aboutToHide, m_menuButton, [button = m_menuButton]() {
        if (!button->rect().contains(button->mapFromGlobal(QCursor::pos()))) {
            button->setAttribute(Qt::WA_UnderMouse, false);
            button->update();
        }
    });
}

void TovTitleBar::setIconEnabled(bool enabled)
{
    m_iconShown = enabled;
    // Hidden in both cases: relayout() is what loads the pixmap and shows the label, so it has to
    // run after the icon is enabled.
    m_iconLabel->hide();
}

void TovTitleBar::setCloseButtonVisible(bool visible)
{
    // Lasts until the next setButtons() or relayout(), which set the button from the close flag
    // again.
    m_closeButton->setVisible(visible);
}

void TovTitleBar::setActive(bool active)
{
    m_active = active;
}

// Takes the widgets out and adds them again in a fixed order, so it can run any number of times
// without an entry appearing twice. The first run, from the constructor, finds nothing to remove.
void TovTitleBar::relayout()
{
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_buttonLayout->setContentsMargins(0, 0, 0, 0);
    m_buttonLayout->setSpacing(0);
    for (QWidget* child : {static_cast<QWidget*>(m_iconLabel), static_cast<QWidget*>(m_titleLabel)})
        m_mainLayout->removeWidget(child);
    for (QWidget* button : {static_cast<QWidget*>(m_bugButton), static_cast<QWidget*>(m_menuButton),
                            static_cast<QWidget*>(m_separator), static_cast<QWidget*>(m_minButton),
                            static_cast<QWidget*>(m_maxButton), static_cast<QWidget*>(m_restoreButton),
                            static_cast<QWidget*>(m_closeButton)})
        m_buttonLayout->removeWidget(button);
    // The button layout must leave the main layout before addLayout() can take it in again;
    // removeItem() does not delete it.
    m_mainLayout->removeItem(m_buttonLayout);

    for (QWidget* button : {static_cast<QWidget*>(m_bugButton), static_cast<QWidget*>(m_menuButton),
                            static_cast<QWidget*>(m_separator), static_cast<QWidget*>(m_minButton),
                            static_cast<QWidget*>(m_maxButton), static_cast<QWidget*>(m_restoreButton),
                            static_cast<QWidget*>(m_closeButton)})
        m_buttonLayout->addWidget(button);

    const QIcon icon = QApplication::windowIcon();
    if (m_iconShown && !icon.isNull()) {
        m_iconLabel->setPixmap(icon.pixmap(16, 16));
        m_mainLayout->addWidget(m_iconLabel);
        m_iconLabel->show();
    } else {
        m_iconLabel->hide();
    }
    // The stretch of 1 gives the title the width left over, which keeps the buttons at the right
    // end.
    m_mainLayout->addWidget(m_titleLabel, 1);
    m_mainLayout->addLayout(m_buttonLayout);
    // Set again, the same sheet would have the button polished once more.
    if (m_bugButton->styleSheet() != QLatin1String(BugButtonHiddenSheet))
        m_bugButton->setStyleSheet(QLatin1String(BugButtonHiddenSheet));
    // The buttons are back in the row, and their visibility is set afresh from the stored flags
    // and the window's present state.
    setButtons(m_buttonFlags);
}

QSize TovTitleBar::sizeHint() const
{
    return QFrame::sizeHint();
}

// Each action carries its command number as data, which showSystemMenu() reads back. The menu is a
// child of the bar, so it goes with the bar at the latest if the caller does not delete it.
QMenu* TovTitleBar::createSystemMenu()
{
    QWidget* window = target();
    if (!window)
        return nullptr;
    const Qt::WindowFlags f = window->windowFlags();
    const Qt::WindowStates state = window->windowState();
    // Both bits can be set at once, when a maximized window was minimized. Restore is then
    // enabled, Move, Size and Minimize are not, and Maximize is enabled if the window has that
    // flag.
    const bool minimized = state & Qt::WindowMinimized;
    const bool maximized = state & Qt::WindowMaximized;

    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("systemMenu"));
    auto add = [menu](const QString& text, int command, bool enabled) {
        QAction* action = menu->addAction(text);
        action->setData(command);
        action->setEnabled(enabled);
        return action;
    };
    add(tr("Restore"), TovWindowMessage::RestoreCommand, maximized || minimized);
    add(tr("Move"), TovWindowMessage::MoveCommand, !minimized && !maximized);
    // Equal limits leave nothing to size: with minimum and maximum both 400 by 300 the Size entry
    // is disabled even without the fixed-size flag.
    const bool fixedSize = (f & Qt::MSWindowsFixedSizeDialogHint)
                           || window->minimumSize() == window->maximumSize();
    add(tr("Size"), TovWindowMessage::SizeCommand, !minimized && !maximized && !fixedSize);
    add(tr("Minimize"), TovWindowMessage::MinimizeCommand,
        !minimized && (f & Qt::WindowMinimizeButtonHint));
    add(tr("Maximize"), TovWindowMessage::MaximizeCommand,
        (f & Qt::WindowMaximizeButtonHint) && !(maximized && !minimized));
    menu->addSeparator();
    QAction* close = add(tr("Close"), TovWindowMessage::CloseCommand, true);
    close->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    return menu;
}

void TovTitleBar::showSystemMenu(const QPoint& globalPos)
{
    QWidget* window = target();
    if (!window)
        return;
    window->activateWindow();
    QMenu* menu = createSystemMenu();
    if (!menu)
        return;
    const QPoint at(qMax(0, globalPos.x()), qMax(0, globalPos.y()));
    // exec() blocks until the menu closes and returns null when it is dismissed, which becomes
    // NoCommand.
    QAction* chosen = menu->exec(at);
    const int command = chosen ? chosen->data().toInt() : TovWindowMessage::NoCommand;
    menu->deleteLater();
    TovWindowMessage::sendSystemCommand(window, command, at, true);
}

// Runs 300 ms after a press on the icon. A pending value of 0 means that no double click came, so
// the menu opens below the bar's left end. With a press at 0 ms and a double click at 200 ms the
// value is 1 at 300 ms, and the menu stays away.
void TovTitleBar::on_time_dbclick()
{
    if (m_iconClickPending == 0)
        showSystemMenu(mapToGlobal(QPoint(0, height())));
    m_iconClickPending = 0;
}

void TovTitleBar::minClicked()
{
    if (QWidget* window = target())
        window->showMinimized();
}

void TovTitleBar::maxClicked()
{
    if (QWidget* window = target()) {
        // Has to come before showMaximized(), while the window still has its normal state; the
        // double click goes through this slot for the same reason.
        TovWidgetPosManager::instance()->prepareMaximize(window);
        window->showMaximized();
    }
}

void TovTitleBar::restoreClicked()
{
    if (QWidget* window = target())
        window->showNormal();
}

void TovTitleBar::closeClicked()
{
    if (QWidget* window = target())
        window->close();
}

bool TovTitleBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_titleLabel && event->type() == QEvent::Resize)
        elideTitle();
    // The resize is only observed, and the base class decides whether the event is filtered.
    return TovWidget::eventFilter(watched, event);
}

void TovTitleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_iconShown && target()
        && childAt(event->pos()) == m_iconLabel) {
        m_iconClickPending = 0;
        // Qt sends the second press of a double click as a double-click event, so this handler
        // does not run again and reset the flag. With the bar as context, the call is dropped if
        // the bar is destroyed first.
        QTimer::singleShot(IconClickDelayMs, this, &TovTitleBar::on_time_dbclick);
    }
    QWidget::mousePressEvent(event);
}

void TovTitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget* window = target();
    if (window) {
        if (m_iconShown && childAt(event->pos()) == m_iconLabel) {
            // Set before close(), so the waiting timer finds it and does not open the menu.
            m_iconClickPending = 1;
            window->close();
        } else if (m_buttonFlags & Qt::WindowMaximizeButtonHint) {
            if (!windowIsMaximized(window))
                maxClicked();
            else
                window->showNormal();
        }
    }
    // Accepted even when nothing was done, so the double click does not go on to the parent.
    event->accept();
}

void TovTitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    // A widget also gets the release when the pointer has left it with the button down; the menu
    // opens only if the release is still inside the bar.
    if (event->button() == Qt::RightButton && rect().contains(event->pos())) {
        showSystemMenu(event->globalPos());
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
