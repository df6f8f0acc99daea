#pragma once

#include <atomic>

#include <QMap>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QVector>
#include <QWaitCondition>

#include "voksingleton.h"

class VokDataSyncBase;

// Decides when the local data is exchanged with the sync server and runs
// the sync jobs one after another. Callers on the GUI thread queue a job
// type and wake the thread; the thread runs the current job's next step and
// sleeps until the job asks to be woken, while the job's requests run on
// the GUI thread. Syncing starts once the user is logged in and stops when
// a login fails.
//
// Job types: 1 base data, 2 books, 3 apps, 4 packs, 6 pack md5 list,
// 7 learning data, 8 user information, 9 extended user information,
// 10 link data. Pack ids are signed: n the book data of pack n, -n its
// voice data.
//
// The queue, the current type and the stop flag are shared with the sync
// thread and kept under the controller's lock; the head of the queue is
// popped only by the outcome signal of the job it names. A job that failed
// is reset (on the sync thread, before its next step) so that its next run
// starts with its request, whatever step the failure left it at.
class VokDataSyncController : public QThread, public VokSingleton<VokDataSyncController>
{
    Q_OBJECT
    friend class VokSingleton<VokDataSyncController>;
public:
    enum SyncType {
        BaseData = 1,
        Books = 2,
        Apps = 3,
        Packs = 4,
        PackDownload = 5,
        PacksMd5 = 6,
        Mems = 7,
        UserInfo = 8,
        ExtendedUserInfo = 9,
        LinkData = 10,
    };
    // The pack states recorded for the pages.
    enum PackState { PackStarted = 1, PackFinished = 2, PackCanceled = 3 };

    bool syncUserInfo();
    bool syncBaseData();
    bool syncMems();
    // Only when the server's md5s differ from the stored "md5s.md5".
    bool syncBooks();
    // Only when the server's md5s differ; no login needed; refused while
    // working on local data.
    bool syncPacksMd5();
    bool syncLinkData(const QStringList& bookIds, const QStringList& krecordIds);
    // Refused (with packDonwloadOfflineInfo()) while working on local data.
    bool downloadPack(int packId, bool voice);
    // User information, base data and learning data, in that order.
    bool syncAll();
    bool cancelPack(int packId, bool voice);
    // The download's percent of a signed pack id; -1 when it is not queued.
    int packDownloadState(int packId) const;
    // The bytes so far of a signed pack id's download while its length is
    // not known (the server did not say it): there is no percent then.
    // -1 otherwise.
    qint64 packReceivedBytes(int packId) const;
    int packState(int packId) const;

    bool isSyncing() const;
    // Jobs are queued but wait for a login to start the thread.
    bool isWaitingForLogin() const;
    bool isSessionValid() const { return m_sessionValid.load(); }
    void setIgnoreSyncInterval(bool ignore) { m_ignoreSyncInterval = ignore; }
    bool ignoreSyncInterval() const { return m_ignoreSyncInterval; }
    uint lastSyncTime() const { return m_lastSyncTime; }
    void setMd5s(const QString& md5s);
    QString md5s() const;
    // False for an expired server session (-1), after which the controller
    // logs in again.
    bool checkSession(int code);

    // The queued types, head first, and the type being run (0: none).
    QVector<int> queue() const;
    int currentType() const;
    VokDataSyncBase* job(int type) const { return m_jobs.value(type); }

    // Stops the thread and every job, empties the queue. Waits for the
    // step in progress at most StopWaitMs, events flowing; a step still
    // running then ends by itself (the jobs are cancelled) and the jobs are
    // reset when it has.
    void stopSync();
    static constexpr int StopWaitMs = 5000;

signals:
    void syncStarted();
    void syncEnded();
    void syncBaseDataStarted();
    void syncBookStarted();
    void syncAppsStarted();
    void syncPackStarted();
    void syncMemsStarted();
    void syncUserInfoStarted();
    void syncBaseDataFinished();
    void syncBookFinished();
    void syncAppsFinished();
    void syncPackFinished();
    void syncMemsFinished();
    void syncUserInfoFinished();
    void syncFailed(int code);
    void syncBaseDataFailed();
    void syncBookFailed();
    void syncAppsFailed();
    void syncPackFailed();
    void syncMemsFailed();
    void syncUserInfoFailed();
    void packDownloadSyncStarted(int id);
    void packDownloadSyncFinished(int id);
    void packDownloadSyncCanceled(int id);
    void packDownloadSyncFailed(int id);
    void packDonwloadProgress(int id, int percent);
    // In place of packDonwloadProgress() for a download of unknown length.
    void packDownloadReceived(int id, qint64 bytes);
    void sessionExpired();
    void syncLinkDataFinished();
    void syncLinkDataFailed();
    void packDonwloadOfflineInfo();
    void dataSyncError(int code, const QString& message);
    void bookappImageChanged(const QString& id);
    // The apps sync installed new apps data or pictures: the book apps are
    // read again.
    void bookAppsChanged();
    // An offline login while a sync was running: the program tells the
    // user that the server cannot be reached (its one message box).
    void serverUnreachableNotice(const QString& text);

public slots:
    void onLoginFailed();
    void onLoginSucceed();
    void onReLogin();
    void onSyncStarted(int type);
    void onSyncFinished(int type);
    void onSyncFailed(int type);
    void onSyncDataRecv(int type);
    void slotPackDownloadSyncStarted(int id);
    void slotPackDownloadSyncFinished(int id);
    void slotPackDownloadSyncCanceled(int id);
    void wakeup();

protected:
    void run() override;

private:
    VokDataSyncController();
    ~VokDataSyncController() override;

    VokDataSyncBase* jobFor(int type);
    VokDataSyncBase* createJob(int type);
    bool queueType(int type);
    bool startQueued(int type, bool needsLogin);
    void startThread();
    void popHead(int type);
    void installNewBooks();
    void requestStop();
    // Waits for the thread to end, at most msecs, keeping the events of the
    // GUI thread flowing; false when it still runs.
    bool waitForThread(int msecs);
    void resetJobs();
    void onThreadFinished();
    // Under m_mutex: whether the head now waits for its reply (false: its
    // next step is due), with no reply come for it yet.
    void setAwaitingReply(bool awaiting);

    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_woken = false;
    int m_currentType = 0;
    // Whether the head's step ran last and now waits for its reply; false
    // while its next step is due (a new head starts false). Only that job's
    // reply (or a new head, or a new login after its session expired) brings
    // the next step: any other wake (a login that ends meanwhile, another
    // job's late reply) must not have the job read a reply that has not come.
    bool m_awaitingReply = false;
    bool m_replyArrived = false;
    QVector<int> m_queue;
    // Types whose job failed and is reset before it runs again.
    QVector<int> m_failedTypes;
    bool m_stop = false;
    int m_lastFailureCode = 0;
    int m_failureCount = 0;
    QMap<int, VokDataSyncBase*> m_jobs;
    QMap<int, int> m_packStates;
    // Written by the jobs' session check on the sync thread.
    std::atomic<bool> m_sessionValid{true};
    bool m_ignoreSyncInterval = false;
    uint m_lastSyncTime = 0;
    QString m_md5s;
    bool m_md5sPassDone = false;
    bool m_registered = false;
    // A stop whose step outlived the wait: the thread ends by itself, then
    // the jobs are reset and a queue filled meanwhile starts.
    bool m_stopPending = false;
    bool m_stopping = false;
};
