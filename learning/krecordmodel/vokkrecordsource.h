#pragma once

#include <QString>
#include <QVector>

#include "vokkrecord.h"
#include "voklistcursor.h"

// The items a paging page walks through one at a time (the krecord detail
// page): a list described by its ids, a total and the rows a list already
// holds, read position by position as the page asks for them.
//
// A list with ids is keyed by them (krecord ids of a book, mem ids of a
// kbase); without ids, positions 0 .. total - 1 are read by offset from the
// book or kbase in list order. Pages count as users: the last one to leave
// (changePending(-1)) empties the source.
class VokKrecordSource
{
public:
    virtual ~VokKrecordSource() = default;

    // The ids of the list; the total becomes their number.
    virtual void setItems(const QVector<int>& ids) = 0;
    // The ids a list holds so far; complete false: the list holds more, in
    // the same order, which the source reads in the background behind them.
    virtual void setItems(const QVector<int>& ids, bool complete) = 0;
    // The same, with where the list stopped reading its ids (done: these
    // are all): the source reads only the ids past it.
    virtual void setItems(const QVector<int>& ids, const VokListCursor& next) = 0;
    // Whether every id of the list is known.
    virtual bool idsComplete() const = 0;
    // Waits, serving events, until count ids are known or all of them are
    // (or the wait gave up); at once when they are there.
    virtual void waitForIds(int count) = 0;
    // Waits, serving events, until the id is among the known ids or all of
    // them are (or the wait gave up); its position, -1 when it is not there.
    virtual int waitForKey(int key) = 0;
    // The id's position, asked directly when the ids up to it are not read
    // yet (every item of a book): the page opens on it at once, and its
    // neighbours are read next to it while the rest of the ids come. -1
    // when it is not there; waits as waitForKey() when it cannot be asked.
    virtual int placeKey(int key) = 0;
    // Waits, serving events, until the position can be read: at once when
    // its id is known or it is next to a position placeKey() placed, else
    // as waitForIds(position + 1).
    virtual void waitForPosition(int position) = 0;
    virtual void setTotal(int total) = 0;
    // Rows already read, kept for their positions.
    virtual void setKrecords(const QVector<VokKrecord>& rows) = 0;
    // mode 3 pages through every item of the list; bookId empty: a kbase;
    // level: the level selector the items were chosen by.
    virtual void setSource(int mode, const QString& bookId, int kbiid, int level) = 0;
    virtual void changePending(int delta) = 0;
    // The record at a position (an empty one outside the list or when it
    // cannot be read); it becomes the current position.
    virtual VokKrecord krecordAt(int position, bool useOrder) = 0;
    // Drops the item at a position; the total is one less.
    virtual void removeAt(int position) = 0;
    virtual int count() const = 0;
};
