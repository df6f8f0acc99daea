#include "vokdownloadqueue.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include "apppref.h"
#include "voksession.h"
#include "voksoundfolders.h"

VokDownloadQueue::VokDownloadQueue()
    : m_session(new VokSession(this))
{
    connect(m_session, &VokSession::getSucceed, this, &VokDownloadQueue::onGetSucceed);
    connect(m_session, &VokSession::getFailed, this, &VokDownloadQueue::onGetFailed);
}

bool VokDownloadQueue::isBusy() const
{
    return m_session->isBusy() || m_failingHead;
}

void VokDownloadQueue::setInactivityTimeout(int msecs)
{
    m_session->setIdleLimit(msecs);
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

void VokDownloadQueue::startNext()
{
    if (m_queue.isEmpty() || isBusy())
        return;
    const QString url = m_queue.first().first;
    const bool absolute = url.startsWith(QLatin1String("http"));
    if ((absolute && !QUrl(url, QUrl::StrictMode).isValid()) || !m_session->get(url)) {
        qWarning() << "VokDownloadQueue::startNext, invalid url:" << url;
        // Reported after the caller has recorded the transfer it just asked for.
        m_failingHead = true;
        QTimer::singleShot(0, this, [this] {
            m_failingHead = false;
            finishHead(false);
        });
    }
}

void VokDownloadQueue::onGetSucceed(int status, VokSession* session)
{
    if (m_queue.isEmpty())
        return;
    // A missing file or an empty answer is never stored as if it were the file.
    const bool missing = status == 404 || status == 410;
    const QByteArray body = missing ? QByteArray() : session->data();
    if (missing)
        emit downloadFileMissing(m_queue.first().first);
    finishHead(!body.isEmpty() && store(body, m_queue.first().second));
}

void VokDownloadQueue::onGetFailed(int, VokSession*)
{
    finishHead(false);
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
    // What lands in the spool (a pack zip, its md5) is the user's alone.
    const QString spool = AppPref::instance()->tempDir();
    if (!spool.isEmpty() && QDir::cleanPath(localPath).startsWith(QDir::cleanPath(spool) + "/"))
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!file.commit())
        return false;
    VokSoundFolders::changed();
    return true;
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
