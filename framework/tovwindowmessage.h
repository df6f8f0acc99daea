#pragma once

#include <QPoint>
#include <QRect>

class QMenu;
class QWidget;

// The window messages a frameless window answers itself, in a form of our own:
// system commands from the window's system menu, the maximised-size query, and
// move and size proposals. The frame, the window helper and the dialogs answer
// them in their winEvent(); send() delivers one and falls back to the default
// handling that the window system would give.
struct TovWindowMessage
{
    enum Type {
        SysCommand,
        GetMinMaxInfo,
        CaptionDoubleClick,
        Sizing,
        Moving,
        NcActivate,
        CaptionPress,
        CaptionMouseMove,
    };
    enum Command {
        NoCommand = 0,
        SizeCommand = 0xF000,
        MoveCommand = 0xF010,
        MinimizeCommand = 0xF020,
        MaximizeCommand = 0xF030,
        CloseCommand = 0xF060,
        RestoreCommand = 0xF120,
    };
    // The edges of a Sizing message, numbered as the sizing helper maps them.
    enum SizingEdge {
        EdgeLeft = 1,
        EdgeRight = 2,
        EdgeTop = 3,
        EdgeTopLeft = 4,
        EdgeTopRight = 5,
        EdgeBottom = 6,
        EdgeBottomLeft = 7,
        EdgeBottomRight = 8,
    };

    TovWindowMessage(QWidget* target, Type messageType)
        : window(target)
        , type(messageType)
    {
    }

    QWidget* window = nullptr;
    Type type;
    // System command, sizing edge, or non-zero for an active NcActivate.
    int wParam = 0;
    // A command chosen with the mouse carries its screen position.
    bool byMouse = false;
    QPoint position;
    // Moving and Sizing: the proposed frame rectangle, which a handler may
    // overwrite. GetMinMaxInfo: the maximised rectangle the handler fills in.
    QRect rect;
    bool hasRect = false;

    // Delivers the message to the window's handler; unhandled system commands
    // get the window system's default treatment. Returns the handler's answer.
    static bool send(TovWindowMessage& message);
    static bool sendSystemCommand(QWidget* window, int command, const QPoint& position, bool byMouse);
};
