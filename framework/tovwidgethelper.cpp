/*
 * Gives a widget its window dressing: an optional outer frame, a title bar, a menu bar under
 * system frames, and stored geometry. Most work is done on outerWidget(), which is the frame if
 * there is one and the helped widget otherwise. A skin change enters through setSkin(), which
 * works out the window flags, applies them, puts the title bar or the menu bar into the layout and
 * finally brings visibility back, since new flags hide a window. saveGeometry() and
 * restoreGeometry() are a pair and must agree on keys, on byte format and on whether sizes include
 * the system frame.
 */
#include "tovwidgethelper.h"

#include <QDataStream>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "tovdialog.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "tovtitlebar.h"
#include "tovtitlebarwidget.h"
#include "tovwidget.h"
#include "tovwidgetframe.h"
#include "tovwidgetposmanager.h"
#include "tovwindowmessage.h"
#include "vokpref.h"
#include "vokutils.h"
#include "vokwidgetutils.h"

namespace {

// The bytes carry no type of their own, so fromBytes has to be called with the same T that was
// written.
template <typename T>
QByteArray toBytes(const T& value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << value;
    return bytes;
}

// Returns false for an empty or truncated entry. The target may have been changed even then, so
// callers use it only after true.
template <typename T>
bool fromBytes(const QByteArray& bytes, T* value)
{
    if (bytes.isEmpty())
        return false;
    QDataStream in(bytes);
    in >> *value;
    return in.status() == QDataStream::Ok;
}

bool isMaximizedMinimizedOrFullScreen(const QWidget* window)
{
    return window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen);
}

} // namespace

// Picks flags by class name. A TovMainWindow gets the full set of buttons only if the caller
// passed no flags. A dialog, or a TovWidget with Qt::Window, keeps the caller's choice of buttons
// if Qt::CustomizeWindowHint is set, and otherwise gains a system menu and a close button. A
// TovWidget that is no window gets Qt::FramelessWindowHint alone, whatever else was passed.
Qt::WindowFlags TovWidgetHelper::defaultWindowFlags(Qt::WindowFlags flags, const QString& className)
{
    if (className == QLatin1String("TovMainWindow")) {
        if (flags == Qt::WindowFlags())
            return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
        return flags;
    }
    if (className == QLatin1String("TovDialog")
        || (className == QLatin1String("TovWidget") && (flags & Qt::Window))) {
        if (!(flags & Qt::CustomizeWindowHint))
            return flags | Qt::Window | Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint
                   | Qt::WindowCloseButtonHint;
        return flags | Qt::Window;
    }
    if (className == QLatin1String("TovWidget"))
        return Qt::FramelessWindowHint;
    return flags;
}

TovWidgetHelper::TovWidgetHelper(QWidget* widget, bool withTitleBar, bool withFrame, Qt::WindowFlags flags)
    : m_widget(widget)
    , m_flags(flags)
{
    const TovSkin* current = TovSkinItemModel::instance()->currentSkin();
    const bool native = current && current->isNative();
    Qt::WindowFlags frameFlags = flags;
    // The two hints exclude each other here: a native skin keeps the system's frame, any other
    // skin draws its own. Only the local copy changes; m_flags keeps the caller's flags as the
    // base for later skin switches.
    if (native) {
        frameFlags &= ~Qt::FramelessWindowHint;
        frameFlags |= Qt::CustomizeWindowHint;
    } else {
        frameFlags &= ~Qt::CustomizeWindowHint;
        frameFlags |= Qt::FramelessWindowHint;
    }
    // The frame is born with its flags and the title bar in the window that
    // keeps it: under the skin's style sheet every new flag set or parent
    // restyles the whole tree below it.
    if (withFrame) {
        m_frame = new TovWidgetFrame(widget->parentWidget(), widget, frameFlags);
    } else if (withTitleBar) {
        widget->setWindowFlags(frameFlags);
    }
    if (withTitleBar) {
        // The title bar gets the caller's flags, not the adjusted ones, to choose its buttons. In
        // a frame it takes the layout's menu bar place, which lies above the content.
        m_titleBarWidget = new TovTitleBarWidget(m_frame ? static_cast<QWidget*>(m_frame) : widget);
        m_titleBarWidget->titleBar()->setButtons(flags);
        if (m_frame)
            m_frame->layout()->setMenuBar(m_titleBarWidget);
    }
    // Only an outer frame leaves its background to the skin's picture; a
    // dialog or a widget paints its own (without it the style sheet's
    // background is not drawn).
    if (m_frame) {
        m_frame->setAttribute(Qt::WA_TranslucentBackground, !native);
        m_frame->setAttribute(Qt::WA_NoSystemBackground, native);
    }

    // The signal reports later changes only, so the current skin is put on by hand. This has to
    // come after the frame and title bar exist, because setSkin() stops early for a widget that
    // has neither.
    connect(TovSkinItemModel::instance(), &TovSkinItemModel::skinChanged, this, &TovWidgetHelper::setSkin);
    setSkin(TovSkinItemModel::instance()->currentSkin());

    // Created stopped; setUiStateTimerEnabled() starts it.
    m_uiStateTimer = new QTimer(this);
    connect(m_uiStateTimer, &QTimer::timeout, this, &TovWidgetHelper::uiStateDue);
}

TovWidgetHelper::~TovWidgetHelper()
{
    if (m_uiStateTimer)
        m_uiStateTimer->stop();
    delete m_uiStateTimer;
    m_uiStateTimer = nullptr;
    // Deleted before its parent: a child that is destroyed leaves its parent's list, so the frame
    // will not delete it again.
    delete m_titleBarWidget;
    if (m_frame) {
        // The helped widget still lies inside the frame while it is being
        // destroyed, so the frame goes later, after the widget has left it.
        m_frame->setContentWidget(nullptr);
        m_frame->deleteLater();
    }
}

TovTitleBarWidget* TovWidgetHelper::titleBarWidget() const
{
    return m_titleBarWidget;
}

TovWidgetFrame* TovWidgetHelper::frame() const
{
    return m_frame;
}

QMenuBar* TovWidgetHelper::menuBar() const
{
    return m_menuBar;
}

// The widget that flags, geometry and visibility apply to. Callers check the result for null.
QWidget* TovWidgetHelper::outerWidget() const
{
    if (m_frame)
        return m_frame;
    return m_widget;
}

void TovWidgetHelper::setWindowTitle(const QString& title)
{
    if (m_titleBarWidget)
        m_titleBarWidget->setTitle(title);
    if (QWidget* outer = outerWidget())
        outer->setWindowTitle(title);
    if (m_widget)
        m_widget->setWindowTitle(title);
}

// A switch turned off here wins over the arguments of saveGeometry(): a part is written only when
// both say yes.
void TovWidgetHelper::setGeometryParts(bool position, bool size, bool state)
{
    m_savePosition = position;
    m_saveSize = size;
    m_saveState = state;
}

// The source is kept and not called until a system frame needs the menu bar. Without a title bar
// it is dropped.
void TovWidgetHelper::setMenuBarSource(std::function<QMenuBar*()> source)
{
    if (!m_titleBarWidget)
        return;
    m_menuBarSource = std::move(source);
    // The start's skin is put on before the window makes its menus: a system
    // frame already in place shows the menu bar now, or the window would
    // have no menu (and no way back to another skin) until the next switch.
    if (m_usesSystemFrame)
        showMenuBar(outerWidget());
}

void TovWidgetHelper::setUiStateTimerEnabled(bool enabled)
{
    if (!m_uiStateTimer)
        return;
    if (enabled)
        m_uiStateTimer->start(300);
    else
        m_uiStateTimer->stop();
}

bool TovWidgetHelper::isUiStateTimerActive() const
{
    return m_uiStateTimer && m_uiStateTimer->isActive();
}

// Mind the order, which is left, right, top, bottom. The values widen the rectangle given for a
// maximised window in handleWinEvent().
void TovWidgetHelper::setShadowMargins(int left, int right, int top, int bottom)
{
    m_shadowLeft = left;
    m_shadowRight = right;
    m_shadowTop = top;
    m_shadowBottom = bottom;
}

// The object name is the prefix, so a widget named "main" stores its size under "main_size". Two
// windows with the same object name share their stored geometry.
QString TovWidgetHelper::settingsKey(const QString& suffix) const
{
    return (m_widget ? m_widget->objectName() : QString()) + suffix;
}

QMargins TovWidgetHelper::systemFrameWidths(const QWidget* window) const
{
    // A window the desktop has not framed yet has no frame to measure.
    if (!window->testAttribute(Qt::WA_WState_Created))
        return QMargins();
    // For example, an inner area starting at 108,131 in a frame starting at 100,100 gives a left
    // width of 8 and a top width of 31.
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

// The size is set before the position because centring and keeping the window on screen depend on
// it. The window state comes last, on top of the normal geometry.
void TovWidgetHelper::restoreGeometry(bool position, bool size, bool state)
{
    QWidget* w = outerWidget();
    VokPref* pref = Vok::settings();
    if (!w || !pref)
        return;
    const QMargins frame = systemFrameWidths(w);

    if (m_saveSize && size) {
        // The stored size includes the system frame, while resize() expects the inner size. With
        // frame widths of 8 left, right and bottom and 31 on top, a stored 816 x 639 becomes 800 x
        // 600.
        QSize stored;
        if (fromBytes(pref->value(settingsKey("_size")).toByteArray(), &stored) && stored.isValid())
            w->resize(stored.width() - (frame.left() + frame.right()),
                      stored.height() - (frame.top() + frame.bottom()));
        else
            w->resize(m_defaultSize);
        // A size saved on a larger screen or at a smaller scale comes back
        // no larger than this screen: its edges and buttons stay in reach.
        if (w->isWindow())
            w->resize(w->size().boundedTo(Vok::roomOnScreen(w)));
    }
    if (m_savePosition && position) {
        // A stored position is used as it is. QPoint counts 0,0 as null, so a default position of
        // 0,0 means centring.
        QPoint stored;
        if (fromBytes(pref->value(settingsKey("_position")).toByteArray(), &stored))
            w->move(stored);
        else if (!m_defaultPosition.isNull())
            w->move(m_defaultPosition);
        else
            centerWidget(w);
    }
    Vok::keepOnScreen(w);

    if (!state)
        return;
    bool ok = false;
    // The fallback of -1 stands for a state that was never saved; the window then keeps its
    // present state.
    const int st = pref->value(settingsKey("_state"), -1).toInt(&ok);
    if (!ok || st == -1)
        return;
    if (st == Qt::WindowMaximized) {
        // The normal rectangle goes on before the maximised state, so the window has a place to
        // return to. It was saved without the system frame, hence no widths are taken off its
        // size.
        QRect normal;
        if (fromBytes(pref->value(settingsKey("_normal_size")).toByteArray(), &normal)) {
            w->move(normal.x(), normal.y());
            w->resize(normal.width(), normal.height());
        } else {
            centerWidget(w);
        }
    }
    // A window never comes back minimised.
    w->setWindowState(Qt::WindowStates(st) & ~Qt::WindowMinimized);
}

void TovWidgetHelper::saveGeometry(bool position, bool size, bool state, bool sync)
{
    QWidget* w = outerWidget();
    VokPref* pref = Vok::settings();
    if (!w || !pref)
        return;
    // The frame's rectangle is what restoring reads back (it takes the system
    // frame off the size and moves the frame to the position), so a window
    // with a system frame neither shrinks nor creeps from run to run.
    QRect r = w->frameGeometry();
    bool writeRect = true;
    // In these states the frame rectangle is not the one to come back to. normalGeometry() leaves
    // out the system frame, so its widths are added: 800 x 600 at 108,131 with widths 8, 31, 8, 8
    // becomes 816 x 639 at 100,100.
    if (isMaximizedMinimizedOrFullScreen(w)) {
        const QRect normal = w->normalGeometry();
        const QMargins frame = systemFrameWidths(w);
        r = normal.adjusted(-frame.left(), -frame.top(), frame.right(), frame.bottom());
        // Without a valid normal rectangle the position and size saved earlier stay untouched; the
        // state is still written.
        writeRect = normal.isValid();
    }
    if (writeRect && m_savePosition && position)
        pref->setValue(settingsKey("_position"), toBytes(r.topLeft()), sync);
    if (writeRect && m_saveSize && size) {
        pref->setValue(settingsKey("_size"), toBytes(r.size()), sync);
        pref->setValue(settingsKey("_normal_size"), toBytes(w->normalGeometry()), sync);
    }
    if (m_saveState && state)
        pref->setValue(settingsKey("_state"), static_cast<int>(w->windowState()), sync);
}

// Keeps the title bar in step with a helped widget that is a window itself. A widget inside a
// frame fails the isWindow() test. The result is false in every case, so the event goes on to its
// normal handling.
bool TovWidgetHelper::handleWindowEvent(QEvent* event)
{
    if (!m_widget || !m_widget->isWindow() || !m_titleBarWidget)
        return false;
    TovTitleBar* titleBar = m_titleBarWidget->titleBar();
    if (event->type() == QEvent::ActivationChange) {
        titleBar->setActive(m_widget->isActiveWindow());
    } else if (event->type() == QEvent::WindowStateChange) {
        const Qt::WindowStates state = m_widget->windowState();
        if (state & Qt::WindowMaximized)
            titleBar->updateMaxRestoreButtons(TovWidget::OuterMaximized);
        else if (state & Qt::WindowFullScreen)
            titleBar->updateMaxRestoreButtons(TovWidget::OuterFullScreen);
        else if (!(state & Qt::WindowMinimized))
            titleBar->updateMaxRestoreButtons(TovWidget::OuterNormal);
        titleBar->refreshButtonStyles();
    }
    return false;
}

// The counterpart of TovWidgetFrame::winEvent() for a widget that is its own window: messages for
// another window, such as the frame, are turned away at once. True means the message has been
// dealt with.
bool TovWidgetHelper::handleWinEvent(TovWindowMessage* message, long* result)
{
    QWidget* window = m_widget;
    if (!message || !window || message->window != window)
        return false;
    TovWidgetPosManager* positions = TovWidgetPosManager::instance();
    switch (message->type) {
    case TovWindowMessage::SysCommand:
        if (message->wParam == TovWindowMessage::RestoreCommand) {
            if (message->byMouse)
                window->showNormal();
            else if (window->windowState() & Qt::WindowMaximized)
                window->showMaximized();
            else
                window->showNormal();
            return true;
        }
        if (message->wParam == TovWindowMessage::MaximizeCommand && message->byMouse) {
            window->showMaximized();
            return true;
        }
        return false;
    case TovWindowMessage::Sizing:
    case TovWindowMessage::Moving:
        if (!positions->mayMoveOrResize(window)) {
            if (!positions->freezeWhenMaximized())
                return false;
            message->rect = window->frameGeometry();
            return true;
        }
        if (!positions->applyMovingRect())
            return false;
        window->setGeometry(message->rect);
        return true;
    case TovWindowMessage::GetMinMaxInfo: {
        const QScreen* screen = window->screen();
        const QScreen* primary = QGuiApplication::primaryScreen();
        QRect area;
        // The primary screen uses its available area as it is, any other screen an area of the
        // same size starting at 0,0. Shadow margins then push the edges outwards: 1920 x 1040 at
        // 0,0 with margins of 10 becomes 1940 x 1060 at -10,-10, so the shadow falls outside the
        // area.
        if (!screen || screen == primary)
            area = primary ? primary->availableGeometry() : QRect();
        else
            area = QRect(QPoint(0, 0), screen->availableGeometry().size());
        message->rect = area.adjusted(-m_shadowLeft, -m_shadowTop, m_shadowRight, m_shadowBottom);
        message->hasRect = true;
        if (result)
            *result = 0;
        return false;
    }
    case TovWindowMessage::NcActivate: {
        auto* dialog = qobject_cast<TovDialog*>(window);
        // For a modal dialog with a drawn title bar, wParam 0 disables the bar and any other value
        // enables it again.
        if (m_titleBarWidget && dialog && dialog->isModal()
            && TovSkin::usesCustomTitleBar(TovSkinItemModel::instance()->currentSkin()))
            m_titleBarWidget->titleBar()->setEnabled(message->wParam != 0);
        return false;
    }
    case TovWindowMessage::CaptionPress:
    case TovWindowMessage::CaptionMouseMove:
        positions->notifyMousePress(window);
        return false;
    default:
        return false;
    }
}

void TovWidgetHelper::applyWindowFlags(QWidget* window, Qt::WindowFlags flags)
{
    // Equal flags return early, which spares the window being re-created.
    if (window->windowFlags() == flags)
        return;
    // A new set of flags re-creates the window and hides it; a child that was
    // not hidden on purpose comes back with its parent.
    const bool wasHidden = window->isHidden();
    window->setWindowFlags(flags);
    // Only children are shown again here. A top-level window stays hidden until
    // restoreVisibility() decides.
    if (!window->isWindow() && !wasHidden)
        window->show();
}

void TovWidgetHelper::useOwnFrame(QWidget* window)
{
    m_usesSystemFrame = false;
    if (m_frame) {
        applyWindowFlags(m_widget, Qt::FramelessWindowHint);
        m_frame->setAttribute(Qt::WA_TranslucentBackground, true);
        m_frame->setAttribute(Qt::WA_NoSystemBackground, true);
    }
    if (!m_titleBarWidget)
        return;
    // The layout has a single menu bar place, which the title bar is about to take. The menu bar
    // is hidden, not deleted, so a later system frame can show it again.
    if (m_menuBar)
        m_menuBar->hide();
    if (window->layout())
        window->layout()->setMenuBar(m_titleBarWidget);
    m_titleBarWidget->showWindow();
    m_titleBarWidget->titleBar()->showWindow();
    m_titleBarWidget->relayout();
}

void TovWidgetHelper::useSystemFrame(QWidget* window)
{
    if (m_frame) {
        m_frame->setAttribute(Qt::WA_TranslucentBackground, false);
        m_frame->setAttribute(Qt::WA_NoSystemBackground, false);
    }
    showMenuBar(window);
    if (m_titleBarWidget)
        m_titleBarWidget->hide();
    // setMenuBarSource() reads this to show a menu bar whose source arrives after the skin was put
    // on.
    m_usesSystemFrame = true;
}

// Asks the source until it delivers a menu bar, then keeps that one for later switches.
void TovWidgetHelper::showMenuBar(QWidget* window)
{
    if (!m_menuBar && m_menuBarSource)
        m_menuBar = m_menuBarSource();
    if (m_menuBar && window && window->layout()) {
        window->layout()->setMenuBar(m_menuBar);
        m_menuBar->show();
    }
}

// Takes visibility as it was before the flags changed, because setting flags hides a window.
void TovWidgetHelper::restoreVisibility(QWidget* window, bool wasVisible, bool nativeChanged)
{
    bool wanted = wasVisible;
    auto* tovWidget = qobject_cast<TovWidget*>(window);
    // isVisible() is also false for a child whose parent is hidden, so the widget's own shown flag
    // decides here.
    if (nativeChanged && window->windowType() != Qt::Window && tovWidget)
        wanted = tovWidget->shownFlag();
    if (auto* dialog = qobject_cast<TovDialog*>(window)) {
        if (!wanted)
            return;
        if (nativeChanged) {
            dialog->hide();
            dialog->adjustSizeLater();
            dialog->showDialog();
        } else {
            dialog->setVisible(true);
        }
        return;
    }
    window->setVisible(wanted);
}

// Looks the skin up on each call from the recorded name, so no skin pointer is held between
// switches.
TovSkin* TovWidgetHelper::skin() const
{
    return m_hasSkin ? TovSkinItemModel::instance()->skinByPath(m_skinName) : nullptr;
}

void TovWidgetHelper::setSkin(TovSkin* skin)
{
    QWidget* window = outerWidget();
    if (!window)
        return;
    auto* dialog = qobject_cast<TovDialog*>(window);
    const QString name = skin ? skin->name() : QString();
    const bool ownTitleBar = TovSkin::usesCustomTitleBar(skin);
    // The same name with a different title bar setting counts as a change; null after null does
    // not.
    const bool same = skin ? (m_hasSkin && name == m_skinName && ownTitleBar == m_skinOwnTitleBar) : !m_hasSkin;
    if (same) {
        // Runs from the event loop, with the dialog as context object, so nothing is called if the
        // dialog is destroyed first.
        if (dialog)
            QTimer::singleShot(0, dialog, [dialog] { dialog->adjustSizeLater(); });
        return;
    }
    // The first skin does not count as a native change, as there is none to compare with, and
    // neither does a switch to or from null.
    const bool nativeChanged = m_hasSkin && skin && m_skinNative != skin->isNative();
    // Recorded before the early return below, so skin() also answers for plain building blocks.
    m_hasSkin = skin != nullptr;
    m_skinName = name;
    m_skinNative = skin && skin->isNative();
    m_skinOwnTitleBar = ownTitleBar;
    // A plain building block inside another window has no frame to switch.
    if (!m_frame && !m_titleBarWidget && !(m_flags & Qt::Window))
        return;
    bool ownFrame = ownTitleBar;
    // Has to be read before applyWindowFlags(), which may hide the window.
    const bool wasVisible = window->isVisible();

    // Dialogs draw their own frame under every skin, native ones included.
    if (dialog)
        ownFrame = true;
    // Starts from the original flags rather than the window's present ones, so repeated switches
    // leave no traces of earlier skins.
    Qt::WindowFlags flags = m_flags;
    if (ownFrame) {
        flags &= ~Qt::CustomizeWindowHint;
        flags |= Qt::FramelessWindowHint;
    } else {
        flags &= ~Qt::FramelessWindowHint;
        flags |= Qt::CustomizeWindowHint;
    }
    // A dialog over the main window lives inside it, on the dialog frame; one
    // without a main window stays a window of its own.
    if (dialog && dialog->parentWidget())
        flags &= ~Qt::Window;
    applyWindowFlags(window, flags);

    if (ownFrame)
        useOwnFrame(window);
    else
        useSystemFrame(window);
    restoreVisibility(window, wasVisible, nativeChanged);
}
