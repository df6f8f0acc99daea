#pragma once

#include <QString>
#include <QtGlobal>

// The two orders the store reads a due page in for the benchmark's user, as
// it draws between them call by call, and the means to make its next draw a
// given one: the data store's random source seeded with a number found to
// give that order. A floor then reads the same rows in the same order, on the
// index made for that order, and its ratio measures the same work.
class ReviewOrders
{
public:
    enum Order { LevelFirst, NewestFirst };

    // Asks the store which order a draw gives after each of a few seeds,
    // until each order has one. False, and a message, when the store draws
    // an order the floors do not know. Leaves the random source reseeded.
    bool find();
    // Makes the store's next draw of a review order give order. What else
    // draws from the random source before it (on any thread) moves it on.
    void drawNext(Order order) const;

    // Call i of a timing: the two orders take turns, as the store's draws
    // spread its calls over both (i may be negative: a warm-up round).
    static Order ofCall(int i) { return (i & 1) == 0 ? LevelFirst : NewestFirst; }
    static const char* name(Order order);
    // The floor's ORDER BY terms of mems aliased as alias, and the mems
    // index whose walk gives that order.
    static QString orderBy(Order order, const QString& alias);
    static QString index(Order order);

private:
    quint32 m_seeds[2] = {0, 0};
};
