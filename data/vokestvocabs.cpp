/*
 * Stores estimate results in estvocabs and carries them through a sync round: saveHistory inserts
 * a row with sync 0, dataForSync picks the rows whose sync is not 1, and update merges the
 * server's answer as one transaction. update needs the record of what was sent, so it belongs
 * after the upload for the same uid. saveHistory and histories take the user from AppPref, while
 * the two sync methods are given one.
 */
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
// Used by update only; the SQL strings spell the table name out themselves, so a rename must touch
// both.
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
    // max(id) is NULL in an empty table and ifnull makes it 0, so the first row gets id 1; after a
    // highest id of 7 the next is 8. The maximum runs over the rows of all users, not just this
    // one's.
    query.prepare(QStringLiteral("insert into estvocabs (id, uid, kbiid, finish, quantity, elapsed, sync, ts) "
                                 "select ifnull(max(id), 0) + 1, ?, ?, ?, ?, ?, 0, ? from estvocabs"));
    // Values bind by position and must follow the column list; id and sync come from the select
    // itself and take no value.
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

int VokEstvocabs::update(const QVariant& rows, const QString& uid, const VokUploadedRows& sent)
{
    const QVariantList list = rows.toList();
    if (list.isEmpty())
        return 0;
    VokDatabase* database = VokDatabase::instance();
    const QSqlDatabase db = database->connection();
    // One batch: a failed write leaves every row as it was.
    if (!database->transaction()) {
        qWarning().noquote() << "VokEstvocabs::update could not begin a transaction";
        // No row was tried, so the whole list counts as unwritten.
        return list.size();
    }
    // Taken before the first merge, so the loop's own writes cannot influence which local rows are
    // kept.
    const QSet<int> keep = sent.changedSince(Table, uid, db);
    int errors = 0;
    for (const QVariant& element : list) {
        QVariantMap row = element.toMap();
        const int kbiid =
            VokSqlUtil::valueText(row.value(QStringLiteral("kbiid")), QStringLiteral("kbiid"), Table).toInt();
        const uint ts = VokSqlUtil::valueText(row.value(QStringLiteral("ts")), QStringLiteral("ts"), Table).toUInt();
        row.insert(QStringLiteral("uid"), uid);
        const VokSqlCondition condition(QStringLiteral("uid = ? and kbiid = ? and ts = ?"), {uid, kbiid, ts});
        if (VokUploadedRows::mergeServerRow(Table, row, condition, keep, db) < 0)
            ++errors;
    }
    // The commit is tried only when no row failed; if it fails itself, control falls through to
    // the rollback with errors still 0.
    if (errors == 0 && database->commit())
        return 0;
    database->rollback();
    qWarning().noquote() << "VokEstvocabs::update errorNum = " << errors << ", total =" << list.size()
                         << "; the table is left as it was";
    // Since 0 means success to the caller, a failed commit with no failed row returns 1; three
    // failed rows return 3.
    return std::max(errors, 1);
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
