#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Makes a dialog over the program's window hold that window's input while
// it is shown: keys and clicks meant for any other widget of the window go
// to the dialog instead (Return answers it), and it keeps the keyboard
// focus. A dialog over the main window lies inside the window (on its
// dialog frame), where Qt's window modality does not reach, and a page that
// comes up behind it later (the login page after a failed sign-in) would
// otherwise take the focus and what is typed. A dialog that lies over this
// one (a box kept on top, shown after it) is the one the user sees: it
// takes its own clicks and keys, and once it is answered this one is seen
// and holds the input again. Lives as long as the dialog.
class TovInputHold : public QObject
{
public:
    explicit TovInputHold(QWidget* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The widget lies in a dialog shown over this one on the window's
    // dialog frame.
    bool isInDialogOver(QWidget* widget) const;

    QPointer<QWidget> m_dialog;
};
