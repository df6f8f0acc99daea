/*
 * Settles a book's item count and readable pack from its stored fields, looking further only when
 * those don't suffice.
 */
#include "vokbook.h"

#include "vokbooks.h"
#include "vokpackfiles.h"

int VokBook::itemCount(bool distinctOnly) const
{
    const int stored = distinctOnly ? distinctItemCount : itemCountValue;
    // A book whose stored count is 0 is counted anew on every call.
    if (stored != 0)
        return stored;
    return VokBooks::instance()->countedItems(*this, distinctOnly);
}

namespace {
template <typename Installed>
int usablePack(const VokBook& book, const Installed& isInstalled)
{
    // With pkiid 5 not installed and pkiids {0, 7}, 7 is returned if installed, else -2.
    if (book.pkiid < 0 || (book.pkiid > 0 && isInstalled(book.pkiid)))
        return book.pkiid;
    for (int packId : book.pkiids) {
        if (packId > 0 && isInstalled(packId))
            return packId;
    }
    return -2;
}
} // namespace

int VokBook::usablePackId() const
{
    return usablePack(*this, [](int packId) { return VokPackFiles::hasDatabasePath(packId); });
}

int VokBook::usablePackId(QHash<int, bool>& installed) const
{
    return usablePack(*this, [&installed](int packId) {
        auto found = installed.constFind(packId);
        // Misses are kept as false too, so a pack installed later stays unseen through this map.
        if (found == installed.constEnd())
            found = installed.insert(packId, VokPackFiles::hasDatabasePath(packId));
        return found.value();
    });
}
