/*
 * Reads study items from pack databases and the user's notebook, adds the user's memory state to
 * them, and merges the server's notebook rows into the local file. A read opens the book's pack,
 * asks which columns its krecords table has, builds the statement from those, and runs it through
 * getKrecordsBySql(), where RowReader makes records of the rows and links are replaced by their
 * content; readMems() then fills the mem part. Picking items for study and editing notes are
 * handed to two helper classes. The last part derives card types, voice paths and dictionary texts
 * from a record.
 */
#include "vokkrecords.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QVariant>

#include "apppref.h"
#include "vokbooks.h"
#include "vokclock.h"
#include "vokcontent.h"
#include "vokdatabase.h"
#include "vokdatahost.h"
#include "vokdatautils.h"
#include "vokhtmltext.h"
#include "vokkbases.h"
#include "vokkrecordsnotes.h"
#include "vokkrecordsselection.h"
#include "vokpackconnection.h"
#include "vokrowwriter.h"
#include "voksqlutil.h"
#include "vokstatementcache.h"
#include "vokstatementrows.h"
#include "vokvoicefilename.h"
#include "vokusers.h"

namespace {

const char* const SpeechEndpoint = "https://translate.google.com/translate_tts";
// Must equal the number of columns memSelectList() names and both readMem() functions read. A
// reader finds where a krecord's own columns end by subtracting it, so a column added in one place
// alone would shift every mem value.
constexpr int MemColumnCount = 10;
// Bound values per statement when mems are read for a list of items.
constexpr int MemChunk = 500;

// The values are bound by position, so their order has to be that of the question marks in the
// statement, which must already be prepared.
void bindAll(QSqlQuery& query, const QVariantList& values)
{
    for (const QVariant& value : values)
        query.addBindValue(value);
}

void logFailure(const char* what, const QSqlQuery& query)
{
    qWarning() << what << query.lastError() << "," << query.lastQuery();
}

// Shuffles only the items at index from and after, so what the caller's vector already held keeps
// its place; from may equal the size but not exceed it. The seed is the clock's milliseconds cut
// to 32 bits: two calls within one millisecond over equally long ranges give the same order.
template <typename T>
void shuffleFrom(QVector<T>& items, int from)
{
    QRandomGenerator random(static_cast<quint32>(VokClock::instance()->msecsSinceEpoch()));
    std::shuffle(items.begin() + from, items.end(), random);
}

// A database name cannot be bound as a value and goes into the SQL text itself, so only the known
// forms pass: "pack_12", "pack_notebook" and "pack_cache" do, "pack_-2" or a name with a space or
// a quote does not.
bool isAttachName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^pack_([0-9]+|notebook|cache)$"));
    return pattern.match(name).hasMatch();
}

// The text columns of a notebook row that the server sends with the field
// escapes of the comma-separated rows.
const QStringList& escapedColumns()
{
    static const QStringList columns{QStringLiteral("memo"), QStringLiteral("question"), QStringLiteral("answer"),
                                     QStringLiteral("notes"), QStringLiteral("notes1")};
    return columns;
}

// Reads rows into records and normalises them for a kbase and book.
class RowReader
{
public:
    RowReader(int kbiid, const QString& bkid) : m_kbiid(kbiid), m_bkid(bkid) {}

    // Appends to records without clearing it and returns how many rows were added. The names are
    // taken once, before the first row. With memColumns the last ten columns are left out of them,
    // and readKrecord() sees from the larger column count that a mem follows: of 24 columns 14 are
    // named, and the mem begins at index 14.
    int read(QSqlQuery& query, bool memColumns, QVector<VokKrecord>& records)
    {
        const QSqlRecord record = query.record();
        const int count = record.count();
        const int named = memColumns ? count - MemColumnCount : count;
        QStringList names;
        names.reserve(named);
        for (int i = 0; i < named; ++i)
            names << record.fieldName(i);
        int added = 0;
        while (query.next()) {
            VokKrecord item;
            VokKrecords::readKrecord(query, names, item, count);
            normalise(item);
            records.append(std::move(item));
            ++added;
        }
        return added;
    }

    // The same from SQLite's own rows: each column's field found once.
    // With keys, the last keyColumns columns are integers read into keys,
    // row after row.
    int read(VokStatementRows& rows, bool memColumns, QVector<VokKrecord>& records, QVector<qint64>* keys = nullptr,
             int keyColumns = 0)
    {
        // The layout is krecord columns, then the ten mem columns, then the keys. A select of 14 +
        // 10 + 2 columns gives count 24 and named 14: the mem is read from index 14 and the keys
        // from 24 and 25. Without keys, keyColumns is ignored.
        const int count = rows.columnCount() - (keys ? keyColumns : 0);
        const int named = memColumns ? count - MemColumnCount : count;
        QVector<Field> fields;
        fields.reserve(named);
        for (int i = 0; i < named; ++i)
            fields << fieldNamed(rows.columnName(i));
        int added = 0;
        while (rows.next()) {
            VokKrecord item;
            readFields(rows, fields, item);
            if (memColumns)
                VokKrecords::readMem(rows, item.mem, named);
            // The keys lie flat in one vector. With two key columns, the row added as number r
            // (from 0) has its keys at 2r and 2r + 1, counted from where the vector ended before
            // the read.
            for (int i = 0; keys && i < keyColumns; ++i)
                keys->append(rows.integer(count + i));
            normalise(item);
            records.append(std::move(item));
            ++added;
        }
        return added;
    }

private:
    // The record member a column fills, worked out once per statement so that the loop over the
    // rows switches on a number and compares no names. Other marks a column the record has no
    // member for: it is passed over, so a pack with additional columns still loads.
    enum class Field {
        Other,
        Id,
        UId,
        RefId,
        Qtype,
        Ord,
        Kbiid,
        Question,
        Answer,
        Notes,
        Notes1,
        LinkId,
        LinkBkid,
        Bkid,
        Ts
    };

    // Names are compared exactly, case included, and an unknown one gives Other. readKrecord()
    // holds the same list of names for rows that come through QSqlQuery: a new column has to be
    // added to both, and to readFields(), or the two ways of reading give different records.
    static Field fieldNamed(const QString& name)
    {
        static const QHash<QString, Field> fields{{QStringLiteral("id"), Field::Id},
                                                  {QStringLiteral("_id"), Field::UId},
                                                  {QStringLiteral("ref_id"), Field::RefId},
                                                  {QStringLiteral("qtype"), Field::Qtype},
                                                  {QStringLiteral("ord"), Field::Ord},
                                                  {QStringLiteral("kbiid"), Field::Kbiid},
                                                  {QStringLiteral("question"), Field::Question},
                                                  {QStringLiteral("answer"), Field::Answer},
                                                  {QStringLiteral("notes"), Field::Notes},
                                                  {QStringLiteral("notes1"), Field::Notes1},
                                                  {QStringLiteral("link_id"), Field::LinkId},
                                                  {QStringLiteral("link_bkid"), Field::LinkBkid},
                                                  {QStringLiteral("bkid"), Field::Bkid},
                                                  {QStringLiteral("ts"), Field::Ts}};
        return fields.value(name, Field::Other);
    }

    static void readFields(const VokStatementRows& rows, const QVector<Field>& fields, VokKrecord& record)
    {
        for (int i = 0; i < fields.size(); ++i) {
            switch (fields.at(i)) {
            case Field::Id:
                record.id = int(rows.integer(i));
                break;
            case Field::UId:
                record._id = rows.text(i);
                break;
            case Field::RefId:
                record.ref_id = rows.text(i);
                break;
            case Field::Qtype:
                record.qtype = int(rows.integer(i));
                break;
            case Field::Ord:
                record.ord = int(rows.integer(i));
                break;
            case Field::Kbiid:
                record.kbiid = int(rows.integer(i));
                break;
            case Field::Question:
                record.question = rows.text(i);
                break;
            case Field::Answer:
                record.answer = rows.text(i);
                break;
            case Field::Notes:
                record.notes = rows.text(i);
                break;
            case Field::Notes1:
                record.notes1 = rows.text(i);
                break;
            case Field::LinkId:
                record.link_id = rows.text(i);
                break;
            case Field::LinkBkid:
                record.link_bkid = rows.repeatedText(i);
                break;
            case Field::Bkid:
                record.bkid = rows.repeatedText(i);
                break;
            case Field::Ts:
                record.ts = uint(rows.integer(i));
                break;
            case Field::Other:
                break;
            }
        }
    }

    // Fills in what the row left out and turns markup into plain text. The kbase comes first
    // because kind() is asked with it: a reader made for kbase 3 gives 3 to a row that has 0,
    // while a row with 5 keeps 5. Only kbases of kind 0 have notes1 converted, and notes is left
    // as stored.
    void normalise(VokKrecord& item)
    {
        if (m_kbiid >= 1 && item.kbiid == 0)
            item.kbiid = m_kbiid;
        item.question = VokHtmlText::toPlainText(item.question);
        item.answer = VokHtmlText::toPlainText(item.answer);
        if (kind(item.kbiid) == 0)
            item.notes1 = VokHtmlText::toPlainText(item.notes1);
        if (!m_bkid.isEmpty() && item.bkid.isEmpty())
            item.bkid = m_bkid;
    }

    // Remembers the kind per kbase for as long as the reader lives, so a page of rows from one
    // kbase asks VokKbases a single time.
    int kind(int kbiid)
    {
        const auto it = m_kinds.constFind(kbiid);
        if (it != m_kinds.constEnd())
            return it.value();
        const int value = VokKbases::instance()->kbaseKind(kbiid);
        m_kinds.insert(kbiid, value);
        return value;
    }

    int m_kbiid;
    QString m_bkid;
    QHash<int, int> m_kinds;
};
} // namespace

// The order is a contract: readMem() takes these columns by position, not by name. A statement
// using the list must give the mems table the alias Mem and put the list after the krecord
// columns. getKrecordsBySql() looks for the text "Mem.bkid1" to tell that mem columns are present,
// so that name has to stay in the list.
QString VokKrecords::memSelectList()
{
    return QStringLiteral("Mem.id, Mem.level, Mem.df, Mem.memo, Mem.ts, Mem.nrt, Mem.krid, Mem.krid1, Mem.bkid, "
                          "Mem.bkid1");
}

// Column i of the row belongs to columnNames[i], so the names must be in the order of the select.
// A column that is not selected leaves its member as it was, which lets packs with fewer columns
// be read by the same code.
void VokKrecords::readKrecord(const QSqlQuery& query, const QStringList& columnNames, VokKrecord& record,
                              int columnCount)
{
    for (int i = 0; i < columnNames.size(); ++i) {
        const QString& name = columnNames.at(i);
        if (name == QLatin1String("id"))
            record.id = query.value(i).toInt();
        else if (name == QLatin1String("_id"))
            record._id = query.value(i).toString();
        else if (name == QLatin1String("ref_id"))
            record.ref_id = query.value(i).toString();
        else if (name == QLatin1String("qtype"))
            record.qtype = query.value(i).toInt();
        else if (name == QLatin1String("ord"))
            record.ord = query.value(i).toInt();
        else if (name == QLatin1String("kbiid"))
            record.kbiid = query.value(i).toInt();
        else if (name == QLatin1String("question"))
            record.question = query.value(i).toString();
        else if (name == QLatin1String("answer"))
            record.answer = query.value(i).toString();
        else if (name == QLatin1String("notes"))
            record.notes = query.value(i).toString();
        else if (name == QLatin1String("notes1"))
            record.notes1 = query.value(i).toString();
        else if (name == QLatin1String("link_id"))
            record.link_id = query.value(i).toString();
        else if (name == QLatin1String("link_bkid"))
            record.link_bkid = query.value(i).toString();
        else if (name == QLatin1String("bkid"))
            record.bkid = query.value(i).toString();
        else if (name == QLatin1String("ts"))
            record.ts = query.value(i).toUInt();
    }
    // More columns than names means a mem follows directly after the named ones. With equal counts
    // record.mem is not touched.
    if (columnCount > columnNames.size())
        readMem(query, record.mem, columnNames.size());
}

// Reads the same ten positions as the overload for QSqlQuery below; a change to one has to be made
// to the other and to memSelectList().
void VokKrecords::readMem(const VokStatementRows& rows, VokMemRecord& mem, int first)
{
    mem.id = int(rows.integer(first));
    mem.level = int(rows.integer(first + 1));
    mem.df = int(rows.integer(first + 2));
    // A page's mems mostly share their books, and their memos are mostly
    // empty.
    mem.memo = rows.repeatedText(first + 3);
    mem.ts = uint(rows.integer(first + 4));
    mem.nrt = uint(rows.integer(first + 5));
    mem.krid = rows.text(first + 6);
    mem.krid1 = rows.text(first + 7);
    mem.bkid = rows.repeatedText(first + 8);
    mem.bkid1 = rows.repeatedText(first + 9);
}

// A null column, as an outer join gives for an item without a mem, turns into 0 or an empty text
// through QVariant's conversions, so it needs no check here.
void VokKrecords::readMem(const QSqlQuery& query, VokMemRecord& mem, int first)
{
    mem.id = query.value(first).toInt();
    mem.level = query.value(first + 1).toInt();
    mem.df = query.value(first + 2).toInt();
    mem.memo = query.value(first + 3).toString();
    mem.ts = query.value(first + 4).toUInt();
    mem.nrt = query.value(first + 5).toUInt();
    mem.krid = query.value(first + 6).toString();
    mem.krid1 = query.value(first + 7).toString();
    mem.bkid = query.value(first + 8).toString();
    mem.bkid1 = query.value(first + 9).toString();
}

// Appends the rows to records and returns how many were added. kbiid and bkid are given to rows
// that have none of their own. failed starts as true and is cleared only when the rows were read
// to their end without an error, so each early return reports a failure. Rows read before an error
// stay in records and are counted, which is why a caller that needs the full list must look at
// failed and not at the count.
int VokKrecords::getKrecordsBySql(const QSqlDatabase& connection, const QString& sql, const QVariantList& values,
                                  QVector<VokKrecord>& records, int kbiid, const QString& bkid, bool* failed)
{
    const QSqlDatabase db = VokSqlUtil::resolve(connection);
    QSqlQuery* query = VokStatementCache::query(db, sql);
    if (failed)
        *failed = true;
    if (!query) {
        qWarning() << "VokKrecords::getKrecordsBySql" << db.lastError() << "," << sql;
        return 0;
    }
    const int before = records.size();
    // Told from the text of the statement: one that selects mems has to take its columns from
    // memSelectList(), as its last columns.
    const bool memColumns = sql.contains(QLatin1String("Mem.bkid1"));
    int added = 0;
    {
        // The braces end the life of rows before the links are resolved, since that opens other
        // packs and runs statements of its own.
        VokStatementRows rows(*query);
        if (!rows.exec(values)) {
            qWarning() << "VokKrecords::getKrecordsBySql" << rows.lastError() << "," << sql;
            return 0;
        }
        added = RowReader(kbiid, bkid).read(rows, memColumns, records);
        if (rows.failed())
            qWarning() << "VokKrecords::getKrecordsBySql" << rows.lastError() << "," << sql;
        else if (failed)
            *failed = false;
    }
    const auto needsLink = [](const VokKrecord& record) { return record.needsLinkedContent(); };
    // resolveLinks() works on a whole vector, so only the rows added here are copied out and back:
    // with 20 records before and 10 added, indexes 20 to 29 are replaced. It never changes the
    // number of rows, so the copy fits exactly. The search first spares the copying when no new
    // row is a bare link.
    if (m_linkFlag && added > 0 && std::any_of(records.cbegin() + before, records.cend(), needsLink)) {
        QVector<VokKrecord> fresh = records.mid(before);
        resolveLinks(fresh);
        std::copy(fresh.begin(), fresh.end(), records.begin() + before);
    }
    return added;
}

// The statement must select krecord columns, then memSelectList(), then two integer columns, which
// go to keys in pairs. False means it could not be run, and then failed is not set. An error while
// stepping returns true with failed set, and the rows read so far stay in records and keys. No
// kbase or book is filled in, as the reader gets 0 and an empty id.
bool VokKrecords::readItemsWithMems(QSqlQuery& query, const QVariantList& values, QVector<VokKrecord>& records,
                                    QVector<qint64>& keys, bool& failed)
{
    VokStatementRows rows(query);
    if (!rows.exec(values)) {
        qWarning() << "VokKrecords::readItemsWithMems" << rows.lastError() << "," << query.lastQuery();
        return false;
    }
    RowReader(0, QString()).read(rows, true, records, &keys, 2);
    failed = rows.failed();
    if (failed)
        qWarning() << "VokKrecords::readItemsWithMems" << rows.lastError() << "," << query.lastQuery();
    return true;
}

// An empty text when nothing was kept for the kbase. The value is copied out under the lock, so
// the caller can use it after another thread has replaced the entry.
QString VokKrecords::kbasePageBook(int kbiid)
{
    QMutexLocker lock(&m_mutex);
    return m_kbasePageBooks.value(kbiid);
}

void VokKrecords::keepKbasePageBook(int kbiid, const QString& bkid)
{
    QMutexLocker lock(&m_mutex);
    m_kbasePageBooks.insert(kbiid, bkid);
}

// A book the catalogue does not know gives 0. The name "cache" is let through although it has no
// catalogue entry either: the empty book then answers usablePackId().
int VokKrecords::bookPackId(const QString& bkid)
{
    const VokBook book = VokBooks::instance()->bookById(bkid);
    if (book._id.isEmpty() && bkid != QLatin1String("cache"))
        return 0;
    return book.usablePackId();
}

// For a single place: the map of installed packs lives only for this call. A caller with many
// places uses the other overload and passes one map along.
int VokKrecords::placePackId(const QString& place)
{
    QHash<int, bool> installed;
    return placePackId(place, installed);
}

// Differs from bookPackId() for a book that is known but has no usable pack: that gives 0 here, so
// a link into such a book is not looked up in the cache by mistake.
int VokKrecords::placePackId(const QString& place, QHash<int, bool>& installed)
{
    if (place == QLatin1String("cache"))
        return -2;
    const VokBook book = VokBooks::instance()->bookById(place);
    if (book._id.isEmpty())
        return 0;
    const int packId = book.usablePackId(installed);
    // -2 without a pack is the cache's id: only "cache" reads the cache.
    return packId == -2 ? 0 : packId;
}

// The column name goes into the statement as text, so it must be a fixed name, as in the two
// callers below; the value is bound. The search covers the whole pack, not just the rows of bkid,
// which is only given to a row without a book. An empty record comes back when the pack cannot be
// opened or nothing matches, so callers test isEmpty().
VokKrecord VokKrecords::krecordWhere(const QString& bkid, const QString& column, const QVariant& value)
{
    VokPackConnection pack(bookPackId(bkid));
    if (!pack.isOpen())
        return VokKrecord();
    const QString fields = fieldsForQueryKrecord(pack.database()).join(QLatin1String(", "));
    QVector<VokKrecord> found;
    getKrecordsBySql(pack.database(),
                     QStringLiteral("SELECT %1 FROM krecords as Krecord WHERE %2=?").arg(fields, column), {value},
                     found, 0, bkid);
    return found.isEmpty() ? VokKrecord() : found.first();
}

VokKrecord VokKrecords::krecordById(const QString& bkid, int id)
{
    return krecordWhere(bkid, QStringLiteral("id"), id);
}

VokKrecord VokKrecords::krecordByUid(const QString& bkid, const QString& _id)
{
    return krecordWhere(bkid, QStringLiteral("_id"), _id);
}

// Reads only one text per item, for lists that need no full record. The ids are ints and can be
// joined into the statement without quoting. The pairs come in the order SQLite finds the rows,
// not in the order of ids; an id with no row has no pair, and one given twice yields a single
// pair.
int VokKrecords::getKrecordsBySql(const QString& bkid, const QVector<int>& ids, QVector<QPair<int, QString>>& pairs,
                                  bool answerField)
{
    if (ids.isEmpty())
        return 0;
    VokPackConnection pack(bookPackId(bkid));
    if (!pack.isOpen())
        return 0;
    QStringList numbers;
    for (int id : ids)
        numbers << QString::number(id);
    QSqlQuery query(pack.database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id, %1 FROM krecords where id in(%2)")
                        .arg(answerField ? QStringLiteral("answer") : QStringLiteral("question"), numbers.join(',')))) {
        logFailure("VokKrecords::getKrecordsBySql", query);
        return 0;
    }
    int added = 0;
    while (query.next()) {
        pairs.append({query.value(0).toInt(), query.value(1).toString()});
        ++added;
    }
    return added;
}

QStringList VokKrecords::fieldsForQueryKrecord(const QSqlDatabase& db, const QString& attachName)
{
    if (attachName.isEmpty())
        return VokDatabase::instance()->columns(QStringLiteral("krecords"), db);
    QStringList names;
    if (!isAttachName(attachName))
        return names;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("pragma %1.table_info(krecords)").arg(attachName))) {
        logFailure("VokKrecords::fieldsForQueryKrecord", query);
        return names;
    }
    while (query.next())
        names << query.value(1).toString();
    return names;
}

VokSqlCondition VokKrecords::bookCondition(const QStringList& columns, const QString& bkid, bool plainOnly,
                                           const QString& attachName, bool byIds)
{
    // A unary plus keeps a term out of the planner's index choice.
    const QString column = byIds ? QStringLiteral("+krecords.") : QStringLiteral("krecords.");
    // Notes in the notebook come from many books, so they are chosen by kbase and not by bkid. The
    // del term hides notes that are marked as removed but still lie in the table, such as those
    // mergeDuplicateNotes() marks. plainOnly and byIds have no effect on this branch.
    if (!bkid.isEmpty() && bkid == VokUsers::instance()->currentNotebookId()) {
        QStringList ids;
        for (const VokKbase& kbase : VokKbases::instance()->kbases())
            ids << QString::number(kbase.iid);
        if (ids.isEmpty())
            return VokSqlCondition();
        if (ids.size() == 1)
            return VokSqlCondition(QStringLiteral(" where krecords.kbiid = %1 and krecords.del = 0").arg(ids.first()));
        return VokSqlCondition(QStringLiteral(" where krecords.kbiid in(%1) and krecords.del = 0").arg(ids.join(',')));
    }
    // A pack without the column has nothing to tell decoration rows by, so plainOnly then adds no
    // term and every row of the book is taken.
    const bool decoration = plainOnly && columns.contains(QLatin1String("decoration"));
    QString bookPart;
    QVariantList values;
    const bool hasBkid = columns.contains(QLatin1String("bkid"));
    if (columns.contains(QLatin1String("bkiid"))) {
        // The integer id is preferred and written straight into the text; the text id is the
        // fallback and is bound. For integer id 7 with byIds and plainOnly the result reads "where
        // +krecords.bkiid = 7 and +krecords.decoration = 0".
        const int integerId = bookIntegerId(bkid, attachName);
        if (integerId > 0) {
            bookPart = QStringLiteral("%1bkiid = %2").arg(column).arg(integerId);
        } else if (hasBkid) {
            bookPart = column + QStringLiteral("bkid = ?");
            values << bkid;
        } else {
            // A book its pack does not know has no items here, rather than
            // every item of the pack.
            bookPart = QStringLiteral("0");
        }
    } else if (hasBkid) {
        bookPart = column + QStringLiteral("bkid = ?");
        values << bkid;
    }
    QString text = bookPart;
    if (decoration)
        text += (bookPart.isEmpty() ? QString() : QStringLiteral(" and ")) + " " + column + "decoration = 0 ";
    if (text.isEmpty())
        return VokSqlCondition();
    return VokSqlCondition(" where " + text, values);
}

// The book's values come before those of condition, as their question marks do in the joined text.
// condition is given without "where" and is put after "and" without brackets, so one with an "or"
// at its top level must bring its own. No attach name is passed on: this serves a pack opened by
// itself, not an attached one.
VokSqlCondition VokKrecords::fullCondition(const QStringList& columns, const QString& bkid, bool plainOnly,
                                           const VokSqlCondition& condition, bool byIds)
{
    const VokSqlCondition book = bookCondition(columns, bkid, plainOnly, QString(), byIds);
    if (condition.isEmpty())
        return book;
    QVariantList values = book.values();
    values += condition.values();
    const QString joint = book.isEmpty() ? QStringLiteral(" where ") : book.text() + " and ";
    return VokSqlCondition(joint + condition.text(), values);
}

// The notebook is sorted newest first in mode 0 and has no order in the other modes. A book is
// sorted by answer when its kbase is of kind 1, otherwise by question; modes other than 1 and 2
// leave the order to SQLite, and krecordIds() shuffles for mode 4 afterwards. SQLite's built-in
// upper() folds ASCII letters only, so "é" and "É" sort apart.
QString VokKrecords::listOrder(int listMode, const QString& bkid, int kbiid)
{
    if (!bkid.isEmpty() && bkid == VokUsers::instance()->currentNotebookId())
        return listMode == 0 ? QStringLiteral(" order by krecords.ts desc") : QString();
    const bool byAnswer = VokKbases::instance()->kbaseKind(kbiid) == 1;
    const QString column = byAnswer ? QStringLiteral("answer") : QStringLiteral("question");
    if (listMode == 1)
        return QStringLiteral(" order by upper(%1)").arg(column);
    if (listMode == 2)
        return QStringLiteral(" order by upper(%1) desc").arg(column);
    return QString();
}

// Appends the ids to what the vector holds and returns the number added. The return value 0 stands
// for an empty book as well as for a pack that would not open or a statement that failed.
int VokKrecords::krecordIds(const QString& bkid, QVector<int>& ids, int mode, const VokSqlCondition& condition)
{
    VokPackConnection pack(bookPackId(bkid));
    if (!pack.isOpen())
        return 0;
    const VokSqlCondition where = fullCondition(fieldsForQueryKrecord(pack.database()), bkid, false, condition);
    const int kbiid = VokBooks::instance()->bookById(bkid).kbiid;
    QSqlQuery query(pack.database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT id FROM krecords %1 %2").arg(where.text(), listOrder(mode, bkid, kbiid)));
    bindAll(query, where.values());
    if (!query.exec()) {
        logFailure("VokKrecords::getKrecordsBySql", query);
        return 0;
    }
    const int before = ids.size();
    while (query.next())
        ids.append(query.value(0).toInt());
    // Starts at before, so ids the caller had collected earlier are not mixed with the new ones.
    if (mode == 4)
        shuffleFrom(ids, before);
    return ids.size() - before;
}

// ok tells a true count of 0 from a count that could not be made: it is set to false first and to
// true only once a result row was read. With distinct, items sharing a ref_id count once and rows
// whose ref_id is null are not counted, as count() passes over nulls.
int VokKrecords::krecordsCount(const QString& bkid, bool distinct, bool plainOnly, const VokSqlCondition& condition,
                               bool* ok)
{
    if (ok)
        *ok = false;
    VokPackConnection pack(bookPackId(bkid));
    if (!pack.isOpen())
        return 0;
    const VokSqlCondition where = fullCondition(fieldsForQueryKrecord(pack.database()), bkid, plainOnly, condition);
    QSqlQuery query(pack.database());
    query.prepare(QStringLiteral("SELECT count(%1) FROM krecords %2")
                      .arg(distinct ? QStringLiteral("distinct(ref_id)") : QStringLiteral("*"), where.text()));
    bindAll(query, where.values());
    if (!query.exec()) {
        logFailure("VokKrecords::krecordsCount", query);
        return 0;
    }
    if (!query.next())
        return 0;
    if (ok)
        *ok = true;
    return query.value(0).toInt();
}

int VokKrecords::getKrecords(const QString& bkid, QVector<VokKrecord>& records, int offset, int limit, bool withMems,
                             bool plainOnly, const VokSqlCondition& condition, const QString& order)
{
    return readKrecords(bkid, records, offset, limit, withMems, plainOnly, condition, order, false);
}

// Whether the book can be paged by position: its pack must open and its krecords table must have
// the ord column. The notebook never can. bookItemsNextTo() depends on this, as its statement
// names the column.
bool VokKrecords::hasBookOrder(const QString& bkid)
{
    if (bkid.isEmpty() || bkid == VokUsers::instance()->currentNotebookId())
        return false;
    VokPackConnection pack(bookPackId(bkid));
    return pack.isOpen() && fieldsForQueryKrecord(pack.database()).contains(QLatin1String("ord"));
}

// The id after ord settles ties. Without it, rows with the same ord could come in a different
// order from one statement to the next, and pages cut by offset could repeat an item or leave one
// out.
int VokKrecords::bookItems(const QString& bkid, QVector<VokKrecord>& records, int offset, int limit)
{
    const QString order = hasBookOrder(bkid) ? QStringLiteral(" order by krecords.ord, krecords.id") : QString();
    return readKrecords(bkid, records, offset, limit, true, true, VokSqlCondition(), order, false);
}

// Pages by the last item seen instead of an offset, so the cost does not grow with the position.
// SQLite compares the pairs from left to right: with (1,10), (2,11), (2,12), (3,13) and from at
// (2,11), forward gives (2,12), (3,13) and backward gives (1,10). Going backward, the nearest item
// comes first. A from with id 0 begins at the book's first or last item. -1 means the book has no
// such order, 0 that nothing follows.
int VokKrecords::bookItemsNextTo(const QString& bkid, const VokKrecord& from, bool forward, int limit,
                                 QVector<VokKrecord>& records)
{
    if (!hasBookOrder(bkid))
        return -1;
    VokSqlCondition past;
    if (from.id != 0) {
        past = VokSqlCondition(forward ? QStringLiteral("(krecords.ord, krecords.id) > (?, ?)")
                                       : QStringLiteral("(krecords.ord, krecords.id) < (?, ?)"),
                               {from.ord, from.id});
    }
    const QString order = forward ? QStringLiteral(" order by krecords.ord, krecords.id")
                                  : QStringLiteral(" order by krecords.ord desc, krecords.id desc");
    return readKrecords(bkid, records, 0, limit, true, true, past, order, false);
}

// Builds and runs the select behind getKrecords() and the book pages. Rows are appended to
// records, and the number read is returned, 0 also when the pack does not open.
int VokKrecords::readKrecords(const QString& bkid, QVector<VokKrecord>& records, int offset, int limit,
                              bool withMems, bool plainOnly, const VokSqlCondition& condition, const QString& order,
                              bool byIds)
{
    VokPackConnection pack(bookPackId(bkid));
    if (!pack.isOpen())
        return 0;
    const QStringList columns = fieldsForQueryKrecord(pack.database());
    const VokSqlCondition where = fullCondition(columns, bkid, plainOnly, condition, byIds);
    QString sql = QStringLiteral("SELECT %1 FROM krecords %2").arg(columns.join(QLatin1String(", ")), where.text());
    // The pack with id -1 is listed newest first, whatever order the caller passed.
    if (pack.packId() == -1 && columns.contains(QLatin1String("ts")))
        sql += QLatin1String(" order by ts desc");
    else
        sql += order;
    // SQLite reads "limit a, b" as skip a, then take b. With a limit of 0 or less all rows are
    // read and offset has no effect.
    if (limit > 0)
        sql += QStringLiteral(" limit %1, %2").arg(offset).arg(limit);
    const int before = records.size();
    const VokBook book = VokBooks::instance()->bookById(bkid);
    const int read = getKrecordsBySql(pack.database(), sql, where.values(), records, book.kbiid, bkid);
    // Has to come after getKrecordsBySql(), which has resolved the links by then: a linked row
    // takes its ref_id from the content it points at, and mems are looked up by ref_id.
    if (withMems && read > 0)
        readMems(records, before);
    return read;
}

// Fills the mem of the records from index from on, leaving earlier ones alone. First the ref_ids
// are collected, then their mems are read into a map, then each record looks itself up. Records
// sharing a ref_id get the same mem, and one without a row keeps the mem it had. A chunk that
// cannot be read is logged and passed over, while the others are still applied.
void VokKrecords::readMems(QVector<VokKrecord>& records, int from)
{
    QSqlDatabase db = VokDatabase::instance()->connection();
    const QString uid = AppPref::instance()->currentUserId();
    if (!db.isOpen())
        return;
    QHash<QString, VokMemRecord> mems;
    QStringList krids;
    for (int i = from; i < records.size(); ++i) {
        if (!records.at(i).ref_id.isEmpty())
            krids << records.at(i).ref_id;
    }
    // An item can be in the list more than once; each id is asked for only once. 1200 different
    // ids make three statements, of 500, 500 and 200.
    krids.removeDuplicates();
    // The mems of a page are read in one statement per chunk, only the
    // current user's rows.
    for (int start = 0; start < krids.size(); start += MemChunk) {
        // The user id is the first bound value, followed by the krids of the chunk, matching
        // "Mem.uid = ? and" the list. mid(1) leaves the user id out when the list condition is
        // built, while exec() gets the whole vector.
        QVariantList values{uid};
        const QStringList chunk = krids.mid(start, MemChunk);
        for (const QString& krid : chunk)
            values << krid;
        const VokSqlCondition in = VokSqlCondition::in(QStringLiteral("Mem.krid"), values.mid(1));
        QSqlQuery* query = VokStatementCache::query(
            db, QStringLiteral("SELECT %1 FROM mems as Mem where Mem.uid = ? and %2").arg(memSelectList(), in.text()));
        if (!query) {
            qWarning() << "VokKrecords::getKrecords" << db.lastError();
            continue;
        }
        VokStatementRows rows(*query);
        if (!rows.exec(values)) {
            qWarning() << "VokKrecords::getKrecords" << rows.lastError();
            continue;
        }
        while (rows.next()) {
            VokMemRecord mem;
            readMem(rows, mem, 0);
            // Should an item have two rows for the user, the first one read is kept.
            if (!mems.contains(mem.krid))
                mems.insert(mem.krid, mem);
        }
        if (rows.failed())
            qWarning() << "VokKrecords::getKrecords" << rows.lastError();
    }
    for (int i = from; i < records.size(); ++i) {
        const auto it = mems.constFind(records.at(i).ref_id);
        if (it != mems.constEnd())
            records[i].mem = it.value();
    }
}

// Looks for the linked krecord in one place and, on success, puts its content into record. On
// failure record is not changed, so the caller can go on to the next place. The row is read
// directly and not through getKrecordsBySql(), which would in turn resolve links in the row it
// found.
bool VokKrecords::resolveFrom(VokKrecord& record, const QString& place)
{
    VokPackConnection pack(placePackId(place));
    if (!pack.isOpen())
        return false;
    const QStringList columns = fieldsForQueryKrecord(pack.database());
    if (columns.isEmpty())
        return false;
    QSqlQuery query(pack.database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1 FROM krecords  WHERE _id = ?").arg(columns.join(QLatin1String(", "))));
    query.addBindValue(record.link_id);
    if (!query.exec()) {
        logFailure("VokKrecords::getKrecordsBySql", query);
        return false;
    }
    QVector<VokKrecord> found;
    RowReader(0, QString()).read(query, false, found);
    if (found.isEmpty())
        return false;
    // The content replaces the row, but the row's identity stays: id, _id, bkid, mem and link_id
    // are put back from record, and its id and ts are kept aside for noteTime(). The other
    // members, among them ref_id, kbiid, ord and ts, are those of the linked krecord. This must be
    // complete before record is overwritten, since it is the source of the values.
    VokKrecord content = found.first();
    content.linkerId = record.id;
    content.linkerTs = static_cast<int>(record.ts);
    content.id = record.id;
    content._id = record._id;
    content.bkid = record.bkid;
    content.mem = record.mem;
    // The row still names what it points at: a note is removed by it.
    content.link_id = record.link_id;
    record = content;
    return true;
}

// Tries the places in turn and stops at the first that has the krecord. Normally that is the row's
// own book, then the linked book, then the cache; cacheFirst asks the cache before the linked book
// and leaves out the row's own. The dictionary, when asked for, is the last resort. Empty book ids
// are passed over.
bool VokKrecords::resolveLink(VokKrecord& record, bool cacheFirst, bool withDictionary)
{
    QStringList places;
    if (cacheFirst)
        places << QStringLiteral("cache") << record.link_bkid;
    else
        places << record.bkid << record.link_bkid << QStringLiteral("cache");
    if (withDictionary) {
        const QString dictionary = VokKbases::instance()->dictBookId(record.kbiid);
        if (!dictionary.isEmpty())
            places << dictionary;
    }
    for (const QString& place : qAsConst(places)) {
        if (!place.isEmpty() && resolveFrom(record, place))
            return true;
    }
    return false;
}

// Replaces each bare link by its content where some local place has it; the dictionary is tried
// only when the session is lost. A row found nowhere stays a bare link, and its ids go to the host
// in one request after the loop. The two lists run in parallel: entry i of both describes the same
// row.
void VokKrecords::resolveLinks(QVector<VokKrecord>& records)
{
    const bool sessionLost = VokDataHost::get().isSessionLost();
    QStringList bookIds;
    QStringList krecordIds;
    for (VokKrecord& record : records) {
        if (!record.needsLinkedContent())
            continue;
        if (!resolveLink(record, false, sessionLost)) {
            bookIds << record.link_bkid;
            krecordIds << record.link_id;
        }
    }
    if (!bookIds.isEmpty() || !krecordIds.isEmpty())
        VokDataHost::get().syncLinkData(bookIds, krecordIds);
}

QByteArray VokKrecords::dataForSync()
{
    return dataForSync(VokUsers::instance()->currentNotebookId());
}

// The rows come as JSON, the form uploadedNotes() reads to learn what was sent. In SQL a null
// compares as neither equal nor unequal, so a row whose sync is null is not selected. The result
// is empty when the notebook cannot be opened.
QByteArray VokKrecords::dataForSync(const QString& notebookId)
{
    QSqlDatabase db;
    bool existed = false;
    if (!VokDatabase::instance()->openNotebookDatabase(db, notebookId, existed))
        return QByteArray();
    return VokSqlUtil::queryToJson(QStringLiteral("select * from krecords where sync != 1"), db);
}

// Removes the rows for good instead of marking them with del, so changes made there and not yet
// uploaded are lost.
bool VokKrecords::deleteUnsynced()
{
    QSqlDatabase db;
    bool existed = false;
    if (!VokDatabase::instance()->openNotebookDatabase(db, VokUsers::instance()->currentNotebookId(), existed))
        return false;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("delete from krecords where sync = 0"))) {
        logFailure("VokKrecords::deleteUnsynced", query);
        return false;
    }
    return true;
}

// Maps each note's _id to its whole row, so that two states of a note can be compared value by
// value. Text that is not a JSON array gives an empty map.
VokKrecords::UploadedNotes VokKrecords::uploadedNotes(const QByteArray& json)
{
    UploadedNotes notes;
    const QJsonArray rows = QJsonDocument::fromJson(json).array();
    for (const QJsonValue& row : rows)
        notes.insert(row.toObject().value(QStringLiteral("_id")).toString(), row.toObject());
    return notes;
}

int VokKrecords::applyServerNotes(const QString& text, bool full, const QSqlDatabase& db, const QString& table,
                                  const UploadedNotes* uploaded)
{
    // The reply is one header line with the column names, then one line per note, fields separated
    // by commas. Empty lines at the end are dropped first, as they would count as broken rows. A
    // header alone is a valid reply with nothing to apply and returns 0. The function opens no
    // transaction: its result is the number of errors, and the caller decides whether to commit.
    QStringList lines = text.split('\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() < 2)
        return 0;
    // The name goes into several statements as text, so it is quoted once here. If that fails
    // nothing can be written and every row counts as an error: a header with three rows returns 3.
    const QString name = VokSqlUtil::quotedTable(table, db);
    if (name.isEmpty())
        return lines.size() - 1;
    // A note changed after it was sent (or unsynced after) keeps its
    // values and goes up with the next sync; a note sent as it is takes the
    // server's row in place. Nothing is deleted first: a note the reply does
    // not answer stays as it is, unsynced.
    QSet<QString> keep;
    // Compares what was sent with what is unsynced now. A note sent with question "x" that now
    // reads "y" differs and is kept; a note made since is absent from uploaded, so it is compared
    // with an empty object and kept too; one that is unchanged is not kept, and the server's row
    // may overwrite it.
    if (uploaded) {
        const UploadedNotes local =
            uploadedNotes(VokSqlUtil::queryToJson(QStringLiteral("select * from %1 where sync != 1").arg(name), db));
        for (auto it = local.constBegin(); it != local.constEnd(); ++it) {
            if (uploaded->value(it.key()) != it.value())
                keep.insert(it.key());
        }
    } else {
        // Nothing was sent: every unsynced note keeps its values, and only
        // their ids are needed.
        QSqlQuery unsynced(db);
        unsynced.setForwardOnly(true);
        if (unsynced.exec(QStringLiteral("select _id from %1 where sync != 1").arg(name))) {
            while (unsynced.next())
                keep.insert(unsynced.value(0).toString());
        } else {
            logFailure("VokKrecords::applyServerNotes", unsynced);
        }
    }
    int errors = 0;
    QSqlQuery count(db);
    // If this statement fails the table counts as not empty. The code then takes the row by row
    // path, which respects the notes to keep, and not the bulk insert, which does not look at
    // them.
    const bool empty = count.exec(QStringLiteral("select 1 from %1 limit 1").arg(name)) && !count.next();
    if (full && empty) {
        // Only the size of the result is used, not its sign. With 101 lines, of which one is the
        // header, and 98 rows written, two errors are added.
        const int written = qAbs(VokSqlUtil::rowsToInsertSql(table, lines, db));
        errors += lines.size() - 1 - written;
        // The notebook held nothing: every row is the server's, a synced one
        // whatever its own "sync". Unmarked, each would go up again with the
        // next sync and keep a close waiting for an upload it does not need.
        QSqlQuery synced(db);
        if (!synced.exec(QStringLiteral("update %1 set sync = 1").arg(name))) {
            logFailure("VokKrecords::applyServerNotes", synced);
            ++errors;
        }
    } else {
        const QStringList header = lines.first().split(',');
        // Every line gives the header's columns: one writer for the reply,
        // each line's fields handed to it as they stand, with no map per
        // row. A server's row is a synced one, whatever its own "sync".
        QStringList columns;
        QVector<int> positions;
        QVector<bool> escaped;
        VokDatabase* database = VokDatabase::instance();
        for (int c = 0; c < header.size(); ++c) {
            const QString& column = header.at(c);
            // A column the local table does not have is left out, so a reply with additional
            // columns can still be applied. The server's sync column is left out as well because
            // setFixed() below writes 1 for it.
            if (column == QLatin1String("sync") || !database->isValidField(table, column, db))
                continue;
            // A column named twice takes its last field.
            const int known = columns.indexOf(column);
            // For the header "_id,ts,ts" columns becomes _id and ts, and positions becomes 0 and
            // 2. columns, positions and escaped must keep the same length and order, so nothing is
            // appended here; the escape flag depends on the name alone and stays right.
            if (known >= 0) {
                positions[known] = c;
                continue;
            }
            columns << column;
            positions << c;
            escaped << escapedColumns().contains(column);
        }
        // Takes the last _id field, as the loop above does for a column named twice, so the id
        // compared with keep is the same one that is written.
        const int idField = header.lastIndexOf(QStringLiteral("_id"));
        VokRowWriter writer(table, columns, db);
        writer.setFixed({QStringLiteral("sync")}, {1});
        QVariantList values;
        for (int i = 1; i < lines.size(); ++i) {
            // A line with too many or too few fields cannot be matched to the header, so it is
            // counted and skipped instead of being written with its values shifted. A comma in a
            // text must therefore arrive escaped.
            const QStringList fields = lines.at(i).split(',');
            if (fields.size() != header.size()) {
                ++errors;
                continue;
            }
            const QString id = idField >= 0 ? fields.at(idField) : QString();
            if (keep.contains(id))
                continue;
            values.clear();
            for (int c = 0; c < positions.size(); ++c) {
                const QString& field = fields.at(positions.at(c));
                // The escapes are undone only after the line was split; doing it earlier would
                // bring back characters that the split takes for separators.
                values << (escaped.at(c) ? vokutils::unescapeField(field) : field);
            }
            if (writer.write(values, VokSqlCondition(), id) < 0)
                ++errors;
        }
    }
    // Must follow the writing of the rows: only then are the local note and the one from another
    // computer both in the table.
    if (!mergeDuplicateNotes(name, db))
        ++errors;
    qWarning() << "VokMem::update , total =" << lines.size();
    if (errors)
        qWarning() << "VokMem::update errorNum = " << errors << ", total =" << lines.size();
    return errors;
}

bool VokKrecords::mergeDuplicateNotes(const QString& quotedTable, const QSqlDatabase& db)
{
    // The same item noted on two computers comes back as two notes. As for
    // answers and favourites, the newer one wins: every computer keeps the
    // note changed last ("ts"; of two changed in the same second, the one
    // with the higher id) and removes the others, as a change that goes up,
    // so that all of them and the server end with the same note of the item.
    QSqlQuery query(db);
    // "link_id > ''" is every link that is set (neither NULL nor empty) as
    // a range of the link index: the notes without a link are not read, and
    // each live note looks for a newer one of its item on the same index.
    query.prepare(QStringLiteral("update %1 as n set del = 1, ts = ?, sync = 0 where n.del = 0 and n.link_id > '' "
                                 "and exists (select 1 from %1 as o where o.link_id = n.link_id and o.del = 0 "
                                 "and (ifnull(o.ts, 0) > ifnull(n.ts, 0) "
                                 "or (ifnull(o.ts, 0) = ifnull(n.ts, 0) and o._id > n._id)))")
                      .arg(quotedTable));
    // The mark gets the server's present time as ts, so the removal counts as the newest change of
    // that note. As an example, of notes a (ts 100), b (ts 120) and c (ts 120) with one link, a
    // loses to b on time, b loses to c on id, and c stays. The greatest pair of ts and id is never
    // marked, so the result does not depend on the order in which rows are visited.
    query.addBindValue(vokutils::serverNowSecs());
    if (!query.exec()) {
        logFailure("VokKrecords::mergeDuplicateNotes", query);
        return false;
    }
    return true;
}

// The kept counts are dropped before the signal goes out, so a slot that asks for counts at once
// does not get the old ones.
void VokKrecords::notebookChanged()
{
    const QString notebookId = VokUsers::instance()->currentNotebookId();
    invalidateCounts(notebookId);
    emit krecordChanged(notebookId);
}

// Applies a server reply as a whole or not at all: a single row in error rolls everything back.
// False also when no user is signed in, there is no notebook, or its file or a transaction cannot
// be had; in those cases no change is signalled.
bool VokKrecords::update(const QString& text, bool full)
{
    if (AppPref::instance()->currentUserId().isEmpty())
        return false;
    const QString notebookId = VokUsers::instance()->currentNotebookId();
    QSqlDatabase db;
    bool existed = false;
    if (notebookId.isEmpty() || !VokDatabase::instance()->openNotebookDatabase(db, notebookId, existed))
        return false;
    if (!db.transaction()) {
        qWarning() << "VokKrecords::update: no transaction" << db.lastError().text();
        return false;
    }
    // A notebook file that did not exist before takes the reply as a full one, whatever the caller
    // said. The null pointer says that no notes were sent, so every unsynced note keeps its
    // values.
    const bool applied = applyServerNotes(text, !existed || full, db, QStringLiteral("krecords"), nullptr) == 0;
    const bool written = applied && db.commit();
    if (!written) {
        if (applied)
            qWarning() << "VokKrecords::update: commit failed" << db.lastError().text();
        else
            qWarning() << "VokKrecords::update: rows failed, the notebook stays as it was";
        // Needed after a failed commit as well: SQLite can leave the transaction open then, and
        // the next one could not begin on this connection.
        db.rollback();
    }
    notebookChanged();
    return written;
}

// Looks up the integer that the pack's books table has for a book id. Only ids that were found are
// remembered; -1 is not, so a book whose pack arrives later is looked up again. The lock is not
// held during the query: two threads may both run it, and the later one stores its result over the
// first.
int VokKrecords::bookIntegerId(const QString& bkid, const QString& attachName)
{
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_bookIntegerIds.constFind(bkid);
        if (it != m_bookIntegerIds.constEnd())
            return it.value();
    }
    int id = -1;
    // An attached pack is visible only on the connection it was attached to, hence the query on
    // the program's main connection with the attach name before the table. Otherwise the pack is
    // opened on its own.
    if (!attachName.isEmpty()) {
        if (!isAttachName(attachName))
            return -1;
        QSqlQuery query(VokDatabase::instance()->connection());
        query.prepare(QStringLiteral("select id from %1.books where _id = ?").arg(attachName));
        query.addBindValue(bkid);
        if (query.exec() && query.next())
            id = query.value(0).toInt();
    } else {
        VokPackConnection pack(bookPackId(bkid));
        if (pack.isOpen()) {
            QSqlQuery query(pack.database());
            query.prepare(QStringLiteral("select id from books where _id = ?"));
            query.addBindValue(bkid);
            if (query.exec() && query.next())
                id = query.value(0).toInt();
        }
    }
    if (id == -1)
        return -1;
    QMutexLocker lock(&m_mutex);
    m_bookIntegerIds.insert(bkid, id);
    return id;
}

void VokKrecords::invalidateCounts(const QString& bkid)
{
    m_learnCounts.invalidate(bkid);
}

// ---- Selection: VokKrecordsSelection does the work ----

bool VokKrecords::attachBookPack(const QString& bkid, int& packId, QString& alias)
{
    // The helper object lives for this one call, as in the forwarding functions below, so nothing
    // may be kept in it for a later call. Results that have to last belong in this class, as the
    // kept page books and book ids do.
    return VokKrecordsSelection(*this).attachBookPack(bkid, packId, alias);
}

QString VokKrecords::levelConditions(int learnMode)
{
    return VokKrecordsSelection::levelConditions(learnMode);
}

int VokKrecords::reviewOrder(QString& order)
{
    return VokKrecordsSelection(*this).reviewOrder(order);
}

int VokKrecords::idInClause(const QString& bkid, const QVector<int>& ids, int kbiid, QVector<VokKrecord>& records,
                            int first, int count, int listMode)
{
    return VokKrecordsSelection(*this).idInClause(bkid, ids, kbiid, records, first, count, listMode);
}

QString VokKrecords::idInClause(const QVector<int>& ids, int first, int count)
{
    return VokKrecordsSelection::idInClause(ids, first, count);
}

int VokKrecords::reviewCount(const QString& bkid, int kbiid, QVector<int>& ids, int listMode, int selector,
                             bool byKbase, bool dueOnly)
{
    return VokKrecordsSelection(*this).reviewCount(bkid, kbiid, ids, listMode, selector, byKbase, dueOnly);
}

int VokKrecords::randomItems(const QString& bkid, int kbiid, int selector, int count, QVector<VokKrecord>& items)
{
    return VokKrecordsSelection(*this).randomItems(bkid, kbiid, selector, count, items);
}

QPair<int, int> VokKrecords::krecordsLearnCount(const QString& bkid, int kbiid, int selector)
{
    return VokKrecordsSelection(*this).krecordsLearnCount(bkid, kbiid, selector);
}

bool VokKrecords::learnCountsAt(const QString& bkid, uint now, QPair<int, int>& counts, QString& source)
{
    return VokKrecordsSelection(*this).learnCountsAt(bkid, now, counts, source);
}

int VokKrecords::dueBetween(const QString& bkid, uint from, uint to, QString& source)
{
    return VokKrecordsSelection(*this).dueBetween(bkid, from, to, source);
}

bool VokKrecords::keptLearnCount(const QString& bkid, int kbiid, QPair<int, int>& counts)
{
    return VokKrecordsSelection(*this).keptLearnCount(bkid, kbiid, counts);
}

bool VokKrecords::rankHolds(const QString& bkid, int kbiid, int selector, int id)
{
    return VokKrecordsSelection(*this).rankHolds(bkid, kbiid, selector, id);
}

int VokKrecords::bookPlace(const QString& bkid, int id)
{
    return VokKrecordsSelection(*this).bookPlace(bkid, id);
}

int VokKrecords::bookNeighbourId(const QString& bkid, int id, bool forward)
{
    return VokKrecordsSelection(*this).bookNeighbourId(bkid, id, forward);
}

int VokKrecords::rankIdsPage(const QString& bkid, int kbiid, int selector, VokListCursor& cursor, int limit,
                             QVector<int>& ids)
{
    return VokKrecordsSelection(*this).rankIdsPage(bkid, kbiid, selector, cursor, limit, ids);
}

QString VokKrecords::rankIdsStatement(const QString& alias, const QString& where, bool leftJoin, bool started)
{
    return VokKrecordsSelection::rankIdsStatement(alias, where, leftJoin, started);
}

QString VokKrecords::notebookIdsStatement(const QString& alias, const QString& where, const QString& level,
                                          int selector, bool timed, bool started)
{
    return VokKrecordsSelection::notebookIdsStatement(alias, where, level, selector, timed, started);
}

int VokKrecords::getKrecordsByLevel(const QString& bkid, int kbiid, int levelMode, int count,
                                    QVector<VokKrecord>& records)
{
    return VokKrecordsSelection(*this).getKrecordsByLevel(bkid, kbiid, levelMode, count, records);
}

int VokKrecords::randomKrecords(const QString& bkid, int count, QVector<VokKrecord>& records)
{
    return VokKrecordsSelection(*this).randomKrecords(bkid, count, records);
}

int VokKrecords::addDistractors(const QString& bkid, const QStringList& exclude, int count, QVector<VokKrecord>& pool)
{
    return VokKrecordsSelection(*this).addDistractors(bkid, exclude, count, pool);
}

int VokKrecords::fetchReviewItems(const QString& bkid, int kbiid, const QStringList& exclude,
                                  QVector<VokKrecord>& pool)
{
    return VokKrecordsSelection(*this).fetchReviewItems(bkid, kbiid, exclude, pool);
}

int VokKrecords::krecordsOfMems(const QVector<VokMemRecord>& mems, int kbiid, QVector<VokKrecord>& items,
                                QVector<VokKrecord> read)
{
    // read was taken by value and is moved on, so a caller that moves its vector in as well hands
    // it over without a copy.
    return VokKrecordsSelection(*this).krecordsOfMems(mems, kbiid, items, std::move(read));
}

int VokKrecords::kbaseMemsPage(const QString& uid, int kbiid, int selector, VokListCursor& cursor, int limit,
                               QVector<int>& ids, QVector<VokMemRecord>& mems, QVector<VokKrecord>& items)
{
    return VokKrecordsSelection(*this).kbaseMemsPage(uid, kbiid, selector, cursor, limit, ids, mems, items);
}

QString VokKrecords::kbaseMemsStatement(const QString& alias, const QStringList& columns, const QString& level,
                                        bool started)
{
    return VokKrecordsSelection::kbaseMemsStatement(alias, columns, level, started);
}

QString VokKrecords::pageBooksStatement(const QString& level, bool started)
{
    return VokKrecordsSelection::pageBooksStatement(level, started);
}

int VokKrecords::getKrecordsOfReview(const QString& bkid, int kbiid, QVector<VokKrecord>& items, int& found,
                                     const VokSqlCondition& condition, int offset, int limit, bool* failed)
{
    return VokKrecordsSelection(*this).getKrecordsOfReview(bkid, kbiid, items, found, condition, offset, limit, failed);
}

VokKrecord VokKrecords::randomKr()
{
    return VokKrecordsSelection(*this).randomKr();
}

int VokKrecords::krecordsByOrd(const QString& bkid, int ord, bool backward, int count, QVector<VokKrecord>& records,
                               bool plainOnly)
{
    return VokKrecordsSelection(*this).krecordsByOrd(bkid, ord, backward, count, records, plainOnly);
}

QString VokKrecords::learnCountsStatement(const QString& alias, const QString& where, bool byKbase)
{
    return VokKrecordsSelection::learnCountsStatement(alias, where, byKbase);
}

// ---- Notebook notes, kept by VokKrecordsNotes ----

bool VokKrecords::isNoteExists(const QString& linkId)
{
    return VokKrecordsNotes(*this).isNoteExists(linkId);
}

VokKrecords::NoteAdd VokKrecords::addNoteWithResult(const VokKrecord& krecord)
{
    return VokKrecordsNotes(*this).addNote(krecord);
}

VokKrecords::NoteBatch VokKrecords::addNotes(const QVector<VokKrecord>& krecords)
{
    return VokKrecordsNotes(*this).addNotes(krecords);
}

bool VokKrecords::addNote(const VokKrecord& krecord)
{
    // A note that was already there counts as success, since the item is noted either way. A
    // caller that has to tell the two apart uses addNoteWithResult().
    const NoteAdd result = addNoteWithResult(krecord);
    return result == NoteAdd::Added || result == NoteAdd::AlreadyNoted;
}

bool VokKrecords::hasNotebook()
{
    return !VokUsers::instance()->currentNotebookId().isEmpty();
}

bool VokKrecords::removeNote(const QString& linkId)
{
    return VokKrecordsNotes(*this).removeNote(linkId);
}

// ---- What a krecord's card type, voice file and speech request are ----

int VokKrecords::cardType(const VokKrecord& krecord)
{
    // A qtype of 0 leaves the decision to the content. Kinds 0 and 1 always give 0; for the others
    // the markup in the question decides, audio before image, so a question with both gives 17 and
    // not -1. The types 1, 4 and 6 are passed through, and any other gives -1.
    switch (krecord.qtype) {
    case 0: {
        const int kind = VokKbases::instance()->kbaseKind(krecord.kbiid);
        if (kind == 0 || kind == 1)
            return 0;
        if (krecord.question.contains(QLatin1String("[[audio")))
            return 17;
        if (krecord.question.contains(QLatin1String("[[image")))
            return -1;
        return 0;
    }
    case 1:
    case 4:
    case 6:
        return krecord.qtype;
    default:
        return -1;
    }
}

int VokKrecords::englishKbase()
{
    // 0 means "not looked up yet": a look-up made while the kbase catalogue
    // was still empty is made again once it is filled.
    int id = m_englishKbase;
    if (id <= 0) {
        id = VokKbases::instance()->kbaseIdByLanguage(QStringLiteral("en"), 1);
        m_englishKbase = id;
    }
    return id;
}

// Where the name comes from depends on the card and the kbase: type 6 uses the krecord's own id, a
// kbase with pronounced 0 names the file in the question's audio markup, and the rest derive it
// from the spoken text, the answer when pronounced is 2 and otherwise the question. Without audio
// markup the name is empty.
QString VokKrecords::voiceName(const VokKrecord& krecord)
{
    if (krecord.qtype == 6)
        return krecord._id;
    const int pronounced = VokKbases::instance()->kbase(krecord.kbiid).pronounced;
    if (pronounced == 0) {
        static const QRegularExpression markup(QStringLiteral("\\[\\[audio\\((.*)\\)\\]\\]"),
                                               QRegularExpression::InvertedGreedinessOption);
        // The inverted greediness makes ".*" stop at the first closing bracket sequence, so with
        // two audio marks the first name is taken and not everything between them.
        const QRegularExpressionMatch match = markup.match(krecord.question);
        QString name = match.hasMatch() ? match.captured(1) : QString();
        const int mp3 = name.indexOf(QLatin1String(".mp3"));
        // Cuts off whatever follows the extension: in "take1.mp3?x" it is found at 5, and
        // truncating to 9 leaves "take1.mp3".
        if (mp3 >= 0)
            name.truncate(mp3 + 4);
        return name;
    }
    return VokVoiceFileName::of(pronounced == 2 ? krecord.answer : krecord.question,
                                krecord.kbiid != englishKbase());
}

// The order of the tests matters: the English kbase has its own layout, also for cards of type 6.
// Name and book id become parts of a path, so both are checked first and an empty path is returned
// when one does not pass. A name from the markup gets no extension added, the others get ".mp3":
// kbase 12 and name "ab" give "/books/voices/12/voice/ab.mp3".
QString VokKrecords::voicePath(const QString& name, const VokKrecord& krecord)
{
    if (krecord.kbiid < 1 || !Vok::isSafeFileName(name))
        return QString();
    if (krecord.kbiid == englishKbase())
        return VokVoiceFileName::englishPath(krecord.kbiid, name);
    if (krecord.qtype == 6)
        return QStringLiteral("/books/voices/krs/%1.mp3").arg(name);
    if (VokKbases::instance()->kbase(krecord.kbiid).pronounced == 0) {
        if (!vokutils::isObjectId(krecord.bkid))
            return QString();
        return QStringLiteral("/books/%1/bks/%2").arg(krecord.bkid, name);
    }
    return QStringLiteral("/books/voices/%1/voice/%2.mp3").arg(krecord.kbiid).arg(name);
}

// Offline this is the path of the recorded voice, possibly empty; online it is a request to the
// speech service with the spoken text, chosen by pronounced as in voiceName().
QString VokKrecords::soundSource(const VokKrecord& krecord, bool online)
{
    if (!online)
        return voicePath(voiceName(krecord), krecord);
    const VokKbase kbase = VokKbases::instance()->kbase(krecord.kbiid);
    QString text = kbase.pronounced == 2 ? krecord.answer : krecord.question;
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    // Every value is encoded: "&", "#" or "+" in a text must not end it.
    QUrl url{QString::fromLatin1(SpeechEndpoint)};
    // Both values go in with a single arg() call, which does not search inserted text for place
    // markers; an encoded "%20" could otherwise be taken for one. StrictMode keeps the encoding as
    // it was made: "a&b" has become "a%26b" and stays so in the finished address.
    url.setQuery(QStringLiteral("ie=UTF-8&tl=%1&q=%2")
                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(kbase.lang_code)),
                          QString::fromLatin1(QUrl::toPercentEncoding(text))),
                 QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

// The text a krecord can borrow from its kbase's dictionary book, found where the dictionary row's
// _id equals the krecord's ref_id. It is empty when the krecord has a notes1 of its own, when the
// kbase is not of kind 0, or when there is no dictionary or no such row.
QString VokKrecords::dictionaryNotes(const VokKrecord& krecord)
{
    if (!krecord.notes1.isEmpty() || VokKbases::instance()->kbaseKind(krecord.kbiid) != 0)
        return QString();
    const QString dictionary = VokKbases::instance()->dictBookId(krecord.kbiid);
    if (dictionary.isEmpty())
        return QString();
    return krecordByUid(dictionary, krecord.ref_id).notes1;
}

// Does for many rows what dictionaryNotes() does for one, with each dictionary's pack opened once
// instead of once per row. The rows are grouped by dictionary as indexes into rows, so results can
// be written back in place. A negative from is taken as 0, and a text the row already has is never
// replaced.
void VokKrecords::fillDictionaryNotes(QVector<VokKrecord>& rows, int from)
{
    // The rows wanting a text, by the dictionary book that has it.
    VokKbases* kbases = VokKbases::instance();
    QHash<QString, QVector<int>> wanting;
    for (int i = qMax(0, from); i < rows.size(); ++i) {
        const VokKrecord& row = rows.at(i);
        if (!row.notes1.isEmpty() || kbases->kbaseKind(row.kbiid) != 0)
            continue;
        const QString dictionary = kbases->dictBookId(row.kbiid);
        if (!dictionary.isEmpty())
            wanting[dictionary] << i;
    }
    for (auto it = wanting.constBegin(); it != wanting.constEnd(); ++it) {
        VokPackConnection pack(bookPackId(it.key()));
        if (!pack.isOpen())
            continue;
        const QString fields = fieldsForQueryKrecord(pack.database()).join(QLatin1String(", "));
        const QVector<int>& at = it.value();
        // Works through the indexes in chunks: 1200 rows are read as 0 to 499, 500 to 999 and 1000
        // to 1199. The writing loop at the end must cover the same stretch as the one collecting
        // the ids, since notes holds only the texts of this chunk.
        for (int start = 0; start < at.size(); start += MemChunk) {
            QVariantList refs;
            for (int k = start; k < at.size() && k < start + MemChunk; ++k)
                refs << rows.at(at.at(k)).ref_id;
            const VokSqlCondition in = VokSqlCondition::in(QStringLiteral("_id"), refs);
            QVector<VokKrecord> found;
            getKrecordsBySql(pack.database(),
                             QStringLiteral("SELECT %1 FROM krecords as Krecord WHERE %2").arg(fields, in.text()),
                             in.values(), found, 0, it.key());
            // The first row of an id, as a look-up of that one id finds it.
            QHash<QString, QString> notes;
            for (const VokKrecord& record : qAsConst(found)) {
                if (!notes.contains(record._id))
                    notes.insert(record._id, record.notes1);
            }
            for (int k = start; k < at.size() && k < start + MemChunk; ++k) {
                VokKrecord& row = rows[at.at(k)];
                const QString text = notes.value(row.ref_id);
                // An id the dictionary lacks and a dictionary row without a text both come out
                // empty here, and the row is left as it is.
                if (!text.isEmpty())
                    row.notes1 = text;
            }
        }
    }
}

QString VokKrecords::md5Hex(const QString& text)
{
    // The digest is taken over the UTF-8 bytes and comes as 32 lower-case hex digits; a name or
    // key compared with it must be made from the same encoding and case.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}
