/*
 * Base frame that hands window behaviour to three helpers: one for the window's geometry, title
 * bar and native messages, one for moving and one for sizing. The constructor creates them and the
 * destructor deletes them. event() passes mouse events to all three before the usual QFrame
 * handling, and showWindow() and closeEvent() restore and save the geometry of top-level windows.
 * Subclasses hook in through updateUiState() and retranslate().
 */
#include "tovwidget.h"

#include <QCloseEvent>
#include <QLayout>
#include <QPixmap>

#include "tovtitlebar.h"
#include "tovtitlebarwidget.h"
#include "tovwidgethelper.h"
#include "tovwidgetmovinghelper.h"
#include "tovwidgetposmanager.h"
#include "tovwidgetsizinghelper.h"
#include "tovwindowmessage.h"
#include "vokwidgetutils.h"

TovWidget::TovWidget(QWidget* parent, Qt::WindowFlags flags, bool attachToTitleBar, bool sizeOuterWindow)
    : QFrame(parent, flags)
    , m_maskMargins(defaultMaskMargins())
{
    setObjectName(QStringLiteral("tovWidget"));
    const Qt::WindowFlags windowFlags =
        TovWidgetHelper::defaultWindowFlags(flags, QStringLiteral("TovWidget"));
    setProperty("tovwidget_is_window", bool(windowFlags & Qt::Window));
    // Created first, because the title bar and the outer widget used below are asked from it.
    m_helper = new TovWidgetHelper(this, attachToTitleBar, sizeOuterWindow, windowFlags);
    // updateUiState() is virtual, so the signal reaches the override of a subclass such as
    // TovTitleBar.
    connect(m_helper, &TovWidgetHelper::uiStateDue, this, &TovWidget::updateUiState);
    m_movingHelper = new TovWidgetMovingHelper(this);
    m_sizingHelper = new TovWidgetSizingHelper(this, this);
    if (attachToTitleBar && m_helper->titleBarWidget()) {
        TovTitleBarWidget* holder = m_helper->titleBarWidget();
        holder->titleBar()->setTargetWindow(this);
        holder->titleBar()->addMovableWindow(this);
        holder->titleBar()->setMenuButtonVisible(false);
    }
    // Decides what a drag on the edges resizes: the outer widget around this one, or this widget
    // itself.
    m_sizingHelper->setWindow(sizeOuterWindow ? m_helper->outerWidget() : this);
    m_shown = true;
}

TovWidget::~TovWidget()
{
    // Comes first, while the helper still exists, and also covers a window deleted without being
    // closed.
    if (isHelpedWindow())
        m_helper->saveGeometry(true, true, true, false);
    delete m_helper;
    // event(), winEvent() and outerWidget() test these pointers, so a call that arrives later in
    // the destruction finds null instead of a deleted helper.
    m_helper = nullptr;
    delete m_movingHelper;
    m_movingHelper = nullptr;
    delete m_sizingHelper;
    m_sizingHelper = nullptr;
    delete m_maskPixmap;
}

QRect TovWidget::defaultMaskMargins()
{
    return QRect(5, 5, 5, 5);
}

// Reads top, right, bottom, left, so "1,2,3,4" gives top 1 and left 4. The QRect only holds four
// numbers; its width and height mean nothing. Empty parts are dropped before the count, text that
// is not a number becomes 0, and a count other than four leaves the margins as they were.
bool TovWidget::parseMargins(const QString& text, QRect* margins)
{
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return false;
    margins->setTop(parts.at(0).trimmed().toInt());
    margins->setRight(parts.at(1).trimmed().toInt());
    margins->setBottom(parts.at(2).trimmed().toInt());
    margins->setLeft(parts.at(3).trimmed().toInt());
    return true;
}

// Writes the order that parseMargins() reads, which lets the setters compare new text with the
// present value.
QString TovWidget::formatMargins(const QRect& margins)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(margins.top())
        .arg(margins.right())
        .arg(margins.bottom())
        .arg(margins.left());
}

bool TovWidget::isHelpedWindow() const
{
    return m_helper && isWindow();
}

QWidget* TovWidget::outerWidget()
{
    return m_helper ? m_helper->outerWidget() : this;
}

void TovWidget::setTargetWindow(QWidget* window)
{
    m_movingHelper->setTargetWindow(window);
}

QList<QWidget*> TovWidget::movableWindows()
{
    return m_movingHelper->movableWindows();
}

void TovWidget::addMovableWindow(QWidget* window)
{
    m_movingHelper->addMovableWindow(window);
}

QWidget* TovWidget::sizingWindow()
{
    return m_sizingHelper->window();
}

void TovWidget::setSizingWindow(QWidget* window)
{
    m_sizingHelper->setWindow(window);
}

bool TovWidget::movingFlag()
{
    return m_movingHelper->flag();
}

void TovWidget::setMovingFlag(bool flag)
{
    m_movingHelper->setFlag(flag);
}

bool TovWidget::isSizingEnabled()
{
    return m_sizingHelper->isEnabled();
}

void TovWidget::setSizingEnabled(bool enabled)
{
    m_sizingHelper->setEnabled(enabled);
}

void TovWidget::setUiStateTimerEnabled(bool enabled)
{
    if (m_helper)
        m_helper->setUiStateTimerEnabled(enabled);
}

void TovWidget::showWindow()
{
    // A child widget, or one without a helper, is simply shown: no geometry is restored and
    // nothing is moved.
    if (!isWindow() || !m_helper) {
        show();
        return;
    }
    m_helper->setVisibleFlag(true);
    // The saved geometry is applied once, before the first show(), so the window appears in its
    // place; later calls keep the position it has by then.
    if (!m_firstShowDone) {
        m_firstShowDone = true;
        m_helper->restoreGeometry(true, true, true);
    }
    TovWidgetPosManager* positions = TovWidgetPosManager::instance();
    const QWidget* main = positions->mainWindow();
    if (main && !(main->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        // A window appearing is no reason for the others to move with the main window.
        positions->setFollowEnabled(false);
        show();
        // Has to follow right after show(), or the other windows would stay detached from the main
        // window.
        positions->setFollowEnabled(true);
    } else {
        show();
    }
    // Only a window in its normal state is pulled back onto the screen; a maximized or full-screen
    // one gets its place from the system.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        Vok::keepOnScreen(this);
}

// False tells the caller that the message was not handled, which is also the answer once the
// helper is gone.
bool TovWidget::winEvent(TovWindowMessage* message, long* result)
{
    return m_helper ? m_helper->handleWinEvent(message, result) : false;
}

void TovWidget::setSkinMaskImage(const QString& path)
{
    // The same path does not load the file again, even if its content has changed. The pixmap
    // belongs to this widget and is replaced as a whole.
    if (path == m_maskImagePath)
        return;
    delete m_maskPixmap;
    m_maskImagePath = path;
    m_maskPixmap = new QPixmap(path);
}

QString TovWidget::skinMaskMargin() const
{
    return formatMargins(m_maskMargins);
}

void TovWidget::setSkinMaskMargin(const QString& text)
{
    if (text.isEmpty() || text == skinMaskMargin())
        return;
    parseMargins(text, &m_maskMargins);
}

QString TovWidget::contentMargin() const
{
    return formatMargins(m_contentMargins);
}

void TovWidget::setContentMargin(const QString& text)
{
    if (text.isEmpty() || text == contentMargin())
        return;
    if (!parseMargins(text, &m_contentMargins))
        return;
    // The text "8,0,4,2" reaches the layout as left 2, top 8, right 0, bottom 4. Only a layout
    // that is already installed gets the margins, so it should be set first.
    if (layout())
        layout()->setContentsMargins(m_contentMargins.left(), m_contentMargins.top(),
                                     m_contentMargins.right(), m_contentMargins.bottom());
}

void TovWidget::updateUiState()
{
}

// Called after each language change; an override sets its translated texts again, as TovTitleBar
// does with its tool tips.
void TovWidget::retranslate()
{
}

void TovWidget::on_timer_adjustSizeV2()
{
    adjustSize();
}

bool TovWidget::event(QEvent* event)
{
    // Switched as an int because the two cases at the end are event numbers of this program, not
    // QEvent types.
    switch (static_cast<int>(event->type())) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        // The helpers only watch: their results are not used, and the event goes on to QFrame in
        // any case.
        if (m_helper)
            m_helper->handleWindowEvent(event);
        if (m_movingHelper)
            m_movingHelper->filterMouseEvent(event);
        if (m_sizingHelper)
            m_sizingHelper->filterMouseEvent(event);
        return QFrame::event(event);
    case QEvent::ActivationChange:
    case QEvent::WindowStateChange:
        if (m_helper)
            m_helper->handleWindowEvent(event);
        return QFrame::event(event);
    case QEvent::LanguageChange: {
        // The base class handles the change first, and its result is kept so that retranslate()
        // does not affect the return value.
        const bool result = QFrame::event(event);
        retranslate();
        return result;
    }
    case MaskSizeInvalid:
        // An empty size marks the cached mask as outdated, and update() schedules the repaint.
        m_cachedMaskSize = QSize();
        update();
        return true;
    case ShowAsWindow:
        // Lets a sent or posted event show the window by the same path as a direct call.
        showWindow();
        return true;
    default:
        return QFrame::event(event);
    }
}

void TovWidget::closeEvent(QCloseEvent* event)
{
    if (isHelpedWindow()) {
        m_helper->saveGeometry(true, true, true, false);
        // Undoes the flag that showWindow() set, after the geometry has been saved.
        m_helper->setVisibleFlag(false);
    }
    QFrame::closeEvent(event);
}

void TovWidget::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
}
