/*
 * Keeps string preferences as rows of one table, reading and writing them over the connection
 * VokDatabase hands out at the time of each call. Writes go through setValue(), which makes the
 * table if needed, looks up the old row and then updates or inserts; setValues() runs it once per
 * pair inside one transaction. Reads do not create the table, so before the first write a lookup
 * simply fails, is logged and gives an empty result. Watched keys are announced from setValue(),
 * so batch writes reach listeners by the same path.
 */
#include "vokdbprefs.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "vokdatabase.h"
#include "voksqlcondition.h"

namespace {
// lastQuery() returns the text with its placeholders, not the values bound to them.
void logFailure(const char* what, const QSqlQuery& query)
{
    qWarning() << what << query.lastError() << "," << query.lastQuery();
}
} // namespace

VokDbPrefs::VokDbPrefs() : m_watched{QStringLiteral("avatar")} {}

bool VokDbPrefs::createTable()
{
    QSqlDatabase db = VokDatabase::instance()->connection();
    if (!db.isOpen())
        return false;
    QSqlQuery query(db);
    // Indexes carry their table's name in tbl_name too, so the count may exceed 1; the test is for
    // non-zero. If this lookup fails, the create below is still tried and decides the result.
    if (query.exec(QStringLiteral("select count(*) from sqlite_master where tbl_name='prefs'")) && query.next()
        && query.value(0).toInt() != 0)
        return true;
    QSqlQuery create(db);
    if (create.exec(QStringLiteral(
            "create table prefs(key varchar(64) NOT NULL PRIMARY KEY, val TEXT DEFAULT NULL, sync TINYINT DEFAULT 1)")))
        return true;
    logFailure("VokDbPrefs::createTable", create);
    return false;
}

QString VokDbPrefs::value(const QString& key)
{
    QSqlDatabase db = VokDatabase::instance()->connection();
    if (!db.isOpen())
        return QString();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select val from prefs where key = ?"));
    query.addBindValue(key);
    if (!query.exec()) {
        logFailure("VokDbPrefs::value", query);
        return QString();
    }
    return query.next() ? query.value(0).toString() : QString();
}

bool VokDbPrefs::setValue(const QString& key, const QString& value, int sync)
{
    if (!createTable())
        return false;
    QSqlDatabase db = VokDatabase::instance()->connection();
    QSqlQuery select(db);
    select.prepare(QStringLiteral("select val from prefs where key = ?"));
    select.addBindValue(key);
    if (!select.exec()) {
        logFailure("VokDbPrefs::setValue", select);
        return false;
    }
    const bool exists = select.next();
    // Compared while the select is still on its row, since finish() discards it. A stored NULL
    // reads as an empty string, so writing "" over it counts as unchanged.
    const bool changed = !exists || select.value(0).toString() != value;
    select.finish();
    QSqlQuery write(db);
    // An unchanged value is written too: the sync flag always follows the
    // latest writer.
    if (exists) {
        write.prepare(QStringLiteral("update prefs set val = ?, sync = ? where key = ?"));
        write.addBindValue(value);
        write.addBindValue(sync);
        write.addBindValue(key);
    } else {
        write.prepare(QStringLiteral("insert into prefs(key, val, sync) values(?, ?, ?)"));
        write.addBindValue(key);
        write.addBindValue(value);
        write.addBindValue(sync);
    }
    if (!write.exec()) {
        logFailure("VokDbPrefs::setValue", write);
        return false;
    }
    if (changed && m_watched.contains(key))
        emit valueChanged(key, value);
    return true;
}

bool VokDbPrefs::setValues(const QMap<QString, QString>& values, int sync)
{
    // The table is made before the transaction: DDL inside it would only be
    // undone with a failed key.
    if (!createTable())
        return false;
    VokDatabase* database = VokDatabase::instance();
    if (!database->transaction())
        return false;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        // Any non-zero sync is stored as 1 here, whereas setValue() stores the number it is given.
        if (!setValue(it.key(), it.value(), sync ? 1 : 0)) {
            database->rollback();
            return false;
        }
    }
    if (database->commit())
        return true;
    qWarning() << "VokDbPrefs::setValues: commit failed";
    database->rollback();
    return false;
}

QMap<QString, QString> VokDbPrefs::values(const QStringList& keys, int* allSynced)
{
    QMap<QString, QString> result;
    if (keys.isEmpty())
        return result;
    // Set before the database is touched, so a closed connection or a failed query returns an
    // empty map with 1 here. Keys without a row do not alter it either.
    if (allSynced)
        *allSynced = 1;
    QSqlDatabase db = VokDatabase::instance()->connection();
    if (!db.isOpen())
        return result;
    QVariantList bound;
    for (const QString& key : keys)
        bound << key;
    const VokSqlCondition in = VokSqlCondition::in(QStringLiteral("key"), bound);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select key, val, sync from prefs where %1").arg(in.text()));
    // The placeholders are positional, so the values are bound in the order the condition lists
    // them.
    for (const QVariant& value : in.values())
        query.addBindValue(value);
    if (!query.exec()) {
        logFailure("VokDbPrefs::values", query);
        return result;
    }
    while (query.next()) {
        const QString key = query.value(0).toString();
        if (key.isEmpty())
            continue;
        result.insert(key, query.value(1).toString());
        // Once 0 it stays 0: rows flagged 1, 0, 1 give 1, then 0, and the third is not looked at.
        if (allSynced && *allSynced != 0)
            *allSynced = query.value(2).toInt();
    }
    return result;
}
