/*
 * Works through a pack's missing voice data as a queue, one request at a time, and passes book
 * data requests straight on. setPack() builds the queue, startDownload() asks the sync controller
 * for its front, and onSyncPackFinished() drops that front and asks for the next one until none is
 * left. Book and voice requests are told apart by sign in the controller's signals and state
 * calls: a pack's iid stands for its book data, the negative iid for its voice data. The slots
 * filter by that sign, and voice percents are weighted by the sizes summed when the queue was
 * built.
 */
#include "vokpackdownloadagent.h"

#include "vokdatasynccontroller.h"
#include "vokpackfiles.h"
#include "vokpacks.h"
#include "vokpacksync.h"

VokPackDownloadAgent::VokPackDownloadAgent(QObject* parent)
    : QObject(parent)
{
    VokDataSyncController* controller = VokDataSyncController::instance();
    connect(controller, &VokDataSyncController::packDownloadSyncStarted, this,
            &VokPackDownloadAgent::onSyncPackStarted);
    connect(controller, &VokDataSyncController::packDownloadSyncFinished, this,
            &VokPackDownloadAgent::onSyncPackFinished);
    connect(controller, &VokDataSyncController::packDownloadSyncCanceled, this,
            &VokPackDownloadAgent::onSyncPackCanceled);
    connect(controller, &VokDataSyncController::packDownloadSyncFailed, this,
            &VokPackDownloadAgent::onSyncPackFailed);
    connect(controller, &VokDataSyncController::packDonwloadProgress, this,
            &VokPackDownloadAgent::onSyncPackProgress);
    connect(controller, &VokDataSyncController::packDownloadReceived, this, &VokPackDownloadAgent::onSyncPackReceived);
}

void VokPackDownloadAgent::setPack(int iid)
{
    m_packIid = iid;
    // Reads m_packIid, so the new iid has to be set first.
    buildQueue();
}

void VokPackDownloadAgent::buildQueue()
{
    // Cleared before the walk, so the early return below leaves an empty queue with a total of 0.
    m_totalSize = 0;
    m_completedPercent = 0;
    m_voiceQueue.clear();
    VokPacks* packs = VokPacks::instance();
    const VokPack pack = packs->pack(m_packIid);
    int dependency = pack.dep_voice_pkiid;
    while (dependency != 0) {
        // An installed dependency ends the walk; what it depends on in turn is not looked at.
        if (packs->isInstalled(dependency))
            break;
        // The pack itself is not in the queue yet, so a loop through it is noticed one turn later.
        // If 5 needs 7 and 7 needs 5, neither installed, the queue takes 7, then 5, and stops at
        // the second 7.
        for (const auto& entry : qAsConst(m_voiceQueue)) {
            if (entry.first == dependency) {
                // A chain that comes back on itself leaves nothing to fetch.
                m_voiceQueue.clear();
                return;
            }
        }
        const VokPack needed = packs->pack(dependency);
        m_voiceQueue.append({dependency, needed.voicesize != 0 ? needed.voicesize : needed.size});
        dependency = needed.dep_voice_pkiid;
    }
    if (!packs->isInstalled(m_packIid) || VokPackSync::isOutdated(m_packIid, true))
        m_voiceQueue.append({m_packIid, pack.voicesize});
    for (const auto& entry : qAsConst(m_voiceQueue))
        m_totalSize += entry.second;
}

bool VokPackDownloadAgent::needsDownload(int iid, bool voice)
{
    VokPacks* packs = VokPacks::instance();
    if (!voice)
        return !VokPackFiles::hasDatabasePath(iid) || VokPackSync::isOutdated(iid, false);
    if (packs->packFlag(iid) && (!packs->isInstalled(iid) || VokPackSync::isOutdated(iid, true)))
        return true;
    // Only the direct dependency is looked at here; buildQueue() follows the whole chain.
    const int dependency = packs->pack(iid).dep_voice_pkiid;
    return dependency != 0 && !packs->isInstalled(dependency);
}

int VokPackDownloadAgent::downloadState(bool voice) const
{
    if (!needsDownload(m_packIid, voice))
        return NothingToDownload;
    VokDataSyncController* controller = VokDataSyncController::instance();
    if (!voice)
        return controller->packDownloadState(m_packIid) == -1 ? Missing : Requested;
    // needsDownload() can say yes while the queue is empty, as after a circular chain; there is
    // nothing to request then.
    if (m_voiceQueue.isEmpty())
        return NothingToDownload;
    for (const auto& entry : m_voiceQueue) {
        if (controller->packDownloadState(-entry.first) != -1)
            return Requested;
    }
    return Missing;
}

int VokPackDownloadAgent::downloadPercent(bool voice) const
{
    VokDataSyncController* controller = VokDataSyncController::instance();
    if (!voice)
        return controller->packDownloadState(m_packIid);
    if (m_voiceQueue.isEmpty())
        return -1;
    const int percent = controller->packDownloadState(-m_voiceQueue.first().first);
    // A negative state is no percent and must not be scaled or added to the completed share.
    return percent < 0 ? percent : overallPercent(percent);
}

qint64 VokPackDownloadAgent::downloadBytes(bool voice) const
{
    VokDataSyncController* controller = VokDataSyncController::instance();
    if (!voice)
        return controller->packReceivedBytes(m_packIid);
    return m_voiceQueue.isEmpty() ? -1 : controller->packReceivedBytes(-m_voiceQueue.first().first);
}

bool VokPackDownloadAgent::startDownload(bool voice)
{
    if (!voice)
        return VokDataSyncController::instance()->downloadPack(m_packIid, false);
    if (m_voiceQueue.isEmpty())
        return false;
    // Requests take the positive iid and a voice flag; the answers come back under the negative
    // iid.
    return VokDataSyncController::instance()->downloadPack(m_voiceQueue.first().first, true);
}

bool VokPackDownloadAgent::cancelDownload(bool voice)
{
    if (!voice)
        return VokDataSyncController::instance()->cancelPack(m_packIid, false);
    if (m_voiceQueue.isEmpty())
        return false;
    // The queue is left as it is, so a later start asks for the same front again.
    return VokDataSyncController::instance()->cancelPack(m_voiceQueue.first().first, true);
}

// Weights the front's percent by its part of the total and adds what finished packs contributed.
// With sizes 30 and 70, the first at 50 gives 15; once it is done, the second at 50 gives 35 + 30
// = 65.
int VokPackDownloadAgent::overallPercent(int percent) const
{
    if (m_voiceQueue.isEmpty() || m_totalSize == 0)
        return percent;
    // Sizes of tens of megabytes times a percent leave the range of an int.
    const qint64 share = qint64(m_voiceQueue.first().second) * percent / m_totalSize;
    return int(share) + m_completedPercent;
}

bool VokPackDownloadAgent::isFront(int id) const
{
    return id < 1 && !m_voiceQueue.isEmpty() && -id == m_voiceQueue.first().first;
}

void VokPackDownloadAgent::onSyncPackStarted(int id)
{
    if ((id >= 1 && id == m_packIid) || isFront(id))
        emit packDownloadSyncStarted(id);
}

void VokPackDownloadAgent::onSyncPackCanceled(int id)
{
    if ((id >= 1 && id == m_packIid) || isFront(id))
        emit packDownloadSyncCanceled(id);
}

void VokPackDownloadAgent::onSyncPackFailed(int id)
{
    if ((id >= 1 && id == m_packIid) || isFront(id))
        emit packDownloadSyncFailed(id);
}

void VokPackDownloadAgent::onSyncPackProgress(int id, int percent)
{
    if (id >= 1 && id == m_packIid)
        emit packDonwloadProgress(id, percent);
    else if (isFront(id))
        emit packDonwloadProgress(id, overallPercent(percent));
}

void VokPackDownloadAgent::onSyncPackReceived(int id, qint64 bytes)
{
    if ((id >= 1 && id == m_packIid) || isFront(id))
        emit packDownloadReceived(id, bytes);
}

void VokPackDownloadAgent::onSyncPackFinished(int id)
{
    if (id >= 1) {
        if (id == m_packIid)
            emit packDownloadSyncFinished(id);
        return;
    }
    if (!isFront(id))
        return;
    // Must come before removeFirst(), because overallPercent() takes its weight from the front
    // entry.
    m_completedPercent = overallPercent(100);
    m_voiceQueue.removeFirst();
    // Listeners hear of the finish only after the last pack, under that pack's negative iid.
    if (!m_voiceQueue.isEmpty()) {
        VokDataSyncController::instance()->downloadPack(m_voiceQueue.first().first, true);
        return;
    }
    emit packDownloadSyncFinished(id);
}
