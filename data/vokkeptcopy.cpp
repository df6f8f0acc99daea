#include "vokkeptcopy.h"

#include <limits>

#include <sqlite3.h>

#include <QByteArrayList>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include "vokdatautils.h"
#include "vokfilecheck.h"
#include "vokmemstat.h"
#include "voksqlutil.h"

namespace {

// How long the read waits for a lock on the kept file (nobody else writes
// it; a reader of the program's own may hold it for a moment).
constexpr int BusyTimeoutMs = 2000;
// A walk goes on past at most this many unreadable places: a file damaged
// all over is not walked row by row for ever.
constexpr int MaxResumes = 4096;

// Every column a mems row has besides the local id, in this order.
const char* const MemColumns[] = {"_id",   "ts",   "uid",   "krid", "kbiid",  "level",         "df",  "memo",
                                  "krid1", "bkid", "bkid1", "nrt",  "failed", "offset_failed", "sync"};
enum MemColumn { Id, Ts, Uid, Krid, Kbiid, Level, Df, Memo, Krid1, Bkid, Bkid1, Nrt, Failed, OffsetFailed, Sync };

QByteArray quoted(const QString& name)
{
    return '"' + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")).toUtf8() + '"';
}

QVariant valueOf(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                 sqlite3_column_bytes(statement, column));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    default:
        return QVariant();
    }
}

// A whole number stored as a number or as its text (the row writers store
// text, the columns' affinity turns it into a number).
bool isWhole(const QVariant& value, qint64 low, qint64 high)
{
    if (value.isNull())
        return false;
    bool ok = false;
    const qint64 number = value.toString().toLongLong(&ok);
    return ok && number >= low && number <= high;
}

bool isWholeOrNull(const QVariant& value)
{
    return value.isNull() || isWhole(value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

bool isText(const QVariant& value, int maxLength)
{
    return value.type() == QVariant::String && !value.toString().isEmpty() && value.toString().size() <= maxLength;
}

bool isTextOrNull(const QVariant& value)
{
    return value.isNull() || value.type() == QVariant::String;
}

// A mems row of the user that is still to be synced and whose values can
// be right: its ids as text, its level a level, its times times and its
// counts whole numbers (a value the row never got may be missing).
bool isWholeMem(const QVariantList& row, const QString& uid)
{
    constexpr qint64 UintMax = std::numeric_limits<uint>::max();
    const auto timeOrNull = [](const QVariant& value) { return value.isNull() || isWhole(value, 0, UintMax); };
    return row.at(Uid).toString() == uid && row.at(Sync).toInt() != 1 && isText(row.at(Id), 64)
           && isText(row.at(Krid), 64) && isWhole(row.at(Level), -1, 15) && timeOrNull(row.at(Ts))
           && timeOrNull(row.at(Nrt)) && isWholeOrNull(row.at(Kbiid)) && isWholeOrNull(row.at(Df))
           && isWholeOrNull(row.at(Failed)) && isWholeOrNull(row.at(OffsetFailed)) && isTextOrNull(row.at(Memo))
           && isTextOrNull(row.at(Krid1)) && isTextOrNull(row.at(Bkid)) && isTextOrNull(row.at(Bkid1));
}

// The columns of a statistics row read back, in this order.
enum StatColumn { StatUid, StatTs0, StatKbiid, StatTime, StatNew, StatRvw, StatFin, StatScore, StatSync };
const char* const StatColumns[] = {"uid",        "ts0",        "kbiid",        "offset_time", "offset_new",
                                   "offset_rvw", "offset_fin", "offset_score", "sync"};

// A statistics row of the user whose values can be right: its period a
// time, its kbase a kbase in the per-kbase tables, its counts whole numbers
// (a count the row never got is 0).
bool isWholeStat(const QVariantList& row, const QString& uid, bool perKbase)
{
    constexpr qint64 IntMin = std::numeric_limits<int>::min();
    constexpr qint64 IntMax = std::numeric_limits<int>::max();
    if (row.at(StatUid).toString() != uid || !isWhole(row.at(StatTs0), 0, std::numeric_limits<uint>::max()))
        return false;
    if (perKbase && !isWhole(row.at(StatKbiid), 1, IntMax))
        return false;
    for (int column = StatTime; column <= StatSync; ++column) {
        if (!row.at(column).isNull() && !isWhole(row.at(column), IntMin, IntMax))
            return false;
    }
    return true;
}

bool exec(QSqlQuery& query, const QVariantList& values)
{
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (query.exec())
        return true;
    qWarning() << "VokKeptCopy" << query.lastQuery() << query.lastError().text();
    return false;
}

} // namespace

VokKeptCopy::VokKeptCopy(const QString& file)
{
    if (!QFileInfo(file).isFile())
        return;
    // Read only: the kept copy stays as it was kept.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        qWarning() << "VokKeptCopy: cannot open" << file << (m_db ? sqlite3_errmsg(m_db) : "");
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return;
    }
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
}

VokKeptCopy::~VokKeptCopy()
{
    sqlite3_close_v2(m_db);
}

QStringList VokKeptCopy::memColumns()
{
    QStringList columns;
    for (const char* column : MemColumns)
        columns << QLatin1String(column);
    return columns;
}

QStringList VokKeptCopy::columnsOf(const QString& table)
{
    QStringList names;
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = "select name from pragma_table_info(?)";
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        return names;
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(statement, 1, name.constData(), name.size(), SQLITE_TRANSIENT);
    while (sqlite3_step(statement) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return names;
}

int VokKeptCopy::walk(const QByteArray& sql, qint64 from, const std::function<void(qint64, const QVariantList&)>& row)
{
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql.constData(), -1, &statement, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_bind_int64(statement, 1, from);
    const int columns = sqlite3_column_count(statement);
    while (!isStopping() && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        QVariantList values;
        values.reserve(columns - 1);
        for (int c = 1; c < columns; ++c)
            values << valueOf(statement, c);
        row(sqlite3_column_int64(statement, 0), values);
    }
    sqlite3_finalize(statement);
    if (isStopping()) {
        m_stopped = true;
        return SQLITE_INTERRUPT;
    }
    return rc;
}

int VokKeptCopy::probe(const QByteArray& sql, qint64 from, qint64* found)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        return -1;
    sqlite3_bind_int64(statement, 1, from);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        *found = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return rc == SQLITE_ROW ? 1 : rc == SQLITE_DONE ? 0 : -1;
}

bool VokKeptCopy::nextReadable(const QByteArray& table, qint64 after, qint64* from)
{
    const QByteArray sql = "select rowid from " + table + " where rowid >= ? order by rowid limit 1";
    constexpr qint64 Last = std::numeric_limits<qint64>::max();
    // Ever further past the damage until a seek lands on a page that reads,
    // then back towards the damage: the rows just past it are not skipped.
    qint64 bad = after;
    qint64 good = 0;
    qint64 found = 0;
    int state = -1;
    for (qint64 step = 1; state < 0; step *= 2) {
        if (after > Last - step)
            return false;
        state = probe(sql, after + step, &found);
        if (state < 0)
            bad = after + step;
        else
            good = after + step;
        if (step > Last / 2)
            break;
    }
    if (state < 0)
        return false;
    while (good - bad > 1) {
        const qint64 middle = bad + (good - bad) / 2;
        qint64 at = 0;
        const int middleState = probe(sql, middle, &at);
        if (middleState < 0) {
            bad = middle;
        } else {
            good = middle;
            state = middleState;
            found = at;
        }
    }
    if (state == 0)
        return false;
    *from = found;
    return true;
}

QVector<QVariantList> VokKeptCopy::rows(const QString& table, const QStringList& columns,
                                        const std::function<bool(const QVariantList&)>& keep)
{
    QVector<QVariantList> kept;
    if (!m_db || isStopping()) {
        m_stopped = m_stopped || isStopping();
        return kept;
    }
    // The file is known to be damaged: what SQLite reports of it is this
    // reader's, not the program's open files'.
    const VokFileCheck::Reading reading;
    const QStringList present = columnsOf(table);
    if (present.isEmpty())
        return kept;
    QByteArrayList selected;
    for (const QString& column : columns)
        selected << (present.contains(column) ? quoted(column) : QByteArray("null"));
    const QByteArray name = quoted(table);
    const QByteArray sql =
        "select rowid, " + selected.join(", ") + " from " + name + " where rowid >= ? order by rowid";
    qint64 from = 0;
    int skipped = 0;
    for (int resumes = 0; resumes <= MaxResumes; ++resumes) {
        qint64 last = from - 1;
        const int rc = walk(sql, from, [&](qint64 rowid, const QVariantList& values) {
            last = rowid;
            if (keep(values))
                kept << values;
        });
        if (rc == SQLITE_DONE || m_stopped)
            break;
        ++skipped;
        // The row after the last one read (or the one the walk began at)
        // lies on a page that cannot be read: on from the next that can.
        if (!nextReadable(name, qMax(last, from), &from))
            break;
    }
    if (skipped > 0)
        qWarning() << "VokKeptCopy: rows of" << table << "could not be read at" << skipped << "places";
    return kept;
}

QVector<QVariantList> VokKeptCopy::unsyncedMems(const QString& uid, QHash<QString, uint>* syncedAt)
{
    return rows(QStringLiteral("mems"), memColumns(), [&uid, syncedAt](const QVariantList& row) {
        if (syncedAt && row.at(Sync).toInt() == 1 && row.at(Uid).toString() == uid && isText(row.at(Krid), 64))
            syncedAt->insert(row.at(Krid).toString(), row.at(Ts).toString().toUInt());
        return isWholeMem(row, uid);
    });
}

QVector<VokKeptCopy::StatRow> VokKeptCopy::statRows(const QString& uid)
{
    QStringList columns;
    for (const char* column : StatColumns)
        columns << QLatin1String(column);
    QVector<StatRow> found;
    for (int kind = 0; kind <= 4; ++kind) {
        for (const bool perKbase : {false, true}) {
            const auto whole = [&uid, perKbase](const QVariantList& row) { return isWholeStat(row, uid, perKbase); };
            for (const QVariantList& row : rows(VokMemStat::tableName(kind, perKbase), columns, whole)) {
                StatRow stat;
                stat.kind = kind;
                stat.kbiid = perKbase ? row.at(StatKbiid).toInt() : 0;
                stat.ts0 = row.at(StatTs0).toString().toUInt();
                stat.offsets = VokStatValues{row.at(StatTime).toInt(), row.at(StatNew).toInt(), row.at(StatRvw).toInt(),
                                             row.at(StatFin).toInt(), row.at(StatScore).toInt()};
                stat.synced = row.at(StatSync).toInt() == 1;
                found << stat;
            }
        }
    }
    return found;
}

QString VokKeptCopy::pref(const QString& key)
{
    const QVector<QVariantList> found =
        rows(QStringLiteral("prefs"), {QStringLiteral("key"), QStringLiteral("val")},
             [&key](const QVariantList& row) { return row.at(0).toString() == key && isTextOrNull(row.at(1)); });
    return found.isEmpty() ? QString() : found.last().at(1).toString();
}

QStringList VokKeptCopy::prefsWithPrefix(const QString& prefix)
{
    QStringList values;
    const QVector<QVariantList> found = rows(
        QStringLiteral("prefs"), {QStringLiteral("key"), QStringLiteral("val")}, [&prefix](const QVariantList& row) {
            return row.at(0).toString().startsWith(prefix) && row.at(1).type() == QVariant::String;
        });
    for (const QVariantList& row : found)
        values << row.at(1).toString();
    return values;
}

QString VokKeptCopy::findMemStatement()
{
    // "+ts": ordered by the answer time, the planner would walk every row of
    // the user in that order (an index begins with uid and ts) to find one
    // item, for each row taken: a take-over of a large backlog took minutes.
    // The user's one row of the item comes by the item's index.
    return QStringLiteral("select id, ts from mems where uid = ? and krid = ? order by +ts desc limit 1");
}

bool VokKeptCopy::takeMems(const QSqlDatabase& db, const QString& uid, const QVector<QVariantList>& mems,
                           QVector<QPair<QString, int>>* taken, const std::atomic<bool>* stop)
{
    QSqlQuery find(db);
    find.prepare(findMemStatement());
    QSqlQuery update(db);
    update.prepare(QStringLiteral("update mems set _id = ?, ts = ?, kbiid = ?, level = ?, df = ?, memo = ?, "
                                  "krid1 = ?, bkid = ?, bkid1 = ?, nrt = ?, failed = ?, offset_failed = ?, sync = 0 "
                                  "where id = ?"));
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("insert into mems (id, _id, ts, uid, krid, kbiid, level, df, memo, krid1, bkid, "
                                  "bkid1, nrt, failed, offset_failed, sync) "
                                  "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"));
    int nextId = 0;
    for (const QVariantList& row : mems) {
        if (stop && stop->load(std::memory_order_relaxed))
            return false;
        const QString krid = row.at(Krid).toString();
        const uint ts = row.at(Ts).toString().toUInt();
        if (!exec(find, {uid, krid}))
            return false;
        const bool found = find.next();
        const int id = found ? find.value(0).toInt() : 0;
        const uint newTs = found ? find.value(1).toUInt() : 0;
        find.finish();
        // The new file has this item's answer already, or a later one (the
        // page written again, or the server's row).
        if (found && newTs >= ts)
            continue;
        // As they were kept; a count or memo the row never got is what a
        // new row starts with (later writes add to the counts).
        const auto orZero = [](const QVariant& value) { return value.isNull() ? QVariant(0) : value; };
        const QVariant memo = row.at(Memo).isNull() ? QVariant(QStringLiteral("")) : row.at(Memo);
        const QVariantList values{row.at(Kbiid),          row.at(Level),
                                  orZero(row.at(Df)),     memo,
                                  row.at(Krid1),          row.at(Bkid),
                                  row.at(Bkid1),          row.at(Nrt),
                                  orZero(row.at(Failed)), orZero(row.at(OffsetFailed))};
        bool ok = false;
        if (found) {
            ok = exec(update, QVariantList{row.at(Id), row.at(Ts)} + values + QVariantList{id});
        } else {
            if (nextId == 0)
                nextId = VokSqlUtil::lastId(QStringLiteral("mems"), db);
            ok = exec(insert, QVariantList{nextId++, row.at(Id), row.at(Ts), uid, krid} + values);
        }
        if (!ok)
            return false;
        if (taken)
            *taken << qMakePair(krid, row.at(Level).toInt());
    }
    return true;
}

bool VokKeptCopy::takeStats(const QSqlDatabase& db, const QString& uid, const QVector<StatRow>& rows,
                            const QString& uploadId, int* taken)
{
    int added = 0;
    for (const StatRow& row : rows) {
        const VokStatValues& offsets = row.offsets;
        if (row.synced
            || (offsets.time == 0 && offsets.newCount == 0 && offsets.rvw == 0 && offsets.fin == 0
                && offsets.score == 0))
            continue;
        if (!VokMemStat::instance()->updateStatRecord(uid, row.kind, row.ts0, row.kbiid, offsets, db))
            return false;
        ++added;
    }
    if (taken)
        *taken = added;
    if (added == 0 || !vokutils::isObjectId(uploadId))
        return true;
    QSqlQuery update(db);
    update.prepare(QStringLiteral("update prefs set val = ? where key = ? and ifnull(val, '') = ''"));
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("insert or ignore into prefs (key, val, sync) values (?, ?, 1)"));
    return exec(update, {uploadId, VokMemStat::uploadIdKey()}) && exec(insert, {VokMemStat::uploadIdKey(), uploadId});
}
