#include "vokuserinfos.h"

#include <QDebug>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "vokdatabase.h"
#include "vokdatasingleton.h"

namespace {
VokUserinfos* g_instance = nullptr;
QMutex g_instanceMutex;
} // namespace

VokUserinfos* VokUserinfos::instance()
{
    QMutexLocker lock(&g_instanceMutex);
    if (!g_instance)
        g_instance = vokMainThreadObject(new VokUserinfos);
    return g_instance;
}

void VokUserinfos::destroyInstance()
{
    QMutexLocker lock(&g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
}

int VokUserinfos::genderById(const QString& uid)
{
    QSqlDatabase db = VokDatabase::instance()->connection();
    if (!db.isOpen())
        return 0;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT gender from userinfos where uid = ?"));
    query.addBindValue(uid);
    if (!query.exec()) {
        qWarning() << "VokUserinfo::genderById:" << query.lastQuery() << "," << query.lastError();
        return 0;
    }
    return query.next() ? query.value(0).toInt() : 0;
}
