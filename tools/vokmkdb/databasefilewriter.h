#pragma once

#include <QSqlDatabase>
#include <QString>

// Builds an SQLite file under a temporary name beside its target and puts it
// in place only when told that the build is complete, so that a failed build
// never leaves a half-made database where the program (or make) would take it
// for a finished one. The temporary file is removed unless committed.
class DatabaseFileWriter
{
public:
    explicit DatabaseFileWriter(const QString& target);
    ~DatabaseFileWriter();
    DatabaseFileWriter(const DatabaseFileWriter&) = delete;
    DatabaseFileWriter& operator=(const DatabaseFileWriter&) = delete;

    // Makes the target's folder and an empty temporary database, and opens it.
    bool open();
    // The open connection; queries on it must end before close() or commit().
    QSqlDatabase database() const { return m_db; }
    // Closes the connection; the temporary file is then complete on disk.
    void close();
    // Closes when still open and renames the temporary file over the target.
    bool commit();

    QString target() const { return m_target; }
    QString temporaryPath() const { return m_tempPath; }
    QString error() const { return m_error; }

private:
    QString m_target;
    QString m_tempPath;
    QString m_connectionName;
    QSqlDatabase m_db;
    QString m_error;
    bool m_committed = false;
};
