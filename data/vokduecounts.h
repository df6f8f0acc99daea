#pragma once

#include <QHash>
#include <QMap>
#include <QPair>
#include <QString>

// The current user's due items, counted whole once and then kept up with
// the clock. Items fall due one by one as their review times come; while
// nothing else changed, the next count only adds the mems whose review time
// came since the last one (a short range of an index) instead of walking
// every due item of the user again, which at a million learned items costs
// a good part of a second each time.
//
// Anything else that can change a count makes the next one whole: a write
// to the user's file by another connection (its data version) or by the
// calling one (its changes), another user or file, the data store's kept
// counts dropped (a saved page, a merge, a note), a clock set back, a count
// that failed; for a book also its pack attached again or written (the
// notebook) and its terms. The counts are those VokMem::dueByKbase() and
// VokKrecords::learnCountsAt() give, whole or kept up.
//
// Reads through the calling thread's connections: one object per thread.
class VokDueCounts
{
public:
    // The due items of each kbase the user's mems name, at now (server
    // seconds); empty when they cannot be read.
    QMap<int, int> byKbase(uint now);
    // (new, due) of the user in a book at now.
    QPair<int, int> ofBook(const QString& bkid, uint now);
    // The next counts are whole ones.
    void forget();
    // Whether the last count was a whole one, rather than kept up with the
    // items that fell due since the one before.
    bool lastWasWhole() const { return m_lastWhole; }

private:
    struct Kept
    {
        // stamp() when the counts were read.
        QString stamp;
        uint at = 0;
    };
    struct KeptKbases : Kept
    {
        QMap<int, int> due;
    };
    struct KeptBook : Kept
    {
        QPair<int, int> counts;
        // The book's pack and terms as VokKrecords named them.
        QString source;
    };

    // The user, the connection, the file as it is written and the data
    // store's kept counts, read before any count.
    static QString stamp();
    bool keepsUp(const Kept& kept, const QString& stamp, uint now) const;

    bool m_hasKbases = false;
    KeptKbases m_kbases;
    QHash<QString, KeptBook> m_books;
    bool m_lastWhole = true;
};
