/*
 * Answers pack questions from the disk and the outdated list, through a replaceable instance.
 */
#include "vokbookpackservice.h"

#include "vokpackfiles.h"
#include "vokpacksync.h"

namespace {
VokBookPackService* g_installed = nullptr;
} // namespace

VokBookPackService* VokBookPackService::instance()
{
    static VokBookPackService fallback;
    // An installed service is not owned, so it must be uninstalled with null before it is
    // destroyed.
    return g_installed ? g_installed : &fallback;
}

void VokBookPackService::install(VokBookPackService* service)
{
    g_installed = service;
}

bool VokBookPackService::isInstalled(int packId) const
{
    return packId > 0 && VokPackFiles::hasDatabasePath(packId);
}

int VokBookPackService::firstAvailablePack(const QVector<int>& packIds) const
{
    for (int packId : packIds) {
        // Ids of 0 or below are skipped; list order decides between several usable packs.
        if (packId > 0 && !VokPackSync::isOutdated(packId, false) && isInstalled(packId))
            return packId;
    }
    return 0;
}
