/*
 * Turns a row of values into an update or an insert. write() lets prepare() build the statement
 * texts on first use, converts the values, and takes one of two ways: updateFound() updates in one
 * statement and insert() follows if no row changed, or lookUp() reads the stored row first, when
 * unchanged rows are to be skipped or there is nothing to set. Values are bound by position, so
 * the order in which prepare() lists columns, fixed columns and the row id must match the order in
 * which the other methods bind them.
 */
#include "vokrowwriter.h"

#include <QDebug>
#include <QSqlError>

#include "vokdatabase.h"
#include "vokdebuglog.h"
#include "voksqlutil.h"
#include "vokstatementcache.h"
#include "vokstatementrows.h"

namespace {
void logFailure(const QString& sql, const QString& error)
{
    const QString line = QStringLiteral("VokRowWriter ") + sql + ',' + error;
    qWarning().noquote() << line;
    writeDebugLog("%s", line.toUtf8().constData());
}
} // namespace

VokRowWriter::VokRowWriter(const QString& table, const QStringList& columns, const QSqlDatabase& connection)
    : m_table(table)
    , m_columns(columns)
    , m_db(VokSqlUtil::resolve(connection))
{ }

void VokRowWriter::setFixed(const QStringList& columns, const QVariantList& values)
{
    m_fixedColumns = columns;
    m_fixedValues = values;
    // The statement texts name the fixed columns, so the next write has to build them again.
    m_prepared = false;
}

bool VokRowWriter::prepare()
{
    // A failure is remembered as well: a writer with an unknown column fails every later write
    // without checking the columns or warning again.
    if (m_prepared)
        return m_valid;
    m_prepared = true;
    m_valid = false;
    m_name = VokSqlUtil::quotedTable(m_table, m_db);
    if (m_name.isEmpty())
        return false;
    const QString& name = m_name;
    VokDatabase* database = VokDatabase::instance();
    for (const QString& column : m_columns + m_fixedColumns) {
        if (!database->isValidField(m_table, column, m_db)) {
            qWarning() << "VokRowWriter:" << m_table << "has no column" << column;
            return false;
        }
    }
    m_localId = database->columns(m_table, m_db).contains(QStringLiteral("id"), Qt::CaseInsensitive);
    m_idColumn = m_localId ? QStringLiteral("id") : QStringLiteral("rowid");
    QStringList sets;
    QStringList inserted;
    m_lookUpColumns.clear();
    m_insertValues.clear();
    m_keepsText.clear();
    m_lookUps.clear();
    m_updatesFound.clear();
    for (const QString& column : qAsConst(m_columns))
        m_keepsText << VokSqlUtil::keepsText(column, m_table);
    for (int i = 0; i < m_columns.size(); ++i) {
        const QString column = VokSqlUtil::quoted(m_columns.at(i));
        sets << column + QStringLiteral("=?");
        m_lookUpColumns += ',' + column;
        // The local id is the program's own; a server "id" does not replace it.
        if (m_localId && m_columns.at(i) == QLatin1String("id"))
            continue;
        inserted << column;
        // Remembers which values insert() picks. With a local id and the columns id, _id, name,
        // the insert names _id and name, and m_insertValues is 1, 2.
        m_insertValues << i;
    }
    QStringList fixedSets;
    for (const QString& column : qAsConst(m_fixedColumns)) {
        fixedSets << VokSqlUtil::quoted(column) + QStringLiteral("=?");
        inserted << VokSqlUtil::quoted(column);
    }
    sets += fixedSets;
    const QString where = QStringLiteral(" where %1 = ?").arg(m_idColumn);
    m_updateHead = sets.isEmpty() ? QString() : QStringLiteral("update %1 set %2").arg(name, sets.join(','));
    // A row found by its "_id" keeps it: the index over it is not rewritten.
    m_idPosition = m_columns.indexOf(QStringLiteral("_id"));
    // sets has one entry per column in the order of m_columns, with the fixed ones behind them, so
    // the position found there is valid here too. m_updateHead was joined above and still contains
    // "_id".
    if (m_idPosition >= 0)
        sets.removeAt(m_idPosition);
    m_updateHeadById = sets.isEmpty() ? QString() : QStringLiteral("update %1 set %2").arg(name, sets.join(','));
    m_update = m_updateHead.isEmpty() ? QString() : m_updateHead + where;
    m_fixedOnly =
        fixedSets.isEmpty() ? QString() : QStringLiteral("update %1 set %2").arg(name, fixedSets.join(',')) + where;
    // The new local id is taken inside the insert itself: one statement
    // holds the write lock, so two connections never pick the same id.
    if (m_localId)
        m_insert = QStringLiteral("insert into %1 (\"id\"%2%3) select ifnull(max(id), 0) + 1%2%4 from %1")
                       .arg(name, inserted.isEmpty() ? QString() : QStringLiteral(","), inserted.join(','),
                            VokSqlUtil::marks(inserted.size()));
    else
        m_insert = QStringLiteral("insert into %1 (%2) values(%3)")
                       .arg(name, inserted.join(','), VokSqlUtil::marks(inserted.size()));
    m_valid = true;
    return true;
}

int VokRowWriter::lookUp(const VokSqlCondition& condition, const QVariantList& values, qint64& localId, bool& same)
{
    auto sql = m_lookUps.constFind(condition.text());
    // Keyed by the condition's text without its values, so rows that differ only in the values
    // bound share one statement.
    if (sql == m_lookUps.constEnd())
        sql = m_lookUps.insert(condition.text(), QStringLiteral("select %1%2 from %3 where %4")
                                                     .arg(m_idColumn, m_skipUnchanged ? m_lookUpColumns : QString(),
                                                          m_name, condition.text()));
    QSqlQuery* query = VokStatementCache::query(m_db, *sql);
    if (!query) {
        logFailure(*sql, m_db.lastError().text());
        return LookUpFailed;
    }
    VokStatementRows rows(*query);
    const bool found = rows.exec(condition.values()) && rows.next();
    if (rows.failed()) {
        logFailure(*sql, rows.lastError());
        return LookUpFailed;
    }
    localId = found ? rows.integer(0) : 0;
    // Can be true only when the columns were selected too; otherwise the result holds nothing but
    // the id.
    same = found && m_skipUnchanged;
    // Result column 0 is the id, so value c is compared with column c + 1. A stored NULL never
    // counts as the same, not even against an empty text, and such a row is written again.
    for (int c = 0; same && c < values.size(); ++c)
        same = !rows.isNull(c + 1) && rows.text(c + 1) == values.at(c).toString();
    return found ? 1 : 0;
}

bool VokRowWriter::run(const QString& sql, const QVariantList& values)
{
    QSqlQuery* query = VokStatementCache::query(m_db, sql);
    if (!query) {
        logFailure(sql, m_db.lastError().text());
        return false;
    }
    VokStatementRows rows(*query);
    // An update or insert gives no row, so the answer of next() is not looked at; failed() alone
    // decides, after both calls.
    if (rows.exec(values))
        rows.next();
    if (rows.failed()) {
        logFailure(sql, rows.lastError());
        return false;
    }
    return true;
}

int VokRowWriter::updateFound(const VokSqlCondition& condition, bool byId, const QVariantList& texts)
{
    // The row the look-up would find, and only that one, found inside the
    // update by its row id (a row without a local id is found too): one
    // statement per row already stored. A scalar subquery, not "in (...)":
    // that would build a temporary table for every row.
    const QString key = (byId ? QStringLiteral("1") : QStringLiteral("0")) + condition.text();
    // One condition text can need two statements, as "_id" is left out of the set part when byId
    // is true. The leading digit keeps them apart: "1_id = ?" and "0_id = ?".
    auto sql = m_updatesFound.constFind(key);
    if (sql == m_updatesFound.constEnd())
        sql = m_updatesFound.insert(key, (byId ? m_updateHeadById : m_updateHead)
                                             + QStringLiteral(" where rowid = (select rowid from %1 where %2 limit 1)")
                                                   .arg(m_name, condition.text()));
    QSqlQuery* query = VokStatementCache::query(m_db, *sql);
    if (!query) {
        // A condition that does not compile finds nothing: the look-up's fault.
        logFailure(*sql, m_db.lastError().text());
        return LookUpFailed;
    }
    // Follows the order of the marks: column values, fixed values, condition values. With the
    // columns _id and name, one fixed value and byId, it holds the name, the fixed value and the
    // id to find.
    QVariantList bound;
    bound.reserve(texts.size() + m_fixedValues.size() + condition.values().size());
    for (int i = 0; i < texts.size(); ++i) {
        if (!byId || i != m_idPosition)
            bound << texts.at(i);
    }
    bound += m_fixedValues;
    bound += condition.values();
    VokStatementRows rows(*query);
    if (rows.exec(bound))
        rows.next();
    if (rows.failed()) {
        logFailure(*sql, rows.lastError());
        return WriteFailed;
    }
    // SQLite counts a matched row even if its values stay equal, so 0 means that the condition
    // found no row, and write() may add one.
    return rows.changes();
}

int VokRowWriter::write(const QVariantList& values, const VokSqlCondition& condition, const QString& idText)
{
    // An empty m_name means the table was not found; a column that was refused leaves the name set
    // and counts as a failed write.
    if (!prepare())
        return m_name.isEmpty() ? LookUpFailed : WriteFailed;
    if (values.size() != m_columns.size())
        return WriteFailed;
    QVariantList texts;
    texts.reserve(values.size() + m_fixedValues.size() + 1);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values.at(i);
        texts << (m_keepsText.at(i) && value.userType() == QMetaType::QString
                      ? value
                      : QVariant(VokSqlUtil::valueText(value, m_columns.at(i), m_table)));
    }
    qint64 localId = 0;
    bool same = false;
    // A null QString would be bound as NULL, and "_id = NULL" holds for no row, so each write with
    // such an id would add another one.
    const VokSqlCondition match = condition.isEmpty() ? VokSqlCondition(QStringLiteral("_id = ?"),
                                                                        {idText.isNull() ? QStringLiteral("") : idText})
                                                      : condition;
    const bool byId = condition.isEmpty();
    // A writer whose only column is "_id", with nothing fixed, has an empty m_updateHeadById; the
    // look-up then has to tell whether the row exists.
    if (!m_skipUnchanged && !(byId ? m_updateHeadById : m_updateHead).isEmpty()) {
        const int changed = updateFound(match, byId, texts);
        // A positive number is a count of rows and a negative one a Result; only 0 goes on to the
        // insert.
        if (changed != 0)
            return changed < 0 ? changed : Written;
        return insert(texts);
    }
    const int found = lookUp(match, texts, localId, same);
    if (found < 0)
        return found;
    if (found && same) {
        // Without fixed columns an unchanged row needs no statement at all and still counts as
        // written.
        if (m_fixedOnly.isEmpty())
            return Written;
        return run(m_fixedOnly, m_fixedValues + QVariantList{localId}) ? Written : WriteFailed;
    }
    if (found) {
        // Empty only when the writer has neither columns of its own nor fixed ones.
        if (m_update.isEmpty()) {
            qWarning() << "VokRowWriter:" << m_table << "no column to write";
            return WriteFailed;
        }
        // Brings texts into the order of m_update: column values, fixed values, then the local id
        // for its condition.
        texts += m_fixedValues;
        texts << localId;
        return run(m_update, texts) ? Written : WriteFailed;
    }
    return insert(texts);
}

int VokRowWriter::insert(const QVariantList& texts)
{
    QVariantList inserted;
    inserted.reserve(m_insertValues.size() + m_fixedValues.size());
    for (int i : qAsConst(m_insertValues))
        inserted << texts.at(i);
    inserted += m_fixedValues;
    return run(m_insert, inserted) ? Written : WriteFailed;
}
