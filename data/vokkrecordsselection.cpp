#include "vokkrecordsselection.h"

#include <algorithm>
#include <functional>
#include <limits>

#include <QDebug>
#include <QMutex>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "apppref.h"
#include "vokattachedbookpack.h"
#include "vokbooks.h"
#include "vokdatabase.h"
#include "vokdatahost.h"
#include "vokdatautils.h"
#include "vokestvocabbooks.h"
#include "vokkbases.h"
#include "vokkrecords.h"
#include "vokmem.h"
#include "vokpackconnection.h"
#include "vokpackdatabases.h"
#include "vokrandom.h"
#include "vokstatementcache.h"
#include "vokstatementrows.h"
#include "vokusers.h"

namespace {
// Distractor pools are topped up to this size.
constexpr int PoolSize = 20;
// Draws of randomKr before it gives up.
constexpr int RandomDraws = 10;

void bindAll(QSqlQuery& query, const QVariantList& values)
{
    for (const QVariant& value : values)
        query.addBindValue(value);
}

// The due condition with now bound, so the statement text stays the same.
VokSqlCondition dueAt(uint now)
{
    return VokSqlCondition(QStringLiteral("Mem.nrt <= ?"), {now});
}

VokSqlCondition dueBound()
{
    return dueAt(vokutils::serverNowSecs());
}

bool bindAndExec(QSqlQuery& query, const QVariantList& values)
{
    bindAll(query, values);
    return query.exec();
}

// Items never learned have no mem to join; every item of a book may have
// none.
bool leftJoin(int selector)
{
    return selector == -101 || selector == VokMem::EveryItem;
}

// The term of a walk in book order past its cursor, behind the condition.
QString pastCursor(const QString& where, bool started)
{
    if (!started)
        return QString();
    return (where.trimmed().isEmpty() ? QStringLiteral(" where") : QStringLiteral(" and"))
           + QStringLiteral(" (krecords.ord, krecords.id) > (?, ?)");
}

// Appends part behind a condition (" and "), or starts one (" where ").
VokSqlCondition joined(const VokSqlCondition& condition, const VokSqlCondition& part)
{
    if (part.isEmpty())
        return condition;
    QVariantList values = condition.values();
    values += part.values();
    const QString glue = condition.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ");
    return VokSqlCondition(condition.text() + glue + part.text(), values);
}

// randomItems(): the book rows one draw looks at; the draws for each item
// wanted before the selection counts as too sparse to draw from; the user's
// mems of a level read whole rather than drawn; a book shorter than this
// is listed whole.
constexpr int DrawWindow = 32;
constexpr int DrawsPerId = 8;
constexpr int FewMems = 512;
constexpr int ShortBook = 4 * DrawWindow;
// Draws asked in one statement at most.
constexpr int DrawBatch = 32;

// What bookSpan() read of a book, kept for the attachment of the pack's
// file it was read of: a pack's rows are never written in place (a new
// pack replaces the file whole, and is attached under a new number; the
// pack indexer only adds indexes). The notebook and the cache, whose rows
// are written in place, keep nothing. Asking the file whether it changed
// (its data version) would cost about what the read itself costs.
struct KeptSpan
{
    qint64 first = 0;
    int span = 0;
    bool isLong = false;
};
QMutex keptSpansMutex;
QHash<QString, KeptSpan> keptSpans;
// Old attachments' spans are not looked up again; a few books' worth.
constexpr int MostKeptSpans = 64;

QString keptSpanKey(const VokAttachedBookPack& pack, const QString& bkid, const QString& column)
{
    if (pack.packId() < 1 || pack.attachmentNumber() == 0)
        return QString();
    return QString::number(pack.attachmentNumber()) + QLatin1Char('\n') + bkid + QLatin1Char('\n') + column;
}

// The draw statements of attached packs, by attachment: one is built of
// the pack's columns and the book's terms, which stay with the attachment,
// and building it again cost a tenth of a home page's draw.
QMutex keptDrawsMutex;
QHash<QString, QString> keptDraws;
// A few books' batches of a few attachments.
constexpr int MostKeptDraws = 64;

// Runs a statement and hands each row to onRow; false when it cannot run
// or stops part way (logged with what, the caller's name).
bool readRows(QSqlDatabase& db, const char* what, const QString& sql, const QVariantList& values,
              const std::function<void(const VokStatementRows&)>& onRow)
{
    QSqlQuery* query = VokStatementCache::query(db, sql);
    if (!query) {
        qWarning() << what << sql << "," << db.lastError();
        return false;
    }
    VokStatementRows rows(*query);
    if (!rows.exec(values)) {
        qWarning() << what << sql << "," << rows.lastError();
        return false;
    }
    while (rows.next())
        onRow(rows);
    if (rows.failed()) {
        qWarning() << what << sql << "," << rows.lastError();
        return false;
    }
    return true;
}

// A page of ids (the first column) appended to ids, the cursor moved past
// each: its key is the second column, or -1 for a page read without one.
// The ids read, or -1 when the statement failed: a statement that cannot
// run (a lock held too long, a pack changed under it) is not an empty list,
// and the caller lists the rest whole instead, so the cursor ends.
int readIdPage(QSqlDatabase& db, const QString& sql, const QVariantList& values, bool keyed, VokListCursor& cursor,
               QVector<int>& ids)
{
    int added = 0;
    const bool read = readRows(db, "VokKrecords::rankIdsPage:", sql, values, [&](const VokStatementRows& row) {
        const int id = int(row.integer(0));
        ids << id;
        cursor.key = keyed ? row.integer(1) : -1;
        cursor.row = id;
        cursor.started = true;
        ++added;
    });
    if (!read) {
        cursor.done = true;
        return -1;
    }
    return added;
}

// Every column of every row as a number, appended.
bool readIntegers(QSqlDatabase& db, const QString& sql, const QVariantList& values, QVector<qint64>& out)
{
    return readRows(db, "VokKrecords::randomItems:", sql, values, [&out](const VokStatementRows& row) {
        for (int column = 0; column < row.columnCount(); ++column)
            out << row.integer(column);
    });
}

int countOf(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery* query = VokStatementCache::query(db, sql);
    if (!query) {
        qWarning() << "VokKrecords::krecordsLearnCount:" << sql << "," << db.lastError();
        return 0;
    }
    bindAll(*query, values);
    if (!query->exec()) {
        qWarning() << "VokKrecords::krecordsLearnCount:" << sql << "," << query->lastError();
        return 0;
    }
    const int count = query->next() ? query->value(0).toInt() : 0;
    query->finish();
    return count;
}
} // namespace

VokKrecordsSelection::VokKrecordsSelection(VokKrecords& krecords)
    : m_krecords(krecords)
    , m_uid(AppPref::instance()->currentUserId())
{ }

bool VokKrecordsSelection::attachBookPack(const QString& bkid, int& packId, QString& alias)
{
    packId = 0;
    if (bkid.isEmpty())
        return false;
    const VokBook book = VokBooks::instance()->bookById(bkid);
    if (book._id.isEmpty() && bkid != QLatin1String("cache"))
        return false;
    // A pack attached as it is was installed when it was attached: its
    // attachment answers for its file, which is looked for on every draw
    // of a home page otherwise. The book's packs keep their order.
    VokPackDatabases* pool = VokPackDatabases::instance();
    QHash<int, bool> installed;
    for (int attached : pool->attachedUnreplacedPacks())
        installed.insert(attached, true);
    const int usable = book.usablePackId(installed);
    if (usable == 0 || !pool->attachPack(usable))
        return false;
    packId = usable;
    alias = VokPackDatabases::attachName(usable);
    return true;
}

QString VokKrecordsSelection::levelConditions(int learnMode)
{
    switch (learnMode) {
    case 0:
    case 5:
        return QStringLiteral("Mem.level IS NULL");
    case 1:
    case 2:
        return VokMem::dueCondition();
    default:
        qWarning() << "VokKrecords::levelConditions, error learnMode:" << learnMode;
        return QString();
    }
}

int VokKrecordsSelection::reviewOrder(QString& order)
{
    order.clear();
    const int reviewOrder = VokUsers::instance()->studyOrder(m_uid);
    const bool first = VokRandom::bounded(2) == 0;
    if (reviewOrder == 0 || reviewOrder == 2)
        order = first ? QStringLiteral(" ORDER BY `Mem`.`level` DESC, `Mem`.`df`, `Mem`.`ts` DESC")
                      : QStringLiteral(" ORDER BY `Mem`.`ts` DESC, `Mem`.`df`, `Mem`.`level` DESC");
    else if (reviewOrder == 1)
        order = first ? QStringLiteral(" ORDER BY `Mem`.`df` DESC, `Mem`.`ts`, `Mem`.`level`")
                      : QStringLiteral(" ORDER BY `Mem`.`df` DESC, `Mem`.`level`, `Mem`.`ts`");
    return reviewOrder;
}

QString VokKrecordsSelection::idInClause(const QVector<int>& ids, int first, int count)
{
    QStringList numbers;
    for (int i = qMax(0, first); i < ids.size() && i < first + count; ++i)
        numbers << QString::number(ids.at(i));
    if (numbers.isEmpty())
        return QString();
    return QStringLiteral("id in(%1)").arg(numbers.join(','));
}

int VokKrecordsSelection::idInClause(const QString& bkid, const QVector<int>& ids, int kbiid,
                                     QVector<VokKrecord>& records, int first, int count, int listMode)
{
    QVariantList values;
    for (int i = qMax(0, first); i < ids.size() && i < first + count; ++i)
        values << ids.at(i);
    if (values.isEmpty())
        return 0;
    // The ids bound, not spelled out: the statement for as many ids is
    // prepared once, not again for every page or wall.
    return m_krecords.readKrecords(bkid, records, 0, 0, true, true, VokSqlCondition::in(QStringLiteral("id"), values),
                                   m_krecords.listOrder(listMode, bkid, kbiid), true);
}

int VokKrecordsSelection::reviewCount(const QString& bkid, int kbiid, QVector<int>& ids, int listMode, int selector,
                                      bool byKbase, bool dueOnly)
{
    const int before = ids.size();
    VokAttachedBookPack pack(&m_krecords, bkid);
    if (pack.isAttached()) {
        QSqlDatabase& db = pack.connection();
        VokSqlCondition where = pack.bookCondition(true);
        if (byKbase && kbiid != 0)
            where = joined(where, VokSqlCondition(QStringLiteral("krecords.kbiid = ?"), {kbiid}));
        const QString level = VokMem::levelCondition(kbiid, selector);
        if (!level.isEmpty())
            where = joined(where, VokSqlCondition(level));
        if (dueOnly)
            where = joined(where, dueBound());
        const QString sql =
            QStringLiteral("SELECT krecords.id %1 %2 %3")
                .arg(pack.memJoin(leftJoin(selector)), where.text(), m_krecords.listOrder(listMode, bkid, kbiid));
        QSqlQuery* query = VokStatementCache::query(db, sql);
        if (query) {
            query->addBindValue(m_uid);
            bindAll(*query, where.values());
        }
        if (!query || !query->exec()) {
            qWarning() << "VokKrecords::reviewCount:" << sql << "," << (query ? query->lastError() : db.lastError());
        } else {
            while (query->next())
                ids.append(query->value(0).toInt());
            query->finish();
        }
    }
    if (listMode == 4)
        VokRandom::shuffle(ids, before);
    return ids.size() - before;
}

int VokKrecordsSelection::randomItems(const QString& bkid, int kbiid, int selector, int count,
                                      QVector<VokKrecord>& items)
{
    if (count < 1 || bkid.isEmpty())
        return 0;
    const int before = items.size();
    QSet<int> drawn;
    for (const VokKrecord& item : qAsConst(items))
        drawn.insert(item.id);
    if (bkid != VokUsers::instance()->currentNotebookId()) {
        VokAttachedBookPack pack(&m_krecords, bkid);
        if (!pack.isAttached())
            return 0;
        const QSet<int> drawnBefore = drawn;
        if (drawItems(pack, bkid, kbiid, selector, count, drawn, items))
            return items.size() - before;
        items.resize(before);
        drawn = drawnBefore;
    }
    QVector<int> all;
    reviewCount(bkid, kbiid, all, 4, selector, false, false);
    QVector<int> ids;
    for (int id : qAsConst(all)) {
        if (ids.size() >= count)
            break;
        if (!drawn.contains(id))
            ids << id;
    }
    readByIds(bkid, kbiid, ids, items);
    return items.size() - before;
}

bool VokKrecordsSelection::drawItems(VokAttachedBookPack& pack, const QString& bkid, int kbiid, int selector, int count,
                                     QSet<int>& drawn, QVector<VokKrecord>& items)
{
    const int before = items.size();
    const QString level = VokMem::levelCondition(kbiid, selector);
    // Places of the book by its order, or by its rows in a pack without one.
    const QString column = pack.columns().contains(QLatin1String("ord")) ? QStringLiteral("krecords.ord")
                                                                         : QStringLiteral("krecords.rowid");
    qint64 first = 0;
    int span = 0;
    if (!bookSpan(pack, bkid, column, first, span))
        return false;
    // Levels of a mem: the book's items among the user's mems of the level,
    // read whole (when there are fewer than limit of them; 0: any number),
    // fill up what the draws left, however sparse they are in the book.
    const bool memLevel = !level.isEmpty() && selector != -101;
    auto fillFromMems = [&](int limit) {
        QVector<int> mems;
        if (!memLevel || !idsOfLevelMems(pack, bkid, level, limit, mems))
            return false;
        VokRandom::shuffle(mems);
        QVector<int> ids;
        for (int id : qAsConst(mems)) {
            if (items.size() - before + ids.size() >= count)
                break;
            if (!drawn.contains(id)) {
                drawn.insert(id);
                ids << id;
            }
        }
        readByIds(bkid, kbiid, ids, items);
        return true;
    };
    const VokSqlCondition book = pack.bookCondition(true);
    QVector<VokKrecord> found;
    for (int draws = 0; draws < count * DrawsPerId && items.size() - before < count;) {
        // As many draws as items wanted: in a selection that is not sparse
        // nearly every draw finds one. Twice that after a first batch that
        // fell short, at most a batch, in one statement.
        const int wanted = count - (items.size() - before);
        const int batch = qMin(draws == 0 ? wanted : 2 * wanted, DrawBatch);
        QVariantList values;
        for (int i = 0; i < batch; ++i)
            values << first + VokRandom::bounded(span);
        values << m_uid;
        values += book.values();
        values += book.values();
        values << DrawWindow - 1 << m_uid;
        const QString sql = keptDrawStatement(pack, book.text(), level, column, batch);
        found.clear();
        bool failed = false;
        m_krecords.getKrecordsBySql(pack.connection(), sql, values, found, kbiid, bkid, &failed);
        if (failed)
            return false;
        int hits = 0;
        for (VokKrecord& item : found) {
            if (hits >= wanted || drawn.contains(item.id))
                continue;
            drawn.insert(item.id);
            items << std::move(item);
            ++hits;
        }
        // A first batch that found few tells of a sparse selection: few
        // mems of the level are read whole rather than drawn on.
        if (draws == 0 && hits * 4 < wanted && fillFromMems(FewMems))
            return true;
        draws += batch;
    }
    // Still short: the level is sparse in this book, though the user has
    // many mems of it (in other books).
    if (items.size() - before < count && memLevel && !fillFromMems(0))
        return false;
    return true;
}

QString VokKrecordsSelection::drawStatement(const QString& alias, const QStringList& columns, const QString& where,
                                            const QString& level, const QString& column, int count)
{
    QString places;
    for (int i = 0; i < count; ++i)
        places += i ? QStringLiteral(",(?)") : QStringLiteral("(?)");
    const QString book = where.trimmed().isEmpty() ? QStringLiteral(" where ") : where + QStringLiteral(" and ");
    // A draw walks the book index from its place to the first item of the
    // selection, no further than the window's last item (to the book's end
    // within the last window), and reads that one item with its mem by its
    // row: the walk reads no table row, the draws no second statement.
    const QString windowEnd = QStringLiteral("(SELECT %2 FROM `%1`.`krecords` as krecords%3%2 >= draw.start ORDER BY "
                                             "%2 LIMIT 1 OFFSET ?)")
                                  .arg(alias, column, book);
    const QString pick =
        QStringLiteral("(SELECT krecords.rowid FROM `%1`.`krecords` as krecords LEFT JOIN mems as Mem "
                       "on(krecords.ref_id = Mem.krid and Mem.uid = ?)%3%2 >= draw.start AND %2 <= "
                       "coalesce(%4, 9223372036854775807)%5 ORDER BY %2 LIMIT 1)")
            .arg(alias, column, book, windowEnd, level.isEmpty() ? QString() : QStringLiteral(" AND ") + level);
    return QStringLiteral("WITH draw(start) AS (VALUES %1) SELECT krecords.%2, %3 FROM draw JOIN `%4`.`krecords` as "
                          "krecords ON krecords.rowid = %5 LEFT JOIN mems as Mem on(krecords.ref_id = Mem.krid and "
                          "Mem.uid = ?)")
        .arg(places, columns.join(QLatin1String(", krecords.")), VokKrecords::memSelectList(), alias, pick);
}

QString VokKrecordsSelection::keptDrawStatement(const VokAttachedBookPack& pack, const QString& where,
                                                const QString& level, const QString& column, int count)
{
    if (pack.attachmentNumber() == 0)
        return drawStatement(pack.alias(), pack.columns(), where, level, column, count);
    const QString key = QString::number(pack.attachmentNumber()) + QLatin1Char('\n') + where + QLatin1Char('\n')
                        + level + QLatin1Char('\n') + column + QLatin1Char('\n') + QString::number(count);
    {
        QMutexLocker lock(&keptDrawsMutex);
        const auto kept = keptDraws.constFind(key);
        if (kept != keptDraws.constEnd())
            return kept.value();
    }
    const QString sql = drawStatement(pack.alias(), pack.columns(), where, level, column, count);
    QMutexLocker lock(&keptDrawsMutex);
    if (keptDraws.size() >= MostKeptDraws)
        keptDraws.clear();
    keptDraws.insert(key, sql);
    return sql;
}

bool VokKrecordsSelection::bookSpan(VokAttachedBookPack& pack, const QString& bkid, const QString& column,
                                    qint64& first, int& span)
{
    const QString key = keptSpanKey(pack, bkid, column);
    if (!key.isEmpty()) {
        QMutexLocker lock(&keptSpansMutex);
        const auto kept = keptSpans.constFind(key);
        if (kept != keptSpans.constEnd()) {
            first = kept->first;
            span = kept->span;
            return kept->isLong;
        }
    }
    const VokSqlCondition book = pack.bookCondition(true);
    const QString from = QStringLiteral(" FROM `%1`.`krecords` as krecords%2").arg(pack.alias(), book.text());
    // Whether the book is short, and its first and last place, in one read.
    QVector<qint64> found;
    const QString facts = QStringLiteral("SELECT (SELECT count(*) FROM (SELECT 1%1 LIMIT ?)), (SELECT %2%1 ORDER BY %2 "
                                         "LIMIT 1), (SELECT %2%1 ORDER BY %2 DESC LIMIT 1)")
                              .arg(from, column);
    if (!readIntegers(pack.connection(), facts, book.values() + QVariantList{ShortBook} + book.values() + book.values(),
                      found)
        || found.size() != 3)
        return false;
    KeptSpan read;
    read.isLong = found.at(0) >= ShortBook;
    read.first = found.at(1);
    read.span = int(qMin<qint64>(found.at(2) - read.first + 1, std::numeric_limits<int>::max()));
    if (!key.isEmpty()) {
        QMutexLocker lock(&keptSpansMutex);
        if (keptSpans.size() >= MostKeptSpans)
            keptSpans.clear();
        keptSpans.insert(key, read);
    }
    first = read.first;
    span = read.span;
    return read.isLong;
}

void VokKrecordsSelection::readByIds(const QString& bkid, int kbiid, const QVector<int>& ids,
                                     QVector<VokKrecord>& items)
{
    if (ids.isEmpty())
        return;
    QVector<VokKrecord> read;
    idInClause(bkid, ids, kbiid, read, 0, ids.size(), 4);
    QHash<int, int> at;
    for (int i = 0; i < read.size(); ++i)
        at.insert(read.at(i).id, i);
    for (int id : ids) {
        const auto it = at.constFind(id);
        if (it != at.constEnd())
            items << read.at(it.value());
    }
}

bool VokKrecordsSelection::idsOfLevelMems(VokAttachedBookPack& pack, const QString& bkid, const QString& level,
                                          int limit, QVector<int>& ids)
{
    QVector<qint64> found;
    if (limit > 0) {
        if (!readIntegers(pack.connection(),
                          "SELECT count(*) FROM (SELECT 1 FROM mems as Mem WHERE Mem.uid = ? AND " + level
                              + " LIMIT ?)",
                          {m_uid, limit}, found)
            || found.value(0, limit) >= limit)
            return false;
        found.clear();
    }
    // The book's terms kept out of the index choice: each mem finds its
    // items by the content index; the book index would walk the book for
    // every mem.
    const VokSqlCondition where = joined(m_krecords.bookCondition(pack.columns(), bkid, true, pack.alias(), true),
                                         VokSqlCondition(QStringLiteral("Mem.uid = ? AND ") + level, {m_uid}));
    const QString sql =
        QStringLiteral("SELECT krecords.id FROM mems as Mem CROSS JOIN `%1`.`krecords` as krecords on(krecords.ref_id "
                       "= Mem.krid)%2")
            .arg(pack.alias(), where.text());
    if (!readIntegers(pack.connection(), sql, where.values(), found))
        return false;
    for (qint64 id : qAsConst(found))
        ids << int(id);
    return true;
}

QString VokKrecordsSelection::rankIdsStatement(const QString& alias, const QString& where, bool leftJoin, bool started)
{
    // Book order, ties by id: the pack index (bkid, decoration, ord, id,
    // ref_id) gives this order as it stands and covers the join, so the
    // limit stops the walk after one page.
    return QStringLiteral("SELECT krecords.id, krecords.ord FROM `%1`.`krecords` as krecords %2 mems as Mem "
                          "on(krecords.ref_id = Mem.krid and Mem.uid = ?) %3%4 ORDER BY krecords.ord, krecords.id "
                          "LIMIT ?")
        .arg(alias, leftJoin ? QStringLiteral("left join") : QStringLiteral("join"), where, pastCursor(where, started));
}

QString VokKrecordsSelection::everyItemStatement(const QString& alias, const QString& where, bool started)
{
    return QStringLiteral("SELECT krecords.id, krecords.ord FROM `%1`.`krecords` as krecords %2%3 ORDER BY "
                          "krecords.ord, krecords.id LIMIT ?")
        .arg(alias, where, pastCursor(where, started));
}

bool VokKrecordsSelection::rankHolds(const QString& bkid, int kbiid, int selector, int id)
{
    VokAttachedBookPack pack(&m_krecords, bkid);
    if (!pack.isAttached())
        return false;
    // The book's terms kept out of the index choice: the id index finds the
    // one row, the book index would walk the book.
    VokSqlCondition where = joined(m_krecords.bookCondition(pack.columns(), bkid, true, pack.alias(), true),
                                   VokSqlCondition(QStringLiteral("krecords.id = ?"), {id}));
    const QString level = VokMem::levelCondition(kbiid, selector);
    if (!level.isEmpty())
        where = joined(where, VokSqlCondition(level));
    QSqlDatabase& db = pack.connection();
    const QString sql = QStringLiteral("SELECT 1 %1 %2 LIMIT 1").arg(pack.memJoin(leftJoin(selector)), where.text());
    QSqlQuery* query = VokStatementCache::query(db, sql);
    if (!query) {
        qWarning() << "VokKrecords::rankHolds:" << sql << "," << db.lastError();
        return false;
    }
    VokStatementRows rows(*query);
    if (!rows.exec(QVariantList{m_uid} + where.values())) {
        qWarning() << "VokKrecords::rankHolds:" << sql << "," << rows.lastError();
        return false;
    }
    return rows.next();
}

int VokKrecordsSelection::everyItemAnchor(const char* what, VokAttachedBookPack& pack, const QString& bkid, int id,
                                          bool bookOrder, QVariantList& anchor)
{
    // The book's terms kept out of the index choice: the id index finds the
    // one row, the book index would walk the book.
    const VokSqlCondition where = joined(m_krecords.bookCondition(pack.columns(), bkid, true, pack.alias(), true),
                                         VokSqlCondition(QStringLiteral("krecords.id = ?"), {id}));
    const QString sql =
        QStringLiteral("SELECT %1 FROM `%2`.`krecords` as krecords%3 LIMIT 1")
            .arg(bookOrder ? QStringLiteral("krecords.ord, krecords.id") : QStringLiteral("krecords.rowid"),
                 pack.alias(), where.text());
    anchor.clear();
    const bool read = readRows(pack.connection(), what, sql, where.values(),
                               [&anchor](const VokStatementRows& row) {
                                   for (int column = 0; column < row.columnCount(); ++column)
                                       anchor << row.integer(column);
                               });
    if (!read)
        return -1;
    return anchor.isEmpty() ? 0 : 1;
}

bool VokKrecordsSelection::hasBookOrderIndex(VokAttachedBookPack& pack)
{
    // A pack with integer book ids selects a book by them, which the index
    // does not hold.
    if (pack.columns().contains(QLatin1String("bkiid")) || !pack.columns().contains(QLatin1String("bkid")))
        return false;
    // A pack the indexer has not reached yet lacks it: counting by ord on
    // the wider index would walk the whole book.
    QStringList columns;
    if (!readRows(pack.connection(), "VokKrecords::bookPlace:",
                  QStringLiteral("SELECT name FROM pragma_index_info('krecords_bkid_ord', ?) ORDER BY seqno"),
                  {pack.alias()}, [&columns](const VokStatementRows& row) { columns << row.text(0); }))
        return false;
    return columns == QStringList{QStringLiteral("bkid"), QStringLiteral("ord")};
}

QString VokKrecordsSelection::placeByOrdStatement(VokAttachedBookPack& pack, const QVariantList& anchor,
                                                  QVariantList& values)
{
    values.clear();
    if (!hasBookOrderIndex(pack))
        return QString();
    // (ord, id) < (a, i) holds exactly where ord < a, or ord = a and
    // id < i. The first, for every item, is a range of the narrow (bkid,
    // ord) index, half as wide as the plain items' index; the items that
    // are not plain (decoration null, below or above 0: every value but 0;
    // a book's few headings) are taken off by their own ranges of (bkid,
    // decoration, ord), and the plain items sharing the anchor's ord are a
    // seek there.
    QString sql = QStringLiteral("SELECT 0");
    auto count = [&](const QString& sign, const VokSqlCondition& where, const QString& term,
                     const QVariantList& termValues) {
        const VokSqlCondition part = joined(where, VokSqlCondition(term, termValues));
        sql += QStringLiteral(" %1 (SELECT count(*) FROM `%2`.`krecords` as krecords%3)")
                   .arg(sign, pack.alias(), part.text());
        values += part.values();
    };
    const QVariant ord = anchor.value(0);
    const VokSqlCondition book = pack.bookCondition(false);
    count(QStringLiteral("+"), book, QStringLiteral("krecords.ord < ?"), {ord});
    if (pack.columns().contains(QLatin1String("decoration"))) {
        for (const char* notPlain :
             {"krecords.decoration IS NULL", "krecords.decoration < 0", "krecords.decoration > 0"})
            count(QStringLiteral("-"), book, QString::fromLatin1(notPlain) + QStringLiteral(" AND krecords.ord < ?"),
                  {ord});
    }
    count(QStringLiteral("+"), pack.bookCondition(true), QStringLiteral("krecords.ord = ? AND krecords.id < ?"),
          anchor);
    return sql;
}

int VokKrecordsSelection::bookPlace(const QString& bkid, int id)
{
    if (bkid.isEmpty() || bkid == VokUsers::instance()->currentNotebookId())
        return -2;
    VokAttachedBookPack pack(&m_krecords, bkid);
    if (!pack.isAttached())
        return -2;
    const bool bookOrder = pack.columns().contains(QLatin1String("ord"));
    QVariantList anchor;
    const int held = everyItemAnchor("VokKrecords::bookPlace:", pack, bkid, id, bookOrder, anchor);
    if (held <= 0)
        return held == 0 ? -1 : -2;
    QVariantList values;
    QString sql = bookOrder ? placeByOrdStatement(pack, anchor, values) : QString();
    if (sql.isEmpty()) {
        // The items before it, counted on the index that lists them,
        // without reading one row.
        const VokSqlCondition before = joined(
            pack.bookCondition(true), VokSqlCondition(bookOrder ? QStringLiteral("(krecords.ord, krecords.id) < (?, ?)")
                                                                : QStringLiteral("krecords.rowid < ?"),
                                                      anchor));
        sql = QStringLiteral("SELECT count(*) FROM `%1`.`krecords` as krecords%2").arg(pack.alias(), before.text());
        values = before.values();
    }
    int place = -2;
    if (!readRows(pack.connection(), "VokKrecords::bookPlace:", sql, values,
                  [&place](const VokStatementRows& row) { place = int(row.integer(0)); }))
        return -2;
    return place;
}

int VokKrecordsSelection::bookNeighbourId(const QString& bkid, int id, bool forward)
{
    if (bkid.isEmpty() || bkid == VokUsers::instance()->currentNotebookId())
        return -1;
    VokAttachedBookPack pack(&m_krecords, bkid);
    if (!pack.isAttached())
        return -1;
    const bool bookOrder = pack.columns().contains(QLatin1String("ord"));
    QVariantList anchor;
    const int held = everyItemAnchor("VokKrecords::bookNeighbourId:", pack, bkid, id, bookOrder, anchor);
    if (held <= 0)
        return held == 0 ? 0 : -1;
    const QString past = forward ? QStringLiteral(">") : QStringLiteral("<");
    const QString direction = forward ? QString() : QStringLiteral(" desc");
    const VokSqlCondition where =
        joined(pack.bookCondition(true),
               VokSqlCondition(bookOrder ? QStringLiteral("(krecords.ord, krecords.id) %1 (?, ?)").arg(past)
                                         : QStringLiteral("krecords.rowid %1 ?").arg(past),
                               anchor));
    const QString order = bookOrder ? QStringLiteral("krecords.ord%1, krecords.id%1").arg(direction)
                                    : QStringLiteral("krecords.rowid%1").arg(direction);
    const QString sql = QStringLiteral("SELECT krecords.id FROM `%1`.`krecords` as krecords%2 ORDER BY %3 LIMIT 1")
                            .arg(pack.alias(), where.text(), order);
    int next = 0;
    if (!readRows(pack.connection(), "VokKrecords::bookNeighbourId:", sql, where.values(),
                  [&next](const VokStatementRows& row) { next = int(row.integer(0)); }))
        return -1;
    return next;
}

QString VokKrecordsSelection::rowOrderIdsStatement(const QString& alias, const QString& where, const QString& level,
                                                   int selector, bool started)
{
    // A pack without book order lists its items in the order it holds them:
    // its rows walked from the cursor's row on, each asking for the user's
    // mem in the mems index, so the limit stops the walk after one page
    // whatever index the pack has. Asked as a subquery, not joined: for a
    // join the planner may first read every mem of the user into a filter,
    // or walk the mems and sort the whole rank.
    const bool neverLearned = selector == -101;
    QString mem = QStringLiteral("exists (select 1 from mems as Mem where Mem.krid = krecords.ref_id and Mem.uid = ?");
    if (!neverLearned && !level.isEmpty())
        mem += QStringLiteral(" and ") + level;
    mem += QLatin1Char(')');
    QStringList terms;
    if (selector != VokMem::EveryItem)
        terms << (neverLearned ? QStringLiteral("not ") : QString()) + mem;
    if (started)
        terms << QStringLiteral("krecords.rowid > ?");
    QString conditions = where;
    if (!terms.isEmpty())
        conditions += (where.trimmed().isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and "))
                      + terms.join(QStringLiteral(" and "));
    return QStringLiteral("SELECT krecords.id, krecords.rowid FROM `%1`.`krecords` as krecords%2 ORDER BY "
                          "krecords.rowid LIMIT ?")
        .arg(alias, conditions);
}

int VokKrecordsSelection::rankIdsPage(const QString& bkid, int kbiid, int selector, VokListCursor& cursor, int limit,
                                      QVector<int>& ids)
{
    if (bkid.isEmpty())
        return -1;
    if (cursor.done || limit < 1)
        return 0;
    if (bkid == VokUsers::instance()->currentNotebookId())
        return notebookIdsPage(bkid, kbiid, selector, cursor, limit, ids);
    VokAttachedBookPack pack(&m_krecords, bkid);
    if (!pack.isAttached())
        return 0;
    const bool bookOrder = pack.columns().contains(QLatin1String("ord"));
    VokSqlCondition where = pack.bookCondition(true);
    const QString level = VokMem::levelCondition(kbiid, selector);
    // Items never learned are those without a mem of the user; every item
    // of the book asks for no mem at all.
    const bool everyItem = selector == VokMem::EveryItem;
    QVariantList values;
    QString sql;
    if (bookOrder) {
        if (!level.isEmpty())
            where = joined(where, VokSqlCondition(level));
        sql = everyItem ? everyItemStatement(pack.alias(), where.text(), cursor.started)
                        : rankIdsStatement(pack.alias(), where.text(), leftJoin(selector), cursor.started);
        values = everyItem ? where.values() : QVariantList{m_uid} + where.values();
        if (cursor.started)
            values << cursor.key << cursor.row;
    } else {
        sql = rowOrderIdsStatement(pack.alias(), where.text(), level, selector, cursor.started);
        values = everyItem ? where.values() : where.values() + QVariantList{m_uid};
        if (cursor.started)
            values << cursor.key;
    }
    values << limit;
    const int added = readIdPage(pack.connection(), sql, values, true, cursor, ids);
    if (added < 0)
        return -1;
    cursor.done = added < limit;
    return added;
}

QString VokKrecordsSelection::notebookIdsStatement(const QString& alias, const QString& where, const QString& level,
                                                   int selector, bool timed, bool started)
{
    // The notes' time index (ts, id) gives the order as it stands, walked
    // from its newest end (or from the cursor) to the limit, each note
    // asking the mems index for the user's mem. Asked as a subquery, not
    // joined: for a join the planner reads every mem of the file into a
    // filter first. Notes without a time come last, newest id first.
    QStringList terms;
    if (selector != VokMem::EveryItem) {
        QString mem = QStringLiteral("exists (select 1 from mems as Mem where Mem.krid = krecords.ref_id and "
                                     "Mem.uid = ?");
        if (selector != -101 && !level.isEmpty())
            mem += QStringLiteral(" and ") + level;
        terms << (selector == -101 ? QStringLiteral("not ") : QString()) + mem + QLatin1Char(')');
    }
    terms << (timed ? QStringLiteral("krecords.ts is not null") : QStringLiteral("krecords.ts is null"));
    if (started)
        terms << (timed ? QStringLiteral("(krecords.ts, krecords.id) < (?, ?)") : QStringLiteral("krecords.id < ?"));
    const QString glue = where.trimmed().isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ");
    return QStringLiteral("SELECT krecords.id, krecords.ts FROM `%1`.`krecords` as krecords%2%3%4 ORDER BY "
                          "krecords.ts DESC, krecords.id DESC LIMIT ?")
        .arg(alias, where, glue, terms.join(QStringLiteral(" and ")));
}

int VokKrecordsSelection::notebookIdsPage(const QString& bkid, int kbiid, int selector, VokListCursor& cursor,
                                          int limit, QVector<int>& ids)
{
    VokAttachedBookPack pack(&m_krecords, bkid);
    if (!pack.isAttached())
        return 0;
    const VokSqlCondition where = pack.bookCondition(true);
    const QString level = VokMem::levelCondition(kbiid, selector);
    const bool everyItem = selector == VokMem::EveryItem;
    // The cursor holds the last note's time, or -1 once the notes without
    // one are being read (a time is never negative).
    int added = 0;
    for (const bool timed : {true, false}) {
        if (added == limit || (timed && cursor.started && cursor.key < 0))
            continue;
        const bool past = cursor.started && (timed ? cursor.key >= 0 : cursor.key < 0);
        const QString sql = notebookIdsStatement(pack.alias(), where.text(), level, selector, timed, past);
        QVariantList values = where.values();
        if (!everyItem)
            values << m_uid;
        if (past && timed)
            values << cursor.key;
        if (past)
            values << cursor.row;
        values << limit - added;
        const int read = readIdPage(pack.connection(), sql, values, timed, cursor, ids);
        if (read < 0)
            return -1;
        added += read;
    }
    cursor.done = added < limit;
    return added;
}

QString VokKrecordsSelection::learnCountsStatement(const QString& alias, const QString& where, bool byKbase)
{
    // Both counts in one pass over the book's items (the pack's book index
    // holds the kbase too), each probing the user's mem in a covering index
    // (mems_krid holds nrt): an item without a mem of the user is new, a
    // joined mem that is due counts once per row, as the inner join of the
    // due list gives them.
    return QStringLiteral("SELECT sum(Mem.krid is null%1), sum(Mem.nrt <= ?) %2 %3")
        .arg(byKbase ? QStringLiteral(" and krecords.kbiid = ?") : QString(),
             VokAttachedBookPack::memJoinText(alias, true), where);
}

QPair<int, int> VokKrecordsSelection::readLearnCounts(VokAttachedBookPack& pack, const QString& bkid, int kbiid, int selector,
                                             uint now, bool& read)
{
    read = true;
    QPair<int, int> counts(0, 0);
    QSqlDatabase& db = pack.connection();
    const VokSqlCondition book = pack.bookCondition(true);
    const bool byKbase = kbiid != 0 && pack.columns().contains(QLatin1String("kbiid"));
    const QVariantList user{m_uid};
    if (selector == -100) {
        QVariantList values = byKbase ? QVariantList{kbiid} : QVariantList();
        values << now;
        values += user + book.values();
        QSqlQuery* query = VokStatementCache::query(db, learnCountsStatement(pack.alias(), book.text(), byKbase));
        if (!query || !bindAndExec(*query, values)) {
            qWarning() << "VokKrecords::krecordsLearnCount:" << (query ? query->lastError() : db.lastError());
            read = false;
            return counts;
        }
        if (query->next())
            counts = {query->value(0).toInt(), query->value(1).toInt()};
        query->finish();
        return counts;
    }
    const int bookKbase = VokBooks::instance()->bookById(bkid).kbiid;
    if (selector != -101) {
        VokSqlCondition where = joined(joined(book, dueAt(now)),
                                       VokSqlCondition(VokMem::levelCondition(bookKbase, selector)));
        counts.second = countOf(db, QStringLiteral("SELECT count(*) %1 %2").arg(pack.memJoin(false), where.text()),
                                user + where.values());
    }
    if (selector == -101) {
        VokSqlCondition where = book;
        if (byKbase)
            where = joined(where, VokSqlCondition(QStringLiteral("krecords.kbiid = ?"), {kbiid}));
        where = joined(where, VokSqlCondition(VokMem::levelCondition(kbiid ? kbiid : bookKbase, -101)));
        counts.first = countOf(db, QStringLiteral("SELECT count(*) %1 %2").arg(pack.memJoin(true), where.text()),
                               user + where.values());
    }
    return counts;
}

QPair<int, int> VokKrecordsSelection::krecordsLearnCount(const QString& bkid, int kbiid, int selector)
{
    const VokLearnCountCache::Key key{m_uid, bkid, kbiid};
    const uint now = vokutils::serverNowSecs();
    QPair<int, int> counts(0, 0);
    if (selector == -100 && findKept(key, now, counts))
        return counts;
    // Taken before any row is read: a save that lands from here on voids it.
    const quint64 ticket = m_krecords.m_learnCounts.ticket();
    bool read = true;
    {
        VokAttachedBookPack pack(&m_krecords, bkid);
        if (pack.isAttached())
            counts = readLearnCounts(pack, bkid, kbiid, selector, now, read);
    }
    // A count that failed (a busy file) is asked again next time.
    if (selector == -100 && read)
        m_krecords.m_learnCounts.store(key, counts, ticket, now, userDueCount(now));
    return counts;
}

QString VokKrecordsSelection::countSource(VokAttachedBookPack& pack, const VokSqlCondition& book)
{
    // The pack's file as this connection last read it: another connection
    // that writes it (the notebook's notes) moves its data version on.
    QSqlQuery* version =
        VokStatementCache::query(pack.connection(), QStringLiteral("PRAGMA `%1`.data_version").arg(pack.alias()));
    const bool read = version && version->exec() && version->next();
    const qint64 written = read ? version->value(0).toLongLong() : -1;
    if (version)
        version->finish();
    QStringList values;
    for (const QVariant& value : book.values())
        values << value.toString();
    return QStringLiteral("%1 %2 %3\n%4\n%5")
        .arg(pack.packId())
        .arg(pack.attachmentNumber())
        .arg(written)
        .arg(book.text(), values.join(QLatin1Char('\n')));
}

bool VokKrecordsSelection::learnCountsAt(const QString& bkid, uint now, QPair<int, int>& counts, QString& source)
{
    counts = {0, 0};
    source = QStringLiteral("none");
    VokAttachedBookPack pack(&m_krecords, bkid);
    if (!pack.isAttached())
        return true;
    source = countSource(pack, pack.bookCondition(true));
    bool read = true;
    counts = readLearnCounts(pack, bkid, 0, -100, now, read);
    return read;
}

int VokKrecordsSelection::dueBetween(const QString& bkid, uint from, uint to, QString& source)
{
    source = QStringLiteral("none");
    VokAttachedBookPack pack(&m_krecords, bkid);
    if (!pack.isAttached())
        return 0;
    const VokSqlCondition book = pack.bookCondition(true);
    source = countSource(pack, book);
    if (to <= from)
        return 0;
    // Walked from the user's mems whose review time came in the range (the
    // (uid, nrt) index), each probing the book's items by the shared id:
    // the same joined rows the book's due count counts, as few as fell due.
    const VokSqlCondition where =
        joined(book, VokSqlCondition(QStringLiteral("Mem.nrt > ? and Mem.nrt <= ?"), {from, to}));
    QSqlQuery* query = VokStatementCache::query(
        pack.connection(), QStringLiteral("SELECT count(*) %1 %2").arg(pack.memFirstJoin(), where.text()));
    if (!query || !bindAndExec(*query, QVariantList{m_uid} + where.values())) {
        qWarning() << "VokKrecords::dueBetween:" << (query ? query->lastError() : pack.connection().lastError());
        return -1;
    }
    const int between = query->next() ? query->value(0).toInt() : -1;
    query->finish();
    return between;
}

int VokKrecordsSelection::userDueCount(uint now)
{
    QSqlDatabase db = VokDatabase::instance()->connection();
    return countOf(db, QStringLiteral("select count(*) from mems as Mem where Mem.uid = ? and Mem.nrt <= ?"),
                   {m_uid, now});
}

bool VokKrecordsSelection::keptLearnCount(const QString& bkid, int kbiid, QPair<int, int>& counts)
{
    return findKept({m_uid, bkid, kbiid}, vokutils::serverNowSecs(), counts);
}

bool VokKrecordsSelection::findKept(const VokLearnCountCache::Key& key, uint now, QPair<int, int>& counts, int* userDue)
{
    uint countedAt = 0;
    if (!m_krecords.m_learnCounts.find(key, counts, &countedAt, userDue))
        return false;
    // Asked of the mems as they are now, not of a time noted at the count:
    // a page saved in another book that shares the book's items, or a level
    // set from a list, brings review times that no count of this book knew.
    return !reviewTimeBetween(countedAt, now);
}

bool VokKrecordsSelection::reviewTimeBetween(uint from, uint to)
{
    if (from == to)
        return false;
    QSqlDatabase db = VokDatabase::instance()->connection();
    QSqlQuery* query = VokStatementCache::query(
        db, QStringLiteral("select 1 from mems as Mem where Mem.uid = ? and Mem.nrt > ? and Mem.nrt <= ? limit 1"));
    if (!query || !bindAndExec(*query, {m_uid, qMin(from, to), qMax(from, to)}))
        return true;
    const bool between = query->next();
    query->finish();
    return between;
}

int VokKrecordsSelection::getKrecordsByLevel(const QString& bkid, int kbiid, int levelMode, int count,
                                             QVector<VokKrecord>& records)
{
    if (kbiid == 0)
        kbiid = VokBooks::instance()->bookById(bkid).kbiid;
    if (levelMode == -1) {
        QVector<int> ids;
        m_krecords.krecordIds(bkid, ids, 4);
        if (ids.size() > count)
            ids.resize(count);
        const VokSqlCondition condition = ids.isEmpty() ? VokSqlCondition() : VokSqlCondition(" " + idInClause(ids, 0, ids.size()));
        m_krecords.getKrecords(bkid, records, 0, count, false, true, condition, QString());
    } else {
        VokAttachedBookPack pack(&m_krecords, bkid);
        if (pack.isAttached()) {
            const QPair<int, int> range = VokKbases::instance()->modeLevelRange(kbiid, levelMode);
            const VokSqlCondition level =
                range.first == range.second
                    ? VokSqlCondition(QStringLiteral("Mem.level= ?"), {range.first})
                    : VokSqlCondition(QStringLiteral("Mem.level>= ? AND Mem.level<= ?"), {range.first, range.second});
            const VokSqlCondition where = joined(pack.bookCondition(true), level);
            const QString sql = QStringLiteral("SELECT krecords.%1 %2 %3")
                                    .arg(pack.columns().join(QLatin1String(",krecords.")), pack.memJoin(false),
                                         where.text());
            m_krecords.getKrecordsBySql(pack.connection(), sql, QVariantList{m_uid} + where.values(), records, kbiid,
                                        bkid);
        }
    }
    // Earlier records of the list are shuffled in with the new ones.
    VokRandom::shuffle(records);
    if (records.size() > count)
        records.resize(qMax(0, count));
    return records.size();
}

int VokKrecordsSelection::randomKrecords(const QString& bkid, int count, QVector<VokKrecord>& records)
{
    return getKrecordsByLevel(bkid, 0, -1, count, records);
}

int VokKrecordsSelection::addDistractors(const QString& bkid, const QStringList& exclude, int count,
                                         QVector<VokKrecord>& pool)
{
    QVector<VokKrecord> drawn;
    getKrecordsByLevel(bkid, 0, -1, count, drawn);
    int added = 0;
    for (const VokKrecord& record : qAsConst(drawn)) {
        if (exclude.contains(record.ref_id))
            continue;
        pool.append(record);
        ++added;
    }
    return added;
}

int VokKrecordsSelection::fetchReviewItems(const QString& bkid, int kbiid, const QStringList& exclude,
                                           QVector<VokKrecord>& pool)
{
    const bool linkFlagBefore = m_krecords.linkFlag();
    m_krecords.setLinkFlag(false);
    QVector<VokKrecord> review;
    int found = 0;
    getKrecordsOfReview(QString(), kbiid, review, found, VokSqlCondition(), 0, exclude.size() - pool.size() + 30);
    for (const VokKrecord& record : qAsConst(review)) {
        if (!record.question.isEmpty() && !record.answer.isEmpty() && !exclude.contains(record.ref_id))
            pool.append(record);
    }
    if (pool.size() < PoolSize && !bkid.isEmpty() && bkid != VokUsers::instance()->currentNotebookId())
        addDistractors(bkid, exclude, PoolSize - pool.size(), pool);
    if (kbiid > 0) {
        if (pool.size() < PoolSize) {
            const QVector<QString> estimateBooks = VokEstvocabBooks::instance()->estvocabBookIdsByKbaseId(kbiid);
            if (estimateBooks.size() >= 3 && !estimateBooks.at(2).isEmpty())
                addDistractors(estimateBooks.at(2), exclude, PoolSize, pool);
        }
        if (pool.size() < PoolSize) {
            const QString dictionary = VokKbases::instance()->dictBookId(kbiid);
            if (!dictionary.isEmpty())
                addDistractors(dictionary, exclude, PoolSize, pool);
        }
    }
    m_krecords.setLinkFlag(linkFlagBefore);
    return pool.size();
}

int VokKrecordsSelection::getKrecordsOfReview(const QString& bkid, int kbiid, QVector<VokKrecord>& items, int& found,
                                              const VokSqlCondition& condition, int offset, int limit, bool* failed)
{
    found = 0;
    const int before = items.size();
    QString orderText;
    int order = 0;
    int added = 0;
    bool readFailed = false;
    if (!bkid.isEmpty()) {
        // Kbases of kind 2 are reviewed in their own order.
        if (VokKbases::instance()->kbaseKind(kbiid) != 2)
            order = reviewOrder(orderText);
        added = reviewPage(bkid, kbiid, items, condition, offset, limit, orderText,
                           !orderText.isEmpty() && (order == 0 || order == 2), readFailed);
    } else {
        order = reviewOrder(orderText);
        added = reviewByMems(kbiid, items, found, condition, offset, limit, orderText, readFailed);
    }
    if (failed)
        *failed = readFailed;
    if (order == 3 && added > 0)
        VokRandom::shuffle(items, before);
    return added;
}

VokKrecordsSelection::DueWalk VokKrecordsSelection::dueWalk(const QString& bkid, int kbiid, int limit)
{
    // The study options' counts, kept until a save, a merge or the next due
    // time, say how many of the user's due items the book holds. Without
    // them the user's mems are walked in review order: the walk stops at
    // the page, which a book with due items fills soon.
    QPair<int, int> counts;
    int userDue = -1;
    if (!findKept({m_uid, bkid, kbiid}, vokutils::serverNowSecs(), counts, &userDue))
        return DueWalk::Unknown;
    if (counts.second <= 0)
        return DueWalk::Nothing;
    const int items = VokBooks::instance()->bookById(bkid).itemCount(false);
    if (userDue < 0 || items <= 0)
        return DueWalk::MemsFirst;
    // The mems-first walk passes over the due items of other books until
    // the page is full (without a limit: all of them); the book-first walk
    // reads every item of the book.
    const qint64 walked = limit > 0 ? qMin<qint64>(userDue, qint64(limit) * userDue / counts.second) : qint64(userDue);
    return walked <= items ? DueWalk::MemsFirst : DueWalk::BookFirst;
}

bool VokKrecordsSelection::holdsDueItem(VokAttachedBookPack& pack)
{
    // The book's covering index walked, each item probing mems_krid, until
    // the first due item: at once in a book with due items, one walk of the
    // book in a book without.
    const VokSqlCondition where = joined(pack.bookCondition(true), dueBound());
    const QString sql = QStringLiteral("SELECT 1 %1 %2 LIMIT 1").arg(pack.memJoin(false), where.text());
    QSqlQuery* query = VokStatementCache::query(pack.connection(), sql);
    if (!query || !bindAndExec(*query, QVariantList{m_uid} + where.values()))
        return true;
    const bool holds = query->next();
    query->finish();
    return holds;
}

int VokKrecordsSelection::reviewPage(const QString& bkid, int kbiid, QVector<VokKrecord>& items,
                                     const VokSqlCondition& condition, int offset, int limit, const QString& orderText,
                                     bool indexedOrder, bool& failed)
{
    VokAttachedBookPack pack(&m_krecords, bkid);
    if (!pack.isAttached()) {
        failed = true;
        return 0;
    }
    VokSqlCondition where = joined(pack.bookCondition(true), dueBound());
    where = joined(where, condition);
    QString text = where.text() + orderText;
    QVariantList values = QVariantList{m_uid} + where.values();
    if (limit > 0) {
        text += QLatin1String(" limit ?, ?");
        values << offset << limit;
    }
    DueWalk walk = dueWalk(bkid, kbiid, limit);
    if (walk == DueWalk::Unknown)
        walk = holdsDueItem(pack) ? DueWalk::MemsFirst : DueWalk::Nothing;
    if (walk == DueWalk::Nothing)
        return 0;
    const QString join = indexedOrder && walk == DueWalk::MemsFirst ? pack.memFirstJoin() : pack.memJoin(false);
    const QString sql =
        QStringLiteral("SELECT krecords.%1,%2 %3 %4")
            .arg(pack.columns().join(QLatin1String(",krecords.")), VokKrecords::memSelectList(), join, text);
    return m_krecords.getKrecordsBySql(pack.connection(), sql, values, items, kbiid, bkid, &failed);
}

int VokKrecordsSelection::reviewByMems(int kbiid, QVector<VokKrecord>& items, int& found,
                                       const VokSqlCondition& condition, int offset, int limit,
                                       const QString& orderText, bool& failed)
{
    QSqlDatabase db = VokDatabase::instance()->connection();
    if (!db.isOpen()) {
        failed = true;
        return 0;
    }
    QString text = QStringLiteral(" WHERE Mem.uid = ? AND ");
    QVariantList values{m_uid};
    if (kbiid > 0) {
        text += QLatin1String(" Mem.kbiid = ? and ");
        values << kbiid;
    }
    const VokSqlCondition filter = condition.isEmpty() ? dueBound() : condition;
    text += filter.text() + orderText;
    values += filter.values();
    const bool sessionLost = VokDataHost::get().isSessionLost();
    QStringList missingBooks;
    QStringList missingKrecords;
    int added = 0;
    for (;;) {
        QString sql = QStringLiteral("SELECT %1 FROM mems as Mem%2").arg(VokKrecords::memSelectList(), text);
        QVariantList bound = values;
        if (limit > 0) {
            sql += QLatin1String(" limit ?, ?");
            bound << offset << limit - added;
        }
        QSqlQuery* statement = VokStatementCache::query(db, sql);
        if (!statement) {
            qWarning() << "VokKrecords::getKrecordsOfReview" << db.lastError() << "," << sql;
            failed = true;
            break;
        }
        // The mem rows are read first: the look-ups use other connections.
        QVector<VokMemRecord> mems;
        {
            VokStatementRows rows(*statement);
            if (!rows.exec(bound)) {
                qWarning() << "VokKrecords::getKrecordsOfReview" << rows.lastError();
                failed = true;
                break;
            }
            while (rows.next()) {
                VokMemRecord mem;
                VokKrecords::readMem(rows, mem, 0);
                mems << mem;
            }
            if (rows.failed()) {
                qWarning() << "VokKrecords::getKrecordsOfReview" << rows.lastError();
                failed = true;
            }
        }
        added += itemsOfMems(mems, kbiid, sessionLost, items, missingBooks, missingKrecords);
        if (mems.isEmpty())
            break;
        offset += mems.size();
        found += mems.size();
        if (limit <= 0 || added >= limit)
            break;
    }
    if (!missingBooks.isEmpty() || !missingKrecords.isEmpty())
        VokDataHost::get().syncLinkData(missingBooks, missingKrecords);
    return added;
}

int VokKrecordsSelection::itemsOfMems(const QVector<VokMemRecord>& mems, int kbiid, bool sessionLost,
                                      QVector<VokKrecord>& items, QStringList& missingBooks,
                                      QStringList& missingKrecords, QVector<VokKrecord> read)
{
    int added = 0;
    const QHash<QString, VokKrecord> own = readOwnItems(mems, kbiid, read);
    items.reserve(items.size() + mems.size());
    for (int i = 0; i < mems.size(); ++i) {
        const VokMemRecord& mem = mems.at(i);
        if (i < read.size() && !read.at(i).isEmpty()) {
            items.append(std::move(read[i]));
            ++added;
            continue;
        }
        VokKrecord record = own.value(ownItemKey(mem));
        if (!record.isEmpty()) {
            record.mem = mem;
            items.append(record);
            ++added;
        } else if (findReviewKrecord(mem, kbiid, sessionLost, record)) {
            items.append(record);
            ++added;
        } else {
            missingBooks << (mem.bkid1.isEmpty() ? mem.bkid : mem.bkid1);
            missingKrecords << (mem.krid1.isEmpty() ? mem.krid : mem.krid1);
        }
    }
    return added;
}

int VokKrecordsSelection::krecordsOfMems(const QVector<VokMemRecord>& mems, int kbiid, QVector<VokKrecord>& items,
                                         QVector<VokKrecord> read)
{
    QStringList missingBooks;
    QStringList missingKrecords;
    const int added = itemsOfMems(mems, kbiid, VokDataHost::get().isSessionLost(), items, missingBooks, missingKrecords,
                                  std::move(read));
    if (!missingBooks.isEmpty() || !missingKrecords.isEmpty())
        VokDataHost::get().syncLinkData(missingBooks, missingKrecords);
    return added;
}

QString VokKrecordsSelection::ownItemKey(const VokMemRecord& mem)
{
    const QString book = mem.bkid1.isEmpty() ? mem.bkid : mem.bkid1;
    const QString id = mem.krid1.isEmpty() ? mem.krid : mem.krid1;
    return book.isEmpty() || id.isEmpty() ? QString() : book + QLatin1Char('\n') + id;
}

QString VokKrecordsSelection::kbaseMemsStatement(const QString& alias, const QStringList& columns, const QString& level,
                                                 bool started)
{
    // The mems walked as VokMem::memIdsStatement() walks them, each probing
    // the pack for its item by the item's own id, as readOwnItems() reads
    // it: of rows sharing an id, the last one.
    return QStringLiteral("select k.%1, %2, Mem.ts, Mem.rowid from mems as Mem left join `%3`.`krecords` as k on "
                          "k.rowid = (select rowid from `%3`.`krecords` where _id = coalesce(nullif(Mem.krid1, ''), "
                          "Mem.krid) order by rowid desc limit 1) %4")
        .arg(columns.join(QLatin1String(", k.")), VokKrecords::memSelectList(), alias,
             VokMem::memIdsWalk(level, started));
}

int VokKrecordsSelection::kbaseMemsPage(const QString& uid, int kbiid, int selector, VokListCursor& cursor, int limit,
                                        QVector<int>& ids, QVector<VokMemRecord>& mems, QVector<VokKrecord>& items)
{
    if (cursor.done || limit < 1)
        return 0;
    // The pack of the kbase's last page is most likely to hold this one:
    // its items are read with their mems, one statement for the page.
    QString book = m_krecords.kbasePageBook(kbiid);
    if (book.isEmpty()) {
        // No page read since the start (or none found its items): the book
        // of the page's first mem names the pack.
        book = pageLeadBook(uid, kbiid, selector, cursor);
        if (!book.isEmpty())
            m_krecords.keepKbasePageBook(kbiid, book);
    }
    if (!book.isEmpty()) {
        VokAttachedBookPack pack(&m_krecords, book);
        if (pack.isAttached()) {
            const int read = readMemsWithItems(pack, uid, kbiid, selector, cursor, limit, ids, mems, items);
            if (read >= 0)
                return read;
        }
    }
    const int read = VokMem::instance()->memIdsPage(uid, kbiid, selector, cursor, limit, ids, &mems);
    items.resize(mems.size());
    return read;
}

QString VokKrecordsSelection::pageBooksStatement(const QString& level, bool started)
{
    return QStringLiteral("select Mem.bkid, Mem.bkid1 from mems as Mem %1").arg(VokMem::memIdsWalk(level, started));
}

QString VokKrecordsSelection::pageLeadBook(const QString& uid, int kbiid, int selector, const VokListCursor& cursor)
{
    // The book of the page's first mem (the newest answer), read by the
    // same walk of the user's mems index as the page itself: one index
    // entry and one row. Counting the books of every mem of the page costs
    // about what the joined read then saves.
    QSqlDatabase db = VokDatabase::instance()->connection();
    const QString sql = pageBooksStatement(VokMem::levelCondition(kbiid, selector), cursor.started);
    QSqlQuery* query = VokStatementCache::query(db, sql);
    QVariantList values{uid, kbiid};
    if (cursor.started)
        values << cursor.key << cursor.row;
    values << 1;
    if (!query || !bindAndExec(*query, values)) {
        qWarning() << "VokKrecords::kbaseMemsPage:" << sql << "," << (query ? query->lastError() : db.lastError());
        return QString();
    }
    QString book;
    if (query->next()) {
        // The book the item was learned in, as readOwnItems() looks in it.
        book = query->value(1).toString();
        if (book.isEmpty())
            book = query->value(0).toString();
    }
    query->finish();
    return !book.isEmpty() && m_krecords.placePackId(book) != 0 ? book : QString();
}

int VokKrecordsSelection::readMemsWithItems(VokAttachedBookPack& pack, const QString& uid, int kbiid, int selector,
                                            VokListCursor& cursor, int limit, QVector<int>& ids,
                                            QVector<VokMemRecord>& mems, QVector<VokKrecord>& items)
{
    const QString sql =
        kbaseMemsStatement(pack.alias(), pack.columns(), VokMem::levelCondition(kbiid, selector), cursor.started);
    QSqlQuery* query = VokStatementCache::query(pack.connection(), sql);
    if (!query)
        return -1;
    QVariantList values{uid, kbiid};
    if (cursor.started)
        values << cursor.key << cursor.row;
    values << limit;
    QVector<VokKrecord> rows;
    rows.reserve(limit);
    QVector<qint64> keys;
    bool failed = false;
    if (!m_krecords.readItemsWithMems(*query, values, rows, keys, failed))
        return -1;
    items.resize(mems.size());
    // An item read is the mem's only where the mem's book is read from
    // this pack; the others are looked for as before.
    QHash<QString, int> packOfBook;
    QHash<int, bool> installed;
    QVector<int> links;
    for (int i = 0; i < rows.size(); ++i) {
        VokKrecord& row = rows[i];
        ids << row.mem.id;
        mems << row.mem;
        items.append(VokKrecord());
        cursor.key = keys.at(2 * i);
        cursor.row = keys.at(2 * i + 1);
        cursor.started = true;
        const QString& book = row.mem.bkid1.isEmpty() ? row.mem.bkid : row.mem.bkid1;
        if (row._id.isEmpty() || book.isEmpty())
            continue;
        auto packId = packOfBook.constFind(book);
        if (packId == packOfBook.constEnd())
            packId = packOfBook.insert(book, m_krecords.placePackId(book, installed));
        if (packId.value() == pack.packId()) {
            items.last() = std::move(row);
            if (items.last().needsLinkedContent())
                links << items.size() - 1;
        }
    }
    // Links are resolved as a read of the items alone resolves them.
    if (m_krecords.linkFlag() && !links.isEmpty()) {
        QVector<VokKrecord> linked;
        for (int at : qAsConst(links))
            linked << items.at(at);
        m_krecords.resolveLinks(linked);
        for (int i = 0; i < links.size(); ++i)
            items[links.at(i)] = linked.at(i);
    }
    // A failed read ends the list rather than asking again forever.
    cursor.done = failed || rows.size() < limit;
    return rows.size();
}

QHash<QString, VokKrecord> VokKrecordsSelection::readOwnItems(const QVector<VokMemRecord>& mems, int kbiid,
                                                              const QVector<VokKrecord>& read)
{
    // The first place findReviewKrecord() looks in, for a whole page at
    // once: the items of every book of one pack file by their ids in one
    // statement. The list of ids is filled up with NULLs (which match no
    // row) to a few fixed lengths, so that the statements are prepared once
    // per connection.
    constexpr int Step = 25;
    constexpr int MostIds = 100;
    struct Pack
    {
        QVariantList ids;
        // The books that asked for an id: the item is each one's.
        QHash<QString, QStringList> books;
    };
    QHash<int, Pack> packs;
    QHash<QString, int> packOfBook;
    QHash<int, bool> installed;
    bool anyRead = false;
    for (int i = 0; i < mems.size(); ++i) {
        if (i < read.size() && !read.at(i).isEmpty()) {
            anyRead = true;
            continue;
        }
        const VokMemRecord& mem = mems.at(i);
        const QString& book = mem.bkid1.isEmpty() ? mem.bkid : mem.bkid1;
        const QString& id = mem.krid1.isEmpty() ? mem.krid : mem.krid1;
        if (book.isEmpty() || id.isEmpty())
            continue;
        auto packId = packOfBook.constFind(book);
        if (packId == packOfBook.constEnd())
            packId = packOfBook.insert(book, m_krecords.placePackId(book, installed));
        if (packId.value() == 0)
            continue;
        Pack& pack = packs[packId.value()];
        QStringList& books = pack.books[id];
        if (books.isEmpty())
            pack.ids << id;
        books << book;
    }
    QHash<QString, VokKrecord> items;
    // The pack that held most of the items, by one of its books.
    int most = 0;
    QString mostBook;
    for (auto pack = packs.constBegin(); pack != packs.constEnd(); ++pack) {
        VokPackConnection connection(pack.key());
        if (!connection.isOpen())
            continue;
        const QStringList columns = m_krecords.fieldsForQueryKrecord(connection.database());
        if (columns.isEmpty())
            continue;
        const QVariantList& ids = pack.value().ids;
        QVector<VokKrecord> found;
        for (int from = 0; from < ids.size(); from += MostIds) {
            QVariantList values = ids.mid(from, MostIds);
            const int length = (values.size() + Step - 1) / Step * Step;
            QString marks;
            marks.reserve(length * 2);
            for (int i = 0; i < length; ++i)
                marks += i ? QStringLiteral(",?") : QStringLiteral("?");
            while (values.size() < length)
                values << QVariant();
            m_krecords.getKrecordsBySql(connection.database(),
                                        QStringLiteral("SELECT %1 FROM Krecords as Krecord WHERE _id IN (%2)")
                                            .arg(columns.join(QLatin1String(", ")), marks),
                                        values, found, 0, QString());
        }
        for (const VokKrecord& record : qAsConst(found)) {
            for (const QString& book : pack.value().books.value(record._id))
                items.insert(book + QLatin1Char('\n') + record._id, record);
        }
        if (found.size() > most) {
            most = found.size();
            mostBook = pack.value().books.constBegin().value().constFirst();
        }
    }
    // A page the kbase's known pack served in part keeps that pack.
    if (kbiid > 0 && !anyRead && !mostBook.isEmpty())
        m_krecords.keepKbasePageBook(kbiid, mostBook);
    return items;
}

bool VokKrecordsSelection::findReviewKrecord(const VokMemRecord& mem, int kbiid, bool sessionLost, VokKrecord& record)
{
    struct Place
    {
        QString place;
        QString column;
        QString value;
    };
    const QString book = mem.bkid1.isEmpty() ? mem.bkid : mem.bkid1;
    const QString id = mem.krid1.isEmpty() ? mem.krid : mem.krid1;
    const QString dictionary = VokKbases::instance()->dictBookId(kbiid);
    const QString byId = QStringLiteral("_id");
    QVector<Place> places;
    if (!book.isEmpty() && !id.isEmpty()) {
        places.append({book, byId, id});
        for (const QString& referred : VokBooks::instance()->bookIdsRef(book))
            places.append({referred, byId, id});
        places.append({QStringLiteral("cache"), byId, id});
        if (sessionLost) {
            if (!mem.bkid.isEmpty() && mem.krid1 != mem.krid)
                places.append({mem.bkid, QStringLiteral("ref_id"), mem.krid});
            if (!dictionary.isEmpty())
                places.append({dictionary, byId, mem.krid});
        }
    } else if (!dictionary.isEmpty()) {
        places.append({dictionary, byId, mem.krid});
    }
    QVector<int> triedPacks;
    for (const Place& place : qAsConst(places)) {
        if (readPlace(place.place, place.column, place.value, triedPacks, record)) {
            record.mem = mem;
            return true;
        }
    }
    return false;
}

bool VokKrecordsSelection::readPlace(const QString& place, const QString& column, const QString& value,
                                     QVector<int>& triedPacks, VokKrecord& record)
{
    const int packId = m_krecords.placePackId(place);
    if (packId == 0)
        return false;
    if (triedPacks.contains(packId) && column != QLatin1String("ref_id"))
        return false;
    triedPacks << packId;
    VokPackConnection pack(packId);
    if (!pack.isOpen())
        return false;
    const QStringList columns = m_krecords.fieldsForQueryKrecord(pack.database());
    if (columns.isEmpty())
        return false;
    QVector<VokKrecord> found;
    m_krecords.getKrecordsBySql(pack.database(),
                     QStringLiteral("SELECT %1 FROM Krecords as Krecord WHERE %2 = ?")
                         .arg(columns.join(QLatin1String(", ")), column),
                     {value}, found, 0, QString());
    if (found.isEmpty())
        return false;
    record = found.first();
    return true;
}

VokKrecord VokKrecordsSelection::randomKr()
{
    AppPref* pref = AppPref::instance();
    if (pref->isSimplifiedApp()) {
        const QString bkid = pref->currentBookId();
        const int kbiid = VokBooks::instance()->bookById(bkid).kbiid;
        QVector<int> ids;
        reviewCount(bkid, kbiid, ids, 0, -103, false, false);
        if (ids.isEmpty())
            m_krecords.krecordIds(bkid, ids, 0);
        if (ids.isEmpty())
            return VokKrecord();
        return m_krecords.krecordById(bkid, ids.at(VokRandom::bounded(ids.size())));
    }
    QVariantList kbases;
    for (const VokKbase& kbase : VokKbases::instance()->kbases())
        kbases << kbase.iid;
    const VokSqlCondition in = VokSqlCondition::in(QStringLiteral("kbiid"), kbases);
    const QString where = kbases.isEmpty() ? QString() : " where " + in.text();
    QSqlDatabase db = VokDatabase::instance()->connection();
    QSqlQuery countQuery(db);
    countQuery.prepare(QStringLiteral("select count(*) from mems%1").arg(where));
    bindAll(countQuery, in.values());
    if (!countQuery.exec() || !countQuery.next()) {
        qWarning() << "VokKrecords::randomKr" << countQuery.lastError();
        return VokKrecord();
    }
    const int count = countQuery.value(0).toInt();
    for (int draw = 0; count > 0 && draw < RandomDraws; ++draw) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("select krid,krid1,bkid,bkid1 from mems%1 limit ?, 1").arg(where));
        bindAll(query, in.values());
        query.addBindValue(VokRandom::bounded(count));
        if (!query.exec()) {
            qWarning() << "VokKrecords::randomKr" << query.lastError();
            return VokKrecord();
        }
        if (!query.next())
            continue;
        const QString krid = query.value(0).toString();
        const QString krid1 = query.value(1).toString();
        const QString bkid = query.value(2).toString();
        const QString bkid1 = query.value(3).toString();
        query.finish();
        VokKrecord record;
        if (!krid1.isEmpty() && !bkid1.isEmpty())
            record = m_krecords.krecordByUid(bkid1, krid1);
        if (record.isEmpty() && !krid.isEmpty() && !bkid.isEmpty())
            record = m_krecords.krecordByUid(bkid, krid);
        if (!record.isEmpty())
            return record;
    }
    return VokKrecord();
}

int VokKrecordsSelection::krecordsByOrd(const QString& bkid, int ord, bool backward, int count,
                                        QVector<VokKrecord>& records, bool plainOnly)
{
    VokPackConnection pack(m_krecords.bookPackId(bkid));
    if (!pack.isOpen())
        return 0;
    const QStringList columns = m_krecords.fieldsForQueryKrecord(pack.database());
    const VokSqlCondition where =
        joined(m_krecords.bookCondition(columns, bkid, plainOnly, QString()),
               VokSqlCondition(QStringLiteral("ord %1 ? order by ord %2")
                                   .arg(backward ? QStringLiteral("<") : QStringLiteral(">"),
                                        backward ? QStringLiteral("DESC") : QStringLiteral("ASC")),
                               {ord}));
    const QString sql = QStringLiteral("SELECT %1 FROM krecords %2 limit ?").arg(columns.join(QLatin1String(", ")),
                                                                               where.text());
    const VokBook book = VokBooks::instance()->bookById(bkid);
    return m_krecords.getKrecordsBySql(pack.database(), sql, where.values() + QVariantList{count}, records, book.kbiid,
                                       bkid);
}
