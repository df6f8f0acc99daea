#pragma once

#include <QMap>
#include <QString>
#include <QVector>

// The learning progress of one book set, widget- and thread-free.
struct BookAppPercent
{
    double learned = 0.0;
    double finished = 0.0;

    bool operator==(const BookAppPercent& other) const
    {
        return learned == other.learned && finished == other.finished;
    }
};

namespace BookAppStats {
// The never-studied items of a book, keyed apart from the ranks.
constexpr int NeverStudiedRank = -101;

// From the item count of the book and its per-rank counts: learned counts
// every item that left rank 0 (items never studied are not learned), finished
// those of ranks 4 and 5. 0 % for an empty book.
BookAppPercent fromRankCounts(int total, const QMap<int, int>& rankCounts);

// The progress of a book set read from the data store on the calling
// thread: only a set of exactly one installed book has any.
BookAppPercent ofBookSet(const QVector<QString>& bookIds);
} // namespace BookAppStats
