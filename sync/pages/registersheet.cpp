/*
 * Builds the registration form in code, checks what was typed and hands it to
 * VokSessionController, whose regSucceed and regFailed signals bring the outcome back. Five
 * required fields decide together whether the register button is on, while the invitation code is
 * optional and switched by its check box. An accepted request turns the button off, and both
 * outcome signals turn it on again. The form has to be built before anything else runs, because
 * the field accessors dereference widgets that buildForm() creates.
 */
#include "registersheet.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "apppref.h"
#include "checkcodewidget.h"
#include "tovformfitter.h"
#include "tovlineedit.h"
#include "tovmessagebox.h"
#include "voksessioncontroller.h"
#include "vokutils.h"
#include "vokwidgetutils.h"

namespace {

constexpr int CheckCodeDelayMs = 50;
// The gap between a row's label and its field; the check code's label has it
// from the skin.
constexpr int LabelGap = 6;
// Reply-error kinds of a refused registration that name a field; any other
// kind puts the focus on the e-mail.
constexpr int PasswordRefused = 6;
constexpr int CheckCodeRefused = 7;
// The controller reports a refused e-mail, password or check code as one
// kind; the field it names tells them apart.
const char* const PasswordField = "password";
const char* const CheckCodeField = "verifycode";
// Appended as it stands to the product site's URL in onOpenClause(), so the separating slash has
// to come from that URL.
const char* const AgreementPage = "site/company/view/agreement";

// Looks texts up in the context "registersheet", which differs from the class name that tr() uses.
// The literals are marked with QT_TRANSLATE_NOOP where they are passed in, since lupdate cannot
// collect them from the variable used here.
QString formText(const char* text)
{
    return QCoreApplication::translate("registersheet", text);
}

} // namespace

// Connects the widgets only after buildForm() has made them. The last two calls set the starting
// state by hand: no signal has fired yet, so without them the invitation row and the register
// button would keep their defaults.
RegisterSheet::RegisterSheet(QWidget* parent)
    : WebBottomBarSheet(parent)
{
    setObjectName(QStringLiteral("RegisterSheet"));
    setTitle(tr("Register"));
    setToolbarVisible(false);
    setHomeButtonVisible(false);
    buildForm();

    for (QLineEdit* edit : inputs()) {
        connect(edit, &QLineEdit::returnPressed, this, &RegisterSheet::onEntered);
        connect(edit, &QLineEdit::textChanged, this, &RegisterSheet::onEditChanged);
        edit->installEventFilter(this);
    }
    connect(m_registerAgreeButton, &QPushButton::clicked, this, &RegisterSheet::onRegiser);
    connect(m_checkBoxInvitation, &QCheckBox::stateChanged, this, &RegisterSheet::onInviation);
    connect(m_registerClauseNameButton, &QPushButton::clicked, this, &RegisterSheet::onOpenClause);
    VokSessionController* account = VokSessionController::instance();
    connect(account, &VokSessionController::regSucceed, this, &RegisterSheet::onRegSucceed);
    connect(account, &VokSessionController::regFailed, this, &RegisterSheet::onRegFailed);
    onInviation(0);
    onEditChanged();
}

// Makes one row, a named frame holding a label and a field, and appends it to the layout. The
// layout must already sit on a widget, which becomes the row's parent, and m_fitter must exist.
// The field is a direct child of the row frame; buildForm() relies on that to find the invitation
// row again.
TovLineEdit* RegisterSheet::addInputRow(QLayout* layout, const char* frameName, const char* labelName,
                                        const QString& text, const char* editName)
{
    auto* row = new QFrame(layout->parentWidget());
    row->setObjectName(QLatin1String(frameName));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    // The gap after the label lies inside it, as in the check code's row, so
    // that labels of one width start every field at one edge.
    rowLayout->setSpacing(0);
    auto* label = new QLabel(text, row);
    label->setObjectName(QLatin1String(labelName));
    label->setContentsMargins(0, 0, LabelGap, 0);
    m_fitter->addLabel(label);
    auto* edit = new TovLineEdit(row);
    edit->setObjectName(QLatin1String(editName));
    rowLayout->addWidget(label);
    rowLayout->addWidget(edit, 1);
    layout->addWidget(row);
    return edit;
}

// Creates m_fitter first because each addInputRow() call registers its label there. Rows appear in
// the order they are added, and a field accessor may be called only once its member is assigned,
// as with the length limit set right after the nickname row.
void RegisterSheet::buildForm()
{
    m_fitter = new TovFormFitter(this);
    auto* form = new QFrame(this);
    form->setObjectName(QStringLiteral("registerForm"));
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QFrame(form);
    inner->setObjectName(QStringLiteral("registerFormInner"));
    // The alignment keeps the inner frame at its preferred width in the middle instead of
    // stretching it across the page.
    formLayout->addWidget(inner, 1, Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(inner);
    layout->setSpacing(8);

    m_registerEmailLineEdit =
        addInputRow(layout, "emailFrame", "emailLabel", formText(QT_TRANSLATE_NOOP("registersheet", "Email")),
                    "registerEmailLineEdit");
    m_registerNickNameLineEdit =
        addInputRow(layout, "nickNameFrame", "registerNickNameLabel",
                    formText(QT_TRANSLATE_NOOP("registersheet", "NickName")), "registerNickNameLineEdit");
    nickNameEdit()->setMaxLength(MaxNickNameLength);
    m_registerPasswordLineEdit =
        addInputRow(layout, "passwordFrame", "passwordLabel", formText(QT_TRANSLATE_NOOP("registersheet", "Password")),
                    "registerPasswordLineEdit");
    m_registerConfirmLineEdit =
        addInputRow(layout, "passwordConfirmFrame", "passwordConfirmLabel",
                    formText(QT_TRANSLATE_NOOP("registersheet", "Confirm Password")), "registerConfirmLineEdit");
    for (QLineEdit* edit : {passwordEdit(), confirmEdit()}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(MaxPasswordLength);
        m_fitter->addPasswordField(edit, MaxPasswordLength);
    }
    m_checkCodeFrame = new CheckCodeWidget(inner);
    m_checkCodeFrame->setObjectName(QStringLiteral("checkCodeFrame"));
    m_checkCodeFrame->titleLabel()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_fitter->addLabel(m_checkCodeFrame->titleLabel());
    layout->addWidget(m_checkCodeFrame);

    auto* tipFrame = new QFrame(inner);
    tipFrame->setObjectName(QStringLiteral("invitationTipFrame"));
    auto* tipLayout = new QHBoxLayout(tipFrame);
    tipLayout->setContentsMargins(0, 0, 0, 0);
    m_checkBoxInvitation =
        new QCheckBox(formText(QT_TRANSLATE_NOOP("registersheet", "I have inviation code.")), tipFrame);
    m_checkBoxInvitation->setObjectName(QStringLiteral("checkBoxInvitation"));
    tipLayout->addWidget(m_checkBoxInvitation);
    layout->addWidget(tipFrame);
    auto* description =
        new QLabel(formText(QT_TRANSLATE_NOOP("registersheet", "Input invitation code, getting credits.")), inner);
    description->setObjectName(QStringLiteral("invitationCodeDesc"));
    description->setWordWrap(true);
    layout->addWidget(description);
    m_invitationLineEdit =
        addInputRow(layout, "invitationFrame", "invitationLabel",
                    formText(QT_TRANSLATE_NOOP("registersheet", "Invitation Code")), "invitationLineEdit");
    // addInputRow() returns only the field, so the frame around it is fetched as its parent;
    // onInviation() restyles that frame.
    m_invitationFrame = qobject_cast<QFrame*>(m_invitationLineEdit->parentWidget());
    invitationEdit()->setMaxLength(MaxInvitationLength);

    auto* actions = new QFrame(inner);
    actions->setObjectName(QStringLiteral("registerActionFrame"));
    auto* actionLayout = new QHBoxLayout(actions);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    m_registerAgreeButton =
        new QPushButton(formText(QT_TRANSLATE_NOOP("registersheet", "Agree And Register")), actions);
    m_registerAgreeButton->setObjectName(QStringLiteral("registerAgreeButton"));
    m_registerClauseNameButton = new QPushButton(tr("Service Items"), actions);
    m_registerClauseNameButton->setObjectName(QStringLiteral("registerClauseNameButton"));
    // Without focus the button stays out of the Tab chain, and clicking it leaves the cursor in
    // the field being edited.
    m_registerClauseNameButton->setFocusPolicy(Qt::NoFocus);
    m_registerClauseNameButton->setCursor(Qt::PointingHandCursor);
    actionLayout->addWidget(m_registerAgreeButton, 1);
    actionLayout->addWidget(m_registerClauseNameButton);
    layout->addWidget(actions);
    layout->addStretch(1);
    addCenterWidget(form);

    // Chains neighbours pairwise: six inputs give five calls, and the call after the loop leads
    // from the invitation code to the register button.
    const QList<QLineEdit*> order = inputs();
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
    setTabOrder(order.last(), m_registerAgreeButton);
}

QLineEdit* RegisterSheet::emailEdit() const
{
    return m_registerEmailLineEdit->lineEdit();
}

QLineEdit* RegisterSheet::nickNameEdit() const
{
    return m_registerNickNameLineEdit->lineEdit();
}

QLineEdit* RegisterSheet::passwordEdit() const
{
    return m_registerPasswordLineEdit->lineEdit();
}

QLineEdit* RegisterSheet::confirmEdit() const
{
    return m_registerConfirmLineEdit->lineEdit();
}

QLineEdit* RegisterSheet::checkCodeEdit() const
{
    return m_checkCodeFrame->checkCodeWidget();
}

QLineEdit* RegisterSheet::invitationEdit() const
{
    return m_invitationLineEdit->lineEdit();
}

// The order is that of the rows on the page and also the Tab order. The constructor hooks up
// signals and the event filter through this list, so a new field has to be added here to get them.
QList<QLineEdit*> RegisterSheet::inputs() const
{
    return {emailEdit(), nickNameEdit(), passwordEdit(), confirmEdit(), checkCodeEdit(), invitationEdit()};
}

// Requests a fresh check code shortly after the page is shown. The timer is bound to the check
// code widget, so it does not fire once that widget is gone. Texts from an earlier visit are kept,
// which is why the button state is worked out again.
void RegisterSheet::showSheet()
{
    QTimer::singleShot(CheckCodeDelayMs, m_checkCodeFrame, &CheckCodeWidget::onGetCheckCodeClicked);
    emailEdit()->setFocus();
    setEnabled(true);
    onEditChanged();
    show();
}

// Leaves the invitation code and its check box alone. Each field that held text emits textChanged,
// so onEditChanged() runs and the register button ends up off.
void RegisterSheet::clearInputs()
{
    for (QLineEdit* edit : {emailEdit(), nickNameEdit(), passwordEdit(), confirmEdit(), checkCodeEdit()})
        edit->clear();
}

// Only emptiness counts here: a single space is enough to fill a field, and format and length are
// left to onRegiser(). The invitation code is left out because it is optional.
void RegisterSheet::onEditChanged()
{
    bool filled = true;
    for (QLineEdit* edit : {emailEdit(), nickNameEdit(), passwordEdit(), confirmEdit(), checkCodeEdit()})
        filled = filled && !edit->text().isEmpty();
    m_registerAgreeButton->setEnabled(filled);
}

// Moves to the first empty required field in page order. With e-mail and password filled, for
// example, Enter goes to the nickname; with all five filled it submits.
void RegisterSheet::onEntered()
{
    for (QLineEdit* edit : {emailEdit(), nickNameEdit(), passwordEdit(), confirmEdit(), checkCodeEdit()}) {
        if (edit->text().isEmpty()) {
            edit->setFocus();
            return;
        }
    }
    onRegiser();
}

// A null focus shows the message without moving the cursor. Otherwise the field gets the focus
// twice, now and again after the box is clicked.
void RegisterSheet::showMessage(const QString& text, QLineEdit* focus)
{
    TovMessageBox* box = TovMessageBox::information(text, QString());
    connect(box, &TovMessageBox::clicked, this, &RegisterSheet::onMsgClicked);
    if (!focus)
        return;
    focus->setFocus();
    // The page is disabled while the box is up, which takes the focus away.
    connect(box, &TovMessageBox::clicked, focus, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
}

// Checks run in page order and stop at the first failure, so one message appears at a time. When
// the controller takes the request the button goes off until an answer or an edit turns it on;
// when it returns false the button stays as it was.
void RegisterSheet::onRegiser()
{
    const QString password = passwordEdit()->text();
    if (!Vok::isValidEmail(emailEdit()->text())) {
        showMessage(tr("Invalid Email Adress"), emailEdit());
        return;
    }
    // Both limits are allowed lengths: 5 characters are refused, 6 and 16 pass. The fields'
    // maximum length already stops longer input.
    if (password.size() < MinPasswordLength || password.size() > MaxPasswordLength) {
        showMessage(tr("Wrong Password"), passwordEdit());
        return;
    }
    if (confirmEdit()->text() != password) {
        showMessage(tr("Wrong Confirm Password"), confirmEdit());
        return;
    }
    if (checkCodeEdit()->text().isEmpty()) {
        showMessage(tr("Please Input Check Code"), checkCodeEdit());
        return;
    }
    // The invitation code goes along even while its field is switched off.
    if (VokSessionController::instance()->registerAccount(emailEdit()->text(), nickNameEdit()->text(), password,
                                                          checkCodeEdit()->text(), invitationEdit()->text()))
        m_registerAgreeButton->setEnabled(false);
}

// Puts the focus on the field the controller blames, so the user can correct it and submit again
// with a new check code.
void RegisterSheet::onRegFailed(const QString& message)
{
    m_registerAgreeButton->setEnabled(true);
    // The server used the code up.
    m_checkCodeFrame->onGetCheckCodeClicked();
    QLineEdit* focus = emailEdit();
    VokSessionController* account = VokSessionController::instance();
    // The two local constants share this switch with the controller's enumerators, so their values
    // must stay distinct from those or the switch will not compile.
    switch (account->errorKind()) {
    case VokSessionController::UserNameRefused:
        focus = nickNameEdit();
        break;
    case PasswordRefused:
        focus = passwordEdit();
        break;
    case CheckCodeRefused:
        focus = checkCodeEdit();
        break;
    // A field name other than the two compared here leaves the focus on the e-mail.
    case VokSessionController::FieldRefused:
        if (account->refusedField() == QLatin1String(PasswordField))
            focus = passwordEdit();
        else if (account->refusedField() == QLatin1String(CheckCodeField))
            focus = checkCodeEdit();
        break;
    default:
        break;
    }
    showMessage(message, focus);
}

// The address is read from the field when the signal is emitted, so clearInputs() has to come
// last; clearing first would send an empty e-mail.
void RegisterSheet::onRegSucceed()
{
    m_registerAgreeButton->setEnabled(true);
    userHide();
    emit regSucceed(emailEdit()->text());
    clearInputs();
}

// The state is 0 for an unchecked box, and any other value switches the field on. Switching off
// keeps the typed code.
void RegisterSheet::onInviation(int state)
{
    invitationEdit()->setEnabled(state != 0);
    m_invitationLineEdit->setEnabled(state != 0);
    m_invitationFrame->setProperty("register_input_disable", state == 0);
    // Qt style sheets do not re-evaluate property selectors by themselves, so the new value shows
    // only after the frame is polished again.
    Vok::repolish(m_invitationFrame);
}

// The Japanese edition asks for the license page inside the program through viewLicense(); other
// editions open the agreement on the product site.
void RegisterSheet::onOpenClause()
{
    if (AppPref::instance()->isJapaneseEdition()) {
        emit viewLicense();
        return;
    }
    Vok::openOutside(QUrl(AppPref::instance()->productSiteUrl() + QLatin1String(AgreementPage)));
}

// Marks the row around a field as focused or not for the style sheet. For the check code that is
// the field's direct parent; for the other fields it is one level further up, since their line
// edit sits inside a TovLineEdit.
void RegisterSheet::onEditClicked(QLineEdit* edit, bool focused)
{
    QWidget* row = edit->parentWidget();
    if (row && row != checkCodeEdit()->parentWidget())
        row = row->parentWidget();
    if (!row)
        return;
    row->setProperty("register_input", focused);
    Vok::repolish(row);
}

// Watches the fields the constructor registered and only observes focus changes: the event still
// goes to the base class, so the field handles it normally.
bool RegisterSheet::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        onEditClicked(edit, event->type() == QEvent::FocusIn);
    return WebBottomBarSheet::eventFilter(watched, event);
}
