/*
 * One mutex guards both the entries and the generation, so no invalidation can slip between
 * store()'s ticket check and its insert.
 */
#include "voklearncountcache.h"

#include <QMutexLocker>

uint qHash(const VokLearnCountCache::Key& key, uint seed)
{
    // Equal uid and bkid cancel out in the XOR; such collisions only cost time, since operator==
    // still compares every field.
    return qHash(key.bkid, seed) ^ qHash(key.uid, seed) ^ ::qHash(key.kbiid, seed);
}

quint64 VokLearnCountCache::ticket() const
{
    QMutexLocker lock(&m_mutex);
    return m_generation;
}

bool VokLearnCountCache::find(const Key& key, Counts& counts, uint* countedAt, int* userDue) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.constFind(key);
    // On a miss the caller's outputs stay untouched.
    if (it == m_entries.constEnd())
        return false;
    counts = it->counts;
    *countedAt = it->countedAt;
    if (userDue)
        *userDue = it->userDue;
    return true;
}

bool VokLearnCountCache::store(const Key& key, const Counts& counts, quint64 ticket, uint countedAt, int userDue)
{
    QMutexLocker lock(&m_mutex);
    if (ticket != m_generation)
        return false;
    m_entries.insert(key, {counts, countedAt, userDue});
    return true;
}

void VokLearnCountCache::invalidate(const QString& bkid)
{
    QMutexLocker lock(&m_mutex);
    // The number is shared by all books: going from 4 to 5 for one book also refuses a count of
    // another begun under ticket 4.
    ++m_generation;
    if (bkid.isEmpty()) {
        m_entries.clear();
        return;
    }
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it.key().bkid == bkid)
            it = m_entries.erase(it);
        else
            ++it;
    }
}
