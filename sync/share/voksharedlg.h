#pragma once

#include <QPointer>

#include "tovdialog.h"
#include "tovmessagebox.h"
#include "voksingleton.h"
#include "vokweiboauthdlg.h"

class QAbstractButton;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTextEdit;

// Lets the user post a short note on the learning progress to the
// microblog: a proposal (the program as a topic, the items waiting and just
// learned, a mention of the product's account and a sample item with a link
// to its page) the user may edit while the dialog counts what is left of
// the service's 140. Posting goes through the authorisation dialog, which
// asks the user to allow the program first when no valid token is stored.
// One dialog serves the whole run.
class VokShareDlg : public TovDialog, public VokSingleton<VokShareDlg>
{
    Q_OBJECT
    friend class VokSingleton<VokShareDlg>;
public:
    // Seconds after an automatic proposal before the next one is due.
    static constexpr uint DailySeconds = 86400;
    static constexpr uint WeeklySeconds = 604800;
    // How long the success box stays.
    static constexpr int SuccessBoxMs = 5000;

    static QString weeklyKey(const QString& uid);
    static QString shownKey(const QString& uid);
    // An automatic proposal is due for the current user.
    static bool isProposalDue();
    // After a learning session: keeps the learned count and, when a
    // proposal is due, lets the next count of the home page's task panel
    // (onTaskInfoRefreshed) open the dialog once.
    void proposeAfterLearning(int learned);

    int learnedCount() const { return m_learnedCount; }
    void setLearnedCount(int count) { m_learnedCount = count; }
    bool isSending() const { return m_sending; }

    QTextEdit* textEdit() const { return m_textEdit; }
    QLabel* countLabel() const { return m_countLabel; }
    QLabel* errorLabel() const { return m_errorLabel; }
    QCheckBox* weeklyBox() const { return m_weeklyBox; }
    QPushButton* shareButton() const { return m_shareButton; }
    QPushButton* closeDialogButton() const { return m_closeButton; }
    VokWeiboAuthDlg* authDialog() const { return m_authDlg; }
    TovMessageBox* successBox() const { return m_successBox; }

    // The proposal for the number of items still to learn.
    QString proposal(int toLearn) const;

public slots:
    // The share command: the proposal, without the weekly choice.
    void start(int toLearn);
    // The task panel counted toLearn items (the main window connects it):
    // opens the proposal armed after learning, with the weekly choice.
    void onTaskInfoRefreshed(int toLearn);
    void onBtnClicked(QAbstractButton* button);
    void send2weibo();
    void showInputTip();
    void onSendSucceeded();
    void onSendFailed();
    void onMsgClicked();
    void onAuthCanceled();
    void onRemindWeeklyClicked(bool checked);

private:
    VokShareDlg();
    void buildUi();
    void ensureAuthDialog();
    void open(int toLearn, bool automatic);

    bool m_proposalArmed = false;
    QTextEdit* m_textEdit = nullptr;
    QLabel* m_countLabel = nullptr;
    QLabel* m_errorLabel = nullptr;
    QCheckBox* m_weeklyBox = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    QPushButton* m_shareButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPointer<VokWeiboAuthDlg> m_authDlg;
    QPointer<TovMessageBox> m_successBox;
    int m_learnedCount = 0;
    bool m_sending = false;
};
