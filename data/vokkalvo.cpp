/*
 * Keeps one row of table kalvo in memory and hands out copies of it. The getters go through
 * loaded(), which queries the database only while the record's id is 0. The mutex guards just the
 * record, not the query, so a slow read does not block threads that copy it. update() writes to
 * the table without touching the record; forget() resets it so that the next getter reads the new
 * row.
 */
#include "vokkalvo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "apppref.h"
#include "vokdatabase.h"
#include "voksqlutil.h"

// The record is built in a local variable and stored under the lock in one step, so no reader sees
// it half filled. If the database is closed or has no row, the old record stays.
void VokKalvo::load()
{
    QSqlDatabase db = VokDatabase::instance()->connection(QStringLiteral("core"));
    if (!db.isOpen())
        return;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT id, name, kbiid, app_key, bkid, bookapp_id, version, kbiids, jsondata "
                                 "FROM kalvo WHERE vok_id=?"));
    query.addBindValue(AppPref::instance()->clientId());
    if (!query.exec() || !query.next())
        return;
    VokKalvoApp app;
    app.id = query.value(0).toInt();
    app.name = query.value(1).toString();
    app.kbiid = query.value(2).toInt();
    app.app_key = query.value(3).toString();
    app.bkid = query.value(4).toString();
    app.bookapp_id = query.value(5).toString();
    app.version = query.value(6).toInt();
    app.kbiids = query.value(7).toString().split(',', Qt::SkipEmptyParts);
    // A row without a list still names its single kbase: kbiid 7 gives the list "7".
    if (app.kbiids.isEmpty() && app.kbiid != 0)
        app.kbiids << QString::number(app.kbiid);
    const QJsonDocument json = QJsonDocument::fromJson(query.value(8).toString().toUtf8());
    if (json.isObject())
        app.jsondata = json.object().toVariantMap();
    QMutexLocker lock(&m_mutex);
    m_record = app;
}

VokKalvoApp VokKalvo::loaded()
{
    {
        // This lock must end before load(), which takes the same non-recursive mutex. Two threads
        // may therefore both load; each stores a complete record.
        QMutexLocker lock(&m_mutex);
        if (m_record.id != 0)
            return m_record;
    }
    load();
    QMutexLocker lock(&m_mutex);
    return m_record;
}

VokKalvoApp VokKalvo::record()
{
    return loaded();
}

int VokKalvo::kbiid()
{
    return loaded().kbiid;
}

QString VokKalvo::bookappId()
{
    return loaded().bookapp_id;
}

QVariant VokKalvo::jsonValue(const QString& key)
{
    return loaded().jsondata.value(key);
}

QStringList VokKalvo::kbiids()
{
    return loaded().kbiids;
}

QString VokKalvo::defaultBookId()
{
    return VokSqlUtil::valueText(jsonValue(QStringLiteral("def_bkid")), QStringLiteral("def_bkid"),
                                 QStringLiteral("kalvo"));
}

namespace {
// The row's JSON data as the server sent it: a map, or JSON text.
QVariantMap jsonData(const QVariant& value)
{
    if (value.type() == QVariant::String) {
        const QJsonDocument json = QJsonDocument::fromJson(value.toString().toUtf8());
        return json.isObject() ? json.object().toVariantMap() : QVariantMap();
    }
    return value.toMap();
}
} // namespace

// An empty record has id 0, the value by which loaded() knows that it must query.
void VokKalvo::forget()
{
    QMutexLocker lock(&m_mutex);
    m_record = VokKalvoApp();
}

int VokKalvo::update(const QVariant& rows)
{
    const QSqlDatabase core = VokDatabase::instance()->connection(QStringLiteral("core"));
    const QString defBookKey = QStringLiteral("def_bkid");
    int written = 0;
    for (const QVariant& element : rows.toList()) {
        QVariantMap row = element.toMap();
        QVariantMap json = jsonData(row.value(QStringLiteral("jsondata")));
        // The default book is stored as plain text, whatever form the server used.
        if (json.contains(defBookKey))
            json.insert(defBookKey, VokSqlUtil::valueText(json.value(defBookKey), defBookKey, QStringLiteral("kalvo")));
        row.insert(QStringLiteral("jsondata"),
                   QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(json)).toJson(QJsonDocument::Compact)));
        // Only rows for which updateRow() returns 0 count as written; a failed row does not stop
        // the rest.
        if (VokSqlUtil::updateRow(QStringLiteral("kalvo"), row, VokSqlCondition(), core) == 0)
            ++written;
    }
    return written;
}
