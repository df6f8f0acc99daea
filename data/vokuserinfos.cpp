/*
 * Looks up one user's gender in the user database; a closed database, a failed query, a missing
 * row and a stored NULL all give 0.
 */
#include "vokuserinfos.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "vokdatabase.h"

int VokUserinfos::genderById(const QString& uid)
{
    QSqlDatabase db = VokDatabase::instance()->connection();
    if (!db.isOpen())
        return 0;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT gender from userinfos where uid = ?"));
    query.addBindValue(uid);
    if (!query.exec()) {
        qWarning() << "VokUserinfo::genderById:" << query.lastQuery() << "," << query.lastError();
        return 0;
    }
    return query.next() ? query.value(0).toInt() : 0;
}
