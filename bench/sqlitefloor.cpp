/*
 * Runs SQL on one SQLite connection and keeps the statements it prepares, keyed by their exact
 * text, until the destructor. The centre is run, which fetches the statement, binds, steps and
 * resets; attach, column and scalar are thin layers on it, while exec goes past the kept
 * statements. After a failed open the handle is null, so run returns -1 and exec false.
 */
#include "sqlitefloor.h"

#include <cstdio>

#include <QFile>

#include <sqlite3.h>

SqliteFloor::SqliteFloor(const QString& file, bool readOnly)
{
    // Neither choice includes SQLITE_OPEN_CREATE, so a missing file is an error and not a new,
    // empty database.
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "floor: %s: %s\n", qPrintable(file), sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    sqlite3_busy_timeout(m_db, 5000);
}

SqliteFloor::~SqliteFloor()
{
    // sqlite3_close refuses a connection that still has unfinalized statements, so they go first.
    for (sqlite3_stmt* statement : qAsConst(m_statements))
        sqlite3_finalize(statement);
    sqlite3_close(m_db);
}

QString SqliteFloor::error() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("not open");
}

bool SqliteFloor::exec(const QString& sql)
{
    char* message = nullptr;
    if (m_db && sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "floor: %s: %s\n", qPrintable(sql), message ? message : "not open");
    sqlite3_free(message);
    return false;
}

bool SqliteFloor::attach(const QString& file, const QString& alias)
{
    // The file name is bound as a value, but the alias becomes part of the text. ATTACH gives no
    // rows, so success is 0.
    return run(QStringLiteral("ATTACH DATABASE ? AS %1").arg(alias), {file}) >= 0;
}

sqlite3_stmt* SqliteFloor::statement(const QString& sql)
{
    // A reference into the hash, so preparing fills the entry itself. A failed prepare leaves null
    // there, and the next call with this text tries again.
    sqlite3_stmt*& statement = m_statements[sql];
    if (!statement && m_db) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), text.size(), &statement, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "floor statement: %s: %s\n", text.constData(), sqlite3_errmsg(m_db));
            statement = nullptr;
        }
    }
    return statement;
}

bool SqliteFloor::bind(sqlite3_stmt* statement, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values.at(i);
        int result = SQLITE_OK;
        switch (value.userType()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            result = sqlite3_bind_int64(statement, i + 1, value.toLongLong());
            break;
        case QMetaType::Double:
            result = sqlite3_bind_double(statement, i + 1, value.toDouble());
            break;
        default:
            if (value.isNull()) {
                result = sqlite3_bind_null(statement, i + 1);
            } else {
                const QByteArray text = value.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, as text is gone before the
                // statement is stepped.
                result = sqlite3_bind_text(statement, i + 1, text.constData(), text.size(), SQLITE_TRANSIENT);
            }
        }
        if (result != SQLITE_OK)
            return false;
    }
    return true;
}

int SqliteFloor::run(const QString& sql, const QVariantList& values, const std::function<void(sqlite3_stmt*)>& onRow)
{
    sqlite3_stmt* prepared = statement(sql);
    if (!prepared || !bind(prepared, values))
        return -1;
    const int columns = sqlite3_column_count(prepared);
    int rows = 0;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(prepared)) == SQLITE_ROW) {
        // Every value read once, as the program reads every column it asks.
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(prepared, c) == SQLITE_TEXT)
                sqlite3_column_text(prepared, c);
            else
                sqlite3_column_int64(prepared, c);
        }
        // onRow must not run the same SQL text again: it would rebind and step this very
        // statement.
        if (onRow)
            onRow(prepared);
        ++rows;
    }
    // A stepped statement must be reset before it can be bound again. Clearing the bindings keeps
    // a later run with fewer values from reusing these.
    sqlite3_reset(prepared);
    sqlite3_clear_bindings(prepared);
    if (step != SQLITE_DONE) {
        std::fprintf(stderr, "floor: %s: %s\n", qPrintable(sql), sqlite3_errmsg(m_db));
        return -1;
    }
    return rows;
}

QStringList SqliteFloor::column(const QString& sql, const QVariantList& values, int at)
{
    QStringList out;
    run(sql, values, [&out, at](sqlite3_stmt* row) { out << text(row, at); });
    return out;
}

qint64 SqliteFloor::scalar(const QString& sql, const QVariantList& values)
{
    qint64 value = -1;
    bool first = true;
    run(sql, values, [&](sqlite3_stmt* row) {
        // Later rows are still stepped through, but only the first sets the value.
        if (first)
            value = integer(row, 0);
        first = false;
    });
    return value;
}

QString SqliteFloor::text(sqlite3_stmt* statement, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

qint64 SqliteFloor::integer(sqlite3_stmt* statement, int column)
{
    return sqlite3_column_int64(statement, column);
}
