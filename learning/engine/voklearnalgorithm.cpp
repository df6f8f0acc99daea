/*
 * Decides which item of a page is shown next and when the page is finished. nextItem() picks the
 * current item, and answer() then moves it between the lists of waiting, active (failed and being
 * relearnt), passed and removed items. Signals tell the host which items to add or remove, which
 * were passed, and when to finish. setCount() must come before reset() or start(), since the group
 * size and the entries depend on the total.
 */
#include "voklearnalgorithm.h"

#include <algorithm>

#include "vokclock.h"
#include "vokdatautils.h"

namespace {
// Seconds after an answer at which a failed item is due again, by stage.
constexpr int Delays[] = {5, 15, 30};
// After a failure three Known answers are needed: the first sets a wait of 15 seconds, the second
// 30, and the third passes the item.
constexpr int PassingStage = 3;
constexpr int RevisionThreshold = 10;

bool contains(const std::vector<int>& items, int item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

void appendOnce(std::vector<int>& items, int item)
{
    if (!contains(items, item))
        items.push_back(item);
}

void removeAll(std::vector<int>& items, int item)
{
    items.erase(std::remove(items.begin(), items.end(), item), items.end());
}
} // namespace

VokLearnAlgorithm::VokLearnAlgorithm(QObject* parent)
    : QObject(parent)
{
}

qint64 VokLearnAlgorithm::now()
{
    // Due times follow the local clock; answer times are server times.
    return VokClock::instance()->utcNow().toSecsSinceEpoch();
}

void VokLearnAlgorithm::setCount(int n)
{
    m_entries.assign(static_cast<size_t>(std::max(n, 0)), VokLearnEntry());
    m_total = std::max(n, 0);
}

// Clears the lists but not the entries, so fail counts and stages remain; setCount() is what
// replaces those.
void VokLearnAlgorithm::reset()
{
    m_waiting.clear();
    m_active.clear();
    m_passed.clear();
    m_removed.clear();
    m_nextIndex = -1;
    m_current = -1;
    m_holdFinish = false;
    start();
}

void VokLearnAlgorithm::start()
{
    m_groupSize = std::min(m_total, MaxGroupSize);
    if (m_groupSize == 0) {
        m_nextIndex = 0;
        emit addItem(0, 0);
        return;
    }
    m_waiting.clear();
    for (int i = 0; i < m_groupSize; ++i)
        m_waiting.push_back(i);
    m_nextIndex = m_groupSize;
    emit addItem(0, m_groupSize);
}

void VokLearnAlgorithm::setCurrent(int i)
{
    if (i >= 0 && i < m_total)
        m_current = i;
}

int VokLearnAlgorithm::answeredCount() const
{
    return static_cast<int>(m_passed.size() + m_removed.size() + m_active.size());
}

// True once every item was handed out and answered and each failed one has been known at least
// once since its last failure. With no active items the last test holds by itself.
bool VokLearnAlgorithm::isSettled() const
{
    if (m_nextIndex < m_total || answeredCount() < m_total)
        return false;
    return std::all_of(m_active.begin(), m_active.end(),
                       [this](int item) { return entry(item).stage >= 1; });
}

int VokLearnAlgorithm::nextItem()
{
    if (!m_waiting.empty() && m_waiting.front() == m_current)
        m_waiting.erase(m_waiting.begin());
    // Failed items are scheduled through m_active alone; left here as well, they could come up as
    // fresh ones.
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(),
                                   [this](int item) { return contains(m_active, item); }),
                    m_waiting.end());

    int candidate = -1;
    bool dueFound = false;
    const qint64 t = now();
    // The first due item in list order wins, not the longest overdue. An item failed at second 100
    // is due at 105 and qualifies from 106 on, unless it is the current one.
    for (int item : m_active) {
        if (item != m_current && t > entry(item).due) {
            candidate = item;
            dueFound = true;
            break;
        }
    }
    // With nothing due, a waiting item goes first while some are unanswered. After that comes the
    // active item that joined first if the page is settled, or else the one that joined last. With
    // no active items, a waiting revision item is taken, or the current one is kept.
    if (!dueFound) {
        if (!m_active.empty())
            candidate = m_active.back();
        // A fresh item goes before an early re-show.
        if (answeredCount() < m_total && !m_waiting.empty())
            candidate = m_waiting.front();
        else if (!m_active.empty() && isSettled())
            candidate = m_active.front();
        else if (candidate < 0) {
            if (m_waiting.empty())
                return m_current;
            candidate = m_waiting.front();
        }
    }

    if (candidate < 0)
        return m_current;
    // The chosen item has to stand at the front, because the next call drops it from there. No
    // duplicate arises: it is either the front already or an active item, and those were taken out
    // above.
    if (m_waiting.empty() || m_waiting.front() != candidate)
        m_waiting.insert(m_waiting.begin(), candidate);
    m_current = candidate;
    return m_current;
}

void VokLearnAlgorithm::answer(int result)
{
    switch (result) {
    case Forgotten:
        fail();
        break;
    case Known:
    case Mastered:
        know(result);
        break;
    case Removed:
        remove();
        break;
    default:
        break;
    }
}

// Puts the item back to stage 0, due in 5 seconds. An item forgotten during revision also leaves
// m_passed, which keeps the page from counting as complete.
void VokLearnAlgorithm::fail()
{
    if (m_current < 0)
        return;
    VokLearnEntry& e = entry(m_current);
    e.failCount += 1;
    e.due = static_cast<int>(now() + Delays[0]);
    e.stage = 0;
    appendOnce(m_active, m_current);
    removeAll(m_passed, m_current);
    e.answeredAt = vokutils::serverNowSecs();
}

void VokLearnAlgorithm::know(int result)
{
    if (m_current < 0)
        return;
    VokLearnEntry& e = entry(m_current);
    // An item that never failed passes on its first Known. One that did climbs a stage per Known,
    // while Mastered jumps to the passing stage.
    if (e.failCount > 0) {
        if (result == Mastered) {
            e.stage = PassingStage;
        } else {
            e.stage += 1;
            if (e.stage < PassingStage) {
                // The stage is already raised here, so lifting the last stage 0 item to 1 can
                // settle the page and end it without the remaining waits.
                if (!m_holdFinish && isSettled()) {
                    endPageEarly();
                    return;
                }
                e.due = static_cast<int>(now() + Delays[e.stage]);
                return;
            }
        }
    }
    e.answeredAt = vokutils::serverNowSecs();
    appendOnce(m_passed, m_current);
    removeAll(m_active, m_current);
    afterPassOrRemoval(result);
}

void VokLearnAlgorithm::endPageEarly()
{
    // Must run before m_active is cleared, as it reports the items in that list.
    giveUp();
    for (int item : m_active)
        appendOnce(m_passed, item);
    m_active.clear();
    emit finishStudy();
}

void VokLearnAlgorithm::remove()
{
    if (m_current < 0)
        return;
    appendOnce(m_removed, m_current);
    removeAll(m_passed, m_current);
    removeAll(m_active, m_current);
    // With -1 no passed signal is sent, but the place in the group is still refilled.
    afterPassOrRemoval(-1);
}

void VokLearnAlgorithm::giveUp()
{
    for (int item : m_active) {
        entry(item).stage = -1;
        emit passed(static_cast<uint>(item), 0, entry(item).failCount);
    }
}

// With -1 it hands out the next fresh item if the group has room, or returns -1. A valid index is
// queued again regardless of room, which is how revision items come back.
int VokLearnAlgorithm::handOut(int i)
{
    if (i == -1) {
        if (static_cast<int>(m_active.size() + m_waiting.size()) < m_groupSize && m_nextIndex < m_total) {
            const int item = m_nextIndex;
            emit addItem(item, 1);
            m_waiting.push_back(item);
            m_nextIndex += 1;
            return item;
        }
        return -1;
    }
    if (i >= 0 && i < m_total) {
        emit addItem(i, 1);
        m_waiting.push_back(i);
        return i;
    }
    return -1;
}

void VokLearnAlgorithm::afterPassOrRemoval(int result)
{
    const int item = m_current;
    if (result == Known || result == Mastered)
        emit passed(static_cast<uint>(item), result, entry(item).failCount);
    emit removeItem(item);
    if (m_total - static_cast<int>(m_removed.size() + m_passed.size()) == 0 && m_active.empty() && !m_holdFinish)
        emit finishStudy();
    // Has to precede the refill below, which counts the waiting items to find free places.
    removeAll(m_waiting, item);

    while (static_cast<int>(m_active.size() + m_waiting.size()) < m_groupSize && m_nextIndex < m_total) {
        emit addItem(m_nextIndex, 1);
        m_waiting.push_back(m_nextIndex);
        m_nextIndex += 1;
    }

    // On small pages, and near the end of a page, passed items come back for
    // revision.
    if (static_cast<int>(m_active.size() + m_waiting.size()) < RevisionThreshold) {
        // At most one item returns per call, the earliest in m_passed that is not waiting. On a
        // page of three, passing item 0 leaves 1 and 2 waiting, and 0 is queued again behind them.
        for (int passedItem : m_passed) {
            if (passedItem >= 0 && passedItem < m_total && !contains(m_waiting, passedItem)) {
                handOut(passedItem);
                break;
            }
        }
    }
}
