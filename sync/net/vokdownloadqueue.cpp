#include "vokdownloadqueue.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

#include "apppref.h"

VokDownloadQueue::VokDownloadQueue()
    : m_manager(new QNetworkAccessManager(this))
{
}

bool VokDownloadQueue::downloadFile(const QString& url, const QString& localPath)
{
    DownloadTask task;
    task.first = url;
    task.second = localPath;
    m_queue.append(task);
    if (!isBusy())
        startNext();
    return true;
}

QString VokDownloadQueue::absoluteUrl(const QString& url) const
{
    if (url.startsWith(QLatin1String("http")))
        return url;
    QString base = AppPref::instance()->serverDomain();
    if (base.endsWith('/') && url.startsWith('/'))
        base.chop(1);
    return base + url;
}

void VokDownloadQueue::startNext()
{
    if (m_queue.isEmpty() || isBusy())
        return;
    const QUrl url(absoluteUrl(m_queue.first().first), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) {
        qWarning() << "VokDownloadQueue::startNext, invalid url:" << m_queue.first().first;
        // Reported after the caller has recorded the transfer it just asked for.
        m_failingHead = true;
        QTimer::singleShot(0, this, [this] {
            m_failingHead = false;
            finishHead(false);
        });
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // A stalled server must not hold every later transfer back.
    request.setTransferTimeout(m_inactivityTimeout);
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::finished, this, &VokDownloadQueue::onReplyFinished);
}

void VokDownloadQueue::onReplyFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply || sender() != reply)
        return;
    m_reply = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    if (reply->error() != QNetworkReply::NoError)
        qWarning() << "VokDownloadQueue::onReplyFinished" << reply->url() << reply->errorString();
    // A missing file or an empty answer is never stored as if it were the file.
    const bool ok = status != 404 && !body.isEmpty() && store(body, m_queue.first().second);
    finishHead(ok);
}

bool VokDownloadQueue::store(const QByteArray& body, const QString& localPath) const
{
    if (localPath.isEmpty() || localPath.contains(QChar(0)))
        return false;
    QDir().mkpath(QFileInfo(localPath).absolutePath());
    // Written beside the target and renamed over it, so a player never reads
    // half a file and a failed write leaves the old one whole.
    QSaveFile file(localPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
        return false;
    return file.commit();
}

void VokDownloadQueue::finishHead(bool ok)
{
    if (m_queue.isEmpty())
        return;
    const QString url = m_queue.takeFirst().first;
    if (ok)
        emit downloadFileSucceed(url);
    else
        emit downloadFileFailed(url);
    startNext();
}
