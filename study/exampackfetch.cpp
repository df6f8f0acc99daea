/*
 * Downloads a pack's md5 and zip, checks one against the other and installs the database inside.
 * startDownload opens a run and asks the account controller for both files; the answers arrive in
 * onFileSucceed and onFileFailed, which count down m_pending. The zip's arrival leads to
 * installPack, and end() closes a run, removing the temporary files and reporting the outcome.
 * m_running holds the pack of the run, so setPack may be called meanwhile without disturbing it.
 */
#include "exampackfetch.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlQuery>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include "apppref.h"
#include "vokdatabase.h"
#include "voklog.h"
#include "voksessioncontroller.h"
#include "vokunziprouter.h"

namespace {

// packFileName(7, ".zip") gives "pack_7.zip"; the server paths, the temporary files and the
// installed database share this scheme.
QString packFileName(int packId, const char* suffix)
{
    return QStringLiteral("pack_%1%2").arg(packId).arg(QLatin1String(suffix));
}

QByteArray deviceMd5(QIODevice& device)
{
    // Reads from the device's current position to its end and leaves it there. A read error gives
    // an empty result, which cannot equal a 32-digit md5.
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&device))
        return QByteArray();
    return hash.result().toHex();
}

// Copies the open zip entry into target through a file beside it, never
// more than the entry declared.
bool extractTo(QuaZipFile& entry, const QString& target)
{
    // QSaveFile does not create missing folders, so the folder must exist before open.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (!VokUnzipRouter::copyEntry(entry, out)) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace

ExamPackFetch::ExamPackFetch(QObject* parent)
    : ExamPackAgent(parent)
{
    VokSessionController* account = VokSessionController::instance();
    // The signals identify a file by its url alone, so both slots compare it with the run's urls
    // before they touch the run.
    connect(account, &VokSessionController::downloadFileSucceed, this, &ExamPackFetch::onFileSucceed);
    connect(account, &VokSessionController::downloadFileFailed, this, &ExamPackFetch::onFileFailed);
}

void ExamPackFetch::setPack(int packId)
{
    m_packId = packId;
}

QString ExamPackFetch::packName(int packId) const
{
    QSqlQuery query(VokDatabase::instance()->connection(QStringLiteral("books")));
    query.prepare(QStringLiteral("select name from packs where iid = ?"));
    query.addBindValue(packId);
    if (query.exec() && query.next())
        return query.value(0).toString();
    return QString::number(packId);
}

bool ExamPackFetch::startDownload(bool voice)
{
    // A cancelled run counts as running until its transfers have answered, so a new start is
    // refused until then.
    if (voice || m_packId < 1 || isRunning())
        return false;
    m_running = m_packId;
    m_cancelled = false;
    m_md5Received = false;
    m_pending = 2;
    const QString folder = AppPref::instance()->tempDir();
    m_md5Url = QStringLiteral("books/packs/") + packFileName(m_running, ".md5");
    m_zipUrl = QStringLiteral("books/packs/") + packFileName(m_running, ".zip");
    m_md5File = folder + "/" + packFileName(m_running, ".md5");
    m_zipFile = folder + "/" + packFileName(m_running, ".zip");
    emit packDownloadSyncStarted(m_running);
    emit packDonwloadProgress(m_running, 0);
    VokSessionController* account = VokSessionController::instance();
    // The md5 is requested first, because the zip's arrival starts the install, which needs the
    // md5 file by then.
    account->downloadFile(m_md5Url, m_md5File);
    account->downloadFile(m_zipUrl, m_zipFile);
    return true;
}

bool ExamPackFetch::cancelDownload(bool voice)
{
    if (voice || !isRunning() || m_cancelled)
        return false;
    // The transfers still answer; their files are dropped then.
    m_cancelled = true;
    emit packDownloadSyncCanceled(m_running);
    return true;
}

void ExamPackFetch::onFileSucceed(const QString& url)
{
    if (!isRunning() || (url != m_md5Url && url != m_zipUrl))
        return;
    --m_pending;
    if (url == m_md5Url) {
        m_md5Received = true;
    } else if (!m_cancelled) {
        // Without an md5 received in this run the text stays empty and installPack refuses it,
        // even if an older md5 file lies in the folder.
        QFile md5(m_md5File);
        const QByteArray text = m_md5Received && md5.open(QIODevice::ReadOnly) ? md5.readAll() : QByteArray();
        end(installPack(m_running, m_zipFile, text));
        return;
    }
    // Reached by a cancelled run once both transfers have answered, and by an md5 that arrives
    // after the zip failed.
    if (m_pending == 0)
        end(false);
}

void ExamPackFetch::onFileFailed(const QString& url)
{
    if (!isRunning() || (url != m_md5Url && url != m_zipUrl))
        return;
    --m_pending;
    if (url == m_md5Url)
        m_md5Received = false;
    if (m_pending == 0)
        end(false);
}

void ExamPackFetch::end(bool ok)
{
    // Kept in locals because the run is cleared before the signals go out; a slot that hears of
    // the end can then call startDownload at once. A cancelled run ends silently, as
    // cancelDownload has already reported it.
    const int packId = m_running;
    const bool cancelled = m_cancelled;
    removeFiles();
    m_running = 0;
    m_pending = 0;
    m_md5Url.clear();
    m_zipUrl.clear();
    if (cancelled)
        return;
    if (ok) {
        emit packDonwloadProgress(packId, 100);
        emit packDownloadSyncFinished(packId);
    } else {
        VokLog::error(QStringLiteral("(pack_%1): download error.").arg(packId));
        emit packDownloadSyncFailed(packId);
    }
}

void ExamPackFetch::removeFiles()
{
    if (!m_md5File.isEmpty())
        QFile::remove(m_md5File);
    if (!m_zipFile.isEmpty())
        QFile::remove(m_zipFile);
}

bool ExamPackFetch::installPack(int packId, const QString& zipPath, const QByteArray& md5Text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    const QByteArray expected = md5Text.trimmed();
    if (!hex.match(QString::fromLatin1(expected)).hasMatch()) {
        VokLog::error(QStringLiteral("ExamPackFetch::installPack no md5 for pack %1.").arg(packId));
        return false;
    }
    // Checked and unzipped from one handle: the bytes that matched are the
    // bytes installed, whatever happens to the name meanwhile.
    QFile file(zipPath);
    // Hashing leaves the handle at the end of the file, so it is rewound before QuaZip reads it.
    if (!file.open(QIODevice::ReadOnly) || deviceMd5(file) != expected || !file.seek(0)) {
        VokLog::error(QStringLiteral("ExamPackFetch::installPack the zip of pack %1 does not match its md5.")
                          .arg(packId));
        return false;
    }
    // Only the one entry the pack consists of is read, and it is written
    // under a name of our own: nothing in the zip names a place on disk.
    QuaZip zip(&file);
    zip.setAutoClose(false);
    QString why;
    if (!zip.open(QuaZip::mdUnzip) || !VokUnzipRouter::isPlausibleArchive(zip, file.size(), &why)
        || !zip.setCurrentFile(packFileName(packId, ".rdb"), QuaZip::csSensitive)) {
        VokLog::error(QStringLiteral("ExamPackFetch::installPack no pack database in the zip of pack %1. %2")
                          .arg(packId)
                          .arg(why));
        return false;
    }
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly))
        return false;
    const QString target = AppPref::instance()->packsPath() + "/" + packFileName(packId, ".rdb");
    const bool written = extractTo(entry, target);
    if (!written)
        VokLog::error(QStringLiteral("ExamPackFetch::installPack writing %1 failed.").arg(target));
    return written;
}
