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

bool isBusy(int rc)
{
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

sqlite3* openFile(const QString& file, int flags)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr) != SQLITE_OK) {
        qWarning() << "VokFileRenewal: cannot open" << file << (db ? sqlite3_errmsg(db) : "");
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    return db;
}

// "PRAGMA page_size = <the page size of db>".
QByteArray pageSizeOf(sqlite3* db)
{
    int size = 4096;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        size = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return "PRAGMA page_size = " + QByteArray::number(size);
}

// The template's content in memory, with the marks of note: the new
// content arrives with them in the one transaction that puts it in place.
sqlite3* markedTemplate(const QString& templateFile, const VokRenewalNote& note)
{
    sqlite3* source = openFile(templateFile, SQLITE_OPEN_READONLY);
    sqlite3* memory = nullptr;
    bool ok = source && sqlite3_open_v2(":memory:", &memory, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    // A backup into memory takes the source's pages only at its page size.
    ok = ok && sqlite3_exec(memory, pageSizeOf(source).constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_backup* copy = sqlite3_backup_init(memory, "main", source, "main");
        ok = copy && sqlite3_backup_step(copy, -1) == SQLITE_DONE;
        ok = sqlite3_backup_finish(copy) == SQLITE_OK && ok;
    }
    ok = ok && sqlite3_exec(memory, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && note.writeMarks(memory) && sqlite3_exec(memory, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(source);
    if (ok)
        return memory;
    qWarning() << "VokFileRenewal: cannot read the template" << templateFile;
    sqlite3_close_v2(memory);
    return nullptr;
}

} // namespace

VokFileRenewal::VokFileRenewal(const QString& file, const QString& templateFile)
    : m_file(file)
    , m_template(templateFile)
{ }

VokFileRenewal::~VokFileRenewal()
{
    end(m_renewed);
    sqlite3_close_v2(m_source);
    sqlite3_close_v2(m_target);
}

VokFileRenewal::Result VokFileRenewal::lock()
{
    if (!QFileInfo(m_file).isFile() || m_template.isEmpty())
        return Result::Failed;
    m_note.keptAs = VokFileUtil::asideName(m_file);
    m_note.how = VokRenewalNote::How::Copied;
    m_note.mark = VokRenewalNote::newMark();
    m_target = openFile(m_file, SQLITE_OPEN_READWRITE);
    m_source = m_target ? markedTemplate(m_template, m_note) : nullptr;
    if (!m_source)
        return Result::Failed;
    m_backup = sqlite3_backup_init(m_target, "main", m_source, "main");
    if (!m_backup) {
        qWarning() << "VokFileRenewal:" << m_file << sqlite3_errmsg(m_target);
        return Result::Failed;
    }
    // No page yet: the step takes the file's write lock and keeps it until
    // the backup ends.
    const int rc = sqlite3_backup_step(m_backup, 0);
    if (rc == SQLITE_OK)
        return Result::Renewed;
    qWarning() << "VokFileRenewal: no write lock on" << m_file << sqlite3_errstr(rc);
    return isBusy(rc) ? Result::Busy : Result::Failed;
}

VokFileRenewal::Result VokFileRenewal::writeNote()
{
    if (!m_backup)
        return Result::Failed;
    m_noteWritten = m_note.write(m_file);
    if (m_noteWritten)
        return Result::Renewed;
    return VokStoreSpace::isFolderFull(QFileInfo(m_file).absolutePath()) ? Result::NoRoom : Result::Failed;
}

VokFileRenewal::Result VokFileRenewal::keepCopy()
{
    if (!m_backup || !m_noteWritten)
        return Result::Failed;
    bool noRoom = false;
    m_copyKept = VokFileUtil::copyAside(m_file, m_note.keptAs, &noRoom);
    if (m_copyKept)
        return Result::Renewed;
    return noRoom ? Result::NoRoom : Result::Failed;
}

VokFileRenewal::Result VokFileRenewal::replace()
{
    if (!m_backup || !m_copyKept)
        return Result::Failed;
    const int rc = sqlite3_backup_step(m_backup, -1);
    const int finished = sqlite3_backup_finish(m_backup);
    m_backup = nullptr;
    m_renewed = rc == SQLITE_DONE && finished == SQLITE_OK;
    if (m_renewed)
        return Result::Renewed;
    const int failure = rc == SQLITE_DONE ? finished : rc;
    qWarning() << "VokFileRenewal: cannot renew" << m_file << sqlite3_errstr(failure);
    return VokStoreSpace::failedForRoom(m_target, failure) ? Result::NoRoom : Result::Failed;
}

void VokFileRenewal::end(bool renewed)
{
    // A backup that did not finish changes nothing in its target.
    if (m_backup)
        sqlite3_backup_finish(m_backup);
    m_backup = nullptr;
    if (renewed)
        return;
    // The file stays as it was; so does no copy of it.
    if (m_copyKept)
        VokFileUtil::removeDatabaseFile(m_note.keptAs);
    if (m_noteWritten)
        VokRenewalNote::remove(m_file);
    m_copyKept = false;
    m_noteWritten = false;
}

VokFileRenewal::Result VokFileRenewal::renew(const QString& file, const QString& templateFile, QString* keptAs)
{
    VokFileRenewal renewal(file, templateFile);
    Result result = renewal.lock();
    if (result == Result::Renewed)
        result = renewal.writeNote();
    if (result == Result::Renewed)
        result = renewal.keepCopy();
    if (result == Result::Renewed)
        result = renewal.replace();
    // One that failed ends with the object: no copy and no note stay.
    if (result == Result::Renewed && keptAs)
        *keptAs = renewal.keptAs();
    return result;
}
