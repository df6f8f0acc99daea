#include "vokauthors.h"

#include "vokdatabase.h"
#include "voksqlutil.h"

namespace {
VokAuthors* g_instance = nullptr;
}

VokAuthors* VokAuthors::instance()
{
    if (!g_instance)
        g_instance = new VokAuthors;
    return g_instance;
}

void VokAuthors::destroyInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

int VokAuthors::update(const QVariantMap& row)
{
    return VokSqlUtil::updateRow(QStringLiteral("authors"), row, VokSqlCondition(),
                                 VokDatabase::instance()->connection());
}
