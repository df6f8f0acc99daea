#pragma once

#include "voksheet.h"

class CheckCodeWidget;
class QLineEdit;
class QPushButton;

// The second step of recovering a password: the new password twice, the
// ticket code from the mail and a check code. The account the page was
// opened for goes back to the login page when the reset succeeded.
class RecoverPasswordSheet : public VokSheet
{
    Q_OBJECT
public:
    static constexpr int MinPasswordLength = 6;
    static constexpr int MaxPasswordLength = 16;

    explicit RecoverPasswordSheet(QWidget* parent = nullptr);

    // Readies and shows the page for an account (may be empty).
    void showFor(const QString& email);
    void closeSheet() override;
    QString account() const { return m_account; }

    QLineEdit* passwordEdit() const { return m_lineEditPassword; }
    QLineEdit* confirmEdit() const { return m_lineEditConfirmPassword; }
    QLineEdit* ticketEdit() const { return m_lineEditTicketCode; }
    QLineEdit* checkCodeEdit() const;
    CheckCodeWidget* checkCodeFrame() const { return m_checkCodeFrame; }
    QPushButton* submitButton() const { return m_submitButton; }

signals:
    void recoverPasswordSucceed(const QString& account);

public slots:
    void updateUI();
    void onEntered();
    void onCommit();
    void onRecoverPasswordFinished(int code, const QString& message);

private:
    QList<QLineEdit*> inputs() const;

    QString m_account;
    QLineEdit* m_lineEditPassword = nullptr;
    QLineEdit* m_lineEditConfirmPassword = nullptr;
    QLineEdit* m_lineEditTicketCode = nullptr;
    CheckCodeWidget* m_checkCodeFrame = nullptr;
    QPushButton* m_submitButton = nullptr;
};
