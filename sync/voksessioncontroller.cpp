#include "voksessioncontroller.h"

#include "apppref.h"
#include "vokdownloadqueue.h"
#include "voklog.h"

VokSessionController::VokSessionController()
{
    connectDownloadQueue();
}

void VokSessionController::autoLogin(int force)
{
    AppPref* pref = AppPref::instance();
    const QString email = pref->currentUserEmail();
    const QString password = pref->savedPassword();
    const bool loggedOut = pref->value(QStringLiteral("logout")).toInt() != 0;
    const bool hasAccount = !email.isEmpty() && !password.isEmpty();

    bool started = false;
    if (hasAccount && (force || (pref->autoLogin() && !loggedOut))) {
        localLogin();
        started = true;
    } else if (!hasAccount) {
        // Nobody to sign in: the program works on the visitor's local data.
        visitorLogin();
        started = true;
    }
    if (!started || loggedOut)
        emit needManualLogin();
}

void VokSessionController::localLogin()
{
    // The saved account's own database is already open; until the server is
    // reached the user works on that local data.
    m_loginState = LocalData;
    VokLog::info(QStringLiteral("VokSessionController::autoLogin working on the local data of %1.")
                     .arg(AppPref::instance()->currentUserId()));
    emit loginSucceed();
}

void VokSessionController::visitorLogin()
{
    AppPref::instance()->setCurrentUserId(AppPref::visitorUserId());
    m_loginState = LoggedIn;
    emit loginSucceed();
}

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
