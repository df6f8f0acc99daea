#include "vokpackdownload.h"

#include <QDebug>
#include <QFile>

#include "vokpackfiles.h"
#include "vokpacks.h"
#include "vokpacksync.h"
#include "voksession.h"

namespace {
const QString PacksFolder = QStringLiteral("books/packs/");
}

VokPackDownload::VokPackDownload(int index, QObject* parent)
    : VokDataSync(SyncType, parent)
    , m_index(index)
{
    connect(this, &VokPackDownload::getUrlFromBreakPoint, this, &VokPackDownload::onGetUrlFromBreakPoint);
    connect(session(), &VokSession::progress, this, &VokPackDownload::onProgress);
    connect(session(), &VokSession::receivedBytes, this, &VokPackDownload::onReceived);
}

QString VokPackDownload::md5Name(int packId)
{
    return packId > 0 ? QStringLiteral("pack_%1.md5").arg(packId) : QStringLiteral("pack_%1_voices.md5").arg(-packId);
}

QString VokPackDownload::zipName(int packId)
{
    return packId > 0 ? QStringLiteral("pack_%1.zip").arg(packId) : VokPackFiles::voiceZipName(-packId);
}

bool VokPackDownload::start(int packId)
{
    if (packId == 0)
        return false;
    reset();
    QMutexLocker lock(&m_mutex);
    // A reply of the last request is never read as one of this run.
    m_replyReady = false;
    if (m_packId != 0)
        return true;
    m_packId = packId;
    m_cancelledByUser = false;
    m_step = Start;
    m_progress = 0;
    m_received = -1;
    m_replyReady = false;
    return true;
}

void VokPackDownload::onGetDataSucceed(int status, VokSession* session)
{
    {
        // Both downloads are stepped whenever either one's reply arrives:
        // a step reads only a reply that arrived for it.
        QMutexLocker lock(&m_mutex);
        m_replyReady = status != 302;
        m_replyStatus = status;
    }
    VokDataSync::onGetDataSucceed(status, session);
}

int VokPackDownload::replyStatus() const
{
    QMutexLocker lock(&m_mutex);
    return m_replyStatus;
}

bool VokPackDownload::takeReply()
{
    QMutexLocker lock(&m_mutex);
    const bool ready = m_replyReady;
    m_replyReady = false;
    return ready;
}

int VokPackDownload::packId() const
{
    QMutexLocker lock(&m_mutex);
    return m_packId;
}

bool VokPackDownload::holds(int packId) const
{
    QMutexLocker lock(&m_mutex);
    return packId != 0 && m_packId == packId && !m_cancelledByUser;
}

int VokPackDownload::progress() const
{
    QMutexLocker lock(&m_mutex);
    return m_progress;
}

qint64 VokPackDownload::receivedBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_received;
}

void VokPackDownload::setStep(int step)
{
    QMutexLocker lock(&m_mutex);
    m_step = step;
}

int VokPackDownload::step() const
{
    QMutexLocker lock(&m_mutex);
    return m_step;
}

void VokPackDownload::reset()
{
    VokDataSync::reset();
    QMutexLocker lock(&m_mutex);
    m_step = Start;
}

void VokPackDownload::release()
{
    QMutexLocker lock(&m_mutex);
    m_packId = 0;
    m_step = Start;
    m_progress = 0;
    m_received = -1;
}

bool VokPackDownload::cancelDownload()
{
    int zipStep = Start;
    {
        QMutexLocker lock(&m_mutex);
        if (m_packId == 0)
            return false;
        m_cancelledByUser = true;
        zipStep = m_step;
    }
    // Nothing of a cut-off transfer is installed; the partial zip goes, so
    // that a later download never resumes onto a version it did not ask.
    cancel();
    if (zipStep == PackZipAsked || zipStep == VoiceZipAsked)
        QFile::remove(session()->filePath());
    return true;
}

void VokPackDownload::nextStep()
{
    int packId = 0;
    int current = Start;
    bool byUser = false;
    {
        QMutexLocker lock(&m_mutex);
        packId = m_packId;
        current = m_step;
        byUser = m_cancelledByUser;
    }
    if (packId == 0)
        return;
    if (!byUser) {
        switch (current) {
        case Start:
            askMd5(packId);
            break;
        case Md5Asked:
            readMd5(packId);
            break;
        case PackZipAsked:
        case VoiceZipAsked:
            readZip(packId);
            break;
        default:
            break;
        }
    }
    reportCancel();
}

void VokPackDownload::reportCancel()
{
    int packId = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_cancelledByUser || m_packId == 0)
            return;
        packId = m_packId;
        m_packId = 0;
        m_step = Start;
        m_progress = 0;
        m_received = -1;
    }
    emit packDownloadSyncCanceled(packId);
    emit syncFinished(m_index);
}

void VokPackDownload::askMd5(int packId)
{
    emit syncStarted(m_index);
    emit packDownloadSyncStarted(packId);
    setStep(Md5Asked);
    emit getUrl(balancedUrl(PacksFolder + md5Name(packId)), session());
}

bool VokPackDownload::isInstalled(int packId) const
{
    return packId > 0 ? VokPackFiles::hasDatabasePath(packId) : VokPacks::instance()->isInstalled(-packId);
}

void VokPackDownload::readMd5(int packId)
{
    if (isCancelled() || !takeReply())
        return;
    // A missing md5 (404) is an answer: the pack fails below.
    if (!session()->replyComplete() && replyStatus() != 404) {
        session()->resetState();
        setState(HttpFailure);
        fail(HttpFailure);
        return;
    }
    session()->resetState();
    const QByteArray md5 = md5Digits(session()->data());
    if (md5.isEmpty()) {
        // A missing md5 (404) or a page that is no md5: nothing to check a
        // zip against, so the pack fails and frees its download.
        qWarning() << "VokPackDownload: no md5 for" << md5Name(packId);
        failPack(packId);
        return;
    }
    setReplyMd5(md5);
    if (md5 == storedMd5(md5Name(packId)).trimmed() && isInstalled(packId)) {
        // The pack's own md5 says that nothing newer than the installed
        // version exists: a mark of the md5 list goes with this answer.
        VokPackSync::removeQueuedPack(qAbs(packId), packId < 0);
        finish(packId);
        return;
    }
    // Either zip resumes from the bytes on disk: a voice zip of a hundred
    // megabytes on a slow line that drops now and then gets there too. A
    // zip resumed onto another version fails its md5 and goes, and the
    // next try fetches it whole.
    setStep(packId > 0 ? PackZipAsked : VoiceZipAsked);
    emit getUrlFromBreakPoint(balancedUrl(PacksFolder + zipName(packId)), zipName(packId), true);
}

void VokPackDownload::readZip(int packId)
{
    if (isCancelled() || !takeReply())
        return;
    if (!session()->replyComplete()) {
        session()->resetState();
        // Cut off: an HTTP failure, so the pack is tried again and the
        // transfer resumes from the bytes on disk.
        setState(HttpFailure);
        fail(HttpFailure);
        return;
    }
    session()->resetState();
    if (!installZipReply(session()) || !storeMd5(md5Name(packId), replyMd5())) {
        if (!isCancelled())
            failPack(packId);
        return;
    }
    if (packId < 0) {
        VokPackFiles::markVoicePackInstalled(-packId);
        VokPackSync::removeQueuedPack(-packId, true);
    } else {
        VokPackSync::removeQueuedPack(packId, false);
    }
    finish(packId);
}

void VokPackDownload::finish(int packId)
{
    emit packDonwloadProgress(packId, 100);
    emit packDownloadSyncFinished(packId);
    release();
    emit syncFinished(m_index);
}

void VokPackDownload::failPack(int packId)
{
    emit packDownloadSyncCanceled(packId);
    emit packDownloadSyncFailed(packId);
    qWarning() << QStringLiteral("(pack_%1):").arg(packId) << " download error.";
    release();
    setState(JobFailure);
    emit syncFailed(m_index);
}

qint64 VokPackDownload::catalogueBytes(int packId)
{
    // The sizes the catalogue gives a pack's data, its database and its
    // voices: the zip of either part is never much larger than the largest.
    const VokPack pack = VokPacks::instance()->pack(qAbs(packId));
    return qMax<qint64>(qMax(pack.size, pack.dbsize), pack.voicesize);
}

void VokPackDownload::fail(int code)
{
    // 416: the partial zip is longer than the zip the server has now (a
    // new version came meanwhile), so no range of it can follow on. It goes,
    // and the next try fetches the zip whole.
    const int current = step();
    if (code == RangeNotSatisfiable && (current == PackZipAsked || current == VoiceZipAsked)) {
        qWarning() << "VokPackDownload: the partial zip does not fit the server's, fetching it whole"
                   << session()->filePath();
        QFile::remove(session()->filePath());
    }
    emit syncFailed(m_index);
}

void VokPackDownload::onGetUrlFromBreakPoint(const QString& url, const QString& fileName, bool resume)
{
    if (isCancelled())
        return;
    // A zip far beyond what the catalogue says the pack is, is no pack.
    session()->setNextReplyLimit(VokReplyLimits::forPack(catalogueBytes(packId())));
    if (!session()->download(url, fileName, !resume))
        onGetDataFailed(0, session());
}

void VokPackDownload::onProgress(int percent)
{
    // A reply that does not say its size has no percent (-1): the pack
    // stays under way at the percent it had, never "not downloading".
    if (percent < 0)
        return;
    int packId = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (m_step != PackZipAsked && m_step != VoiceZipAsked)
            return;
        m_progress = percent;
        packId = m_packId;
    }
    if (packId != 0)
        emit packDonwloadProgress(packId, percent);
}

void VokPackDownload::onReceived(qint64 bytes)
{
    int packId = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (m_step != PackZipAsked && m_step != VoiceZipAsked)
            return;
        const bool first = m_received < 0;
        m_received = bytes;
        // Told at once, then now and then, not for every piece that arrives.
        if (!first && !m_receivedReported.hasExpired(ReceivedReportMs))
            return;
        m_receivedReported.start();
        packId = m_packId;
    }
    if (packId != 0)
        emit packDownloadReceived(packId, bytes);
}
