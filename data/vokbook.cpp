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
    if (pkiid < 0 || (pkiid > 0 && VokPackFiles::hasDatabasePath(pkiid)))
        return pkiid;
    for (int packId : pkiids) {
        if (packId > 0 && VokPackFiles::hasDatabasePath(packId))
            return packId;
    }
    return -2;
}
