#include "vokkalvo.h"

#include <QMutex>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "apppref.h"
#include "vokdatabase.h"
#include "voksqlutil.h"
#include "vokdatasingleton.h"

namespace {
VokKalvo* g_instance = nullptr;
QMutex g_instanceMutex;
}

VokKalvo* VokKalvo::instance()
{
    QMutexLocker lock(&g_instanceMutex);
    if (!g_instance)
        g_instance = vokMainThreadObject(new VokKalvo);
    return g_instance;
}

void VokKalvo::destroyInstance()
{
    QMutexLocker lock(&g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
}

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

QStringList VokKalvo::kbiids()
{
    return loaded().kbiids;
}

QString VokKalvo::defaultBookId()
{
    const QVariant value = loaded().jsondata.value(QStringLiteral("def_bkid"));
    return VokSqlUtil::valueText(value, QStringLiteral("def_bkid"), QStringLiteral("kalvo"));
}
