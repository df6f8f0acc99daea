#pragma once

#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QSize>

struct TovWindowMessage;
class QEventLoop;
class QKeyEvent;
class QPushButton;
class QToolButton;
class TovInputHold;
class TovWidgetHelper;
class TovWidgetSizingHelper;

// The skinned dialog of the program. Over the main window it lies on the main
// window's dialog frame, centred on the page area, while the frame dims the
// page beneath and the top page is disabled; without a main window it is a
// frameless window of its own. While it shows over the main window it takes
// the window's keys: a key meant for a widget outside it (a page that came
// up or took the focus behind it) comes to the dialog instead, unless a
// dialog lies over this one. It never runs a nested Qt dialog loop:
// callers show it and listen, or wait in execLoop().
class TovDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString contentMargin READ contentMargin WRITE setContentMargin)
public:
    explicit TovDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~TovDialog() override;

    void showDialog();
    void showDialog(bool keepHidden);
    // Shows the dialog and waits until it is answered or hidden. When the
    // program quits meanwhile (its window closed, Exit, a signal to end, the
    // updater's request), the dialog ends as its close would end it and the
    // wait returns, so that every dialog waiting under it ends too.
    int execLoop();
    void adjustSizeLater();
    // Shows the dialog and fits its size to its content once more.
    void releaseAndAdjust();
    void setSizingEnabled(bool enabled);
    void setFixedDialogSize(const QSize& size);
    QSize fixedDialogSize() const { return fixedSize; }
    QToolButton* closeButton() const;
    void setCloseButtonEnabled(bool enabled);
    void setCloseButtonVisible(bool visible);
    // Shows and enables, or hides and disables, the close button that the
    // dialog's title bar holds; the dialog's own buttons stay as they are.
    void setButtonsEnabled(bool enabled);
    void setActivationSource(QWidget* source);
    // A dialog the user has to see first (answers that could not be
    // saved): while it is up it stays over every dialog shown after it,
    // and keeps the keys; one kept on top too that is shown later comes
    // over it.
    void setKeptOnTop(bool kept);
    // The dialog holds the window's clicks too, not only its keys: a page
    // behind it gets neither (a box the user must answer before anything
    // else).
    void setHoldsClicks(bool holds);
    // The dialog's main answer, drawn as such (its "defaultAnswer"
    // property; the other buttons of every dialog are told they are not, so
    // that a name the skin draws as a main answer, "dialog_yes", is drawn so
    // only where it is the answer): Return, Enter and Space click it
    // wherever the focus is in the dialog, unless a control of the dialog
    // takes the key itself (a check box its Space, a text field its
    // Return). Null names none: Return then still clicks the dialog's only
    // button. A dialog that names nothing answers by the one button it
    // shows, when it shows one; with more it has no main answer.
    void setDefaultAnswer(QPushButton* button);
    // Null also once the button has been taken out of the dialog.
    QPushButton* defaultAnswer() const;
    QWidget* activationSource() const { return activationSource_; }

    QString contentMargin() const;
    void setContentMargin(const QString& text);

    TovWidgetHelper* helper() const { return windowHelper; }
    TovWidgetSizingHelper* sizingHelper() const { return sizingHelper_; }
    bool winEvent(TovWindowMessage* message, long* result);
    QSize sizeHint() const override;
    // Where the dialog goes over the main window's page area (in its parent's
    // coordinates when it lies inside the main window).
    void centerInMainWindow();

    // How many dialogs hold the main window's dialog frame up.
    static int dialogRefCount();

    // The longest round of execLoop()'s wait between two looks at the dialog.
    static constexpr int WaitRoundMs = 500;

public slots:
    void done(int result) override;
    virtual void updateUiState();
    void on_timer_exec();
    void on_timer_adjustSizeV2();
    void onMainWindowResized(const QSize& size);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Backtab go round the dialog's own controls: over the main
    // window the dialog is no window, and Qt's walk through the window
    // would take the keyboard to the page beneath.
    bool focusNextPrevChild(bool next) override;

private:
    // The largest size the dialog takes: the page area over the main window,
    // the screen's work area on its own.
    QSize room() const;
    void closeSteps();
    // Return, Enter or Space give the default answer; a key held down from
    // the page before the dialog came repeats into it and answers nothing.
    bool answerKey(QKeyEvent* key);
    void markDefaultAnswer();
    // The one push button the dialog shows, or null.
    QPushButton* onlyShownButton() const;
    // The control that the dialog readied for the keyboard before it
    // showed (the field to type in first), or null.
    QWidget* readiedControl() const;
    void showByPositionRules(bool keepHidden);
    void disableTopPage();
    // Brings the dialogs kept on top over this one again.
    void raiseKeptOnTop();

    QRect marginRect{QPoint(0, 0), QPoint(0, 0)};
    QSize fixedSize;
    QPointer<QWidget> activationSource_;
    bool shownOnce = false;
    TovWidgetHelper* windowHelper = nullptr;
    TovWidgetSizingHelper* sizingHelper_ = nullptr;
    QPointer<QEventLoop> m_waitLoop;
    bool m_keptOnTop = false;
    TovInputHold* m_inputHold = nullptr;
    QPointer<QPushButton> m_defaultAnswer;
    // The dialog named its default answer, or named none.
    bool m_namesDefaultAnswer = false;
};
