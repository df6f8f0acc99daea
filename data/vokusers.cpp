#include "vokusers.h"

#include <QMutex>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "apppref.h"
#include "vokdatabase.h"
#include "vokdatasingleton.h"

namespace {
VokUsers* g_instance = nullptr;
QMutex g_instanceMutex;
}

VokUsers* VokUsers::instance()
{
    QMutexLocker lock(&g_instanceMutex);
    if (!g_instance)
        g_instance = vokMainThreadObject(new VokUsers);
    return g_instance;
}

void VokUsers::destroyInstance()
{
    QMutexLocker lock(&g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
}

QString VokUsers::columnById(const char* column, const QString& uid) const
{
    QSqlDatabase db = VokDatabase::instance()->connection();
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

VokUser VokUsers::localUser(const QString& uid) const
{
    VokUser user;
    QSqlDatabase db = VokDatabase::instance()->connection();
    if (!db.isOpen() || uid.isEmpty())
        return user;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT username, email, grpid, vip, notebkid from users where _id = ? LIMIT 1"));
    query.addBindValue(uid);
    if (!query.exec() || !query.next())
        return user;
    user.username = query.value(0).toString();
    user.email = query.value(1).toString();
    user.grpid = query.value(2).toInt();
    user.vip = query.value(3).toInt();
    user.notebkid = query.value(4).toString();
    QSqlQuery group(VokDatabase::instance()->connection(QStringLiteral("core")));
    group.prepare(QStringLiteral("SELECT name from groups where grpid = ? LIMIT 1"));
    group.addBindValue(user.grpid);
    if (group.exec() && group.next())
        user.groupName = group.value(0).toString();
    return user;
}

QString VokUsers::currentNotebookId() const
{
    const QString uid = AppPref::instance()->currentUserId();
    if (uid.isEmpty())
        return QString();
    return columnById("notebkid", uid);
}

QVariantMap VokUsers::currentUserRow() const
{
    QVariantMap row;
    QSqlDatabase db = VokDatabase::instance()->connection();
    const QString uid = AppPref::instance()->currentUserId();
    if (!db.isOpen() || uid.isEmpty())
        return row;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select * from users where _id = ?"));
    query.addBindValue(uid);
    if (!query.exec() || !query.next())
        return row;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        row.insert(record.fieldName(i), record.value(i));
    return row;
}
