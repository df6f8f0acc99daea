#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>

class QWidget;

// Makes a dialog over the program's window hold that window's input while
// it is shown: keys meant for any other widget of the window go to the
// dialog instead (Return answers it), and it keeps the keyboard focus; a
// dialog that reaches all input holds the clicks too. A dialog over the main
// window lies inside the window (on its dialog frame), where Qt's window
// modality does not reach, and a page that comes up behind it later (the
// login page after a failed sign-in), or is enabled again when another
// dialog closes, would otherwise take the focus and what is typed. A dialog
// that lies over this one (a box kept on top, shown after it) is the one the
// user sees: it takes its own clicks and keys and those typed elsewhere,
// and once it is answered this one is seen and holds the input again.
// When the dialog goes, the keyboard goes back to the widget of its window
// that had it before the dialog took it (the field the user was typing in),
// unless another widget took it meanwhile.
// Every skinned dialog holds its window's keys. Lives as long as the dialog.
class TovInputHold : public QObject
{
    Q_OBJECT
public:
    // Keys only, or the clicks too (a box the user must answer first).
    enum class Reach { Keys, AllInput };

    TovInputHold(QWidget* dialog, Reach reach);

    void setReach(Reach reach);
    // The dialog is hidden and has given the window back (the page under
    // it is enabled again): the widget that had the keyboard before it takes
    // it again, if nobody else took it since. Called when the dialog hides
    // and when it closes.
    void giveFocusBack();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool holds(QEvent::Type type) const;
    // Hands the key to the dialog; what the dialog leaves goes on up from
    // it to the widgets that hold it, not back to it.
    void forward(QEvent* event);
    // The widget lies in a dialog shown over this one on the window's
    // dialog frame.
    bool isInDialogOver(QWidget* widget) const;
    // A dialog shown over this one on the window's dialog frame: the keys
    // typed outside both are that one's.
    bool hasDialogOver() const;

    // The dialog shows or hides (the keyboard is taken or given back), or
    // another widget hides.
    void onShowOrHide(QWidget* widget, bool shown);
    // The widget outside the dialog that had the keyboard of its window.
    void keepFocusOwner(QWidget* owner);
    bool isInDialog(const QWidget* widget) const;
    // The dialog that held the widget whose keyboard this one took went
    // first: the keyboard goes back to the widget that one took it from.
    void followHiddenOwner(QWidget* hidden);
    // Whether a widget other than the hidden dialog's has the keyboard.
    bool focusTakenElsewhere() const;

    QPointer<QWidget> m_dialog;
    Reach m_reach;
    bool m_forwarding = false;
    QPointer<QWidget> m_focusOwner;
};
