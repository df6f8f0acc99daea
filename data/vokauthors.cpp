#include "vokauthors.h"

#include <QMutex>

#include "vokdatabase.h"
#include "voksqlutil.h"
#include "vokdatasingleton.h"

namespace {
VokAuthors* g_instance = nullptr;
QMutex g_instanceMutex;
}

VokAuthors* VokAuthors::instance()
{
    QMutexLocker lock(&g_instanceMutex);
    if (!g_instance)
        g_instance = vokMainThreadObject(new VokAuthors);
    return g_instance;
}

void VokAuthors::destroyInstance()
{
    QMutexLocker lock(&g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
}

int VokAuthors::update(const QVariantMap& row)
{
    return VokSqlUtil::updateRow(QStringLiteral("authors"), row, VokSqlCondition(),
                                 VokDatabase::instance()->connection());
}
