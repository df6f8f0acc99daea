#pragma once

#include "voksheet.h"

class QLineEdit;
class QPushButton;
class TovFormFitter;

// Changing the password of the signed-in account: the current password and
// the new one twice. A changed password goes to the main window, which
// keeps it as the account's saved password.
class ChangePasswordSheet : public VokSheet
{
    Q_OBJECT
public:
    static constexpr int MinPasswordLength = 6;
    static constexpr int MaxPasswordLength = 16;

    explicit ChangePasswordSheet(QWidget* parent = nullptr);

    void showSheet();
    void closeSheet() override;

    QLineEdit* currentEdit() const { return m_lineEditCurrentPassword; }
    QLineEdit* passwordEdit() const { return m_lineEditPassword; }
    QLineEdit* confirmEdit() const { return m_lineEditConfirmPassword; }
    QPushButton* submitButton() const { return m_submitButton; }

signals:
    void changePasswordSucceed(const QString& password);

public slots:
    void updateUI();
    void onEntered();
    void onCommit();
    void onChangePasswordFinished(int code, const QString& message);
    void onEditClicked(QLineEdit* edit, bool focused);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* addRow(QWidget* frame, const char* rowName, const char* labelName, const QString& text,
                      const char* editName);
    QList<QLineEdit*> inputs() const;

    TovFormFitter* m_fitter = nullptr;
    QLineEdit* m_lineEditCurrentPassword = nullptr;
    QLineEdit* m_lineEditPassword = nullptr;
    QLineEdit* m_lineEditConfirmPassword = nullptr;
    QPushButton* m_submitButton = nullptr;
};
