/*
 * Hands out the records of one list by position, reading each from the store when it is first
 * needed and keeping it. The cache key is an id where the list has ids, otherwise the position
 * itself, and lookups, reads and removals follow that choice. Ids and given rows must be set
 * before setSource, which lists a book's missing ids and files the rows under their keys. When the
 * last user leaves, changePending empties the list.
 */
#include "vokkrecordlistsource.h"

#include "vokbooks.h"
#include "vokkrecords.h"
#include "vokusers.h"

namespace {
// The mode that pages through every item of a list.
constexpr int AllItemsMode = 3;
constexpr int AllItems = -100;
} // namespace

void VokKrecordListSource::setIds(const QVector<int>& ids)
{
    m_ids = ids;
    m_total = ids.size();
}

void VokKrecordListSource::setTotal(int total)
{
    m_total = total;
}

void VokKrecordListSource::setKrecords(const QVector<VokKrecord>& rows)
{
    m_given = rows;
}

void VokKrecordListSource::setSource(int mode, const QString& bookId, int kbiid, int rankSelector)
{
    m_mode = mode;
    if (!bookId.isEmpty()) {
        m_hasLink = bookId == VokUsers::instance()->currentNotebookId()
                    || VokBooks::instance()->textByBookId(bookId, QStringLiteral("has_link"), 0).toInt() != 0;
    }
    m_bookId = bookId;
    m_kbiid = kbiid;
    m_rankSelector = rankSelector;
    m_current = -1;
    // A whole book paged this way keeps the caller's keys: without ids, the positions below the
    // total from setTotal serve. Otherwise a book without ids has them listed here, and the total
    // follows.
    const bool callerKeys = mode == AllItemsMode && rankSelector == AllItems && !bookId.isEmpty();
    if (!callerKeys && m_ids.isEmpty() && !bookId.isEmpty()) {
        VokKrecords::instance()->reviewCount(bookId, kbiid, m_ids, 0, rankSelector, false, mode == 1 || mode == 2);
        m_total = m_ids.size();
    }
    // This needs the ids, book and link flag settled above, since they decide each row's key.
    for (int i = 0; i < m_given.size(); ++i)
        m_cache.insert(m_ids.isEmpty() ? i : keyOfRow(m_given.at(i)), m_given.at(i));
    m_given.clear();
}

int VokKrecordListSource::keyOfRow(const VokKrecord& row) const
{
    if (m_bookId.isEmpty())
        return row.mem.id;
    // In a book with links a row with id 12 and linkerId 90 is listed as 90, in another book as
    // 12.
    return m_hasLink && row.linkerId != 0 ? row.linkerId : row.id;
}

int VokKrecordListSource::keyOf(int position) const
{
    return position < m_ids.size() ? m_ids.at(position) : position;
}

void VokKrecordListSource::changePending(int delta)
{
    // A surplus release leaves -1 and no reset; starting again from 0, the next user then counts
    // as 1.
    if (m_users < 0)
        m_users = 0;
    m_users += delta;
    if (m_users == 0)
        reset();
}

void VokKrecordListSource::reset()
{
    m_bookId.clear();
    m_kbiid = 0;
    m_rankSelector = AllItems;
    m_mode = AllItemsMode;
    m_current = -1;
    m_total = 0;
    m_ids.clear();
    m_cache.clear();
    m_given.clear();
    m_hasLink = false;
}

bool VokKrecordListSource::isCached(int position) const
{
    return position >= 0 && position < m_total && m_cache.contains(keyOf(position));
}

VokKrecord VokKrecordListSource::krecordAt(int position, bool)
{
    if (position < 0 || position >= m_total)
        return VokKrecord();
    m_current = position;
    load(position);
    const VokKrecord record = m_cache.value(keyOf(position));
    // The next item is read ahead, so paging on waits for nothing.
    load(position + 1);
    return record;
}

void VokKrecordListSource::load(int position)
{
    if (position < 0 || position >= m_total)
        return;
    const int key = keyOf(position);
    auto it = m_cache.find(key);
    if (it == m_cache.end()) {
        VokKrecord record;
        // A failed read is not cached, so the next visit tries again; krecordAt returns an empty
        // record meanwhile.
        if (!readOne(position, key, record))
            return;
        it = m_cache.insert(key, record);
    }
    // Cached records are checked too and completed in place, so a link still incomplete gets
    // another try.
    if (it->needsLinkedContent())
        VokKrecords::instance()->resolveLink(*it, true, true);
}

bool VokKrecordListSource::readOne(int position, int key, VokKrecord& record)
{
    VokKrecords* krecords = VokKrecords::instance();
    QVector<VokKrecord> found;
    int matched = 0;
    if (position >= m_ids.size()) {
        // Keys are positions: the row at that offset of the list.
        if (m_bookId.isEmpty())
            krecords->getKrecordsOfReview(QString(), m_kbiid, found, matched,
                                          VokSqlCondition(QStringLiteral("Mem.kbiid = ?"), {m_kbiid}), key, 1);
        else
            krecords->getKrecords(m_bookId, found, key, 1, true, true);
    } else if (m_bookId.isEmpty()) {
        krecords->getKrecordsOfReview(QString(), m_kbiid, found, matched,
                                      VokSqlCondition(QStringLiteral("Mem.id = ?"), {key}), 0, 0);
    } else {
        krecords->idInClause(m_bookId, {key}, m_kbiid, found, 0, 1, 0);
    }
    if (found.size() != 1)
        return false;
    record = found.first();
    return true;
}

void VokKrecordListSource::removeAt(int position)
{
    if (position < 0 || position >= m_total)
        return;
    if (position < m_ids.size()) {
        m_cache.remove(m_ids.at(position));
        m_ids.remove(position);
    } else {
        // Positions after it move up by one.
        QMap<int, VokKrecord> moved;
        // With position 1 removed, cached keys 0, 2 and 3 become 0, 1 and 2.
        for (auto it = m_cache.cbegin(); it != m_cache.cend(); ++it) {
            if (it.key() < position)
                moved.insert(it.key(), it.value());
            else if (it.key() > position)
                moved.insert(it.key() - 1, it.value());
        }
        m_cache = moved;
    }
    --m_total;
    // Removing the only item brings the current position back to -1, the value for no current
    // item.
    if (m_current >= m_total)
        m_current = m_total - 1;
}
