#include "vokkalvo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "apppref.h"

namespace {
VokKalvo* g_instance = nullptr;
}

VokKalvo* VokKalvo::instance()
{
    if (!g_instance)
        g_instance = new VokKalvo;
    return g_instance;
}

void VokKalvo::destroyInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

QString VokKalvo::defaultBookId()
{
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("core"), false);
    if (!db.isOpen())
        return QString();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT jsondata FROM kalvo WHERE vok_id = ?"));
    query.addBindValue(AppPref::instance()->clientId());
    if (!query.exec() || !query.next())
        return QString();
    const QJsonObject data = QJsonDocument::fromJson(query.value(0).toString().toUtf8()).object();
    return data.value(QStringLiteral("def_bkid")).toString();
}
