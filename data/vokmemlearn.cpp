#include "vokmemlearn.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "apppref.h"
#include "vokbooks.h"
#include "vokdatabase.h"
#include "vokdatautils.h"
#include "vokkbases.h"
#include "vokmem.h"
#include "vokmemstat.h"
#include "voksqlutil.h"
#include "vokstatementcache.h"
#include "voksubkrecord.h"
#include "vokuserprefs.h"

namespace {
struct MemRow
{
    int id = 0;
    int df = 0;
    int level = 0;
    uint ts = 0;
    uint nrt = 0;
};

enum class Lookup { Found, Missing, Failed };

QSqlQuery* prepared(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery* query = VokStatementCache::query(db, sql);
    if (!query)
        qWarning() << "VokMem::learn " << sql << db.lastError();
    return query;
}

bool run(QSqlQuery* query, const QVariantList& values, const char* what)
{
    if (!query)
        return false;
    for (const QVariant& value : values)
        query->addBindValue(value);
    if (query->exec())
        return true;
    qWarning() << what << query->lastQuery() << ";" << query->lastError();
    return false;
}

Lookup readRow(const QSqlDatabase& db, const QString& sql, const QVariantList& values, MemRow& row)
{
    QSqlQuery* query = prepared(db, sql);
    if (!run(query, values, "VokMem::learn "))
        return Lookup::Failed;
    const bool found = query->next();
    if (found) {
        row.id = query->value(0).toInt();
        row.df = query->value(1).toInt();
        row.level = query->value(2).toInt();
        row.ts = query->value(3).toUInt();
        row.nrt = query->value(4).toUInt();
    }
    query->finish();
    return found ? Lookup::Found : Lookup::Missing;
}

// The item's row: by its mem id when it has one, else by user and content
// id. The mem id was read from the file as it was when the item loaded: it
// counts only while it still names this user's row of this item. An id that
// no longer does (the row was removed as a duplicate, or the file was
// renewed and the id now names a row made since for another item) falls
// back to the content id, so no second row is made and no other item's row
// takes the answer.
Lookup findRow(const QSqlDatabase& db, const VokKrecord& item, const QString& uid, MemRow& row)
{
    const QString krid = item.mem.krid.isEmpty() ? item.ref_id : item.mem.krid;
    if (item.mem.id > 0) {
        const Lookup byId =
            readRow(db, QStringLiteral("select id, df, level, ts, nrt from mems where id = ? and uid = ? and krid = ?"),
                    {item.mem.id, uid, krid}, row);
        if (byId != Lookup::Missing)
            return byId;
    }
    return readRow(db, QStringLiteral("select id, df, level, ts, nrt from mems where uid = ? and krid = ?"),
                   {uid, krid}, row);
}
} // namespace

int VokMemLearn::learn(const VokKrecord& item, VokLearnEntry& entry, bool fromSave, const QString& uid,
                       const QSqlDatabase& db, VokMem::PageWrite* page)
{
    if (!db.isOpen())
        return VokMem::StatementFailed;
    MemRow row;
    const Lookup lookup = findRow(db, item, uid, row);
    int result = VokMem::StatementFailed;
    if (lookup == Lookup::Found) {
        if (entry.oldLevel != row.level)
            entry.oldLevel = row.level;
        const uint answered = entry.answeredAt;
        const bool early = entry.failCount == 0 && entry.due != -1 && row.nrt > answered;
        // The row holds a later answer, or a clean early look at an easy
        // item, or a page written again finds its own answer there: nothing
        // is recorded.
        if (answered < row.ts || (early && row.df <= 3) || (page && page->replay && answered == row.ts))
            return VokMem::NotWritten;
        result = updateMem(db, item, entry, row.id, row.df, early ? row.level : entry.newLevel, early ? row.nrt : 0,
                           page ? page->reviewPattern : VokUserPrefs::reviewPattern(uid, db));
    } else if (lookup == Lookup::Missing) {
        result = insertMem(db, item, entry, uid, page);
    }
    if (result < 0)
        return result;
    if (fromSave) {
        QVector<VokLearnEntry> entries = updateMemOfSubKrecord(item, entry.newLevel, entry.answeredAt, uid, db, page);
        entries << entry;
        if (page)
            page->statEntries += entries;
        else
            VokMemStat::instance()->addLearnResults(entries, uid, db);
    } else if (!VokMemStat::instance()->kbaseIds(uid).contains(entry.kbiid)) {
        VokMemStat::instance()->addLearnResults({entry}, uid, db);
    }
    return result;
}

int VokMemLearn::updateMem(const QSqlDatabase& db, const VokKrecord& item, VokLearnEntry& entry, int id, int df,
                           int level, uint earlyNrt, int reviewPattern)
{
    const int failures = entry.failCount;
    entry.newLevel = level;
    // A level the user set himself keeps the difficulty.
    const int newDf = entry.due == -1 ? df : VokMem::nextDifficulty(df, failures);
    const uint nrt = earlyNrt != 0 ? earlyNrt
                                   : VokMem::nextReviewTime(item.kbiid, level, entry.answeredAt, failures,
                                                            entry.stage == -1, reviewPattern);
    QString sets = QStringLiteral("ts = ?, level = ?, df = ?, nrt = ?, sync = 0");
    QVariantList values{entry.answeredAt, level, newDf, nrt};
    // A dictionary item keeps the place it was first learned through.
    if (!VokBooks::isDictionaryBook(item.bkid)) {
        sets += QLatin1String(", krid1 = ?, bkid1 = ?");
        values << item._id << item.bkid;
    }
    if (failures > 0) {
        sets += QLatin1String(", failed = failed + ?, offset_failed = offset_failed + ?");
        values << failures << failures;
    }
    values << id;
    return run(prepared(db, QStringLiteral("update mems set %1 where id = ?").arg(sets)), values, "VokMem::learn ")
               ? VokMem::Updated
               : VokMem::StatementFailed;
}

int VokMemLearn::nextLocalId(const QSqlDatabase& db, VokMem::PageWrite* page)
{
    if (!page)
        return VokSqlUtil::lastId(QStringLiteral("mems"), db);
    // Read inside the page's transaction, which holds the write lock: no
    // other connection takes an id until the page commits.
    if (page->nextId == 0)
        page->nextId = VokSqlUtil::lastId(QStringLiteral("mems"), db);
    return page->nextId++;
}

int VokMemLearn::insertMem(const QSqlDatabase& db, const VokKrecord& item, VokLearnEntry& entry, const QString& uid,
                           VokMem::PageWrite* page)
{
    const int failures = entry.failCount;
    const uint nrt = VokMem::nextReviewTime(item.kbiid, entry.newLevel, entry.answeredAt, failures, entry.stage == -1,
                                            page ? page->reviewPattern : VokUserPrefs::reviewPattern(uid, db));
    const int df = failures > 0 ? failures / 3 + 1 : 0;
    const QVariantList values{nextLocalId(db, page),
                              vokutils::newObjectId(),
                              entry.answeredAt,
                              uid,
                              item.ref_id,
                              item.kbiid,
                              entry.newLevel,
                              df,
                              item._id,
                              item.bkid,
                              item.bkid,
                              nrt,
                              failures,
                              failures};
    const QString sql = QStringLiteral(
        "insert into `mems` (id, _id, ts, uid, krid, kbiid, level, df, memo, krid1, bkid, bkid1, nrt, failed, "
        "offset_failed, sync) values(?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, 0)");
    return run(prepared(db, sql), values, "VokMem::learn ") ? VokMem::Inserted : VokMem::StatementFailed;
}

QVector<VokLearnEntry> VokMemLearn::updateMemOfSubKrecord(const VokKrecord& item, int level, uint time,
                                                          const QString& uid, const QSqlDatabase& db,
                                                          VokMem::PageWrite* page)
{
    QVector<VokLearnEntry> written;
    if (level == -1)
        return written;
    VokSubKrecord* words = VokSubKrecord::instance();
    const VokBook dictionary = words->referenceBook(item.kbiid);
    if (dictionary.kbiid == 0)
        return written;
    // Rows made by one call get consecutive ids; a page counts on from its
    // own next id.
    VokMem::PageWrite own(page ? page->reviewPattern : VokUserPrefs::reviewPattern(uid, db));
    VokMem::PageWrite* ids = page ? page : &own;
    for (const QString& krid : words->subRefIds(item)) {
        QSqlQuery* select = prepared(db, QStringLiteral("select id, level,kbiid from mems where uid = ? and krid = ?"));
        if (!run(select, {uid, krid}, "VokMem::updateMemOfSubKrecord "))
            continue;
        const bool found = select->next();
        const int id = found ? select->value(0).toInt() : 0;
        const int rowLevel = found ? select->value(1).toInt() : 0;
        const int rowKbiid = found ? select->value(2).toInt() : 0;
        select->finish();
        bool ok = false;
        if (found) {
            // Words at or above the sentence's level, and ignored words, stay.
            if (rowLevel >= level || rowLevel == -1)
                continue;
            ok = run(prepared(db, QStringLiteral("update mems set ts = ?, level = ?, nrt = ?, sync=0 where id = ?")),
                     {time, level, VokMem::nextReviewTime(rowKbiid, level, time, 0, false, ids->reviewPattern), id},
                     "VokMem::updateMemOfSubKrecord ");
        } else {
            const int nextId = nextLocalId(db, ids);
            const uint nrt = level >= 0 && level <= 14
                                 ? time + static_cast<uint>(VokMem::jitter(VokKbases::instance()->reviewInterval(
                                       dictionary.kbiid, level, ids->reviewPattern)))
                                 : VokMem::Never;
            ok = run(prepared(db, QStringLiteral(
                         "insert into `mems` (id, _id, ts, uid, krid, kbiid, level, df, memo, krid1, bkid, bkid1, "
                         "nrt, sync) values(?, ?, ?, ?, ?, ?, ?, 0, '', ?, ?, ?, ?, 0)")),
                     {nextId, vokutils::newObjectId(), time, uid, krid, dictionary.kbiid, level, krid, dictionary._id,
                      dictionary._id, nrt},
                     "VokMem::updateMemOfSubKrecord ");
        }
        if (!ok)
            continue;
        VokLearnEntry entry;
        entry.oldLevel = rowLevel;
        entry.newLevel = level;
        entry.kbiid = dictionary.kbiid;
        entry.answeredAt = time;
        written << entry;
    }
    return written;
}
