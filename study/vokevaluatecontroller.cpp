/*
 * Draws a sample from a kbase's four graded books, steps through it and turns passed items into a
 * running estimate. start() loads the book ids, sizes and quotas in one shared index order, and
 * weightOf() depends on that order when addToEstimate() looks up the current item's book. The
 * index starts before the first item, so next() has to run before addToEstimate() adds anything.
 * The passed count comes from outside through its setter and is saved beside the estimate, which
 * does not derive from it.
 */
#include "vokevaluatecontroller.h"

#include "vokbooks.h"
#include "vokestvocabbooks.h"
#include "vokestvocabs.h"
#include "vokkbases.h"
#include "vokkrecords.h"
#include "voklog.h"
#include "vokrandom.h"

namespace {
// The book whose id narrows the distractor pool.
constexpr int FilterBook = 2;
// The last book counts one and a half times its share.
constexpr int LastBook = 3;
// Only word kbases have graded books to estimate from.
constexpr int EvaluableKind = 0;
} // namespace

int VokEvaluateController::namedBooks(const QVector<QString>& bookIds)
{
    int named = 0;
    for (const QString& bookId : bookIds)
        named += bookId.isEmpty() ? 0 : 1;
    return named;
}

bool VokEvaluateController::canEstimate(int kbiid)
{
    // The range test comes first, so an id below 1 is never looked up.
    if (kbiid < 1 || VokKbases::instance()->kbaseKind(kbiid) != EvaluableKind)
        return false;
    const QVector<QString> bookIds = VokEstvocabBooks::instance()->estvocabBookIdsByKbaseId(kbiid);
    if (bookIds.size() < BookCount || namedBooks(bookIds) < BookCount)
        return false;
    for (const QString& bookId : bookIds) {
        if (VokBooks::instance()->bookById(bookId)._id.isEmpty())
            return false;
    }
    return true;
}

void VokEvaluateController::reset()
{
    m_bookId.clear();
    m_kbiid = 0;
    m_current = -1;
    m_estimate = 0;
    m_passedCount = 0;
    m_unpassedCount = 0;
    m_itemCount = 0;
    m_sampleCount = 0;
    m_items.clear();
    m_pool.clear();
    m_bookIds.clear();
    m_quotas.clear();
    m_bookSizes.clear();
    m_linkedFetchOn = false;
    m_historySaved = false;
}

void VokEvaluateController::start(int kbiid, int sampleCount)
{
    // start() appends to the size list, so sizes left from an earlier run would shift the new ones
    // away from their books.
    reset();
    m_kbiid = kbiid;
    m_itemCount = sampleCount;
    m_sampleCount = sampleCount;
    m_bookIds = VokEstvocabBooks::instance()->estvocabBookIdsByKbaseId(kbiid);
    if (m_bookIds.size() > FilterBook)
        m_bookId = m_bookIds.at(FilterBook);
    // A blank id still gets an entry, 0, which keeps sizes and ids aligned by index.
    for (const QString& bookId : qAsConst(m_bookIds))
        m_bookSizes.append(bookId.isEmpty() ? 0 : VokBooks::instance()->bookById(bookId).itemCount(true));
    m_quotas = quotasFor(sampleCount);
    draw();
}

QVector<int> VokEvaluateController::quotasFor(int n)
{
    n = qMax(0, n);
    const int first = n / 10;
    const int second = (3 * n) / 10;
    const int third = (4 * n) / 10;
    // The last book takes what integer division left over, so the shares always add up to n: 25
    // gives 2, 7, 10 and 6.
    return {first, second, third, n - first - second - third};
}

void VokEvaluateController::draw()
{
    // Without the kbase's four books there is nothing to sample from: the
    // run is empty and ends at its first step.
    const int named = namedBooks(m_bookIds);
    if (m_bookIds.size() < BookCount || named < BookCount) {
        VokLog::info(QStringLiteral("VokEvaluateController::draw kbase %1 has %2 of the %3 estimate books.")
                         .arg(m_kbiid)
                         .arg(named)
                         .arg(BookCount));
        m_itemCount = 0;
        return;
    }
    QVector<VokKrecord> lists[BookCount];
    VokKrecords* krecords = VokKrecords::instance();
    for (int i = 0; i < BookCount; ++i) {
        if (m_quotas.at(i) > 0)
            krecords->randomKrecords(m_bookIds.at(i), m_quotas.at(i), lists[i]);
    }
    m_items = lists[0];
    // The other books' items go in before a drawn position. With list 1
    // drawn, the position stays before its last item, so that item closes
    // the run; without it every position, the end too, may be drawn.
    const bool firstEmpty = lists[0].isEmpty();
    // With quotas 2, 6, 8 and 4 the bound starts at 1, so the first insert can only land at 0; it
    // then grows with the list. A first quota of 1 gives 0, which qBound raises to 1.
    int bound = firstEmpty ? 1 : m_quotas.at(0) - 1;
    for (int i = 1; i < BookCount; ++i) {
        for (const VokKrecord& krecord : qAsConst(lists[i])) {
            const int limit = firstEmpty ? m_items.size() + 1 : m_items.size();
            m_items.insert(VokRandom::bounded(qBound(1, bound, limit)), krecord);
            ++bound;
        }
    }
    // Books may yield fewer items than their quotas, so the end of the run follows the list really
    // drawn, while sampleCount() keeps the number asked for.
    m_itemCount = m_items.size();
}

bool VokEvaluateController::next()
{
    if (m_current + 1 >= m_itemCount) {
        emit allEvaluated();
        return false;
    }
    ++m_current;
    return true;
}

int VokEvaluateController::weightOf(int bookIndex, const QVector<int>& sizes, const QVector<int>& quotas)
{
    if (bookIndex < 0 || bookIndex >= sizes.size() || bookIndex >= quotas.size())
        return 0;
    const int quota = quotas.at(bookIndex);
    if (quota <= 0)
        return 0;
    const int size = sizes.at(bookIndex);
    // Multiplying before dividing keeps the half share in integer arithmetic: 1000 items at quota
    // 6 give 3000 / 12 = 250, where the plain rule gives 166.
    if (bookIndex == LastBook)
        return (3 * size) / (2 * quota);
    return bookIndex < LastBook ? size / quota : 0;
}

int VokEvaluateController::addToEstimate()
{
    if (m_current < 0 || m_current >= m_items.size())
        return m_estimate;
    // An item whose book is not in the list yields index -1, which weightOf() turns into 0. Each
    // call adds the weight again, so call it once per passed item.
    const int book = m_bookIds.indexOf(m_items.at(m_current).bkid);
    m_estimate += weightOf(book, m_bookSizes, m_quotas);
    return m_estimate;
}

bool VokEvaluateController::saveHistory(int elapsedSeconds)
{
    if (m_historySaved || m_itemCount == 0)
        return false;
    // A failed write leaves the flag false, so the save can be tried again. Negative seconds
    // become 0 first, as the cast to uint would wrap them to a huge number.
    m_historySaved =
        VokEstvocabs::instance()->saveHistory(m_kbiid, m_passedCount, m_estimate, uint(qMax(0, elapsedSeconds)));
    return m_historySaved;
}
