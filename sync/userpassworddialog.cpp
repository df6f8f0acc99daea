/*
 * Connects the form's buttons to accept() and reject(), which copy or clear the two texts before
 * the base class closes the dialog, so the getters work once exec() has returned.
 */
#include "userpassworddialog.h"

#include "ui_userpassworddialog.h"

UserPasswordDialog::UserPasswordDialog(QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui::UserPasswordDialog)
{
    m_ui->setupUi(this);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &UserPasswordDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &UserPasswordDialog::reject);
}

UserPasswordDialog::~UserPasswordDialog()
{
    delete m_ui;
}

void UserPasswordDialog::accept()
{
    m_userName = m_ui->userNameLineEdit->text();
    m_password = m_ui->passwordLineEdit->text();
    QDialog::accept();
}

void UserPasswordDialog::reject()
{
    // Drops what an earlier accept() kept.
    m_userName.clear();
    m_password.clear();
    QDialog::reject();
}
