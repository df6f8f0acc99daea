#pragma once

#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include "vokkrecord.h"
#include "voklearncountcache.h"
#include "voklistcursor.h"
#include "voksqlcondition.h"

class VokAttachedBookPack;
class VokKrecords;

// Picks the items a learning session, a review, an exam, a list page or a
// rank bar works on. Joined statements run on the calling thread's user
// connection with the book's pack attached, and join only the current
// user's mems; items are read into records through the krecords it serves.
//
// Holds no state of its own: VokKrecords makes one for each call and keeps
// the counts it caches, so the selection runs on any thread as VokKrecords
// does. Conditions are program text with "?" for values.
class VokKrecordsSelection
{
public:
    // The selection is for the user signed in when it is made, whoever is
    // signed in by the time its statements run.
    explicit VokKrecordsSelection(VokKrecords& krecords);

    // Attaches the book's pack to the calling thread's user connection; on
    // success the caller gives the pack back with VokKrecordDbGuard(packId, true).
    bool attachBookPack(const QString& bkid, int& packId, QString& alias);

    static QString levelConditions(int learnMode);
    // The current user's review order; writes its ORDER BY text.
    int reviewOrder(QString& order);
    int idInClause(const QString& bkid, const QVector<int>& ids, int kbiid, QVector<VokKrecord>& records, int first,
                   int count, int listMode);
    // Only the clause "id in(...)" of ids[first .. first + count - 1].
    static QString idInClause(const QVector<int>& ids, int first, int count);
    int reviewCount(const QString& bkid, int kbiid, QVector<int>& ids, int listMode, int selector, bool byKbase,
                    bool dueOnly);
    // See VokKrecords::randomItems().
    int randomItems(const QString& bkid, int kbiid, int selector, int count, QVector<VokKrecord>& items);
    // The statement of count draws in the pack attached as alias with its
    // krecords columns, by column, behind the book condition where: for
    // each draw's place, the first item of the selection level (none: any
    // item) among the next few of the book, read with its mem. "?" for the
    // places, the user, the book's values twice, the window's last offset
    // and the user.
    static QString drawStatement(const QString& alias, const QStringList& columns, const QString& where,
                                 const QString& level, const QString& column, int count);
    // The same for the pack's attachment, built once per attachment.
    static QString keptDrawStatement(const VokAttachedBookPack& pack, const QString& where, const QString& level,
                                     const QString& column, int count);
    QPair<int, int> krecordsLearnCount(const QString& bkid, int kbiid, int selector);
    // The kept (new, due) counts of every level, when there are any.
    bool keptLearnCount(const QString& bkid, int kbiid, QPair<int, int>& counts);
    // See VokKrecords::learnCountsAt().
    bool learnCountsAt(const QString& bkid, uint now, QPair<int, int>& counts, QString& source);
    // See VokKrecords::dueBetween().
    int dueBetween(const QString& bkid, uint from, uint to, QString& source);
    // See VokKrecords::learnCountsStatement().
    static QString learnCountsStatement(const QString& alias, const QString& where, bool byKbase);
    // See VokKrecords::rankHolds().
    bool rankHolds(const QString& bkid, int kbiid, int selector, int id);
    // See VokKrecords::bookPlace().
    int bookPlace(const QString& bkid, int id);
    // See VokKrecords::bookNeighbourId().
    int bookNeighbourId(const QString& bkid, int id, bool forward);
    // See VokKrecords::rankIdsPage().
    int rankIdsPage(const QString& bkid, int kbiid, int selector, VokListCursor& cursor, int limit, QVector<int>& ids);
    static QString rankIdsStatement(const QString& alias, const QString& where, bool leftJoin, bool started);
    // rankIdsStatement() for a pack without book order (no "ord"): its
    // row order, past the cursor's row; level is the mems' condition of the
    // level selector. "?" for the book's values, the user (not for every
    // item), the cursor (when started) and the limit.
    static QString rowOrderIdsStatement(const QString& alias, const QString& where, const QString& level,
                                        int selector, bool started);
    // rankIdsPage()'s walk of every item of the book, without the mems.
    static QString everyItemStatement(const QString& alias, const QString& where, bool started);
    // See VokKrecords::notebookIdsStatement().
    static QString notebookIdsStatement(const QString& alias, const QString& where, const QString& level, int selector,
                                        bool timed, bool started);
    int getKrecordsByLevel(const QString& bkid, int kbiid, int levelMode, int count, QVector<VokKrecord>& records);
    int randomKrecords(const QString& bkid, int count, QVector<VokKrecord>& records);
    int addDistractors(const QString& bkid, const QStringList& exclude, int count, QVector<VokKrecord>& pool);
    int fetchReviewItems(const QString& bkid, int kbiid, const QStringList& exclude, QVector<VokKrecord>& pool);
    int getKrecordsOfReview(const QString& bkid, int kbiid, QVector<VokKrecord>& items, int& found,
                            const VokSqlCondition& condition, int offset, int limit, bool* failed = nullptr);
    VokKrecord randomKr();
    int krecordsByOrd(const QString& bkid, int ord, bool backward, int count, QVector<VokKrecord>& records,
                      bool plainOnly);

    // The items of the user's mems already read (a kbase list's page), in
    // the mems' order; what is found nowhere is asked of the server. See
    // VokKrecords::krecordsOfMems() for read.
    int krecordsOfMems(const QVector<VokMemRecord>& mems, int kbiid, QVector<VokKrecord>& items,
                       QVector<VokKrecord> read);
    // See VokKrecords::kbaseMemsPage().
    int kbaseMemsPage(const QString& uid, int kbiid, int selector, VokListCursor& cursor, int limit, QVector<int>& ids,
                      QVector<VokMemRecord>& mems, QVector<VokKrecord>& items);
    static QString kbaseMemsStatement(const QString& alias, const QStringList& columns, const QString& level,
                                      bool started);
    // See VokKrecords::pageBooksStatement().
    static QString pageBooksStatement(const QString& level, bool started);

private:
    // Where a plain item of the book stands among every item of it as
    // rankIdsPage() lists them: its (ord, id) in book order, else its row.
    // 1 found, 0 when the book does not hold it, -1 when it cannot be read
    // (logged as what, the caller's name).
    int everyItemAnchor(const char* what, VokAttachedBookPack& pack, const QString& bkid, int id, bool bookOrder,
                        QVariantList& anchor);
    // bookPlace()'s count of the book's plain items before the anchor
    // (ord, id), with its values; "" when the pack's book-order index
    // cannot take it.
    static QString placeByOrdStatement(VokAttachedBookPack& pack, const QVariantList& anchor, QVariantList& values);
    // The pack's krecords_bkid_ord index is on (bkid, ord), as the schema
    // declares it, and the book is selected by bkid.
    static bool hasBookOrderIndex(VokAttachedBookPack& pack);
    // rankIdsPage() of the notebook: its notes newest first.
    int notebookIdsPage(const QString& bkid, int kbiid, int selector, VokListCursor& cursor, int limit,
                        QVector<int>& ids);

    // randomItems() within the attached pack, none of drawn again; false
    // when the book is to be listed whole instead (short, or a statement
    // failed).
    bool drawItems(VokAttachedBookPack& pack, const QString& bkid, int kbiid, int selector, int count, QSet<int>& drawn,
                   QVector<VokKrecord>& items);
    // The first place of the book's items in column and the span of places
    // to draw from; false for a short book (or a failed read).
    bool bookSpan(VokAttachedBookPack& pack, const QString& bkid, const QString& column, qint64& first, int& span);
    // The items of ids with their mems, appended to items in the order of ids.
    void readByIds(const QString& bkid, int kbiid, const QVector<int>& ids, QVector<VokKrecord>& items);
    // The book's items among the user's mems of the level, when the user
    // has fewer than limit such mems (0: any number); false otherwise.
    bool idsOfLevelMems(VokAttachedBookPack& pack, const QString& bkid, const QString& level, int limit,
                        QVector<int>& ids);
    // indexedOrder: orderText is one of the orders a mems index gives.
    // failed is set when the read could not run.
    int reviewPage(const QString& bkid, int kbiid, QVector<VokKrecord>& items, const VokSqlCondition& condition,
                   int offset, int limit, const QString& orderText, bool indexedOrder, bool& failed);
    int reviewByMems(int kbiid, QVector<VokKrecord>& items, int& found, const VokSqlCondition& condition, int offset,
                     int limit, const QString& orderText, bool& failed);
    // read: false when the one-pass statement failed.
    QPair<int, int> readLearnCounts(VokAttachedBookPack& pack, const QString& bkid, int kbiid, int selector,
                                    uint now, bool& read);
    // The kept counts of key, when none of the user's review times lies
    // between their count and now.
    bool findKept(const VokLearnCountCache::Key& key, uint now, QPair<int, int>& counts, int* userDue = nullptr);
    // Whether one of the user's review times lies between from and to (in
    // either order): a due count made at one is not the count at the other.
    // True when it cannot be read.
    bool reviewTimeBetween(uint from, uint to);
    // How a due page of the book in an indexed review order is read: the
    // user's mems first, the book's items first, or not at all (the book
    // holds none of the user's due items).
    // Unknown: nothing is kept to tell.
    enum class DueWalk { MemsFirst, BookFirst, Nothing, Unknown };
    DueWalk dueWalk(const QString& bkid, int kbiid, int limit);
    // Whether the book holds any of the user's due items.
    bool holdsDueItem(VokAttachedBookPack& pack);
    // The user's due items in every book.
    int userDueCount(uint now);
    // What a count of the book attached as pack with the terms book is read
    // of: the pack, its attachment, its file's data version and the terms.
    static QString countSource(VokAttachedBookPack& pack, const VokSqlCondition& book);
    bool findReviewKrecord(const VokMemRecord& mem, int kbiid, bool sessionLost, VokKrecord& record);
    // The items of mems already read, in their order; a mem whose item is
    // found nowhere is named in the missing lists.
    // read as krecordsOfMems() takes it.
    int itemsOfMems(const QVector<VokMemRecord>& mems, int kbiid, bool sessionLost, QVector<VokKrecord>& items,
                    QStringList& missingBooks, QStringList& missingKrecords, QVector<VokKrecord> read = {});
    // The items of the mems in the books they were learned in, read one
    // statement per pack; by ownItemKey(). Mems whose item was read (read
    // as above) are passed over. A kbase page read this way (kbiid above 0)
    // names the pack that held most of it for kbaseMemsPage().
    QHash<QString, VokKrecord> readOwnItems(const QVector<VokMemRecord>& mems, int kbiid,
                                            const QVector<VokKrecord>& read);
    static QString ownItemKey(const VokMemRecord& mem);
    // The book of the first mem of the kbase's page past the cursor, when
    // its pack is here; else empty.
    QString pageLeadBook(const QString& uid, int kbiid, int selector, const VokListCursor& cursor);
    // kbaseMemsPage() through the attached pack; -1 when its statement
    // cannot run.
    int readMemsWithItems(VokAttachedBookPack& pack, const QString& uid, int kbiid, int selector, VokListCursor& cursor,
                          int limit, QVector<int>& ids, QVector<VokMemRecord>& mems, QVector<VokKrecord>& items);
    bool readPlace(const QString& place, const QString& column, const QString& value, QVector<int>& triedPacks,
                   VokKrecord& record);

    VokKrecords& m_krecords;
    const QString m_uid;
};
