#pragma once

#include <QVector>

// The pack downloads' process-wide lists: the installed packs and voice
// packs for which the server offers a newer version. The pack-md5 job
// rebuilds them; an id leaves its list once its new version is installed
// (the pack pool after swapping a database in, the controller after a voice
// pack, the catalogue). Read by the pack pages from the GUI thread while
// the sync thread writes them: every access takes the lists' lock.
class VokPackSync
{
public:
    static bool isOutdated(int packId, bool voice);
    static void removeQueuedPack(int packId, bool voice);
    static void markOutdated(int packId, bool voice);
    static void clearOutdated();
    static QVector<int> outdatedPacks(bool voice);
};
