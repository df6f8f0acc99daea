/*
 * Runs the sign-in page: it takes the e-mail address, the password and, when asked for, a check
 * code, and hands them to the session controller. reset() readies the page; onLoginButtonClicked()
 * checks the inputs, locks them and starts the login. A refusal arrives in onLoginFailed(), which
 * unlocks them and may bring up the check-code row; onLoginSucceed() unlocks them too and normally
 * hides the page. The rows for the server and the check code are made only on need, so their
 * pointers can be null. The chosen server and the auto-login choice are kept in AppPref.
 */
#include "loginsheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "apppref.h"
#include "checkcodewidget.h"
#include "tovlineedit.h"
#include "tovmessagebox.h"
#include "tovskin.h"
#include "vokcombobox.h"
#include "vokpackdialog.h"
#include "vokpackfiles.h"
#include "vokserverlist.h"
#include "voksessioncontroller.h"
#include "vokwidgetutils.h"

namespace {

constexpr int MaxPasswordLength = 16;
constexpr int RegSucceedDelayMs = 100;
constexpr int DictPackDelayMs = 50;
constexpr int InitFocusDelayMs = 1000;
// The banner's page on the product web site; the Japanese edition has its own.
const char* const BannerPage = "software";
// Appended to the product site's address without a separator, so that address has to end with a
// slash.
const char* const JapaneseBannerPage = "software/ja";

// Looks the text up in the context "loginsheet", in lower case, whereas tr() in this class uses
// "LoginSheet". The callers wrap their literals in QT_TRANSLATE_NOOP with the same lower-case
// context, so that the translation tools find them.
QString formText(const char* text)
{
    return QCoreApplication::translate("loginsheet", text);
}

// The "Register" link in a colour of the skin's (empty: its own).
QString registerText(const QString& color)
{
    // The replacement searches the translated text for exactly this colour, in either case: with
    // "#ffffff" the link's style becomes color:#ffffff. A translation that names another colour
    // keeps it, and an invalid colour name changes nothing.
    static const QLatin1String OwnColor("#d05f26");
    QString text = formText(QT_TRANSLATE_NOOP("loginsheet", "<a href=\"#\" style=\"color:#d05f26\">Register<a/>"));
    if (!color.isEmpty() && QColor::isValidColor(color))
        text.replace(OwnColor, color, Qt::CaseInsensitive);
    return text;
}

// The object name is what a style sheet's "#name" selector matches, so renaming a widget can cost
// it its look.
QLabel* label(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* widget = new QLabel(text, parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* widget = new QPushButton(text, parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// The starter holds a QPointer rather than a plain pointer: called after the dialog was deleted,
// it does nothing. This default factory makes the same dialog whatever the pack.
LoginSheet::PackDialog LoginSheet::makePackDialog(int packId)
{
    Q_UNUSED(packId);
    QPointer<VokPackDialog> dialog = new VokPackDialog;
    return PackDialog{dialog.data(), [dialog] {
                          if (dialog)
                              dialog->start();
                      }};
}

// A caller may pass its own factory for the pack dialog; an empty one falls back to
// makePackDialog().
LoginSheet::LoginSheet(QWidget* parent, PackDialogFactory packDialogs)
    : WebBottomBarSheet(parent)
    , m_packDialogs(packDialogs ? std::move(packDialogs) : &LoginSheet::makePackDialog)
{
    setObjectName(QStringLiteral("LoginSheet"));
    setTitle(tr("Login"));
    setTopbarVisible(false);
    setToolbarVisible(false);
    setBackButtonVisible(false);
    // Comes before everything below, which fills, watches and connects the widgets made here;
    // buildServerList() also needs m_rows from it.
    buildForm();

    AppPref* pref = AppPref::instance();
    m_nameLabel->setText(pref->appName());
    m_passwordLineEdit->lineEdit()->setEchoMode(QLineEdit::Password);
    m_passwordLineEdit->lineEdit()->setMaxLength(MaxPasswordLength);
    buildServerList();

    for (QObject* watched :
         std::initializer_list<QObject*>{emailEdit(), passwordEdit(), m_autoLogin, m_learnBannerAd})
        watched->installEventFilter(this);
    // Set before stateChanged is connected, so loading the stored choice does not write it back.
    m_autoLogin->setChecked(pref->autoLogin());
    // Only the exact text "false" takes the help button away; a missing setting reads as an empty
    // string and keeps it.
    if (pref->settingsFileValue(QStringLiteral("quickstarted")).toString() != QLatin1String("false"))
        connect(m_helpButton, &QPushButton::clicked, this, &LoginSheet::onQuickStarted);
    else
        m_helpButton->hide();

    connect(m_registerNow, &QLabel::linkActivated, this, &LoginSheet::registerClicked);
    connect(m_getPassword, &QPushButton::clicked, this, &LoginSheet::getBackPassword);
    connect(m_login, &QPushButton::clicked, this, &LoginSheet::onLoginButtonClicked);
    connect(m_visitorsButton, &QPushButton::clicked, this, &LoginSheet::onVisitorButtonClicked);
    for (QLineEdit* edit : {emailEdit(), passwordEdit()})
        connect(edit, &QLineEdit::returnPressed, this, &LoginSheet::onEntered);
    connect(emailEdit(), &QLineEdit::textChanged, this, &LoginSheet::onEmailEditChanged);
    connect(passwordEdit(), &QLineEdit::textChanged, this, &LoginSheet::onPasswordEditChanged);
    // The two signals differ: stateChanged also comes when code ticks the box and saves the
    // choice, while clicked comes from the user alone and marks the box as touched.
    connect(m_autoLogin, &QCheckBox::stateChanged, this, &LoginSheet::onAutoLoginChanged);
    connect(m_autoLogin, &QCheckBox::clicked, this, &LoginSheet::onAutoLoginToggled);
    connect(VokSessionController::instance(), &VokSessionController::loginFailed, this, &LoginSheet::onLoginFailed);
}

// The layout must already belong to a widget, which becomes the row's parent. The row comes back
// with an empty horizontal layout for the caller to fill.
QFrame* LoginSheet::addRow(QLayout* layout, const char* name)
{
    auto* row = new QFrame(layout->parentWidget());
    row->setObjectName(QLatin1String(name));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(6);
    layout->addWidget(row);
    return row;
}

void LoginSheet::buildForm()
{
    auto* form = new QFrame(centerParent());
    form->setObjectName(QStringLiteral("loginForm"));
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QFrame(form);
    inner->setObjectName(QStringLiteral("loginFormInner"));
    formLayout->addWidget(inner, 1, Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(inner);
    layout->setSpacing(8);

    QFrame* header = addRow(layout, "loginHeaderFrame");
    m_logoLabel = label(header, "logoLabel");
    m_logoLabel->setPixmap(QIcon(TovSkin::skinDir() + QStringLiteral("/appicon.png")).pixmap(QSize(24, 24)));
    m_nameLabel = label(header, "nameLabel");
    header->layout()->addWidget(m_logoLabel);
    header->layout()->addWidget(m_nameLabel);
    static_cast<QHBoxLayout*>(header->layout())->addStretch();
    m_registerNow = label(header, "registerNow", registerText(m_registerColor));
    m_registerNow->setTextFormat(Qt::RichText);
    header->layout()->addWidget(m_registerNow);

    // Kept for the rows that are inserted later: the servers at index 1, the check code right
    // after the password.
    m_rows = layout;

    m_loginEmailFrame = addRow(layout, "loginEmailFrame");
    m_loginEmailFrame->setProperty("login_input", false);
    QLabel* emailLabel = label(m_loginEmailFrame, "emailLabel");
    emailLabel->setToolTip(formText(QT_TRANSLATE_NOOP("loginsheet", "Email")));
    m_emailLineEdit = new TovLineEdit(m_loginEmailFrame);
    m_emailLineEdit->setObjectName(QStringLiteral("emailLineEdit"));
    m_emailLineEdit->lineEdit()->setPlaceholderText(formText(QT_TRANSLATE_NOOP("loginsheet", "Email")));
    m_loginEmailFrame->layout()->addWidget(emailLabel);
    // The label holds no text and the skins draw no picture in it: shown, it
    // would push the field in from the form's edge, where the logo, the tick
    // box and the buttons start.
    emailLabel->hide();
    m_loginEmailFrame->layout()->addWidget(m_emailLineEdit);

    m_loginPasswordFrame = addRow(layout, "loginPasswordFrame");
    // setCheckCodeVisible() compares with this value to tell whether the row needs polishing
    // again.
    m_loginPasswordFrame->setProperty("show_code", false);
    m_passwordTitleFrame = new QFrame(m_loginPasswordFrame);
    m_passwordTitleFrame->setObjectName(QStringLiteral("passwordTitleFrame"));
    auto* titleLayout = new QHBoxLayout(m_passwordTitleFrame);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    QLabel* passwordLabel = label(m_passwordTitleFrame, "passwordLabel");
    passwordLabel->setToolTip(formText(QT_TRANSLATE_NOOP("loginsheet", "Password")));
    titleLayout->addWidget(passwordLabel);
    m_passwordLineEdit = new TovLineEdit(m_loginPasswordFrame);
    m_passwordLineEdit->setObjectName(QStringLiteral("passwordLineEdit"));
    m_passwordLineEdit->lineEdit()->setPlaceholderText(formText(QT_TRANSLATE_NOOP("loginsheet", "Password")));
    m_loginPasswordFrame->layout()->addWidget(m_passwordTitleFrame);
    m_passwordTitleFrame->hide();
    m_loginPasswordFrame->layout()->addWidget(m_passwordLineEdit);

    QFrame* options = addRow(layout, "loginOptionsFrame");
    m_autoLogin = new QCheckBox(formText(QT_TRANSLATE_NOOP("loginsheet", "Auto Login")), options);
    m_autoLogin->setObjectName(QStringLiteral("autoLogin"));
    m_autoLogin->setFocusPolicy(Qt::StrongFocus);
    m_getPassword = button(options, "getPassword", formText(QT_TRANSLATE_NOOP("loginsheet", "Get the password back")));
    // Without a focus policy a click here leaves the caret in the field, and Tab passes the button
    // by.
    m_getPassword->setFocusPolicy(Qt::NoFocus);
    m_getPassword->setCursor(Qt::PointingHandCursor);
    options->layout()->addWidget(m_autoLogin);
    static_cast<QHBoxLayout*>(options->layout())->addStretch();
    options->layout()->addWidget(m_getPassword);

    m_login = button(inner, "login", formText(QT_TRANSLATE_NOOP("loginsheet", "Login")));
    layout->addWidget(m_login);
    m_visitorsButton = button(inner, "visitorsButton", formText(QT_TRANSLATE_NOOP("loginsheet", "Visitor Login")));
    m_visitorsButton->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_visitorsButton);

    QFrame* more = addRow(layout, "loginMoreFrame");
    static_cast<QHBoxLayout*>(more->layout())->addStretch();
    m_helpButton = button(more, "helpButton", formText(QT_TRANSLATE_NOOP("loginsheet", "Help")));
    m_helpButton->setFocusPolicy(Qt::NoFocus);
    m_helpButton->setCursor(Qt::PointingHandCursor);
    more->layout()->addWidget(m_helpButton);

    m_learnBannerAd = label(inner, "learnBannerAd");
    m_learnBannerAd->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_learnBannerAd);
    layout->addStretch(1);
    addCenterWidget(form);

    // Tab runs from the address to the password, the tick box and the Login button.
    // makeCheckCodeRow() later puts the code's field between the password and the tick box.
    setTabOrder(emailEdit(), passwordEdit());
    setTabOrder(passwordEdit(), m_autoLogin);
    setTabOrder(m_autoLogin, m_login);
}

void LoginSheet::makeCheckCodeRow()
{
    // Under the password row, hidden until a refused login asks for it.
    m_checkCodeFrame = new CheckCodeWidget(m_rows->parentWidget());
    m_checkCodeFrame->setObjectName(QStringLiteral("checkCodeFrame"));
    m_checkCodeFrame->hide();
    // Takes over the state that setInputsEnabled() gave the address field, so a row made during a
    // sign-in starts locked like the others. The attribute tells an explicit disabling from one
    // inherited from a disabled parent, which isEnabled() would mix up.
    m_checkCodeFrame->setEnabled(!m_emailLineEdit->testAttribute(Qt::WA_ForceDisabled));
    // The place is looked up because the server row may be there or not: the password row is at
    // index 2 without it and at 3 with it, so this row lands at 3 or 4.
    m_rows->insertWidget(m_rows->indexOf(m_loginPasswordFrame) + 1, m_checkCodeFrame);
    if (AppPref::instance()->isJapaneseEdition())
        m_checkCodeFrame->titleLabel()->setText(tr("Check Code"));
    QLineEdit* edit = m_checkCodeFrame->checkCodeWidget();
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::returnPressed, this, &LoginSheet::onEntered);
    connect(edit, &QLineEdit::textChanged, this, &LoginSheet::onCheckCodeEditChanged);
    setTabOrder(passwordEdit(), edit);
    setTabOrder(edit, m_autoLogin);
}

// Makes the row on first use, even though it is const. Code that only wants to know whether a code
// is asked for should call checkCodeShown(), which makes nothing.
CheckCodeWidget* LoginSheet::checkCodeFrame() const
{
    if (!m_checkCodeFrame)
        const_cast<LoginSheet*>(this)->makeCheckCodeRow();
    return m_checkCodeFrame;
}

// Also false while the page itself is hidden, as isVisible() takes the parents into account.
bool LoginSheet::checkCodeShown() const
{
    return m_checkCodeFrame && m_checkCodeFrame->isVisible();
}

void LoginSheet::buildServerRow()
{
    m_serversFrame = new QFrame(m_rows->parentWidget());
    m_serversFrame->setObjectName(QStringLiteral("serversFrame"));
    auto* rowLayout = new QHBoxLayout(m_serversFrame);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(6);
    rowLayout->addWidget(label(m_serversFrame, "serversLabel", formText(QT_TRANSLATE_NOOP("loginsheet", "Servers"))));
    m_servers = new VokComboBox(m_serversFrame);
    m_servers->setObjectName(QStringLiteral("servers"));
    rowLayout->addWidget(m_servers);
    rowLayout->setStretch(1, 1);
    // Under the header, the form's first row.
    m_rows->insertWidget(1, m_serversFrame);
}

// Finds the stored server in the list, or settles on the first one, and offers a choice where
// there is one to make.
void LoginSheet::buildServerList()
{
    const QList<VokServerList::Server> servers = VokServerList::read(AppPref::instance()->rootDir());
    AppPref* pref = AppPref::instance();
    // Stays -1 when no entry has the stored address; the loop stops at the first match, so of two
    // entries with the same address the earlier one is chosen.
    int chosen = -1;
    for (int i = 0; i < servers.size() && chosen < 0; ++i) {
        if (servers.at(i).url == pref->serverDomain())
            chosen = i;
    }
    if (chosen < 0 && !servers.isEmpty()) {
        // A server the lists no longer name is not kept.
        chosen = 0;
        // Stored even if no row is made afterwards, so that a list with one server still replaces
        // an address that has left it.
        pref->setServerDomain(servers.first().url);
        pref->setServerName(servers.first().name);
    }
    // A single server leaves nothing to choose: its row is not made at all
    // (styling a combo box, even a hidden one, costs the first page more
    // than any other row).
    if (servers.size() == 1)
        return;
    buildServerRow();
    for (const VokServerList::Server& server : servers) {
        // The box shows the translated name, but its data carries the address at 0 and the
        // untranslated name at 1, the places onDomainChanged() reads them from.
        m_servers->addItem(QCoreApplication::translate("LoginSheet", server.name.toUtf8().constData()),
                           QStringList{server.url, server.name});
    }
    // Connected after the filling, so that an index change caused by adding the items is not taken
    // for the user's choice. Selecting the chosen entry below can only store that same server
    // again.
    connect(m_servers, QOverload<int>::of(&VokComboBox::currentIndexChanged), this, &LoginSheet::onDomainChanged);
    if (chosen >= 0)
        m_servers->setCurrentIndex(chosen);
}

QLineEdit* LoginSheet::emailEdit() const
{
    return m_emailLineEdit->lineEdit();
}

QLineEdit* LoginSheet::passwordEdit() const
{
    return m_passwordLineEdit->lineEdit();
}

QLineEdit* LoginSheet::checkCodeEdit() const
{
    return checkCodeFrame()->checkCodeWidget();
}

// Readies the page for a new sign-in. An address passed in wins; otherwise the field shows the
// stored address of the current user, or nothing if that was the visitor.
void LoginSheet::reset(const QString& email, bool afterRegistration)
{
    passwordEdit()->clear();
    setEnabled(true);
    // Keeps onEmailEditChanged() from ticking auto-login when the address is emptied here by code.
    // It has to be taken back right after the text is set, or the user's own clearing would go
    // unnoticed too.
    setProperty("starting", true);
    AppPref* pref = AppPref::instance();
    if (!email.isEmpty())
        emailEdit()->setText(email);
    else if (pref->currentUserId() == AppPref::visitorUserId())
        emailEdit()->clear();
    else
        emailEdit()->setText(pref->currentUserEmail());
    setProperty("starting", false);
    // The first field still to be filled in: with a known address the user can type the password
    // at once.
    QLineEdit* focus = emailEdit()->text().isEmpty() ? emailEdit() : passwordEdit();
    setCheckCodeVisible(false);
    // After a registration the page only announces the mail: the logout, the pack dialog and the
    // timed focus below are left out, and the password field gets the focus when the message is
    // clicked.
    if (afterRegistration) {
        QTimer::singleShot(RegSucceedDelayMs, this, &LoginSheet::onRegSucceed);
        return;
    }
    VokSessionController::instance()->logout();
    focus->setFocus();
    // With this customize code initFocus() is not scheduled; the pack dialog comes up instead,
    // provided the pack has no database path yet.
    if (pref->customizeCode() == QLatin1String("360")) {
        if (!VokPackFiles::hasDatabasePath(DictPackId))
            QTimer::singleShot(DictPackDelayMs, this, &LoginSheet::downloadDictPack);
        return;
    }
    // The sheet is the timer's context, so nothing is called if it is destroyed within the second.
    QTimer::singleShot(InitFocusDelayMs, this, &LoginSheet::initFocus);
}

void LoginSheet::initFocus()
{
    // A click into the field puts the caret there, even before the window
    // was ever activated.
    QLineEdit* target = emailEdit()->hasFocus() ? emailEdit() : passwordEdit();
    // The event has to be made with new, because the queue takes ownership and deletes it after
    // delivery.
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
}

// The dialog is made once and shown again on later calls. A factory may return none, in which case
// nothing is shown.
void LoginSheet::downloadDictPack()
{
    if (!m_packDialog.dialog) {
        m_packDialog = m_packDialogs(DictPackId);
        if (!m_packDialog.dialog)
            return;
        // Queued, so that the focus moves only after the dialog has finished handling its own
        // closing.
        connect(m_packDialog.dialog, &QDialog::finished, emailEdit(), qOverload<>(&QWidget::setFocus),
                Qt::QueuedConnection);
    }
    m_packDialog.dialog->showDialog();
    // The starter is optional, and runs when the dialog is already on screen.
    if (m_packDialog.start)
        m_packDialog.start();
}

void LoginSheet::onRegSucceed()
{
    TovMessageBox* box = TovMessageBox::information(tr("The Email of register-confirm has been Send"), QString());
    connect(box, &TovMessageBox::clicked, this, &LoginSheet::onMsgClicked);
    connect(box, &TovMessageBox::clicked, passwordEdit(), qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
}

// All checks come before the inputs are locked, so an early return leaves the form usable. The
// code is read only from a shown row, since checkCodeEdit() would otherwise make one just to find
// it empty.
void LoginSheet::onLoginButtonClicked()
{
    const QString email = emailEdit()->text();
    const QString password = passwordEdit()->text();
    // An invisible row's text is never sent.
    const QString checkCode = checkCodeShown() ? checkCodeEdit()->text() : QString();
    const bool autoLogin = m_autoLogin->checkState() == Qt::Checked;
    // A click on Login with a field left empty says which, rather than
    // leaving the user to guess why nothing happens.
    if (email.isEmpty()) {
        askFor(tr("Please input your e-mail address."), emailEdit());
        return;
    }
    if (password.isEmpty()) {
        askFor(tr("Please input your password."), passwordEdit());
        return;
    }
    if (checkCodeShown() && checkCode.isEmpty()) {
        askFor(QCoreApplication::translate("RegisterSheet", "Please Input Check Code"), checkCodeEdit());
        return;
    }
    // Locked before the call, not after it: a failure reported while login() still runs unlocks
    // the inputs, and locking them afterwards would leave the page stuck. A false return unlocks
    // them here.
    setInputsEnabled(false);
    if (!VokSessionController::instance()->login(email, password, checkCode, autoLogin))
        setInputsEnabled(true);
}

void LoginSheet::askFor(const QString& text, QLineEdit* field)
{
    TovMessageBox* box = TovMessageBox::information(text, QString());
    connect(box, &TovMessageBox::clicked, this, &LoginSheet::onMsgClicked);
    field->setFocus();
    // The box takes the focus while it is up.
    connect(box, &TovMessageBox::clicked, field, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
}

void LoginSheet::setInputsEnabled(bool enabled)
{
    // A sign-in under way takes the inputs and with them the keyboard: the
    // field the user typed in has it again when they come back (the box
    // of a failed sign-in gives it back there too).
    if (!enabled) {
        // Read before the fields are disabled, because a disabled widget loses the focus. Only a
        // widget inside this page is remembered.
        QWidget* focus = focusWidget();
        m_focusBeforeSignIn = focus && isAncestorOf(focus) ? focus : nullptr;
    }
    // The box is null when a single server left nothing to choose.
    if (m_servers && m_servers->count() > 1)
        m_servers->setEnabled(enabled);
    m_passwordLineEdit->setEnabled(enabled);
    m_emailLineEdit->setEnabled(enabled);
    if (m_checkCodeFrame)
        m_checkCodeFrame->setEnabled(enabled);
    m_visitorsButton->setEnabled(enabled);
    m_registerNow->setEnabled(enabled);
    m_login->setEnabled(enabled);
    if (enabled && m_focusBeforeSignIn) {
        // Given back once and then forgotten, so that a second unlocking, as after an ordinary
        // success, does not pull the focus away from where the user has gone since.
        m_focusBeforeSignIn->setFocus(Qt::OtherFocusReason);
        m_focusBeforeSignIn = nullptr;
    }
}

// Hiding a row that was not made yet does not make it; showing does, so m_checkCodeFrame is set
// wherever show is true.
void LoginSheet::setCheckCodeVisible(bool show)
{
    if (show || m_checkCodeFrame)
        checkCodeFrame()->setVisible(show);
    // The frames are polished anew only when the property their look may
    // follow changes: the reset of every start leaves it as it was.
    if (m_loginPasswordFrame->property("show_code").toBool() != show) {
        m_loginPasswordFrame->setProperty("show_code", show);
        Vok::repolish(m_passwordTitleFrame);
        Vok::repolish(m_loginPasswordFrame);
    }
    // Runs even if the row was already up: each demand for a code empties the field and fetches a
    // new picture.
    if (show)
        m_checkCodeFrame->onGetCheckCodeClicked();
}

// Return in a field moves silently to the first empty one, while a click on Login names the
// missing input in a box. With all filled, both take the same way.
void LoginSheet::onEntered()
{
    for (QLineEdit* edit : {emailEdit(), passwordEdit()}) {
        if (edit->text().isEmpty()) {
            edit->setFocus();
            return;
        }
    }
    if (checkCodeShown() && checkCodeEdit()->text().isEmpty()) {
        checkCodeEdit()->setFocus();
        return;
    }
    onLoginButtonClicked();
}

void LoginSheet::onEmailEditChanged()
{
    // Clearing the address brings the choice back, until the user has
    // clicked the box once.
    if (!property("starting").toBool() && !m_autoLoginTouched && emailEdit()->text().isEmpty())
        m_autoLogin->setChecked(true);
}

void LoginSheet::onPasswordEditChanged()
{ }

void LoginSheet::onCheckCodeEditChanged()
{ }

// Saves at once, whether the user clicked or onEmailEditChanged() ticked the box.
void LoginSheet::onAutoLoginChanged(int state)
{
    AppPref::instance()->setAutoLogin(state == Qt::Checked);
}

void LoginSheet::onAutoLoginToggled(bool /*checked*/)
{
    m_autoLoginTouched = true;
}

void LoginSheet::onDomainChanged(int index)
{
    // An index without data, such as -1 for no selection, gives an empty list here and leaves the
    // stored server alone.
    const QStringList server = m_servers->itemData(index).toStringList();
    if (server.size() < 2)
        return;
    AppPref* pref = AppPref::instance();
    pref->setServerName(server.at(1));
    pref->setServerDomain(server.at(0));
}

void LoginSheet::onVisitorButtonClicked()
{
    if (!isVisible())
        return;
    VokSessionController::instance()->visitorLogin();
    userHide();
}

void LoginSheet::onQuickStarted()
{
    emit loadHtmlFile(QStringLiteral("quick_help/quick.html"), formText(QT_TRANSLATE_NOOP("loginsheet", "Help")));
}

void LoginSheet::onLoginFailed(const QString& message)
{
    // The controller is shared, so a failure can be reported while this page is hidden; it then
    // gets no box from here.
    if (!isVisible())
        return;
    setInputsEnabled(true);
    if (VokSessionController::instance()->errorKind() == VokSessionController::CheckCodeRequired)
        setCheckCodeVisible(true);
    tellLoginFailed(message);
}

// One failure box at a time: while the last one does not have its "notified" property set, a
// further message is dropped. If two failures follow each other closely, the user sees the first
// text only.
void LoginSheet::tellLoginFailed(const QString& text, bool wordWrap)
{
    if (m_failureBox && !m_failureBox->property("notified").toBool())
        return;
    TovMessageBox* box = TovMessageBox::information(text, QString(), wordWrap);
    box->setObjectName(QStringLiteral("notifyLast"));
    connect(box, &TovMessageBox::clicked, this, &LoginSheet::onMsgClicked);
    m_failureBox = box;
}

void LoginSheet::onLoginSucceed()
{
    if (isVisible()) {
        // Unlocked before the page is hidden, so that it is usable when it is shown again.
        setInputsEnabled(true);
        setCheckCodeVisible(false);
        // The login went through on local data alone, so the user decides. No is the default and
        // keeps the page open for another try; Yes hides it like an ordinary success.
        if (VokSessionController::instance()->loginState() == VokSessionController::LocalData) {
            TovMessageBox* box =
                TovMessageBox::question(tr("Can't login server, continue offline?"), QString(),
                                        QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::No);
            const bool offline = box->execResult() == QDialogButtonBox::Yes;
            // No clicked handler is connected to this box, so it is closed and deleted by hand.
            box->close();
            box->deleteLater();
            if (offline)
                userHide();
        } else {
            userHide();
        }
    }
    // Reached for a hidden page and after a No as well. The mark is written only if it is set: 1
    // becomes 0, and 0 costs no write.
    AppPref* pref = AppPref::instance();
    // The next start may log in by itself again.
    if (pref->value(QStringLiteral("logout")).toInt() != 0)
        pref->setValue(QStringLiteral("logout"), 0);
}

// Return on the tick box acts as in the text fields, since a check box has no returnPressed
// signal. Both cases still pass the event on to the base class, as do the events of the watched
// fields.
bool LoginSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_learnBannerAd && event->type() == QEvent::MouseButtonPress) {
        AppPref* pref = AppPref::instance();
        const QLatin1String page(pref->isJapaneseEdition() ? JapaneseBannerPage : BannerPage);
        Vok::openOutside(QUrl(pref->productSiteUrl() + page));
    } else if (watched == m_autoLogin && event->type() == QEvent::KeyPress
               && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
        onEntered();
    }
    return WebBottomBarSheet::eventFilter(watched, event);
}

// The text is built anew from the translation, so a second colour replaces the original one and
// not the last one set; an empty colour restores it. Called before the label exists, the colour is
// only remembered, and buildForm() uses it.
void LoginSheet::setRegisterColor(const QString& color)
{
    m_registerColor = color;
    if (m_registerNow)
        m_registerNow->setText(registerText(color));
}
