#include "tovinputhold.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>

namespace {

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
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

} // namespace

TovInputHold::TovInputHold(QWidget* dialog)
    : QObject(dialog)
    , m_dialog(dialog)
{
    qApp->installEventFilter(this);
}

bool TovInputHold::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_dialog || !m_dialog->isVisible() || !isInput(event->type()) || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget == m_dialog || m_dialog->isAncestorOf(widget) || widget->window() != m_dialog->window()
        || isInDialogOver(widget))
        return false;
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        if (!m_dialog->isAncestorOf(QApplication::focusWidget()))
            m_dialog->setFocus(Qt::OtherFocusReason);
        QCoreApplication::sendEvent(m_dialog, event);
    }
    return true;
}

bool TovInputHold::isInDialogOver(QWidget* widget) const
{
    // Dialogs over the main window lie side by side on its dialog frame,
    // stacked in the frame's order of children: the last raised is seen.
    QWidget* frame = m_dialog->isWindow() ? nullptr : m_dialog->parentWidget();
    if (!frame)
        return false;
    while (widget && widget->parentWidget() != frame)
        widget = widget->parentWidget();
    if (!qobject_cast<QDialog*>(widget) || !widget->isVisible())
        return false;
    const QObjectList& stack = frame->children();
    return stack.indexOf(widget) > stack.indexOf(m_dialog);
}
