#pragma once

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>

#include "vokkrecordsource.h"
#include "voksingleton.h"

// The items the auto-play page and the item detail page walk through: a
// book or a kbase, the study option and level selector that chose them, a
// total, and optionally the ids or the rows a list already holds. It keeps
// the keys of the positions (krecord ids of a book, mem ids of a kbase, or
// the positions themselves when there are no ids), a play order over them
// (source order, shuffled or reversed), and a cache of the records read so
// far, filled one position at a time as the pages ask, the next one and its
// sound fetched ahead. The ids of a list the study options choose (or the
// rest of those a list hands over, or every item of a book for the detail
// page opened from the home page) are read by the learn loader in the
// list's order; a play starts with the first page of them and the rest
// follow while it plays. The detail page opened on one item of a whole book
// does not wait for the ids up to it: the item's place is counted on the
// book's index, and the positions next to it are read as its neighbours in
// book order until the ids reach them.
//
// Pages count as users: the last one to leave (changePending(-1)) empties
// the controller.
class VokPlayController : public QObject, public VokKrecordSource, public VokSingleton<VokPlayController>
{
    Q_OBJECT
    friend class VokSingleton<VokPlayController>;

public:
    enum Order { SourceOrder = 0, RandomOrder = 1, ReversedOrder = 2 };
    // The study option that lists every item, and the level selector of a
    // reset controller.
    static constexpr int AllItemsMode = 3;
    static constexpr int NoLevel = -100;

    void setItems(const QVector<int>& ids) override;
    void setItems(const QVector<int>& ids, bool complete) override;
    void setItems(const QVector<int>& ids, const VokListCursor& next) override;
    void setTotal(int total) override;
    void setKrecords(const QVector<VokKrecord>& rows) override;
    void setSource(int mode, const QString& bookId, int kbiid, int level) override;
    void changePending(int delta) override;
    VokKrecord krecordAt(int position, bool useOrder) override;
    void removeAt(int position) override;
    int count() const override { return m_total; }

    void waitForIds(int count) override;
    int waitForKey(int key) override;
    int placeKey(int key) override;
    void waitForPosition(int position) override;
    bool idsComplete() const override { return m_idsComplete; }

    void setOrder(int mode);
    int orderMode() const { return m_orderMode; }
    // Reads the position after the current one ahead, with its sound.
    void prefetchNext();
    VokKrecord currentKrecord(bool useOrder);
    // The cached record of a position; an empty one when the position is
    // out of range or not read yet.
    VokKrecord itemAt(int position, bool useOrder);

    int total() const { return m_total; }
    int currentIndex() const { return m_current; }
    int pendingUsers() const { return m_users; }
    bool hasLink() const { return m_hasLink; }
    QString bookId() const { return m_bookId; }
    int kbaseId() const { return m_kbiid; }
    int level() const { return m_level; }
    int mode() const { return m_mode; }
    QVector<int> ids() const { return m_ids; }
    // The whole play order, drawn to its end.
    QVector<int> order() const;
    // The positions of the play order drawn for good so far: every one in
    // source or reversed order.
    int drawnPositions() const { return m_drawn; }
    // The key a position is read under.
    int keyOf(int position, bool useOrder) const;
    bool isCached(int position, bool useOrder) const;

signals:
    // More ids came: the count grew; positions already in play keep their
    // items.
    void idsChanged();

private:
    VokPlayController() = default;
    void reset();
    void buildKeys();
    // Whether the ids are read by the loader: on the controller's own
    // thread, for the study options it lists.
    bool readsIdsInBackground() const;
    void requestIds();
    // The keys of the records read so far, which a new list keeps in front.
    QVector<int> cachedKeys() const;
    void onIdsRead(int request, const QVector<int>& ids, bool complete);
    void onPlaceRead(int request, int place);
    // Whether a key's place can be asked of the loader: every item of a
    // book, its ids still being read in book order.
    bool placesKeys() const;
    // Pins the key at a position past the ids read so far.
    void pin(int position, int key);
    // Places the key of a position past the ids read next to a placed one,
    // its neighbour in book order; false when there is none to read from.
    bool placeNextTo(int position);
    // The position left the list: the placed ones behind it move up.
    void shiftPlaced(int position);
    void takeIds(const QVector<int>& ids);
    void applyOrder();
    // Puts the ids from position from on behind the play order.
    void extendOrder(int from);
    // Draws the random order's positions up to count.
    void drawOrder(int count) const;
    // Draws a slice of the random order now and the rest in later slices.
    void drawSlice();
    void removeFromOrder(int key);
    int keyOfRow(const VokKrecord& row) const;
    void load(int position, bool useOrder);
    void dropKey(int key);
    bool readOne(int key, bool keyIsId, VokKrecord& record);
    // Reads the item of a position of a whole book next to a position read
    // already (or the book's last item), past that item's place in book
    // order rather than by offset, which walks the book up to the position.
    // -1 when there is no such neighbour or the book has no book order.
    int readBookNeighbour(int position, QVector<VokKrecord>& found);
    void completeLinked(VokKrecord& record);
    bool validForLookUp(int position, bool useOrder) const;
    // Positions without ids in source order play as they are: the order is
    // not written down, each position being its own key.
    bool isIdentityOrder() const;
    int orderSize() const;

    QString m_bookId;
    int m_kbiid = 0;
    int m_level = 0;
    int m_mode = 0;
    int m_current = -1;
    int m_total = 0;
    QVector<int> m_ids;
    bool m_idsComplete = true;
    // Where the list that handed the ids over stopped reading them.
    VokListCursor m_after;
    // The loader's answers each repeat the one before: how many of its ids
    // were taken (the head handed back counts as taken), and the ids held
    // before it began that its answers may bring again (ids handed over
    // without where their list stopped, records kept), not taken twice.
    int m_taken = 0;
    QSet<int> m_held;
    // The ids are the last answer itself, shared with it.
    bool m_idsShared = false;
    // Keys placed past the ids read so far, by position (placeKey() and
    // their neighbours); dropped as the ids reach them.
    QMap<int, int> m_placed;
    // The loader's place request waited for, and its answer.
    int m_placeRequest = 0;
    int m_placeAnswer = 0;
    // The loader's request whose answers are taken; 0 when none is.
    int m_idsRequest = 0;
    // Keys of records read for an earlier source, put in front of the ids
    // when they come.
    QVector<int> m_kept;
    QMap<int, VokKrecord> m_cache;
    QVector<VokKrecord> m_given;
    // A random order is drawn from its front (Fisher-Yates): each position
    // below m_drawn holds for good an item drawn from all those behind it;
    // the rest are drawn as they are asked for and between events, a slice
    // at a time, so that a long list never holds the page up while it is
    // shuffled. Drawing is no change a reader sees: a position reads the
    // same whenever it is drawn.
    mutable QVector<int> m_order;
    mutable int m_drawn = 0;
    bool m_sliceQueued = false;
    int m_users = 0;
    bool m_hasLink = false;
    int m_orderMode = SourceOrder;
    // Whether the last position asked for was in play order.
    bool m_lastUseOrder = false;
};
