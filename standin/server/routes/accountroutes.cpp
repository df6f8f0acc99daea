// The account: login (with a check code after failed attempts), the web
// sign-in, logout, registration, check codes, comments and the three
// password forms. Replies are JSON: "error" 0 on success, otherwise a
// message in "errmsg" and the per-field texts in "errors", written in the
// language the request asks for (standinmessages.h).
#include <ctime>
#include <random>
#include <regex>

#include <QJsonArray>

#include <httplib.h>

#include "captchaimage.h"
#include "standinmessages.h"
#include "standinreply.h"
#include "standinroutes.h"
#include "standinserver.h"

using standinmessages::Message;
using standinreply::addFieldError;
using standinreply::failure;
using standinreply::sendJson;
using standintext::Form;
using standintext::value;

namespace {

// Failed logins of an address after which a check code is asked for.
constexpr int AttemptsBeforeCheckCode = 3;
// Both bounds are inclusive and compared with std::string::size, which counts bytes: 6 and 16
// pass, 5 and 17 do not.
constexpr size_t MinPassword = 6;
constexpr size_t MaxPassword = 16;

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// An empty issued code matches nothing; without that test, an empty entry would pass for a session
// that has no code. Spaces around the typed text and letter case do not matter, so " 4345 "
// matches "4345".
bool sameCode(const std::string& typed, const std::string& issued)
{
    return !issued.empty() && QString::compare(qs(typed).trimmed(), qs(issued), Qt::CaseInsensitive) == 0;
}

// Checks the typed check code against the session's, which is used up.
void checkCode(StandinServer& server, const httplib::Request& request, const std::string& token,
               const std::string& typed, QJsonObject& errors)
{
    if (!sameCode(typed, server.store().takeCaptcha(token)))
        addFieldError(errors, QStringLiteral("verifycode"), standinmessages::text(request, Message::WrongCheckCode));
}

// Adds at most one error: the confirmation is compared only once the length is right.
void checkNewPassword(const httplib::Request& request, const std::string& password, const std::string& confirm,
                      QJsonObject& errors)
{
    if (password.size() < MinPassword || password.size() > MaxPassword)
        addFieldError(errors, QStringLiteral("password"), standinmessages::text(request, Message::PasswordLength));
    else if (password != confirm)
        addFieldError(errors, QStringLiteral("password_confirm"),
                      standinmessages::text(request, Message::PasswordsDiffer));
}

bool isEmail(const std::string& text)
{
    static const std::regex pattern(R"([^@\s]+@[^@\s]+\.[^@\s]+)");
    return std::regex_match(text, pattern);
}

std::string newCode()
{
    // The engine changes its state with each draw and is shared by all requests, which httplib
    // serves on several threads, so a draw happens under the lock.
    static std::mutex mutex;
    static std::mt19937 engine{std::random_device{}()};
    std::lock_guard<std::mutex> lock(mutex);
    // Gives four digits from 1000 to 9999, never a leading zero: a draw of 12345 leaves 3345 after
    // the modulo and becomes "4345".
    return std::to_string(1000 + engine() % 9000);
}

// The form fields of one form ("LoginForm[email]" -> "email").
std::string field(const Form& form, const std::string& formName, const std::string& name)
{
    return value(form, formName + "[" + name + "]");
}

// Checks the code first if one is due, then the credentials. Any error raises the address's
// failure count and goes back to the form; success clears the count and ties the session to the
// account.
void login(StandinServer& server, const httplib::Request& request, httplib::Response& response)
{
    Form form;
    if (!standinreply::readForm(server, request, response, form))
        return;
    const std::string token = server.sessionToken(request, response);
    StandinStore& store = server.store();
    const std::string email = field(form, "LoginForm", "email");
    // The count belongs to the typed address, not to the session, so a new session does not start
    // again at 0.
    const int failed = store.failedLogins(email);
    QJsonObject errors;
    if (failed >= AttemptsBeforeCheckCode)
        checkCode(server, request, token, field(form, "LoginForm", "verifycode"), errors);
    const std::optional<StandinStore::Account> account = store.accountByEmail(email);
    // The password is looked at only when the check code raised no error. An unknown address and a
    // wrong password get the same message.
    if (errors.isEmpty() && (!account || !store.checkPassword(account->uid, field(form, "LoginForm", "password"))))
        addFieldError(errors, QStringLiteral("password"), standinmessages::text(request, Message::WrongLogin));
    if (!errors.isEmpty()) {
        // A wrong check code counts as a failed login too.
        store.setFailedLogins(email, failed + 1);
        QJsonObject reply = failure(1, QString(), errors);
        // Tells the client whether its next attempt needs a code. With 2 earlier failures this one
        // is the third, 2 + 1 >= 3, so the reply says true and the next login runs checkCode.
        reply.insert(QStringLiteral("verifyCodeRequired"), failed + 1 >= AttemptsBeforeCheckCode);
        sendJson(server, request, response, reply);
        return;
    }
    store.setFailedLogins(email, 0);
    store.bindSession(token, account->uid, server.sessionExpiry());
    sendJson(server, request, response,
             {{QStringLiteral("error"), 0}, {QStringLiteral("rtv"), true}, {QStringLiteral("uid"), qs(account->uid)}});
}

// The web view's sign-in: the same credentials, an HTML answer, and the
// session cookie the pages that follow are shown with.
void webLogin(StandinServer& server, const httplib::Request& request, httplib::Response& response)
{
    Form form;
    if (!standinreply::readForm(server, request, response, form))
        return;
    const std::string token = server.sessionToken(request, response);
    StandinStore& store = server.store();
    const std::optional<StandinStore::Account> account = store.accountByEmail(field(form, "LoginForm", "email"));
    const bool ok = account && store.checkPassword(account->uid, field(form, "LoginForm", "password"));
    if (ok)
        store.bindSession(token, account->uid, server.sessionExpiry());
    // The user name was typed freely at registration, so it is escaped; a "<" in it would
    // otherwise start a tag.
    const std::string text = ok ? "Signed in as " + standintext::htmlEscaped(account->username) + "."
                                : std::string("Sign-in failed.");
    server.send(request, response, "<html><body><p>" + text + "</p></body></html>", "text/html; charset=utf-8");
}

void logout(StandinServer& server, const httplib::Request& request, httplib::Response& response)
{
    // There is no test for a signed-in user: the reply is success whether or not the session
    // belonged to one.
    server.store().dropSession(server.sessionToken(request, response));
    sendJson(server, request, response, standinreply::success());
}

// Collects the errors of all fields before answering, so the form can show them together. It does
// not bind the session to the new account; signing in is a separate request.
void registerAccount(StandinServer& server, const httplib::Request& request, httplib::Response& response)
{
    Form form;
    if (!standinreply::readForm(server, request, response, form))
        return;
    const std::string token = server.sessionToken(request, response);
    StandinStore& store = server.store();
    const std::string email = field(form, "RegForm", "email");
    const std::string username = field(form, "RegForm", "username");
    const std::string password = field(form, "RegForm", "password");
    QJsonObject errors;
    if (!isEmail(email))
        addFieldError(errors, QStringLiteral("email"), standinmessages::text(request, Message::BadEmail));
    else if (store.accountByEmail(email))
        addFieldError(errors, QStringLiteral("email"), standinmessages::text(request, Message::EmailTaken));
    if (qs(username).trimmed().isEmpty())
        addFieldError(errors, QStringLiteral("username"), standinmessages::text(request, Message::UsernameBlank));
    else if (store.usernameTaken(username))
        addFieldError(errors, QStringLiteral("username"), standinmessages::text(request, Message::UsernameTaken));
    checkNewPassword(request, password, field(form, "RegForm", "password_confirm"), errors);
    // This runs even when other fields have failed, and it uses up the session's code. After any
    // rejected registration the client needs a fresh code from refreshCaptcha.
    checkCode(server, request, token, field(form, "RegForm", "verifycode"), errors);
    if (!errors.isEmpty()) {
        sendJson(server, request, response, failure(1, QString(), errors));
        return;
    }
    // An empty result means the account was not stored. That belongs to no field, so the reply
    // carries a general message and the error number 500 instead of field texts.
    if (store.createAccount(email, username, password).empty()) {
        sendJson(server, request, response, failure(500, standinmessages::text(request, Message::AccountNotStored)));
        return;
    }
    sendJson(server, request, response, standinreply::success());
}

// Puts a new code into the session and returns the address of its picture. The code itself is not
// in the reply; captchaImage draws it from the session.
void refreshCaptcha(StandinServer& server, const httplib::Request& request, httplib::Response& response)
{
    const std::string token = server.sessionToken(request, response);
    const std::string code = newCode();
    server.store().setCaptcha(token, code);
    server.setLastCaptchaCode(code);
    // Relative to the server; the number only keeps caches from answering.
    const QString url = QStringLiteral("sync3/captcha/image/%1").arg(static_cast<qlonglong>(std::time(nullptr)));
    sendJson(server, request, response, {{QStringLiteral("url"), url}});
}

void captchaImage(StandinServer& server, const httplib::Request& request, httplib::Response& response)
{
    const std::optional<StandinStore::Session> session = server.store().session(server.sessionToken(request, response));
    // Nothing can be drawn before a refresh, or after checkCode has taken the code. Drawing reads
    // the code without taking it, so it still stands for the form that follows.
    if (!session || session->captcha.empty()) {
        response.status = 404;
        return;
    }
    server.send(request, response, captchaPng(session->captcha), "image/png");
}

void comment(StandinServer& server, const httplib::Request& request, httplib::Response& response)
{
    Form form;
    // An empty uid means that no signed-in user sent a readable form, and nothing is checked or
    // stored.
    const std::string uid = standinreply::signedInForm(server, request, response, form);
    if (uid.empty())
        return;
    QJsonObject errors;
    if (qs(field(form, "PostForm", "text")).trimmed().isEmpty())
        addFieldError(errors, QStringLiteral("text"), standinmessages::text(request, Message::TextBlank));
    checkCode(server, request, server.sessionToken(request, response), field(form, "PostForm", "verifycode"), errors);
    if (!errors.isEmpty()) {
        sendJson(server, request, response, failure(1, QString(), errors));
        return;
    }
    QJsonObject fields;
    for (const auto& pair : form) {
        // The 9 is the length of "PostForm[". Only this form's fields are stored, under their full
        // names such as "PostForm[text]"; other entries of the request are left out.
        if (pair.first.compare(0, 9, "PostForm[") == 0)
            fields.insert(qs(pair.first), qs(pair.second));
    }
    server.store().addComment(uid, standintext::json(fields));
    sendJson(server, request, response, standinreply::success());
}

void askForRecoverPassword(StandinServer& server, const httplib::Request& request, httplib::Response& response)
{
    Form form;
    if (!standinreply::readForm(server, request, response, form))
        return;
    const std::string email = field(form, "AskForRecoverPasswordForm", "email");
    QJsonObject errors;
    checkCode(server, request, server.sessionToken(request, response),
              field(form, "AskForRecoverPasswordForm", "verifycode"), errors);
    // The address is looked up only after the check code has matched, so a wrong code gets just
    // its own error.
    if (errors.isEmpty() && !server.store().accountByEmail(email))
        addFieldError(errors, QStringLiteral("email"), standinmessages::text(request, Message::NoAccountForEmail));
    if (!errors.isEmpty()) {
        sendJson(server, request, response, failure(1, QString(), errors));
        return;
    }
    // The ticket is made for this address and travels in the mail text. recoverPassword later gets
    // the address back from the ticket, so its form need not send one.
    const std::string ticket = server.store().createTicket(email);
    server.store().addMail({email, "Reset your password", standintext::ticketMail(ticket), 0});
    sendJson(server, request, response, standinreply::success());
}

// Sets a new password for the holder of a mailed ticket, without a sign-in. The account comes from
// the ticket alone.
void recoverPassword(StandinServer& server, const httplib::Request& request, httplib::Response& response)
{
    Form form;
    if (!standinreply::readForm(server, request, response, form))
        return;
    const std::string password = field(form, "RecoverPasswordForm", "password");
    QJsonObject errors;
    checkCode(server, request, server.sessionToken(request, response), field(form, "RecoverPasswordForm", "verifycode"),
              errors);
    checkNewPassword(request, password, field(form, "RecoverPasswordForm", "password_confirm"), errors);
    std::string email;
    // The ticket is redeemed last, once the check code and both password fields are right, so a
    // mistyped password does not cost the user the ticket.
    if (errors.isEmpty()) {
        email = server.store().useTicket(field(form, "RecoverPasswordForm", "ticket"));
        if (email.empty())
            addFieldError(errors, QStringLiteral("ticket"), standinmessages::text(request, Message::WrongTicket));
    }
    const std::optional<StandinStore::Account> account = server.store().accountByEmail(email);
    // The order of these tests matters: account is read only when it holds a value, and
    // setPassword runs only when there are no errors.
    if (!errors.isEmpty() || !account || !server.store().setPassword(account->uid, password)) {
        sendJson(server, request, response, failure(1, QString(), errors));
        return;
    }
    // Clears the count left by attempts with the forgotten password, so the next login is not
    // asked for a check code.
    server.store().setFailedLogins(email, 0);
    sendJson(server, request, response, standinreply::success());
}

// Here the current password takes the place of a check code. It and the new password are both
// checked before the answer, so their errors can appear together.
void changePassword(StandinServer& server, const httplib::Request& request, httplib::Response& response)
{
    Form form;
    const std::string uid = standinreply::signedInForm(server, request, response, form);
    if (uid.empty())
        return;
    const std::string password = field(form, "ChangePasswordForm", "password");
    QJsonObject errors;
    if (!server.store().checkPassword(uid, field(form, "ChangePasswordForm", "currentPassword")))
        addFieldError(errors, QStringLiteral("currentPassword"),
                      standinmessages::text(request, Message::WrongCurrentPassword));
    checkNewPassword(request, password, field(form, "ChangePasswordForm", "password_confirm"), errors);
    // setPassword is reached only when the error list is empty; a failed write gives the same
    // error number as a failed check.
    if (!errors.isEmpty() || !server.store().setPassword(uid, password)) {
        sendJson(server, request, response, failure(1, QString(), errors));
        return;
    }
    sendJson(server, request, response, standinreply::success());
}

} // namespace

// Ties each path to its handler. Handlers keep no state of their own between requests; what must
// last, such as codes, sessions and failure counts, goes through the server and its store.
void addAccountRoutes(StandinServer& server)
{
    standinreply::post(server, "/sync3/login", &login);
    standinreply::post(server, "/sync3/login/dumb", &webLogin);
    standinreply::get(server, "/site/logout", &logout);
    standinreply::post(server, "/sync3/reg", &registerAccount);
    standinreply::get(server, "/sync3/captcha/refresh/1", &refreshCaptcha);
    // The digits match the time that refreshCaptcha puts into the address; captchaImage does not
    // read them.
    standinreply::get(server, R"(/sync3/captcha/image/(\d+))", &captchaImage);
    standinreply::post(server, "/sync3/comments", &comment);
    standinreply::post(server, "/sync3/askForRecoverPassword", &askForRecoverPassword);
    standinreply::post(server, "/sync3/recoverPassword", &recoverPassword);
    standinreply::post(server, "/sync3/changePassword", &changePassword);
}
