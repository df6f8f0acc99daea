#pragma once

#include <QSqlDatabase>
#include <QtGlobal>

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

} // namespace VokStoreSpace
