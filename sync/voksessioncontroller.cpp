/*
 * Runs the login and the account pages' requests over one session, one at a time: m_action names
 * the request in flight and decides how its reply is read. A login posts the credentials, then
 * asks for the user information, which selects and fills the account's database; without a usable
 * answer it falls back on the password saved on this computer and starts a probe for the server.
 * Account requests replace one another, but wait in a single place while a login or logout runs.
 * Both answers of the session end in scheduleWaitingRequest(), which lets the waiting one go.
 */
#include "voksessioncontroller.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QTimer>
#include <QUrl>

#include "apppref.h"
#include "userpassworddialog.h"
#include "vokclock.h"
#include "vokdatabase.h"
#include "vokdatasyncbase.h"
#include "vokdatautils.h"
#include "vokdownloadqueue.h"
#include "voklog.h"
#include "voknetcheckerthread.h"
#include "vokreplycheck.h"
#include "voksession.h"
#include "vokstorespace.h"
#include "vokuserprefs.h"
#include "vokusers.h"
#include "vokutils.h"

namespace {

// A static inside the function, shared by all callers. While it is empty,
// onAuthenticationRequired() asks the user with a dialog.
VokSessionController::CredentialsProvider& credentialsProvider()
{
    static VokSessionController::CredentialsProvider provider;
    return provider;
}

// The second connection on which an offline login looks an e-mail up in
// the user files, read-only, so the open user database stays as it is.
const char* const LookupConnection = "legency_user_db";

// For bodies put together by hand: "a&b" becomes "a%26b", so a value cannot break into two fields.
QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// "appId=..&appPlatform=..&appVersion=.." of the account requests.
QMap<QString, QString> appFields(const QString& form)
{
    AppPref* pref = AppPref::instance();
    return {{form + "[appKey]", pref->appKey()},
            {form + "[appPlatform]", Vok::platformName()},
            {form + "[appVersion]", pref->appVersion()},
            {QStringLiteral("yt0"), QString()}};
}

} // namespace

VokSessionController::VokSessionController()
    : m_session(new VokSession(this))
{
    connect(m_session, &VokSession::getSucceed, this, &VokSessionController::onGetDataSucceed);
    connect(m_session, &VokSession::getFailed, this, &VokSessionController::onGetDataFailed);
    // The handler answers through its two reference arguments, so it must have finished before the
    // signal returns to the session; a queued call would come too late.
    connect(m_session, &VokSession::authenticationRequired, this, &VokSessionController::onAuthenticationRequired,
            Qt::DirectConnection);
    connectDownloadQueue();
}

VokSessionController::~VokSessionController()
{
    // The probe holds the address of the login state.
    VokNetCheckerThread::destroyInstance();
}

void VokSessionController::setCredentialsProvider(CredentialsProvider provider)
{
    credentialsProvider() = std::move(provider);
}

bool VokSessionController::isVisitor()
{
    return AppPref::instance()->currentUserId() == AppPref::visitorUserId();
}

QString VokSessionController::checkCodeImagePath() const
{
    return AppPref::instance()->tempDir() + QStringLiteral("/captcha.png");
}

// True for the requests of the account pages, which may be cut off or replaced by a newer one.
// Login, user information and logout are left out: a new account request has to wait for them.
bool VokSessionController::isAccountAction(int action)
{
    return action != NoAction && action != LoginAction && action != UserInfoAction && action != LogoutAction;
}

// Ends an account request in flight and tells its page; a login or logout is left running.
// m_action is cleared before the signal, so a receiver that starts its next request at once finds
// the controller idle.
void VokSessionController::cutAccountRequest()
{
    if (!isAccountAction(m_action))
        return;
    const Action cut = static_cast<Action>(m_action);
    m_session->abort();
    m_action = NoAction;
    endWithoutAnswer(cut);
}

// Sends the failure signal a page is waiting for when its request gets no reply. Login, user
// information, logout and NoAction send nothing here, so callers may pass whatever action they
// hold.
void VokSessionController::endWithoutAnswer(Action action)
{
    switch (action) {
    case RegisterAction:
        emit regFailed(tr("Network Error"));
        return;
    case CheckCodeAddressAction:
    case CheckCodeImageAction:
        emit getCheckCodeFailed();
        return;
    case CommentAction:
        emit commentsFailed(0, QString());
        return;
    case AskForRecoverPasswordAction:
    case RecoverPasswordAction:
    case ChangePasswordAction:
        // -100 is also what readReply() gives for an unusable reply, so the pages see one code for
        // both.
        finishPasswordForm(action, -100, tr("Network Error"));
        return;
    default:
        return;
    }
}

// True means sent or put in the waiting place; a request that waits and then cannot start reports
// by its failure signal. False means it could not be sent now, and no signal follows for it.
bool VokSessionController::startAccountRequest(Action action, const std::function<bool()>& send)
{
    // There is one waiting place, and the newest request gets it: if a password change and then a
    // comment arrive during a login, the password change ends with its failure signal and the
    // comment is sent after the login.
    if (m_action != NoAction && !isAccountAction(m_action)) {
        // The login (or logout) goes on; this request follows it.
        const Action replaced = m_waitingAction;
        m_waitingAction = action;
        m_waitingSend = send;
        if (replaced != NoAction)
            endWithoutAnswer(replaced);
        return true;
    }
    // A check code takes two requests, address and picture. Asking again during the picture step
    // therefore counts as the same request, though the actions differ.
    const bool checkCodes =
        (m_action == CheckCodeAddressAction || m_action == CheckCodeImageAction) && action == CheckCodeAddressAction;
    if (m_action == action || checkCodes) {
        // The page asked again: its new request stands for the old one.
        m_session->abort();
        m_action = NoAction;
    }
    // Does nothing after the branch above, which has cleared m_action without a signal. A
    // different account request in flight is ended here with its failure signal.
    cutAccountRequest();
    m_action = action;
    if (send())
        return true;
    m_action = NoAction;
    return false;
}

// Another request may have started between the scheduling and this call. The waiting one then
// stays in its place, and the end of that request schedules it again.
void VokSessionController::startWaitingRequest()
{
    if (m_waitingAction == NoAction || m_action != NoAction)
        return;
    const Action action = m_waitingAction;
    const std::function<bool()> send = m_waitingSend;
    // The place is emptied before sending, so it is free for a newer request.
    m_waitingAction = NoAction;
    m_waitingSend = nullptr;
    m_action = action;
    if (send())
        return;
    m_action = NoAction;
    // The caller was told true when the request began to wait, so only the signal can tell it of
    // the failure now.
    endWithoutAnswer(action);
}

void VokSessionController::scheduleWaitingRequest()
{
    // After the receivers of the signal that ended the request in flight.
    if (m_waitingAction != NoAction)
        QTimer::singleShot(0, this, [this] { startWaitingRequest(); });
}

// The lambda holds copies of the path and the fields, because it may run long after this call,
// once a login has ended.
bool VokSessionController::startPost(Action action, const QString& path, const QMap<QString, QString>& fields)
{
    return startAccountRequest(action, [this, path, fields] { return m_session->post(path, fields); });
}

void VokSessionController::logFailure(const QString& what, int status)
{
    VokLog::error(QStringLiteral("%1, %2=%3").arg(what, tr("statusCode")).arg(status));
}

// Starts a login and returns true when the request is on its way; the result comes by signal.
// False means that nothing was started and no login signal will follow.
bool VokSessionController::login(const QString& email, const QString& password, const QString& checkCode,
                                 bool autoLogin)
{
    Q_UNUSED(autoLogin)
    const int state = m_loginState;
    // The visitor also has the state LoggedIn, yet must be able to sign in, hence the check for
    // him. A user working on local data is not turned away either, so he can try the server again.
    // The state is read once, since the probe may change it in between.
    if (m_action == LoginAction || (!isVisitor() && (state == LoggingIn || state == LoggedIn)))
        return false;
    // Another request in flight would make the session refuse this one.
    cutAccountRequest();
    // What can still be in flight here is a logout or the request for the user information; it is
    // dropped without a signal, for the new login takes its place.
    if (m_action != NoAction)
        m_session->abort();
    m_action = LoginAction;
    m_loginState = LoggingIn;
    m_errorKind = NoError;
    m_refusedField.clear();
    // Kept for the later steps: onLogin() looks the account up by the e-mail, onGetUserInfo()
    // saves the password, and onLocalLogin() compares it with the saved one.
    m_email = email;
    m_password = password;
    QMap<QString, QString> fields = appFields(QStringLiteral("LoginForm"));
    fields.insert(QStringLiteral("LoginForm[email]"), email);
    fields.insert(QStringLiteral("LoginForm[password]"), password);
    if (!checkCode.isEmpty())
        fields.insert(QStringLiteral("LoginForm[verifycode]"), checkCode);
    if (!m_session->post(QStringLiteral("sync3/login"), fields)) {
        m_action = NoAction;
        m_loginState = LoggedOut;
        return false;
    }
    return true;
}

// Signs in with the saved account, or asks for a manual login when that cannot start. force passes
// over the settings but not over a missing e-mail or password.
void VokSessionController::autoLogin(bool force)
{
    AppPref* pref = AppPref::instance();
    const QString email = pref->currentUserEmail();
    const QString password = pref->savedPassword();
    bool started = false;
    // A forced login needs only a saved account; otherwise the settings
    // decide.
    if (!email.isEmpty() && !password.isEmpty() && (force || !asksForLogin())) {
        // Set before the request goes out, so that onNoAnswer() can keep a failed automatic login
        // out of the error log.
        m_autoLogin = true;
        started = login(email, password, QString(), true);
        m_autoLogin = started;
    }
    if (!started || loggedOutLastTime())
        emit needManualLogin();
}

bool VokSessionController::loggedOutLastTime()
{
    return AppPref::instance()->value(QStringLiteral("logout")).toInt() != 0;
}

bool VokSessionController::asksForLogin()
{
    // The one place that says when the settings allow an automatic login
    // (short of the saved password, which autoLogin() reads itself).
    const AppPref* pref = AppPref::instance();
    return pref->currentUserEmail().isEmpty() || !pref->autoLogin() || loggedOutLastTime();
}

// Needs no server: the visitor counts as logged in from here on, and receivers get the same signal
// as after a real login.
void VokSessionController::visitorLogin()
{
    AppPref::instance()->setCurrentUserId(AppPref::visitorUserId());
    m_loginState = LoggedIn;
    emit loginSucceed();
}

// A logged-in user is signed out at the server, and logoutSucceed() follows whether or not it
// answers. In the other states, or when the request cannot be sent, the state changes here at once
// and no logout signal is sent. For the visitor nothing happens.
void VokSessionController::logout()
{
    if (isVisitor())
        return;
    if (m_loginState == LoggedIn) {
        cutAccountRequest();
        if (m_action != NoAction)
            m_session->abort();
        m_action = LogoutAction;
        if (m_session->get(QStringLiteral("site/logout")))
            return;
        m_action = NoAction;
    } else if (isAccountAction(m_action)) {
        cutAccountRequest();
    } else if (m_action != NoAction) {
        m_session->abort();
        m_action = NoAction;
    }
    m_loginState = LoggedOut;
    // No reply is on its way that would start the waiting request, so it has to be scheduled here.
    scheduleWaitingRequest();
}

// Back to logged out and idle at once, without asking the server. Unlike logout(), it also gives
// up the waiting request.
void VokSessionController::reset()
{
    if (isAccountAction(m_action))
        cutAccountRequest();
    else if (m_action != NoAction)
        m_session->abort();
    m_loginState = LoggedOut;
    m_action = NoAction;
    m_errorKind = NoError;
    m_refusedField.clear();
    const Action waiting = m_waitingAction;
    m_waitingAction = NoAction;
    m_waitingSend = nullptr;
    // Last, when all the state is already reset, because receivers of the failure signal may call
    // back into the controller. With nothing waiting the action is NoAction and no signal goes
    // out.
    endWithoutAnswer(waiting);
}

bool VokSessionController::registerAccount(const QString& email, const QString& userName, const QString& password,
                                           const QString& checkCode, const QString& invitationCode)
{
    QMap<QString, QString> fields = appFields(QStringLiteral("RegForm"));
    fields.insert(QStringLiteral("RegForm[email]"), email);
    fields.insert(QStringLiteral("RegForm[username]"), userName);
    fields.insert(QStringLiteral("RegForm[password]"), password);
    // The server's form has a second password field; the caller hands over one password, so it is
    // sent twice.
    fields.insert(QStringLiteral("RegForm[password_confirm]"), password);
    fields.insert(QStringLiteral("RegForm[verifycode]"), checkCode);
    fields.insert(QStringLiteral("RegForm[invitation_code]"), invitationCode);
    // Cleared for this attempt: readReply() notes a refused field only while no other error is
    // set.
    m_errorKind = NoError;
    m_refusedField.clear();
    return startPost(RegisterAction, QStringLiteral("sync3/reg"), fields);
}

// Asks for the address of a new picture. onCheckCodeReply() then fetches that picture and saves it
// under checkCodeImagePath(), and only then does getCheckCodeSucceed() go out.
bool VokSessionController::getCheckCode()
{
    return startAccountRequest(CheckCodeAddressAction,
                               [this] { return m_session->get(QStringLiteral("sync3/captcha/refresh/1")); });
}

// fields goes into the body as it is, so it must already be percent-encoded "name=value" text
// joined by "&". The four values are filled in with one arg() call; one after another, a "%26"
// inside an encoded value could be taken for a place to fill.
bool VokSessionController::postComment(const QString& fields)
{
    AppPref* pref = AppPref::instance();
    const QString body = QStringLiteral("PostForm[appKey]=%1&PostForm[appPlatform]=%2&PostForm[appVersion]=%3&%4&yt0=")
                             .arg(encoded(pref->appKey()), encoded(Vok::platformName()), encoded(pref->appVersion()),
                                  fields);
    return startAccountRequest(CommentAction, [this, body] {
        return m_session->post(QStringLiteral("sync3/comments"), body.toUtf8(), false);
    });
}

bool VokSessionController::askForRecoverPassword(const QString& email, const QString& checkCode)
{
    const QMap<QString, QString> fields{{QStringLiteral("AskForRecoverPasswordForm[email]"), email},
                                        {QStringLiteral("AskForRecoverPasswordForm[verifycode]"), checkCode},
                                        {QStringLiteral("yt0"), QString()}};
    return startPost(AskForRecoverPasswordAction, QStringLiteral("sync3/askForRecoverPassword"), fields);
}

bool VokSessionController::recoverPassword(const QString& password, const QString& passwordConfirm,
                                           const QString& checkCode, const QString& ticket)
{
    const QMap<QString, QString> fields{{QStringLiteral("RecoverPasswordForm[password]"), password},
                                        {QStringLiteral("RecoverPasswordForm[password_confirm]"), passwordConfirm},
                                        {QStringLiteral("RecoverPasswordForm[verifycode]"), checkCode},
                                        {QStringLiteral("RecoverPasswordForm[ticket]"), ticket},
                                        {QStringLiteral("yt0"), QString()}};
    return startPost(RecoverPasswordAction, QStringLiteral("sync3/recoverPassword"), fields);
}

bool VokSessionController::changePassword(const QString& currentPassword, const QString& password,
                                          const QString& passwordConfirm)
{
    const QMap<QString, QString> fields{{QStringLiteral("ChangePasswordForm[currentPassword]"), currentPassword},
                                        {QStringLiteral("ChangePasswordForm[password]"), password},
                                        {QStringLiteral("ChangePasswordForm[password_confirm]"), passwordConfirm},
                                        {QStringLiteral("yt0"), QString()}};
    return startPost(ChangePasswordAction, QStringLiteral("sync3/changePassword"), fields);
}

// Called again before each download. Qt::UniqueConnection keeps the calls from adding up;
// otherwise one transfer would be reported several times.
void VokSessionController::connectDownloadQueue()
{
    // The queue reports every transfer, also those the media downloader
    // put there directly; a queue made anew is joined on the next download.
    VokDownloadQueue* queue = VokDownloadQueue::instance();
    connect(queue, &VokDownloadQueue::downloadFileSucceed, this, &VokSessionController::downloadFileSucceed,
            Qt::UniqueConnection);
    connect(queue, &VokDownloadQueue::downloadFileFailed, this, &VokSessionController::downloadFileFailed,
            Qt::UniqueConnection);
}

bool VokSessionController::downloadFile(const QString& url, const QString& localPath)
{
    connectDownloadQueue();
    return VokDownloadQueue::instance()->downloadFile(url, localPath);
}

// Turns the session's data into a code and a message; code 0 is the one success and needs both
// "error" 0 and "rtv" true. {"error":0,"rtv":false}, a reply without "error" and a text that is no
// JSON all give -100 with "Network Error". {"error":3,"errmsg":"x"} gives 3 and "x". Besides the
// result it may set m_errorKind and m_refusedField.
VokSessionController::Reply VokSessionController::readReply(Action action)
{
    Reply reply;
    const QJsonDocument document = QJsonDocument::fromJson(m_session->data());
    const QJsonObject object = document.object();
    const bool hasError = document.isObject() && object.contains(QStringLiteral("error"));
    bool success = false;
    if (hasError) {
        reply.code = object.value(QStringLiteral("error")).toInt();
        success = object.value(QStringLiteral("rtv")).toBool();
    }
    if (hasError && reply.code != 0) {
        if (object.value(QStringLiteral("verifyCodeRequired")).toBool())
            m_errorKind = CheckCodeRequired;
        reply.message = object.value(QStringLiteral("errmsg")).toString();
        const QJsonObject errors = object.value(QStringLiteral("errors")).toObject();
        // Field errors in key order; during registration the first field
        // names what the server refused.
        for (auto it = errors.constBegin(); it != errors.constEnd(); ++it) {
            QStringList texts;
            // A text the server repeats for the same field is shown once.
            for (const QJsonValue& text : it.value().toArray()) {
                if (!texts.contains(text.toString()))
                    texts << text.toString();
            }
            if (!reply.message.isEmpty())
                reply.message += QLatin1String("\r\n");
            reply.message += texts.join(QLatin1String("\r\n"));
            // The first known field wins, and a required check code goes before any field. With
            // both "email" and "username" refused, "email" comes first in key order, so the kind
            // is FieldRefused. A field not named here leaves the kind open for the next one.
            if (action == RegisterAction && m_errorKind == NoError) {
                if (it.key() == QLatin1String("username"))
                    m_errorKind = UserNameRefused;
                else if (it.key() == QLatin1String("email") || it.key() == QLatin1String("password")
                         || it.key() == QLatin1String("verifycode")) {
                    m_errorKind = FieldRefused;
                    m_refusedField = it.key();
                }
            }
        }
    }
    if (!hasError || !success) {
        if (reply.message.isEmpty())
            reply.message = tr("Network Error");
        if (reply.code == 0)
            reply.code = -100;
    }
    return reply;
}

// Wraps onReply() so that the waiting request is considered whichever branch returned. After a
// good login reply the user information is already being fetched, and the waiting request stays
// where it is until that ends too.
void VokSessionController::onGetDataSucceed(int status, VokSession*)
{
    onReply(status);
    scheduleWaitingRequest();
}

void VokSessionController::onGetDataFailed(int code, VokSession*)
{
    onNoAnswer(code);
    scheduleWaitingRequest();
}

// Hands the reply to the step that asked for it. m_action is cleared before a result signal goes
// out, so that receivers can start the next request; the login and check code steps do this
// themselves, as their reply may lead to a second request.
void VokSessionController::onReply(int status)
{
    const Action action = static_cast<Action>(m_action);
    switch (action) {
    case LoginAction:
        onLoginReply(status);
        return;
    case UserInfoAction:
        onGetUserInfo();
        return;
    case LogoutAction:
        m_action = NoAction;
        m_loginState = LoggedOut;
        emit logoutSucceed();
        return;
    case RegisterAction: {
        m_action = NoAction;
        const Reply reply = readReply(action);
        if (reply.code == 0) {
            VokLog::info(tr("Register Succeed"));
            emit regSucceed();
            return;
        }
        // readReply() found no particular field to blame, so the refusal is noted as a general
        // one.
        if (m_errorKind == NoError)
            m_errorKind = RegisterRefused;
        logFailure(reply.message, status);
        emit regFailed(reply.message);
        return;
    }
    case CheckCodeAddressAction:
    case CheckCodeImageAction:
        onCheckCodeReply(action);
        return;
    case CommentAction: {
        m_action = NoAction;
        const Reply reply = readReply(action);
        if (reply.code == 0)
            emit commentsSucceed();
        else
            emit commentsFailed(reply.code, reply.message);
        return;
    }
    case AskForRecoverPasswordAction:
    case RecoverPasswordAction:
    case ChangePasswordAction: {
        m_action = NoAction;
        const Reply reply = readReply(action);
        finishPasswordForm(action, reply.code, reply.message);
        return;
    }
    case NoAction:
        break;
    }
    qWarning() << "VokSessionController::onGetDataSucceed, error action:" << m_action;
}

// For a request that got no answer. The action is copied and m_action cleared first, so whatever
// the signals below set off finds the controller idle.
void VokSessionController::onNoAnswer(int code)
{
    const Action action = static_cast<Action>(m_action);
    m_action = NoAction;
    switch (action) {
    case LoginAction:
        if (!m_autoLogin)
            logFailure(tr("Login Failed"), code);
        m_autoLogin = false;
        m_loginState = LoggedOut;
        // Not yet a failed login: the password saved on this computer may still open the account's
        // local data.
        onLocalLogin();
        return;
    case UserInfoAction:
        logFailure(tr("Get User Infomation Failed"), code);
        m_loginState = LoggedOut;
        m_errorKind = NetworkError;
        emit loginFailed(tr("Network Error"));
        return;
    case LogoutAction:
        logFailure(tr("Logout Failed"), code);
        m_loginState = LoggedOut;
        m_errorKind = NetworkError;
        // Reported as a success on purpose of the state: on this computer the user is logged out
        // even if the server never heard of it.
        emit logoutSucceed();
        return;
    case NoAction:
        break;
    default:
        // The pages wait for their signal: a request that never reached the
        // server still ends it.
        endWithoutAnswer(action);
        return;
    }
    qWarning() << "VokSessionController::onGetDataFailed, error action" << static_cast<int>(action);
}

void VokSessionController::finishPasswordForm(Action action, int code, const QString& message)
{
    if (action == AskForRecoverPasswordAction)
        emit askForRecoverPasswordFinished(code, message);
    else if (action == RecoverPasswordAction)
        emit recoverPasswordFinished(code, message);
    else
        emit changePasswordFinished(code, message);
}

// Three ways on: code 0 asks for the user information, -100 (no usable reply) is treated like a
// missing answer and tries the local data, and any other code is the server's own refusal, which
// must not be passed over by a local login.
void VokSessionController::onLoginReply(int status)
{
    m_autoLogin = false;
    const Reply reply = readReply(LoginAction);
    if (reply.code == 0) {
        onLogin();
        return;
    }
    m_action = NoAction;
    m_loginState = LoggedOut;
    if (reply.code == -100) {
        onLocalLogin();
        return;
    }
    logFailure(reply.message, status);
    emit loginFailed(reply.message);
}

// Second step of the login: posts the local preferences and asks for the user's data. The state
// stays LoggingIn until onGetUserInfo() has stored the reply.
void VokSessionController::onLogin()
{
    m_action = UserInfoAction;
    AppPref* pref = AppPref::instance();
    // The preferences of the account as this computer knows it go along;
    // before anyone's file is open (the computer's first login) there are
    // none to look for.
    const QSqlDatabase userFile = VokDatabase::instance()->connection();
    const QString uid = userFile.isOpen() ? VokUsers::instance()->idByEmail(m_email, userFile) : QString();
    const QByteArray prefs = uid.isEmpty() ? QByteArray() : VokUserPrefs::instance()->dataForSync(uid);
    // Kept until the reply is saved: saveFromServer() is given the preferences as they were sent,
    // not as they may be by then.
    m_sentPrefs = prefs;
    const QString body = QStringLiteral("appId=%1&appPlatform=%2&appVersion=%3&data_version=%4&userpref=%5")
                             .arg(pref->clientId())
                             .arg(encoded(Vok::platformName()), encoded(pref->appVersion()))
                             .arg(pref->dataVersion())
                             .arg(encoded(QString::fromUtf8(prefs)));
    // The time of asking, not of the answer; it is handed to saveFromServer() with the reply.
    m_userInfoRequestTime = static_cast<uint>(VokClock::instance()->utcNow().toSecsSinceEpoch());
    // A post the session refuses brings no signal from it, so the failure path is run by hand;
    // otherwise the login would stay in LoggingIn.
    if (!m_session->post(QStringLiteral("sync3/userInfo"), body.toUtf8(), false))
        onGetDataFailed(-1, m_session);
}

// Last step of the login: checks the reply, switches to the account, saves its rows in one
// transaction, and only after the commit reports the login. Any step that fails skips those after
// it and ends in loginFailed() with the state LoggedOut.
void VokSessionController::onGetUserInfo()
{
    m_action = NoAction;
    const QByteArray body = m_session->data();
    const QJsonDocument document = QJsonDocument::fromJson(body);
    bool valid = false;
    bool stored = false;
    if (document.isObject()) {
        const QVariantMap reply = document.object().toVariantMap();
        const QString uid = VokUsers::objectIdOf(reply.value(QStringLiteral("user")).toMap());
        AppPref* pref = AppPref::instance();
        // Every value is checked before any is written, or the user switched.
        VokReplyCheck check(uid, vokutils::serverNowSecs());
        valid = vokutils::isObjectId(uid) && check.userInfo(reply);
        // The account's own database is opened before the transaction, so
        // the user rows land in its file and not in the one open before.
        if (valid && uid != pref->currentUserId())
            pref->setCurrentUserId(uid);
        VokDatabase* database = VokDatabase::instance();
        stored = valid && database->transaction();
        stored =
            stored && VokUsers::instance()->saveFromServer(reply, static_cast<int>(m_userInfoRequestTime), m_sentPrefs);
        if (stored)
            pref->setSavedPassword(m_password);
        stored = stored && database->commit();
        if (stored)
            pref->setCurrentUserEmail(VokUsers::instance()->emailById(uid));
        // An invalid reply or a transaction that did not begin leaves nothing to roll back, hence
        // the look at the depth.
        if (!stored && database->transactionDepth() > 0)
            database->rollback();
    }
    if (stored) {
        // The signal marks a change of state, so it is not sent again when the state is LoggedIn
        // already.
        if (m_loginState != LoggedIn) {
            m_loginState = LoggedIn;
            emit loginSucceed();
        }
        return;
    }
    // A good reply that this computer could not write is this computer's
    // failure, not the server's; a full disk is named with its folder.
    const QString fullFolder = valid ? storeFullFolder() : QString();
    QString message = tr("Get Invalid User Infomation");
    if (!fullFolder.isEmpty())
        message = tr("The user information could not be saved on this computer: the disk that holds %1 is full. "
                     "Please free some space, then sign in.")
                      .arg(QDir::toNativeSeparators(fullFolder));
    else if (valid)
        message = tr("The user information could not be saved on this computer.");
    VokLog::error(message);
    if (!valid)
        VokLog::error(QStringLiteral("get usesr info:%1").arg(QString::fromUtf8(body)));
    m_loginState = LoggedOut;
    // The same order as for the message: first whether the reply was valid, then whether a full
    // disk was found.
    m_errorKind = !valid ? InvalidUserInfo : fullFolder.isEmpty() ? LocalDataFailure : LocalStoreFull;
    emit loginFailed(message);
}

// Names the folder without room, or returns an empty text when space was not the cause. It looks
// first at a failure the database itself noted, then at the open user file, and last at the data
// folder.
QString VokSessionController::storeFullFolder()
{
    VokDatabase* database = VokDatabase::instance();
    // The user's file could not be opened or made for want of room, or the
    // open file has none left to write in.
    if (!database->noRoomFolder().isEmpty())
        return database->noRoomFolder();
    const QSqlDatabase userFile = database->connection();
    if (VokStoreSpace::isFull(userFile))
        return QFileInfo(userFile.databaseName()).absolutePath();
    const QString dataDir = AppPref::instance()->dataDir();
    return VokStoreSpace::isFolderFull(dataDir) ? dataDir : QString();
}

// Finds the id belonging to an e-mail without the server: first in the open database, then in the
// user files one by one until a match. An empty result means that no file here knows the address.
QString VokSessionController::findLocalUser(const QString& email) const
{
    if (email.isEmpty())
        return QString();
    VokDatabase* database = VokDatabase::instance();
    QString uid;
    if (database->connection().isOpen())
        uid = VokUsers::instance()->idByEmail(email, database->connection());
    if (!uid.isEmpty())
        return uid;
    // The named connection is made once and used again. The false keeps database() from opening it
    // with the file of the last search.
    QSqlDatabase lookup = QSqlDatabase::contains(QLatin1String(LookupConnection))
                              ? QSqlDatabase::database(QLatin1String(LookupConnection), false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(LookupConnection));
    // Read-only also means that SQLite does not create a file that is missing.
    lookup.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    const QStringList files = database->userDatabaseFiles(2) + database->userDatabaseFiles(1);
    for (const QString& file : files) {
        lookup.setDatabaseName(file);
        // A file that cannot be opened is passed over; the search goes on with the next.
        if (lookup.open())
            uid = VokUsers::instance()->idByEmail(email, lookup);
        // Closed before the next round, as a new database name takes effect only when the
        // connection is opened.
        lookup.close();
        if (!uid.isEmpty())
            break;
    }
    return uid;
}

// Offline login: compares the typed password with the one saved for the account. Without a saved
// password there is nothing to compare, so the missing network is reported and not a wrong
// password.
void VokSessionController::onLocalLogin()
{
    const QString uid = findLocalUser(m_email);
    const QString saved = AppPref::instance()->savedPasswordOf(uid);
    if (saved.isEmpty()) {
        m_errorKind = NetworkError;
        emit loginFailed(tr("Network Error"));
        return;
    }
    // Only the right password switches to the account's local data.
    if (saved != m_password) {
        m_loginState = LoggedOut;
        m_errorKind = WrongPassword;
        emit loginFailed(tr("Wrong Password"));
        return;
    }
    AppPref::instance()->setCurrentUserId(uid);
    // Not LoggedIn: the user works on the data of this computer until the probe reaches the
    // server.
    m_loginState = LocalData;
    // Receivers see the local state (the login page asks whether to go on
    // offline) before a quick probe can switch it back.
    emit loginSucceed();
    startProbe();
}

// The probe works on m_loginState through its address, so the destructor has to end it before that
// member is gone.
void VokSessionController::startProbe()
{
    VokNetCheckerThread::instance()->watch(&m_loginState, LocalData, LoggedIn,
                                           QUrl(AppPref::instance()->serverDomain()));
}

void VokSessionController::onCheckCodeReply(Action action)
{
    if (action == CheckCodeAddressAction) {
        const QString url = QJsonDocument::fromJson(m_session->data()).object().value(QStringLiteral("url")).toString();
        if (!url.isEmpty()) {
            // Moved on before the request is sent, so that the next reply is read as the picture
            // and not as another address.
            m_action = CheckCodeImageAction;
            if (m_session->get(url))
                return;
        }
        m_action = NoAction;
        emit getCheckCodeFailed();
        return;
    }
    m_action = NoAction;
    const QByteArray image = m_session->data();
    QSaveFile file(checkCodeImagePath());
    // QSaveFile replaces the old picture only at commit(). An empty reply or a short write leaves
    // the earlier file as it was and is reported as a failure.
    const bool written = !image.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(image) == image.size()
                         && file.commit();
    if (written)
        emit getCheckCodeSucceed();
    else
        emit getCheckCodeFailed();
}

// Only HttpFailure and NoAnswer lead to the state LocalData and start the probe, which watches for
// the server's return.
void VokSessionController::onSyncError(int code)
{
    // A reply that could not be used, or a write that failed here, says
    // nothing of the server.
    if (code != VokDataSyncBase::HttpFailure && code != VokDataSyncBase::NoAnswer)
        return;
    m_loginState = LocalData;
    startProbe();
}

// Answers a request for a name and password while the session waits. A provider, when set, answers
// without a window; otherwise exec() holds the call until the dialog closes, and Cancel hands back
// two empty texts.
void VokSessionController::onAuthenticationRequired(QString& user, QString& password)
{
    if (credentialsProvider()) {
        credentialsProvider()(user, password);
        return;
    }
    UserPasswordDialog dialog(QApplication::activeWindow());
    dialog.exec();
    user = dialog.userName();
    password = dialog.password();
}
