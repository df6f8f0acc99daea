#include "vokdbprefs.h"

#include <QMutex>

#include <QSqlQuery>
#include <QVariant>

#include "vokdatabase.h"
#include "vokdatasingleton.h"

namespace {
VokDbPrefs* g_instance = nullptr;
QMutex g_instanceMutex;
}

VokDbPrefs* VokDbPrefs::instance()
{
    QMutexLocker lock(&g_instanceMutex);
    if (!g_instance)
        g_instance = vokMainThreadObject(new VokDbPrefs);
    return g_instance;
}

void VokDbPrefs::destroyInstance()
{
    QMutexLocker lock(&g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
}

QString VokDbPrefs::value(const QString& key)
{
    QSqlDatabase db = VokDatabase::instance()->connection();
    if (!db.isOpen())
        return QString();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select val from prefs where key = ?"));
    query.addBindValue(key);
    if (!query.exec() || !query.next())
        return QString();
    return query.value(0).toString();
}
