#include "vokpackcheck.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// The columns of "krecords" that no pack can do without.
const char* const RequiredColumns[] = {"id", "_id", "ref_id", "question"};

// One read-only connection, closed when it goes out of scope.
class ReadOnlyFile
{
public:
    ~ReadOnlyFile() { sqlite3_close_v2(m_db); }

    bool open(const QString& file, QString& why)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        if (rc != SQLITE_OK) {
            why = QStringLiteral("cannot be opened: %1").arg(QString::fromUtf8(sqlite3_errstr(rc)));
            return false;
        }
        return true;
    }

    // The first column of every row of sql; false, with SQLite's message in
    // why, when the statement failed.
    bool column(const char* sql, QStringList& values, QString& why) const
    {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
                values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE) {
            why = QString::fromUtf8(sqlite3_errmsg(m_db));
            return false;
        }
        return true;
    }

private:
    sqlite3* m_db = nullptr;
};

bool check(const QString& file, QString& why)
{
    if (!QFileInfo(file).isFile()) {
        why = QStringLiteral("is no file");
        return false;
    }
    ReadOnlyFile pack;
    if (!pack.open(file, why))
        return false;
    QStringList result;
    if (!pack.column("PRAGMA quick_check", result, why))
        return false;
    if (result != QStringList{QStringLiteral("ok")}) {
        why = QStringLiteral("fails its check: %1").arg(result.join(QLatin1String("; ")));
        return false;
    }
    QStringList columns;
    if (!pack.column("SELECT name FROM pragma_table_info('krecords')", columns, why))
        return false;
    if (columns.isEmpty()) {
        why = QStringLiteral("has no table krecords");
        return false;
    }
    for (const char* required : RequiredColumns) {
        if (!columns.contains(QLatin1String(required), Qt::CaseInsensitive)) {
            why = QStringLiteral("has no column krecords.%1").arg(QLatin1String(required));
            return false;
        }
    }
    if (!columns.contains(QLatin1String("bkid"), Qt::CaseInsensitive)
        && !columns.contains(QLatin1String("bkiid"), Qt::CaseInsensitive)) {
        why = QStringLiteral("has no book column in krecords");
        return false;
    }
    return true;
}

} // namespace

bool VokPackCheck::isUsable(const QString& file, QString* why)
{
    QString reason;
    const bool usable = check(file, reason);
    if (why)
        *why = reason;
    return usable;
}
