/*
 * Looks a file up folder by folder and skips the disk where the folder is remembered as missing;
 * the mutex covers only the map and the generation, so disk checks run unlocked.
 */
#include "voksoundfolders.h"

#include <QFileInfo>

namespace {
// Folders of a few kbases' words and books; more means a memory gone stale
// in a way nobody reported, and it starts again.
constexpr int MostFolders = 4096;
} // namespace

QString VokSoundFolders::findExistingFile(const QStringList& dirs, const QString& relativePath)
{
    const int slash = relativePath.lastIndexOf(QLatin1Char('/'));
    // "/en/a.mp3" gives "/en"; "/a.mp3" and "a.mp3" give an empty string, so dir itself is the
    // folder checked.
    const QString relativeFolder = slash > 0 ? relativePath.left(slash) : QString();
    for (const QString& dir : dirs) {
        const QString folder = dir + relativeFolder;
        quint64 generation = 0;
        const int state = folderState(folder, generation);
        if (state < 0)
            continue;
        const QString path = dir + relativePath;
        if (QFileInfo::exists(path))
            return path;
        // Only a miss in an unknown folder costs this second disk check; a folder known to exist
        // is still asked for the file each time.
        if (state == 0)
            remember(folder, QFileInfo::exists(folder), generation);
    }
    return QString();
}

int VokSoundFolders::folderState(const QString& folder, quint64& generation) const
{
    QMutexLocker lock(&m_mutex);
    generation = m_generation;
    const auto it = m_folders.constFind(folder);
    if (it == m_folders.constEnd())
        return 0;
    return it.value() ? 1 : -1;
}

void VokSoundFolders::remember(const QString& folder, bool exists, quint64 generation)
{
    QMutexLocker lock(&m_mutex);
    // If forget() moved the generation from 5 to 6 during the disk check, an answer obtained under
    // 5 is dropped.
    if (generation != m_generation)
        return;
    if (m_folders.size() >= MostFolders)
        m_folders.clear();
    m_folders.insert(folder, exists);
}

void VokSoundFolders::forget()
{
    QMutexLocker lock(&m_mutex);
    m_folders.clear();
    ++m_generation;
}

void VokSoundFolders::changed()
{
    // Nothing is remembered before the first look-up.
    ifExists([](VokSoundFolders* folders) { folders->forget(); });
}
