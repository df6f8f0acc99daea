/*
 * Asks for a recovery mail: the user enters an email address and a check code, and onCommit()
 * passes both to VokSessionController. The answer comes back later through
 * askForRecoverPasswordFinished; success clears the address, hides the sheet and emits
 * askForRecoverPasswordSucceed, while failure shows the message and requests another check code.
 * The same signal, without an address, serves the link for users who already have their mail.
 */
#include "askforrecoverpasswordsheet.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "checkcodewidget.h"
#include "passwordsheetform.h"
#include "voksessioncontroller.h"
#include "vokutils.h"

namespace {
constexpr int CheckCodeDelayMs = 50;
} // namespace

AskForRecoverPasswordSheet::AskForRecoverPasswordSheet(QWidget* parent)
    : VokSheet(parent)
{
    setObjectName(QStringLiteral("AskForRecoverPasswordSheet"));
    setTitle(tr("Recover Password"));
    setHomeButtonVisible(false);
    setToolbarVisible(false);

    QVBoxLayout* layout = PasswordSheetForm::addCentreFrame(this, true);
    PasswordSheetForm::addTip(layout, "lblTipEmail", tr("Please input email, you will receive a mail."), true);
    m_lblTipResetPassword = PasswordSheetForm::addTip(
        layout, "lblTipResetPassword",
        tr("If you received email, please click <a href=\"#\">here</a> to reset password."), true);
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    layout->addLayout(grid);
    m_lineEditEmail = PasswordSheetForm::addGridRow(grid, 0, "lblEmail", tr("Email:"), "lineEditEmail");
    PasswordSheetForm::addTip(layout, "lblTipCheckCode", tr("Please input check code."), false);
    m_checkCodeFrame = new CheckCodeWidget(layout->parentWidget());
    m_checkCodeFrame->setObjectName(QStringLiteral("checkCodeFrame"));
    m_checkCodeFrame->setTitleVisible(false);
    layout->addWidget(m_checkCodeFrame);
    m_submitButton = PasswordSheetForm::addSubmitButton(layout, tr("Commit"));
    layout->addStretch(1);

    connect(VokSessionController::instance(), &VokSessionController::askForRecoverPasswordFinished, this,
            &AskForRecoverPasswordSheet::onAskForRecoverPasswordFinished);
    // checkCodeEdit() reads m_checkCodeFrame, so these connections have to come after the frame is
    // created.
    for (QLineEdit* edit : {m_lineEditEmail, checkCodeEdit()}) {
        connect(edit, &QLineEdit::textChanged, this, &AskForRecoverPasswordSheet::updateUI);
        connect(edit, &QLineEdit::returnPressed, this, &AskForRecoverPasswordSheet::onEntered);
    }
    connect(m_submitButton, &QPushButton::clicked, this, &AskForRecoverPasswordSheet::onCommit);
    connect(m_lblTipResetPassword, &QLabel::linkActivated, this, &AskForRecoverPasswordSheet::onResetPassword);
    updateUI();
}

QLineEdit* AskForRecoverPasswordSheet::checkCodeEdit() const
{
    return m_checkCodeFrame->checkCodeWidget();
}

// The check code request waits for the timer, so it runs from the event loop after show() below.
// With the frame as context object, the call is dropped if the frame is destroyed first.
void AskForRecoverPasswordSheet::requestCheckCodeLater()
{
    QTimer::singleShot(CheckCodeDelayMs, m_checkCodeFrame, &CheckCodeWidget::onGetCheckCodeClicked);
    m_lineEditEmail->setFocus();
    show();
    updateUI();
}

// Clearing the address fires textChanged, so updateUI() disables the submit button before the
// sheet hides. The check code text is not cleared here.
void AskForRecoverPasswordSheet::closeSheet()
{
    m_lineEditEmail->clear();
    userHide();
}

void AskForRecoverPasswordSheet::updateUI()
{
    m_submitButton->setEnabled(!m_lineEditEmail->text().isEmpty() && !checkCodeEdit()->text().isEmpty());
}

// Return works even while the submit button is disabled, so the fields are checked again here.
// With the email filled and the code empty, the focus moves to the code and nothing is sent.
void AskForRecoverPasswordSheet::onEntered()
{
    for (QLineEdit* edit : {m_lineEditEmail, checkCodeEdit()}) {
        if (edit->text().isEmpty()) {
            edit->setFocus();
            return;
        }
    }
    onCommit();
}

void AskForRecoverPasswordSheet::onCommit()
{
    if (!Vok::isValidEmail(m_lineEditEmail->text())) {
        // The text is looked up in the "RegisterSheet" context, so its translation is found there
        // and not under this class.
        PasswordSheetForm::showMessage(this, QCoreApplication::translate("RegisterSheet", "Invalid Email Adress"), m_lineEditEmail);
        return;
    }
    VokSessionController::instance()->askForRecoverPassword(m_lineEditEmail->text(), checkCodeEdit()->text());
}

void AskForRecoverPasswordSheet::onAskForRecoverPasswordFinished(int code, const QString& message)
{
    if (code == 0) {
        // The address is copied first because closeSheet() empties the field; read afterwards, the
        // signal would carry an empty string.
        const QString email = m_lineEditEmail->text();
        closeSheet();
        emit askForRecoverPasswordSucceed(email);
        return;
    }
    PasswordSheetForm::showMessage(this, message);
    // The typed address stays in its field, so the user only has to deal with the new code before
    // trying again.
    m_checkCodeFrame->onGetCheckCodeClicked();
}

// The sheet is not closed here, unlike after a successful request; hiding it is left to whoever
// receives the signal.
void AskForRecoverPasswordSheet::onResetPassword()
{
    emit askForRecoverPasswordSucceed(QString());
}
