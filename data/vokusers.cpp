#include "vokusers.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace {
VokUsers* g_instance = nullptr;
}

VokUsers* VokUsers::instance()
{
    if (!g_instance)
        g_instance = new VokUsers;
    return g_instance;
}

void VokUsers::destroyInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

QString VokUsers::columnById(const char* column, const QString& uid) const
{
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    if (!db.isOpen())
        return QString();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT %1 from users where users._id = ?").arg(QLatin1String(column)));
    query.addBindValue(uid);
    if (!query.exec() || !query.next())
        return QString();
    return query.value(0).toString();
}

QString VokUsers::nameById(const QString& uid) const
{
    return columnById("username", uid);
}

QString VokUsers::emailById(const QString& uid) const
{
    return columnById("email", uid);
}
