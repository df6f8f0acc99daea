#include "vokdbprefs.h"

#include <QSqlQuery>
#include <QVariant>

#include "vokdatabase.h"

namespace {
VokDbPrefs* g_instance = nullptr;
}

VokDbPrefs* VokDbPrefs::instance()
{
    if (!g_instance)
        g_instance = new VokDbPrefs;
    return g_instance;
}

void VokDbPrefs::destroyInstance()
{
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
