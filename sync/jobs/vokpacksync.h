#pragma once

#include <QMutex>
#include <QTimer>
#include <QVector>

#include "vokdatasyncbase.h"

class VokPackDownload;

// The pack job (sync type 4): a queue of signed pack ids (n the book data
// of pack n, -n its voice data) run on two downloads, so that two packs
// transfer at once and never more. It relays the downloads' pack signals
// and ends once both downloads are idle and the queue is empty: with
// syncFailed(4) (state -99) when a pack of the run failed for good, else
// with syncFinished(4).
//
// A download that fails over HTTP is tried again after 2, 4, 8 ... (at most
// 60) seconds on the program's clock; after MaxTries failures the pack is
// reported failed and the next one starts.
//
// It also keeps the process-wide outdated lists: the installed packs and
// voice packs for which the server offers a newer version. The pack-md5 job
// rebuilds them; an id leaves its list once its new version is installed.
// Every access takes the lists' lock.
class VokPackSync : public VokDataSyncBase
{
    Q_OBJECT
public:
    static constexpr int SyncType = 4;
    static constexpr int MaxTries = 5;
    static constexpr int FirstRetrySecs = 2;
    static constexpr int LongestRetrySecs = 60;

    explicit VokPackSync(QObject* parent = nullptr);
    ~VokPackSync() override;

    // Queues a pack (voice: its voice data); false for id 0. A pack that
    // is queued or being downloaded already is not queued again (true).
    bool enqueue(int packId, bool voice);
    // Takes a queued pack off the queue, or cancels its running download;
    // id 0 cancels everything. True.
    bool cancelPack(int packId, bool voice);
    // The percent of the download holding this signed id; -1 when no
    // download holds it. A queued id answers 0.
    int progress(int signedId) const;
    // The bytes so far of the download holding this signed id while its
    // length is not known; -1 otherwise.
    qint64 receivedBytes(int signedId) const;
    QVector<int> queued() const;
    // No pack held, none queued.
    bool isIdle() const;
    VokPackDownload* download(int index) const { return m_downloads.value(index); }

    void nextStep() override;
    void cancel() override;
    void reset() override;

    static bool isOutdated(int packId, bool voice);
    static void removeQueuedPack(int packId, bool voice);
    static void markOutdated(int packId, bool voice);
    static void clearOutdated();
    static QVector<int> outdatedPacks(bool voice);
    // The first id whose database is installed and not outdated; 0: none.
    static int firstAvailablePack(const QVector<int>& packIds);

signals:
    void packDownloadSyncStarted(int id);
    void packDownloadSyncFinished(int id);
    void packDownloadSyncFailed(int id);
    void packDownloadSyncCanceled(int id);
    void packDonwloadProgress(int id, int percent);
    void packDownloadReceived(int id, qint64 bytes);

private slots:
    void onSyncStarted(int index);
    void onSyncFinished(int index);
    void onSyncFailed(int index);
    void onRetryTick();

private:
    // Starts the queue's first id on this download (any idle one when
    // null); false when the queue is empty or no download is free.
    bool startNext(VokPackDownload* download);
    void endWhenIdle();

    QVector<VokPackDownload*> m_downloads;
    mutable QMutex m_mutex;
    QVector<int> m_queue;
    // Per download: failed tries of the pack it holds, and when (msecs on
    // the program's clock) the next try is due; 0: none waiting.
    QVector<int> m_tries;
    QVector<qint64> m_retryAt;
    QTimer m_retryTimer;
    // A pack of this run failed for good: the run ends as failed.
    bool m_packFailed = false;
};
