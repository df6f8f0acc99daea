#include "vokpackcheck.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// The columns of "krecords" that no pack can do without.
const char* const RequiredColumns[] = {"id", "_id", "ref_id", "question"};

// The tables of a books list and the columns the program reads of each: the
// book look-ups and lists (with the author's nick), a collection's books, a
// book's linked books, the pack catalogue and the home page's book apps.
struct ListTable
{
    const char* table;
    QStringList columns;
};
const ListTable BookListTables[] = {
    {"books",
     {"_id", "name", "full_name", "author_id", "item_count", "ts", "kbiid", "count", "type", "pkiid", "kbiids",
      "pkiids", "visible"}},
    {"authors", {"_id", "nick"}},
    {"books_collections", {"bkid", "collection_id", "ord"}},
    {"books_ref", {"bkid", "bkid1"}},
    {"packs",
     {"iid", "_id", "name", "kbiid", "has_voice_pack", "dep_voice_pkiid", "desc", "books0_count", "books_count", "size",
      "dbsize", "voicesize", "ts", "books"}},
    {"bookapps", {"_id", "name", "type", "session_items", "shortcut", "children"}},
};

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

// Opens file read-only and runs SQLite's quick check on it.
bool openSound(const QString& file, ReadOnlyFile& db, QString& why)
{
    if (!QFileInfo(file).isFile()) {
        why = QStringLiteral("is no file");
        return false;
    }
    if (!db.open(file, why))
        return false;
    QStringList result;
    if (!db.column("PRAGMA quick_check", result, why))
        return false;
    if (result != QStringList{QStringLiteral("ok")}) {
        why = QStringLiteral("fails its check: %1").arg(result.join(QLatin1String("; ")));
        return false;
    }
    return true;
}

bool check(const QString& file, QString& why)
{
    ReadOnlyFile pack;
    if (!openSound(file, pack, why))
        return false;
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

bool checkBookList(const QString& file, QString& why)
{
    ReadOnlyFile list;
    if (!openSound(file, list, why))
        return false;
    for (const ListTable& wanted : BookListTables) {
        QStringList columns;
        // Only the names listed above go into the statement.
        const QByteArray sql = QByteArray("SELECT name FROM pragma_table_info('") + wanted.table + "')";
        if (!list.column(sql.constData(), columns, why))
            return false;
        if (columns.isEmpty()) {
            why = QStringLiteral("has no table %1").arg(QLatin1String(wanted.table));
            return false;
        }
        for (const QString& column : wanted.columns) {
            if (!columns.contains(column, Qt::CaseInsensitive)) {
                why = QStringLiteral("has no column %1.%2").arg(QLatin1String(wanted.table), column);
                return false;
            }
        }
    }
    QStringList books;
    if (!list.column("SELECT _id FROM books LIMIT 1", books, why))
        return false;
    if (books.isEmpty()) {
        why = QStringLiteral("lists no book");
        return false;
    }
    return true;
}

} // namespace

bool VokPackCheck::isUsableBookList(const QString& file, QString* why)
{
    QString reason;
    const bool usable = checkBookList(file, reason);
    if (why)
        *why = reason;
    return usable;
}

bool VokPackCheck::isUsable(const QString& file, QString* why)
{
    QString reason;
    const bool usable = check(file, reason);
    if (why)
        *why = reason;
    return usable;
}
