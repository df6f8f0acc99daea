/*
 * Keeps exam results in the exams table: saveHistory adds a row, histories reads them back by
 * book, and dataForSync and update are the upload and answer halves of a sync. Unlike the
 * estimates in estvocabs, update begins no transaction, so the rows that succeed stay written when
 * another fails. Its sent argument links the two halves by telling which local rows the merge must
 * leave alone.
 */
#include "vokexams.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

#include "apppref.h"
#include "vokdatabase.h"
#include "vokdatautils.h"
#include "voksqlutil.h"

namespace {
QString currentUser()
{
    return AppPref::instance()->currentUserId();
}
} // namespace

int VokExams::saveHistory(int kbiid, const QString& bkid, int count, int score, uint elapsed)
{
    // The new local id is taken inside the insert, so a sync job writing the
    // same table on its own connection never hands out the same id.
    QSqlQuery query(VokDatabase::instance()->connection());
    // sync is not named here and gets the column's default; dataForSync finds the new row only if
    // that is neither 1 nor NULL, because a comparison with NULL is not true in SQL.
    query.prepare(QStringLiteral("insert into exams (id, uid, kbiid, bkid, count, score, elapsed, ts) "
                                 "select ifnull(max(id), 0) + 1, ?, ?, ?, ?, ?, ?, ? from exams"));
    query.addBindValue(currentUser());
    query.addBindValue(kbiid);
    query.addBindValue(bkid);
    query.addBindValue(count);
    query.addBindValue(score);
    query.addBindValue(elapsed);
    query.addBindValue(vokutils::serverNowSecs());
    if (!query.exec()) {
        qWarning().noquote() << "VokExams::saveHistory " << query.lastQuery() << query.lastError().text();
        return -2;
    }
    return 0;
}

QVector<VokExams::History> VokExams::histories(const QString& bkid, int limit)
{
    QVector<History> list;
    QSqlQuery query(VokDatabase::instance()->connection());
    // Sorting before the limit drops the oldest exams: of 12 exams with a limit of 10, the two
    // earliest are left out.
    query.prepare(QStringLiteral("select ts, score from exams where uid = ? and bkid = ? order by ts desc limit ?"));
    query.addBindValue(currentUser());
    query.addBindValue(bkid);
    query.addBindValue(limit);
    if (!query.exec()) {
        qWarning().noquote() << "VokExams::histories failed, " << query.lastQuery() << query.lastError().text();
        return list;
    }
    while (query.next())
        list.append(History(query.value(0).toUInt(), query.value(1).toInt()));
    return list;
}

QByteArray VokExams::dataForSync(const QString& uid)
{
    return VokSqlUtil::queryToJson(QStringLiteral("select * from exams where uid = ? and sync != 1"),
                                   VokDatabase::instance()->connection(), {uid});
}

int VokExams::update(const QVariant& rows, const QString& uid, const VokUploadedRows& sent)
{
    const QString table = QStringLiteral("exams");
    const QVariantList list = rows.toList();
    const QSqlDatabase db = VokDatabase::instance()->connection();
    // An empty answer merges nothing, so the look-up is skipped.
    const QSet<int> keep = list.isEmpty() ? QSet<int>() : sent.changedSince(table, uid, db);
    int errors = 0;
    for (const QVariant& element : list) {
        QVariantMap row = element.toMap();
        const QString bkid = VokSqlUtil::valueText(row.value(QStringLiteral("bkid")), QStringLiteral("bkid"), table);
        const uint ts = VokSqlUtil::valueText(row.value(QStringLiteral("ts")), QStringLiteral("ts"), table).toUInt();
        // Overrides any uid in the server's row, so that the stored row and the condition below
        // name the same user.
        row.insert(QStringLiteral("uid"), uid);
        // The local id is numbered on this device and cannot identify an exam elsewhere, so book
        // and time do: exams of one book at ts 100 and 200 stay two rows.
        const VokSqlCondition condition(QStringLiteral("uid = ? and bkid = ? and ts = ?"), {uid, bkid, ts});
        if (VokUploadedRows::mergeServerRow(table, row, condition, keep, db) < 0)
            ++errors;
    }
    if (errors > 0)
        qWarning().noquote() << "VokExams::update errorNum = " << errors << ", total =" << list.size();
    return errors;
}
