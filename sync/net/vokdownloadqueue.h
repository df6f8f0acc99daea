#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "downloadtask.h"
#include "voksingleton.h"

class QNetworkAccessManager;
class QNetworkReply;

// The account controller's file download: fetches one file at a time, in
// the order asked, and stores each body at its local path. Every transfer
// ends in exactly one of the two signals, which carry the URL as it was
// given. A relative URL is taken from the sync server.
class VokDownloadQueue : public QObject, public VokSingleton<VokDownloadQueue>
{
    Q_OBJECT
    friend class VokSingleton<VokDownloadQueue>;
public:
    // Always true: the pair is queued and starts at once when nothing runs.
    bool downloadFile(const QString& url, const QString& localPath);

    int pendingCount() const { return m_queue.size(); }
    bool isBusy() const { return m_reply != nullptr || m_failingHead; }
    // Milliseconds without data after which a transfer is given up.
    void setInactivityTimeout(int msecs) { m_inactivityTimeout = msecs; }

signals:
    void downloadFileSucceed(const QString& url);
    void downloadFileFailed(const QString& url);

private slots:
    void onReplyFinished();

private:
    VokDownloadQueue();
    void startNext();
    QString absoluteUrl(const QString& url) const;
    bool store(const QByteArray& body, const QString& localPath) const;
    void finishHead(bool ok);

    QList<DownloadTask> m_queue;
    QNetworkAccessManager* m_manager = nullptr;
    QNetworkReply* m_reply = nullptr;
    bool m_failingHead = false;
    int m_inactivityTimeout = 70000;
};
