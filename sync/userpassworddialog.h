#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class UserPasswordDialog;
}

// Asks for the user name and password a server or a proxy wants. A plain
// modal dialog: Ok hands back what was typed, Cancel two empty texts. It
// does not check what it gets; the server does.
class UserPasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit UserPasswordDialog(QWidget* parent = nullptr);
    ~UserPasswordDialog() override;

    QString userName() const { return m_userName; }
    QString password() const { return m_password; }

public slots:
    void accept() override;
    void reject() override;

private:
    Ui::UserPasswordDialog* m_ui;
    QString m_userName;
    QString m_password;
};
