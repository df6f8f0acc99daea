/*
 * Turns pack ids into file paths and names from what the preferences, the kbases and the current
 * user say at the time of the call, keeping nothing between calls. Voice pack questions go through
 * one kbase lookup, where 0 means that no kbase uses the pack.
 */
#include "vokpackfiles.h"

#include <QSettings>

#include "apppref.h"
#include "vokkbases.h"
#include "vokusers.h"

namespace {

QString voicesIniPath()
{
    return AppPref::instance()->dataDir() + QStringLiteral("/voices.ini");
}

// The first kbase that names the pack as its voice pack; 0 when none does.
int kbaseOfVoicePack(int packId)
{
    // Ids of 0 or below match no kbase, even one whose voice_pkiid holds the same value.
    if (packId <= 0)
        return 0;
    const QVector<VokKbase> kbases = VokKbases::instance()->kbases();
    for (const VokKbase& kbase : kbases) {
        if (kbase.voice_pkiid == packId)
            return kbase.iid;
    }
    return 0;
}

} // namespace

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
    // 0 and ids below -2 end here without a path.
    return QString();
}

bool VokPackFiles::hasDatabasePath(int packId)
{
    // Only a positive id is looked up on disk: for -1 and -2 true means a path can be named, not
    // that the file exists.
    return !databasePath(packId).isEmpty();
}

bool VokPackFiles::isKbaseVoicePack(int packId)
{
    return kbaseOfVoicePack(packId) != 0;
}

QString VokPackFiles::voiceZipName(int packId)
{
    const int kbiid = kbaseOfVoicePack(packId);
    if (kbiid != 0)
        return QStringLiteral("pack_kbase_%1_voices.zip").arg(kbiid);
    return QStringLiteral("pack_%1_voices.zip").arg(packId);
}

void VokPackFiles::markVoicePackInstalled(int packId)
{
    QSettings voices(voicesIniPath(), QSettings::IniFormat);
    voices.setValue(QStringLiteral("Packs/%1").arg(packId), 1);
    voices.sync();
}
