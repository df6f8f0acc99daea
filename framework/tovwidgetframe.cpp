/*
 * Wraps a content widget in an outer window and passes messages between the two. Qt events enter
 * through event(), which feeds the sizing and moving helpers and turns activation and state
 * changes into TovWidget events for the content. Window-system messages enter through winEvent(),
 * which acts only for a TovMainWindow content and answers true when the frame has dealt with the
 * message. Maximising goes through TovWidgetPosManager::prepareMaximize() first and
 * showMaximized() second. The frame owns its content and both helpers, and the content pointer may
 * be null at any time.
 */
#include "tovwidgetframe.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPixmap>

#include "tovmainwindow.h"
#include "tovwidget.h"
#include "tovwidgetmovinghelper.h"
#include "tovwidgetposmanager.h"
#include "tovwidgetsizinghelper.h"
#include "tovwindowmessage.h"
#include "vokwidgetutils.h"

// Adding the content to the layout makes it a child of the frame, and the zero margins let it fill
// the frame's whole contents rectangle.
TovWidgetFrame::TovWidgetFrame(QWidget* parent, QWidget* content, Qt::WindowFlags flags)
    : QFrame(parent, flags)
    , m_maskMargins(TovWidget::defaultMaskMargins())
    , m_content(content)
{
    setObjectName(QStringLiteral("tovWidgetFrame"));
    m_sizingHelper = new TovWidgetSizingHelper(this, this);
    m_movingHelper = new TovWidgetMovingHelper(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content)
        layout->addWidget(content);
}

TovWidgetFrame::~TovWidgetFrame()
{
    // The content goes first, while the frame it reaches back to is whole.
    if (m_content) {
        // The member is cleared before the delete so that events reaching the frame during the
        // content's destruction find nothing to forward to.
        QWidget* content = m_content;
        m_content = nullptr;
        delete content;
    }
    delete m_sizingHelper;
    delete m_movingHelper;
    delete m_maskPixmap;
}

void TovWidgetFrame::setSizingEnabled(bool enabled)
{
    m_sizingHelper->setEnabled(enabled);
}

// The frame takes ownership of the helper, and null is allowed because event() checks for it.
// Setting the current helper again must return early, or it would be scheduled for deletion while
// still in use.
void TovWidgetFrame::setMovingHelper(TovWidgetMovingHelper* helper)
{
    if (helper == m_movingHelper)
        return;
    // Deferred, so a helper that is replaced from within its own call stays alive until control is
    // back in the event loop.
    if (m_movingHelper)
        m_movingHelper->deleteLater();
    m_movingHelper = helper;
}

// Swaps the pointer only; layout and parent stay as they are. TovWidgetHelper passes null while
// the content is being destroyed, which keeps the frame's destructor from deleting it a second
// time.
void TovWidgetFrame::setContentWidget(QWidget* content)
{
    m_content = content;
}

void TovWidgetFrame::setSkinMaskImage(const QString& path)
{
    if (path == m_maskImagePath)
        return;
    delete m_maskPixmap;
    m_maskImagePath = path;
    m_maskPixmap = new QPixmap(path);
}

QString TovWidgetFrame::skinMaskMargin() const
{
    return TovWidget::formatMargins(m_maskMargins);
}

void TovWidgetFrame::setSkinMaskMargin(const QString& text)
{
    // Empty text keeps the present margins instead of clearing them.
    if (text.isEmpty() || text == skinMaskMargin())
        return;
    TovWidget::parseMargins(text, &m_maskMargins);
}

void TovWidgetFrame::onWindowStateChange()
{
    const Qt::WindowStates state = windowState();
    // Zero means there is nothing to report: a window that is only minimised tells its content
    // nothing. Maximised is tested first, so a window minimised from the maximised state still
    // reports OuterMaximized.
    int code = 0;
    if (state & Qt::WindowMaximized)
        code = TovWidget::OuterMaximized;
    else if (state & Qt::WindowFullScreen)
        code = TovWidget::OuterFullScreen;
    else if (!(state & Qt::WindowMinimized))
        code = TovWidget::OuterNormal;
    if (code && m_content) {
        QEvent change(static_cast<QEvent::Type>(code));
        QCoreApplication::sendEvent(m_content, &change);
    }
    if (code == TovWidget::OuterNormal) {
        TovWidgetPosManager::instance()->enableFollowFor(this);
        // The window manager brings a restored window back; it only has to be
        // the active one again.
        if (isVisible())
            activateWindow();
    }
    // The skin draws a maximised window without its shadow and rounding.
    const bool maximized = state & (Qt::WindowMaximized | Qt::WindowFullScreen);
    // Repolishing is costly, so it runs only when the value flips. Going from maximised to full
    // screen keeps it true and skips the block; an unset property reads as false.
    if (property("windowMaximized").toBool() != maximized) {
        setProperty("windowMaximized", maximized);
        Vok::repolish(this);
        // The border widths change the frame's contents rectangle, which the
        // frame only takes up again on a style change.
        QEvent styleChange(QEvent::StyleChange);
        QCoreApplication::sendEvent(this, &styleChange);
        update();
    }
    setCursor(Qt::ArrowCursor);
}

bool TovWidgetFrame::event(QEvent* event)
{
    switch (static_cast<int>(event->type())) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        // The helper only gets a look at the event; QFrame handles it afterwards in either case.
        m_sizingHelper->filterMouseEvent(event);
        return QFrame::event(event);
    case QEvent::Move:
        if (m_movingHelper)
            m_movingHelper->onMoveEvent(event);
        return QFrame::event(event);
    case QEvent::Close:
        if (m_content) {
            // The content decides; the frame never closes by itself.
            QCoreApplication::sendEvent(m_content, event);
            // Overrides whatever the content answered: even if it accepted the event, Qt sees the
            // close as refused. A content that wants to close has to take the frame down itself.
            event->ignore();
            return true;
        }
        return QFrame::event(event);
    case QEvent::ActivationChange:
        if (m_content) {
            QEvent change(static_cast<QEvent::Type>(isActiveWindow() ? TovWidget::OuterActivated
                                                                     : TovWidget::OuterDeactivated));
            QCoreApplication::sendEvent(m_content, &change);
        }
        return QFrame::event(event);
    case QEvent::WindowStateChange:
        onWindowStateChange();
        return QFrame::event(event);
    case TovWidget::MaskSizeInvalid:
        m_cachedMaskSize = QSize();
        update();
        return true;
    default:
        return QFrame::event(event);
    }
}

// Returns true when the command has been carried out here. A restore by mouse leads to the normal
// state, while any other restore keeps a maximised window maximised. A maximise command that does
// not come from the mouse is left to the caller.
bool TovWidgetFrame::handleSysCommand(TovWindowMessage* message)
{
    TovWidgetPosManager* positions = TovWidgetPosManager::instance();
    if (message->wParam == TovWindowMessage::RestoreCommand) {
        if (message->byMouse) {
            showNormal();
        } else if (windowState() & Qt::WindowMaximized) {
            // A minimised window that was maximised comes back maximised.
            positions->prepareMaximize(this);
            showMaximized();
        } else {
            showNormal();
        }
        return true;
    }
    if (message->wParam == TovWindowMessage::MaximizeCommand && message->byMouse) {
        positions->prepareMaximize(this);
        showMaximized();
        return true;
    }
    return false;
}

// Serves both moving and resizing. A normal window takes the proposed rectangle at once if the
// position manager applies moving rectangles; otherwise the message passes through.
bool TovWidgetFrame::handleMoveProposal(TovWindowMessage* message)
{
    TovWidgetPosManager* positions = TovWidgetPosManager::instance();
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        if (!positions->applyMovingRect())
            return false;
        setGeometry(message->rect);
        return true;
    }
    if (!positions->freezeWhenMaximized())
        return false;
    // Writing the current frame rectangle over the proposal makes a maximised or full-screen
    // window stay where it is.
    message->rect = frameGeometry();
    return true;
}

bool TovWidgetFrame::winEvent(TovWindowMessage* message, long* result)
{
    if (!message || message->window != this || !qobject_cast<TovMainWindow*>(m_content))
        return false;
    TovWidgetPosManager* positions = TovWidgetPosManager::instance();
    switch (message->type) {
    case TovWindowMessage::SysCommand:
        return handleSysCommand(message);
    case TovWindowMessage::GetMinMaxInfo:
        // The answer travels in the message, marked by hasRect, while the return value stays
        // false.
        message->rect = positions->maximizedRect();
        message->hasRect = true;
        if (result)
            *result = 0;
        return false;
    case TovWindowMessage::CaptionDoubleClick: {
        if (!(windowFlags() & Qt::WindowMaximizeButtonHint))
            return false;
        const Qt::WindowStates state = windowState();
        if (!(state & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
            positions->prepareMaximize(this);
            showMaximized();
            return true;
        }
        // Reached only by a window that is maximised or full screen as well as minimised; it is
        // left alone instead of being restored.
        if (state & Qt::WindowMinimized)
            return false;
        showNormal();
        return true;
    }
    case TovWindowMessage::Sizing:
        m_sizingHelper->setRegionFromSizingEdge(message->wParam);
        return handleMoveProposal(message);
    case TovWindowMessage::Moving:
        return handleMoveProposal(message);
    default:
        return false;
    }
}
