#include "tovinputhold.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace {

bool isKey(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

bool isClick(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

// The dialog frame that holds dialog, or null when it is a window of its own.
QWidget* frameOf(const QWidget* dialog)
{
    return dialog->isWindow() ? nullptr : dialog->parentWidget();
}

} // namespace

TovInputHold::TovInputHold(QWidget* dialog, Reach reach)
    : QObject(dialog)
    , m_dialog(dialog)
    , m_reach(reach)
{
    qApp->installEventFilter(this);
}

void TovInputHold::setReach(Reach reach)
{
    m_reach = reach;
}

bool TovInputHold::holds(QEvent::Type type) const
{
    return isKey(type) || (m_reach == Reach::AllInput && isClick(type));
}

bool TovInputHold::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && !event->spontaneous() && m_dialog
        && watched->isWidgetType()) {
        onShowOrHide(static_cast<QWidget*>(watched), event->type() == QEvent::Show);
        return false;
    }
    // The dialog takes the keyboard as it is made (its default button), as
    // it shows or when the user types: the widget that loses it to the
    // dialog gets it back.
    if (event->type() == QEvent::FocusOut && m_dialog && watched->isWidgetType()) {
        const QWidget* focus = QApplication::focusWidget();
        if (focus && isInDialog(focus))
            keepFocusOwner(static_cast<QWidget*>(watched));
        return false;
    }
    if (!holds(event->type()) || !m_dialog || !m_dialog->isVisible() || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget == m_dialog || m_dialog->isAncestorOf(widget) || widget->window() != m_dialog->window()
        || isInDialogOver(widget))
        return false;
    if (!isKey(event->type()))
        return true;
    // A key the dialog left goes on up to the widgets that hold it, as Qt
    // hands it on; one typed while a dialog lies over this one is that
    // dialog's. The window's own focus, which its keys go to, also while
    // the window is not the active one.
    QWidget* focus = m_dialog->window()->focusWidget();
    const bool hasFocus = focus == m_dialog || m_dialog->isAncestorOf(focus);
    if (m_forwarding || (hasFocus && widget->isAncestorOf(m_dialog)) || hasDialogOver())
        return false;
    // The keyboard comes back to the dialog, and the key with it (the text
    // an input method composed for the page is dropped). The widget that
    // took it behind the dialog gets it back when the dialog goes.
    if (!hasFocus) {
        keepFocusOwner(focus);
        m_dialog->setFocus(Qt::OtherFocusReason);
    }
    if (event->type() != QEvent::InputMethod)
        forward(event);
    return true;
}

void TovInputHold::onShowOrHide(QWidget* widget, bool shown)
{
    if (widget == m_dialog) {
        if (shown) {
            // Shown again while it holds the keyboard, it keeps the owner it
            // took it from.
            QWidget* focus = m_dialog->window()->focusWidget();
            if (!focus || !isInDialog(focus))
                m_focusOwner = focus;
            return;
        }
        giveFocusBack();
        // The page under the dialog is given back when it closes: until
        // then the keyboard stays with nobody, not with whichever other
        // widget of the window Qt would hand it to.
        QWidget* focus = m_dialog->window()->focusWidget();
        if (m_focusOwner && m_focusOwner->isVisible() && focus && isInDialog(focus))
            focus->clearFocus();
        return;
    }
    if (!shown && m_focusOwner && m_dialog->isVisible()
        && (widget == m_focusOwner || widget->isAncestorOf(m_focusOwner)))
        followHiddenOwner(widget);
}

void TovInputHold::keepFocusOwner(QWidget* owner)
{
    if (owner && !isInDialog(owner))
        m_focusOwner = owner;
}

void TovInputHold::followHiddenOwner(QWidget* hidden)
{
    // Another dialog under this one went first (answered out of turn): the
    // keyboard this one took from it goes where that one would have given it.
    const auto* other = hidden->findChild<TovInputHold*>(QString(), Qt::FindDirectChildrenOnly);
    if (other && other != this)
        m_focusOwner = other->m_focusOwner;
}

bool TovInputHold::isInDialog(const QWidget* widget) const
{
    return widget == m_dialog || m_dialog->isAncestorOf(widget);
}

bool TovInputHold::focusTakenElsewhere() const
{
    const QWidget* focus = m_dialog->window()->focusWidget();
    return focus && focus->isVisible() && !isInDialog(focus);
}

void TovInputHold::giveFocusBack()
{
    QWidget* owner = m_focusOwner;
    if (!owner || !m_dialog || m_dialog->isVisible() || !owner->isVisible() || !owner->isEnabled()
        || owner->window() != m_dialog->window() || focusTakenElsewhere())
        return;
    m_focusOwner = nullptr;
    owner->setFocus(Qt::OtherFocusReason);
}

void TovInputHold::forward(QEvent* event)
{
    // An answer may free the dialog, and this with it, before the send
    // returns.
    const QPointer<TovInputHold> self(this);
    m_forwarding = true;
    QCoreApplication::sendEvent(m_dialog, event);
    if (self)
        m_forwarding = false;
}

bool TovInputHold::isInDialogOver(QWidget* widget) const
{
    // Dialogs over the main window lie side by side on its dialog frame,
    // stacked in the frame's order of children: the last raised is seen.
    QWidget* frame = frameOf(m_dialog);
    if (!frame)
        return false;
    while (widget && widget->parentWidget() != frame)
        widget = widget->parentWidget();
    if (!qobject_cast<QDialog*>(widget) || !widget->isVisible())
        return false;
    const QObjectList& stack = frame->children();
    return stack.indexOf(widget) > stack.indexOf(m_dialog);
}

bool TovInputHold::hasDialogOver() const
{
    QWidget* frame = frameOf(m_dialog);
    if (!frame)
        return false;
    const QObjectList& stack = frame->children();
    for (int i = stack.indexOf(m_dialog) + 1; i < stack.size(); ++i) {
        auto* dialog = qobject_cast<QDialog*>(stack.at(i));
        if (dialog && dialog->isVisible())
            return true;
    }
    return false;
}
