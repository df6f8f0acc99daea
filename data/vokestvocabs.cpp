#include "vokestvocabs.h"

#include <algorithm>

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

#include "apppref.h"
#include "vokdatabase.h"
#include "vokdatautils.h"
#include "voksqlutil.h"

namespace {
const QString Table = QStringLiteral("estvocabs");

QString currentUser()
{
    return AppPref::instance()->currentUserId();
}

void logFailure(const char* where, const QSqlQuery& query)
{
    qWarning().noquote() << where << query.lastQuery() << query.lastError().text();
}
} // namespace

bool VokEstvocabs::saveHistory(int kbiid, int finish, int quantity, uint elapsed)
{
    // The local id is taken inside the insert, so a sync job writing the
    // table on its own connection never hands out the same id.
    QSqlQuery query(VokDatabase::instance()->connection());
    query.prepare(QStringLiteral("insert into estvocabs (id, uid, kbiid, finish, quantity, elapsed, sync, ts) "
                                 "select ifnull(max(id), 0) + 1, ?, ?, ?, ?, ?, 0, ? from estvocabs"));
    query.addBindValue(currentUser());
    query.addBindValue(kbiid);
    query.addBindValue(finish);
    query.addBindValue(quantity);
    query.addBindValue(elapsed);
    query.addBindValue(vokutils::serverNowSecs());
    if (!query.exec()) {
        logFailure("VokEstvocabs::saveHistory ", query);
        return false;
    }
    return true;
}

QByteArray VokEstvocabs::dataForSync(const QString& uid)
{
    return VokSqlUtil::queryToJson(QStringLiteral("select * from estvocabs where uid = ? and sync != 1"),
                                   VokDatabase::instance()->connection(), {uid});
}

int VokEstvocabs::update(const QVariant& rows)
{
    const QVariantList list = rows.toList();
    // Only a reply that brings rows can stand in for the uploaded ones.
    if (list.isEmpty())
        return 0;
    VokDatabase* database = VokDatabase::instance();
    const QSqlDatabase db = database->connection();
    // One batch: the uploaded rows go only when every server copy is written,
    // so a failed write leaves them for the next sync.
    if (!database->transaction()) {
        qWarning().noquote() << "VokEstvocabs::update could not begin a transaction";
        return list.size();
    }
    int errors = removeUnsynced() ? 0 : 1;
    for (const QVariant& element : list) {
        QVariantMap row = element.toMap();
        // A uid that is not the server's id map matches no user's row.
        const QString uid = vokutils::variantMapToString(row.value(QStringLiteral("uid")));
        const int kbiid = row.value(QStringLiteral("kbiid")).toInt();
        const uint ts = VokSqlUtil::valueText(row.value(QStringLiteral("ts")), QStringLiteral("ts"), Table).toUInt();
        row.insert(QStringLiteral("sync"), 1);
        const VokSqlCondition condition(QStringLiteral("uid=? and kbiid=? and ts = ?"), {uid, kbiid, ts});
        if (VokSqlUtil::updateRow(Table, row, condition, db) < 0)
            ++errors;
    }
    if (errors == 0 && database->commit())
        return 0;
    database->rollback();
    qWarning().noquote() << "VokEstvocabs::update errorNum = " << errors << ", total =" << list.size()
                         << "; the table is left as it was";
    return std::max(errors, 1);
}

bool VokEstvocabs::removeUnsynced()
{
    QSqlQuery query(VokDatabase::instance()->connection());
    query.prepare(QStringLiteral("delete from estvocabs where uid = ? and sync = 0"));
    query.addBindValue(currentUser());
    if (query.exec())
        return true;
    logFailure("VokEstvocabs::removeUnsynced failed, ", query);
    return false;
}

QVector<VokEstvocabs::History> VokEstvocabs::histories(int kbiid, int limit)
{
    QVector<History> list;
    QSqlQuery query(VokDatabase::instance()->connection());
    query.prepare(QStringLiteral("select ts, quantity from estvocabs where uid = ? and kbiid = ? "
                                 "order by ts desc limit ?"));
    query.addBindValue(currentUser());
    query.addBindValue(kbiid);
    query.addBindValue(limit);
    if (!query.exec()) {
        logFailure("VokEstvocabs::histories failed, ", query);
        return list;
    }
    while (query.next())
        list.append(History(query.value(0).toUInt(), query.value(1).toInt()));
    return list;
}
