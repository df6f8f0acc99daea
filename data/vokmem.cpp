#include "vokmem.h"

#include <functional>

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

#include "apppref.h"
#include "vokattachedbookpack.h"
#include "vokbooks.h"
#include "vokclock.h"
#include "vokdatabase.h"
#include "vokdatautils.h"
#include "vokkbases.h"
#include "vokkrecords.h"
#include "vokmemlearn.h"
#include "vokmemstat.h"
#include "vokrandom.h"
#include "vokrowwriter.h"
#include "vokschedules.h"
#include "voksqlutil.h"
#include "vokstatementcache.h"
#include "vokstatementrows.h"

namespace {
const char* const UploadHeader = "_id,uid,kbiid,krid,level,ts,df,bkid,krid1,bkid1,nrt,failed,memo";

void logFailure(const char* what, const QSqlQuery& query)
{
    qWarning() << what << query.lastQuery() << query.lastError();
}

void bindAll(QSqlQuery& query, const QVariantList& values)
{
    for (const QVariant& value : values)
        query.addBindValue(value);
}

QString currentUid()
{
    return AppPref::instance()->currentUserId();
}

// " where " or " and " behind a condition that may be empty.
QString joined(const QString& condition, const QString& part)
{
    return condition + (condition.trimmed().isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ")) + part;
}
} // namespace

QString VokMem::dueCondition()
{
    return QStringLiteral("Mem.nrt <= %1").arg(vokutils::serverNowSecs());
}

QString VokMem::levelCondition(int kbiid, int selector)
{
    switch (selector) {
    case -100:
        return QStringLiteral("1=1");
    case EveryItem:
        return QString();
    case -2:
        return QStringLiteral("Mem.level != %1 and Mem.level != %2 and Mem.df > %3")
            .arg(VokMemRecord::IgnoredLevel)
            .arg(VokMemRecord::TopLevel)
            .arg(3);
    case -101:
        // The join column itself: the join reads it from the mems index, no row.
        return QStringLiteral("Mem.krid is null");
    case -102:
        return QStringLiteral("Mem.level >= 0 and Mem.level <= %1").arg(VokMemRecord::TopLevel);
    case -103:
        return QStringLiteral("Mem.level > 0 and Mem.level <= %1").arg(VokMemRecord::TopLevel);
    default:
        break;
    }
    const QPair<int, int> range = VokKbases::instance()->levelRange(kbiid, selector);
    if (range.first == range.second)
        return QStringLiteral("Mem.level= %1").arg(range.first);
    if (range.first < range.second)
        return QStringLiteral("Mem.level>= %1 AND Mem.level<= %2").arg(range.first).arg(range.second);
    return QStringLiteral("(Mem.level> %1 OR Mem.level < %2)").arg(range.first).arg(range.second);
}

int VokMem::jitter(int interval)
{
    if (interval < 1)
        return interval;
    const int r = VokRandom::bounded(40);
    return interval + static_cast<int>((static_cast<qint64>(r) - 20) * interval / 100);
}

uint VokMem::nextReviewTime(int kbiid, int level, uint ts, int failures, bool stageFlag, int reviewPattern)
{
    if (failures == 0) {
        if (level < 0 || level > 14)
            return Never;
        VokKbases* kbases = VokKbases::instance();
        const int interval = reviewPattern < 0 ? kbases->reviewInterval(kbiid, level)
                                               : kbases->reviewInterval(kbiid, level, reviewPattern);
        return ts + static_cast<uint>(jitter(interval));
    }
    const uint now = vokutils::serverNowSecs();
    if (stageFlag || level == 0)
        return now;
    return now + static_cast<uint>(jitter(level < 7 ? 7200 : 86400));
}

int VokMem::nextDifficulty(int df, int failures)
{
    if (failures > 0)
        return df + failures / 3 + 1;
    if (df > 1)
        return qMax(1, 2 * df / 3);
    return df;
}

int VokMem::dueCount(int kbiid, int selector)
{
    QSqlDatabase db = VokDatabase::instance()->connection();
    if (!db.isOpen())
        return 0;
    const QString level = selector == -100 ? QString() : levelCondition(kbiid, selector) + " and ";
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select count(*) as count from mems as Mem  where %1 %2 and Mem.kbiid = ? and "
                                 "Mem.uid = ?")
                      .arg(level, dueCondition()));
    query.addBindValue(kbiid);
    query.addBindValue(currentUid());
    if (!query.exec()) {
        logFailure("VokMem::dueCount", query);
        return 0;
    }
    return query.next() ? query.value(0).toInt() : 0;
}

uint VokMem::nextDueTime(uint now)
{
    QSqlDatabase db = VokDatabase::instance()->connection();
    if (!db.isOpen())
        return 0;
    QSqlQuery* query = VokStatementCache::query(
        db, QStringLiteral("select min(Mem.nrt) from mems as Mem where Mem.uid = ? and Mem.nrt > ?"));
    if (!query)
        return 0;
    query->addBindValue(currentUid());
    query->addBindValue(now);
    if (!query->exec()) {
        logFailure("VokMem::nextDueTime", *query);
        return 0;
    }
    const uint next = query->next() && !query->value(0).isNull() ? query->value(0).toUInt() : 0;
    query->finish();
    return next;
}

QVector<int> VokMem::memIds(const VokSqlCondition& condition)
{
    QVector<int> ids;
    QSqlQuery query(VokDatabase::instance()->connection());
    query.prepare(QStringLiteral("select id from mems as Mem where %1").arg(condition.text()));
    bindAll(query, condition.values());
    if (!query.exec()) {
        logFailure("VokMem::memIds ", query);
        return ids;
    }
    while (query.next())
        ids << query.value(0).toInt();
    return ids;
}

QString VokMem::memIdsStatement(const QString& level, bool started)
{
    // The mem's own columns come along: the walk reads each row anyway.
    return QStringLiteral("select Mem.id, Mem.ts, Mem.rowid, %1 from mems as Mem %2")
        .arg(VokKrecords::memSelectList(), memIdsWalk(level, started));
}

QString VokMem::memIdsWalk(const QString& level, bool started)
{
    // Newest answer first, ties by row: mems_uid_kbiid_ts gives this order
    // as it stands, so the limit stops the walk after one page. The level
    // terms are kept out of the index choice: the level index would read
    // the whole kbase and sort it.
    QString filter = level;
    filter.replace(QLatin1String("Mem.level"), QLatin1String("+Mem.level"));
    return QStringLiteral("where Mem.uid = ? and Mem.kbiid = ? and %1%2 order by Mem.ts desc, Mem.rowid desc limit ?")
        .arg(filter, started ? QStringLiteral(" and (Mem.ts, Mem.rowid) < (?, ?)") : QString());
}

QString VokMem::oneMemStatement(const QString& level)
{
    // Only the id picks the row: the other terms are kept out of the index
    // choice, which could walk the user's mems of the kbase instead. The
    // level condition is one term under a unary plus, whose terms the
    // planner neither splits out nor matches to an index, whatever they
    // name and however they are written.
    return QStringLiteral("select 1 from mems as Mem where Mem.id = ? and +Mem.uid = ? and +Mem.kbiid = ?%1")
        .arg(level.trimmed().isEmpty() ? QString() : QStringLiteral(" and +(%1)").arg(level));
}

bool VokMem::listsMem(const QString& uid, int kbiid, int selector, int memId)
{
    QSqlDatabase db = VokDatabase::instance()->connection();
    QSqlQuery* query = VokStatementCache::query(db, oneMemStatement(levelCondition(kbiid, selector)));
    if (!query) {
        qWarning() << "VokMem::listsMem" << db.lastError();
        return false;
    }
    VokStatementRows rows(*query);
    if (!rows.exec({memId, uid, kbiid})) {
        qWarning() << "VokMem::listsMem" << rows.lastError();
        return false;
    }
    return rows.next();
}

int VokMem::memIdsPage(const QString& uid, int kbiid, int selector, VokListCursor& cursor, int limit, QVector<int>& ids,
                       QVector<VokMemRecord>* mems)
{
    if (cursor.done || limit < 1)
        return 0;
    QSqlDatabase db = VokDatabase::instance()->connection();
    QSqlQuery* query = VokStatementCache::query(db, memIdsStatement(levelCondition(kbiid, selector), cursor.started));
    if (!query) {
        qWarning() << "VokMem::memIdsPage" << db.lastError();
        return 0;
    }
    QVariantList values{uid, kbiid};
    if (cursor.started)
        values << cursor.key << cursor.row;
    values << limit;
    VokStatementRows rows(*query);
    if (!rows.exec(values)) {
        qWarning() << "VokMem::memIdsPage" << rows.lastError();
        return 0;
    }
    int added = 0;
    while (rows.next()) {
        ids << int(rows.integer(0));
        cursor.key = rows.integer(1);
        cursor.row = rows.integer(2);
        cursor.started = true;
        if (mems) {
            VokMemRecord mem;
            VokKrecords::readMem(rows, mem, 3);
            mems->append(mem);
        }
        ++added;
    }
    if (rows.failed()) {
        qWarning() << "VokMem::memIdsPage" << rows.lastError();
        // A failed read ends the list rather than asking again forever.
        cursor.done = true;
        return added;
    }
    cursor.done = added < limit;
    return added;
}

QMap<int, int> VokMem::kbaseLevelCount(const QString& uid, int kbiid)
{
    QMap<int, int> levels;
    QSqlDatabase db = VokDatabase::instance()->connection();
    QSqlQuery* query = VokStatementCache::query(
        db, QStringLiteral("SELECT `Mem`.`level`, count(`Mem`.`level`) as count FROM `mems` AS `Mem` WHERE "
                           "`Mem`.`uid` = ? AND `Mem`.`kbiid` = ? GROUP BY `Mem`.`level`"));
    if (!query)
        return levels;
    query->addBindValue(uid);
    query->addBindValue(kbiid);
    if (!query->exec()) {
        logFailure("VokMem::kbaseLevelCount", *query);
        return levels;
    }
    while (query->next())
        levels.insert(query->value(0).toInt(), query->value(1).toInt());
    query->finish();
    return levels;
}

int VokMem::difficultyLevelCountOfKbase(const QString& uid, int kbiid, int df)
{
    QSqlDatabase db = VokDatabase::instance()->connection();
    QSqlQuery* query = VokStatementCache::query(
        db, QStringLiteral("SELECT COUNT(*) FROM mems where uid = ? and df > ? and kbiid = ? and level != %1 and "
                           "level != %2")
                .arg(VokMemRecord::IgnoredLevel)
                .arg(VokMemRecord::TopLevel));
    if (!query)
        return 0;
    query->addBindValue(uid);
    query->addBindValue(df);
    query->addBindValue(kbiid);
    if (!query->exec()) {
        logFailure("VokMem::difficultyLevelCountOfKbase ", *query);
        return 0;
    }
    const int count = query->next() ? query->value(0).toInt() : 0;
    query->finish();
    return count;
}

QString VokMem::bookLevelsStatement(const QString& alias, const QString& where)
{
    // Levels and the difficult count in one pass over the book's items, each
    // probing the user's mem, both read from covering indexes. The book
    // comes first (CROSS JOIN keeps the order): walked from the mems, the
    // count would read every mem of the user, whatever the book.
    return QStringLiteral("SELECT Mem.level, count(Mem.level) as count, sum(Mem.df > 3 and Mem.level != %1 and "
                          "Mem.level != %2) as difficult FROM `%3`.`krecords` as krecords CROSS JOIN mems as Mem "
                          "on(krecords.ref_id = Mem.krid and Mem.uid = ?) %4 GROUP BY Mem.level "
                          "ORDER BY Mem.level DESC")
        .arg(VokMemRecord::IgnoredLevel)
        .arg(VokMemRecord::TopLevel)
        .arg(alias, where);
}

bool VokMem::bookLevelCount(QMap<int, int>& levels, const QString& bkid, int& difficult)
{
    difficult = 0;
    VokAttachedBookPack pack(VokKrecords::instance(), bkid);
    if (!pack.isAttached())
        return false;
    QSqlDatabase& db = pack.connection();
    const VokSqlCondition book = pack.bookCondition(false);
    QVariantList values{currentUid()};
    values += book.values();
    QSqlQuery* query = VokStatementCache::query(db, bookLevelsStatement(pack.alias(), book.text()));
    if (!query) {
        qWarning() << "VokMem::bookLevelCount" << db.lastError();
        return false;
    }
    bindAll(*query, values);
    if (!query->exec()) {
        logFailure("VokMem::bookLevelCount", *query);
        return false;
    }
    while (query->next()) {
        levels.insert(query->value(0).toInt(), query->value(1).toInt());
        difficult += query->value(2).toInt();
    }
    query->finish();
    return true;
}

void VokMem::kbaseStuding(QMap<int, QString>& kbases)
{
    const QString uid = currentUid();
    if (uid.isEmpty())
        return;
    QSqlQuery query(VokDatabase::instance()->connection());
    query.prepare(QStringLiteral("select distinct(kbiid) from mems where uid = ?"));
    query.addBindValue(uid);
    if (!query.exec()) {
        logFailure("VokMem::kbaseStuding ", query);
        return;
    }
    VokKbases* catalogue = VokKbases::instance();
    while (query.next()) {
        const int kbiid = query.value(0).toInt();
        if (kbiid > 0 && catalogue->contains(kbiid))
            kbases.insert(kbiid, catalogue->kbase(kbiid).name);
    }
}

QVector<int> VokMem::visibleKbaseIds() const
{
    QVector<int> ids;
    for (const QString& text : VokKbases::instance()->visibleKbaseIds()) {
        bool ok = false;
        const int id = text.trimmed().toInt(&ok);
        if (ok && id > 0)
            ids << id;
    }
    return ids;
}

bool VokMem::hasBookMems(const QString& bkid)
{
    VokAttachedBookPack pack(VokKrecords::instance(), bkid);
    if (!pack.isAttached())
        return false;
    const VokSqlCondition book = pack.bookCondition(false);
    const int kbiid = VokBooks::instance()->bookById(bkid).kbiid;
    QSqlQuery query(pack.connection());
    query.prepare(QStringLiteral("SELECT Mem.id %1 %2 limit 1")
                      .arg(pack.memJoin(false), joined(book.text(), levelCondition(kbiid, -103))));
    query.addBindValue(currentUid());
    bindAll(query, book.values());
    if (!query.exec()) {
        logFailure("VokMem::hasMems ", query);
        return false;
    }
    return query.next();
}

bool VokMem::hasMems(const QString& uid)
{
    if (AppPref::instance()->isSimplifiedApp())
        return hasBookMems(AppPref::instance()->currentBookId());
    const QVector<int> kbases = visibleKbaseIds();
    QVariantList values;
    for (int id : kbases)
        values << id;
    const VokSqlCondition in = VokSqlCondition::in(QStringLiteral("kbiid"), values);
    QSqlQuery query(VokDatabase::instance()->connection());
    query.prepare(QStringLiteral("select id from mems as mem where mem.uid = ? %1 limit 1")
                      .arg(kbases.isEmpty() ? QString() : " and " + in.text()));
    query.addBindValue(uid);
    if (!kbases.isEmpty())
        bindAll(query, in.values());
    if (!query.exec()) {
        logFailure("VokMem::hasMems ", query);
        return false;
    }
    return query.next();
}

bool VokMem::hasSyncedMems(const QString& uid)
{
    return lastSyncTime(QStringLiteral("mem_ts"), uid) != 0 || hasMems(uid);
}

VokMem::RankCounts VokMem::kbaseRankCounts(const QString& uid, int kbiid)
{
    VokKbases* kbases = VokKbases::instance();
    RankCounts counts;
    const QMap<int, QString> names = kbases->levelNames(kbiid);
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        counts.insert(it.key() == -100 ? -102 : it.key(), {0, it.value()});
    const QMap<int, int> levels = kbaseLevelCount(uid, kbiid);
    int total = 0;
    for (auto it = levels.constBegin(); it != levels.constEnd(); ++it) {
        counts[kbases->rankOfLevel(kbiid, it.key())].first += it.value();
        if (it.key() >= 0)
            total += it.value();
    }
    counts[-102].first = total;
    counts[-2].first = difficultyLevelCountOfKbase(uid, kbiid, 3);
    return counts;
}

VokMem::RankCounts VokMem::bookRankCounts(int kbiid, const QString& bkid)
{
    VokKbases* kbases = VokKbases::instance();
    RankCounts counts;
    const QMap<int, QString> names = kbases->levelNames(kbiid);
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        counts.insert(it.key(), {0, it.value()});
    if (!VokBooks::instance()->isBookUsable(bkid))
        return counts;
    QMap<int, int> levels;
    int difficult = 0;
    bookLevelCount(levels, bkid, difficult);
    int total = 0;
    for (auto it = levels.constBegin(); it != levels.constEnd(); ++it) {
        counts[kbases->rankOfLevel(kbiid, it.key())].first += it.value();
        total += it.value();
    }
    const int items = VokBooks::instance()->bookById(bkid).itemCount(false);
    counts[-100].first = items;
    counts[-101].first = qMax(0, items - total);
    counts[-2].first = difficult;
    return counts;
}

QVariantList VokMem::storedSchedules(const QString& uid)
{
    QVariantList schedules;
    QSqlQuery query(VokDatabase::instance()->connection());
    query.prepare(QStringLiteral("select kbiid, bkid, count, time from schedules where uid = ? and (count > 0 or "
                                 "time > 0) order by id"));
    query.addBindValue(uid);
    if (query.exec()) {
        while (query.next())
            schedules << QVariantMap{{"kbiid", query.value(0)}, {"bkid", query.value(1)},
                                     {"count", query.value(2)}, {"time", query.value(3)}};
    }
    return schedules;
}

QMap<int, VokMem::Task> VokMem::todayTasks(const QMap<int, int>& dueByKbase)
{
    QMap<int, Task> tasks;
    const QString uid = currentUid();
    const uint now = static_cast<uint>(VokClock::instance()->utcNow().toSecsSinceEpoch());
    VokKbases* kbases = VokKbases::instance();
    for (const VokSchedule& schedule : VokSchedules::instance()->schedules()) {
        if (!kbases->contains(schedule.kbiid))
            continue;
        const VokStatValues today = VokMemStat::instance()->kbaseStat(uid, 2, now, schedule.kbiid);
        Task task;
        task.newLeft = qMax(0, schedule.count - today.newCount);
        task.secondsLeft = qMax(0, static_cast<int>(schedule.time * 3600) - today.time);
        // A later plan of the same kbase replaces an earlier one.
        if (task.newLeft >= 1 || task.secondsLeft >= 1)
            tasks.insert(schedule.kbiid, task);
    }
    for (auto it = dueByKbase.constBegin(); it != dueByKbase.constEnd(); ++it) {
        if (it.value() > 0 && kbases->contains(it.key()))
            tasks[it.key()].due = it.value();
    }
    return tasks;
}

QMap<int, VokMem::Task> VokMem::todayTasks()
{
    QMap<int, int> due;
    dueByKbase(vokutils::serverNowSecs(), due);
    return todayTasks(due);
}

bool VokMem::dueByKbase(uint now, QMap<int, int>& due)
{
    due.clear();
    const QString uid = currentUid();
    QSqlDatabase db = VokDatabase::instance()->connection();
    if (uid.isEmpty() || !db.isOpen())
        return false;
    QSqlQuery* kbases = VokStatementCache::query(
        db, QStringLiteral("select distinct Mem.kbiid from mems as Mem where Mem.uid = ? and Mem.kbiid > 0"));
    if (!kbases)
        return false;
    kbases->addBindValue(uid);
    if (!kbases->exec()) {
        logFailure("VokMem::dueByKbase", *kbases);
        return false;
    }
    QVector<int> ids;
    while (kbases->next())
        ids << kbases->value(0).toInt();
    kbases->finish();
    // Each kbase's due items are one range of the (uid, kbiid, nrt) index.
    QSqlQuery* count = VokStatementCache::query(
        db, QStringLiteral("select count(*) from mems as Mem where Mem.uid = ? and Mem.kbiid = ? and Mem.nrt <= ?"));
    if (!count)
        return false;
    for (int kbiid : qAsConst(ids)) {
        count->addBindValue(uid);
        count->addBindValue(kbiid);
        count->addBindValue(now);
        if (!count->exec()) {
            logFailure("VokMem::dueByKbase", *count);
            due.clear();
            return false;
        }
        due.insert(kbiid, count->next() ? count->value(0).toInt() : 0);
        count->finish();
    }
    return true;
}

int VokMem::dueBetween(int kbiid, uint from, uint to)
{
    if (to <= from)
        return 0;
    QSqlDatabase db = VokDatabase::instance()->connection();
    if (!db.isOpen())
        return -1;
    QSqlQuery* count = VokStatementCache::query(
        db, QStringLiteral("select count(*) from mems as Mem where Mem.uid = ? and Mem.kbiid = ? and Mem.nrt > ? and "
                           "Mem.nrt <= ?"));
    if (!count)
        return -1;
    count->addBindValue(currentUid());
    count->addBindValue(kbiid);
    count->addBindValue(from);
    count->addBindValue(to);
    if (!count->exec()) {
        logFailure("VokMem::dueBetween", *count);
        return -1;
    }
    const int between = count->next() ? count->value(0).toInt() : -1;
    count->finish();
    return between;
}

int VokMem::reminderState()
{
    const QString uid = currentUid();
    QSqlQuery query(VokDatabase::instance()->connection());
    query.prepare(
        QStringLiteral("select Mem.id from mems as Mem where Mem.uid = ? and %1 limit 0, 1").arg(dueCondition()));
    query.addBindValue(uid);
    if (!query.exec()) {
        qWarning() << "VokMem::reminderState cannot read the mems:" << query.lastError().text();
        return ReminderUnknown;
    }
    if (query.next())
        return 1;
    if (!todayTasks().isEmpty())
        return 2;
    if (!VokMemStat::instance()->kbaseIds(uid).isEmpty())
        return -1;
    return 0;
}

bool VokMem::isReadable(const QString& uid)
{
    QSqlQuery query(VokDatabase::instance()->connection());
    query.prepare(QStringLiteral("select 1 from mems where uid = ? limit 1"));
    query.addBindValue(uid);
    return query.exec();
}

uint VokMem::lastSyncTime(const QString& column, const QString& uid)
{
    QSqlDatabase db = VokDatabase::instance()->connection();
    if (!db.isOpen() || !VokDatabase::instance()->isValidField(QStringLiteral("last_sync"), column, db))
        return 0;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select %1 from last_sync where uid = ?").arg(VokSqlUtil::quoted(column)));
    query.addBindValue(uid);
    return query.exec() && query.next() ? query.value(0).toUInt() : 0;
}

bool VokMem::updateLastCommitTime(const QString& uid, uint time, const QString& column)
{
    const QVariantMap row{{QStringLiteral("uid"), uid}, {column, time}};
    if (VokSqlUtil::updateRow(QStringLiteral("last_sync"), row, VokSqlCondition(QStringLiteral("uid = ?"), {uid})) < 0) {
        qWarning() << "VokMem::updateLastCommitTime update failed.";
        return false;
    }
    return true;
}

QVector<QPair<QString, QByteArray>> VokMem::unsyncedRowTexts(const QString& uid)
{
    QVector<QPair<QString, QByteArray>> rows;
    const QString header = QLatin1String(UploadHeader);
    QSqlQuery query(VokDatabase::instance()->connection());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("select %1 from mems where uid = ? and sync != 1").arg(header));
    query.addBindValue(uid);
    if (!query.exec()) {
        logFailure("VokMem::dataForSync ", query);
        return rows;
    }
    const int columns = header.count(',') + 1;
    const int kridColumn = header.split(',').indexOf(QStringLiteral("krid"));
    while (query.next()) {
        QByteArray text;
        for (int c = 0; c < columns; ++c) {
            QByteArray value = query.value(c).toByteArray();
            if (c == columns - 1)
                vokutils::escapeField(value);
            if (c > 0)
                text += ',';
            text += value;
        }
        rows.append({query.value(kridColumn).toString(), text});
    }
    return rows;
}

QByteArray VokMem::dataForSync(const QString& uid, UploadedRows* sent)
{
    QByteArray text;
    for (const auto& row : unsyncedRowTexts(uid)) {
        if (!text.isEmpty())
            text += ',';
        text += row.second;
        if (sent)
            sent->insert(row.first, row.second);
    }
    if (text.isEmpty())
        return QByteArray();
    // The server decodes the form: "+", "%" and "&" in a memo would
    // otherwise arrive changed or cut the body.
    return "&raw_mems_headers=" + QUrl::toPercentEncoding(QLatin1String(UploadHeader), ",") + "&raw_mems="
           + QUrl::toPercentEncoding(QString::fromUtf8(text), ",");
}

QSet<QString> VokMem::changedSinceUpload(const QString& uid, const UploadedRows& uploaded)
{
    QSet<QString> changed;
    for (const auto& row : unsyncedRowTexts(uid)) {
        const auto sent = uploaded.constFind(row.first);
        if (sent == uploaded.constEnd() || sent.value() != row.second)
            changed.insert(row.first);
    }
    return changed;
}

int VokMem::update(const QString& text, bool bulk, const UploadedRows* uploaded, const QString& owner,
                   const std::atomic<bool>* stop)
{
    const auto stopped = [stop] { return stop && stop->load(); };
    QStringList lines = text.split('\n');
    int written = 0;
    int errors = 0;
    if (lines.size() > 1) {
        const QString uid = owner.isEmpty() ? currentUid() : owner;
        const QStringList header = lines.first().split(',');
        const int kridColumn = header.indexOf(QStringLiteral("krid"));
        // A row the learner changed after it was sent stays as it is now,
        // unsynced, and goes up with the next sync; the server's copy would
        // take the newer answer back.
        const QSet<QString> keep = uploaded ? changedSinceUpload(uid, *uploaded) : QSet<QString>();
        if (!keep.isEmpty())
            qWarning() << "VokMem::update keeps" << keep.size() << "rows changed since the upload";
        const auto kept = [&](const QString& line) {
            if (keep.isEmpty())
                return false;
            const QStringList fields = line.split(',');
            return kridColumn >= 0 && fields.size() == header.size() && keep.contains(fields.at(kridColumn));
        };
        if (bulk) {
            // The server's rows are synced ones.
            const bool addSync = !header.contains(QStringLiteral("sync"));
            QStringList rows{addSync ? lines.first() + QStringLiteral(",sync") : lines.first()};
            QStringList replaced;
            for (int i = 1; i < lines.size(); ++i) {
                if (stopped())
                    break;
                const QString& line = lines.at(i);
                if (line.isEmpty() || kept(line))
                    continue;
                // A line that does not fit the header is no row.
                const QStringList fields = line.split(',');
                if (fields.size() != header.size()) {
                    ++errors;
                    continue;
                }
                rows << (addSync ? line + QStringLiteral(",1") : line);
                if (kridColumn >= 0)
                    replaced << fields.at(kridColumn);
            }
            // A local row the server answers (sent as it is now, or never
            // sent) makes way for the server's copy instead of lingering
            // beside it as an unsynced duplicate.
            if (!stopped())
                errors += removeLocalRows(uid, replaced);
            // Every row fits the header now: fewer written means failures.
            if (!stopped())
                written = qAbs(VokSqlUtil::rowsToInsertSql(QStringLiteral("mems"), rows, QSqlDatabase(), stop));
            errors += rows.size() - 1 - written;
        } else {
            written = mergeServerRows(lines, header, uid, kept, errors, stop);
        }
        if (stopped()) {
            qWarning() << "VokMem::update stopped after" << written << "of" << lines.size() - 1 << "lines";
            return -1;
        }
        qWarning() << "VokMem::update , total =" << lines.size();
        if (errors)
            qWarning() << "VokMem::update errorNum = " << errors << ", total =" << lines.size();
    }
    removeDuplicates();
    return errors ? -errors : written;
}

int VokMem::mergeServerRows(const QStringList& lines, const QStringList& header, const QString& uid,
                            const std::function<bool(const QString&)>& kept, int& errors, const std::atomic<bool>* stop)
{
    const QSqlDatabase db = VokDatabase::instance()->connection();
    // The columns of the header that mems has, each once (a repeated name
    // takes its last value). The local id is the program's own, and every
    // row the server answers is a synced one with no failures left over.
    VokDatabase* database = VokDatabase::instance();
    QStringList columns;
    QVector<int> fields;
    for (int i = 0; i < header.size(); ++i) {
        const QString& name = header.at(i);
        if (name == QLatin1String("id") || name == QLatin1String("sync") || name == QLatin1String("offset_failed")
            || !database->isValidField(QStringLiteral("mems"), name, db))
            continue;
        const int at = columns.indexOf(name);
        if (at >= 0) {
            fields[at] = i;
            continue;
        }
        columns << name;
        fields << i;
    }
    const int kridField = header.lastIndexOf(QStringLiteral("krid"));
    const int idField = header.lastIndexOf(QStringLiteral("_id"));
    const int memoColumn = columns.indexOf(QStringLiteral("memo"));
    // One writer for the whole reply: a day's sync merges hundreds of rows,
    // each matched by the user's item (by its server id when it names none),
    // then updated in place or added with the next local id. Most of them
    // are the learner's own rows sent a moment ago and come back as they
    // are: those only become synced, which rewrites no index.
    VokRowWriter writer(QStringLiteral("mems"), columns, db);
    writer.setFixed({QStringLiteral("sync"), QStringLiteral("offset_failed")}, {1, 0});
    writer.setSkipUnchanged(true);
    const QString byItem = QStringLiteral("uid = ? and krid = ?");
    int written = 0;
    for (int i = 1; i < lines.size(); ++i) {
        if (stop && stop->load()) {
            errors += lines.size() - i;
            break;
        }
        const QString& line = lines.at(i);
        // An empty line (the text's last) is no row.
        if (line.isEmpty() || kept(line))
            continue;
        const QStringList values = line.split(QLatin1Char(','));
        // A line that does not fit the header is no row either: it would
        // otherwise become a row of flags only.
        if (values.size() != header.size()) {
            ++errors;
            continue;
        }
        QVariantList row;
        row.reserve(columns.size());
        for (int c = 0; c < columns.size(); ++c) {
            // The memo travels with the field escapes, as it was sent.
            const QString& value = values.at(fields.at(c));
            row << (c == memoColumn ? vokutils::unescapeField(value) : value);
        }
        const QString krid = kridField >= 0 ? values.at(kridField) : QString();
        const int result = krid.isEmpty()
                               ? writer.write(row, VokSqlCondition(), idField >= 0 ? values.at(idField) : QString())
                               : writer.write(row, VokSqlCondition(byItem, {uid, krid}));
        if (result < 0)
            ++errors;
        else
            ++written;
    }
    return written;
}

int VokMem::removeLocalRows(const QString& uid, const QStringList& krids)
{
    if (krids.isEmpty())
        return 0;
    // In batches: a first sync replaces tens of thousands of rows.
    constexpr int KridsPerDelete = 500;
    const QSqlDatabase db = VokDatabase::instance()->connection();
    int errors = 0;
    for (int from = 0; from < krids.size(); from += KridsPerDelete) {
        QVariantList values;
        for (int i = from; i < qMin(krids.size(), from + KridsPerDelete); ++i)
            values << krids.at(i);
        const VokSqlCondition in = VokSqlCondition::in(QStringLiteral("krid"), values);
        QSqlQuery* query = VokStatementCache::query(db, "delete from mems where uid = ? and " + in.text());
        if (!query) {
            errors += values.size();
            continue;
        }
        query->addBindValue(uid);
        for (const QVariant& value : in.values())
            query->addBindValue(value);
        if (!query->exec()) {
            logFailure("VokMem::removeLocalRows ", *query);
            errors += values.size();
        }
    }
    return errors;
}

void VokMem::removeDuplicates()
{
    // Grouped and matched per user: another user's rows of the same item are
    // that user's own and stay. Of a group, the rows below its highest level
    // go, then every row but the one of the smallest id (a row without a
    // level is never below another). One walk of the item index, which holds
    // the user and the level, finds the groups; only their rows are read.
    static const char* const statement =
        "delete from mems where id in (select b.id from (select krid, uid, max(level) as level from mems group by "
        "krid, uid having count(1) > 1) d cross join mems b on b.krid = d.krid and b.uid = d.uid where b.level < "
        "d.level or b.id > (select min(c.id) from mems c where c.krid = d.krid and c.uid = d.uid and (c.level is "
        "null or c.level >= d.level)))";
    QSqlQuery query(VokDatabase::instance()->connection());
    if (!query.exec(QLatin1String(statement)))
        qWarning() << "VokMem::removeDuplicates" << query.lastError();
}

void VokMem::markVisitorData(const QString& uid)
{
    if (uid != AppPref::visitorUserId())
        return;
    // The settings store belongs to the application's thread.
    VokDatabase* database = VokDatabase::instance();
    QMetaObject::invokeMethod(database, [database] { database->setHasVisitorData(true); }, Qt::AutoConnection);
}

// ---- One item's learning result: VokMemLearn writes it ----

int VokMem::learn(const VokKrecord& item, VokLearnEntry& entry, bool fromSave, const QString& uid,
                  const QSqlDatabase& db, PageWrite* page)
{
    const int result = VokMemLearn::learn(item, entry, fromSave, uid, db, page);
    if (result >= 0)
        markVisitorData(uid);
    return result;
}

QVector<VokLearnEntry> VokMem::updateMemOfSubKrecord(const VokKrecord& item, int level, uint time, const QString& uid,
                                                     const QSqlDatabase& db, PageWrite* page)
{
    return VokMemLearn::updateMemOfSubKrecord(item, level, time, uid, db, page);
}

int VokMem::setLevel(const VokKrecord& item, int newLevel, int oldLevel)
{
    VokLearnEntry entry;
    entry.due = -1;
    entry.failCount = 0;
    entry.stage = 0;
    entry.oldLevel = oldLevel;
    entry.newLevel = newLevel;
    entry.kbiid = item.kbiid;
    entry.answeredAt = vokutils::serverNowSecs();
    // One transaction, as the writer thread's page: the write lock is taken
    // before the row is looked up, so a writer or sync busy on another
    // connection is waited for and its rows are seen; no second row for the
    // item and no local id taken twice. The row and its statistics stay or
    // go together.
    VokDatabase* database = VokDatabase::instance();
    if (!database->transaction()) {
        qWarning() << "VokMem::setLevel: no transaction";
        return StatementFailed;
    }
    int result = learn(item, entry, false, AppPref::instance()->currentUserId(), database->connection());
    if (result < 0 || !database->commit()) {
        database->rollback();
        // Kbase ids the rolled-back write added to the statistics are not
        // there after all.
        VokMemStat::instance()->forgetKbaseIds();
        return result < 0 ? result : StatementFailed;
    }
    // The book's new and due counts changed with the row, as after a page.
    VokKrecords::instance()->invalidateCounts(item.bkid);
    emit levelChanged(item.ref_id, newLevel);
    return result;
}
