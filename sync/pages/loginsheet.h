#pragma once

#include <functional>

#include <QPointer>

#include "webbottombarsheet.h"

class CheckCodeWidget;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TovDialog;
class TovLineEdit;
class TovMessageBox;
class VokComboBox;

// The page the main window shows while nobody is signed in: e-mail and
// password of an account on the chosen sync server, a check-code row when
// the server asks for one, the "Auto Login" choice, the visitor login, and
// the ways to registration, password recovery and the quick help. The page
// never talks to the server itself: it hands the form to the account
// controller and follows its answers.
class LoginSheet : public WebBottomBarSheet
{
    Q_OBJECT
    // The colour of the "Register" link, set by the skin so it reads on the
    // skin's background; the link's text names its own colour otherwise.
    Q_PROPERTY(QString registerColor READ registerColor WRITE setRegisterColor)
public:
    // The download dialog of a pack, which the pack pages provide: the
    // dialog to show and what starts its download.
    struct PackDialog
    {
        QPointer<TovDialog> dialog;
        std::function<void()> start;
    };
    using PackDialogFactory = std::function<PackDialog(int packId)>;
    // The pack of the dictionary those distributions download.
    static constexpr int DictPackId = 1;
    // The pack download dialog (VokPackDialog), kept for the next visit: its
    // index thread may still run when it is closed.
    static PackDialog makePackDialog(int packId);

    // Distributions that ship without a dictionary download it first,
    // through the dialogs packDialogs makes (makePackDialog unless a test
    // gives its own).
    explicit LoginSheet(QWidget* parent = nullptr, PackDialogFactory packDialogs = PackDialogFactory());

    // Readies the form each time the page is shown for a login: after a
    // logout (email empty) or a registration (the new account's e-mail).
    void reset(const QString& email, bool afterRegistration);

    QLineEdit* emailEdit() const;
    QLineEdit* passwordEdit() const;
    QLineEdit* checkCodeEdit() const;
    // The check-code row, made when first asked for: most logins never show it.
    CheckCodeWidget* checkCodeFrame() const;
    QCheckBox* autoLoginBox() const { return m_autoLogin; }
    VokComboBox* serverBox() const { return m_servers; }
    QPushButton* loginButton() const { return m_login; }
    bool autoLoginTouched() const { return m_autoLoginTouched; }
    // Tells the user why a sign-in failed, in one box: the window tells a
    // failure it brought this page up for through it, and the page may hear
    // the same failure itself; while that box is up nothing more is told.
    void tellLoginFailed(const QString& text, bool wordWrap = false);

signals:
    void registerClicked();
    void getBackPassword();
    void loadHtmlFile(const QString& file, const QString& title);

public slots:
    void onLoginButtonClicked();
    void onEntered();
    void onEmailEditChanged();
    void onPasswordEditChanged();
    void onCheckCodeEditChanged();
    void onAutoLoginChanged(int state);
    void onAutoLoginToggled(bool checked);
    void onDomainChanged(int index);
    void onVisitorButtonClicked();
    void onQuickStarted();
    void onLoginFailed(const QString& message);
    void onLoginSucceed();
    void initFocus();
    void downloadDictPack();
    void onRegSucceed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    QString registerColor() const { return m_registerColor; }
    void setRegisterColor(const QString& color);

private:
    void buildForm();
    void buildServerList();
    // The row of the server box, under the page's header.
    void buildServerRow();
    void setInputsEnabled(bool enabled);
    // Tells what is missing and puts the focus into that field once the box
    // is answered.
    void askFor(const QString& text, QLineEdit* field);
    void setCheckCodeVisible(bool show);
    bool checkCodeShown() const;
    void makeCheckCodeRow();
    QFrame* addRow(QLayout* layout, const char* name);

    QLabel* m_logoLabel = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_registerNow = nullptr;
    QString m_registerColor;
    // The form's rows, the server row inserted under the header when made.
    QVBoxLayout* m_rows = nullptr;
    QFrame* m_serversFrame = nullptr;
    // Only when there is a choice of servers; null for a single server.
    VokComboBox* m_servers = nullptr;
    QFrame* m_loginEmailFrame = nullptr;
    TovLineEdit* m_emailLineEdit = nullptr;
    QFrame* m_loginPasswordFrame = nullptr;
    QFrame* m_passwordTitleFrame = nullptr;
    TovLineEdit* m_passwordLineEdit = nullptr;
    CheckCodeWidget* m_checkCodeFrame = nullptr;
    QPushButton* m_login = nullptr;
    QCheckBox* m_autoLogin = nullptr;
    QPushButton* m_getPassword = nullptr;
    QPushButton* m_helpButton = nullptr;
    QPushButton* m_visitorsButton = nullptr;
    QLabel* m_learnBannerAd = nullptr;
    PackDialogFactory m_packDialogs;
    PackDialog m_packDialog;
    QPointer<TovMessageBox> m_failureBox;
    // The field that had the keyboard when a sign-in took the inputs.
    QPointer<QWidget> m_focusBeforeSignIn;
    bool m_autoLoginTouched = false;
};
