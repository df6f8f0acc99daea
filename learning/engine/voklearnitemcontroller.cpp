/*
 * Holds the items of a session and derives from the current one its linked content, its
 * distractors and its neighbours in the book. Linked content is resolved in the list itself, one
 * item at a time, once refresh() has turned fetching on. interferents() has buildPool() fill
 * m_pool when it is empty and otherwise reuses it as it stands, even if another item is current by
 * then.
 */
#include "voklearnitemcontroller.h"

#include <algorithm>

#include "vokcontent.h"
#include "vokkbases.h"
#include "vokkrecords.h"
#include "vokrandom.h"

namespace {
// A threshold for asking the krecord store for more, not a cap on the pool.
constexpr int PoolTarget = 20;
// Bounds the random phase, which could otherwise run for ever on a pool with too few acceptable
// items.
constexpr int RandomDraws = 200;
} // namespace

VokLearnItemController::VokLearnItemController(QObject* parent)
    : QObject(parent)
{
}

VokLearnItemController::~VokLearnItemController() = default;

VokKrecord VokLearnItemController::itemAt(int i)
{
    if (i < 0 || i >= m_items.size())
        return VokKrecord();
    // Done before the copy is made, so the caller's copy has the linked content.
    loadLinked(i);
    return m_items.at(i);
}

void VokLearnItemController::loadLinked(int i)
{
    if (!m_linkedFetchOn || i < 0 || i >= m_items.size())
        return;
    // A reference into the list, so what is resolved here is still there at the next call.
    VokKrecord& item = m_items[i];
    if (item.needsLinkedContent())
        VokKrecords::instance()->resolveLink(item, true, true);
}

void VokLearnItemController::refresh()
{
    m_linkedFetchOn = true;
    loadLinked(m_current);
}

void VokLearnItemController::buildPool()
{
    // Needs a valid m_current, which interferents() has checked before it calls.
    const VokKrecord& item = m_items.at(m_current);
    // m_kbiid counts only when it is set and of kind 0. With m_kbiid 7 of another kind and an item
    // of kbiid 3, the pool is built for 3.
    const int poolKbase = (m_kbiid != 0 && VokKbases::instance()->kbaseKind(m_kbiid) == 0) ? m_kbiid : item.kbiid;
    for (const VokKrecord& candidate : qAsConst(m_items)) {
        if (candidate.kbiid == poolKbase && !candidate.question.isEmpty() && !candidate.answer.isEmpty())
            m_pool.append(candidate);
    }
    if (m_pool.size() < PoolTarget && poolKbase >= 1) {
        QStringList refIds;
        for (const VokKrecord& candidate : qAsConst(m_pool))
            refIds << candidate.ref_id;
        VokKrecords::instance()->fetchReviewItems(m_bookId, poolKbase, refIds, m_pool);
    }
}

bool VokLearnItemController::acceptable(const VokKrecord& candidate, const Used& used)
{
    if (used.ids.contains(candidate.ref_id) || used.ids.contains(candidate._id))
        return false;
    if (used.questions.contains(candidate.question))
        return false;
    QStringList meanings;
    Vok::matchBracketed(meanings, candidate.answer);
    for (const QString& meaning : qAsConst(meanings)) {
        if (used.meanings.contains(meaning))
            return false;
    }
    return true;
}

QVector<VokKrecord> VokLearnItemController::interferents(int n)
{
    QVector<VokKrecord> result;
    if (m_current < 0 || m_current >= m_items.size())
        return result;
    if (m_pool.isEmpty())
        buildPool();
    // The asked item may be in the pool itself, so more than n entries are needed: for n = 3, a
    // pool of 3 gives no distractors and a pool of 4 goes on.
    if (m_pool.size() <= n)
        return result;

    const VokKrecord& item = m_items.at(m_current);
    Used used;
    // Every meaning is compared: a draw of a few could let a distractor
    // carry one of the right answer's meanings.
    Vok::matchBracketed(used.meanings, item.answer);
    used.questions << item.question;
    used.ids << item.ref_id << item._id;

    // What is taken joins the used meanings and ids, so later picks are held against it as well as
    // against the right answer.
    auto take = [&](const VokKrecord& candidate) {
        Vok::matchBracketed(used.meanings, candidate.answer);
        used.ids << candidate.ref_id << candidate._id;
        result.append(candidate);
    };
    for (int draw = 0; result.size() < n && draw < RandomDraws; ++draw) {
        const VokKrecord& candidate = m_pool.at(VokRandom::bounded(m_pool.size()));
        if (acceptable(candidate, used))
            take(candidate);
    }
    // Random draws can miss the last acceptable items; a sweep finds them.
    for (int i = 0; result.size() < n && i < m_pool.size(); ++i) {
        if (acceptable(m_pool.at(i), used))
            take(m_pool.at(i));
    }
    // May hold fewer than n when the pool runs out of acceptable items.
    return result;
}

QVector<VokKrecord> VokLearnItemController::neighbours(int n, bool after)
{
    QVector<VokKrecord> records;
    if (m_items.isEmpty() || m_current < 0 || m_current >= m_items.size())
        return records;
    const VokKrecord& item = m_items.at(m_current);
    VokKrecords::instance()->krecordsByOrd(item.bkid, item.ord, !after, n, records, true);
    // Items before come nearest first; hand them out in book order.
    if (!after)
        std::reverse(records.begin(), records.end());
    return records;
}
