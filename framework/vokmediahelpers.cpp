#include "vokmediahelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "vokpref.h"
#include "vokutils.h"
#include "vokframeworkhost.h"
#include "voksoundfolders.h"

namespace {

// A kbase id names a folder: it must stay one plain name below the voices
// folder.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QChar(0));
}

} // namespace

namespace Vok {

void stopAllSound()
{
    VokFrameworkHost& host = VokFrameworkHost::get();
    host.cancelSpeech();
    host.pauseAllMedia();
}

void renameVoiceFiles()
{
    VokPref* pref = settings();
    if (!pref)
        return;
    const QString voices = pref->dataDir() + "/books/voices/";
    // Without a voices folder there is nothing to move, and the books'
    // table need not be read for it (a first start has no such folder).
    if (!QFileInfo(voices).isDir())
        return;
    const QVector<QPair<QString, int>> kbases = VokFrameworkHost::get().kbaseIds();
    for (const auto& kbase : kbases) {
        if (!isPlainName(kbase.first))
            continue;
        const QString oldPath = voices + kbase.first;
        if (!QFileInfo(oldPath).isDir())
            continue;
        QFile::rename(oldPath, voices + QString::number(kbase.second));
    }
    VokSoundFolders::changed();
}

} // namespace Vok
