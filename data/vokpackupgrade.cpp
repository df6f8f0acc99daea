#include "vokpackupgrade.h"

#include <sys/stat.h>

#include <QDebug>
#include <QFile>
#include <QStringList>

#include "vokfileutil.h"
#include "vokpackdatabases.h"
#include "vokpackfiles.h"
#include "vokpackindexes.h"
#include "voksqlstop.h"

VokPackUpgrade::VokPackUpgrade(int packId, VokSqlStop* stop)
    : m_packId(packId)
    , m_path(VokPackFiles::databasePath(packId))
    , m_stop(stop)
{
}

VokPackUpgrade::~VokPackUpgrade()
{
    dropCopy();
}

QString VokPackUpgrade::copyPath() const
{
    return m_path.isEmpty() ? QString() : m_path + QStringLiteral(".indexing");
}

VokPackUpgrade::Identity VokPackUpgrade::identityOf(const QString& file)
{
    // Size and time alone can miss a rename of another file over the pack
    // within the same tick; the inode cannot.
    Identity identity;
    struct stat info;
    if (::stat(QFile::encodeName(file).constData(), &info) != 0)
        return identity;
    identity.size = info.st_size;
    identity.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    identity.inode = info.st_ino;
    identity.device = info.st_dev;
    return identity;
}

bool VokPackUpgrade::isStopped() const
{
    return m_stop && m_stop->isStopped();
}

void VokPackUpgrade::dropCopy()
{
    if (m_haveCopy)
        VokFileUtil::removeDatabaseFile(copyPath());
    m_haveCopy = false;
}

bool VokPackUpgrade::needed() const
{
    QStringList statements;
    return !m_path.isEmpty() && VokPackIndexes::missingStatements(m_path, statements) && !statements.isEmpty();
}

bool VokPackUpgrade::copy()
{
    dropCopy();
    if (m_path.isEmpty())
        return false;
    // The identity is taken before the copy: a change during the copy shows
    // at install().
    m_copied = identityOf(m_path);
    const QString target = copyPath();
    // A leftover of an interrupted run is no copy of the pack as it is now.
    VokFileUtil::removeDatabaseFile(target);
    m_haveCopy = VokFileUtil::copyDatabase(m_path, target, m_stop);
    if (!m_haveCopy && !isStopped()) {
        // copyDatabase removes what it made, but not what was there.
        qWarning() << "VokPackUpgrade: cannot copy" << m_path << "to" << target;
    }
    return m_haveCopy;
}

bool VokPackUpgrade::index()
{
    if (!m_haveCopy)
        return false;
    if (VokPackIndexes::addMissing(copyPath(), m_stop))
        return true;
    if (!isStopped())
        qWarning() << "VokPackUpgrade: the copy of" << m_path << "could not be given the indexes";
    dropCopy();
    return false;
}

bool VokPackUpgrade::install()
{
    if (!m_haveCopy || isStopped()) {
        dropCopy();
        return false;
    }
    const Identity copied = m_copied;
    const QString path = m_path;
    const bool installed = VokPackDatabases::instance()->replacePackIf(
        m_packId, m_path, copyPath(), [copied, path] { return identityOf(path) == copied; });
    if (installed)
        m_haveCopy = false;
    else
        dropCopy();
    return installed;
}

bool VokPackUpgrade::run()
{
    if (m_path.isEmpty())
        return false;
    if (!needed())
        return true;
    return copy() && index() && install();
}
