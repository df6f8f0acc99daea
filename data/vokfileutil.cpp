#include "vokfileutil.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "vokclock.h"
#include "vokrenewalnote.h"
#include "voksqlstop.h"
#include "vokstorespace.h"
#include "vokutils.h"

namespace {
// How long a copy waits for another connection's lock on either file.
constexpr int BusyTimeoutMs = 5000;

// Makes the new file path, readable and writable by this user alone, and
// opens it into file for writing. The mode is given as the file is made: a
// file made with the default mode and narrowed after can be opened by
// another user in between, who then reads on whatever is written into it.
bool createPrivateFile(QFile& file, const QString& path)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    file.setFileName(path);
    if (file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    QFile::remove(path);
    return false;
}

// One raw connection, closed when it goes out of scope.
struct Handle
{
    sqlite3* db = nullptr;
    ~Handle() { sqlite3_close_v2(db); }

    bool open(const QString& path, int flags)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
        if (rc != SQLITE_OK) {
            qWarning() << "VokFileUtil::copyDatabase cannot open" << path << sqlite3_errstr(rc);
            return false;
        }
        sqlite3_busy_timeout(db, BusyTimeoutMs);
        return true;
    }
};

// Switches a copy no one else has open to write-ahead logging. Done on the
// open file of the program it costs a write with four syncs to the disk; here
// the copy is not yet the database, so nothing of it needs to reach the disk
// before the one sync of the whole file.
// A renewal's marks go in first, while the copy still writes into itself.
bool switchToWal(const QString& path, bool* noRoom, const VokRenewalNote* marks)
{
    Handle copy;
    if (!copy.open(path, SQLITE_OPEN_READWRITE))
        return false;
    char* error = nullptr;
    int rc = sqlite3_exec(copy.db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, &error);
    if (rc == SQLITE_OK && marks && !marks->writeMarks(copy.db))
        rc = sqlite3_extended_errcode(copy.db);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(copy.db, "COMMIT; PRAGMA journal_mode=WAL;", nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        qWarning() << "VokFileUtil::copyDatabaseTemplate" << path << error;
        sqlite3_free(error);
        *noRoom = VokStoreSpace::failedForRoom(copy.db, rc);
        return false;
    }
    return true;
}

// Copies the template to a temporary file beside to, switches it to
// write-ahead logging, puts it on the disk and renames it over to. full tells
// whether the disk said it had no room.
bool copyTemplateFile(const QString& from, const QString& to, bool* full, const VokRenewalNote* marks)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QFileInfo target(to);
    if (!Vok::makePrivatePath(target.absolutePath()))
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
        if (temp.write(buffer, n) != n) {
            *full = errno == ENOSPC;
            return false;
        }
    }
    if (!temp.flush()) {
        *full = errno == ENOSPC;
        return false;
    }
    if (!switchToWal(temp.fileName(), full, marks))
        return false;
    // On the disk before it has its name: after a power cut the name holds
    // the whole template or is missing (and the template is copied again),
    // never a file the next start takes for made.
    if (::fdatasync(temp.handle()) != 0) {
        *full = errno == ENOSPC;
        return false;
    }
    temp.close();
    if (!VokFileUtil::replaceFile(temp.fileName(), to))
        return false;
    temp.setAutoRemove(false);
    return true;
}
} // namespace

namespace VokFileUtil {

bool replaceFile(const QString& from, const QString& to)
{
    // QFile::rename refuses an existing target; rename(2) replaces it atomically.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool copyDatabaseTemplate(const QString& from, const QString& to, bool* noRoom, const VokRenewalNote* marks)
{
    bool full = false;
    const bool copied = copyTemplateFile(from, to, &full, marks);
    if (noRoom)
        *noRoom = !copied && (full || VokStoreSpace::isFolderFull(QFileInfo(to).absolutePath()));
    return copied;
}

namespace {
// A lock held elsewhere is waited for by the busy time-out; one that stays
// is given a few more chances.
constexpr int BusyAttempts = 5;

int copySteps(sqlite3_backup* backup, const VokSqlStop* stop)
{
    const int pages = stop ? CopyStepPages : -1;
    int busy = 0;
    for (;;) {
        if (stop && stop->isStopped())
            return SQLITE_INTERRUPT;
        const int rc = sqlite3_backup_step(backup, pages);
        if (rc == SQLITE_OK)
            continue;
        if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || ++busy >= BusyAttempts)
            return rc;
        sqlite3_sleep(100);
    }
}

bool backUp(const QString& from, const QString& to, const VokSqlStop* stop)
{
    Handle source;
    Handle target;
    if (!source.open(from, SQLITE_OPEN_READONLY) || !target.open(to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE))
        return false;
    sqlite3_backup* backup = sqlite3_backup_init(target.db, "main", source.db, "main");
    if (!backup) {
        qWarning() << "VokFileUtil::copyDatabase" << from << to << sqlite3_errmsg(target.db);
        return false;
    }
    // Without a stop every page goes in one step: one read snapshot of the
    // source, one write transaction on the target.
    const int rc = copySteps(backup, stop);
    const int finished = sqlite3_backup_finish(backup);
    if (rc == SQLITE_INTERRUPT)
        return false;
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        qWarning() << "VokFileUtil::copyDatabase" << from << to << sqlite3_errstr(rc == SQLITE_DONE ? finished : rc);
        return false;
    }
    return true;
}
} // namespace

bool copyDatabase(const QString& from, const QString& to, const VokSqlStop* stop)
{
    // A missing source would be made, empty, by the open.
    if (!QFileInfo(from).isFile() || !Vok::makePrivatePath(QFileInfo(to).absolutePath()))
        return false;
    const bool existed = QFileInfo::exists(to);
    // Made here, empty, for the user alone: SQLite makes a file with its
    // default mode, which most umasks leave readable by every local user,
    // and the log and index files it makes beside it take the file's mode.
    if (!existed) {
        QFile made;
        if (!createPrivateFile(made, to))
            return false;
    }
    if (backUp(from, to, stop))
        return true;
    // A target the failed or stopped copy made is not left behind, however
    // far it got.
    if (!existed)
        removeDatabaseFile(to);
    return false;
}

namespace {
const char* const Companions[] = {"-wal", "-shm", "-journal"};

// Copies from to a new file to and puts it on the disk; a copy that failed
// leaves nothing. noRoom tells whether the disk had no room for it.
bool copyWhole(const QString& from, const QString& to, bool* noRoom)
{
    QFile source(from);
    QFile target;
    if (!source.open(QIODevice::ReadOnly) || !createPrivateFile(target, to))
        return false;
    char buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (target.write(buffer, n) != n) {
            ok = false;
            break;
        }
    }
    ok = ok && target.flush() && ::fdatasync(target.handle()) == 0;
    const int error = errno;
    target.close();
    if (ok)
        return true;
    if (noRoom && (error == ENOSPC || VokStoreSpace::isFolderFull(QFileInfo(to).absolutePath())))
        *noRoom = true;
    QFile::remove(to);
    return false;
}

bool nameTaken(const QString& name)
{
    if (QFileInfo::exists(name))
        return true;
    for (const char* suffix : Companions) {
        if (QFileInfo::exists(name + QLatin1String(suffix)))
            return true;
    }
    return false;
}
} // namespace

QString asideName(const QString& path)
{
    const QString stamp = VokClock::instance()->utcNow().toLocalTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QString base = path + QStringLiteral(".damaged-") + stamp;
    QString aside = base;
    for (int n = 2; nameTaken(aside); ++n)
        aside = base + QLatin1Char('-') + QString::number(n);
    return aside;
}

bool copyAside(const QString& path, const QString& aside, bool* noRoom)
{
    if (noRoom)
        *noRoom = false;
    // The file and its log, as they are: opened later under the new name,
    // the copy plays the log as the file would have.
    QStringList copied;
    for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
        if (!suffix.isEmpty() && !QFileInfo::exists(path + suffix))
            continue;
        if (copyWhole(path + suffix, aside + suffix, noRoom)) {
            copied << aside + suffix;
            continue;
        }
        qWarning() << "VokFileUtil::copyAside cannot copy" << path + suffix << "to" << aside + suffix;
        for (const QString& done : qAsConst(copied))
            QFile::remove(done);
        return false;
    }
    return true;
}

void moveCompanions(const QString& path, const QString& aside)
{
    for (const char* suffix : Companions) {
        const QString companion = path + QLatin1String(suffix);
        const QString target = aside + QLatin1String(suffix);
        if (QFileInfo::exists(companion) && !QFileInfo::exists(target) && !QDir().rename(companion, target))
            qWarning() << "VokFileUtil::moveCompanions cannot move" << companion;
    }
}

bool markDatabase(const QString& path, const VokRenewalNote& marks)
{
    Handle file;
    if (!file.open(path, SQLITE_OPEN_READWRITE))
        return false;
    if (sqlite3_exec(file.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    if (marks.writeMarks(file.db) && sqlite3_exec(file.db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    sqlite3_exec(file.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

bool moveAside(const QString& path, const QString& aside)
{
    QDir dir;
    if (!dir.rename(path, aside)) {
        qWarning() << "VokFileUtil::moveAside cannot move" << path;
        return false;
    }
    // The log goes with its file: left under the old name it would be
    // played into the new file made there.
    QStringList moved;
    for (const char* suffix : Companions) {
        const QString companion = path + QLatin1String(suffix);
        if (!QFileInfo::exists(companion))
            continue;
        if (!dir.rename(companion, aside + QLatin1String(suffix))) {
            qWarning() << "VokFileUtil::moveAside cannot move" << companion;
            // Back as it was: a file without its log is not set aside.
            for (const QString& done : qAsConst(moved))
                dir.rename(aside + done, path + done);
            dir.rename(aside, path);
            return false;
        }
        moved << QLatin1String(suffix);
    }
    return true;
}

bool removeDatabaseFile(const QString& path)
{
    for (const char* suffix : Companions)
        QFile::remove(path + QLatin1String(suffix));
    return QFile::remove(path) || !QFileInfo::exists(path);
}

} // namespace VokFileUtil
