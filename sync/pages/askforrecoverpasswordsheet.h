#pragma once

#include "voksheet.h"

class CheckCodeWidget;
class QLabel;
class QLineEdit;
class QPushButton;

// The first step of recovering a forgotten password: the account's e-mail
// and a check code; the server mails a ticket code, with which the reset
// page goes on.
class AskForRecoverPasswordSheet : public VokSheet
{
    Q_OBJECT
public:
    explicit AskForRecoverPasswordSheet(QWidget* parent = nullptr);

    // Readies and shows the page; a fresh check code follows shortly.
    void requestCheckCodeLater();
    void closeSheet() override;

    QLineEdit* emailEdit() const { return m_lineEditEmail; }
    CheckCodeWidget* checkCodeFrame() const { return m_checkCodeFrame; }
    QLineEdit* checkCodeEdit() const;
    QPushButton* submitButton() const { return m_submitButton; }
    QLabel* resetTip() const { return m_lblTipResetPassword; }

signals:
    // The e-mail the ticket went to; empty when the user already has one.
    void askForRecoverPasswordSucceed(const QString& email);

public slots:
    void updateUI();
    void onEntered();
    void onCommit();
    void onAskForRecoverPasswordFinished(int code, const QString& message);
    void onResetPassword();

private:
    QLineEdit* m_lineEditEmail = nullptr;
    QLabel* m_lblTipResetPassword = nullptr;
    CheckCodeWidget* m_checkCodeFrame = nullptr;
    QPushButton* m_submitButton = nullptr;
};
