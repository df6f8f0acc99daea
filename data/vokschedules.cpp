/*
 * Reads a user's rows of the schedules table and replaces them with a server's list. schedules()
 * runs the query and scheduleOf() searches its result; saveFromServer() swaps the whole set in one
 * transaction, with removeLocal() doing the delete. Failures are logged and returned as false, or
 * as an empty list from schedules(), which a user without rows gets as well.
 */
#include "vokschedules.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantMap>

#include "apppref.h"
#include "vokdatabase.h"
#include "voksqlutil.h"

std::vector<VokSchedule> VokSchedules::schedules()
{
    std::vector<VokSchedule> rows;
    QSqlQuery query(VokDatabase::instance()->connection());
    // Rows whose count and time are both 0 are left out here, so scheduleOf() does not find them
    // either.
    query.prepare(QStringLiteral("select kbiid, bkid, count, time from schedules where uid = ? and (count > 0 or "
                                 "time > 0) order by id"));
    query.addBindValue(AppPref::instance()->currentUserId());
    if (!query.exec()) {
        qWarning() << "VokSchedules::schedules" << query.lastError().text();
        return rows;
    }
    while (query.next()) {
        VokSchedule schedule;
        schedule.kbiid = query.value(0).toInt();
        schedule.bkid = query.value(1).toString();
        schedule.count = query.value(2).toInt();
        schedule.time = query.value(3).toDouble();
        rows.push_back(schedule);
    }
    return rows;
}

VokSchedule VokSchedules::scheduleOf(int kbiid)
{
    // Runs the query anew on each call. If two rows have the same kbiid, the one with the lower id
    // is returned, because the list is ordered by id.
    for (const VokSchedule& schedule : schedules()) {
        if (schedule.kbiid == kbiid)
            return schedule;
    }
    return VokSchedule();
}

bool VokSchedules::removeLocal(const QString& uid)
{
    QSqlQuery query(VokDatabase::instance()->connection());
    query.prepare(QStringLiteral("delete from schedules where uid = ?"));
    // An empty uid stands for the current user, not for all users.
    query.addBindValue(uid.isEmpty() ? AppPref::instance()->currentUserId() : uid);
    if (!query.exec()) {
        qWarning() << "VokSchedules::removeLocal failed, " << query.lastError().text();
        return false;
    }
    return true;
}

bool VokSchedules::saveFromServer(const QVariant& rows, const QString& owner)
{
    const QString uid = owner.isEmpty() ? AppPref::instance()->currentUserId() : owner;
    if (uid.isEmpty())
        return false;
    // Every row with the same columns, so that they go in as one statement,
    // and owned by the current user whatever the server wrote.
    QVariantList owned;
    // An element that is no map is skipped. An empty list still reaches the delete below.
    for (const QVariant& element : rows.toList()) {
        if (element.type() != QVariant::Map)
            continue;
        const QVariantMap row = element.toMap();
        // A count or time that is missing or no number becomes 0; a row with both at 0 is stored,
        // but schedules() does not return it.
        owned << QVariantMap{{QStringLiteral("uid"), uid},
                             {QStringLiteral("kbiid"), row.value(QStringLiteral("kbiid")).toInt()},
                             {QStringLiteral("bkid"), VokSqlUtil::valueText(row.value(QStringLiteral("bkid")),
                                                                           QStringLiteral("bkid"),
                                                                           QStringLiteral("schedules"))},
                             {QStringLiteral("count"), row.value(QStringLiteral("count")).toInt()},
                             {QStringLiteral("time"), row.value(QStringLiteral("time")).toDouble()}};
    }
    // One savepoint (or transaction) around the delete and the inserts: a row
    // that cannot be written brings the old plans back.
    VokDatabase* database = VokDatabase::instance();
    if (!database->transaction()) {
        qWarning() << "VokSchedules::saveFromServer no transaction";
        return false;
    }
    // The delete has to come first, or it would remove the new rows too; if it fails, the inserts
    // are not tried.
    const bool written = removeLocal(uid) && VokSqlUtil::insertRows(QStringLiteral("schedules"), owned) == 0;
    if (written && database->commit())
        return true;
    // Reached after a failed commit as well as after a failed delete or insert.
    database->rollback();
    qWarning() << "VokSchedules::saveFromServer the old schedules are kept";
    return false;
}
