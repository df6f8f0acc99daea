/*
 * Keeps the dictionary's look-up history in a table where the id doubles as the order of age.
 * addHisRec() runs record() and trim() inside one transaction, and both report failure as false so
 * that the whole step is rolled back. The statements go through run(), which binds values by
 * position, and the kbase id read at construction limits what is listed, trimmed and cleared.
 */
#include "historylist.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

#include "apppref.h"
#include "vokdatabase.h"
#include "vokdebuglog.h"
#include "vokdict.h"
#include "voksqlutil.h"

namespace {

void logFailure(int line, const char* function, const QSqlQuery& query)
{
    writeDebugFailure("historylist", line, function, query.lastError().nativeErrorCode().toUInt());
}

} // namespace

HistoryList::HistoryList(QObject* parent)
    : QObject(parent)
    , m_kbiid(VokDict::instance()->kbiid())
{
}

// The values must stand in the order of the question marks in the SQL, as they are bound by
// position.
bool HistoryList::run(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
}

void HistoryList::addHisRec(const QString& text)
{
    VokDict* dict = VokDict::instance();
    if (text.isEmpty() || dict->dictBookId().isEmpty())
        return;
    // Looked up before the transaction opens, so the transaction covers only the history's own
    // statements. Without a match the answer stays that of a default record, and the text is still
    // recorded.
    const VokKrecord match = dict->exactMatch(text);
    const QString uid = AppPref::instance()->currentUserId();
    VokDatabase* database = VokDatabase::instance();
    // The move or insert and the trim land together or not at all.
    if (!database->transaction()) {
        writeDebugLog("HistoryList::addHisRec no transaction\n");
        return;
    }
    // The chain stops at the first false, so nothing is trimmed after a failed record and nothing
    // committed after a failed trim. A failed commit also reaches the rollback.
    if (record(text, match.answer, uid) && trim(uid) && database->commit())
        return;
    database->rollback();
}

bool HistoryList::record(const QString& text, const QString& answer, const QString& uid)
{
    QSqlQuery query(VokDatabase::instance()->connection());
    if (!run(query,
             QStringLiteral("select id from dict_histories where kbiid=? and uid=? and search_string=? limit 1"),
             {m_kbiid, uid, text})) {
        logFailure(__LINE__, "HistoryList::addHisRec", query);
        return false;
    }
    if (query.next()) {
        const int old = query.value(0).toInt();
        // The id is already copied, so the select is ended before the same table is written.
        query.finish();
        const int newest = maxId();
        // The newest row of the table needs no move. Otherwise it gets a number above all others:
        // with ids 5 to 9, looking up the text of row 5 again turns its id into 10. The stored
        // answer is not renewed.
        if (old == newest)
            return true;
        return updateItem(QStringLiteral("update dict_histories set id=? where id=? and uid=?"),
                          {newest + 1, old, uid});
    }
    query.finish();
    const int id = VokSqlUtil::lastId(QStringLiteral("dict_histories"), VokDatabase::instance()->connection());
    if (!run(query,
             QStringLiteral("insert into dict_histories (id, uid, kbiid, search_string, answer) values (?,?,?,?,?)"),
             {id, uid, m_kbiid, text, answer})) {
        logFailure(__LINE__, "HistoryList::addHisRec", query);
        writeDebugLog("add false\n");
        return false;
    }
    return true;
}

// Finds the oldest entry worth keeping and deletes what lies below it. With ids 1 to 21 the select
// yields 21 down to 2, so oldest ends as 2 and only row 1 goes.
bool HistoryList::trim(const QString& uid)
{
    QSqlQuery query(VokDatabase::instance()->connection());
    if (!run(query,
             QStringLiteral("select id from dict_histories where kbiid=? and uid=? order by id desc limit %1")
                 .arg(MaxEntries),
             {m_kbiid, uid})) {
        logFailure(__LINE__, "HistoryList::addHisRec", query);
        return false;
    }
    int count = 0;
    int oldest = 0;
    while (query.next()) {
        oldest = query.value(0).toInt();
        ++count;
    }
    query.finish();
    // Fewer rows than the limit means nothing can be surplus. At exactly 20 the delete runs but
    // matches no row, since oldest is then the smallest id.
    if (count < MaxEntries)
        return true;
    qDebug() << "cur = " << oldest;
    return clearItem(QStringLiteral("delete from dict_histories where kbiid=? and uid=? and id<?"),
                     {m_kbiid, uid, oldest});
}

void HistoryList::load(QVector<VokKrecord>& out, const QString& uid)
{
    QSqlQuery query(VokDatabase::instance()->connection());
    // The rows are read once from first to last, so the query need not cache them for going back.
    query.setForwardOnly(true);
    if (!run(query,
             QStringLiteral("select * from dict_histories where kbiid=? and uid=? order by id desc limit %1")
                 .arg(MaxEntries),
             {m_kbiid, uid})) {
        logFailure(__LINE__, "HistoryList::load", query);
        return;
    }
    // Columns by position: id, uid, kbiid, search_string, answer.
    while (query.next()) {
        VokKrecord entry;
        entry.id = query.value(0).toInt();
        entry.kbiid = query.value(2).toInt();
        entry.question = query.value(3).toString();
        entry.answer = query.value(4).toString();
        out.append(entry);
    }
}

void HistoryList::clear()
{
    clearItem(QStringLiteral("delete from dict_histories where kbiid=? and uid=?"),
              {m_kbiid, AppPref::instance()->currentUserId()});
}

int HistoryList::maxId()
{
    QSqlQuery query(VokDatabase::instance()->connection());
    // The maximum spans all users and kbases, so a moved row cannot take an id in use elsewhere.
    // On an empty table the select still returns one row holding null, which converts to 0.
    if (!query.exec(QStringLiteral("select max(id) from dict_histories")) || !query.next())
        return 0;
    return query.value(0).toInt();
}

bool HistoryList::updateItem(const QString& sql, const QVariantList& values)
{
    QSqlQuery query(VokDatabase::instance()->connection());
    if (run(query, sql, values))
        return true;
    logFailure(__LINE__, "HistoryList::updateItem", query);
    writeDebugLog("updateItem Sql: %s\n", qPrintable(sql));
    return false;
}

// Reports only whether the statement ran; a delete that matches no row also counts as success.
bool HistoryList::clearItem(const QString& sql, const QVariantList& values)
{
    QSqlQuery query(VokDatabase::instance()->connection());
    if (run(query, sql, values))
        return true;
    logFailure(__LINE__, "HistoryList::clearItem", query);
    writeDebugLog("clearItem Sql: %s\n", qPrintable(sql));
    return false;
}
