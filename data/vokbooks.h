#pragma once

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVector>

#include "vokbook.h"
#include "voksingleton.h"
#include "voksqlcondition.h"

class QSqlDatabase;
class QSqlQuery;
class QTextCodec;

// The read side of the book catalogue (books database: books, books_ref,
// books_collections, authors): value records for the library, learning,
// exams and sync, a cache of the records read, and the signal that a book
// changed.
class VokBooks : public QObject, public VokSingleton<VokBooks>
{
    Q_OBJECT
    friend class VokSingleton<VokBooks>;
public:
    VokBook bookById(const QString& id);
    // The catalogue (books and cache), read now, holds no book of this id.
    // False for a book it holds, and whenever it could not be read (not
    // open yet, a failed read): that says nothing of the book.
    bool isBookGone(const QString& id);
    int bookList(QVector<VokBook>& out, int kbiid, int mode);
    // Appends the sub-books of a collection at positions offset.. (at most
    // count), leaving out dictionary books; returns how many positions were
    // read, so that the next page starts after them.
    int childBookList(QVector<VokBook>& out, const QString& collectionId, int offset, int count);
    int childBookCount(const VokBook& book);
    QStringList bookIdList(int kbiid, const QVector<int>& types, bool installedOnly, int limit);
    QStringList bookIdsRef(const QString& bkid);
    QString textByBookId(const QString& bkid, const QString& column, int packId);
    QString bookToolTip(const VokBook& book);
    // A book's items counted in the pack it is read from, for a book whose
    // catalogue row stores no count: counted once and kept for the book and
    // that pack (the notebook and the cache, which change, are counted each
    // time). Any thread.
    int countedItems(const VokBook& book, bool distinctOnly);
    // A count read elsewhere (on a worker) kept as countedItems() keeps it.
    void keepCountedItems(const VokBook& book, bool distinctOnly, int count);
    // The kept count; false when the book was not counted yet.
    bool keptCountedItems(const VokBook& book, bool distinctOnly, int& count);
    bool isBookUsable(const QString& bkid);
    void removeBooks(const QVector<QString>& ids);
    void flushBooksChanged();
    // A new books database was put in place: every record read so far is
    // forgotten and booksChanged() with an empty id tells the lists.
    void booksReplaced();

    static bool isDictionaryBook(const QString& id);
    static QSet<QString> dictionaryBookIds();
    // A strict order by display name: the GBK bytes when that code page is
    // available, else the names themselves.
    static bool bookNameLessThan(const VokBook& a, const VokBook& b);
    static void sortByDisplayName(QVector<VokBook>& books);
    // The code page of the name order; null falls back to QString order.
    static void setNameCodec(QTextCodec* codec);

    static QString selectStatement();
    // The record of the current row of a query over the column list.
    static VokBook readBook(const QSqlQuery& query);

signals:
    void booksChanged(const QString& id);

private:
    VokBooks();
    ~VokBooks() override;
    // The selection of a list mode; empty text when there is nothing to list.
    VokSqlCondition conditions(int kbiid, int mode, QStringList& ids);
    enum class Lookup { Found, Missing, Unreadable };
    Lookup readFrom(const QSqlDatabase& db, const QString& id, VokBook& book);
    Lookup readFrom(const QString& connectionName, const QString& id, VokBook& book);

    bool m_pendingChange = false;
    QMap<QString, VokBook> m_cache;
    // Counted items by book id, "distinct" flag and pack id.
    QHash<QString, int> m_countedItems;
    QMutex m_mutex;
};
