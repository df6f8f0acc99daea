/*
 * Turns rows of the books database into VokBook records and answers what lists, pagers and
 * tooltips ask of them. A single book goes through bookById(), which tries the kept records, the
 * notebook, the books connection and last the cache connection; lists run one joined select and
 * are sorted in memory. Rows from either reader end in bookFrom(). m_mutex guards the kept records
 * and counts of the object, g_sharedMutex the dictionary ids and book references of the file.
 * removeBooks() only notes a change, which flushBooksChanged() announces later, while
 * booksReplaced() drops records and shared sets and announces at once.
 */
#include "vokbooks.h"

#include <QMutex>

#include <algorithm>

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextCodec>
#include <QThread>
#include <QVariant>

#include "apppref.h"
#include "vokdatabase.h"
#include "vokkalvo.h"
#include "vokkbases.h"
#include "vokkrecords.h"
#include "vokpackcatalog.h"
#include "vokpackconnection.h"
#include "voksqlutil.h"
#include "vokstatementcache.h"
#include "vokstatementrows.h"
#include "vokunits.h"
#include "vokusers.h"

namespace {
QMutex g_sharedMutex;
QSet<QString> g_dictionaryBookIds;
QHash<QString, QStringList> g_bookIdsRef;
QTextCodec* g_nameCodec = QTextCodec::codecForName("GBK");

// bookFrom() reads these by position, from 0 for books._id to 11 for books.pkiids, so a column
// added or moved here has to be matched there.
const char* const Columns = "books._id,books.name,authors.nick,books.item_count,books.ts,books.kbiid,"
                            "books.count,books.type,books.full_name,books.pkiid,books.kbiids,books.pkiids";

void logFailure(const char* what, const QSqlQuery& query)
{
    qWarning() << what << query.lastError() << "," << query.lastQuery();
}

// The numbers of a comma-separated list ("3,12"); a part that is no
// number counts as 0, as QString::toInt() has it.
QVector<int> intList(QLatin1String text)
{
    QVector<int> values;
    int from = 0;
    // The loop runs one step past the end so that the last part is closed like the others: in
    // "3,12" the comma at 1 closes 3, and i = 4 closes the part from 2 as 12. An empty text gives
    // a single 0.
    for (int i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text.at(i) != QLatin1Char(','))
            continue;
        values << QByteArray::fromRawData(text.data() + from, i - from).toInt();
        from = i + 1;
    }
    return values;
}

// A row of Qt's driver read as VokStatementRows reads one.
struct QueryRow
{
    const QSqlQuery& query;
    QString text(int column) const { return query.value(column).toString(); }
    qint64 integer(int column) const { return query.value(column).toLongLong(); }
    QLatin1String utf8(int column) const
    {
        held << query.value(column).toString().toUtf8();
        return QLatin1String(held.last());
    }
    // Owns the bytes behind the views that utf8() returns, since a QLatin1String copies nothing. A
    // list is needed because a second call must not free what the first view points at; mutable
    // because utf8() is const.
    mutable QList<QByteArray> held;
};

// Whether the catalogue lists a pack, asked once a pack for a list of rows.
bool inCatalogue(int packId, QHash<int, bool>& known)
{
    auto it = known.constFind(packId);
    if (it == known.constEnd())
        it = known.insert(packId, VokPackCatalog::contains(packId));
    return it.value();
}

// The record of a row over the column list, from either reader.
template <typename Row>
VokBook bookFrom(const Row& row, QHash<int, bool>& catalogue)
{
    VokBook book;
    book._id = row.text(0);
    book.name = row.text(1);
    book.authorNick = row.text(2);
    book.itemCountValue = int(row.integer(3));
    book.ts = uint(row.integer(4));
    book.kbiid = int(row.integer(5));
    book.distinctItemCount = int(row.integer(6));
    book.type = int(row.integer(7));
    book.fullName = row.text(8);
    book.pkiid = int(row.integer(9));
    const QLatin1String kbiids = row.utf8(10);
    // Without a list the single kbiid stands in, so kbiids has at least one entry.
    book.kbiids = kbiids.isEmpty() ? QVector<int>{book.kbiid} : intList(kbiids);
    const QLatin1String pkiids = row.utf8(11);
    // The test for empty text is needed because intList() would turn it into a pack 0. Packs the
    // catalogue does not list are dropped.
    if (!pkiids.isEmpty()) {
        for (int packId : intList(pkiids)) {
            if (inCatalogue(packId, catalogue))
                book.pkiids << packId;
        }
    }
    // The row's own pack stays while it is set and in the catalogue; otherwise the first listed
    // pack takes over. With pkiid 5 unknown and pkiids "5,8" of which 8 is known, the list becomes
    // 8 alone and pkiid becomes 8. If no listed pack is known, pkiid stays as read.
    if (!book.pkiids.isEmpty() && (book.pkiid == 0 || !inCatalogue(book.pkiid, catalogue)))
        book.pkiid = book.pkiids.first();
    return book;
}

// The GBK bytes of a name; ASCII is the same in GBK, so it is not converted.
QByteArray nameKey(const QString& name)
{
    bool ascii = true;
    for (const QChar c : name) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    // A name beyond ASCII needs g_nameCodec to be set; sortByDisplayName() tests that before it
    // calls here.
    return ascii ? name.toLatin1() : g_nameCodec->fromUnicode(name);
}

// A count of 3 gives "?,?,?", and 0 gives an empty text, which callers avoid by returning early on
// an empty id list.
QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(',');
}
} // namespace

VokBooks::VokBooks()
{
    // A changed item counts as a change of its book, so the signal is passed straight on to
    // whoever listens to booksChanged().
    connect(VokKrecords::instance(), &VokKrecords::krecordChanged, this, &VokBooks::booksChanged);
}

VokBooks::~VokBooks()
{
    // The dictionary and reference caches belong to this object's books.
    QMutexLocker shared(&g_sharedMutex);
    g_dictionaryBookIds.clear();
    g_bookIdsRef.clear();
}

QString VokBooks::selectStatement()
{
    return QStringLiteral("SELECT %1 FROM books left join authors on (authors._id = books.author_id)")
        .arg(QLatin1String(Columns));
}

VokBook VokBooks::readBook(const QSqlQuery& query)
{
    // The map lives for this one row, so each call asks the catalogue again. bookList() shares one
    // map over all its rows instead.
    QHash<int, bool> catalogue;
    return bookFrom(QueryRow{query, {}}, catalogue);
}

VokBooks::Lookup VokBooks::readFrom(const QString& connectionName, const QString& id, VokBook& book)
{
    QSqlDatabase db = VokDatabase::instance()->connection(connectionName);
    // The cache of fetched books is opened by whoever needs it first: a
    // book the sync thread fetched is found here too once the cache exists.
    bool existed = false;
    // Without a cache file nothing is opened, and the closed connection comes out as Unreadable
    // below.
    if (connectionName == QLatin1String("cache") && !db.isOpen()
        && QFileInfo::exists(VokDatabase::instance()->cacheFile()))
        VokDatabase::instance()->openCacheDatabase(db, existed);
    return readFrom(db, id, book);
}

VokBooks::Lookup VokBooks::readFrom(const QSqlDatabase& db, const QString& id, VokBook& book)
{
    // The home page is built before anyone signs in, when the books files
    // are not open yet: there is no book to find, and nothing went wrong.
    if (!db.isOpen())
        return Lookup::Unreadable;
    QSqlQuery query(db);
    query.prepare(selectStatement() + " where books._id = ?");
    query.addBindValue(id);
    if (!query.exec()) {
        logFailure("VokBooks::bookById:", query);
        return Lookup::Unreadable;
    }
    // next() is false both after the last row and on a failed step. Only an end without an error
    // may count as Missing, because isBookGone() takes that as proof that the book is not there.
    if (!query.next())
        return query.lastError().isValid() ? Lookup::Unreadable : Lookup::Missing;
    book = readBook(query);
    return Lookup::Found;
}

// Gives a record with an empty _id when no place has the book. Such a miss is not kept, so a book
// that arrives later is found by the next call.
VokBook VokBooks::bookById(const QString& id)
{
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_cache.constFind(id);
        if (it != m_cache.constEnd())
            return it.value();
    }
    VokBook book;
    // This id names the cache as a whole: the record carries only the pack id -2 and no _id.
    if (id == QLatin1String("cache")) {
        book.pkiid = -2;
        return book;
    }
    // The notebook is built anew on each call and not put into m_cache, because it depends on the
    // current notebook id and on the bases known at this moment.
    if (!id.isEmpty() && id == VokUsers::instance()->currentNotebookId()) {
        book._id = id;
        book.name = QCoreApplication::translate("VokBookListSheet", "Notebook");
        book.type = 6;
        book.kbiid = VokKalvo::instance()->kbiid();
        // The notebook lives in its own database, pack id -1.
        book.pkiid = -1;
        for (const VokKbase& kbase : VokKbases::instance()->kbases())
            book.kbiids << kbase.iid;
        return book;
    }
    if (id.isEmpty())
        return book;
    // Missing and Unreadable are treated alike here, so a closed books connection still leads on
    // to the cache.
    if (readFrom(QStringLiteral("books"), id, book) != Lookup::Found) {
        if (readFrom(QStringLiteral("cache"), id, book) != Lookup::Found)
            return VokBook();
        // A book found only in the cache is read from pack -2, whatever pack its row names; -2
        // joins the list after any catalogued packs of the row.
        book.pkiid = -2;
        book.pkiids << -2;
    }
    QMutexLocker lock(&m_mutex);
    m_cache.insert(id, book);
    return book;
}

// A record that bookById() finds, a kept one included, ends this with false. Otherwise both
// databases are asked again and each has to answer Missing; a failed read or a cache that does not
// open gives false.
bool VokBooks::isBookGone(const QString& id)
{
    if (id.isEmpty() || !bookById(id)._id.isEmpty())
        return false;
    VokBook book;
    if (readFrom(QStringLiteral("books"), id, book) != Lookup::Missing)
        return false;
    // The cache is opened when a book of it is first used: a closed one may
    // still hold this book.
    QSqlDatabase cache;
    bool existed = false;
    return VokDatabase::instance()->openCacheDatabase(cache, existed) && readFrom(cache, id, book) == Lookup::Missing;
}

// Mode 1 takes the visible books. Modes 2 and 3 read ids from usedbooks or favbooks on the default
// connection, latest ts first, and carry them over to the select on the books connection;
// bookList() also sorts by their order. An empty condition means there is nothing to list, a
// failed query included.
VokSqlCondition VokBooks::conditions(int kbiid, int mode, QStringList& ids)
{
    QString text = QStringLiteral(" where ");
    QVariantList values;
    if (mode == 1) {
        text += QLatin1String("books.visible = 1");
    } else if (mode == 2 || mode == 3) {
        QSqlQuery query(VokDatabase::instance()->connection());
        const QString table = mode == 2 ? QStringLiteral("usedbooks") : QStringLiteral("favbooks");
        if (!query.exec(QStringLiteral("select bkid from %1 where del = 0 order by ts desc").arg(table))) {
            logFailure("VokBooks::conditions", query);
            return VokSqlCondition();
        }
        while (query.next()) {
            const QString id = query.value(0).toString();
            // A repeated id keeps its first place, the one with the latest ts.
            if (!id.isEmpty() && !ids.contains(id))
                ids << id;
        }
        if (ids.isEmpty())
            return VokSqlCondition();
        if (ids.size() == 1)
            text += QLatin1String("books._id = ?");
        else
            text += QStringLiteral("books._id in(%1)").arg(placeholders(ids.size()));
        for (const QString& id : qAsConst(ids))
            values << id;
    } else {
        // No other list is defined: list nothing rather than run broken SQL.
        return VokSqlCondition();
    }
    // Ids are bound, while the number goes into the text: two ids with kbiid 3 give " where
    // books._id in(?,?) and books.kbiid=3" and two values.
    if (kbiid > 0)
        text += QStringLiteral(" and books.kbiid=%1").arg(kbiid);
    return VokSqlCondition(text, values);
}

// Returns 0 on success, also for an empty list, and -1 when the select could not be run or read to
// its end. The number of books is the size of out.
int VokBooks::bookList(QVector<VokBook>& out, int kbiid, int mode)
{
    out.clear();
    QStringList ids;
    const VokSqlCondition condition = conditions(kbiid, mode, ids);
    if (condition.isEmpty())
        return 0;
    const QSqlDatabase db = VokDatabase::instance()->connection(QStringLiteral("books"));
    QSqlQuery* query = VokStatementCache::query(db, selectStatement() + condition.text());
    if (!query) {
        qWarning() << "VokBooks::bookList" << db.lastError() << "," << selectStatement() + condition.text();
        return -1;
    }
    VokStatementRows rows(*query);
    if (!rows.exec(condition.values())) {
        qWarning() << "VokBooks::bookList" << rows.lastError();
        return -1;
    }
    QHash<int, bool> catalogue;
    while (rows.next()) {
        VokBook book = bookFrom(rows, catalogue);
        if (!ids.isEmpty())
            book.listOrder = ids.indexOf(book._id);
        out.append(book);
    }
    // The loop also ends on a read error, so a partial list is thrown away rather than passed off
    // as whole.
    if (rows.failed()) {
        qWarning() << "VokBooks::bookList" << rows.lastError();
        out.clear();
        return -1;
    }
    // The select has no order of its own. Modes 2 and 3 are put back into the order of ids; in
    // mode 1 ids is empty and the names decide.
    if (!ids.isEmpty()) {
        std::stable_sort(out.begin(), out.end(),
                         [](const VokBook& a, const VokBook& b) { return a.listOrder < b.listOrder; });
    } else if (mode == 1) {
        sortByDisplayName(out);
    }
    return 0;
}

// The codec has to leave ASCII unchanged: nameKey() skips it for such names, while
// bookNameLessThan() converts them all, and both must give one order.
void VokBooks::setNameCodec(QTextCodec* codec)
{
    g_nameCodec = codec;
}

void VokBooks::sortByDisplayName(QVector<VokBook>& books)
{
    // The same order as bookNameLessThan, with each name converted once.
    QVector<QPair<QByteArray, int>> keys;
    keys.reserve(books.size());
    // Each key carries the index of its book. Without a codec the bytes stay empty and the
    // comparison looks the names up by that index.
    for (int i = 0; i < books.size(); ++i)
        keys.append({g_nameCodec ? nameKey(books.at(i).displayName()) : QByteArray(), i});
    if (g_nameCodec) {
        // The stable sort leaves books with equal names in the order they came in.
        std::stable_sort(keys.begin(), keys.end(),
                         [](const QPair<QByteArray, int>& a, const QPair<QByteArray, int>& b) {
                             return qstrcmp(a.first, b.first) < 0;
                         });
    } else {
        std::stable_sort(
            keys.begin(), keys.end(), [&books](const QPair<QByteArray, int>& a, const QPair<QByteArray, int>& b) {
                return QString::compare(books.at(a.second).displayName(), books.at(b.second).displayName()) < 0;
            });
    }
    QVector<VokBook> sorted;
    sorted.reserve(books.size());
    for (const auto& key : qAsConst(keys))
        sorted.append(books.at(key.second));
    // The swap comes last because both the fallback comparison and the copying read books by
    // index.
    books.swap(sorted);
}

bool VokBooks::bookNameLessThan(const VokBook& a, const VokBook& b)
{
    if (!g_nameCodec)
        return QString::compare(a.displayName(), b.displayName()) < 0;
    const QByteArray x = g_nameCodec->fromUnicode(a.displayName());
    const QByteArray y = g_nameCodec->fromUnicode(b.displayName());
    return qstrcmp(x, y) < 0;
}

int VokBooks::childBookList(QVector<VokBook>& out, const QString& collectionId, int offset, int count)
{
    QString sql = QStringLiteral("select %1 from books_collections bc inner join books on (bc.bkid = books._id) "
                                 "left join authors on (authors._id = books.author_id) "
                                 "where bc.collection_id = ? order by bc.ord")
                      .arg(QLatin1String(Columns));
    // Paging needs an offset of at least 0 and a positive count; with other values every position
    // is read.
    if (offset >= 0 && count > 0)
        sql += QStringLiteral(" limit %1, %2").arg(offset).arg(count);
    QSqlQuery query(VokDatabase::instance()->connection(QStringLiteral("books")));
    query.prepare(sql);
    query.addBindValue(collectionId);
    if (!query.exec()) {
        logFailure("VokBooks::childBookList", query);
        return 0;
    }
    // The count is of the positions read, dictionary books included: it is
    // what a pager adds to its offset and compares with a full page.
    int read = 0;
    while (query.next()) {
        // Counted before the dictionary test: a page of 20 holding two dictionary books appends 18
        // and returns 20. Returning 18 would make the next page start two positions too early.
        ++read;
        VokBook book = readBook(query);
        if (isDictionaryBook(book._id))
            continue;
        out.append(book);
    }
    return read;
}

int VokBooks::childBookCount(const VokBook& book)
{
    QSqlQuery query(VokDatabase::instance()->connection(QStringLiteral("books")));
    // Type 4 is left out by the select itself; the dictionary ids that childBookList() tests are
    // not consulted here.
    query.prepare(QStringLiteral("SELECT count(*) FROM books inner join (select bkid from books_collections "
                                 "where collection_id = ?) as tmp on tmp.bkid = books._id where books.type != 4"));
    query.addBindValue(book._id);
    if (!query.exec()) {
        logFailure("VokBooks::childBookCount", query);
        return 0;
    }
    return query.next() ? query.value(0).toInt() : 0;
}

// Each filter that is set adds one group and the groups are joined by "and". The types need their
// brackets because "or" binds weaker: kbiid 2 with types 1 and 3 gives "kbiid=2 and (type = 1 or
// type = 3)".
QStringList VokBooks::bookIdList(int kbiid, const QVector<int>& types, bool installedOnly, int limit)
{
    QStringList groups;
    if (kbiid > 0)
        groups << QStringLiteral("kbiid=%1").arg(kbiid);
    if (!types.isEmpty()) {
        QStringList parts;
        for (int type : types)
            parts << QStringLiteral("type = %1").arg(type);
        groups << "(" + parts.join(QLatin1String(" or ")) + ")";
    }
    if (installedOnly) {
        const QVector<int> packs = VokPackCatalog::installedPackIds();
        // With no pack installed no book can match, so the answer is empty without a query.
        if (packs.isEmpty())
            return QStringList();
        QStringList numbers;
        for (int packId : packs)
            numbers << QString::number(packId);
        groups << (packs.size() == 1 ? QStringLiteral("pkiid = %1").arg(packs.first())
                                     : QStringLiteral("pkiid in(%1)").arg(numbers.join(',')));
    }
    QString sql = QStringLiteral("select _id from books");
    if (!groups.isEmpty())
        sql += " where " + groups.join(QLatin1String(" and "));
    // The limit counts rows before dictionary books are taken out below, so fewer ids than the
    // limit may come back.
    if (limit > 0)
        sql += QStringLiteral(" limit %1").arg(limit);
    QSqlQuery query(VokDatabase::instance()->connection(QStringLiteral("books")));
    QStringList ids;
    if (!query.exec(sql)) {
        logFailure("VokBooks::bookIdList", query);
        return ids;
    }
    while (query.next()) {
        const QString id = query.value(0).toString();
        if (!isDictionaryBook(id))
            ids << id;
    }
    return ids;
}

QStringList VokBooks::bookIdsRef(const QString& bkid)
{
    {
        QMutexLocker lock(&g_sharedMutex);
        const auto it = g_bookIdsRef.constFind(bkid);
        if (it != g_bookIdsRef.constEnd())
            return it.value();
    }
    QStringList ids;
    QSqlQuery query(VokDatabase::instance()->connection(QStringLiteral("books")));
    query.prepare(QStringLiteral("select bkid1 from books_ref where bkid = ?"));
    query.addBindValue(bkid);
    if (query.exec()) {
        while (query.next())
            ids << query.value(0).toString();
    } else {
        logFailure("VokBooks::bookIdsRef", query);
    }
    QMutexLocker lock(&g_sharedMutex);
    // An empty list is kept as well, so a book without references is not asked for again until
    // booksReplaced() clears the map.
    g_bookIdsRef.insert(bkid, ids);
    return ids;
}

QString VokBooks::textByBookId(const QString& bkid, const QString& column, int packId)
{
    // The pack of the book's own record comes first. The caller's packId is used only when that
    // gives no positive pack and packId itself is positive.
    int usable = bookById(bkid).usablePackId();
    if (usable <= 0 && packId > 0)
        usable = packId;
    VokPackConnection pack(usable);
    QSqlDatabase& db = pack.database();
    if (!pack.isOpen() || !db.isOpen())
        return QString();
    // The column name comes from the caller: only a real column is read.
    if (!VokDatabase::instance()->isValidField(QStringLiteral("books"), column, db)
        || VokDatabase::instance()->columns(QStringLiteral("books"), db).isEmpty())
        return QString();
    // A column name cannot be bound as a value, so it goes into the text, checked above and quoted
    // here; the book id stays bound.
    const QString sql =
        QStringLiteral("SELECT books.%1 FROM books WHERE books._id = ?").arg(VokSqlUtil::quoted(column));
    QSqlQuery* query = VokStatementCache::query(db, sql);
    if (!query) {
        qWarning() << "VokBooks::textByBookId" << db.lastError() << "," << sql;
        return QString();
    }
    VokStatementRows rows(*query);
    if (!rows.exec({bkid})) {
        qWarning() << "VokBooks::textByBookId" << rows.lastError();
        return QString();
    }
    return rows.next() ? rows.text(0) : QString();
}

QString VokBooks::bookToolTip(const VokBook& book)
{
    auto tr = [](const char* text) { return QCoreApplication::translate("VokBooks", text); };
    QStringList parts;
    if (book._id != VokUsers::instance()->currentNotebookId())
        parts << tr("Author: %1").arg(book.authorNick);
    const int count = book.itemCount(false);
    QString items = tr("Item count: %1").arg(QLocale().toString(count));
    if (book.type == 1 || book.type == 2)
        return VokUnits::list(parts << items);
    // The distinct count is shown only where it differs: 120 items of which 95 are distinct read
    // "Item count: 120 (95)". Types 1 and 2 have returned above with the plain count.
    const int distinct = book.itemCount(true);
    if (distinct != count)
        items = tr("Item count: %1 (%2)").arg(QLocale().toString(count), QLocale().toString(distinct));
    parts << items;
    if (book.type == 10)
        parts << tr("Sub books: %1").arg(QLocale().toString(childBookCount(book)));
    return VokUnits::list(parts);
}

namespace {
QString countKey(const VokBook& book, bool distinctOnly, int packId)
{
    // Book "ab" counted distinct in pack 7 has the key "ab/1/7", so the same book read from
    // another pack is counted anew.
    return QStringLiteral("%1/%2/%3").arg(book._id).arg(distinctOnly ? 1 : 0).arg(packId);
}
} // namespace

bool VokBooks::keptCountedItems(const VokBook& book, bool distinctOnly, int& count)
{
    const int packId = book.usablePackId();
    // Pack ids below 1 cover the notebook's -1 and the cache's -2; keepCountedItems() has the same
    // limit, so the two have to change together.
    if (packId < 1)
        return false;
    QMutexLocker lock(&m_mutex);
    const auto it = m_countedItems.constFind(countKey(book, distinctOnly, packId));
    if (it == m_countedItems.constEnd())
        return false;
    count = it.value();
    return true;
}

void VokBooks::keepCountedItems(const VokBook& book, bool distinctOnly, int count)
{
    const int packId = book.usablePackId();
    if (packId < 1 || count < 0)
        return;
    QMutexLocker lock(&m_mutex);
    m_countedItems.insert(countKey(book, distinctOnly, packId), count);
}

// No lock is held while the items are counted. Two threads may count the same book at once, and
// the later result is the one kept.
int VokBooks::countedItems(const VokBook& book, bool distinctOnly)
{
    int count = 0;
    if (keptCountedItems(book, distinctOnly, count))
        return count;
    bool read = false;
    count = VokKrecords::instance()->krecordsCount(book._id, distinctOnly, true, VokSqlCondition(), &read);
    // A count cut short (a worker's stop) is no count of the book: kept,
    // its 0 would stand for the book until the next start.
    if (read)
        keepCountedItems(book, distinctOnly, count);
    return count;
}

bool VokBooks::isBookUsable(const QString& bkid)
{
    const int packId = bookById(bkid).usablePackId();
    // Positive packs and the notebook's -1 are usable; 0 and the cache's -2 are not.
    return packId >= 1 || packId == -1;
}

void VokBooks::removeBooks(const QVector<QString>& ids)
{
    if (ids.isEmpty())
        return;
    // The books connection is read-only for the whole run; the mark is
    // written through a short read-write connection on the same file.
    const QString file = VokDatabase::instance()->databaseFile(QStringLiteral("books"), QString());
    if (!QFileInfo::exists(file))
        return;
    // A Qt SQL connection belongs to the thread that made it, so the thread id in the name keeps
    // calls on different threads from sharing one.
    const QString name = QStringLiteral("books_write@%1").arg(quintptr(QThread::currentThreadId()));
    bool ok = false;
    {
        // The block ends db and query before removeDatabase() runs, as Qt requires that nothing
        // uses a connection when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // Waits up to 5000 ms for a lock held by another connection before the update fails.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(
                QStringLiteral("update books set del = 1 where books._id in (%1)").arg(placeholders(ids.size())));
            for (const QString& id : ids)
                query.addBindValue(id);
            ok = query.exec();
            if (!ok)
                logFailure("VokBooks::removeBooks:", query);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // Only a mark that was written counts. The signal waits for flushBooksChanged(), so several
    // removals in a row give one signal.
    if (ok)
        m_pendingChange = true;
}

void VokBooks::booksReplaced()
{
    {
        QMutexLocker lock(&m_mutex);
        m_cache.clear();
    }
    {
        QMutexLocker shared(&g_sharedMutex);
        g_dictionaryBookIds.clear();
        g_bookIdsRef.clear();
    }
    // The signal below covers a pending change too, so a later flush does not send it again. Both
    // locks are released by then: a directly connected slot that calls bookById() would otherwise
    // wait for m_mutex forever.
    m_pendingChange = false;
    emit booksChanged(QString());
}

void VokBooks::flushBooksChanged()
{
    if (!m_pendingChange)
        return;
    // Reset before the signal, so that a slot calling back here sends nothing twice and a removal
    // made by a slot is noted anew.
    m_pendingChange = false;
    emit booksChanged(QString());
}

QSet<QString> VokBooks::dictionaryBookIds()
{
    {
        QMutexLocker lock(&g_sharedMutex);
        // An empty set means not read yet. As long as no base names a dictionary book, the bases
        // are asked on every call.
        if (!g_dictionaryBookIds.isEmpty())
            return g_dictionaryBookIds;
    }
    QSet<QString> ids;
    for (const VokKbase& kbase : VokKbases::instance()->kbases()) {
        if (!kbase.dict_bkid.isEmpty())
            ids.insert(kbase.dict_bkid);
    }
    QMutexLocker lock(&g_sharedMutex);
    g_dictionaryBookIds = ids;
    return ids;
}

bool VokBooks::isDictionaryBook(const QString& id)
{
    return dictionaryBookIds().contains(id);
}
