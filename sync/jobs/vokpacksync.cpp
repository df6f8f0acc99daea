#include "vokpacksync.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

struct OutdatedLists
{
    QMutex mutex;
    QVector<int> packs;
    QVector<int> voices;

    QVector<int>& list(bool voice) { return voice ? voices : packs; }
};

OutdatedLists& lists()
{
    static OutdatedLists instance;
    return instance;
}

} // namespace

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
    return all.list(voice);
}
