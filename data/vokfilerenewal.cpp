#include "vokfilerenewal.h"

#include <sqlite3.h>

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include "vokfileutil.h"
#include "vokstorespace.h"

namespace {

// A writer's commit under way is waited for this long; a longer one is
// waited out by trying again later, not by holding the window.
constexpr int BusyTimeoutMs = 200;

class Handle
{
public:
    ~Handle() { sqlite3_close_v2(m_db); }
    int open(const QString& file, int flags)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, flags, nullptr);
        if (rc == SQLITE_OK)
            sqlite3_busy_timeout(m_db, BusyTimeoutMs);
        return rc;
    }
    sqlite3* db() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// Ends a backup; one that did not finish changes nothing in its target.
class Backup
{
public:
    Backup(sqlite3* target, sqlite3* source)
        : m_backup(sqlite3_backup_init(target, "main", source, "main"))
    { }
    ~Backup() { finish(); }
    bool isValid() const { return m_backup; }
    int step(int pages) { return sqlite3_backup_step(m_backup, pages); }
    int finish()
    {
        const int rc = m_backup ? sqlite3_backup_finish(m_backup) : SQLITE_OK;
        m_backup = nullptr;
        return rc;
    }

private:
    sqlite3_backup* m_backup;
};

bool isBusy(int rc)
{
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

} // namespace

VokFileRenewal::Result VokFileRenewal::renew(const QString& file, const QString& templateFile, QString* keptAs)
{
    if (!QFileInfo(file).isFile() || templateFile.isEmpty())
        return Result::Failed;
    Handle target;
    Handle source;
    if (target.open(file, SQLITE_OPEN_READWRITE) != SQLITE_OK
        || source.open(templateFile, SQLITE_OPEN_READONLY) != SQLITE_OK)
        return Result::Failed;
    Backup backup(target.db(), source.db());
    if (!backup.isValid()) {
        qWarning() << "VokFileRenewal:" << file << sqlite3_errmsg(target.db());
        return Result::Failed;
    }
    // No page yet: the step takes the file's write lock and keeps it until
    // the backup ends, so nothing is committed between the copy and the new
    // content.
    int rc = backup.step(0);
    if (rc != SQLITE_OK) {
        qWarning() << "VokFileRenewal: no write lock on" << file << sqlite3_errstr(rc);
        return isBusy(rc) ? Result::Busy : Result::Failed;
    }
    const QString aside = VokFileUtil::asideName(file);
    bool noRoom = false;
    if (!VokFileUtil::copyAside(file, aside, &noRoom))
        return noRoom ? Result::NoRoom : Result::Failed;
    rc = backup.step(-1);
    const int finished = backup.finish();
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        qWarning() << "VokFileRenewal: cannot renew" << file << sqlite3_errstr(rc == SQLITE_DONE ? finished : rc);
        // The file stays as it was; so does no copy of it.
        VokFileUtil::removeDatabaseFile(aside);
        return VokStoreSpace::failedForRoom(target.db(), rc == SQLITE_DONE ? finished : rc) ? Result::NoRoom
                                                                                            : Result::Failed;
    }
    if (keptAs)
        *keptAs = aside;
    return Result::Renewed;
}
