#include "vokbook.h"

#include "vokbooks.h"
#include "vokpackfiles.h"

int VokBook::itemCount(bool distinctOnly) const
{
    const int stored = distinctOnly ? distinctItemCount : itemCountValue;
    if (stored != 0)
        return stored;
    return VokBooks::instance()->countedItems(*this, distinctOnly);
}

int VokBook::usablePackId() const
{
    QHash<int, bool> installed;
    return usablePackId(installed);
}

int VokBook::usablePackId(QHash<int, bool>& installed) const
{
    const auto isInstalled = [&installed](int packId) {
        auto found = installed.constFind(packId);
        if (found == installed.constEnd())
            found = installed.insert(packId, VokPackFiles::hasDatabasePath(packId));
        return found.value();
    };
    if (pkiid < 0 || (pkiid > 0 && isInstalled(pkiid)))
        return pkiid;
    for (int packId : pkiids) {
        if (packId > 0 && isInstalled(packId))
            return packId;
    }
    return -2;
}
