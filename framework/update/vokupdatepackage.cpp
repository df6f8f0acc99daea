/*
 * Checks, starts and removes an update package on disk. The functions keep no state and do not
 * call each other's checks: isInFolder() judges only the place, matchesDigest() only the bytes,
 * and start() neither, so the caller has to run both before it.
 */
#include "vokupdatepackage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "vokpref.h"
#include "vokutils.h"

namespace {

// A digest file holds 32 characters and perhaps a line end.
constexpr qint64 MaxDigestBytes = 1024;

bool isDigest(const QByteArray& text)
{
    if (text.size() != 32)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

QString VokUpdatePackage::folder(const QString& appKey)
{
    return Vok::userAppDataDir(appKey);
}

bool VokUpdatePackage::isInFolder(const QString& path, const QString& appKey)
{
    const QString dir = folder(appKey);
    const QFileInfo info(path);
    // isFile() follows links and is true for a link to a file, hence the separate link test.
    if (dir.isEmpty() || path.isEmpty() || info.isSymLink() || !info.isFile())
        return false;
    // Canonical paths let a folder reached through a link still match; a file in a subfolder
    // fails, since its parent differs.
    return QFileInfo(info.absolutePath()).canonicalFilePath() == QFileInfo(dir).canonicalFilePath();
}

bool VokUpdatePackage::matchesDigest(const QString& path)
{
    QFile digestFile(path + QStringLiteral(".md5"));
    if (!digestFile.open(QIODevice::ReadOnly))
        return false;
    const QByteArray digest = digestFile.read(MaxDigestBytes).trimmed();
    QFile package(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    // toHex() yields lower-case digits, so a digest in capitals is refused here already.
    if (!isDigest(digest) || !package.open(QIODevice::ReadOnly) || !hash.addData(&package))
        return false;
    return hash.result().toHex() == digest;
}

void VokUpdatePackage::discard(const QString& path, VokPref* pref)
{
    if (!path.isEmpty()) {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".md5"));
    }
    if (!pref)
        return;
    pref->setValue(QStringLiteral("update_version"), QString(), false);
    pref->setValue(QStringLiteral("update_localpath"), QString(), false);
}

bool VokUpdatePackage::start(const QString& path)
{
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    // Adds the one bit to the existing permissions; a package that is already executable is left
    // untouched.
    if (!(permissions & QFileDevice::ExeOwner) && !QFile::setPermissions(path, permissions | QFileDevice::ExeOwner))
        return false;
    return Vok::openNewProcessWithNoJob(path, QStringList(), QString());
}
