/*
 * Adds learning answers to statistics tables for totals, hours, days, weeks and months, with one
 * row for each kbase and one overall row for each period. The row columns are running values,
 * while the offset columns hold the part not yet uploaded. addLearnResults sums the answers in
 * memory and hands each row to updateStatRecord. For a sync, dirtyRows yields the unsynced rows,
 * uploadedOffsets reads back which increments were sent, and update merges the server's reply with
 * whatever was added since. The remaining methods read the tables for displays. The list of kbase
 * ids is cached under m_mutex.
 */
#include "vokmemstat.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPair>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "vokclock.h"
#include "vokdatabase.h"
#include "vokdatautils.h"
#include "vokkbases.h"
#include "vokmemrecord.h"
#include "voksqlutil.h"
#include "vokstatementcache.h"

namespace {
// The index is the kind used throughout, so this order must agree with the cases of periodStart: 2
// is daily both here and there.
const char* const Prefixes[] = {"all", "hourly", "daily", "weekly", "monthly"};
// Same order as the column index in valueOf and addTo. Loops pair a name from here with a value
// from there, so a change in one place would book values into the wrong column.
const char* const ValueColumns[] = {"time", "new", "rvw", "fin", "score"};

// Seconds above this count as a forgotten timer: 30 seconds are booked.
constexpr uint MaxItemSeconds = 600;
constexpr int ForgottenTimerSeconds = 30;

void logFailure(const char* what, const QSqlQuery& query)
{
    qWarning() << what << query.lastQuery() << ";" << query.lastError();
}

// Maps a column index of ValueColumns to its field, so that loops can treat the five values alike.
// An index outside 0 to 3 reads the score.
int valueOf(const VokStatValues& values, int column)
{
    switch (column) {
    case 0:
        return values.time;
    case 1:
        return values.newCount;
    case 2:
        return values.rvw;
    case 3:
        return values.fin;
    default:
        return values.score;
    }
}

// Counterpart of valueOf with the same index order. The amount may be negative: update subtracts
// uploaded increments that way.
void addTo(VokStatValues& values, int column, int amount)
{
    switch (column) {
    case 0:
        values.time += amount;
        break;
    case 1:
        values.newCount += amount;
        break;
    case 2:
        values.rvw += amount;
        break;
    case 3:
        values.fin += amount;
        break;
    default:
        values.score += amount;
        break;
    }
}

// What a kbase contributes to the counts: the lowest finished level and the
// score weights, looked up once per page.
struct KbaseRules
{
    int finishedLevel = 10;
    int newWeight = 10;
    int reviewWeight = 5;
    int finishWeight = 20;
};

// The caller owns the hash and keeps it for one run, so VokKbases is asked once per kbase even
// though each answer is counted for five kinds.
KbaseRules rulesOf(int kbiid, QHash<int, KbaseRules>& known)
{
    const auto it = known.constFind(kbiid);
    if (it != known.constEnd())
        return it.value();
    VokKbases* kbases = VokKbases::instance();
    const VokKbase kbase = kbases->kbase(kbiid);
    KbaseRules rules;
    rules.finishedLevel = kbases->levelRange(kbiid, 4).first;
    rules.newWeight = kbase.new_weight;
    rules.reviewWeight = kbase.review_weight;
    rules.finishWeight = kbase.finish_weight;
    known.insert(kbiid, rules);
    return rules;
}

// Adds one answer to the sums by comparing its level before and after. An item leaving level 0 is
// new, and also finished if it jumps straight to the finished level. Otherwise a finish counts
// only when the level is crossed: with a finished level of 10, going from 8 to 10 adds one, going
// from 11 to 12 adds none. The values must belong to a single kbase, because the score uses that
// kbase's weights.
void count(const VokLearnEntry& entry, const KbaseRules& rules, VokStatValues& values)
{
    if (entry.oldLevel == 0) {
        if (entry.newLevel > 0) {
            ++values.newCount;
            if (entry.newLevel >= rules.finishedLevel)
                ++values.fin;
        }
    } else {
        if (entry.newLevel >= 1 && entry.newLevel <= VokMemRecord::TopLevel)
            ++values.rvw;
        if (entry.newLevel >= rules.finishedLevel && entry.oldLevel < rules.finishedLevel)
            ++values.fin;
    }
    // The cast turns a negative duration into a huge number, so it is booked as 30 seconds too.
    // Exactly 600 seconds still count in full; 601 become 30.
    values.time += static_cast<uint>(entry.seconds) > MaxItemSeconds ? ForgottenTimerSeconds : entry.seconds;
    // Recomputed from the sums so far, not added up. With weights 10, 5 and 20, 40 seconds, one
    // new item and two reviews give 40 + 10 + 10 = 60.
    values.score = values.time + values.newCount * rules.newWeight + values.rvw * rules.reviewWeight
                   + values.fin * rules.finishWeight;
}
} // namespace

uint VokMemStat::nowSecs()
{
    return static_cast<uint>(VokClock::instance()->utcNow().toSecsSinceEpoch());
}

// Gives the ts0 under which a time is booked; writers and readers must both go through it to meet
// on the same row. Hours are cut from the epoch seconds. Days, weeks and months follow the
// learner's local calendar. Kind 0 and unknown kinds return the time unchanged.
uint VokMemStat::periodStart(int kind, uint time)
{
    if (kind == 1)
        return time / 3600 * 3600;
    if (kind < 2 || kind > 4)
        return time;
    QDate date = QDateTime::fromSecsSinceEpoch(time, Qt::LocalTime).date();
    // Weeks start on Monday, which is day 1 for QDate: a Thursday is day 4 and moves back by 3
    // days.
    if (kind == 3)
        date = date.addDays(1 - date.dayOfWeek());
    else if (kind == 4)
        date = QDate(date.year(), date.month(), 1);
    // The local date is stamped as midnight UTC, so day starts are exact multiples of 86400 in
    // every time zone, which monthStats needs for its slots. At UTC+2, 01:30 on 2 March is still 1
    // March in UTC but is booked under 2 March 00:00 UTC.
    return static_cast<uint>(QDateTime(date, QTime(0, 0), Qt::UTC).toSecsSinceEpoch());
}

// Kind 2 gives "dailymemstats", or "dailykbasememstats" per kbase. A kind outside 0 to 4 gives an
// empty name, which callers take as the signal to stop.
QString VokMemStat::tableName(int kind, bool perKbase)
{
    if (kind < 0 || kind > 4)
        return QString();
    return QLatin1String(Prefixes[kind]) + (perKbase ? QStringLiteral("kbasememstats") : QStringLiteral("memstats"));
}

// Folds the answers into one sum per row before writing, so a page of answers to one kbase within
// one hour costs two writes per kind: the kbase's row and the overall row. The filter, if set,
// decides row by row what is written. A failed write makes the result false but does not stop the
// others.
bool VokMemStat::addLearnResults(const QVector<VokLearnEntry>& entries, const QString& uid, const QSqlDatabase& db,
                                 const RowFilter& only)
{
    QHash<int, KbaseRules> rules;
    bool ok = true;
    if (entries.isEmpty())
        return true;
    for (int kind = 0; kind <= 4; ++kind) {
        // The totals (kind 0) have one row per kbase whatever the time; a
        // new one starts at the first answer that reaches it.
        QMap<QPair<uint, int>, VokStatValues> sums;
        QHash<int, uint> firstAnswer;
        for (const VokLearnEntry& entry : entries) {
            const uint period = kind == 0 ? 0 : periodStart(kind, entry.answeredAt);
            // The first access to a key creates its sum, and later answers of the same period and
            // kbase add to it.
            count(entry, rulesOf(entry.kbiid, rules), sums[{period, entry.kbiid}]);
            // First means first in the given order; the times are not compared.
            if (!firstAnswer.contains(entry.kbiid))
                firstAnswer.insert(entry.kbiid, entry.answeredAt);
        }
        // Only the totals need a substitute start, since their period key is 0. It matters for a
        // new row only: updateStatRecord does not look at ts0 when it searches for a totals row.
        const auto startOf = [&](uint period, int kbiid) {
            if (kind != 0)
                return period;
            return kbiid > 0 ? firstAnswer.value(kbiid) : entries.first().answeredAt;
        };
        // Every value, the score too, is a sum over the entries: the overall
        // row of a period takes the sum of its kbases' rows in one write.
        QMap<uint, VokStatValues> overall;
        for (auto it = sums.constBegin(); it != sums.constEnd(); ++it) {
            const int kbiid = it.key().second;
            // Answers without a positive kbiid get no kbase row but still go into the overall sum,
            // as do those of kbases the filter rejects. The write stands before "&& ok" so that it
            // runs even after an earlier failure.
            if (kbiid > 0 && (!only || only(kind, kbiid, it.key().first)))
                ok = updateStatRecord(uid, kind, startOf(it.key().first, kbiid), kbiid, it.value(), db) && ok;
            VokStatValues& total = overall[it.key().first];
            for (int c = 0; c < 5; ++c)
                addTo(total, c, valueOf(it.value(), c));
        }
        for (auto it = overall.constBegin(); it != overall.constEnd(); ++it) {
            // The filter sees kbiid 0 for the overall row, and for the totals a period of 0
            // instead of the real start.
            if (!only || only(kind, 0, it.key()))
                ok = updateStatRecord(uid, kind, startOf(it.key(), 0), 0, it.value(), db) && ok;
        }
    }
    return ok;
}

// Adds the values to the matching row, or inserts one if there is none. A kbiid of 0 selects the
// overall table, which has no such column. The values are increments: passing a row's full sums
// again would count them twice.
bool VokMemStat::updateStatRecord(const QString& uid, int kind, uint ts0, int kbiid, const VokStatValues& values,
                                  const QSqlDatabase& connection)
{
    const QString table = tableName(kind, kbiid > 0);
    QSqlDatabase db = VokSqlUtil::resolve(connection);
    if (table.isEmpty() || !db.isOpen())
        return false;
    QString lookupText = QStringLiteral("select id from %1 where uid = ?").arg(table);
    QVariantList keys{uid};
    if (kbiid > 0) {
        lookupText += QLatin1String(" and kbiid = ?");
        keys << kbiid;
    }
    // Totals are found by user and kbase alone, because their ts0 is just the time of the first
    // answer.
    if (kind != 0) {
        lookupText += QLatin1String(" and ts0 = ?");
        keys << ts0;
    }
    QSqlQuery* lookup = VokStatementCache::query(db, lookupText);
    if (!lookup)
        return false;
    for (const QVariant& key : qAsConst(keys))
        lookup->addBindValue(key);
    if (!lookup->exec())
        return false;
    const bool found = lookup->next();
    const int id = found ? lookup->value(0).toInt() : 0;
    // The id is already copied, so the cached statement can be reset here and does not stay active
    // while the row is written.
    lookup->finish();

    QString text;
    QVariantList bound;
    if (found) {
        QStringList sets;
        for (int c = 0; c < 5; ++c) {
            // Each value is bound twice, for the running value and for its offset: 40 more seconds
            // raise both time and offset_time by 40.
            sets << QStringLiteral("%1 = %1 + ?, offset_%1 = offset_%1 + ?").arg(QLatin1String(ValueColumns[c]));
            bound << valueOf(values, c) << valueOf(values, c);
        }
        if (kind == 0) {
            sets << QStringLiteral("ts = ?");
            bound << vokutils::serverNowSecs();
        }
        // Clearing sync puts the row among those dirtyRows picks for the next upload.
        text = QStringLiteral("update %1 set %2, sync = 0 where id = ?").arg(table, sets.join(QLatin1String(", ")));
        bound << id;
    } else {
        // The order here puts score second, unlike ValueColumns, and the bindings below follow it.
        // Columns, marks and bound values have to grow together: 14 at first, then one more each
        // for kbiid and ts.
        QString columns = QStringLiteral("id, _id, uid, ts0, time, score, new, rvw, fin, offset_time, offset_score, "
                                         "offset_new, offset_rvw, offset_fin");
        QString marks = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?");
        bound << VokSqlUtil::lastId(table, db) << vokutils::newObjectId() << uid << ts0;
        // The second round fills the offsets: nothing of a new row has been uploaded, so they
        // equal the values.
        for (int round = 0; round < 2; ++round)
            bound << values.time << values.score << values.newCount << values.rvw << values.fin;
        if (kbiid > 0) {
            columns += QLatin1String(", kbiid");
            marks += QLatin1String(", ?");
            bound << kbiid;
        }
        if (kind == 0) {
            columns += QLatin1String(", ts");
            marks += QLatin1String(", ?");
            bound << vokutils::serverNowSecs();
        }
        text = QStringLiteral("insert into %1 (%2) values(%3)").arg(table, columns, marks);
    }
    QSqlQuery* write = VokStatementCache::query(db, text);
    if (!write) {
        qWarning() << "VokMemStat::updateStatRecord " << text << ";" << db.lastError();
        return false;
    }
    for (const QVariant& value : qAsConst(bound))
        write->addBindValue(value);
    if (!write->exec()) {
        logFailure("VokMemStat::updateStatRecord ", *write);
        return false;
    }
    // Only a new totals row can bring a kbase the cached list lacks. If the list is not loaded or
    // belongs to another user, it is left alone, and kbaseIds reads the table when asked.
    if (!found && kind == 0 && kbiid > 0) {
        QMutexLocker lock(&m_mutex);
        if (m_kbaseIdsLoaded && m_kbaseUser == uid && !m_kbaseIds.contains(kbiid))
            m_kbaseIds << kbiid;
    }
    return true;
}

// Selects the rows not marked as synced. The offsets, ts0 and kbiid are included because
// uploadedOffsets needs them to tell later what was sent. The local id is left out, and ts exists
// only for the totals.
QByteArray VokMemStat::dirtyRows(const QString& uid, int kind, bool perKbase)
{
    const QString table = tableName(kind, perKbase);
    if (table.isEmpty())
        return QByteArray();
    QString columns = QStringLiteral("_id, uid, ts0, time, score, new, rvw, fin, offset_time, offset_score, offset_new, "
                                     "offset_rvw, offset_fin");
    if (perKbase)
        columns += QLatin1String(", kbiid");
    if (kind == 0)
        columns += QLatin1String(", ts");
    return VokSqlUtil::queryToJson(QStringLiteral("select %1 from %2 where uid = ? and (sync != 1)").arg(columns, table),
                                   QSqlDatabase(), {uid});
}

void VokMemStat::deleteUnsynced(const QString& table, const QString& uid)
{
    // A table name cannot be bound as a value, so it goes into the statement's text; an empty
    // result here means nothing is deleted.
    const QString name = VokSqlUtil::quotedTable(table, VokDatabase::instance()->connection());
    if (name.isEmpty())
        return;
    QSqlQuery query(VokDatabase::instance()->connection());
    query.prepare(QStringLiteral("delete from %1 where uid = ? and sync = 0").arg(name));
    query.addBindValue(uid);
    if (!query.exec())
        logFailure("VokMemStat::deleteUnsynced", query);
}

// Identifies a row within one table and user, so that local, uploaded and server rows can be
// matched. Converting through text makes the number 12 and the text "12" equal: ts0 86400 and
// kbiid 12 give "86400|12". Text that is no number counts as 0.
QString VokMemStat::rowKey(const QVariant& ts0, const QVariant& kbiid, bool perKbase)
{
    const QString key = QString::number(ts0.toString().toUInt());
    return perKbase ? key + '|' + QString::number(kbiid.toString().toInt()) : key;
}

// Reads from an upload the increments it carried, keyed as in unsyncedRows. JSON that cannot be
// parsed gives an empty hash, and update then treats every local offset as not sent.
VokMemStat::UploadedOffsets VokMemStat::uploadedOffsets(const QByteArray& json, bool perKbase)
{
    UploadedOffsets offsets;
    const QJsonArray rows = QJsonDocument::fromJson(json).array();
    for (const QJsonValue& element : rows) {
        const QVariantMap row = element.toObject().toVariantMap();
        VokStatValues values;
        setValues(values, row, QStringLiteral("offset_"));
        offsets.insert(rowKey(row.value(QStringLiteral("ts0")), row.value(QStringLiteral("kbiid")), perKbase), values);
    }
    return offsets;
}

// The prefix chooses between running values and offsets. A missing or non-numeric field becomes 0.
void VokMemStat::setValues(VokStatValues& values, const QVariantMap& row, const QString& prefix)
{
    values.time = row.value(prefix + QLatin1String("time")).toInt();
    values.newCount = row.value(prefix + QLatin1String("new")).toInt();
    values.rvw = row.value(prefix + QLatin1String("rvw")).toInt();
    values.fin = row.value(prefix + QLatin1String("fin")).toInt();
    values.score = row.value(prefix + QLatin1String("score")).toInt();
}

bool VokMemStat::isZero(const VokStatValues& values)
{
    for (int c = 0; c < 5; ++c) {
        if (valueOf(values, c) != 0)
            return false;
    }
    return true;
}

// A failed query counts as having rows, so that update merges instead of inserting rows beside
// ones it could not see.
bool VokMemStat::hasRows(const QString& table, const QString& uid)
{
    QSqlQuery query(VokDatabase::instance()->connection());
    query.prepare(QStringLiteral("select 1 from %1 where uid = ? limit 1").arg(table));
    query.addBindValue(uid);
    return !query.exec() || query.next();
}

QHash<QString, VokMemStat::LocalRow> VokMemStat::unsyncedRows(const QString& table, const QString& uid, bool perKbase)
{
    QHash<QString, LocalRow> rows;
    QSqlQuery query(VokDatabase::instance()->connection());
    // Tables without kbiid select a constant 0 in its place, which keeps the positions of the
    // offsets the same for both.
    query.prepare(QStringLiteral("select id, ts0, %1, offset_time, offset_new, offset_rvw, offset_fin, offset_score "
                                 "from %2 where uid = ? and sync != 1")
                      .arg(perKbase ? QStringLiteral("kbiid") : QStringLiteral("0"), table));
    query.addBindValue(uid);
    if (!query.exec()) {
        logFailure("VokMemStat::unsyncedRows", query);
        return rows;
    }
    while (query.next()) {
        LocalRow row;
        row.id = query.value(0).toInt();
        // The fields are filled by position: time, new, rvw, fin, score.
        row.offsets = VokStatValues{query.value(3).toInt(), query.value(4).toInt(), query.value(5).toInt(),
                                    query.value(6).toInt(), query.value(7).toInt()};
        rows.insert(rowKey(query.value(1), query.value(2), perKbase), row);
    }
    return rows;
}

// Takes a header line followed by comma-separated rows and returns how many rows were not written,
// 0 also when there was nothing to do. Example of a merge: the local offset_time is 100, 60 of it
// were uploaded and the server answers 500. Then 40 are left over, and the row gets time 540,
// offset_time 40 and sync 0.
int VokMemStat::update(int kind, bool perKbase, const QString& text, bool insertOnly, const UploadedOffsets* uploaded,
                       const std::atomic<bool>* stop)
{
    const QString table = tableName(kind, perKbase);
    QStringList lines = text.split('\n');
    // A final line break leaves empty lines that would otherwise be counted as rows.
    while (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    if (table.isEmpty() || lines.size() < 2)
        return 0;
    const QStringList header = lines.first().split(',');
    const QVariantMap first = VokSqlUtil::data(lines.at(1), header);
    // The user of the first row stands for the whole text; the conditions below use it for every
    // line.
    const QString uid = first.value(QStringLiteral("uid")).toString();
    // Rows of a user that already has some are merged, never inserted
    // beside them: a second row of a period would count it twice.
    if (insertOnly && !hasRows(table, uid)) {
        // The server's rows are synced ones: unmarked, each would go up again
        // with the next sync.
        if (!header.contains(QStringLiteral("sync"))) {
            lines.first() += QStringLiteral(",sync");
            for (int i = 1; i < lines.size(); ++i)
                lines[i] += QStringLiteral(",1");
        }
        // Only the size of the result matters here, not its sign. With 11 lines, one of them the
        // header, and 8 rows written, 2 are reported as failed.
        const int written = qAbs(VokSqlUtil::rowsToInsertSql(table, lines, QSqlDatabase(), stop));
        return lines.size() - 1 - written;
    }
    // What the learner added since the upload (all of a row that was not
    // sent) stays local: the server's row plus those increments, still
    // unsynced, with the increments as the offsets for the next upload. A
    // row the reply does not answer keeps its values and its sync value,
    // so nothing is lost when a reply carries other rows.
    QHash<QString, VokStatValues> since;
    // Read before the loop, because the loop overwrites the offsets and sync values this depends
    // on.
    const QHash<QString, LocalRow> local = unsyncedRows(table, uid, perKbase);
    for (auto it = local.constBegin(); it != local.constEnd(); ++it) {
        VokStatValues added = it.value().offsets;
        // Without an upload to compare with, the iterator is a mere placeholder and the whole
        // offset stays as the increment.
        const auto sent = uploaded ? uploaded->constFind(it.key()) : UploadedOffsets::const_iterator();
        if (uploaded && sent != uploaded->constEnd()) {
            for (int c = 0; c < 5; ++c)
                addTo(added, c, -valueOf(sent.value(), c));
        }
        since.insert(it.key(), added);
    }
    int failed = 0;
    for (int i = 1; i < lines.size(); ++i) {
        if (stop && stop->load()) {
            qWarning() << "VokMemStat::update stopped at line" << i << "of" << lines.size() - 1;
            return failed + lines.size() - i;
        }
        QVariantMap row = VokSqlUtil::data(lines.at(i), header);
        // A line that does not fit the header is no row: writing it would
        // add a row of nothing but flags.
        if (row.isEmpty()) {
            ++failed;
            continue;
        }
        QString condition = QStringLiteral("uid = ? and ts0 = ?");
        QVariantList values{uid, row.value(QStringLiteral("ts0"))};
        if (perKbase) {
            condition += QLatin1String(" and kbiid = ?");
            values << row.value(QStringLiteral("kbiid")).toInt();
        }
        const QString key = rowKey(row.value(QStringLiteral("ts0")), row.value(QStringLiteral("kbiid")), perKbase);
        // A row without local increments gets zeros here and so takes the server's values as they
        // are.
        const VokStatValues added = since.value(key);
        for (int c = 0; c < 5; ++c) {
            const QString column = QLatin1String(ValueColumns[c]);
            row.insert(column, row.value(column).toString().toInt() + valueOf(added, c));
            row.insert(QStringLiteral("offset_") + column, valueOf(added, c));
        }
        // Marked as synced only if no increment is left; otherwise the next upload must carry the
        // remainder.
        row.insert(QStringLiteral("sync"), isZero(added) ? 1 : 0);
        // The local row is updated in place; its id stays the program's own.
        row.remove(QStringLiteral("id"));
        if (VokSqlUtil::updateRow(table, row, VokSqlCondition(condition, values)) < 0)
            ++failed;
    }
    if (failed)
        qWarning() << "VokMemStat::update errorNum = " << failed << ", total =" << lines.size();
    return failed;
}

// Seconds learned in the period containing the given time, over all kbases. A missing row and a
// failed query both give 0. Of little use for kind 0, whose ts0 is no period start; totalTime
// reads that row by user alone.
uint VokMemStat::periodTime(const QString& uid, int kind, uint time)
{
    const QString table = tableName(kind, false);
    QSqlDatabase db = VokDatabase::instance()->connection();
    if (table.isEmpty() || !db.isOpen())
        return 0;
    QSqlQuery* query =
        VokStatementCache::query(db, QStringLiteral("select time totaltime from %1 where uid = ? and ts0 = ? limit 0, 1")
                                         .arg(table));
    if (!query)
        return 0;
    query->addBindValue(uid);
    query->addBindValue(periodStart(kind, time));
    const uint result = query->exec() && query->next() ? query->value(0).toUInt() : 0;
    // Resets the shared statement for its next user; the value has been copied before.
    query->finish();
    return result;
}

uint VokMemStat::todayTime(const QString& uid)
{
    return periodTime(uid, 2, nowSecs());
}

uint VokMemStat::totalTime(const QString& uid)
{
    QSqlQuery query(VokDatabase::instance()->connection());
    query.prepare(QStringLiteral("select time from allmemstats where uid = ?"));
    query.addBindValue(uid);
    return query.exec() && query.next() ? query.value(0).toUInt() : 0;
}

uint VokMemStat::totalScore(const QString& uid)
{
    QSqlQuery query(VokDatabase::instance()->connection());
    query.prepare(QStringLiteral("select score from allmemstats where uid = ?"));
    query.addBindValue(uid);
    return query.exec() && query.next() ? query.value(0).toUInt() : 0;
}

// Returns the default values when the kbase has no row in that period or the query fails, so a
// caller cannot tell the two apart.
VokStatValues VokMemStat::kbaseStat(const QString& uid, int kind, uint time, int kbiid)
{
    VokStatValues values;
    const QString table = tableName(kind, true);
    if (table.isEmpty())
        return values;
    QSqlQuery query(VokDatabase::instance()->connection());
    query.prepare(QStringLiteral("select time, score, new, rvw, fin from %1 where uid = ? and kbiid = ? and ts0 = ?")
                      .arg(table));
    query.addBindValue(uid);
    query.addBindValue(kbiid);
    query.addBindValue(periodStart(kind, time));
    if (!query.exec() || !query.next())
        return values;
    values.time = query.value(0).toInt();
    values.score = query.value(1).toInt();
    values.newCount = query.value(2).toInt();
    values.rvw = query.value(3).toInt();
    values.fin = query.value(4).toInt();
    return values;
}

// Holds the list for one user at a time; asking for another replaces it. The lock covers the query
// as well, so an id that updateStatRecord adds meanwhile waits for the finished list and is not
// entered twice.
QVector<int> VokMemStat::kbaseIds(const QString& uid)
{
    QMutexLocker lock(&m_mutex);
    if (m_kbaseIdsLoaded && uid == m_kbaseUser)
        return m_kbaseIds;
    m_kbaseUser = uid;
    m_kbaseIds.clear();
    QSqlQuery query(VokDatabase::instance()->connection());
    query.prepare(QStringLiteral("select kbiid from allkbasememstats where uid = ?"));
    query.addBindValue(uid);
    // After a failed query the list stays marked as not loaded, and the next call tries again.
    m_kbaseIdsLoaded = query.exec();
    while (query.next()) {
        const int id = query.value(0).toInt();
        if (id > 0 && !m_kbaseIds.contains(id))
            m_kbaseIds << id;
    }
    return m_kbaseIds;
}

// Makes the next kbaseIds call read the table. Rows written by update do not pass through the
// cache, so kbases that arrive that way show up in a loaded list only after this.
void VokMemStat::forgetKbaseIds()
{
    QMutexLocker lock(&m_mutex);
    m_kbaseIdsLoaded = false;
    m_kbaseIds.clear();
}

double VokMemStat::readValues(const QString& uid, int* averageSeconds)
{
    const uint now = nowSecs();
    qint64 total = 0;
    uint today = 0;
    for (int i = 0; i < 7; ++i) {
        const uint day = periodTime(uid, 2, now - static_cast<uint>(i) * 86400);
        if (i == 0)
            today = day;
        total += day;
    }
    // Divides by 7 even if some days have no row, so idle days lower the average.
    const int average = static_cast<int>(total / 7);
    if (averageSeconds)
        *averageSeconds = average;
    const double a = 1.5 * std::sqrt(average / 3600.0) + 35.0;
    const double b = 2.0 * std::sqrt(today / 3600.0) + 35.0;
    return std::min(40.0, std::max(a, b));
}

// Appends one kbase's values to four parallel lists, one slot per period, and returns the start of
// slot 0, even if the query fails. Slots are counted by the length of times, so the lists must
// come in empty. Periods after the last row found are not filled up, so the lists may end before
// maxCount.
uint VokMemStat::monthStats(const QString& uid, int kbiid, int maxCount, int range, QVector<double>& newItems,
                            QVector<double>& reviews, QVector<double>& finished, QVector<double>& times)
{
    const uint now = nowSecs();
    int kind = 2;
    uint first = 0;
    uint step = 86400;
    QDate firstMonth;
    switch (range) {
    case 0:
        kind = 1;
        first = periodStart(1, now) - 86400;
        step = 3600;
        break;
    case 1:
    case 2:
        // Today is the last slot: going back 6 days covers 7 days, going back 30 covers 31.
        first = periodStart(2, now) - (range == 1 ? 6 : 30) * 86400;
        break;
    case 3:
        kind = 3;
        // 182 days are exactly 26 weeks, so the start stays on a Monday.
        first = periodStart(3, now) - 182 * 86400;
        step = 604800;
        break;
    default:
        kind = 4;
        // Months differ in length, so they are counted by calendar and step 0 marks this case.
        // Going back 11 months gives 12 slots with the current one, going back 24 gives 25.
        firstMonth = QDateTime::fromSecsSinceEpoch(periodStart(4, now), Qt::UTC).date().addMonths(range == 5 ? -24 : -11);
        first = static_cast<uint>(QDateTime(firstMonth, QTime(0, 0), Qt::UTC).toSecsSinceEpoch());
        step = 0;
        break;
    }
    QSqlQuery query(VokDatabase::instance()->connection());
    query.prepare(QStringLiteral("select ts0, time, new, rvw,fin from %1 where uid = ? and kbiid = ? and ts0 >= ? "
                                 "order by ts0")
                      .arg(tableName(kind, true)));
    query.addBindValue(uid);
    query.addBindValue(kbiid);
    query.addBindValue(first);
    if (!query.exec()) {
        logFailure("VokMemStat::monthStats", query);
        return first;
    }
    while (query.next() && times.size() < maxCount) {
        const uint ts0 = query.value(0).toUInt();
        int slot = 0;
        if (step > 0) {
            // Rows that do not lie on the chart's grid are skipped. The query returns no ts0
            // before first, so the unsigned difference cannot wrap.
            if ((ts0 - first) % step != 0)
                continue;
            slot = static_cast<int>((ts0 - first) / step);
        } else {
            const QDate date = QDateTime::fromSecsSinceEpoch(ts0, Qt::UTC).date();
            // From November to the following February: 12 + 2 - 11 = slot 3.
            slot = (date.year() - firstMonth.year()) * 12 + date.month() - firstMonth.month();
        }
        // Periods beyond the chart are not drawn.
        if (slot >= maxCount)
            break;
        // Periods without a row become zeros to keep later values in their place: with one slot
        // filled and the next row in slot 3, slots 1 and 2 are set to 0.
        while (times.size() < slot) {
            times << 0;
            newItems << 0;
            reviews << 0;
            finished << 0;
        }
        times << query.value(1).toDouble();
        newItems << query.value(2).toDouble();
        reviews << query.value(3).toDouble();
        finished << query.value(4).toDouble();
    }
    return first;
}
