/*
 * Keeps one usedbooks row per user and book, for local use and for the sync. markUsed() goes
 * through updateBookLearned() and leaves the row with sync 0, which dirtyRows() then selects for
 * upload. updateFromServer() merges the reply, passing over rows that changed after the upload,
 * and the rows it writes are marked synced. Both ways of writing turn a missing book id into empty
 * text and skip dictionary books, so they look for a row by the same key.
 */
#include "vokusedbook.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

#include "apppref.h"
#include "vokbooks.h"
#include "vokdatabase.h"
#include "vokdatautils.h"
#include "voksqlutil.h"
#include "vokstatementcache.h"

namespace {
// A missing id is stored as empty text, never as NULL, so the row is found
// again by the same look-up.
QString text(const QString& value)
{
    // A null QString would be bound as NULL, and in SQL "bkid = NULL" matches no row: every save
    // would then insert another one.
    return value.isNull() ? QStringLiteral("") : value;
}

void logFailure(const QSqlQuery& query)
{
    qWarning() << "VokUsedBook::updateBookLearned " << query.lastQuery() << query.lastError();
}
} // namespace

int VokUsedBook::updateBookLearned(const QString& uidText, const QString& bkidText, int kbiid, int reading, uint ts,
                                   int del, int sync, const QSqlDatabase& connection)
{
    const QString uid = text(uidText);
    const QString bkid = text(bkidText);
    // A skipped dictionary book reports 0, the same as a written row.
    if (VokBooks::isDictionaryBook(bkid))
        return 0;
    QSqlDatabase db = VokSqlUtil::resolve(connection);
    QSqlQuery* select = VokStatementCache::query(db, QStringLiteral("SELECT id FROM usedbooks where uid = ? and bkid = ?"));
    if (!select) {
        qWarning() << "VokUsedBook::updateBookLearned " << db.lastError();
        return -1;
    }
    select->addBindValue(uid);
    select->addBindValue(bkid);
    if (!select->exec()) {
        logFailure(*select);
        return -1;
    }
    const bool found = select->next();
    const int id = found ? select->value(0).toInt() : 0;
    // The statement comes from the cache and is not destroyed here, so it has to be finished to
    // give up its read cursor before the write. The id is copied out first, as the result is gone
    // afterwards.
    select->finish();
    QSqlQuery write(db);
    if (found) {
        // The row's kbase stays as it was first written.
        write.prepare(QStringLiteral("update usedbooks set ts = ?, reading = ?, sync = ?, del = ? where id = ?"));
        // The values are bound by position: sync comes before del here, but after it in the insert
        // below.
        for (const QVariant& value : QVariantList{ts, reading, sync, del, id})
            write.addBindValue(value);
    } else {
        write.prepare(QStringLiteral("insert into `usedbooks` (id, uid, bkid, kbiid, ts, reading, del, sync) "
                                     "values(?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const QVariant& value :
             QVariantList{VokSqlUtil::lastId(QStringLiteral("usedbooks"), db), uid, bkid, QString::number(kbiid), ts,
                          reading, del, sync})
            write.addBindValue(value);
    }
    if (!write.exec()) {
        logFailure(write);
        return -2;
    }
    return 0;
}

int VokUsedBook::markUsed(const QString& uid, const QString& bkid, int reading, const QSqlDatabase& db)
{
    // The kbiid matters only when the row is inserted; an update leaves the stored one alone. The
    // two zeros in the call below are del and sync, so using a book again also brings back a row
    // marked deleted.
    const int kbiid = VokBooks::instance()->bookById(bkid).kbiid;
    return updateBookLearned(uid, bkid, kbiid, reading, vokutils::serverNowSecs(), 0, 0, db);
}

QByteArray VokUsedBook::dirtyRows(const QString& uid)
{
    // changedSince() selects the same columns under the same condition, which is what lets an
    // uploaded row be compared with its later state as a whole object.
    return VokSqlUtil::queryToJson(QStringLiteral("select * from usedbooks where uid = ? and sync != 1"),
                                   QSqlDatabase(), {uid});
}

QString VokUsedBook::usedBookIds(const QString& uid)
{
    QSqlDatabase db = VokDatabase::instance()->connection();
    if (!db.isOpen())
        return QString();
    // A failed query returns the same empty text as a user with no missing books.
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT bkid FROM usedbooks where uid = ?"));
    query.addBindValue(uid);
    if (!query.exec()) {
        qWarning() << "VokUsedBook::usedBookIds " << query.lastError();
        return QString();
    }
    QStringList used;
    while (query.next())
        used << query.value(0).toString();
    // Books live in the book list and in the cache of fetched books, not in
    // the user's file: a used book is missing when neither holds it. Only a
    // well-formed id goes to the server.
    QStringList ids;
    for (const QString& bkid : qAsConst(used)) {
        // An id is listed once even if several rows hold it, and bookById() answers with an empty
        // _id for a book it does not find.
        if (vokutils::isObjectId(bkid) && !ids.contains(bkid) && VokBooks::instance()->bookById(bkid)._id.isEmpty())
            ids << bkid;
    }
    return ids.join(',');
}

int VokUsedBook::updateFromServer(const QVariant& rows, const QString& uid, const VokUploadedRows& sent)
{
    const QString table = QStringLiteral("usedbooks");
    const QVariantList list = rows.toList();
    const QSqlDatabase db = VokDatabase::instance()->connection();
    // The set is taken once, before any row is merged, and is not read at all for an empty reply.
    // If the table cannot be read it holds -1: every merge then keeps the local state and none
    // counts as an error.
    const QSet<int> keep = list.isEmpty() ? QSet<int>() : sent.changedSince(table, uid, db);
    int errors = 0;
    for (const QVariant& element : list) {
        const QVariantMap server = element.toMap();
        const QString bkid =
            text(VokSqlUtil::valueText(server.value(QStringLiteral("bkid")), QStringLiteral("bkid"), table));
        if (VokBooks::isDictionaryBook(bkid))
            continue;
        // The columns of the table, in the forms it keeps them.
        const QVariantMap row{
            {QStringLiteral("uid"), uid},
            {QStringLiteral("bkid"), bkid},
            {QStringLiteral("kbiid"),
             VokSqlUtil::valueText(server.value(QStringLiteral("kbiid")), QStringLiteral("kbiid"), table)},
            {QStringLiteral("ts"),
             VokSqlUtil::valueText(server.value(QStringLiteral("ts")), QStringLiteral("ts"), table).toUInt()},
            {QStringLiteral("reading"), server.value(QStringLiteral("reading")).toInt()},
            {QStringLiteral("del"),
             VokSqlUtil::valueText(server.value(QStringLiteral("del")), QStringLiteral("del"), table).toInt()}};
        const VokSqlCondition condition(QStringLiteral("uid = ? and bkid = ?"), {uid, bkid});
        // The row carries no id or sync, since mergeServerRow() drops the one and sets the other.
        // Only a negative result is an error; 0 means that a newer local row was kept.
        if (VokUploadedRows::mergeServerRow(table, row, condition, keep, db) < 0)
            ++errors;
    }
    if (errors > 0)
        qWarning().noquote() << "VokUsedBook::updateFromServer errorNum = " << errors << ", total =" << list.size();
    return errors;
}
