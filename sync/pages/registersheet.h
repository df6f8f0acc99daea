#pragma once

#include "webbottombarsheet.h"

class CheckCodeWidget;
class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;
class TovFormFitter;
class TovLineEdit;

// The registration page: e-mail, nickname, password twice, a check code and
// optionally an invitation code, checked here and handed to the account
// controller. A registered e-mail goes back to the main window, which
// returns to the login page with it filled in.
class RegisterSheet : public WebBottomBarSheet
{
    Q_OBJECT
public:
    static constexpr int MinPasswordLength = 6;
    static constexpr int MaxPasswordLength = 16;
    static constexpr int MaxNickNameLength = 32;
    static constexpr int MaxInvitationLength = 16;

    explicit RegisterSheet(QWidget* parent = nullptr);

    // Readies the page each time the main window shows it.
    void showSheet();
    void clearInputs();

    QLineEdit* emailEdit() const;
    QLineEdit* nickNameEdit() const;
    QLineEdit* passwordEdit() const;
    QLineEdit* confirmEdit() const;
    QLineEdit* checkCodeEdit() const;
    QLineEdit* invitationEdit() const;
    CheckCodeWidget* checkCodeFrame() const { return m_checkCodeFrame; }
    QCheckBox* invitationBox() const { return m_checkBoxInvitation; }
    QPushButton* agreeButton() const { return m_registerAgreeButton; }

signals:
    void regSucceed(const QString& email);
    void viewLicense();

public slots:
    void onRegiser();
    void onEntered();
    void onEditChanged();
    void onEditClicked(QLineEdit* edit, bool focused);
    void onInviation(int state);
    void onOpenClause();
    void onRegSucceed();
    void onRegFailed(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    TovLineEdit* addInputRow(QLayout* layout, const char* frameName, const char* labelName, const QString& text,
                             const char* editName);
    QList<QLineEdit*> inputs() const;
    void showMessage(const QString& text, QLineEdit* focus);

    TovFormFitter* m_fitter = nullptr;
    TovLineEdit* m_registerEmailLineEdit = nullptr;
    TovLineEdit* m_registerNickNameLineEdit = nullptr;
    TovLineEdit* m_registerPasswordLineEdit = nullptr;
    TovLineEdit* m_registerConfirmLineEdit = nullptr;
    CheckCodeWidget* m_checkCodeFrame = nullptr;
    QCheckBox* m_checkBoxInvitation = nullptr;
    QFrame* m_invitationFrame = nullptr;
    TovLineEdit* m_invitationLineEdit = nullptr;
    QPushButton* m_registerAgreeButton = nullptr;
    QPushButton* m_registerClauseNameButton = nullptr;
};
