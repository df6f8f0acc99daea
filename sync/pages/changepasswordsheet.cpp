/*
 * Lets a signed-in user change the password: it checks the three inputs on the page and hands them
 * to the session controller. Typing in a field runs updateUI(), which opens the commit button once
 * none of the fields is empty; Return or the button leads to onCommit(), which stops at the first
 * check that fails, with a message for that field. The controller answers through
 * changePasswordFinished, and a success is passed on as a signal with the new password.
 */
#include "changepasswordsheet.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "passwordsheetform.h"
#include "tovformfitter.h"
#include "tovlineedit.h"
#include "voksessioncontroller.h"
#include "vokwidgetutils.h"

namespace {

// Both limits are themselves allowed: 6 and 16 pass, 5 and 17 fail. The size counts UTF-16 units,
// so one emoji usually counts as two or more.
bool hasPasswordLength(const QString& password)
{
    return password.size() >= ChangePasswordSheet::MinPasswordLength
           && password.size() <= ChangePasswordSheet::MaxPasswordLength;
}

} // namespace

ChangePasswordSheet::ChangePasswordSheet(QWidget* parent)
    : VokSheet(parent)
{
    setObjectName(QStringLiteral("ChangePasswordSheet"));
    setTitle(tr("Change Password"));
    setHomeButtonVisible(false);
    setToolbarVisible(false);

    // Needed before the first addRow(), which registers its label with the fitter.
    m_fitter = new TovFormFitter(this);
    QVBoxLayout* layout = PasswordSheetForm::addCentreFrame(this, false);
    auto* frame = new QFrame(layout->parentWidget());
    frame->setObjectName(QStringLiteral("changePasswordFrame"));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setSpacing(8);
    layout->addWidget(frame, 0, Qt::AlignHCenter);
    m_lineEditCurrentPassword = addRow(frame, "currentPasswordFrame", "currentPasswordLabel",
                                       tr("Current Password"), "lineEditCurrentPassword");
    m_lineEditPassword = addRow(frame, "passwordFrame", "passwordLabel", tr("New Password"), "lineEditPassword");
    m_lineEditConfirmPassword = addRow(frame, "passwordConfirmFrame", "passwordConfirmLabel",
                                       tr("Confirm Password"), "lineEditConfirmPassword");
    m_submitButton = PasswordSheetForm::addSubmitButton(frameLayout, tr("Commit"));
    layout->addStretch(1);

    connect(VokSessionController::instance(), &VokSessionController::changePasswordFinished, this,
            &ChangePasswordSheet::onChangePasswordFinished);
    // inputs() holds null pointers until the three addRow() calls above have run, so this loop has
    // to stay below them.
    for (QLineEdit* edit : inputs()) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(MaxPasswordLength);
        m_fitter->addPasswordField(edit, MaxPasswordLength);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, &ChangePasswordSheet::updateUI);
        connect(edit, &QLineEdit::returnPressed, this, &ChangePasswordSheet::onEntered);
    }
    connect(m_submitButton, &QPushButton::clicked, this, &ChangePasswordSheet::onCommit);
    updateUI();
}

// Returns the inner QLineEdit, not the TovLineEdit around it. The frame must already have its
// layout, since the row is appended there. onEditClicked() climbs two parents from the field to
// reach the row, so the nesting must be kept.
QLineEdit* ChangePasswordSheet::addRow(QWidget* frame, const char* rowName, const char* labelName,
                                       const QString& text, const char* editName)
{
    auto* row = new QFrame(frame);
    row->setObjectName(QLatin1String(rowName));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(text, row);
    label->setObjectName(QLatin1String(labelName));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_fitter->addLabel(label);
    auto* edit = new TovLineEdit(row);
    edit->setObjectName(QLatin1String(editName));
    rowLayout->addWidget(label);
    rowLayout->addWidget(edit, 1);
    frame->layout()->addWidget(row);
    return edit->lineEdit();
}

// In the order of the rows, which onEntered() relies on to find the topmost empty field.
QList<QLineEdit*> ChangePasswordSheet::inputs() const
{
    return {m_lineEditCurrentPassword, m_lineEditPassword, m_lineEditConfirmPassword};
}

void ChangePasswordSheet::showSheet()
{
    m_lineEditCurrentPassword->setFocus();
    show();
    updateUI();
}

// Clearing also fires textChanged, so updateUI() leaves the commit button disabled for the next
// opening.
void ChangePasswordSheet::closeSheet()
{
    for (QLineEdit* edit : inputs())
        edit->clear();
    userHide();
}

void ChangePasswordSheet::updateUI()
{
    bool filled = true;
    for (QLineEdit* edit : inputs())
        filled = filled && !edit->text().isEmpty();
    m_submitButton->setEnabled(filled);
}

// Return goes to the first empty field from the top, which may lie above the current one; only a
// full form is committed.
void ChangePasswordSheet::onEntered()
{
    for (QLineEdit* edit : inputs()) {
        if (edit->text().isEmpty()) {
            edit->setFocus();
            return;
        }
    }
    onCommit();
}

void ChangePasswordSheet::onCommit()
{
    const QString wrong = QCoreApplication::translate("RegisterSheet", "Wrong Password");
    // The confirmation needs no length check of its own, because it must equal the new password,
    // which has passed here.
    for (QLineEdit* edit : {m_lineEditCurrentPassword, m_lineEditPassword}) {
        if (!hasPasswordLength(edit->text())) {
            PasswordSheetForm::showMessage(this, wrong, edit);
            return;
        }
    }
    if (m_lineEditConfirmPassword->text() != m_lineEditPassword->text()) {
        PasswordSheetForm::showMessage(this, QCoreApplication::translate("RegisterSheet", "Wrong Confirm Password"), m_lineEditConfirmPassword);
        return;
    }
    VokSessionController::instance()->changePassword(m_lineEditCurrentPassword->text(), m_lineEditPassword->text(),
                                                     m_lineEditConfirmPassword->text());
}

void ChangePasswordSheet::onChangePasswordFinished(int code, const QString& message)
{
    PasswordSheetForm::showMessage(this, code == 0 ? tr("Changed Password successfully.") : message);
    if (code == 0)
        emit changePasswordSucceed(m_lineEditPassword->text());
}

void ChangePasswordSheet::onEditClicked(QLineEdit* edit, bool focused)
{
    QWidget* row = edit->parentWidget() ? edit->parentWidget()->parentWidget() : nullptr;
    if (!row)
        return;
    // A style sheet rule on a dynamic property is not evaluated again when the value changes,
    // hence the repolish.
    row->setProperty("register_input", focused);
    Vok::repolish(row);
}

// Only watches the focus; the event still goes on to the base class and the field.
bool ChangePasswordSheet::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        onEditClicked(edit, event->type() == QEvent::FocusIn);
    return VokSheet::eventFilter(watched, event);
}
