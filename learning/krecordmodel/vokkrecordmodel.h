#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

#include "vokkrecord.h"
#include "voklistcursor.h"

// The items behind every krecord list: a whole book, one book at one rank,
// a whole kbase at one rank, or the user's notebook; the dictionary page
// fills it directly with setKrecords().
//
// Rows are loaded a page of 100 at a time through canFetchMore()/fetchMore(),
// each page announced as a model reset. A rank list first collects the ids
// of the whole selection (krecord ids of the book, or the user's mem ids of
// the kbase, newest first) and then reads only the rows of the next page.
// Up to 99 rows can be checked for batch marking. Three columns: the row
// number with its check box, the item, the rank icon; the delegate reads
// each row through the roles below.
//
// The model stays current by itself: a book changed elsewhere is read
// again, a level written elsewhere reaches its rows, pictures fetched or
// made small are shown, and a change of user lets go of the book.
class VokKrecordModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role {
        RankRole = Qt::UserRole + 1,
        LevelRole,
        PhoneticRole,
        SecondTextRole,
        IdRole,
        CardTypeRole,
        ThumbnailRole,
        CheckedRole,
        BookLineRole,
        AddTimeRole,
        RefIdRole,
        QuestionRole,
        LayoutKindRole,
    };
    enum Column { NumberColumn = 0, ItemColumn = 1, RankColumn = 2, ColumnCount = 3 };

    static constexpr int PageSize = 100;
    // Ids read per statement when the whole id list is asked for.
    static constexpr int IdChunk = 5000;
    static constexpr int MaxChecked = 99;
    // The rank selector of a list without rank filter.
    static constexpr int AllItems = -100;

    explicit VokKrecordModel(QObject* parent = nullptr);
    ~VokKrecordModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Lists a book (bookId) or a whole kbase (bookId empty) at a rank
    // selector (AllItems: every item of the book); totalCount is the
    // caller's expectation, corrected once the last page is read.
    void setSource(const QString& bookId, int kbiid, int rankSelector, int totalCount);
    // Shows exactly these rows; nothing more is fetched.
    void setKrecords(const QVector<VokKrecord>& rows);
    // Empties the rows; the checks and the id list stay until the next
    // setSource().
    void clear();
    void clearChecks();

    // Batch marking of the checked rows, in one transaction: every row gets
    // the level of the rank, or none does. False when the write failed.
    bool setRankForChecked(int rank);
    // Adds the checked rows to the notebook, or removes them (they then
    // leave the list). Returns how many notes changed: rows that were notes
    // already are not counted. A notebook at its limit, or none at all, is
    // told once for the batch (noteCountExceeded(), notebookMissing() of
    // VokKrecords).
    int setNoteForChecked(bool add);
    // Fills a row that only points at linked content, when that is here.
    void loadLinkedContent(const QModelIndex& index);

    int checkedCount() const { return m_checked.size(); }
    QVector<int> checkedRows() const { return m_checked; }
    int totalCount() const { return m_totalCount; }
    void setTotalCount(int count) { m_totalCount = count; }
    int loadedCount() const { return m_loadedCount; }
    // The ids of the whole list (a rank of a book, or a kbase), read to
    // its end on the first call; empty for a whole book, read by offsets.
    const QVector<int>& idList();
    // The ids read so far, without reading more, and whether they are all.
    const QVector<int>& idsRead() const { return m_ids; }
    bool allIdsRead() const { return m_idCursor.done; }
    // Where the reading of the ids stopped: a reader of the rest goes on
    // from there.
    const VokListCursor& idCursor() const { return m_idCursor; }
    // Whether the list (read again or not) still holds the item of a row.
    bool holds(const VokKrecord& row);
    const QVector<VokKrecord>& rows() const { return m_rows; }
    QString bookId() const { return m_bookId; }
    int kbaseId() const { return m_kbiid; }
    int rankSelector() const { return m_rankSelector; }
    bool isNotebook() const { return m_notebook; }
    bool hasLink() const { return m_hasLink; }
    bool isLinkDataSynced() const { return m_linkDataSynced; }
    // A page of the list's ids is being read by the loader: its rows come
    // when the answer does.
    bool isWaitingForIds() const { return m_idsRequest != 0; }
    void setLinkDataSynced(bool synced) { m_linkDataSynced = synced; }

    // What is still to be read of the list, taken on the model's thread for
    // a reader on another thread.
    struct Remaining
    {
        QString bookId;
        int kbiid = 0;
        int rankSelector = AllItems;
        QVector<int> ids;
        int loaded = 0;
        bool hasLink = false;
        bool valid = false;
    };
    Remaining remaining() const;
    // Reads the rows of what remains on the calling thread's own
    // connection, in list order; touches no model.
    static QVector<VokKrecord> readRemaining(const Remaining& what);
    // Appends rows read for a state of the list; dropped when the list
    // moved on since (another source, or more rows loaded meanwhile).
    Q_INVOKABLE void appendFetched(const QVector<VokKrecord>& rows, const QString& bookId, int loadedBefore,
                                   int loadedAfter);

    // The krecord a row's note is kept under: the item a notebook row points
    // at, else the row's own item.
    static QString noteKey(const VokKrecord& row);

    // The row height of a row of this list at a font level (1..5; anything
    // else counts as 3).
    int rowHeight(const VokKrecord& row, int fontLevel) const;

signals:
    void krecordChanged(const QString& bookId);
    void checkedCountExceeded();

public slots:
    void onKrecordChanged(const QString& bookId);
    void onLevelChanged(const QString& krid, int level);
    // The loader counted a book's items.
    void onItemCountRead(const QString& bookId, int count);
    // The loader read a page of the list's ids.
    void onRankPageRead(int request, const QVector<int>& ids, const VokListCursor& cursor, bool read,
                        const QVector<VokKrecord>& items);
    void normalImageAvailable(const QString& krecordId, int number, bool ok);
    void smallImageAvailable(const QString& source, const QString& target, const QString& key, int id);
    // The current user changed: the list lets go of its book, the rows stay
    // on screen until the next list is set.
    void reset();

private:
    int kbaseOf(const VokKrecord& row) const;
    int cardType(const VokKrecord& row) const;
    bool isTextKbase(const VokKrecord& row) const;
    QString mainText(const VokKrecord& row) const;
    QVariant phonetic(const VokKrecord& row) const;
    QVariant bookLine(const VokKrecord& row) const;
    QVariant addTime(const VokKrecord& row) const;
    QVariant thumbnail(const VokKrecord& row) const;
    void requestImage(const VokKrecord& row, int number) const;
    int layoutKind(const VokKrecord& row) const;

    void collectIds();
    // A notebook's rank walks the notes by time, each asking for its mem:
    // a page may walk many notes, and its ids are read by the loader.
    bool readsIdsAway() const;
    // Asks the loader for the next page of ids; false when it takes none.
    bool requestIdsPage();
    void forgetIdsRequest();
    // The page of rows asked for while the ids were awaited.
    void fetchWantedPage();
    void refreshTotalCount();
    int fetchKbasePage();
    int fetchBookPage();
    int fetchRankPage();
    // Appends the rows of the ids window [m_loadedCount, + count) that the
    // loader read; false, adding nothing, unless it read every one.
    bool takePageItems(int count);
    // Puts the rows read from position from on into the order of the id
    // list's window [first, first + count).
    void sortByKeys(int from, int first, int count, bool byMemId);
    // Drops the ids of the page just read (rows from from on) whose items
    // did not come back; returns how many.
    int dropMissing(int from, int count, bool byMemId);
    void fillDisplayTexts(int from);
    // Whether the rows come by ids (a rank, a kbase) rather than by offsets
    // into the whole book.
    bool listsByIds() const;
    // Reads ids in limited pages until wanted are known or the list ends;
    // withItems: a kbase list's pages about to be shown, whose items may
    // come along with their mems.
    void readIds(int wanted, bool withItems = false);
    int rowOfId(const QString& id) const;
    void dropCheckedRows(int row, int count);
    void removeCheckedRows();

    QString m_bookId;
    int m_totalCount = 0;
    int m_loadedCount = 0;
    bool m_canFetchMore = false;
    QVector<VokKrecord> m_rows;
    bool m_notebook = false;
    bool m_hasLink = false;
    bool m_linkDataSynced = false;
    int m_rankSelector = AllItems;
    int m_kbiid = 0;
    QVector<int> m_ids;
    VokListCursor m_idCursor;
    // The loader's request for a page of ids; 0 when none waits.
    int m_idsRequest = 0;
    // A page was asked for while the ids were awaited: it is read when they come.
    bool m_fetchWanted = false;
    // The items the loader read with its page of ids, by their list keys:
    // the page's rows, unless the list moved on.
    QHash<int, VokKrecord> m_pageItems;
    // A kbase list's mems read with their ids and not shown yet, by id: a
    // page then reads only their items.
    QHash<int, VokMemRecord> m_idMems;
    // Their items where those came along, by the same ids.
    QHash<int, VokKrecord> m_idItems;
    QVector<int> m_checked;
    // Thumbnails asked of the trimmer and not answered yet, and those it
    // could not make: neither is asked for again at every paint.
    mutable QSet<QString> m_trimming;
    mutable QSet<QString> m_untrimmable;
};
