/*
 * Compares the rows an upload carried with the unsynced rows now in the table, and writes server
 * rows around those that differ. changedSince() yields the local ids to protect, and
 * mergeServerRow() takes that set as keep. An id of -1 in it stands for an unreadable table and
 * blocks every write.
 */
#include "vokuploadedrows.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>

#include "voksqlutil.h"

namespace {
QHash<int, QJsonObject> rowsById(const QByteArray& json)
{
    QHash<int, QJsonObject> rows;
    const QJsonArray list = QJsonDocument::fromJson(json).array();
    for (const QJsonValue& element : list) {
        const QJsonObject row = element.toObject();
        // Going through QVariant accepts an id given as a number or as numeric text; JSON that is
        // no array leaves the hash empty.
        rows.insert(row.value(QStringLiteral("id")).toVariant().toInt(), row);
    }
    return rows;
}
} // namespace

VokUploadedRows::VokUploadedRows(const QByteArray& json)
    : m_rows(rowsById(json))
{ }

QSet<int> VokUploadedRows::changedSince(const QString& table, const QString& uid, const QSqlDatabase& db) const
{
    const QString name = VokSqlUtil::quotedTable(table, db);
    if (name.isEmpty())
        return {-1};
    QSqlQuery check(db);
    check.prepare(QStringLiteral("select count(*) from %1 where uid = ? and sync != 1").arg(name));
    check.addBindValue(uid);
    if (!check.exec() || !check.next()) {
        qWarning() << "VokUploadedRows: the unsynced rows of" << table << "cannot be read" << check.lastError().text();
        return {-1};
    }
    QSet<int> changed;
    if (check.value(0).toInt() == 0)
        return changed;
    const QByteArray json =
        VokSqlUtil::queryToJson(QStringLiteral("select * from %1 where uid = ? and sync != 1").arg(name), db, {uid});
    // The count above found rows, so empty JSON here means a failed read, not an empty table.
    if (json.isEmpty())
        return {-1};
    const QHash<int, QJsonObject> now = rowsById(json);
    for (auto it = now.constBegin(); it != now.constEnd(); ++it) {
        // A row that was not sent compares with an empty object and so counts as changed. With
        // rows 4 and 7 sent, 7 edited since and 9 new, the result is 7 and 9.
        if (m_rows.value(it.key()) != it.value())
            changed.insert(it.key());
    }
    return changed;
}

int VokUploadedRows::mergeServerRow(const QString& table, QVariantMap row, const VokSqlCondition& condition,
                                    const QSet<int>& keep, const QSqlDatabase& db)
{
    if (keep.contains(-1))
        return 0;
    const QString name = VokSqlUtil::quotedTable(table, db);
    if (name.isEmpty())
        return -1;
    if (!keep.isEmpty()) {
        QSqlQuery lookup(db);
        lookup.prepare(QStringLiteral("select id from %1 where %2").arg(name, condition.text()));
        for (const QVariant& value : condition.values())
            lookup.addBindValue(value);
        if (!lookup.exec()) {
            qWarning() << "VokUploadedRows: look-up in" << table << lookup.lastError().text();
            return -1;
        }
        // One protected match is enough to leave the whole server row unwritten.
        while (lookup.next()) {
            if (keep.contains(lookup.value(0).toInt()))
                return 0;
        }
    }
    // The local id stays the program's own.
    row.remove(QStringLiteral("id"));
    row.insert(QStringLiteral("sync"), 1);
    return VokSqlUtil::updateRow(table, row, condition, db) < 0 ? -1 : 1;
}
