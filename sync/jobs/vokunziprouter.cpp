#include "vokunziprouter.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include "apppref.h"
#include "vokpackdatabases.h"
#include "vokpackfiles.h"
#include "vokpackindexes.h"

namespace {

constexpr qint64 ChunkSize = 4096;

// The pack id of "…pack_<n>.<ext>": the number between the first "pack_"
// and the last "."; 0 when there is none or the pack is not installed.
int installedPackId(const QString& name)
{
    const int at = name.indexOf(QLatin1String("pack_"));
    const int dot = name.lastIndexOf('.');
    if (at < 0 || dot <= at + 5)
        return 0;
    const int id = name.mid(at + 5, dot - at - 5).toInt();
    return id != 0 && VokPackFiles::hasDatabasePath(id) ? id : 0;
}

bool isInside(const QString& path, const QString& folder)
{
    return QDir::cleanPath(path).startsWith(QDir::cleanPath(folder) + '/');
}

// A pack database gets the pack schema's indexes before anyone opens it: a
// server that builds packs with an older schema must not leave a large book
// on slow plans. A pack that cannot take them is installed as it came.
void giveIndexes(const QString& path)
{
    const QString packs = QDir::cleanPath(AppPref::instance()->packsPath()) + '/';
    if (!path.startsWith(packs) || !(path.endsWith(QLatin1String(".rdb")) || path.endsWith(QLatin1String(".rdb.bak"))))
        return;
    if (!VokPackIndexes::addMissing(path))
        qWarning() << "VokUnzipRouter: the pack is installed without the schema's indexes" << path;
}

bool writeEntry(QuaZipFile& entry, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "VokUnzipRouter: cannot write" << path << file.errorString();
        return false;
    }
    char buffer[ChunkSize];
    for (;;) {
        const qint64 read = entry.read(buffer, ChunkSize);
        if (read < 0) {
            qWarning() << "VokUnzipRouter: cannot read the entry for" << path;
            file.cancelWriting();
            return false;
        }
        if (read == 0)
            break;
        if (file.write(buffer, read) != read) {
            file.cancelWriting();
            return false;
        }
    }
    // A damaged entry fails its CRC check when it is closed.
    entry.close();
    if (entry.getZipError() != UNZ_OK) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

bool VokUnzipRouter::isSafeEntryName(const QString& name)
{
    if (name.isEmpty() || name.contains(QChar(0)) || name.contains('\\') || name.startsWith('/'))
        return false;
    if (name.size() >= 2 && name.at(1) == ':' && name.at(0).isLetter())
        return false;
    const QStringList parts = name.split('/');
    return !parts.contains(QStringLiteral("..")) && !name.endsWith('/');
}

bool VokUnzipRouter::isDataEntry(const QString& name)
{
    return name.contains(QLatin1String("krecord_")) || name.contains(QLatin1String("update_krecord"))
           || name.startsWith(QLatin1String("apps")) || name.contains(QLatin1String("book_list"));
}

QString VokUnzipRouter::destination(const QString& name, int& packId)
{
    packId = 0;
    if (isDataEntry(name) || !isSafeEntryName(name))
        return QString();
    AppPref* pref = AppPref::instance();
    QString folder;
    bool packDatabase = false;
    if (name.contains(QLatin1String(".md5"))) {
        folder = pref->dataDir() + QStringLiteral("/md5_latest");
    } else if (name.contains(QLatin1String("bookapp_"))) {
        folder = pref->appsPath();
    } else if (name.contains(QLatin1String("pack_kbase_"))) {
        folder = pref->packsPath();
    } else if (name.contains(QLatin1String("pack")) && name.indexOf(QLatin1String("_voices")) > 0) {
        folder = pref->cachePath() + QStringLiteral("/books/voices");
    } else if (name.contains(QLatin1String("pack")) && name.indexOf(QLatin1String("_books")) > 0) {
        folder = pref->dataDir();
    } else if (name.contains(QLatin1String("pack"))) {
        folder = pref->packsPath();
        packDatabase = true;
    } else {
        folder = pref->booksPath();
    }
    QString path = folder + '/' + name;
    if (!isInside(path, folder))
        return QString();
    if (packDatabase) {
        packId = installedPackId(name);
        // The open database is never written over: the pack pool swaps the
        // new file in once nobody reads the old one.
        if (QFileInfo::exists(path))
            path += QStringLiteral(".bak");
    }
    return QDir::cleanPath(path);
}

bool VokUnzipRouter::unzip(const QString& zipFile, QList<QByteArray>& dataEntries)
{
    QuaZip zip(zipFile);
    if (!zip.open(QuaZip::mdUnzip)) {
        qWarning("zip open error: %d", zip.getZipError());
        return false;
    }
    bool complete = true;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        const QString name = zip.getCurrentFileName();
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly)) {
            qWarning() << "VokUnzipRouter: cannot open the entry" << name;
            complete = false;
            continue;
        }
        qWarning() << "unzip file name:" << name;
        if (isDataEntry(name)) {
            const QByteArray data = entry.readAll();
            entry.close();
            if (entry.getZipError() != UNZ_OK)
                complete = false;
            else
                dataEntries.append(data);
            continue;
        }
        int packId = 0;
        const QString path = destination(name, packId);
        if (path.isEmpty()) {
            qWarning() << "VokUnzipRouter: skipped the entry" << name;
            continue;
        }
        if (!writeEntry(entry, path)) {
            complete = false;
            continue;
        }
        giveIndexes(path);
        if (packId != 0 && !VokPackDatabases::instance()->closePack(packId, path))
            complete = false;
    }
    if (zip.getZipError() != UNZ_OK) {
        qWarning("zip read error: %d", zip.getZipError());
        complete = false;
    }
    return complete;
}
