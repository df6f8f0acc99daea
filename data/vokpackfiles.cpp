#include "vokpackfiles.h"

#include "apppref.h"
#include "vokusers.h"

QString VokPackFiles::databasePath(int packId)
{
    AppPref* pref = AppPref::instance();
    if (packId > 0)
        return AppPref::findExistingFile(pref->packDirs(), QStringLiteral("/packs/pack_%1.rdb").arg(packId));
    if (packId == -1) {
        const QString notebookId = VokUsers::instance()->currentNotebookId();
        return notebookId.isEmpty() ? QString() : pref->dataDir() + "/pack_" + notebookId + ".rdb";
    }
    if (packId == -2)
        return pref->dataDir() + "/" + pref->appKey() + "_cache_" + pref->serverName() + ".rdb";
    return QString();
}

bool VokPackFiles::hasDatabasePath(int packId)
{
    return !databasePath(packId).isEmpty();
}
