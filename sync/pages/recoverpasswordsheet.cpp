/*
 * Lets the user set a new password with a ticket code and a check code. showFor() opens the page
 * for one account, the fields' signals keep the submit button in step, and onCommit() checks the
 * password before handing the form to the session controller. The answer comes back through
 * recoverPasswordFinished: a failure leaves the page open for another try, a success hides it and
 * reports the account.
 */
#include "recoverpasswordsheet.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "checkcodewidget.h"
#include "passwordsheetform.h"
#include "voksessioncontroller.h"

RecoverPasswordSheet::RecoverPasswordSheet(QWidget* parent)
    : VokSheet(parent)
{
    setObjectName(QStringLiteral("RecoverPasswordSheet"));
    setTitle(tr("Reset Password"));
    setHomeButtonVisible(false);
    setToolbarVisible(false);

    QVBoxLayout* layout = PasswordSheetForm::addCentreFrame(this, true);
    PasswordSheetForm::addTip(layout, "lblTipEmailSend", tr("reset password email also send."), false);
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    // Added before the rows are made, since addGridRow takes their parent widget from the grid.
    layout->addLayout(grid);
    m_lineEditPassword = PasswordSheetForm::addGridRow(grid, 0, "lbPassword", tr("Password:"), "lineEditPassword");
    m_lineEditConfirmPassword = PasswordSheetForm::addGridRow(grid, 1, "lbConfirmPassword", tr("Confirm Password:"),
                                                              "lineEditConfirmPassword");
    m_lineEditTicketCode = PasswordSheetForm::addGridRow(grid, 2, "lbTicketCode", tr("Ticket Code:"),
                                                         "lineEditTicketCode");
    m_lineEditPassword->setEchoMode(QLineEdit::Password);
    m_lineEditConfirmPassword->setEchoMode(QLineEdit::Password);
    PasswordSheetForm::addTip(layout, "lblTipCheckCode", tr("Please input check code."), false);
    m_checkCodeFrame = new CheckCodeWidget(layout->parentWidget());
    m_checkCodeFrame->setObjectName(QStringLiteral("checkCodeFrame"));
    m_checkCodeFrame->setTitleVisible(false);
    layout->addWidget(m_checkCodeFrame);
    m_submitButton = PasswordSheetForm::addSubmitButton(layout, tr("Commit"));
    PasswordSheetForm::addTip(layout, "lblTipEmailSend2", tr("Tip: email may delayed, or in junk folder."), true);
    PasswordSheetForm::addTip(layout, "lblTipEmailSend3", tr("Tip: the link in email will expired in 24 hours."),
                              true);
    layout->addStretch(1);

    connect(VokSessionController::instance(), &VokSessionController::recoverPasswordFinished, this,
            &RecoverPasswordSheet::onRecoverPasswordFinished);
    // inputs() reads the field inside m_checkCodeFrame, so this loop must come after that widget
    // is created.
    for (QLineEdit* edit : inputs()) {
        connect(edit, &QLineEdit::textChanged, this, &RecoverPasswordSheet::updateUI);
        connect(edit, &QLineEdit::returnPressed, this, &RecoverPasswordSheet::onEntered);
    }
    connect(m_submitButton, &QPushButton::clicked, this, &RecoverPasswordSheet::onCommit);
    updateUI();
}

QLineEdit* RecoverPasswordSheet::checkCodeEdit() const
{
    return m_checkCodeFrame->checkCodeWidget();
}

// The order matters: onEntered() walks this list and stops at the first empty field.
QList<QLineEdit*> RecoverPasswordSheet::inputs() const
{
    return {m_lineEditPassword, m_lineEditConfirmPassword, m_lineEditTicketCode, checkCodeEdit()};
}

// Keeps the e-mail for the signal sent on success and asks for a new check code at each showing.
void RecoverPasswordSheet::showFor(const QString& email)
{
    m_account = email;
    m_checkCodeFrame->onGetCheckCodeClicked();
    m_lineEditPassword->setFocus();
    show();
    updateUI();
}

// Empties both passwords and the ticket code so they don't linger in the hidden page. Each clear()
// of a filled field also runs updateUI() through textChanged, which disables the button. m_account
// is left alone, as the success path still needs it.
void RecoverPasswordSheet::closeSheet()
{
    for (QLineEdit* edit : {m_lineEditPassword, m_lineEditConfirmPassword, m_lineEditTicketCode})
        edit->clear();
    userHide();
}

void RecoverPasswordSheet::updateUI()
{
    bool filled = true;
    for (QLineEdit* edit : inputs())
        filled = filled && !edit->text().isEmpty();
    m_submitButton->setEnabled(filled);
}

// Enter in one field leads to the first gap: with the password filled and the confirmation empty,
// the focus goes to the confirmation. Only when all four hold text does it submit.
void RecoverPasswordSheet::onEntered()
{
    for (QLineEdit* edit : inputs()) {
        if (edit->text().isEmpty()) {
            edit->setFocus();
            return;
        }
    }
    onCommit();
}

void RecoverPasswordSheet::onCommit()
{
    const QString password = m_lineEditPassword->text();
    // Both limits are themselves allowed. The size counts UTF-16 units, so a character outside the
    // basic plane counts as two, and spaces are not trimmed.
    if (password.size() < MinPasswordLength || password.size() > MaxPasswordLength) {
        // The text is looked up in the "RegisterSheet" context, where tr() would search under this
        // class's own name.
        PasswordSheetForm::showMessage(this, QCoreApplication::translate("RegisterSheet", "Wrong Password"), m_lineEditPassword);
        return;
    }
    if (m_lineEditConfirmPassword->text() != password) {
        PasswordSheetForm::showMessage(this, QCoreApplication::translate("RegisterSheet", "Wrong Confirm Password"), m_lineEditConfirmPassword);
        return;
    }
    VokSessionController::instance()->recoverPassword(password, m_lineEditConfirmPassword->text(),
                                                      checkCodeEdit()->text(), m_lineEditTicketCode->text());
}

// Code 0 means success; for other codes the controller's message is shown as it came. A failure
// keeps the typed fields and fetches a new check code for the next attempt.
void RecoverPasswordSheet::onRecoverPasswordFinished(int code, const QString& message)
{
    PasswordSheetForm::showMessage(this, code == 0 ? tr("Recover Password successfully.") : message);
    if (code != 0) {
        m_checkCodeFrame->onGetCheckCodeClicked();
        return;
    }
    closeSheet();
    // Sent last, when the fields are already cleared and the page has been told to hide, so a
    // receiver can bring up another page.
    emit recoverPasswordSucceed(m_account);
}
