#include "vokusercurrentbook.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "vokdatabase.h"
#include "vokdatautils.h"
#include "voksqlutil.h"

bool VokUserCurrentBook::setCurrentBook(const QString& uid, const QString& bookId)
{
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

QString VokUserCurrentBook::load(const QString& uid)
{
    return QString::fromUtf8(
        VokSqlUtil::queryToJson(QStringLiteral("select * from current_books where uid = ? and sync != 1"),
                                VokDatabase::instance()->connection(), {uid}));
}

bool VokUserCurrentBook::save(const QVariantMap& serverRow)
{
    QVariantMap row = serverRow;
    const QString uid = VokSqlUtil::valueText(row.value(QStringLiteral("uid")), QStringLiteral("uid"),
                                              QStringLiteral("current_books"));
    if (uid.isEmpty())
        return false;
    row.insert(QStringLiteral("sync"), 1);
    QString condition = QStringLiteral("uid = ?");
    QVariantList values{uid};
    if (row.contains(QStringLiteral("vokid"))) {
        condition += QLatin1String(" and vokid = ?");
        values << VokSqlUtil::valueText(row.value(QStringLiteral("vokid")), QStringLiteral("vokid"),
                                        QStringLiteral("current_books"));
    }
    return VokSqlUtil::updateRow(QStringLiteral("current_books"), row, VokSqlCondition(condition, values)) == 0;
}
