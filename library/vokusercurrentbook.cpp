/*
 * Stores which book a user has open as current, one row per user, by trying an update first and
 * inserting only when no row was there to change. Both writes stamp the server time and set sync
 * to 0.
 */
#include "vokusercurrentbook.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "vokdatautils.h"

bool VokUserCurrentBook::setCurrentBook(const QString& uid, const QString& bookId)
{
    // The false keeps this call from opening a closed connection; the write then just fails.
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    if (!db.isOpen() || uid.isEmpty())
        return false;
    const uint now = vokutils::serverNowSecs();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("UPDATE current_books SET bkid = ?, ts = ?, sync = 0 WHERE uid = ?"));
    query.addBindValue(bookId);
    query.addBindValue(now);
    query.addBindValue(uid);
    if (!query.exec()) {
        qWarning() << "VokUserCurrentBook::setCurrentBook" << query.lastError().text();
        return false;
    }
    if (query.numRowsAffected() > 0)
        return true;
    // The new id is one above the highest; in an empty table max(id) is null and the id becomes 1.
    query.prepare(QStringLiteral("INSERT INTO current_books (id, uid, bkid, ts, sync) "
                                 "SELECT ifnull(max(id), 0) + 1, ?, ?, ?, 0 FROM current_books"));
    query.addBindValue(uid);
    query.addBindValue(bookId);
    query.addBindValue(now);
    if (!query.exec()) {
        qWarning() << "VokUserCurrentBook::setCurrentBook" << query.lastError().text();
        return false;
    }
    return true;
}
