/*
 * Hands queued pack ids to two downloads and decides what follows when one of them ends. enqueue()
 * adds a signed id and startNext() gives the head of the queue to an idle download; the download
 * reports back by its index to onSyncFinished() or onSyncFailed(), which fill it again, plan a
 * retry through m_retryTimer, or let endWhenIdle() close the run. m_mutex guards the queue and is
 * released before the signals here are emitted. The outdated lists are static state apart from the
 * queue, with a lock of their own, and are shared by every instance.
 */
#include "vokpacksync.h"

#include <QDebug>
#include <QMutexLocker>

#include "vokclock.h"
#include "vokpackdownload.h"
#include "vokpackfiles.h"

namespace {

struct OutdatedLists
{
    QMutex mutex;
    QVector<int> packs;
    QVector<int> voices;

    // Hands out a reference into the struct, so the caller must hold mutex for as long as it uses
    // the result. Ids here are plain pack ids and the flag picks the list, unlike the queue, where
    // the sign tells the two apart.
    QVector<int>& list(bool voice) { return voice ? voices : packs; }
};

OutdatedLists& lists()
{
    static OutdatedLists instance;
    return instance;
}

// How often a waiting retry looks at the clock.
constexpr int RetryTickMs = 200;

} // namespace

VokPackSync::VokPackSync(QObject* parent)
    : VokDataSyncBase(SyncType, parent)
    , m_tries(2, 0)
    , m_retryAt(2, 0)
{
    // A download's index is its place in m_downloads, m_tries and m_retryAt, so the three must
    // keep the same size. The pack signals are passed straight on; syncStarted, syncFinished and
    // syncFailed go to slots, because one download's end need not be the end of the run.
    for (int index = 0; index < 2; ++index) {
        auto* download = new VokPackDownload(index, this);
        m_downloads.append(download);
        connect(download, &VokPackDownload::packDownloadSyncStarted, this, &VokPackSync::packDownloadSyncStarted);
        connect(download, &VokPackDownload::packDownloadSyncFinished, this, &VokPackSync::packDownloadSyncFinished);
        connect(download, &VokPackDownload::packDownloadSyncFailed, this, &VokPackSync::packDownloadSyncFailed);
        connect(download, &VokPackDownload::packDownloadSyncCanceled, this, &VokPackSync::packDownloadSyncCanceled);
        connect(download, &VokPackDownload::packDonwloadProgress, this, &VokPackSync::packDonwloadProgress);
        connect(download, &VokPackDownload::packDownloadReceived, this, &VokPackSync::packDownloadReceived);
        connect(download, &VokPackDownload::syncDataReceived, this, &VokPackSync::syncDataReceived);
        connect(download, &VokPackDownload::syncStarted, this, &VokPackSync::onSyncStarted);
        connect(download, &VokPackDownload::syncFinished, this, &VokPackSync::onSyncFinished);
        connect(download, &VokPackDownload::syncFailed, this, &VokPackSync::onSyncFailed);
    }
    m_retryTimer.setInterval(RetryTickMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &VokPackSync::onRetryTick);
}

VokPackSync::~VokPackSync() = default;

bool VokPackSync::enqueue(int packId, bool voice)
{
    if (packId == 0)
        return false;
    const int signedId = voice ? -packId : packId;
    {
        QMutexLocker lock(&m_mutex);
        // A pack on its way already is the one asked for: a second copy
        // beside it would fetch and install the same files at once.
        if (m_queue.contains(signedId))
            return true;
        for (VokPackDownload* download : qAsConst(m_downloads)) {
            if (download->holds(signedId))
                return true;
        }
        m_queue.append(signedId);
    }
    // Called after the lock is released, because startNext() takes the same non-recursive mutex.
    // When both downloads are busy the id simply waits until onSyncFinished() asks for the next
    // one.
    startNext(nullptr);
    return true;
}

QVector<int> VokPackSync::queued() const
{
    QMutexLocker lock(&m_mutex);
    return m_queue;
}

bool VokPackSync::startNext(VokPackDownload* download)
{
    int packId = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (m_queue.isEmpty())
            return false;
        if (!download) {
            for (VokPackDownload* candidate : qAsConst(m_downloads)) {
                if (candidate->packId() == 0) {
                    download = candidate;
                    break;
                }
            }
        }
        if (!download || download->packId() != 0)
            return false;
        packId = m_queue.first();
        // The id leaves the queue only once start() has accepted it, so a refused id stays at the
        // head. The tries and the due time left by the download's previous pack are cleared for
        // the new one.
        if (!download->start(packId))
            return false;
        m_queue.removeFirst();
        m_tries[download->index()] = 0;
        m_retryAt[download->index()] = 0;
    }
    emit syncDataReceived(SyncType);
    return true;
}

int VokPackSync::progress(int signedId) const
{
    for (VokPackDownload* download : m_downloads) {
        // An idle download holds id 0, so without the test for 0 a question about id 0 would match
        // it.
        if (signedId != 0 && download->packId() == signedId)
            return download->progress();
    }
    QMutexLocker lock(&m_mutex);
    return m_queue.contains(signedId) ? 0 : -1;
}

qint64 VokPackSync::receivedBytes(int signedId) const
{
    for (VokPackDownload* download : m_downloads) {
        if (signedId != 0 && download->packId() == signedId)
            return download->receivedBytes();
    }
    return -1;
}

bool VokPackSync::cancelPack(int packId, bool voice)
{
    if (packId != 0) {
        const int signedId = voice ? -packId : packId;
        bool wasQueued = false;
        {
            QMutexLocker lock(&m_mutex);
            wasQueued = m_queue.removeOne(signedId);
        }
        if (wasQueued) {
            emit packDownloadSyncCanceled(signedId);
            return true;
        }
        for (VokPackDownload* download : qAsConst(m_downloads)) {
            if (download->packId() == signedId) {
                // With the due time cleared, the retry timer has nothing left to start for this
                // download.
                m_retryAt[download->index()] = 0;
                download->cancelDownload();
                emit syncDataReceived(SyncType);
            }
        }
        return true;
    }
    QVector<int> dropped;
    {
        QMutexLocker lock(&m_mutex);
        // The queue is emptied before the downloads are cancelled, so one that ends meanwhile
        // finds nothing to start. Swapping the ids out also lets the signals go out without the
        // lock.
        dropped.swap(m_queue);
    }
    for (int id : qAsConst(dropped))
        emit packDownloadSyncCanceled(id);
    for (VokPackDownload* download : qAsConst(m_downloads)) {
        m_retryAt[download->index()] = 0;
        if (download->cancelDownload())
            emit syncDataReceived(SyncType);
    }
    return true;
}

void VokPackSync::nextStep()
{
    for (VokPackDownload* download : qAsConst(m_downloads))
        download->nextStep();
}

void VokPackSync::cancel()
{
    for (VokPackDownload* download : qAsConst(m_downloads))
        download->cancelDownload();
    VokDataSyncBase::cancel();
}

void VokPackSync::reset()
{
    for (VokPackDownload* download : qAsConst(m_downloads))
        download->reset();
    m_packFailed = false;
    VokDataSyncBase::reset();
}

void VokPackSync::onSyncStarted(int index)
{
    Q_UNUSED(index)
    emit syncStarted(SyncType);
}

bool VokPackSync::isIdle() const
{
    for (VokPackDownload* download : m_downloads) {
        if (download->packId() != 0)
            return false;
    }
    return queued().isEmpty();
}

void VokPackSync::endWhenIdle()
{
    if (!isIdle())
        return;
    // The flag is cleared before the end is reported, so a run begun in answer to that signal does
    // not inherit the failure.
    if (m_packFailed) {
        m_packFailed = false;
        failJob();
        return;
    }
    emit syncFinished(SyncType);
}

void VokPackSync::onSyncFinished(int index)
{
    if (index < 0 || index >= m_downloads.size()) {
        qWarning() << "error index " << index;
        return;
    }
    if (startNext(m_downloads.at(index)) || !queued().isEmpty())
        return;
    endWhenIdle();
}

void VokPackSync::onSyncFailed(int index)
{
    if (index < 0 || index >= m_downloads.size())
        return;
    VokPackDownload* download = m_downloads.at(index);
    const int packId = download->packId();
    if (packId == 0) {
        // The pack failed for good (no md5, a bad zip) and left its
        // download: the next one takes it.
        m_packFailed = true;
        onSyncFinished(index);
        return;
    }
    if (++m_tries[index] >= MaxTries) {
        qWarning() << QStringLiteral("(pack_%1):").arg(packId) << "gave up after" << m_tries[index] << "tries";
        download->release();
        emit packDownloadSyncCanceled(packId);
        emit packDownloadSyncFailed(packId);
        m_packFailed = true;
        onSyncFinished(index);
        return;
    }
    // The shift doubles the wait: 2 << 0 is 2 seconds after the first failure, then 4, 8 and 16.
    // The fifth failure reaches MaxTries above and gives up instead.
    const int delaySecs = qMin(LongestRetrySecs, FirstRetrySecs << (m_tries[index] - 1));
    m_retryAt[index] = VokClock::instance()->msecsSinceEpoch() + qint64(delaySecs) * 1000;
    m_retryTimer.start();
}

// One timer serves both downloads: each tick compares their due times with the program's clock,
// and the timer stops once no retry lies ahead.
void VokPackSync::onRetryTick()
{
    const qint64 now = VokClock::instance()->msecsSinceEpoch();
    bool waiting = false;
    for (VokPackDownload* download : qAsConst(m_downloads)) {
        const int index = download->index();
        if (m_retryAt[index] == 0)
            continue;
        if (now < m_retryAt[index]) {
            waiting = true;
            continue;
        }
        m_retryAt[index] = 0;
        if (download->packId() != 0 && download->start(download->packId()))
            emit syncDataReceived(SyncType);
    }
    if (!waiting)
        m_retryTimer.stop();
}

bool VokPackSync::isOutdated(int packId, bool voice)
{
    OutdatedLists& all = lists();
    QMutexLocker lock(&all.mutex);
    return all.list(voice).contains(packId);
}

void VokPackSync::removeQueuedPack(int packId, bool voice)
{
    OutdatedLists& all = lists();
    QMutexLocker lock(&all.mutex);
    all.list(voice).removeAll(packId);
}

void VokPackSync::markOutdated(int packId, bool voice)
{
    OutdatedLists& all = lists();
    QMutexLocker lock(&all.mutex);
    if (!all.list(voice).contains(packId))
        all.list(voice).append(packId);
}

void VokPackSync::clearOutdated()
{
    OutdatedLists& all = lists();
    QMutexLocker lock(&all.mutex);
    all.packs.clear();
    all.voices.clear();
}

QVector<int> VokPackSync::outdatedPacks(bool voice)
{
    OutdatedLists& all = lists();
    QMutexLocker lock(&all.mutex);
    // The copy is made while the lock is held, so the caller can walk it while other threads
    // change the lists.
    return all.list(voice);
}

// The order of packIds is the order of preference. The lists' lock is taken anew for each id, so
// the answer is not a snapshot of one moment.
int VokPackSync::firstAvailablePack(const QVector<int>& packIds)
{
    for (int packId : packIds) {
        if (!isOutdated(packId, false) && VokPackFiles::hasDatabasePath(packId))
            return packId;
    }
    return 0;
}
