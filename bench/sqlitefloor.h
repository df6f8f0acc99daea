#pragma once

#include <functional>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

// The benchmarks' floor: plain SQLite through its C interface on a
// connection of its own, statements prepared once. No Qt SQL layer sits in
// between, so what the floor costs is the statement's own work and reading
// every column of every row once.
class SqliteFloor
{
public:
    explicit SqliteFloor(const QString& file, bool readOnly = false);
    ~SqliteFloor();
    SqliteFloor(const SqliteFloor&) = delete;
    SqliteFloor& operator=(const SqliteFloor&) = delete;

    bool isOpen() const { return m_db != nullptr; }
    sqlite3* handle() const { return m_db; }
    QString error() const;

    // A statement without rows (DDL, pragmas); false and a message on a
    // failure.
    bool exec(const QString& sql);
    bool attach(const QString& file, const QString& alias);

    // The statement of this text, prepared on first use.
    sqlite3_stmt* statement(const QString& sql);
    // Binds values in order, steps through every row reading each column
    // once, and resets. Returns the rows read (-1 on a failure); onRow sees
    // the statement on each row.
    int run(const QString& sql, const QVariantList& values, const std::function<void(sqlite3_stmt*)>& onRow = nullptr);
    // The first column of every row as text.
    QStringList column(const QString& sql, const QVariantList& values, int at = 0);
    // The first column of the first row as a number; -1 without a row.
    qint64 scalar(const QString& sql, const QVariantList& values);

    static QString text(sqlite3_stmt* statement, int column);
    static qint64 integer(sqlite3_stmt* statement, int column);

private:
    bool bind(sqlite3_stmt* statement, const QVariantList& values);

    sqlite3* m_db = nullptr;
    QHash<QString, sqlite3_stmt*> m_statements;
};
