/*
 * Answers which packs exist, either through the data host or from the packs table, whose ids are
 * kept in g_packIds under g_mutex once a read yields any.
 */
#include "vokpackcatalog.h"

#include <QMutex>
#include <QSqlQuery>
#include <QVariant>

#include "vokdatabase.h"
#include "vokdatahost.h"
#include "vokpackfiles.h"

namespace {
QMutex g_mutex;
QVector<int> g_packIds;

// The query runs without the lock, so two threads may both read the table. An empty or failed read
// counts as not read, and the next call queries again.
QVector<int> catalogue()
{
    {
        QMutexLocker lock(&g_mutex);
        if (!g_packIds.isEmpty())
            return g_packIds;
    }
    QVector<int> ids;
    QSqlQuery query(VokDatabase::instance()->connection(QStringLiteral("books")));
    if (query.exec(QStringLiteral("select iid from packs order by iid"))) {
        while (query.next())
            ids << query.value(0).toInt();
    }
    QMutexLocker lock(&g_mutex);
    g_packIds = ids;
    return ids;
}
} // namespace

bool VokPackCatalog::contains(int packId)
{
    return VokDataHost::get().packInCatalogue(packId);
}

QVector<int> VokPackCatalog::installedPackIds()
{
    return VokDataHost::get().installedPackIds();
}

bool VokPackCatalog::isListed(int packId)
{
    {
        QMutexLocker lock(&g_mutex);
        if (!g_packIds.isEmpty())
            return g_packIds.contains(packId);
    }
    return catalogue().contains(packId);
}

QVector<int> VokPackCatalog::listedWithDatabase()
{
    QVector<int> installed;
    for (int packId : catalogue()) {
        // Checked anew at each call, since only the ids are kept: a pack whose file arrived later
        // is then found without reset().
        if (VokPackFiles::hasDatabasePath(packId))
            installed << packId;
    }
    return installed;
}

void VokPackCatalog::reset()
{
    QMutexLocker lock(&g_mutex);
    g_packIds.clear();
}
