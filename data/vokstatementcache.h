#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

// Prepared statements kept per thread and connection, so that hot look-ups
// are not compiled again on every call. A statement is only ever used on the
// thread that prepared it; whoever closes or removes a connection forgets its
// statements first (on the connection's own thread).
class VokStatementCache
{
public:
    // The prepared statement for sql on db, ready for binding; null when
    // it does not prepare.
    static QSqlQuery* query(const QSqlDatabase& db, const QString& sql);
    // Drops the calling thread's statements of a connection.
    static void forget(const QString& connectionName);
    // The texts of the calling thread's statements on a connection, so that
    // a test can ask SQLite how it runs the very statements the code uses.
    static QStringList statements(const QString& connectionName);
};
