#pragma once

#include <QObject>
#include <QPair>
#include <QVector>

// Drives the downloads of one pack for a page: its book data (one request
// with the pack's iid) and its voice data together with the voice data of
// the packs it depends on, one after another, nearest dependency first and
// the pack's own last. It passes on only the sync controller's signals that
// concern its own requests, and reports the voice chain's progress as one
// overall percent; a download whose length the server does not say has no
// percent, and reports its bytes so far instead. GUI thread only. Every page that downloads a pack (the
// pack page, a book's bar, the exam options) drives it through one of these;
// a page's test hands the page a fake that overrides the four requests.
class VokPackDownloadAgent : public QObject
{
    Q_OBJECT
public:
    // What downloadState() answers.
    enum DownloadState {
        // Something is missing and no request for it is queued.
        Missing = 0,
        NothingToDownload = 1,
        // A request is queued or running in the sync controller.
        Requested = 2,
    };

    explicit VokPackDownloadAgent(QObject* parent = nullptr);

    // Serves this pack from now on; rebuilds the voice queue.
    virtual void setPack(int iid);
    int packIid() const { return m_packIid; }
    void buildQueue();

    // Whether the pack's voice data (voice true: its own, or a dependency's)
    // or book data needs a download.
    static bool needsDownload(int iid, bool voice);
    virtual int downloadState(bool voice) const;
    // The percent of the running request (voice: the chain's overall
    // percent); 0 while it waits in the queue, -1 when none is queued.
    virtual int downloadPercent(bool voice) const;
    // The bytes so far of the running request (voice: the chain's front)
    // while its length is not known; -1 otherwise.
    virtual qint64 downloadBytes(bool voice) const;
    // Asks the sync controller for the book data, or for the front of the
    // voice queue; false when it refuses or nothing is queued.
    virtual bool startDownload(bool voice);
    virtual bool cancelDownload(bool voice);
    // The chain's overall percent while its front request is at percent.
    int overallPercent(int percent) const;

    // (pack iid, download size), front first.
    QVector<QPair<int, int>> voiceQueue() const { return m_voiceQueue; }
    int totalSize() const { return m_totalSize; }
    int completedPercent() const { return m_completedPercent; }

signals:
    void packDownloadSyncStarted(int id);
    void packDownloadSyncFinished(int id);
    void packDownloadSyncCanceled(int id);
    // A request of this agent ended without its data; the voice chain stops
    // at the pack that failed, so a new start resumes there.
    void packDownloadSyncFailed(int id);
    void packDonwloadProgress(int id, int percent);
    // In place of a percent: the bytes so far of a download whose length is
    // not known.
    void packDownloadReceived(int id, qint64 bytes);

public slots:
    void onSyncPackStarted(int id);
    void onSyncPackFinished(int id);
    void onSyncPackCanceled(int id);
    void onSyncPackFailed(int id);
    void onSyncPackProgress(int id, int percent);
    void onSyncPackReceived(int id, qint64 bytes);

private:
    // Whether a voice id (-iid) names the front of the voice queue.
    bool isFront(int id) const;

    int m_packIid = 0;
    int m_totalSize = 0;
    int m_completedPercent = 0;
    QVector<QPair<int, int>> m_voiceQueue;
};
