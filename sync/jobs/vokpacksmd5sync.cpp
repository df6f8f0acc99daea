#include "vokpacksmd5sync.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "apppref.h"
#include "vokpackdatabases.h"
#include "vokpackfiles.h"
#include "vokpacks.h"
#include "vokpacksync.h"
#include "voksession.h"

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces target by a copy of source: written beside it, then renamed
// over it, so a failed copy leaves the old file.
bool replaceFile(const QString& source, const QString& target)
{
    QFile in(source);
    QSaveFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray data = in.readAll();
    return out.write(data) == data.size() && out.commit();
}

// Moves folder to aside (nothing to move when it does not exist). An aside
// left by a run that ended halfway holds the last list installed whole: it
// comes back first.
bool setAside(const QString& folder, const QString& aside)
{
    if (QFileInfo::exists(aside)) {
        QDir(folder).removeRecursively();
        if (!QDir().rename(aside, folder))
            return false;
    }
    return !QFileInfo::exists(folder) || QDir().rename(folder, aside);
}

void putBack(const QString& aside, const QString& folder)
{
    QDir(folder).removeRecursively();
    if (QFileInfo::exists(aside) && !QDir().rename(aside, folder))
        qWarning() << "VokPacksMd5Sync: cannot put the md5 list back" << aside;
}

QString asideOf(const QString& folder)
{
    return folder + QStringLiteral(".previous");
}

QString discardedOf(const QString& folder)
{
    return folder + QStringLiteral(".discarded");
}

// The old list goes once the new one is in. It is renamed out of the way
// first: a run stopped while it is removed leaves no aside, which would be
// taken for the last list installed whole.
void dropAside(const QString& folder)
{
    QString gone = discardedOf(folder);
    QDir(gone).removeRecursively();
    if (!QDir().rename(asideOf(folder), gone))
        gone = asideOf(folder);
    QDir(gone).removeRecursively();
}

// The pack database shipped with the program (a folder of the pack search
// roots other than the data folder's packs folder, which downloads go to).
bool hasShippedCopy(int packId)
{
    AppPref* pref = AppPref::instance();
    const QString relative = QStringLiteral("/packs/pack_%1.rdb").arg(packId);
    const QString downloaded = QDir::cleanPath(pref->packsPath() + QStringLiteral("/pack_%1.rdb").arg(packId));
    for (const QString& root : pref->packDirs()) {
        const QString path = QDir::cleanPath(root + relative);
        if (path != downloaded && QFileInfo(path).isFile())
            return true;
    }
    return false;
}

} // namespace

VokPacksMd5Sync::VokPacksMd5Sync(QObject* parent)
    : VokDataSync(SyncType, parent)
{
}

QString VokPacksMd5Sync::listName()
{
    AppPref* pref = AppPref::instance();
    return QStringLiteral("md5_%1_v%2.zip").arg(pref->appKey()).arg(pref->dataVersion());
}

QString VokPacksMd5Sync::latestDir()
{
    return AppPref::instance()->dataDir() + QStringLiteral("/md5_latest");
}

void VokPacksMd5Sync::setExpectedMd5(const QString& md5s)
{
    QMutexLocker lock(&m_mutex);
    m_expectedMd5 = md5s;
}

QByteArray VokPacksMd5Sync::expectedMd5() const
{
    QMutexLocker lock(&m_mutex);
    return m_expectedMd5.toLatin1().trimmed();
}

void VokPacksMd5Sync::setBooksListMissing(bool missing)
{
    QMutexLocker lock(&m_mutex);
    m_booksListMissing = missing;
}

QStringList VokPacksMd5Sync::changedImages() const
{
    QMutexLocker lock(&m_mutex);
    return m_changedImages;
}

void VokPacksMd5Sync::reset()
{
    VokDataSync::reset();
    m_step = Start;
}

void VokPacksMd5Sync::nextStep()
{
    if (isCancelled())
        return;
    switch (m_step) {
    case Start:
        emit syncStarted(SyncType);
        if (expectedMd5().isEmpty()) {
            // The server named no list: there is none to fetch or check.
            qWarning() << "VokPacksMd5Sync: no md5 list is named; the newest md5s stay as they are";
            finish();
            break;
        }
        m_step = ListAsked;
        emit getUrl(balancedUrl(QStringLiteral("books/packs/") + listName()), session());
        break;
    case ListAsked:
        readList();
        break;
    default:
        readImage();
        break;
    }
}

void VokPacksMd5Sync::readList()
{
    if (!session()->replyComplete()) {
        m_step = Start;
        failJob();
        return;
    }
    session()->resetState();
    const QString zipFile = session()->filePath();
    const QByteArray listMd5 = fileMd5(zipFile);
    const QByteArray expected = md5Digits(expectedMd5());
    // The list zip is taken only when it is the one the user information
    // named; any other leaves the newest md5s as they were.
    if (expected.isEmpty() || listMd5 != expected) {
        qWarning() << "VokPacksMd5Sync: the md5 list does not match its md5" << listMd5 << expected;
        QFile::remove(zipFile);
        failList();
        return;
    }
    setReplyMd5(expected);
    // The old list is set aside while the new one is unpacked: a list that
    // cannot be installed puts it back.
    const QString previous = asideOf(latestDir());
    if (!setAside(latestDir(), previous)) {
        failList();
        return;
    }
    QVariantList values;
    if (!parseReply(values, session())) {
        qWarning() << "VokPacksMd5Sync: the md5 list was not installed";
        putBack(previous, latestDir());
        failList();
        return;
    }
    dropAside(latestDir());
    rebuildPackLists();
    bool booksListMissing = false;
    {
        QMutexLocker lock(&m_mutex);
        booksListMissing = m_booksListMissing;
    }
    if (!booksListMissing)
        storeMd5(QStringLiteral("md5s.md5"), listMd5);
    askNextImage();
}

void VokPacksMd5Sync::failList()
{
    m_step = Start;
    failJob();
}

void VokPacksMd5Sync::rebuildPackListsAtStart()
{
    // A run that ended halfway through unpacking (the program stopped) left
    // a part of the new list and the old one set aside, whole.
    const QString latest = latestDir();
    QDir(discardedOf(latest)).removeRecursively();
    if (QFileInfo::exists(asideOf(latest)))
        putBack(asideOf(latest), latest);
    rebuildPackLists();
}

void VokPacksMd5Sync::rebuildPackLists()
{
    VokPackSync::clearOutdated();
    {
        QMutexLocker lock(&m_mutex);
        m_changedImages.clear();
    }
    const QDir latest(latestDir());
    for (const QString& name : latest.entryList({QStringLiteral("*.md5")}, QDir::Files)) {
        // Only an md5 says what the server has: an entry that is empty or
        // holds anything else marks, fetches and removes nothing.
        const QByteArray newest = md5Digits(readAll(latest.filePath(name)));
        if (newest.isEmpty()) {
            qWarning() << "VokPacksMd5Sync: the md5 list's entry is no md5:" << name;
            continue;
        }
        if (name.startsWith(QLatin1String("pack_")))
            comparePack(name, newest);
        else if (name.startsWith(QLatin1String("bookapp_")))
            compareImage(name, newest);
    }
}

void VokPacksMd5Sync::comparePack(const QString& fileName, const QByteArray& latest)
{
    const bool voice = fileName.contains(QLatin1String("voice"));
    const int end = fileName.indexOf(voice ? QLatin1Char('_') : QLatin1Char('.'), 5);
    if (end < 0)
        return;
    const int packId = fileName.mid(5, end - 5).toInt();
    if (packId == 0)
        return;
    const bool installed = voice ? VokPacks::instance()->isInstalled(packId) : VokPackFiles::hasDatabasePath(packId);
    if (!installed || latest == storedMd5(fileName).trimmed())
        return;
    const QByteArray shipped = md5Digits(readAll(AppPref::instance()->appDirMd5Path() + "/" + fileName));
    // The downloaded copy gives way to the shipped one only where that one
    // is the newest and is there to be used.
    if (latest != shipped || (!voice && !hasShippedCopy(packId))) {
        VokPackSync::markOutdated(packId, voice);
        return;
    }
    const QString downloaded = AppPref::instance()->packsPath() + QStringLiteral("/pack_%1.rdb").arg(packId);
    if (voice || !QFileInfo::exists(downloaded)) {
        storeMd5(fileName, latest);
    } else if (VokPackDatabases::instance()->removePack(packId)) {
        // The downloaded copy goes; the one shipped with the program is
        // the newest.
        storeMd5(fileName, latest);
    } else {
        qWarning() << QStringLiteral("remove pack %1 failed!").arg(packId);
    }
}

void VokPacksMd5Sync::compareImage(const QString& fileName, const QByteArray& latest)
{
    const QString id = fileName.mid(8, 24);
    QByteArray stored = storedMd5(fileName).trimmed();
    const bool hadStored = !stored.isEmpty();
    if (!hadStored) {
        const QString image = AppPref::findExistingFile(AppPref::instance()->appDirs(), "/bookapp_" + id + ".png");
        stored = image.isEmpty() ? QByteArray() : fileMd5(image);
    }
    if (latest != stored) {
        QMutexLocker lock(&m_mutex);
        m_changedImages.append(id);
    } else if (hadStored) {
        storeMd5(fileName, latest);
    }
}

void VokPacksMd5Sync::askNextImage()
{
    m_step = ImageAsked;
    QString id;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_changedImages.isEmpty())
            id = m_changedImages.first();
    }
    if (id.isEmpty()) {
        finish();
        return;
    }
    emit getUrl(balancedUrl(QStringLiteral("books/bookapps/bookapp_%1.png").arg(id)), session());
}

void VokPacksMd5Sync::readImage()
{
    QString id;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_changedImages.isEmpty())
            id = m_changedImages.takeFirst();
    }
    const bool complete = session()->replyComplete();
    session()->resetState();
    if (!id.isEmpty()) {
        const QString downloaded = session()->filePath();
        const QByteArray expected = readAll(latestDir() + "/bookapp_" + id + ".md5").trimmed();
        const QString target = appsDir() + "/bookapp_" + id + ".png";
        // An image is taken only whole and, when its newest md5 is known,
        // only when it matches it.
        if (complete && (expected.isEmpty() || fileMd5(downloaded) == expected) && replaceFile(downloaded, target)) {
            replaceFile(latestDir() + "/bookapp_" + id + ".md5", md5Dir() + "/bookapp_" + id + ".md5");
            emit bookappImageChanged(id);
        } else {
            qWarning() << "copy failed:" << target;
        }
    }
    askNextImage();
}

void VokPacksMd5Sync::finish()
{
    m_step = Start;
    emit syncFinished(SyncType);
}
