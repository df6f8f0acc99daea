#pragma once

#include <functional>

#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVector>

// The bookkeeping behind VokDatabase's rule of one connection per thread:
// the file each named connection of the owner thread has open, the clones
// that a worker thread makes of those connections and of one user's file,
// and the transaction levels open on every connection.
//
// A worker's clone follows the file of the owner's connection, but never
// while a transaction of the worker is open on it: a transaction ends on
// the file it began on. A worker's connections are removed when the worker
// ends. Thread-safe.
class VokThreadConnections
{
public:
    static constexpr const char* Driver = "QSQLITE";
    static constexpr const char* ReadOnly = "QSQLITE_OPEN_READONLY";
    static constexpr const char* BusyTimeout = "QSQLITE_BUSY_TIMEOUT=5000";

    // The named connections: "" (the user database), "books", "core",
    // "notebook", "cache" and "voice".
    static const QStringList& namedConnections();
    // Qt's name of a named connection ("" is Qt's default connection).
    static QString qtConnectionName(const QString& name);
    // Read-write files are used in WAL mode, so that a reader on one thread
    // and a writer on another do not block each other. False, with SQLite's
    // error, when the mode could not be set (no room for the log's shared
    // memory, among others).
    static bool useWal(QSqlDatabase& db, QSqlError* error = nullptr);
    // A number for a connection name no other connection has.
    static int nextSerial();

    // The file the owner's connection of a name has open; empty when closed.
    void setFile(const QString& name, const QString& file);
    QString fileOf(const QString& name) const;
    // The owner opened the same file of a name again, because it was
    // replaced (a new books database): every worker's clone opens it again
    // too, outside its transactions.
    void reopened(const QString& name);
    int openingOf(const QString& name) const;

    // The calling worker thread's clone of a named connection, on file (the
    // one the owner's connection has open); invalid for an unknown name.
    QSqlDatabase connection(const QString& name, const QString& file);
    // The calling worker thread's connection to file, the file of user uid:
    // made on first use, never moved to another file, opened again when the
    // file was replaced (outside a transaction), not opened when missing.
    QSqlDatabase userFileConnection(const QString& uid, const QString& file);
    // The user whose file the calling thread's user connection stands for
    // (see VokDatabase::PinnedUser); empty when it follows the owner's.
    static void setPinnedUser(const QString& uid);
    static QString pinnedUser();

    // Runs action only when no connection holds file open, and returns
    // whether it ran: for a file that is to be moved away, since a
    // connection left open on a renamed file writes on into it and, as the
    // last one to close, deletes the log of the new file by its name.
    // Counted are the connections of worker threads (clones and user file
    // connections) and the files attached to any connection; the owner
    // knows its named connections itself. A connection that opens the file
    // meanwhile is noted first and opens it only after action: action may
    // move the file away. Process-wide.
    static bool unlessHeldOpen(const QString& file, const std::function<void()>& action);
    // connectionName is about to open (or attach) file; it lets go of one
    // file, or of all when file is empty (it closed).
    static void noteOpening(const QString& connectionName, const QString& file);
    static void noteClosed(const QString& connectionName, const QString& file = QString());

    // Transaction levels of a connection, outermost first: BEGIN IMMEDIATE
    // / COMMIT / ROLLBACK outside, SAVEPOINT / RELEASE / ROLLBACK TO inside.
    // A failed commit keeps its level open: the caller rolls it back.
    bool transaction(QSqlDatabase db);
    bool commit(QSqlDatabase db);
    bool rollback(QSqlDatabase db);
    int depth(const QString& connectionName) const;
    // A connection that closed has no levels left.
    void clearLevels(const QString& connectionName);

private:
    // The open levels of a connection: true for a savepoint.
    QVector<bool> levelsOf(const QString& connectionName) const;
    void setLevels(const QString& connectionName, const QVector<bool>& levels);

    mutable QMutex m_mutex;
    // Per named connection: the file the owner's connection has open (empty
    // when closed); worker clones follow it.
    QHash<QString, QString> m_files;
    // Per named connection: how often the owner opened its file again.
    QHash<QString, int> m_openings;
    // Per connection name: the open transaction levels.
    QHash<QString, QVector<bool>> m_transactions;
};
