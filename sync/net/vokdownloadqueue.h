#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "downloadtask.h"
#include "voksingleton.h"

class VokSession;

// The account controller's file download: fetches one file at a time, in
// the order asked, over a server session of its own, and stores each body
// at its local path (written beside it and renamed over it). Every transfer
// ends in exactly one of the two signals, which carry the URL as it was
// given. A relative URL is taken from the sync server. A missing file (404)
// or an empty body is never stored.
class VokDownloadQueue : public QObject, public VokSingleton<VokDownloadQueue>
{
    Q_OBJECT
    friend class VokSingleton<VokDownloadQueue>;
public:
    // Always true: the pair is queued and starts at once when nothing runs.
    bool downloadFile(const QString& url, const QString& localPath);

    int pendingCount() const { return m_queue.size(); }
    bool isBusy() const;
    // Milliseconds without data after which a transfer is given up.
    void setInactivityTimeout(int msecs);

signals:
    void downloadFileSucceed(const QString& url);
    void downloadFileFailed(const QString& url);
    // The server answered that it has no such file (404 or 410); emitted
    // just before downloadFileFailed for that transfer.
    void downloadFileMissing(const QString& url);

private slots:
    void onGetSucceed(int status, VokSession* session);
    void onGetFailed(int code, VokSession* session);

private:
    VokDownloadQueue();
    void startNext();
    bool store(const QByteArray& body, const QString& localPath) const;
    void finishHead(bool ok);

    QList<DownloadTask> m_queue;
    VokSession* m_session = nullptr;
    bool m_failingHead = false;
};
