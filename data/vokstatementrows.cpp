/*
 * Runs a statement prepared by a QSqlQuery directly through the SQLite library and reads its rows
 * without making a QVariant for each value. The constructor takes the raw statement out of the
 * query, exec() binds the values, and each next() makes one step, after which the readers give the
 * values of that row. The readers do not check the statement, so call them only after a next()
 * that returned true. The statement stays the query's own, so the query must outlive the object.
 */
#include "vokstatementrows.h"

#include <cstring>

#include <sqlite3.h>

#include <QByteArray>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>

VokStatementRows::VokStatementRows(QSqlQuery& query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    // The type name is compared first, because the cast is right only for a handle of Qt's SQLite
    // driver.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0)
        m_statement = *static_cast<sqlite3_stmt* const*>(handle.constData());
    if (!m_statement)
        m_error = QStringLiteral("not a prepared SQLite statement");
}

VokStatementRows::~VokStatementRows()
{
    // A statement left open would hold the connection on an old snapshot.
    if (m_statement) {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
}

// Nothing runs yet: a write, too, takes effect only with the first next().
bool VokStatementRows::exec(const QVariantList& values)
{
    if (!m_statement)
        return false;
    // SQLite refuses to bind on a statement in mid-run, so the reset comes first. Clearing leaves
    // parameters without a value as NULL: two values for three parameters are allowed.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    if (values.size() > sqlite3_bind_parameter_count(m_statement)) {
        m_error = QStringLiteral("more values than parameters");
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        if (!bind(i + 1, values.at(i)))
            return false;
    }
    m_error.clear();
    return true;
}

int VokStatementRows::changes() const
{
    // The count is that of the connection's latest finished write, so read it before another
    // statement writes.
    return m_statement ? sqlite3_changes(sqlite3_db_handle(m_statement)) : 0;
}

bool VokStatementRows::bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(m_statement, index);
    } else {
        switch (value.userType()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(m_statement, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_statement, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which are gone after this block.
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(m_statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(m_statement, index, text.constData(), sqlite3_uint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK) {
        fail("bind");
        return false;
    }
    return true;
}

bool VokStatementRows::next()
{
    if (!m_statement || failed())
        return false;
    // After the end, a further step would start the statement over, so a loop must stop at the
    // first false.
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail("step");
    return false;
}

void VokStatementRows::fail(const char* what)
{
    m_error = QStringLiteral("%1: %2").arg(QLatin1String(what),
                                           QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_statement))));
}

int VokStatementRows::columnCount() const
{
    return m_statement ? sqlite3_column_count(m_statement) : 0;
}

QString VokStatementRows::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

qint64 VokStatementRows::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

bool VokStatementRows::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

QString VokStatementRows::text(int column) const
{
    // The text is fetched before its size, because fetching may convert the value and so change
    // the size.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    if (!bytes)
        return QString();
    return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
}

// Keeps the last bytes and their decoded text for each column: a value repeated over 1000 rows in
// a row is decoded once, and its copies share one string.
QString VokStatementRows::repeatedText(int column) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    if (!bytes)
        return QString();
    const int size = sqlite3_column_bytes(m_statement, column);
    if (column >= m_repeated.size())
        m_repeated.resize(column + 1);
    QPair<QByteArray, QString>& last = m_repeated[column];
    if (last.first.size() != size || memcmp(last.first.constData(), bytes, size_t(size)) != 0) {
        last.first = QByteArray(bytes, size);
        last.second = QString::fromUtf8(bytes, size);
    }
    return last.second;
}

// A view of UTF-8 bytes in SQLite's own memory, not Latin-1 despite the type: decode it with
// fromUtf8() and use it before the next step or reset.
QLatin1String VokStatementRows::utf8(int column) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return bytes ? QLatin1String(bytes, sqlite3_column_bytes(m_statement, column)) : QLatin1String();
}
