#include "vokdatasynccontroller.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

#include "apppref.h"
#include "vokappssync.h"
#include "vokbasedatasync.h"
#include "vokbookapps.h"
#include "vokbooks.h"
#include "vokbooksync.h"
#include "vokclock.h"
#include "vokdatabase.h"
#include "voklinkdatasync.h"
#include "voklog.h"
#include "vokmemsync.h"
#include "vokpacks.h"
#include "vokpacksmd5sync.h"
#include "vokpacksync.h"
#include "voksessioncontroller.h"
#include "vokuserinfosync.h"
#include "vokworkerregistry.h"

namespace {

// How long each look at the ending thread waits before events run.
constexpr int WaitSliceMs = 20;

QString storedMd5s()
{
    return QString::fromLatin1(VokDataSync::storedMd5(QStringLiteral("md5s.md5")).trimmed());
}

bool isPackType(int type)
{
    return type == VokDataSyncController::Packs || type == VokDataSyncController::PackDownload
           || type == VokDataSyncController::PacksMd5;
}

int loginState()
{
    return VokSessionController::instance()->loginState();
}

} // namespace

VokDataSyncController::VokDataSyncController()
{
    VokSessionController* account = VokSessionController::instance();
    connect(account, &VokSessionController::loginFailed, this, &VokDataSyncController::onLoginFailed);
    connect(account, &VokSessionController::loginSucceed, this, &VokDataSyncController::onLoginSucceed);
    connect(this, &VokDataSyncController::sessionExpired, this, &VokDataSyncController::onReLogin);
    connect(this, &VokDataSyncController::syncFailed, account, &VokSessionController::onSyncError);
    connect(this, &QThread::finished, this, &VokDataSyncController::onThreadFinished);
}

VokDataSyncController::~VokDataSyncController()
{
    stopSync();
    // The jobs go only after their last step: a step cancelled at exit has
    // the exit's time to end. The program's exit never gets here with the
    // thread still running (it leaves the controller to the process's end);
    // a running QThread cannot be destroyed.
    if (isRunning() && !waitForThread(VokExit::WorkersLimitMs))
        wait();
    qDeleteAll(m_jobs);
}

// ---- Queueing (GUI thread) ----

bool VokDataSyncController::syncUserInfo()
{
    return queueType(UserInfo);
}

bool VokDataSyncController::syncBaseData()
{
    return queueType(BaseData);
}

bool VokDataSyncController::syncMems()
{
    return queueType(Mems);
}

bool VokDataSyncController::syncBooks()
{
    const QString stored = storedMd5s();
    if (!stored.isEmpty() && stored == md5s())
        return false;
    return queueType(Books);
}

bool VokDataSyncController::syncLinkData(const QStringList& bookIds, const QStringList& krecordIds)
{
    if (VokSessionController::isVisitor())
        return false;
    static_cast<VokLinkDataSync*>(jobFor(LinkData))->enqueue(bookIds, krecordIds);
    return queueType(LinkData);
}

bool VokDataSyncController::downloadPack(int packId, bool voice)
{
    if (loginState() == VokSessionController::LocalData) {
        emit packDonwloadOfflineInfo();
        return false;
    }
    if (!static_cast<VokPackSync*>(jobFor(Packs))->enqueue(packId, voice))
        return false;
    return queueType(Packs);
}

bool VokDataSyncController::syncAll()
{
    return syncUserInfo() && syncBaseData() && syncMems();
}

bool VokDataSyncController::syncPacksMd5()
{
    const QString stored = storedMd5s();
    if (!stored.isEmpty() && stored == md5s()) {
        if (!m_md5sPassDone) {
            m_md5sPassDone = true;
            static_cast<VokPacksMd5Sync*>(jobFor(PacksMd5))->rebuildPackListsAtStart();
        }
        return false;
    }
    if (loginState() == VokSessionController::LocalData || VokSessionController::isVisitor()
        || currentType() == PacksMd5)
        return false;
    static_cast<VokPacksMd5Sync*>(jobFor(PacksMd5))->setExpectedMd5(md5s());
    return startQueued(PacksMd5, false);
}

bool VokDataSyncController::queueType(int type)
{
    if (type != Packs && VokSessionController::isVisitor())
        return false;
    const int state = loginState();
    if (AppPref::instance()->isOnlineMode()
        && (state == VokSessionController::LoggedOut || state == VokSessionController::LocalData) && !isPackType(type))
        VokSessionController::instance()->autoLogin(false);
    if (currentType() == type)
        return type == Packs;
    return startQueued(type, true);
}

bool VokDataSyncController::startQueued(int type, bool needsLogin)
{
    jobFor(type);
    int head = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_queue.contains(type))
            m_queue.append(type);
        if (m_currentType != 0)
            return true;
        head = m_queue.first();
        m_currentType = head;
        setAwaitingReply(false);
    }
    if (needsLogin && AppPref::instance()->isOnlineMode() && loginState() != VokSessionController::LoggedIn
        && !isPackType(head))
        return true;
    startThread();
    emit syncStarted();
    return true;
}

// ---- The thread ----

void VokDataSyncController::startThread()
{
    // The step of a stopped run is still ending: the thread starts again
    // once it has.
    if (m_stopPending)
        return;
    if (!m_registered) {
        m_registered = true;
        VokWorkerRegistry::instance()->addThread(this, [this] { requestStop(); });
    }
    start();
    wakeup();
}

void VokDataSyncController::wakeup()
{
    QMutexLocker lock(&m_mutex);
    m_woken = true;
    m_wake.wakeAll();
}

void VokDataSyncController::onSyncDataRecv(int type)
{
    Q_UNUSED(type)
    {
        QMutexLocker lock(&m_mutex);
        // A pack download speaks through its pack job: the sender is the job.
        if (sender() != m_jobs.value(m_currentType))
            return;
        m_replyArrived = true;
    }
    wakeup();
}

void VokDataSyncController::setAwaitingReply(bool awaiting)
{
    // A reply that came for an earlier step is not this step's.
    m_awaitingReply = awaiting;
    m_replyArrived = false;
}

void VokDataSyncController::requestStop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stop = true;
    }
    for (VokDataSyncBase* job : qAsConst(m_jobs))
        job->cancel();
    wakeup();
}

void VokDataSyncController::run()
{
    {
        QMutexLocker lock(&m_mutex);
        // A new thread steps its head, whatever an earlier one left waiting.
        setAwaitingReply(false);
    }
    for (;;) {
        VokDataSyncBase* current = nullptr;
        bool failedBefore = false;
        {
            QMutexLocker lock(&m_mutex);
            if (m_stop)
                break;
            m_woken = false;
            // A job that waits for its reply is stepped only once it came.
            if (m_currentType != 0 && (!m_awaitingReply || m_replyArrived)) {
                current = m_jobs.value(m_currentType);
                failedBefore = m_failedTypes.removeAll(m_currentType) > 0;
                setAwaitingReply(true);
            }
        }
        // A run that failed may have left its job at a reply step: the new
        // run asks the server again.
        if (current && failedBefore)
            current->reset();
        if (current)
            current->nextStep();
        QMutexLocker lock(&m_mutex);
        while (!m_woken && !m_stop)
            m_wake.wait(&m_mutex);
        if (m_stop)
            break;
    }
}

void VokDataSyncController::stopSync()
{
    // Events flow while a stop waits: a second stop they bring is this one.
    if (m_stopping)
        return;
    m_stopping = true;
    requestStop();
    const bool ended = waitForThread(StopWaitMs);
    if (ended) {
        resetJobs();
    } else {
        qWarning() << "VokDataSyncController: the sync step did not end within" << StopWaitMs
                   << "ms; it ends by itself";
        m_stopPending = true;
    }
    {
        QMutexLocker lock(&m_mutex);
        if (ended)
            m_stop = false;
        m_queue.clear();
        m_failedTypes.clear();
        m_currentType = 0;
        setAwaitingReply(false);
    }
    m_failureCount = 0;
    m_stopping = false;
}

bool VokDataSyncController::waitForThread(int msecs)
{
    QElapsedTimer clock;
    clock.start();
    // A short wait at a time, the GUI thread's events in between: the
    // network replies a job's cancel aborts live there.
    while (!wait(WaitSliceMs)) {
        if (clock.elapsed() >= msecs)
            return false;
        if (QThread::currentThread() == thread())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, WaitSliceMs);
    }
    return true;
}

void VokDataSyncController::resetJobs()
{
    for (VokDataSyncBase* job : qAsConst(m_jobs))
        job->reset();
}

void VokDataSyncController::onThreadFinished()
{
    if (!m_stopPending || isRunning())
        return;
    m_stopPending = false;
    resetJobs();
    bool queued = false;
    {
        QMutexLocker lock(&m_mutex);
        m_stop = false;
        queued = !m_queue.isEmpty();
        if (queued && m_currentType == 0) {
            m_currentType = m_queue.first();
            setAwaitingReply(false);
        }
    }
    if (queued)
        startThread();
}

// ---- Jobs ----

VokDataSyncBase* VokDataSyncController::createJob(int type)
{
    switch (type) {
    case BaseData:
        return new VokBaseDataSync(this);
    case Books:
        return new VokBookSync(this);
    case Apps:
        return new VokAppsSync(this);
    case Packs:
        return new VokPackSync(this);
    case PacksMd5:
        return new VokPacksMd5Sync(this);
    case Mems:
        return new VokMemSync(this);
    case UserInfo:
    case ExtendedUserInfo:
        return new VokUserInfoSync(type, this);
    case LinkData:
        return new VokLinkDataSync(this);
    default:
        return nullptr;
    }
}

VokDataSyncBase* VokDataSyncController::jobFor(int type)
{
    {
        QMutexLocker lock(&m_mutex);
        if (VokDataSyncBase* job = m_jobs.value(type))
            return job;
    }
    VokDataSyncBase* job = createJob(type);
    if (!job)
        return nullptr;
    job->setSessionCheck([this](int code) { return checkSession(code); });
    connect(job, &VokDataSyncBase::syncStarted, this, &VokDataSyncController::onSyncStarted);
    connect(job, &VokDataSyncBase::syncFinished, this, &VokDataSyncController::onSyncFinished);
    connect(job, &VokDataSyncBase::syncFailed, this, &VokDataSyncController::onSyncFailed);
    connect(job, &VokDataSyncBase::syncDataReceived, this, &VokDataSyncController::onSyncDataRecv);
    if (auto* dataJob = qobject_cast<VokDataSync*>(job); dataJob && type != PacksMd5 && type >= Mems)
        connect(dataJob, &VokDataSync::dataSyncError, this, &VokDataSyncController::dataSyncError);
    if (auto* packs = qobject_cast<VokPackSync*>(job)) {
        connect(packs, &VokPackSync::packDownloadSyncStarted, this, &VokDataSyncController::packDownloadSyncStarted);
        connect(packs, &VokPackSync::packDownloadSyncFinished, this, &VokDataSyncController::packDownloadSyncFinished);
        connect(packs, &VokPackSync::packDownloadSyncCanceled, this, &VokDataSyncController::packDownloadSyncCanceled);
        connect(packs, &VokPackSync::packDownloadSyncFailed, this, &VokDataSyncController::packDownloadSyncFailed);
        connect(packs, &VokPackSync::packDonwloadProgress, this, &VokDataSyncController::packDonwloadProgress);
        connect(packs, &VokPackSync::packDownloadReceived, this, &VokDataSyncController::packDownloadReceived);
        connect(packs, &VokPackSync::packDownloadSyncStarted, this,
                &VokDataSyncController::slotPackDownloadSyncStarted);
        connect(packs, &VokPackSync::packDownloadSyncFinished, this,
                &VokDataSyncController::slotPackDownloadSyncFinished);
        connect(packs, &VokPackSync::packDownloadSyncCanceled, this,
                &VokDataSyncController::slotPackDownloadSyncCanceled);
    }
    if (auto* apps = qobject_cast<VokAppsSync*>(job))
        connect(apps, &VokAppsSync::bookAppsChanged, this, &VokDataSyncController::bookAppsChanged);
    if (auto* md5s = qobject_cast<VokPacksMd5Sync*>(job))
        connect(md5s, &VokPacksMd5Sync::bookappImageChanged, this, &VokDataSyncController::bookappImageChanged);
    QMutexLocker lock(&m_mutex);
    m_jobs.insert(type, job);
    return job;
}

// ---- Outcomes (GUI thread) ----

void VokDataSyncController::onSyncStarted(int type)
{
    switch (type) {
    case BaseData: emit syncBaseDataStarted(); break;
    case Books: emit syncBookStarted(); break;
    case Apps: emit syncAppsStarted(); break;
    case Packs: emit syncPackStarted(); break;
    case Mems: emit syncMemsStarted(); break;
    case UserInfo: emit syncUserInfoStarted(); break;
    default: break;
    }
}

void VokDataSyncController::onSyncFinished(int type)
{
    // A pack job that took a new pack after it said it was done goes on.
    if (type == Packs) {
        auto* packs = static_cast<VokPackSync*>(job(Packs));
        if (packs && !packs->isIdle())
            return;
    }
    switch (type) {
    case BaseData: emit syncBaseDataFinished(); break;
    case Books: {
        static_cast<VokPacksMd5Sync*>(jobFor(PacksMd5))->setBooksListMissing(false);
        auto* books = qobject_cast<VokBookSync*>(sender());
        if (!books || books->appliedUpdate()) {
            installNewBooks();
            emit syncBookFinished();
        }
        break;
    }
    case Apps: emit syncAppsFinished(); break;
    case Packs: emit syncPackFinished(); break;
    case Mems:
        m_lastSyncTime = uint(VokClock::instance()->msecsSinceEpoch() / 1000);
        emit syncMemsFinished();
        break;
    case UserInfo:
    case ExtendedUserInfo: emit syncUserInfoFinished(); break;
    case LinkData: emit syncLinkDataFinished(); break;
    default: break;
    }
    popHead(type);
}

void VokDataSyncController::installNewBooks()
{
    // The books and packs the server now offers are listed at once, not
    // after a restart: the new books database replaces the open one and
    // the catalogues read from it are read again.
    if (!VokDatabase::instance()->installDownloadedBooks())
        return;
    VokPacks::instance()->clear();
    VokBookapps::instance()->forgetBooks();
    VokBooks::instance()->booksReplaced();
}

void VokDataSyncController::onSyncFailed(int type)
{
    if (VokDataSyncBase* failed = job(type)) {
        m_lastFailureCode = failed->state();
        emit syncFailed(m_lastFailureCode);
    }
    switch (type) {
    case BaseData: emit syncBaseDataFailed(); break;
    case Books:
        // The pack md5 list that follows in this sync must not mark the
        // server's books unchanged.
        static_cast<VokPacksMd5Sync*>(jobFor(PacksMd5))->setBooksListMissing(true);
        emit syncBookFailed();
        break;
    case Apps: emit syncAppsFailed(); break;
    case Packs: emit syncPackFailed(); break;
    case Mems: emit syncMemsFailed(); break;
    case UserInfo:
    case ExtendedUserInfo: emit syncUserInfoFailed(); break;
    case LinkData: emit syncLinkDataFailed(); break;
    default: break;
    }
    ++m_failureCount;
    // A pack that failed has told its pages so (packDownloadSyncFailed);
    // the visitor is not offline for it. The pack job keeps its downloads'
    // own states across failures; every other failed job is reset first.
    if (type != Packs && m_jobs.contains(type)) {
        QMutexLocker lock(&m_mutex);
        if (!m_failedTypes.contains(type))
            m_failedTypes.append(type);
    }
    popHead(type);
}

void VokDataSyncController::popHead(int type)
{
    bool ended = false;
    {
        QMutexLocker lock(&m_mutex);
        // Only the outcome of the job at the head moves the queue on: a late
        // signal of a job that was stopped must not drop the next one.
        if (m_queue.isEmpty() || m_queue.first() != type) {
            qWarning() << "VokDataSyncController: outcome of type" << type << "is not the head of" << m_queue;
            return;
        }
        m_queue.removeFirst();
        setAwaitingReply(false);
        if (!m_queue.isEmpty()) {
            m_currentType = m_queue.first();
            m_woken = true;
            m_wake.wakeAll();
        } else {
            m_currentType = 0;
            ended = true;
        }
    }
    if (ended) {
        VokLog::info(tr("sync end"));
        qWarning() << "sync end";
        emit syncEnded();
    }
}

void VokDataSyncController::onLoginFailed()
{
    stopSync();
    emit syncEnded();
}

void VokDataSyncController::onLoginSucceed()
{
    if (loginState() == VokSessionController::LoggedIn) {
        // The job whose session expired asks the server again now; any
        // other job goes on waiting for its reply.
        const bool expired = !m_sessionValid.exchange(true);
        m_lastFailureCode = 0;
        bool queued = false;
        {
            QMutexLocker lock(&m_mutex);
            queued = !m_queue.isEmpty();
            if (queued && m_currentType == 0) {
                m_currentType = m_queue.first();
                setAwaitingReply(false);
            } else if (expired) {
                setAwaitingReply(false);
            }
        }
        startThread();
        if (queued)
            emit syncStarted();
        return;
    }
    // A sync that waited for this login (its thread not started yet) is as
    // much under way as a running one: it ends here, and says why.
    if (isSyncing() || isWaitingForLogin()) {
        emit serverUnreachableNotice(tr("can't connect server ,please check network and try again."));
        onLoginFailed();
    }
}

void VokDataSyncController::onReLogin()
{
    VokSessionController::instance()->reset();
    VokSessionController::instance()->autoLogin(false);
}

bool VokDataSyncController::checkSession(int code)
{
    m_sessionValid = code != -1;
    if (code == -1) {
        emit sessionExpired();
        return false;
    }
    return true;
}

// ---- Packs ----

bool VokDataSyncController::cancelPack(int packId, bool voice)
{
    auto* packs = static_cast<VokPackSync*>(job(Packs));
    return packs && packs->cancelPack(packId, voice);
}

int VokDataSyncController::packDownloadState(int packId) const
{
    auto* packs = static_cast<VokPackSync*>(job(Packs));
    return packs ? packs->progress(packId) : -1;
}

qint64 VokDataSyncController::packReceivedBytes(int packId) const
{
    auto* packs = static_cast<VokPackSync*>(job(Packs));
    return packs ? packs->receivedBytes(packId) : -1;
}

int VokDataSyncController::packState(int packId) const
{
    return m_packStates.value(packId);
}

void VokDataSyncController::slotPackDownloadSyncStarted(int id)
{
    m_packStates.insert(id, PackStarted);
}

void VokDataSyncController::slotPackDownloadSyncFinished(int id)
{
    m_packStates.insert(id, PackFinished);
}

void VokDataSyncController::slotPackDownloadSyncCanceled(int id)
{
    m_packStates.insert(id, PackCanceled);
}

// ---- State ----

bool VokDataSyncController::isWaitingForLogin() const
{
    QMutexLocker lock(&m_mutex);
    if (m_queue.isEmpty() || isRunning())
        return false;
    return !(m_queue.size() == 1 && m_queue.first() == PacksMd5);
}

bool VokDataSyncController::isSyncing() const
{
    QMutexLocker lock(&m_mutex);
    if (m_queue.isEmpty() || !isRunning())
        return false;
    return !(m_queue.size() == 1 && m_queue.first() == PacksMd5);
}

void VokDataSyncController::setMd5s(const QString& md5s)
{
    VokPacksMd5Sync* job = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        m_md5s = md5s;
        job = static_cast<VokPacksMd5Sync*>(m_jobs.value(PacksMd5));
    }
    // A list queued before the user information came (a manual sync queues
    // it with the rest) is checked against what the server names now.
    if (job)
        job->setExpectedMd5(md5s);
}

QString VokDataSyncController::md5s() const
{
    QMutexLocker lock(&m_mutex);
    return m_md5s;
}

QVector<int> VokDataSyncController::queue() const
{
    QMutexLocker lock(&m_mutex);
    return m_queue;
}

int VokDataSyncController::currentType() const
{
    QMutexLocker lock(&m_mutex);
    return m_currentType;
}
