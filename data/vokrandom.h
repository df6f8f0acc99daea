#pragma once

#include <utility>

#include <QVector>
#include <QtGlobal>

// The data store's source of randomness (the spread of review times, the
// choice between two review orders, shuffled selections). One generator for
// the process, guarded, so any thread may draw; a test seeds it to make a
// run repeatable.
class VokRandom
{
public:
    // A number from 0 to n - 1; 0 when n is 0 or less.
    static int bounded(int n);
    // Makes the following draws repeatable.
    static void setSeed(quint32 seed);
    // Back to a seed from the system.
    static void reseed();

    // Shuffles items[from..] in place (Fisher-Yates over bounded()).
    template <typename T>
    static void shuffle(QVector<T>& items, int from = 0)
    {
        for (int i = items.size() - 1; i > from; --i) {
            const int j = from + bounded(i - from + 1);
            if (j != i)
                std::swap(items[i], items[j]);
        }
    }
};
