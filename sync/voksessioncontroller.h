#pragma once

#include <atomic>
#include <functional>

#include <QMap>
#include <QObject>
#include <QString>

#include "voksingleton.h"

class VokSession;

// The owner of the user's account state. Runs the account requests of the
// sync server one at a time over its own session: login (falling back to
// the local data when the server cannot be used), the user information,
// logout, registration, check codes, krecord comments and the three
// password forms; file downloads go through the download queue. Pages call
// its operations and follow its signals; the sync controller follows the
// login signals and reports a lost session back (onSyncError).
//
// A login, its user information and a logout are never cut by another
// request: a registration, check code, comment or password form asked for
// meanwhile waits and is sent once they have ended (a newer one of those
// replaces an older waiting one). Every request that is cut or replaced
// still ends with its failure signal ("Network Error"), so no page waits
// for ever.
class VokSessionController : public QObject, public VokSingleton<VokSessionController>
{
    Q_OBJECT
    friend class VokSingleton<VokSessionController>;
public:
    enum LoginState {
        LoggedOut = 0,
        LoggingIn = 1,
        LoggedIn = 2,
        // Working on the local data: the server could not be used or the
        // server session was lost after a sync error.
        LocalData = 3,
    };
    enum Action {
        NoAction = 0,
        LoginAction = 1,
        LogoutAction = 2,
        UserInfoAction = 3,
        RegisterAction = 4,
        CheckCodeAddressAction = 5,
        CheckCodeImageAction = 6,
        CommentAction = 8,
        AskForRecoverPasswordAction = 11,
        RecoverPasswordAction = 12,
        ChangePasswordAction = 13,
    };
    // Why the last request failed.
    enum ErrorKind {
        NoError = 0,
        CheckCodeRequired = 2,
        NetworkError = 3,
        UserNameRefused = 4,
        FieldRefused = 5,
        RegisterRefused = 8,
        InvalidUserInfo = 9,
        WrongPassword = 10,
        // The server's user information was good, this computer's files
        // could not take it.
        LocalDataFailure = 11,
        // The same because the disk that holds the user's files is full:
        // signing in again cannot help until there is room.
        LocalStoreFull = 12,
    };
    // Fills in user name and password for a server or proxy that asks for
    // them; empty texts leave the challenge unanswered. Without one the
    // server password dialog asks the user.
    using CredentialsProvider = std::function<void(QString& user, QString& password)>;

    static void setCredentialsProvider(CredentialsProvider provider);

    // Starts a login; false (nothing changes) while one runs, or for a user
    // other than the visitor who is logged in already. An account request
    // in flight is cut first (and ends with its failure signal).
    bool login(const QString& email, const QString& password, const QString& checkCode, bool autoLogin);
    // Logs in with the saved account when the settings allow it; emits
    // needManualLogin() when no login was started, or when the user logged
    // out last time.
    void autoLogin(bool force);
    // Whether autoLogin(false) will surely ask for a manual login: nobody
    // signed in before, the user logged out, or automatic login is off. The
    // saved password is not read (a secret service may be slow to answer).
    static bool asksForLogin();
    // Makes the fixed visitor account the current user.
    void visitorLogin();
    void logout();
    void reset();
    bool registerAccount(const QString& email, const QString& userName, const QString& password,
                         const QString& checkCode, const QString& invitationCode);
    bool getCheckCode();
    // fields: the comment dialog's form text, already encoded.
    bool postComment(const QString& fields);
    bool askForRecoverPassword(const QString& email, const QString& checkCode);
    bool recoverPassword(const QString& password, const QString& passwordConfirm, const QString& checkCode,
                         const QString& ticket);
    bool changePassword(const QString& currentPassword, const QString& password, const QString& passwordConfirm);
    // Queues the download of url into localPath; transfers run one at a
    // time, in queue order, each ending in one of the two download signals
    // (which carry the URL as given). Always true.
    bool downloadFile(const QString& url, const QString& localPath);

    static bool isVisitor();
    // Read from the sync and probe threads too.
    int loginState() const { return m_loginState.load(); }
    int errorKind() const { return m_errorKind; }
    // The form field ("email", "password", "verifycode") a registration
    // refused with FieldRefused was refused for; empty otherwise.
    QString refusedField() const { return m_refusedField; }
    // The account of the current login, for the web view's own sign-in.
    QString email() const { return m_email; }
    QString password() const { return m_password; }
    // A password changed on the server is the one to log in with from now on.
    void setPassword(const QString& password) { m_password = password; }
    int action() const { return m_action; }
    QString checkCodeImagePath() const;
    VokSession* session() const { return m_session; }

signals:
    // The server's data is newer than this version reads (changed) or the
    // local data was brought up to date (updated). This controller never
    // sends them; the main window answers them for whichever part does.
    void dataVersionChanged();
    void dataVersionUpdated();
    void needManualLogin();
    void loginFailed(const QString& message);
    void loginSucceed();
    void logoutSucceed();
    void regSucceed();
    void regFailed(const QString& message);
    void getCheckCodeSucceed();
    void getCheckCodeFailed();
    void downloadFileSucceed(const QString& url);
    void downloadFileFailed(const QString& url);
    void commentsSucceed();
    void commentsFailed(int code, const QString& message);
    void askForRecoverPasswordFinished(int code, const QString& message);
    void recoverPasswordFinished(int code, const QString& message);
    void changePasswordFinished(int code, const QString& message);

public slots:
    // A sync job lost the server: it answered with an error status (-100)
    // or stopped answering (-98: refused, dropped, silent or trickling past
    // the request's limits). The account works on the local data and
    // probes the server, which takes it back once it accepts a connection.
    void onSyncError(int code);

private slots:
    void onGetDataSucceed(int status, VokSession* session);
    void onGetDataFailed(int code, VokSession* session);
    void onAuthenticationRequired(QString& user, QString& password);

private:
    struct Reply
    {
        int code = 0;
        QString message;
    };

    VokSessionController();
    ~VokSessionController() override;
    void connectDownloadQueue();
    // An account request (registration, check code, comment, password
    // forms): sent now, or once the login, user information or logout in
    // flight has ended. A request of another such action in flight is cut.
    // False (idle again) when the session refused it.
    bool startAccountRequest(Action action, const std::function<bool()>& send);
    // Takes the action and posts its form through startAccountRequest().
    bool startPost(Action action, const QString& path, const QMap<QString, QString>& fields);
    static bool isAccountAction(int action);
    // The user logged out at the end of the last run.
    static bool loggedOutLastTime();
    // Aborts the account request in flight; it ends with its failure signal.
    void cutAccountRequest();
    // Ends a request that never got its answer with the action's failure.
    void endWithoutAnswer(Action action);
    // Sends the account request that waited, once nothing is in flight.
    void startWaitingRequest();
    void scheduleWaitingRequest();
    void onReply(int status);
    void onNoAnswer(int code);
    Reply readReply(Action action);
    void onLogin();
    void onLoginReply(int status);
    void onGetUserInfo();
    // The folder whose disk had no room for the user's file; empty when it had.
    static QString storeFullFolder();
    void onLocalLogin();
    QString findLocalUser(const QString& email) const;
    void startProbe();
    void onCheckCodeReply(Action action);
    void finishPasswordForm(Action action, int code, const QString& message);
    void logFailure(const QString& what, int status);

    std::atomic<int> m_loginState{LoggedOut};
    int m_action = NoAction;
    int m_errorKind = NoError;
    QString m_refusedField;
    VokSession* m_session = nullptr;
    QString m_email;
    QString m_password;
    uint m_userInfoRequestTime = 0;
    // The preferences the user-information request carried.
    QByteArray m_sentPrefs;
    bool m_autoLogin = false;
    // The account request waiting for the login, user information or
    // logout in flight.
    Action m_waitingAction = NoAction;
    std::function<bool()> m_waitingSend;
};
