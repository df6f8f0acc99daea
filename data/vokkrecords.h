#pragma once

#include <atomic>

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSqlDatabase>
#include <QStringList>
#include <QVector>

#include "vokkrecord.h"
#include "voklearncountcache.h"
#include "voklistcursor.h"
#include "voksingleton.h"
#include "voksqlcondition.h"

class QSqlQuery;
class VokAttachedBookPack;
class VokStatementRows;

// The one access point to table krecords wherever it lives: a book's pack
// (through the pack pool), the user's notebook and the cache database. Turns
// rows into records, looks items up, counts and lists a book's items,
// resolves link records and applies the server's notebook rows.
//
// Conditions passed in are program text with "?" placeholders; their values
// are bound. Runs on any thread: connections come from the pool and from
// VokDatabase::connection(), and the caches are guarded.
class VokKrecords : public QObject, public VokSingleton<VokKrecords>
{
    Q_OBJECT
    friend class VokSingleton<VokKrecords>;
    // The selection reads items through the private readers below.
    friend class VokKrecordsSelection;
public:
    // The mem columns that follow the krecord columns in a select.
    static QString memSelectList();

    static void readKrecord(const QSqlQuery& query, const QStringList& columnNames, VokKrecord& record,
                            int columnCount);
    static void readMem(const QSqlQuery& query, VokMemRecord& mem, int first);
    static void readMem(const VokStatementRows& rows, VokMemRecord& mem, int first);

    // failed, when given, tells a statement that did not run or stopped
    // part way from one that found nothing.
    int getKrecordsBySql(const QSqlDatabase& connection, const QString& sql, const QVariantList& values,
                         QVector<VokKrecord>& records, int kbiid, const QString& bkid, bool* failed = nullptr);
    VokKrecord krecordById(const QString& bkid, int id);
    VokKrecord krecordByUid(const QString& bkid, const QString& _id);
    int getKrecordsBySql(const QString& bkid, const QVector<int>& ids, QVector<QPair<int, QString>>& pairs,
                         bool answerField);
    int krecordIds(const QString& bkid, QVector<int>& ids, int mode,
                   const VokSqlCondition& condition = VokSqlCondition());
    // ok, when given, tells whether the count was read (a failed or
    // interrupted read counts 0).
    int krecordsCount(const QString& bkid, bool distinct, bool plainOnly,
                      const VokSqlCondition& condition = VokSqlCondition(), bool* ok = nullptr);
    int getKrecords(const QString& bkid, QVector<VokKrecord>& records, int offset, int limit, bool withMems,
                    bool plainOnly, const VokSqlCondition& condition = VokSqlCondition(),
                    const QString& order = QString());
    // The plain items of a whole book as its item list shows them, with the
    // user's mems: in book order (by ord, ties by id) where the pack has
    // book order, else as the pack holds them (the notebook newest first).
    int bookItems(const QString& bkid, QVector<VokKrecord>& records, int offset, int limit);
    // The next at most limit plain items of a book in book order past the
    // item from (forward), or before it nearest first; from without an id:
    // from the book's first item, or its last. Each read walks the book's
    // index from that place, so a step deep in a long book costs what one
    // at its head does. -1 when the book has no book order to read by (the
    // notebook, a pack without "ord"): the caller reads by offset.
    int bookItemsNextTo(const QString& bkid, const VokKrecord& from, bool forward, int limit,
                        QVector<VokKrecord>& records);

    void resolveLinks(QVector<VokKrecord>& records);
    bool resolveLink(VokKrecord& record, bool cacheFirst, bool withDictionary);

    // The notes of one upload as they were sent, by _id.
    using UploadedNotes = QHash<QString, QJsonObject>;

    // JSON of the notebook's rows not yet uploaded (of the current user's
    // notebook, or of the notebook named); empty when none.
    QByteArray dataForSync();
    QByteArray dataForSync(const QString& notebookId);
    static UploadedNotes uploadedNotes(const QByteArray& json);
    // Writes the server's notebook rows (header line + rows) in a
    // transaction of the notebook connection, then notebookChanged(). A row
    // that is malformed or cannot be written rolls every row back: false,
    // and the notebook holds what it held.
    bool update(const QString& text, bool full);
    // The same into a krecords table reached through db ("krecords" of the
    // notebook connection, or "pack_notebook.krecords" of a user connection
    // the notebook is attached to), inside the caller's transaction; emits
    // nothing. full inserts every row when the table is empty. With the
    // notes of the upload the reply answers, a note changed since it was
    // sent stays as it is, unsynced; without them every unsynced note makes
    // way for the server's rows. Returns the number of rows that failed.
    int applyServerNotes(const QString& text, bool full, const QSqlDatabase& db, const QString& table,
                         const UploadedNotes* uploaded);
    // Of the live notes of one item, all but the newest (the highest "ts",
    // then the highest id) are removed (and go up as removed). False when
    // the statement failed.
    static bool mergeDuplicateNotes(const QString& quotedTable, const QSqlDatabase& db);
    // The notebook's rows changed: its counts go and the pages hear it.
    void notebookChanged();
    bool deleteUnsynced();

    int bookIntegerId(const QString& bkid, const QString& attachName);
    // The column names of krecords on a connection, or of an attached pack.
    QStringList fieldsForQueryKrecord(const QSqlDatabase& db, const QString& attachName = QString());
    // " where ..." selecting a book's items (empty: no book part).
    // byIds: the rows are picked by an id list, so the book's terms are
    // written to keep the planner on the id index instead of walking the
    // whole book through the book index.
    VokSqlCondition bookCondition(const QStringList& columns, const QString& bkid, bool plainOnly,
                                  const QString& attachName, bool byIds = false);
    QString listOrder(int listMode, const QString& bkid, int kbiid);

    bool linkFlag() const { return m_linkFlag; }
    void setLinkFlag(bool on) { m_linkFlag = on; }

    // Drops the kept learn counts of a book, or of every book when bkid is
    // empty: its mems changed. A count that was being read meanwhile is not
    // kept either.
    void invalidateCounts(const QString& bkid);

    // Attaches the book's pack to the calling thread's user connection, so
    // that one statement joins its krecords with the user's mems. On success
    // the caller gives the pack back with VokKrecordDbGuard(packId, true).
    bool attachBookPack(const QString& bkid, int& packId, QString& alias);

    // Selection of learning, review, exam and list items (joined with the
    // current user's mems), done by VokKrecordsSelection. Conditions are
    // program text with "?" for values.
    static QString levelConditions(int learnMode);
    // The current user's review order; writes its ORDER BY text.
    int reviewOrder(QString& order);
    int idInClause(const QString& bkid, const QVector<int>& ids, int kbiid, QVector<VokKrecord>& records, int first,
                   int count, int listMode);
    // Only the clause "id in(...)" of ids[first .. first + count - 1].
    static QString idInClause(const QVector<int>& ids, int first, int count);
    int reviewCount(const QString& bkid, int kbiid, QVector<int>& ids, int listMode, int selector, bool byKbase,
                    bool dueOnly);
    // Up to count of the book's items at a level selector (those
    // reviewCount() lists), drawn at random, with their mems, appended to
    // items, none of those already in items again; returns how many were
    // added. However long the book, only a bounded number of its rows is
    // read: a few short windows of the book at random places, each draw
    // reading its item in the same statement, or the user's mems of the
    // level when they are few. A short book (or the notebook) is listed
    // whole in random order.
    int randomItems(const QString& bkid, int kbiid, int selector, int count, QVector<VokKrecord>& items);
    // (new, due) of the current user in a book; with selector -100 (every
    // level) kept until the book's mems change or the user's next item falls
    // due. kbiid narrows the new count to the items of that kbase (0: all).
    QPair<int, int> krecordsLearnCount(const QString& bkid, int kbiid, int selector);
    // (new, due) of the current user in a book at now (server seconds), as
    // krecordsLearnCount() counts them for every level and no kbase, read at
    // that very time and never kept. source names what they were read of:
    // the book's pack as attached and written, and the book's terms. False
    // when they could not be read.
    bool learnCountsAt(const QString& bkid, uint now, QPair<int, int>& counts, QString& source);
    // The joined rows of the book's items and the current user's mems whose
    // review time lies in (from, to]: what the book's due count grew by
    // between two times, while nothing else changed. source as above: the
    // rows add only to a count read of the same. -1 when they cannot be
    // counted.
    int dueBetween(const QString& bkid, uint from, uint to, QString& source);
    // Moves on whenever kept counts go (invalidateCounts()): a save, a
    // merge of mems, a note, a new user's data.
    quint64 countsGeneration() const { return m_learnCounts.ticket(); }
    // The counts krecordsLearnCount() kept for every level (selector -100),
    // without reading any row; false when none are kept.
    bool keptLearnCount(const QString& bkid, int kbiid, QPair<int, int>& counts);
    // The one-pass statement of krecordsLearnCount() with every level, for
    // the pack attached as alias, behind the book condition; "?" for the
    // kbase (byKbase), now, the user and the book's values.
    static QString learnCountsStatement(const QString& alias, const QString& where, bool byKbase);
    // Whether the item of that id is among those reviewCount() and
    // rankIdsPage() list for the level selector, asked of that one item.
    bool rankHolds(const QString& bkid, int kbiid, int selector, int id);
    // The place of a plain item of the book among every item of it as
    // rankIdsPage() lists them for every item (VokMem::EveryItem): the
    // count of those before it, on the book's index, so a place deep in a
    // long book is known without reading the ids up to it. -1 when the book
    // does not hold the item; -2 when it cannot be counted (the notebook, a
    // statement that failed): the caller reads the ids instead.
    int bookPlace(const QString& bkid, int id);
    // The id of the item next to that one (forward) or before it in the
    // same list; 0 when there is none, -1 when it cannot be read.
    int bookNeighbourId(const QString& bkid, int id, bool forward);
    // The next at most limit ids of the book's items at a level selector
    // that the current user has learned, in book order (in a pack without
    // "ord", the order of its rows; in the notebook, newest note first as
    // reviewCount() lists it), past the cursor (which moves on). -1 when its
    // statement fails: the caller then lists the book whole with
    // reviewCount().
    int rankIdsPage(const QString& bkid, int kbiid, int selector, VokListCursor& cursor, int limit,
                    QVector<int>& ids);
    // The statement rankIdsPage() runs, for the pack attached as alias,
    // behind the book condition; "?" for the user, the book's values, the
    // cursor (when started) and the limit.
    static QString rankIdsStatement(const QString& alias, const QString& where, bool leftJoin, bool started);
    // The statement rankIdsPage() runs for the notebook attached as alias,
    // behind the book condition: its notes with a time (timed), newest
    // first, or those without one; level is the mems' condition of the
    // level selector. "?" for the book's values, the user (not for every
    // item), the cursor (when started: the time and id, or the id) and the
    // limit.
    static QString notebookIdsStatement(const QString& alias, const QString& where, const QString& level, int selector,
                                        bool timed, bool started);
    int getKrecordsByLevel(const QString& bkid, int kbiid, int levelMode, int count, QVector<VokKrecord>& records);
    int randomKrecords(const QString& bkid, int count, QVector<VokKrecord>& records);
    int addDistractors(const QString& bkid, const QStringList& exclude, int count, QVector<VokKrecord>& pool);
    int fetchReviewItems(const QString& bkid, int kbiid, const QStringList& exclude, QVector<VokKrecord>& pool);
    // failed, when given, tells a read that could not run (a statement
    // that failed, a pack that could not be attached) from one that found
    // nothing due.
    int getKrecordsOfReview(const QString& bkid, int kbiid, QVector<VokKrecord>& items, int& found,
                            const VokSqlCondition& condition, int offset, int limit, bool* failed = nullptr);
    // The items of mems the caller read already (VokMem::memIdsPage()), in
    // the mems' order. read: items read with the mems (kbaseMemsPage()),
    // read[i] the item of mems[i] or empty; the empty ones are looked for.
    int krecordsOfMems(const QVector<VokMemRecord>& mems, int kbiid, QVector<VokKrecord>& items,
                       QVector<VokKrecord> read = {});
    // VokMem::memIdsPage() with the mems, for a kbase list's page: where the
    // pack that held the kbase's last page read (or, with none known, the
    // pack of the page's first mem) can be attached, each mem's item comes
    // in the same statement. items[i] is the item of mems[i], or empty where
    // it is to be looked for with krecordsOfMems().
    int kbaseMemsPage(const QString& uid, int kbiid, int selector, VokListCursor& cursor, int limit, QVector<int>& ids,
                      QVector<VokMemRecord>& mems, QVector<VokKrecord>& items);
    // The statement kbaseMemsPage() runs for the pack attached as alias
    // with its krecords columns: those columns, memSelectList(), then the
    // mem's ts and rowid (the cursor); "?" as in VokMem::memIdsStatement().
    static QString kbaseMemsStatement(const QString& alias, const QStringList& columns, const QString& level,
                                      bool started);
    // The statement that reads the books of the mems of a kbase's page
    // (the same walk as VokMem::memIdsStatement(), the same "?"): each
    // mem's bkid and bkid1, newest answer first.
    static QString pageBooksStatement(const QString& level, bool started);
    VokKrecord randomKr();
    int krecordsByOrd(const QString& bkid, int ord, bool backward, int count, QVector<VokKrecord>& records,
                      bool plainOnly);

    // Notebook notes (rows of the notebook database that point at the noted
    // krecord), kept by VokKrecordsNotes, and content helpers.
    bool isNoteExists(const QString& linkId);
    // What an add came to: a note written (new, or a removed one back), the
    // krecord a note already, or nothing written and why.
    enum class NoteAdd { Added, AlreadyNoted, NotebookFull, NoNotebook, Failed };
    NoteAdd addNoteWithResult(const VokKrecord& krecord);
    // What a batch of adds came to: the krecords written as notes, those
    // that were notes already, those the notebook's limit held back; no
    // notebook at all, or a batch that could not be written (then nothing
    // of it was kept).
    struct NoteBatch
    {
        int added = 0;
        int alreadyNoted = 0;
        int heldBack = 0;
        bool noNotebook = false;
        bool failed = false;
    };
    // Adds the krecords to the notebook in one transaction with the notes'
    // signals held back, then tells once for the whole batch: the
    // notebook's change (when a note was added), its limit (when it held
    // one back), a missing notebook. A batch near the limit thus says it
    // once, not once per krecord left out.
    NoteBatch addNotes(const QVector<VokKrecord>& krecords);
    // The krecord is a note now (added, or one already).
    bool addNote(const VokKrecord& krecord);
    // The visitor has no notebook: every add is refused and says why.
    static bool hasNotebook();
    bool removeNote(const QString& linkId);
    int cardType(const VokKrecord& krecord);
    bool hasCardType(const VokKrecord& krecord) { return cardType(krecord) >= 0; }
    QString voiceName(const VokKrecord& krecord);
    // Relative to the content folders, beginning with "/books/"; empty when
    // the name or the book id could leave those folders.
    QString voicePath(const QString& name, const VokKrecord& krecord);
    QString soundSource(const VokKrecord& krecord, bool online);
    QString dictionaryNotes(const VokKrecord& krecord);
    // dictionaryNotes() of every row from from on that has no notes1 of
    // its own, put into its notes1: one statement per dictionary and chunk
    // of rows, not one per row.
    void fillDictionaryNotes(QVector<VokKrecord>& rows, int from);
    static QString md5Hex(const QString& text);
    // The notebook's row limit (live and removed rows alike).
    static constexpr int NotebookLimit = 2000;

signals:
    void krecordChanged(const QString& bookId);
    // removedAwaitSync: removed notes whose removal has not gone up yet
    // still hold rows; the next sync frees them.
    void noteCountExceeded(bool removedAwaitSync);
    // An add asked for with no notebook to hold it (the visitor's case).
    void notebookMissing();
    // An add (or a batch of them) that could not be written, so nothing was
    // added: fullFolder is the notebook's folder when its disk (or the
    // database) had no room, empty for another failure.
    void noteNotAdded(const QString& fullFolder);

private:
    VokKrecords() = default;
    // getKrecords(), with byIds as bookCondition() takes it.
    int readKrecords(const QString& bkid, QVector<VokKrecord>& records, int offset, int limit, bool withMems,
                     bool plainOnly, const VokSqlCondition& condition, const QString& order, bool byIds);
    int englishKbase();
    // Whether a book's items are read in book order: a pack with "ord",
    // not the notebook.
    bool hasBookOrder(const QString& bkid);
    // The pack of a book's items (the cache's for "cache"); 0 when the book
    // is not known.
    int bookPackId(const QString& bkid);
    // The pack a place of a linked or reviewed item is read from: "cache"
    // is the cache, a book only its own pack; 0 when there is none.
    int placePackId(const QString& place);
    // The same for the places of one page: installed keeps which packs'
    // files were found, so that each is looked for once.
    int placePackId(const QString& place, QHash<int, bool>& installed);
    VokKrecord krecordWhere(const QString& bkid, const QString& column, const QVariant& value);
    // The rows of a kbaseMemsStatement(): each row's item (empty where the
    // pack has none) with its mem, read as getKrecordsBySql() reads them
    // but with no links resolved, and the two cursor columns into keys.
    // False when the statement did not run; failed: an error ended it.
    bool readItemsWithMems(QSqlQuery& query, const QVariantList& values, QVector<VokKrecord>& records,
                           QVector<qint64>& keys, bool& failed);
    // A book whose pack held the items of the last page of the kbase's mems
    // read item by item; empty when there was none.
    QString kbasePageBook(int kbiid);
    void keepKbasePageBook(int kbiid, const QString& bkid);
    void readMems(QVector<VokKrecord>& records, int from);
    VokSqlCondition fullCondition(const QStringList& columns, const QString& bkid, bool plainOnly,
                                  const VokSqlCondition& condition, bool byIds = false);
    bool resolveFrom(VokKrecord& record, const QString& place);

    VokLearnCountCache m_learnCounts;
    QHash<QString, int> m_bookIntegerIds;
    // kbasePageBook() by kbase, under m_mutex.
    QHash<int, QString> m_kbasePageBooks;
    QMutex m_mutex;
    std::atomic<bool> m_linkFlag{true};
    // The English kbase (voice names are not percent-encoded there); 0
    // until looked up with a result.
    std::atomic<int> m_englishKbase{0};
};
