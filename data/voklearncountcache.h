#pragma once

#include <QHash>
#include <QMutex>
#include <QPair>
#include <QString>

// The (new, due) counts of a book's learning kept between changes, so that
// the study options and the reminder do not join a large book with the
// user's mems each time they show them.
//
// An entry belongs to the user, the book and the kbase its new count was
// narrowed to, and holds until one of these happens: a save or a merge of
// mems bumps the generation (invalidate()), or the clock reaches the moment
// the entry's due count can grow (the user's next review time after the
// count). A count that a reader started before an invalidation is never
// kept: the reader takes a ticket before it reads the rows and store()
// refuses a ticket older than the last invalidation, so a save that lands
// while the count runs cannot leave the count of the rows before it behind.
// Any thread.
class VokLearnCountCache
{
public:
    using Counts = QPair<int, int>;
    struct Key
    {
        QString uid;
        QString bkid;
        int kbiid = 0;
        bool operator==(const Key& other) const
        {
            return kbiid == other.kbiid && bkid == other.bkid && uid == other.uid;
        }
    };

    // Taken before the rows are read; handed to store().
    quint64 ticket() const;
    // The kept counts of key while now is before the entry's end; userDue
    // (when given) gets the user's due items in every book as they were
    // counted with them (-1: not counted).
    bool find(const Key& key, uint now, Counts& counts, int* userDue = nullptr) const;
    // Keeps counts read under ticket until validUntil (0: no end), unless
    // an invalidation came after the ticket. False when refused.
    bool store(const Key& key, const Counts& counts, quint64 ticket, uint validUntil, int userDue = -1);
    // The entries of one book (every book when bkid is empty) go, and every
    // ticket taken before is void.
    void invalidate(const QString& bkid);

private:
    struct Entry
    {
        Counts counts;
        uint validUntil = 0;
        int userDue = -1;
    };

    mutable QMutex m_mutex;
    QHash<Key, Entry> m_entries;
    quint64 m_generation = 0;
};

uint qHash(const VokLearnCountCache::Key& key, uint seed = 0);
