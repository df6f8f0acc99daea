/*
 * Hands a message to its target window by a direct call to winEvent(), so the handler has run
 * before send() returns. System commands the handler leaves unanswered are then carried out
 * through plain QWidget and QWindow calls. sendSystemCommand() builds its message on the stack and
 * takes the same route.
 */
#include "tovwindowmessage.h"

#include <QWidget>
#include <QWindow>

#include "tovdialog.h"
#include "tovwidget.h"
#include "tovwidgetframe.h"

namespace {

// What the window system does with a system command nobody answered.
void defaultSystemCommand(QWidget* window, int command)
{
    switch (command) {
    case TovWindowMessage::MinimizeCommand:
        window->showMinimized();
        break;
    case TovWindowMessage::MaximizeCommand:
        window->showMaximized();
        break;
    case TovWindowMessage::RestoreCommand:
        window->showNormal();
        break;
    case TovWindowMessage::CloseCommand:
        window->close();
        break;
    case TovWindowMessage::MoveCommand:
        // The handle is null until the native window exists; the command then does nothing.
        if (QWindow* handle = window->windowHandle())
            handle->startSystemMove();
        break;
    case TovWindowMessage::SizeCommand:
        if (QWindow* handle = window->windowHandle())
            handle->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
        break;
    default:
        break;
    }
}

} // namespace

bool TovWindowMessage::send(TovWindowMessage& message)
{
    QWidget* window = message.window;
    if (!window)
        return false;
    // Handlers can write a result here, but it is dropped: callers get only the handled flag and
    // changes to the message itself.
    long result = 0;
    bool handled = false;
    if (auto* frame = qobject_cast<TovWidgetFrame*>(window))
        handled = frame->winEvent(&message, &result);
    else if (auto* widget = qobject_cast<TovWidget*>(window))
        handled = widget->winEvent(&message, &result);
    else if (auto* dialog = qobject_cast<TovDialog*>(window))
        handled = dialog->winEvent(&message, &result);
    // An unanswered 0xF020 minimizes the window here, yet send() still returns false.
    if (!handled && message.type == SysCommand)
        defaultSystemCommand(window, message.wParam);
    return handled;
}

bool TovWindowMessage::sendSystemCommand(QWidget* window, int command, const QPoint& position, bool byMouse)
{
    TovWindowMessage message(window, SysCommand);
    message.wParam = command;
    message.position = position;
    message.byMouse = byMouse;
    return send(message);
}
