#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include "voksingleton.h"

// A word's loose sound file is looked for in every packs folder each time a
// card or the home page's album shows the word, and most words of most
// packs have none: three looks at the disk for nothing, every time. Which
// sound folders exist is remembered instead, so a word whose folder is
// missing everywhere is answered from memory. Whatever puts files below the
// packs folders (a download, an installed archive, the renaming at start)
// calls changed(), and every folder is asked again; so does a sound
// reported arrived (Downloader).
class VokSoundFolders : public VokSingleton<VokSoundFolders>
{
    friend class VokSingleton<VokSoundFolders>;

public:
    // As AppPref::findExistingFile(): the first dir + relativePath that
    // exists, or empty; the dirs whose folder of the file is known missing
    // are not asked.
    QString findExistingFile(const QStringList& dirs, const QString& relativePath);
    // Files may have come below the packs folders: nothing remembered holds.
    static void changed();

private:
    VokSoundFolders() = default;
    // -1 missing, 1 there, 0 not known; generation: what was forgotten so far.
    int folderState(const QString& folder, quint64& generation) const;
    void remember(const QString& folder, bool exists, quint64 generation);
    void forget();

    mutable QMutex m_mutex;
    QHash<QString, bool> m_folders;
    // Bumped by forget(): a folder looked at before a change is not
    // remembered after it.
    quint64 m_generation = 0;
};
