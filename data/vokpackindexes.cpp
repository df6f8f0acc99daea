/*
 * Compares the indexes of a pack file with those the compiled-in schema produces and turns the
 * difference into SQL. The schema is run once on a database in memory, so both sides are read back
 * through the same catalogue queries and compared by name, table and key columns, not by their SQL
 * text. missingStatements() stops at the list, on a read-only connection. addMissing() works the
 * list out again under the write lock, runs it, checks the file and commits, or rolls back.
 */
#include "vokpackindexes.h"

#include <sqlite3.h>

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QVector>

#include "vokpackschema.h"
#include "voksqlstop.h"

namespace {
// How long the work waits for a reader's lock on the file.
constexpr int BusyTimeoutMs = 5000;

struct Index
{
    QString name;
    QString table;
    // Key columns in order, " DESC" behind a descending one.
    QStringList columns;
    // The text as sqlite_master keeps it, run unchanged on the pack.
    QString statement;
};

// One raw connection, closed when it goes out of scope.
class Connection
{
public:
    // A failed open usually leaves a handle too, which must be closed as well; on null the call
    // does nothing.
    ~Connection() { sqlite3_close_v2(m_db); }

    bool open(const QString& file, int flags)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            qWarning() << "VokPackIndexes: cannot open" << file << sqlite3_errstr(rc);
            return false;
        }
        sqlite3_busy_timeout(m_db, BusyTimeoutMs);
        return true;
    }
    sqlite3* db() const { return m_db; }

    // The rows of a statement, each a list of its columns as text; false
    // when it failed.
    bool rows(const QString& sql, QVector<QStringList>& out) const
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            return false;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)));
            out << row;
        }
        sqlite3_finalize(statement);
        // Rows read before an error stay in out, so only the result tells whether the list is
        // whole.
        return rc == SQLITE_DONE;
    }
    bool exec(const QString& sql) const
    {
        char* message = nullptr;
        // Runs each statement in the text up to the first error, which lets the whole schema go
        // through one call.
        const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK)
            qWarning() << "VokPackIndexes:" << sql << (message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        return rc == SQLITE_OK;
    }

private:
    sqlite3* m_db = nullptr;
};

// Makes a name usable as an SQL identifier: a"b becomes "a""b". The copy is needed because
// replace() changes its string in place.
QString quoted(const QString& name)
{
    return '"' + QString(name).replace('"', QLatin1String("\"\"")) + '"';
}

QStringList keyColumns(const Connection& connection, const QString& index)
{
    QVector<QStringList> rows;
    QStringList columns;
    // seqno, cid, name, desc, coll, key
    if (!connection.rows(QStringLiteral("PRAGMA index_xinfo(%1)").arg(quoted(index)), rows))
        return columns;
    for (const QStringList& row : qAsConst(rows)) {
        if (row.value(5) == QLatin1String("1"))
            columns << row.value(2) + (row.value(3) == QLatin1String("1") ? QStringLiteral(" DESC") : QString());
    }
    return columns;
}

// The indexes declared by CREATE INDEX on a connection, by name.
QHash<QString, Index> declaredIndexes(const Connection& connection)
{
    QHash<QString, Index> indexes;
    QVector<QStringList> rows;
    // SQLite's automatic indexes for UNIQUE and PRIMARY KEY have no SQL text and are left out:
    // they can be neither created nor dropped by a statement.
    if (!connection.rows(QStringLiteral("select name, tbl_name, sql from sqlite_master where type = 'index' and sql "
                                        "is not null order by rowid"),
                         rows))
        return indexes;
    for (const QStringList& row : qAsConst(rows))
        indexes.insert(row.at(0), {row.at(0), row.at(1), keyColumns(connection, row.at(0)), row.at(2)});
    return indexes;
}

// The schema's indexes in file order, read once from the compiled-in schema
// run on a database in memory.
const QVector<Index>& schemaIndexes()
{
    // Initialising a local static is thread-safe, so threads that arrive together share one run of
    // the schema. If that run fails, the empty list stays for the rest of the program and no index
    // counts as missing.
    static const QVector<Index> indexes = [] {
        QVector<Index> list;
        Connection schema;
        if (!schema.open(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY)
            || !schema.exec(QString::fromUtf8(PackSchemaSql))) {
            qWarning() << "VokPackIndexes: the pack schema does not run";
            return list;
        }
        // The names are read separately because the hash below has no order of its own.
        QVector<QStringList> names;
        schema.rows(QStringLiteral("select name from sqlite_master where type = 'index' and sql is not null order by "
                                   "rowid"),
                    names);
        const QHash<QString, Index> declared = declaredIndexes(schema);
        for (const QStringList& name : qAsConst(names))
            list << declared.value(name.at(0));
        return list;
    }();
    return indexes;
}

// A table that does not exist yields no rows rather than an error, so an empty list also stands
// for a missing table.
QStringList tableColumns(const Connection& connection, const QString& table)
{
    QVector<QStringList> rows;
    QStringList columns;
    if (connection.rows(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)), rows)) {
        for (const QStringList& row : qAsConst(rows))
            columns << row.value(1);
    }
    return columns;
}

bool canHold(const QStringList& tableColumns, const Index& index)
{
    if (tableColumns.isEmpty())
        return false;
    for (QString column : index.columns) {
        // Takes off the mark keyColumns() added, so that "b DESC" is looked up as "b".
        column.remove(QStringLiteral(" DESC"));
        if (!tableColumns.contains(column, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// Walks the schema's indexes in order. With the same table and columns in the pack, an index adds
// nothing; declared as (x) in the pack but (x, y) in the schema, it adds a DROP and then a CREATE;
// absent, it adds a CREATE alone.
QStringList statementsFor(const Connection& pack)
{
    const QHash<QString, Index> present = declaredIndexes(pack);
    QHash<QString, QStringList> columnsOf;
    QStringList statements;
    for (const Index& wanted : schemaIndexes()) {
        const auto it = present.constFind(wanted.name);
        if (it != present.constEnd() && it->table == wanted.table && it->columns == wanted.columns)
            continue;
        if (!columnsOf.contains(wanted.table))
            columnsOf.insert(wanted.table, tableColumns(pack, wanted.table));
        // Asked before the drop, so an outdated index stays when the pack has no columns for its
        // successor.
        if (!canHold(columnsOf.value(wanted.table), wanted))
            continue;
        // Index names are unique within a database, so the old one must go before the new one can
        // take its name.
        if (it != present.constEnd())
            statements << QStringLiteral("DROP INDEX %1").arg(quoted(wanted.name));
        statements << wanted.statement;
    }
    return statements;
}

// A sound file gives the single row "ok"; otherwise the rows describe the problems found.
bool isIntact(const Connection& connection)
{
    QVector<QStringList> rows;
    return connection.rows(QStringLiteral("PRAGMA quick_check"), rows) && rows.size() == 1
           && rows.first().value(0) == QLatin1String("ok");
}
} // namespace

QStringList VokPackIndexes::schemaStatements()
{
    QStringList statements;
    for (const Index& index : schemaIndexes())
        statements << index.statement;
    return statements;
}

bool VokPackIndexes::missingStatements(const QString& file, QStringList& statements)
{
    statements.clear();
    Connection pack;
    if (!QFileInfo(file).isFile() || !pack.open(file, SQLITE_OPEN_READONLY))
        return false;
    // Opening does not yet read the file; this query does. Without it a file that is no database
    // would show no indexes and no columns, canHold() would refuse each index, and the empty list
    // would pass for a complete pack.
    QVector<QStringList> probe;
    if (!pack.rows(QStringLiteral("select count(*) from sqlite_master"), probe))
        return false;
    statements = statementsFor(pack);
    return true;
}

bool VokPackIndexes::addMissing(const QString& file, VokSqlStop* stop)
{
    Connection pack;
    if (!QFileInfo(file).isFile() || !pack.open(file, SQLITE_OPEN_READWRITE))
        return false;
    // Declared after pack: the stop lets the connection go before it closes.
    const VokSqlStop::Watch watch(stop, pack.db());
    // The write lock first: the indexes are made from one state of the file.
    if (watch.stopped() || !pack.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    // Even when nothing is missing the structure check below still runs, so a damaged file gives
    // false.
    const QStringList statements = statementsFor(pack);
    bool ok = true;
    for (int i = 0; i < statements.size() && ok; ++i)
        ok = pack.exec(statements.at(i));
    // A damaged file is not given out as a pack with indexes.
    ok = ok && isIntact(pack) && pack.exec(QStringLiteral("COMMIT"));
    // Index changes belong to the transaction, so drops are undone along with creations. After an
    // interrupt SQLite may have rolled back by itself; this statement then fails with a logged
    // warning and the result stays false.
    if (!ok)
        pack.exec(QStringLiteral("ROLLBACK"));
    return ok;
}
