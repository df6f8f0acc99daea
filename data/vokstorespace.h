#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>

struct sqlite3;

// Whether the file a connection writes to has room left: the page limit
// SQLite keeps for the connection, and the free space of the file system
// that holds the file. A write that failed on a file without room failed
// because the disk (or the database) is full, which the user can mend by
// freeing space, rather than for a fault of the data.
namespace VokStoreSpace {

// Less than this free on the file system is a full disk: a transaction
// needs room for its journal besides its rows.
constexpr qint64 LowBytes = qint64(4) * 1024 * 1024;
// Fewer pages than this left under the connection's page limit is a full
// database.
constexpr qint64 LowPages = 16;

bool isFull(const QSqlDatabase& db);

// Whether the file system that holds folder has less than LowBytes free.
bool isFolderFull(const QString& folder);

// Whether a failed SQLite call on the connection failed for want of room:
// SQLite's "database or disk is full", or an I/O error whose system error is
// "no space left on device" (a log or its shared memory that could not
// grow), or a folder of the file with no room left. Any thread; for raw
// handles and Qt's connections alike.
bool failedForRoom(sqlite3* db, int code);
bool failedForRoom(const QSqlDatabase& db, int code);

} // namespace VokStoreSpace
