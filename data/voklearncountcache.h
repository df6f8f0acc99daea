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
// narrowed to, and holds until a save or a merge of mems bumps the
// generation (invalidate()). It keeps the time it was counted at: its due
// count stands only while none of the user's review times lies between
// then and now, which the reader asks of the mems (any of them, written
// before or after the count, in this book or another that shares items).
// A count that a reader started before an invalidation is never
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
    // The kept counts of key and the time they were counted at; userDue
    // (when given) gets the user's due items in every book as they were
    // counted with them (-1: not counted).
    bool find(const Key& key, Counts& counts, uint* countedAt, int* userDue = nullptr) const;
    // Keeps counts read under ticket at countedAt, unless an invalidation
    // came after the ticket. False when refused.
    bool store(const Key& key, const Counts& counts, quint64 ticket, uint countedAt, int userDue = -1);
    // The entries of one book (every book when bkid is empty) go, and every
    // ticket taken before is void.
    void invalidate(const QString& bkid);

private:
    struct Entry
    {
        Counts counts;
        uint countedAt = 0;
        int userDue = -1;
    };

    mutable QMutex m_mutex;
    QHash<Key, Entry> m_entries;
    quint64 m_generation = 0;
};

uint qHash(const VokLearnCountCache::Key& key, uint seed = 0);
