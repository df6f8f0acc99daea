#include "vokplaycontroller.h"

#include <algorithm>
#include <climits>

#include <QSet>
#include <QThread>
#include <QTimer>

#include "downloader.h"
#include "speaker.h"
#include "vokbooks.h"
#include "vokkrecords.h"
#include "voklearnloader.h"
#include "vokmem.h"
#include "vokrandom.h"
#include "voksqlcondition.h"
#include "vokusers.h"

namespace {
// Study options whose book ids are asked for due items only.
bool dueOnly(int mode)
{
    return mode == 1 || mode == 2;
}
// The study option whose ids are narrowed to the kbase.
constexpr int ByKbaseMode = 5;
// The ids a play waits for before its first item; the rest come while it
// plays.
constexpr int FirstPage = 100;
// The longest wait for ids, after which the page goes on with those known.
constexpr int IdsWaitMs = 60000;
// Positions of a random order drawn between two events: a few milliseconds.
constexpr int DrawsPerSlice = 32768;
// No answer to a place request yet (an answer is -2 or more).
constexpr int NoPlace = INT_MIN;
} // namespace

void VokPlayController::setItems(const QVector<int>& ids)
{
    setItems(ids, true);
}

void VokPlayController::setItems(const QVector<int>& ids, bool complete)
{
    VokListCursor next;
    next.done = complete;
    setItems(ids, next);
}

void VokPlayController::setItems(const QVector<int>& ids, const VokListCursor& next)
{
    m_ids = ids;
    m_placed.clear();
    m_total = ids.size();
    m_idsComplete = next.done;
    // A cursor belongs to the ids it ends.
    m_after = ids.isEmpty() ? VokListCursor() : next;
}

void VokPlayController::setTotal(int total)
{
    m_total = qMax(0, total);
}

void VokPlayController::setKrecords(const QVector<VokKrecord>& rows)
{
    m_given = rows;
}

void VokPlayController::setSource(int mode, const QString& bookId, int kbiid, int level)
{
    m_mode = mode;
    if (!bookId.isEmpty()) {
        m_hasLink = bookId == VokUsers::instance()->currentNotebookId()
                    || VokBooks::instance()->textByBookId(bookId, QStringLiteral("has_link"), 0).toInt() != 0;
    }
    m_bookId = bookId;
    m_kbiid = kbiid;
    m_level = level;
    m_current = -1;
    buildKeys();
    applyOrder();
}

void VokPlayController::buildKeys()
{
    // An answer still on its way belongs to the source before.
    m_idsRequest = 0;
    m_kept.clear();
    m_placed.clear();
    const bool callerKeys = m_mode == AllItemsMode && m_level == NoLevel && !m_bookId.isEmpty();
    if (!callerKeys && (m_ids.isEmpty() || !m_idsComplete) && readsIdsInBackground()) {
        requestIds();
    } else if (!callerKeys && m_ids.isEmpty()) {
        const QVector<int> kept = cachedKeys();
        if (!m_bookId.isEmpty()) {
            VokKrecords::instance()->reviewCount(m_bookId, m_kbiid, m_ids, 0, m_level, m_mode == ByKbaseMode,
                                                 dueOnly(m_mode));
        }
        if (!kept.isEmpty()) {
            for (int key : qAsConst(kept))
                m_ids.removeAll(key);
            m_ids = kept + m_ids;
        }
        m_total = m_ids.size();
    }
    m_idsComplete = m_idsComplete || m_idsRequest == 0;
    for (int i = 0; i < m_given.size(); ++i)
        m_cache.insert(m_ids.isEmpty() ? i : keyOfRow(m_given.at(i)), m_given.at(i));
    m_given.clear();
}

QVector<int> VokPlayController::cachedKeys() const
{
    // Records read for an earlier source keep their place at the front.
    QVector<int> keys;
    for (const VokKrecord& row : qAsConst(m_cache))
        keys << keyOfRow(row);
    return keys;
}

bool VokPlayController::readsIdsInBackground() const
{
    return QThread::currentThread() == thread() && !dueOnly(m_mode) && m_mode != ByKbaseMode;
}

void VokPlayController::requestIds()
{
    const bool none = m_ids.isEmpty();
    if (none)
        m_kept = cachedKeys();
    // Loaded again since the last play, maybe.
    VokLearnLoader* loader = VokLearnLoader::instance();
    connect(loader, &VokLearnLoader::idsRead, this, &VokPlayController::onIdsRead, Qt::UniqueConnection);
    // Ids handed over with where their list stopped head every answer,
    // which brings only the ids past them; without it the list is read
    // whole and the ids held keep their places.
    const bool headed = !none && m_after.started;
    m_taken = headed ? m_ids.size() : 0;
    m_held = headed ? QSet<int>() : QSet<int>(m_ids.cbegin(), m_ids.cend());
    for (int key : qAsConst(m_kept))
        m_held.insert(key);
    // In the list's order: a book's in book order, a kbase's newest answer
    // first, each as its item list shows them.
    m_idsRequest = loader->requestIds(m_bookId, m_kbiid, 0, m_level, none ? FirstPage : 0, nullptr, this,
                                      headed ? m_ids : QVector<int>(), m_after);
    m_idsComplete = m_idsRequest == 0;
    // Only ids are keys while more are to come.
    m_total = m_ids.size();
    // A reversed play starts with the list's last item.
    if (m_orderMode == ReversedOrder)
        waitForIds(INT_MAX);
    else if (none)
        waitForIds(1);
}

void VokPlayController::waitForIds(int count)
{
    const int request = m_idsRequest;
    if (m_idsComplete || request == 0 || m_ids.size() >= count)
        return;
    // A reset or another source ends the wait too.
    VokLearnLoader::waitFor(
        [this, count, request] { return m_idsComplete || m_idsRequest != request || m_ids.size() >= count; },
        IdsWaitMs);
}

int VokPlayController::waitForKey(int key)
{
    const int request = m_idsRequest;
    if (!m_idsComplete && request != 0 && !m_ids.contains(key)) {
        // A reset or another source ends the wait too.
        VokLearnLoader::waitFor(
            [this, key, request] { return m_idsComplete || m_idsRequest != request || m_ids.contains(key); },
            IdsWaitMs);
    }
    return m_ids.indexOf(key);
}

int VokPlayController::placeKey(int key)
{
    const int known = m_ids.indexOf(key);
    if (known >= 0 || !placesKeys())
        return known >= 0 ? known : waitForKey(key);
    // Counted on the loader: half a million index entries take longer than
    // the GUI thread may wait for one statement, and less than the ids up
    // to them take to read.
    VokLearnLoader* loader = VokLearnLoader::instance();
    connect(loader, &VokLearnLoader::placeRead, this, &VokPlayController::onPlaceRead, Qt::UniqueConnection);
    m_placeAnswer = NoPlace;
    m_placeRequest = loader->requestPlace(m_bookId, key);
    const int request = m_idsRequest;
    if (m_placeRequest != 0) {
        VokLearnLoader::waitFor([this, request] { return m_placeAnswer != NoPlace || m_idsRequest != request; },
                                IdsWaitMs);
    }
    m_placeRequest = 0;
    const int place = m_placeAnswer;
    // Another source came meanwhile, or the ids got there first.
    if (m_idsRequest != request || m_ids.contains(key))
        return m_ids.indexOf(key);
    if (place == -1)
        return -1;
    if (place < 0)
        return waitForKey(key);
    pin(place, key);
    return m_ids.size() > place ? m_ids.indexOf(key) : place;
}

void VokPlayController::onPlaceRead(int request, int place)
{
    if (request != 0 && request == m_placeRequest)
        m_placeAnswer = place;
}

bool VokPlayController::placesKeys() const
{
    // Ids held in front (handed over, kept from before) would move the
    // places the book's index counts.
    return m_level == VokMem::EveryItem && !m_bookId.isEmpty() && m_idsRequest != 0 && !m_idsComplete
           && m_held.isEmpty() && m_kept.isEmpty();
}

void VokPlayController::pin(int position, int key)
{
    if (position < m_ids.size())
        return;
    m_placed.insert(position, key);
    m_total = qMax(m_total, position + 1);
}

void VokPlayController::waitForPosition(int position)
{
    if (position < m_ids.size() || m_placed.contains(position) || placeNextTo(position))
        return;
    waitForIds(position + 1);
}

bool VokPlayController::placeNextTo(int position)
{
    if (m_placed.isEmpty() || position < m_ids.size() || m_idsComplete)
        return false;
    const auto before = m_placed.constFind(position - 1);
    const auto after = m_placed.constFind(position + 1);
    int key = 0;
    if (before != m_placed.cend())
        key = VokKrecords::instance()->bookNeighbourId(m_bookId, before.value(), true);
    else if (after != m_placed.cend())
        key = VokKrecords::instance()->bookNeighbourId(m_bookId, after.value(), false);
    if (key <= 0)
        return false;
    pin(position, key);
    return true;
}

void VokPlayController::shiftPlaced(int position)
{
    QMap<int, int> moved;
    for (auto it = m_placed.cbegin(); it != m_placed.cend(); ++it) {
        if (it.key() != position)
            moved.insert(it.key() > position ? it.key() - 1 : it.key(), it.value());
    }
    m_placed = moved;
}

void VokPlayController::onIdsRead(int request, const QVector<int>& ids, bool complete)
{
    if (request == 0 || request != m_idsRequest)
        return;
    const int before = m_ids.size();
    if (before == 0 && !m_kept.isEmpty()) {
        m_ids = m_kept;
        m_kept.clear();
    }
    takeIds(ids);
    m_idsComplete = complete;
    if (complete) {
        m_idsRequest = 0;
        m_held.clear();
    }
    // The ids reached the places pinned before them: theirs hold.
    while (!m_placed.isEmpty() && (complete || m_placed.firstKey() < m_ids.size()))
        m_placed.erase(m_placed.begin());
    m_total = m_placed.isEmpty() ? m_ids.size() : qMax(int(m_ids.size()), m_placed.lastKey() + 1);
    extendOrder(before);
    emit idsChanged();
}

void VokPlayController::takeIds(const QVector<int>& ids)
{
    // Each answer is the one before with more ids behind it: only those
    // past the ids taken are new. While the ids are the answers' as they
    // came (nothing held before them, none dropped since), the answer is
    // taken as it is, shared rather than copied: a million ids copied or
    // merged at every page would hold the page up.
    m_idsShared = m_held.isEmpty() && m_ids.size() == m_taken;
    if (m_idsShared) {
        m_ids = ids;
    } else {
        // Ids held before (handed over, kept) keep their places; the rest
        // follow, each once.
        for (int i = m_taken; i < ids.size(); ++i) {
            if (!m_held.contains(ids.at(i)))
                m_ids << ids.at(i);
        }
    }
    m_taken = qMax(m_taken, int(ids.size()));
}

void VokPlayController::extendOrder(int from)
{
    // In the list's order the order is the ids themselves: shared while
    // they are an answer's, else the new ones appended, so that neither
    // list is copied whole at every page.
    if (from == 0 || (m_orderMode == SourceOrder && m_idsShared)) {
        applyOrder();
        return;
    }
    // Positions already in play keep their items: the new ids go behind
    // them, in the play order's way.
    QVector<int> added = m_ids.mid(from);
    if (m_orderMode == SourceOrder) {
        m_order += added;
        m_drawn = m_order.size();
        return;
    }
    if (m_orderMode == RandomOrder) {
        m_order += added;
        drawSlice();
        return;
    }
    std::reverse(added.begin(), added.end());
    m_order += added;
    m_drawn = m_order.size();
}

void VokPlayController::drawOrder(int count) const
{
    const int size = m_order.size();
    const int end = qMin(count, size);
    for (; m_drawn < end; ++m_drawn) {
        const int other = m_drawn + VokRandom::bounded(size - m_drawn);
        if (other != m_drawn)
            std::swap(m_order[m_drawn], m_order[other]);
    }
}

void VokPlayController::drawSlice()
{
    drawOrder(m_drawn + DrawsPerSlice);
    if (m_drawn >= m_order.size() || m_sliceQueued)
        return;
    m_sliceQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_sliceQueued = false;
        drawSlice();
    });
}

QVector<int> VokPlayController::order() const
{
    drawOrder(m_order.size());
    if (!isIdentityOrder())
        return m_order;
    QVector<int> positions(m_total);
    for (int i = 0; i < m_total; ++i)
        positions[i] = i;
    return positions;
}

void VokPlayController::removeFromOrder(int key)
{
    const int at = m_order.indexOf(key);
    if (at < 0)
        return;
    m_order.remove(at);
    if (at < m_drawn)
        --m_drawn;
}

int VokPlayController::keyOfRow(const VokKrecord& row) const
{
    if (m_bookId.isEmpty())
        return row.mem.id;
    return m_hasLink && row.linkerId != 0 ? row.linkerId : row.id;
}

void VokPlayController::applyOrder()
{
    m_order = m_ids;
    // Positions in their own order are not listed: a whole book's million
    // positions would take the page a while to write down.
    if (m_order.isEmpty() && m_orderMode != SourceOrder) {
        m_order.resize(m_total);
        for (int i = 0; i < m_total; ++i)
            m_order[i] = i;
    }
    m_drawn = orderSize();
    if (m_orderMode == RandomOrder) {
        m_drawn = 0;
        drawSlice();
    } else if (m_orderMode == ReversedOrder) {
        std::reverse(m_order.begin(), m_order.end());
    }
}

void VokPlayController::setOrder(int mode)
{
    if (mode == m_orderMode)
        return;
    // A reversed play starts with the list's last item.
    if (mode == ReversedOrder)
        waitForIds(INT_MAX);
    m_orderMode = mode;
    applyOrder();
}

void VokPlayController::changePending(int delta)
{
    if (m_users < 0)
        m_users = 0;
    m_users += delta;
    if (m_users == 0)
        reset();
}

void VokPlayController::reset()
{
    m_bookId.clear();
    m_kbiid = 0;
    m_level = NoLevel;
    m_mode = AllItemsMode;
    m_current = -1;
    m_total = 0;
    m_cache.clear();
    m_given.clear();
    // Let go rather than cleared: clearing a list still shared with an
    // answer would first copy it whole.
    m_ids = QVector<int>();
    m_idsComplete = true;
    m_idsRequest = 0;
    m_after = VokListCursor();
    m_taken = 0;
    m_held.clear();
    m_placed.clear();
    m_idsShared = false;
    m_kept.clear();
    m_order = QVector<int>();
    m_drawn = 0;
    m_hasLink = false;
    m_orderMode = SourceOrder;
}

int VokPlayController::keyOf(int position, bool useOrder) const
{
    if (useOrder) {
        if (position >= m_drawn)
            drawOrder(position + 1);
        return m_order.value(position, position);
    }
    if (position < m_ids.size())
        return m_ids.at(position);
    return m_placed.value(position, position);
}

bool VokPlayController::isIdentityOrder() const
{
    return m_order.isEmpty() && m_ids.isEmpty() && m_orderMode == SourceOrder;
}

int VokPlayController::orderSize() const
{
    return isIdentityOrder() ? m_total : m_order.size();
}

bool VokPlayController::validForLookUp(int position, bool useOrder) const
{
    return position >= 0 && position < (useOrder ? orderSize() : m_total);
}

bool VokPlayController::isCached(int position, bool useOrder) const
{
    return validForLookUp(position, useOrder) && m_cache.contains(keyOf(position, useOrder));
}

VokKrecord VokPlayController::krecordAt(int position, bool useOrder)
{
    if (position < 0)
        return VokKrecord();
    m_current = position;
    m_lastUseOrder = useOrder;
    load(position, useOrder);
    const VokKrecord record = itemAt(position, useOrder);
    prefetchNext();
    return record;
}

void VokPlayController::load(int position, bool useOrder)
{
    while (position >= 0 && position < m_total && !(useOrder && position >= orderSize())) {
        // Past the ids read, a position is read only once placed: its
        // position is no key while ids are.
        const bool placed = !useOrder && m_placed.contains(position);
        if (!useOrder && !m_placed.isEmpty() && position >= m_ids.size() && !placed)
            return;
        const int key = keyOf(position, useOrder);
        if (m_cache.contains(key))
            return;
        // Keys are ids while there are ids to key by; past them, positions.
        const bool keyIsId = useOrder ? !m_ids.isEmpty() : position < m_ids.size() || placed;
        VokKrecord record;
        if (readOne(key, keyIsId, record)) {
            m_cache.insert(key, record);
            return;
        }
        if (!keyIsId)
            return;
        // An id whose item is not here (a mem synced from another computer,
        // its book not installed) leaves the list; the next takes its place.
        dropKey(key);
    }
}

void VokPlayController::dropKey(int key)
{
    const int at = m_ids.indexOf(key);
    if (at >= 0) {
        shiftPlaced(at);
    } else {
        for (auto it = m_placed.cbegin(); it != m_placed.cend(); ++it) {
            if (it.value() == key) {
                shiftPlaced(it.key());
                break;
            }
        }
    }
    m_ids.removeAll(key);
    removeFromOrder(key);
    m_total = qMax(0, m_total - 1);
    if (m_current >= m_total)
        m_current = m_total - 1;
}

bool VokPlayController::readOne(int key, bool keyIsId, VokKrecord& record)
{
    VokKrecords* krecords = VokKrecords::instance();
    QVector<VokKrecord> found;
    int matched = 0;
    if (!keyIsId) {
        if (m_bookId.isEmpty())
            krecords->getKrecordsOfReview(QString(), m_kbiid, found, matched,
                                          VokSqlCondition(QStringLiteral("Mem.kbiid = ?"), {m_kbiid}), key, 1);
        else if (readBookNeighbour(key, found) < 0)
            krecords->bookItems(m_bookId, found, key, 1);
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

int VokPlayController::readBookNeighbour(int position, QVector<VokKrecord>& found)
{
    // A record keeps its place in book order while it shows its own content;
    // linked content brings the place of the item it points at.
    auto placed = [this](int at) {
        const auto it = m_cache.constFind(at);
        return it != m_cache.cend() && it->id != 0 && it->linkerId == 0 ? &*it : nullptr;
    };
    // Records are keyed by their positions only while there are no ids.
    if (!m_ids.isEmpty() || !m_placed.isEmpty())
        return -1;
    VokKrecords* krecords = VokKrecords::instance();
    if (const VokKrecord* before = placed(position - 1))
        return krecords->bookItemsNextTo(m_bookId, *before, true, 1, found);
    if (const VokKrecord* after = placed(position + 1))
        return krecords->bookItemsNextTo(m_bookId, *after, false, 1, found);
    // The last item is the first from the book's end.
    if (position > 0 && position == m_total - 1)
        return krecords->bookItemsNextTo(m_bookId, VokKrecord(), false, 1, found);
    return -1;
}

void VokPlayController::completeLinked(VokKrecord& record)
{
    if (record.needsLinkedContent())
        VokKrecords::instance()->resolveLink(record, true, true);
}

VokKrecord VokPlayController::itemAt(int position, bool useOrder)
{
    if (!validForLookUp(position, useOrder))
        return VokKrecord();
    auto it = m_cache.find(keyOf(position, useOrder));
    if (it == m_cache.end())
        return VokKrecord();
    completeLinked(*it);
    return *it;
}

VokKrecord VokPlayController::currentKrecord(bool useOrder)
{
    return itemAt(m_current, useOrder);
}

void VokPlayController::prefetchNext()
{
    const int next = m_current + 1;
    if (next < 0 || next >= m_total)
        return;
    load(next, m_lastUseOrder);
    const VokKrecord record = itemAt(next, m_lastUseOrder);
    if (record.isEmpty() || record.needsLinkedContent())
        return;
    if (!Speaker::instance()->canPlay(record))
        Downloader::instance()->downLoadAudioFileForKrecord(record, false);
}

void VokPlayController::removeAt(int position)
{
    if (position < 0 || position >= m_total)
        return;
    if (position < m_ids.size()) {
        const int key = m_ids.at(position);
        m_cache.remove(key);
        m_ids.remove(position);
        removeFromOrder(key);
        shiftPlaced(position);
    } else if (m_placed.contains(position)) {
        m_cache.remove(m_placed.value(position));
        shiftPlaced(position);
    } else {
        // Positions after it move up by one.
        QMap<int, VokKrecord> moved;
        for (auto it = m_cache.cbegin(); it != m_cache.cend(); ++it) {
            if (it.key() < position)
                moved.insert(it.key(), it.value());
            else if (it.key() > position)
                moved.insert(it.key() - 1, it.value());
        }
        m_cache = moved;
        removeFromOrder(position);
        for (int& key : m_order) {
            if (key > position)
                --key;
        }
    }
    --m_total;
    if (m_current >= m_total)
        m_current = m_total - 1;
}
