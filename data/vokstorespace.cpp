/*
 * Judges from two measurements, SQLite's page counters and the free bytes of the file system,
 * whether a database file can still grow. isFull() asks without any error at hand; the
 * failedForRoom() overloads start from a result code and measure the disk only where the code
 * leaves the cause open. No state is kept, so each call measures afresh.
 */
#include "vokstorespace.h"

#include <cerrno>

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QVariant>

namespace VokStoreSpace {

namespace {

qint64 pragmaValue(const QSqlDatabase& db, const char* name)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(name))) || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

} // namespace

bool isFull(const QSqlDatabase& db)
{
    if (!db.isOpen())
        return false;
    const qint64 pages = pragmaValue(db, "page_count");
    const qint64 maxPages = pragmaValue(db, "max_page_count");
    // With a limit of 1000 pages, 985 in use leave 15 and count as full; 984 leave 16 and do not.
    if (pages >= 0 && maxPages > 0 && maxPages - pages < LowPages)
        return true;
    return isFolderFull(QFileInfo(db.databaseName()).absolutePath());
}

bool isFolderFull(const QString& folder)
{
    const QStorageInfo storage(folder);
    return storage.isValid() && storage.isReady() && storage.bytesAvailable() >= 0
           && storage.bytesAvailable() < LowBytes;
}

bool failedForRoom(sqlite3* db, int code)
{
    // Extended codes carry the primary one in the low byte: 778 (a write I/O error) gives 10,
    // SQLITE_IOERR.
    const int primary = code & 0xff;
    if (primary == SQLITE_FULL)
        return true;
    if (!db || (primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN))
        return false;
    if (sqlite3_system_errno(db) == ENOSPC)
        return true;
    // An in-memory or temporary database has no file name, hence no folder to measure.
    const char* file = sqlite3_db_filename(db, "main");
    return file && *file && isFolderFull(QFileInfo(QFile::decodeName(file)).absolutePath());
}

bool failedForRoom(const QSqlDatabase& db, int code)
{
    sqlite3* raw = nullptr;
    if (db.isOpen() && db.driver()) {
        const QVariant handle = db.driver()->handle();
        // The variant's bytes may be read as a sqlite3 pointer only when its type name says so.
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            raw = *static_cast<sqlite3* const*>(handle.constData());
    }
    if (raw)
        return failedForRoom(raw, code);
    const int primary = code & 0xff;
    return primary == SQLITE_FULL
           || ((primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN)
               && isFolderFull(QFileInfo(db.databaseName()).absolutePath()));
}

} // namespace VokStoreSpace
