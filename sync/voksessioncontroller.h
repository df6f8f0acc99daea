#pragma once

#include <atomic>

#include <QObject>
#include <QString>

#include "voksingleton.h"

// The owner of the user's account state: who is signed in and how. This is
// the local part of the account controller: the automatic login at start-up,
// the local visitor and the login state that the data store and the pages
// follow. The server requests (login, user information, registration,
// passwords) come with the server session layer.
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

    // Logs in with the saved account when the settings allow it; without a
    // saved account the local visitor is signed in. Emits needManualLogin()
    // when no login was started, or when the user logged out last time.
    void autoLogin(int force);
    // Makes the fixed visitor account the current user.
    void visitorLogin();
    int loginState() const { return m_loginState; }

    // Queues the download of url into localPath; transfers run one at a time,
    // in queue order, each ending in one of the two download signals (which
    // carry the URL as given). Always true.
    bool downloadFile(const QString& url, const QString& localPath);

signals:
    void needManualLogin();
    void loginSucceed();
    void downloadFileFailed(const QString& url);
    void downloadFileSucceed(const QString& url);

private:
    VokSessionController();
    void localLogin();
    void connectDownloadQueue();

    std::atomic<int> m_loginState{LoggedOut};
};
