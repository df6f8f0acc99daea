/*
 * Keeps favourite marks in favbooks as a del flag, so that marking, removing and marking again
 * reuse one row per user and book. add checks the book, looks for an existing row and then revives
 * or inserts; remove only sets the flag. Changing an existing row puts its sync back to 0, which
 * makes dataForSync pick it up again, and update merges the server's answer.
 */
#include "vokfavbook.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

#include "vokbook.h"
#include "vokbooks.h"
#include "vokdatabase.h"
#include "vokdatautils.h"
#include "voksqlutil.h"

namespace {
void logFailure(const QSqlQuery& query)
{
    qWarning().noquote() << "VokFavBook::add " << query.lastQuery() + "," << query.lastError().text();
}
} // namespace

// Finds the row whatever its del value, which lets add revive a removed mark instead of inserting
// a second row for the book.
int VokFavBook::rowId(const QString& uid, const QString& bkid)
{
    QSqlQuery query(VokDatabase::instance()->connection());
    query.prepare(QStringLiteral("select id, del from favbooks where uid = ? and bkid = ?"));
    query.addBindValue(uid);
    query.addBindValue(bkid);
    if (!query.exec()) {
        logFailure(query);
        return -1;
    }
    return query.next() ? query.value(0).toInt() : 0;
}

bool VokFavBook::add(const QString& uid, const QString& bkid)
{
    const VokBook book = VokBooks::instance()->bookById(bkid);
    // Tested before any write, so a refused book leaves even an old removed mark untouched.
    if (book.kbiid <= 0 || book.type == 4)
        return false;
    const int id = rowId(uid, bkid);
    QSqlQuery query(VokDatabase::instance()->connection());
    if (id > 0) {
        // Without sync = 0 a mark that was already uploaded would not be sent again after its
        // revival.
        query.prepare(QStringLiteral("update favbooks set del = 0, ts = ?, sync = 0 where id = ?"));
        query.addBindValue(vokutils::serverNowSecs());
        query.addBindValue(id);
    } else {
        // A failed look-up goes on with the insert, as a missing row would.
        query.prepare(QStringLiteral("insert into favbooks(id, uid, bkid, kbiid, ts, del) "
                                     "select ifnull(max(id), 0) + 1, ?, ?, ?, ?, 0 from favbooks"));
        query.addBindValue(uid);
        query.addBindValue(bkid);
        query.addBindValue(book.kbiid);
        query.addBindValue(vokutils::serverNowSecs());
    }
    if (!query.exec()) {
        logFailure(query);
        return false;
    }
    return true;
}

bool VokFavBook::remove(const QString& uid, const QString& bkid)
{
    QSqlQuery query(VokDatabase::instance()->connection());
    // Also matches a mark already removed, which gets a new ts and is uploaded again.
    query.prepare(QStringLiteral("update favbooks set sync = 0, del = 1, ts = ? where uid = ? and bkid = ?"));
    query.addBindValue(vokutils::serverNowSecs());
    query.addBindValue(uid);
    query.addBindValue(bkid);
    return query.exec();
}

bool VokFavBook::isFav(const QString& uid, const QString& bkid)
{
    QSqlQuery query(VokDatabase::instance()->connection());
    query.prepare(QStringLiteral("select id from favbooks where uid = ? and bkid = ? and del = 0 limit 1"));
    query.addBindValue(uid);
    query.addBindValue(bkid);
    // A failed query reads as not a favourite and is not logged.
    return query.exec() && query.next();
}

QByteArray VokFavBook::dataForSync(const QString& uid)
{
    // del is not filtered, so removed marks are uploaded along with the set ones.
    return VokSqlUtil::queryToJson(QStringLiteral("select * from favbooks where uid = ? and sync != 1"),
                                   VokDatabase::instance()->connection(), {uid});
}

int VokFavBook::update(const QVariant& rows, const QString& uid, const VokUploadedRows& sent)
{
    const QString table = QStringLiteral("favbooks");
    const QVariantList list = rows.toList();
    const QSqlDatabase db = VokDatabase::instance()->connection();
    const QSet<int> keep = list.isEmpty() ? QSet<int>() : sent.changedSince(table, uid, db);
    int errors = 0;
    for (const QVariant& element : list) {
        QVariantMap row = element.toMap();
        const QString bkid = VokSqlUtil::valueText(row.value(QStringLiteral("bkid")), QStringLiteral("bkid"), table);
        // A row without a book id has no key to match, and rows of dictionary books are not taken
        // over. Neither counts as an error, though the total in the log includes them.
        if (bkid.isEmpty() || VokBooks::isDictionaryBook(bkid))
            continue;
        row.insert(QStringLiteral("uid"), uid);
        // ts is not part of the key, unlike for exams: a server row with a different time still
        // meets the same mark instead of adding another.
        const VokSqlCondition condition(QStringLiteral("uid = ? and bkid = ?"), {uid, bkid});
        if (VokUploadedRows::mergeServerRow(table, row, condition, keep, db) < 0)
            ++errors;
    }
    if (errors > 0)
        qWarning().noquote() << "VokFavBook::update errorNum = " << errors << ", total =" << list.size();
    return errors;
}
