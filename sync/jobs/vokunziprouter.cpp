#include "vokunziprouter.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include "apppref.h"
#include "vokfileutil.h"
#include "vokpackcheck.h"
#include "vokpackdatabases.h"
#include "vokpackfiles.h"
#include "vokpackindexes.h"
#include "voksoundfolders.h"

namespace {

constexpr qint64 ChunkSize = 64 * 1024;
// A cancel is looked at after this many bytes of one entry.
constexpr qint64 CancelCheckBytes = qint64(4) << 20;

bool isCancelled(const VokUnzipRouter::Cancel& cancelled)
{
    return cancelled && cancelled();
}

bool tooCompressed(quint64 uncompressed, quint64 compressed)
{
    return uncompressed > quint64(VokUnzipRouter::RatioFloorBytes)
           && uncompressed > compressed * quint64(VokUnzipRouter::MaxRatio);
}

// The entry's declared size; -1 when it cannot be read.
qint64 declaredSize(QuaZip& zip)
{
    QuaZipFileInfo64 info;
    return zip.getCurrentFileInfo(&info) ? qint64(info.uncompressedSize) : -1;
}

// A data entry whole, but never more than it declared nor than the cap.
bool readDataEntry(QuaZipFile& entry, qint64 declared, QByteArray& data, const VokUnzipRouter::Cancel& cancelled)
{
    if (declared < 0 || declared > VokUnzipRouter::MaxDataEntryBytes)
        return false;
    data.clear();
    data.reserve(int(declared));
    char buffer[ChunkSize];
    for (;;) {
        const qint64 read = entry.read(buffer, ChunkSize);
        if (read < 0)
            return false;
        if (read == 0)
            break;
        if (data.size() + read > declared || isCancelled(cancelled))
            return false;
        data.append(buffer, int(read));
    }
    entry.close();
    return entry.getZipError() == UNZ_OK && data.size() == declared;
}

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
    if (!VokPackIndexes::addMissing(path))
        qWarning() << "VokUnzipRouter: the pack is installed without the schema's indexes" << path;
}

// Whether a destination is a database in the packs folder (a pack's, a
// kbase's voice index), which gets the schema's indexes.
bool isPacksDatabase(const QString& path)
{
    const QString packs = QDir::cleanPath(AppPref::instance()->packsPath()) + '/';
    return path.startsWith(packs) && (path.endsWith(QLatin1String(".rdb")) || path.endsWith(QLatin1String(".rdb.bak")));
}

bool writeEntry(QuaZipFile& entry, const QString& path, const VokUnzipRouter::Cancel& cancelled)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "VokUnzipRouter: cannot write" << path << file.errorString();
        return false;
    }
    if (!VokUnzipRouter::copyEntry(entry, file, cancelled)) {
        qWarning() << "VokUnzipRouter: the entry for" << path << "was not written whole";
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    // An archive of a pack's sounds may bring folders the players found missing.
    VokSoundFolders::changed();
    return true;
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

bool VokUnzipRouter::isPackDatabase(const QString& name)
{
    Route route = Route::File;
    folderFor(name, route);
    return route == Route::PackDatabase && !isDataEntry(name) && name.endsWith(QLatin1String(".rdb"));
}

bool VokUnzipRouter::isBookList(const QString& name)
{
    Route route = Route::File;
    folderFor(name, route);
    return route == Route::BookList && !isDataEntry(name) && name.endsWith(QLatin1String(".rdb"));
}

bool VokUnzipRouter::installBookList(QuaZipFile& entry, const QString& path, const Cancel& cancelled)
{
    // The program renames the list in the data folder over its catalogue
    // (after the sync, or at the next start): only a list that passed its
    // check may ever stand under that name.
    const QString staged = path + QStringLiteral(".part");
    if (!writeEntry(entry, staged, cancelled))
        return false;
    QString why;
    if (!VokPackCheck::isUsableBookList(staged, &why)) {
        qWarning() << "VokUnzipRouter: the books list" << QFileInfo(path).fileName() << why
                   << "- the list before it stays";
        VokFileUtil::removeDatabaseFile(staged);
        return false;
    }
    if (isCancelled(cancelled) || !VokFileUtil::replaceFile(staged, path)) {
        VokFileUtil::removeDatabaseFile(staged);
        return false;
    }
    return true;
}

VokUnzipRouter::PackOutcome VokUnzipRouter::installPackDatabase(QuaZipFile& entry, const QString& path, int packId,
                                                                const Cancel& cancelled)
{
    // A replacement of an open pack arrives as ".bak" beside it, any other
    // pack under a name of its own until it has passed its check: no reader
    // ever finds a pack file that is not one.
    const QString staged = path.endsWith(QLatin1String(".bak")) ? path : path + QStringLiteral(".part");
    if (!writeEntry(entry, staged, cancelled))
        return Refused;
    QString why;
    if (!VokPackCheck::isUsable(staged, &why)) {
        qWarning() << "VokUnzipRouter: the pack database" << QFileInfo(path).fileName() << why
                   << "- the installed pack stays";
        VokFileUtil::removeDatabaseFile(staged);
        return Refused;
    }
    giveIndexes(staged);
    if (isCancelled(cancelled)) {
        // A new pack is complete and stays; a replacement is dropped.
        if (packId != 0) {
            VokFileUtil::removeDatabaseFile(staged);
            return Refused;
        }
        if (!VokFileUtil::replaceFile(staged, path))
            VokFileUtil::removeDatabaseFile(staged);
        return Refused;
    }
    if (packId != 0)
        return VokPackDatabases::instance()->closePack(packId, staged) ? Installed : NotSwapped;
    if (!VokFileUtil::replaceFile(staged, path)) {
        qWarning() << "VokUnzipRouter: cannot install" << staged << "as" << path;
        VokFileUtil::removeDatabaseFile(staged);
        return NotSwapped;
    }
    return Installed;
}

QString VokUnzipRouter::folderFor(const QString& name, Route& route)
{
    AppPref* pref = AppPref::instance();
    route = Route::File;
    if (name.contains(QLatin1String(".md5")))
        return pref->dataDir() + QStringLiteral("/md5_latest");
    if (name.contains(QLatin1String("bookapp_")))
        return pref->appsPath();
    if (name.contains(QLatin1String("pack_kbase_")))
        return pref->packsPath();
    if (name.contains(QLatin1String("pack")) && name.indexOf(QLatin1String("_voices")) > 0)
        return pref->cachePath() + QStringLiteral("/books/voices");
    if (name.contains(QLatin1String("pack")) && name.indexOf(QLatin1String("_books")) > 0) {
        route = Route::BookList;
        return pref->dataDir();
    }
    if (name.contains(QLatin1String("pack"))) {
        route = Route::PackDatabase;
        return pref->packsPath();
    }
    return pref->booksPath();
}

QString VokUnzipRouter::destination(const QString& name, int& packId)
{
    packId = 0;
    if (isDataEntry(name) || !isSafeEntryName(name))
        return QString();
    Route route = Route::File;
    const QString folder = folderFor(name, route);
    QString path = folder + '/' + name;
    if (!isInside(path, folder))
        return QString();
    if (route == Route::PackDatabase) {
        packId = installedPackId(name);
        // The open database is never written over: the pack pool swaps the
        // new file in once nobody reads the old one.
        if (QFileInfo::exists(path))
            path += QStringLiteral(".bak");
    }
    return QDir::cleanPath(path);
}

bool VokUnzipRouter::isPlausibleArchive(QuaZip& zip, qint64 archiveBytes, QString* why)
{
    QString reason;
    int entries = 0;
    quint64 total = 0;
    quint64 data = 0;
    // Counted by walking, not from the archive's own count, and never
    // further than one entry beyond the bound.
    for (bool more = zip.goToFirstFile(); more && reason.isEmpty(); more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (++entries > MaxEntries) {
            reason = QStringLiteral("more than %1 entries").arg(MaxEntries);
        } else if (!zip.getCurrentFileInfo(&info)) {
            reason = QStringLiteral("an unreadable entry");
        } else if (info.uncompressedSize > quint64(MaxTotalBytes)) {
            reason = QStringLiteral("the entry %1 declares %2 bytes").arg(info.name).arg(info.uncompressedSize);
        } else if (tooCompressed(info.uncompressedSize, info.compressedSize)) {
            reason = QStringLiteral("the entry %1 is compressed beyond %2:1").arg(info.name).arg(MaxRatio);
        } else if (isDataEntry(info.name) && info.uncompressedSize > quint64(MaxDataEntryBytes)) {
            reason = QStringLiteral("the data entry %1 declares %2 bytes").arg(info.name).arg(info.uncompressedSize);
        } else if (isDataEntry(info.name) && (data += info.uncompressedSize) > quint64(MaxDataBytes)) {
            reason = QStringLiteral("the data entries declare more than %1 bytes together").arg(MaxDataBytes);
        } else {
            total += info.uncompressedSize;
        }
    }
    if (reason.isEmpty() && zip.getZipError() != UNZ_OK)
        reason = QStringLiteral("zip read error %1").arg(zip.getZipError());
    if (reason.isEmpty() && total > quint64(MaxTotalBytes))
        reason = QStringLiteral("%1 bytes in all").arg(total);
    if (reason.isEmpty() && tooCompressed(total, quint64(qMax<qint64>(archiveBytes, 0))))
        reason = QStringLiteral("%1 bytes from an archive of %2").arg(total).arg(archiveBytes);
    if (why)
        *why = reason;
    return reason.isEmpty();
}

bool VokUnzipRouter::copyEntry(QuaZipFile& entry, QIODevice& out, const Cancel& cancelled)
{
    const qint64 declared = entry.usize();
    if (declared < 0)
        return false;
    char buffer[ChunkSize];
    qint64 written = 0;
    qint64 sinceCheck = 0;
    for (;;) {
        const qint64 read = entry.read(buffer, ChunkSize);
        if (read < 0)
            return false;
        if (read == 0)
            break;
        written += read;
        // More than the entry declared is not the entry it claims to be.
        if (written > declared || out.write(buffer, read) != read)
            return false;
        sinceCheck += read;
        if (sinceCheck >= CancelCheckBytes) {
            sinceCheck = 0;
            if (isCancelled(cancelled))
                return false;
        }
    }
    // A damaged entry fails its CRC check when it is closed.
    entry.close();
    return entry.getZipError() == UNZ_OK && written == declared;
}

bool VokUnzipRouter::unzip(const QString& zipFile, QList<QByteArray>& dataEntries, const Cancel& cancelled)
{
    QFile file(zipFile);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "VokUnzipRouter: cannot open" << zipFile << file.errorString();
        return false;
    }
    return unzip(&file, dataEntries, cancelled);
}

bool VokUnzipRouter::unzip(QIODevice* zipDevice, QList<QByteArray>& dataEntries, const Cancel& cancelled)
{
    const qint64 archiveBytes = zipDevice->size();
    QuaZip zip(zipDevice);
    zip.setAutoClose(false);
    if (!zip.open(QuaZip::mdUnzip)) {
        qWarning("zip open error: %d", zip.getZipError());
        return false;
    }
    QString why;
    if (!isPlausibleArchive(zip, archiveBytes, &why)) {
        qWarning() << "VokUnzipRouter: refused the archive:" << why;
        return false;
    }
    bool complete = true;
    qint64 held = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        if (isCancelled(cancelled)) {
            qWarning() << "VokUnzipRouter: cancelled";
            return false;
        }
        const QString name = zip.getCurrentFileName();
        const qint64 declared = declaredSize(zip);
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly)) {
            qWarning() << "VokUnzipRouter: cannot open the entry" << name;
            complete = false;
            continue;
        }
        qWarning() << "unzip file name:" << name;
        if (isDataEntry(name)) {
            QByteArray data;
            // Data entries are held until the install ends: together they
            // stay under their cap, whatever each one declares.
            if ((held += qMax<qint64>(declared, 0)) > MaxDataBytes
                || !readDataEntry(entry, declared, data, cancelled)) {
                qWarning() << "VokUnzipRouter: the data entry" << name << "was not read whole";
                return false;
            }
            dataEntries.append(data);
            continue;
        }
        int packId = 0;
        const QString path = destination(name, packId);
        if (path.isEmpty()) {
            qWarning() << "VokUnzipRouter: skipped the entry" << name;
            continue;
        }
        if (isBookList(name)) {
            // A refused list ends the install: the one before it stays.
            if (!installBookList(entry, path, cancelled))
                return false;
            continue;
        }
        if (isPackDatabase(name)) {
            switch (installPackDatabase(entry, path, packId, cancelled)) {
            case Installed:
                continue;
            case NotSwapped:
                complete = false;
                continue;
            case Refused:
                return false;
            }
        }
        // An entry that broke its word, a damaged one or a cancel ends the
        // install: the old files stay, the new one is not taken.
        if (!writeEntry(entry, path, cancelled))
            return false;
        if (isPacksDatabase(path))
            giveIndexes(path);
        if (isCancelled(cancelled))
            return false;
    }
    if (zip.getZipError() != UNZ_OK) {
        qWarning("zip read error: %d", zip.getZipError());
        complete = false;
    }
    return complete;
}
