#include "vokfileutil.h"

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace VokFileUtil {

bool replaceFile(const QString& from, const QString& to)
{
    // A log left beside the old file would be replayed into the new one.
    QFile::remove(to + QLatin1String("-wal"));
    QFile::remove(to + QLatin1String("-shm"));
    // QFile::rename refuses an existing target; rename(2) replaces it atomically.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool copyOver(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QFileInfo target(to);
    if (!QDir().mkpath(target.absolutePath()))
        return false;
    QTemporaryFile temp(target.absolutePath() + "/." + target.fileName() + ".XXXXXX");
    if (!temp.open())
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (temp.write(buffer, n) != n)
            return false;
    }
    if (!temp.flush())
        return false;
    temp.close();
    if (!replaceFile(temp.fileName(), to))
        return false;
    temp.setAutoRemove(false);
    return true;
}

bool removeDatabaseFile(const QString& path)
{
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
    return QFile::remove(path) || !QFileInfo::exists(path);
}

} // namespace VokFileUtil
