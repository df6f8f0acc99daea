/*
 * Turns the rank counts of one book into two percentages: ofBookSet reads the counts from the data
 * store and fromRankCounts does the arithmetic alone.
 */
#include "bookappstats.h"

#include <QtGlobal>

#include "vokbook.h"
#include "vokbooks.h"
#include "vokmem.h"

namespace BookAppStats {

BookAppPercent fromRankCounts(int total, const QMap<int, int>& rankCounts)
{
    BookAppPercent percent;
    if (total <= 0)
        return percent;
    // Ranks missing from the map count as 0. With 200 items, 30 at rank 0, 70 never studied and 10
    // each at ranks 4 and 5, learned is 100 items or 50 % and finished 20 items or 10 %.
    const int learned = qMax(0, total - rankCounts.value(0) - rankCounts.value(NeverStudiedRank));
    const int finished = rankCounts.value(4) + rankCounts.value(5);
    percent.learned = learned * 100.0 / total;
    percent.finished = qMin(100.0, finished * 100.0 / total);
    return percent;
}

BookAppPercent ofBookSet(const QVector<QString>& bookIds)
{
    if (bookIds.size() != 1 || bookIds.first().isEmpty())
        return BookAppPercent();
    const QString& bookId = bookIds.first();
    const VokBook book = VokBooks::instance()->bookById(bookId);
    // A book whose pack is missing has no counts: it shows nothing learned
    // rather than everything.
    if (book._id != bookId || !VokBooks::instance()->isBookUsable(bookId))
        return BookAppPercent();
    const VokMem::RankCounts counts = VokMem::instance()->bookRankCounts(book.kbiid, bookId);
    QMap<int, int> ranks;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        ranks.insert(it.key(), it.value().first);
    return fromRankCounts(book.itemCount(true), ranks);
}

} // namespace BookAppStats
