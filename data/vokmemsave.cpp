#include "vokmemsave.h"

#include <algorithm>
#include <functional>
#include <utility>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include "apppref.h"
#include "vokdatabase.h"
#include "vokdatautils.h"
#include "vokkeptcopy.h"
#include "vokkrecords.h"
#include "vokmem.h"
#include "vokmemstat.h"
#include "vokrenewalnote.h"
#include "vokstorespace.h"
#include "vokusedbook.h"
#include "vokuserprefs.h"

namespace {
// A commit that fails is tried again a few times before the page waits for
// the next save: a short lock or a full disk may pass.
constexpr int CommitAttempts = 3;
constexpr unsigned long RetryPauseMs = 100;
// The answers of this run kept in memory for a renewal of the user's file:
// a day's learning and more, in a few megabytes.
constexpr int RememberedAnswers = 5000;

// One row per kept answer: the item fields the write of a result reads, and
// the algorithm's entry.
const char* const JournalSchema =
    "create table if not exists learn_journal (page text not null, item integer not null, uid text not null, "
    "kid text, ref_id text, kbiid integer, bkid text, answer text, mem_id integer, mem_krid text, "
    "due integer, failed integer, stage integer, seconds integer, old_level integer, new_level integer, "
    "entry_kbiid integer, answered_at integer, primary key (page, item))";
const char* const JournalColumns =
    "page, item, uid, kid, ref_id, kbiid, bkid, answer, mem_id, mem_krid, due, failed, stage, seconds, "
    "old_level, new_level, entry_kbiid, answered_at";
// Where page, item, uid, the new level and the answer time stand among them.
enum JournalColumn { JournalPage = 0, JournalItem = 1, JournalUid = 2, JournalNewLevel = 15, JournalAnsweredAt = 17 };
// The key in the user's prefs of the mark of the file's content. The first
// page written into a file makes it (a file made from the template, or
// renewed in place, has none), so each page of this run knows which file it
// went into: one that was since kept aside, or the new one.
const char* const FileMarkKey = "mems_file";

bool isWritten(const VokLearnEntry& entry)
{
    return entry.answeredAt != 0 && entry.newLevel >= VokMemRecord::IgnoredLevel
           && entry.newLevel <= VokMemRecord::TopLevel;
}

bool runQuery(QSqlQuery& query, const char* what)
{
    if (query.exec())
        return true;
    qWarning() << what << query.lastQuery() << ";" << query.lastError().text();
    return false;
}

bool hasJournal(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ?"));
    query.addBindValue(VokMemSave::journalTable());
    return runQuery(query, "VokMemSave::hasJournal") && query.next() && query.value(0).toInt() > 0;
}

// The mark of the file db has open, made when it has none; empty when it
// can be neither read nor made.
QString fileMark(const QSqlDatabase& db)
{
    QSqlQuery read(db);
    read.prepare(QStringLiteral("select val from prefs where key = ?"));
    read.addBindValue(QLatin1String(FileMarkKey));
    if (!runQuery(read, "VokMemSave::fileMark"))
        return QString();
    const QString found = read.next() ? read.value(0).toString() : QString();
    read.finish();
    if (!found.isEmpty())
        return found;
    const QString mark = vokutils::newObjectId();
    QSqlQuery write(db);
    write.prepare(QStringLiteral("insert or replace into prefs (key, val, sync) values (?, ?, 1)"));
    write.addBindValue(QLatin1String(FileMarkKey));
    write.addBindValue(mark);
    return runQuery(write, "VokMemSave::fileMark") ? mark : QString();
}

// One statistics row: kind, kbase (0: over all kbases) and period start (0
// for the totals), as VokMemStat::RowFilter names it.
QString statRowKey(int kind, int kbiid, uint period)
{
    return QStringLiteral("%1|%2|%3").arg(kind).arg(kbiid).arg(period);
}

// The kept copy holds one of the page's items synced at its answer or a
// later one: the sync that took it uploaded the page's statistics too.
bool syncedBefore(const QVector<VokKrecord>& items, const QVector<VokLearnEntry>& entries,
                  const QHash<QString, uint>& syncedAt)
{
    for (int i = 0; i < items.size() && i < entries.size(); ++i) {
        const VokKrecord& item = items.at(i);
        const auto synced = syncedAt.constFind(item.mem.krid.isEmpty() ? item.ref_id : item.mem.krid);
        if (synced != syncedAt.constEnd() && synced.value() >= entries.at(i).answeredAt)
            return true;
    }
    return false;
}

bool ensureJournal(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.prepare(QLatin1String(JournalSchema));
    return runQuery(query, "VokMemSave::ensureJournal");
}

QVariantList journalValues(const QString& page, int index, const QString& uid, const VokKrecord& item,
                           const VokLearnEntry& entry)
{
    return {page,        index,          uid,         item._id,       item.ref_id,    item.kbiid,
            item.bkid,   item.answer,    item.mem.id, item.mem.krid,  entry.due,      entry.failCount,
            entry.stage, entry.seconds,  entry.oldLevel, entry.newLevel, entry.kbiid, entry.answeredAt};
}

void readJournalRow(const QSqlQuery& query, VokKrecord& item, VokLearnEntry& entry)
{
    item._id = query.value(3).toString();
    item.ref_id = query.value(4).toString();
    item.kbiid = query.value(5).toInt();
    item.bkid = query.value(6).toString();
    item.answer = query.value(7).toString();
    item.mem.id = query.value(8).toInt();
    item.mem.krid = query.value(9).toString();
    entry.due = query.value(10).toInt();
    entry.failCount = query.value(11).toInt();
    entry.stage = query.value(12).toInt();
    entry.seconds = query.value(13).toInt();
    entry.oldLevel = query.value(14).toInt();
    entry.newLevel = query.value(15).toInt();
    entry.kbiid = query.value(16).toInt();
    entry.answeredAt = query.value(17).toUInt();
}
// A file renewed again and again before its rows came over names at most
// this many kept copies in a row.
constexpr int MaxKeptCopies = 16;

// The kept copies the user's file still names, oldest name first.
QStringList keptCopyNames(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select val from prefs where substr(key, 1, ?) = ? order by key"));
    query.addBindValue(VokRenewalNote::keptCopyPrefix().size());
    query.addBindValue(VokRenewalNote::keptCopyPrefix());
    QStringList names;
    if (!runQuery(query, "VokMemSave::keptCopyNames"))
        return names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

bool isKeptCopyNamed(const QSqlDatabase& db, const QString& key, bool* named)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select count(*) from prefs where key = ?"));
    query.addBindValue(key);
    if (!runQuery(query, "VokMemSave::takeOver") || !query.next())
        return false;
    *named = query.value(0).toInt() > 0;
    return true;
}

bool forgetKeptCopy(const QSqlDatabase& db, const QString& key)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("delete from prefs where key = ?"));
    query.addBindValue(key);
    return runQuery(query, "VokMemSave::takeOver");
}

// A name read from a kept copy: a file beside the user's file, nothing else.
bool isKeptCopyName(const QString& name)
{
    return !name.isEmpty() && name.size() <= 255 && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

bool nameKeptCopies(const QSqlDatabase& db, const QStringList& names)
{
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("insert or ignore into prefs (key, val, sync) values (?, ?, 1)"));
    for (const QString& name : names) {
        if (!isKeptCopyName(name))
            continue;
        insert.addBindValue(VokRenewalNote::keptCopyKey(name));
        insert.addBindValue(name);
        if (!runQuery(insert, "VokMemSave::takeOver"))
            return false;
    }
    return true;
}

bool insertJournal(const QSqlDatabase& db, const QVector<QVariantList>& rows)
{
    // An answer the new file's journal holds already is the later one.
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("insert or ignore into %1 (%2) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                  "?, ?, ?, ?, ?)")
                       .arg(VokMemSave::journalTable(), QLatin1String(JournalColumns)));
    for (const QVariantList& row : rows) {
        for (const QVariant& value : row)
            insert.addBindValue(value);
        if (!runQuery(insert, "VokMemSave::takeOver"))
            return false;
    }
    return true;
}

// The writer's thread: runs the writer's loop, and can be started again
// after it ended (work handed over after stop()).
class WriterThread : public QThread
{
public:
    explicit WriterThread(std::function<void()> loop) : m_loop(std::move(loop)) {}

protected:
    void run() override { m_loop(); }

private:
    std::function<void()> m_loop;
};
} // namespace

VokMemSave::VokMemSave()
    : m_thread(new WriterThread([this] { run(); }))
{
    m_thread->setObjectName(QStringLiteral("mems writer"));
    // Pages cross threads in queued signals.
    VokKrecord::registerMetaTypes();
}

VokMemSave::~VokMemSave()
{
    // Work whose commit failed gets one last attempt before the writer goes:
    // after this nothing would write it (kept answers stay in the journal).
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_stopRequested = true;
    }
    wake();
    m_thread->wait();
    const int left = pendingPages();
    if (left > 0)
        qWarning() << "VokMemSave::~VokMemSave: pages not written:" << left;
}

void VokMemSave::saveItems(const QVector<VokKrecord>& items, const QVector<VokLearnEntry>& entries,
                           const QString& pageId, const QString& uid)
{
    instance()->save(items, entries, pageId, uid);
}

void VokMemSave::save(const QVector<VokKrecord>& items, const QVector<VokLearnEntry>& entries, const QString& pageId,
                      const QString& uid)
{
    Task page;
    page.kind = Kind::Page;
    page.uid = uid.isEmpty() ? AppPref::instance()->currentUserId() : uid;
    page.pageId = pageId;
    const int count = qMin(items.size(), entries.size());
    for (int i = 0; i < count; ++i) {
        if (!isWritten(entries.at(i)))
            continue;
        page.items << items.at(i);
        page.entries << entries.at(i);
    }
    // A page without answers has nothing in the journal either.
    if (!page.items.isEmpty())
        enqueue(page);
}

void VokMemSave::keepAnswer(const QString& pageId, const QString& uid, int index, const VokKrecord& item,
                            const VokLearnEntry& entry)
{
    if (pageId.isEmpty() || uid.isEmpty())
        return;
    Task answers;
    answers.kind = Kind::Answers;
    answers.uid = uid;
    answers.items << item;
    answers.entries << entry;
    answers.indexes << index;
    answers.pages << pageId;
    {
        QMutexLocker lock(&m_mutex);
        m_livePages.insert(pageId);
    }
    enqueue(answers);
}

void VokMemSave::recover(const QString& uid)
{
    if (uid.isEmpty())
        return;
    Task recovery;
    recovery.kind = Kind::Recovery;
    recovery.uid = uid;
    enqueue(recovery);
}

void VokMemSave::takeKeptCopy(const QString& uid, const QString& keptFile)
{
    if (uid.isEmpty() || keptFile.isEmpty())
        return;
    Task kept;
    kept.kind = Kind::KeptCopy;
    kept.uid = uid;
    kept.keptFile = keptFile;
    enqueue(kept);
}

void VokMemSave::enqueue(const Task& task)
{
    {
        QMutexLocker lock(&m_mutex);
        m_tasks << task;
        // New work retries what failed before it, in queue order.
        m_blocked = false;
    }
    wake();
}

void VokMemSave::retry()
{
    {
        QMutexLocker lock(&m_mutex);
        m_blocked = false;
    }
    wake();
}

void VokMemSave::stop()
{
    QMutexLocker lock(&m_mutex);
    m_stopping = true;
    m_stopRequested = true;
    m_work.wakeAll();
}

void VokMemSave::stopAndWait()
{
    stop();
    m_thread->wait();
}

bool VokMemSave::hasThread() const
{
    return m_thread->isRunning();
}

int VokMemSave::pendingPages() const
{
    QMutexLocker lock(&m_mutex);
    int pages = 0;
    for (const Task& task : m_tasks)
        pages += task.kind == Kind::Page ? 1 : 0;
    return pages;
}

bool VokMemSave::isWritingPages() const
{
    QMutexLocker lock(&m_mutex);
    if (m_blocked && !m_draining)
        return false;
    for (const Task& task : m_tasks) {
        if (task.kind != Kind::Answers)
            return true;
    }
    return false;
}

bool VokMemSave::isIdle() const
{
    QMutexLocker lock(&m_mutex);
    return m_tasks.isEmpty() && !m_draining;
}

bool VokMemSave::isBusy() const
{
    QMutexLocker lock(&m_mutex);
    return m_draining || (!m_tasks.isEmpty() && !m_blocked);
}

bool VokMemSave::waitUntilNotBusy(unsigned long timeoutMs)
{
    QMutexLocker lock(&m_mutex);
    if (m_draining || (!m_tasks.isEmpty() && !m_blocked))
        m_notBusy.wait(&m_mutex, timeoutMs);
    return !(m_draining || (!m_tasks.isEmpty() && !m_blocked));
}

void VokMemSave::wake()
{
    bool startThread = false;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_threadLive && !m_tasks.isEmpty()) {
            m_threadLive = true;
            startThread = true;
        }
        m_work.wakeAll();
    }
    if (!startThread)
        return;
    // A writer that has just ended (stopped) may still be leaving run():
    // start() would then do nothing, so let it finish first (it is past its
    // last statement).
    m_thread->wait();
    m_thread->start(QThread::InheritPriority);
}

bool VokMemSave::nextTask(Task& task, int& taken)
{
    QMutexLocker lock(&m_mutex);
    for (;;) {
        // A failed write waits for a retry, except for the last pass when
        // the writer stops.
        if (!m_tasks.isEmpty() && (!m_blocked || m_stopping))
            break;
        if (m_draining) {
            m_draining = false;
            m_notBusy.wakeAll();
            lock.unlock();
            emit drained();
            lock.relock();
            continue;
        }
        if (m_stopping) {
            m_threadLive = false;
            return false;
        }
        m_work.wait(&m_mutex);
    }
    m_draining = true;
    task = m_tasks.first();
    taken = 1;
    // Answers kept one after another for one user go in one transaction.
    while (task.kind == Kind::Answers && taken < m_tasks.size()) {
        const Task& next = m_tasks.at(taken);
        if (next.kind != Kind::Answers || next.uid != task.uid)
            break;
        task.items += next.items;
        task.entries += next.entries;
        task.indexes += next.indexes;
        task.pages += next.pages;
        ++taken;
    }
    return true;
}

void VokMemSave::run()
{
    Task task;
    int taken = 0;
    while (nextTask(task, taken)) {
        Changes changes;
        bool written = false;
        int keptRows = -1;
        for (int attempt = 0; attempt < CommitAttempts && !written; ++attempt) {
            if (attempt > 0)
                QThread::msleep(RetryPauseMs);
            changes.clear();
            keptRows = -1;
            written = writeTask(task, changes, keptRows);
        }
        int pending = 0;
        bool ending = false;
        {
            QMutexLocker lock(&m_mutex);
            if (written) {
                for (int i = 0; i < taken; ++i)
                    m_tasks.removeFirst();
            }
            for (const Task& left : qAsConst(m_tasks))
                pending += left.kind == Kind::Page ? 1 : 0;
            if (!written) {
                // Nothing after a failed task is written before it.
                m_blocked = true;
                m_draining = false;
                m_notBusy.wakeAll();
                ending = m_stopping;
                if (ending)
                    m_threadLive = false;
            }
        }
        if (!written) {
            // Whether the user can mend it by making room, asked on the
            // connection that failed.
            emit saveFailed(pending, VokStoreSpace::isFull(VokDatabase::instance()->userFileConnection(task.uid)));
            emit drained();
            if (ending)
                return;
            continue;
        }
        if (keptRows >= 0)
            emit keptCopyTaken(task.uid, keptRows);
        // The lists on screen show the signed-in user's levels.
        if (task.uid != AppPref::instance()->currentUserId())
            continue;
        for (const auto& change : qAsConst(changes))
            emit levelChanged(change.first, change.second);
    }
}

bool VokMemSave::writeTask(const Task& task, Changes& changes, int& keptRows)
{
    // The user's own file, whoever is signed in now: a page can reach no
    // other file.
    const QSqlDatabase db = VokDatabase::instance()->userFileConnection(task.uid);
    if (!db.isOpen()) {
        qWarning() << "VokMemSave::run: no file of user" << task.uid;
        return false;
    }
    m_deferred = false;
    switch (task.kind) {
    case Kind::Answers:
        return writeAnswers(db, task);
    case Kind::Recovery:
        // Kept copies a renewal left for this file first (the run that
        // renewed it ended before they came over), then the journal.
        return takeMarkedCopies(db, task.uid, changes, keptRows) && (m_deferred || recoverPages(db, task.uid, changes));
    case Kind::KeptCopy:
        return takeOver(db, task, changes, keptRows);
    case Kind::Page:
        break;
    }
    return writePage(db, task, changes);
}

bool VokMemSave::writePage(const QSqlDatabase& db, const Task& page, Changes& changes,
                           const VokMemStat::RowFilter& statRows)
{
    VokDatabase* database = VokDatabase::instance();
    if (!database->transaction(db)) {
        qWarning() << "VokMemSave::run: no transaction";
        return false;
    }
    VokMem* mem = VokMem::instance();
    // The review pattern (the page's user's, whoever is signed in now) and
    // the next local id are read once for the page, and its statistics rows
    // are written once each, after its items.
    VokMem::PageWrite write(VokUserPrefs::reviewPattern(page.uid, db));
    write.replay = page.replay;
    QStringList newBooks;
    QStringList touchedBooks;
    // SQLite may end the transaction by itself (a full disk, an I/O error);
    // the rest must then not commit statement by statement. It may as well
    // undo only the statement and keep the transaction: the page is then not
    // committed either, as it would go without that item's answer and take
    // its kept copy along.
    bool lost = false;
    for (int i = 0; i < page.items.size() && !lost; ++i) {
        const VokKrecord& item = page.items.at(i);
        VokLearnEntry entry = page.entries.at(i);
        const int result = mem->learn(item, entry, true, page.uid, db, &write);
        lost = result == VokMem::StatementFailed || !VokDatabase::inTransaction(db);
        if (result >= 0 && entry.newLevel != entry.oldLevel)
            changes << qMakePair(item.ref_id, entry.newLevel);
        if (result >= 0 && !item.bkid.isEmpty() && !touchedBooks.contains(item.bkid))
            touchedBooks << item.bkid;
        if (result == VokMem::Inserted && !item.bkid.isEmpty() && !newBooks.contains(item.bkid))
            newBooks << item.bkid;
    }
    // A page written again counted its items when it was first written: it
    // adds what it is given of those counts (see replayWritten()).
    const QVector<VokLearnEntry>& statEntries = page.replay ? page.statEntries : write.statEntries;
    if (!lost && !statEntries.isEmpty()) {
        // A statistics row that cannot be written does not cost the page its
        // answers (as before, when each item wrote its own).
        if (!VokMemStat::instance()->addLearnResults(statEntries, page.uid, db, statRows))
            qWarning() << "VokMemSave::writePage: statistics not all written";
        lost = !VokDatabase::inTransaction(db);
    }
    for (int i = 0; i < newBooks.size() && !lost; ++i) {
        VokUsedBook::markUsed(page.uid, newBooks.at(i), 0, db);
        lost = !VokDatabase::inTransaction(db);
    }
    // The page's kept answers go with the page: a page is written once.
    bool journalCleared = true;
    if (!lost && !page.pageId.isEmpty()) {
        journalCleared = ensureJournal(db);
        QSqlQuery clear(db);
        clear.prepare(QStringLiteral("delete from %1 where page = ?").arg(journalTable()));
        clear.addBindValue(page.pageId);
        journalCleared = journalCleared && runQuery(clear, "VokMemSave::writePage");
    }
    // Read in the page's transaction: the file the page lands in, should
    // this file be renewed later.
    QString mark;
    if (!lost && !page.replay) {
        mark = fileMark(db);
        lost = !VokDatabase::inTransaction(db);
    }
    const bool committed = !lost && journalCleared && database->commit(db);
    if (committed && !page.pageId.isEmpty())
        m_writtenPages.insert(page.pageId);
    if (committed && !page.replay)
        rememberWritten(page, write.statEntries, mark);
    if (!committed) {
        qWarning() << "VokMemSave::run: not committed; the page stays queued"
                   << (lost ? "(an item could not be written)" : "");
        database->rollback(db);
        // Kbase ids the rolled-back page added to the statistics are not
        // there after all.
        VokMemStat::instance()->forgetKbaseIds();
    }
    // Any written row changes the book's new and due counts.
    for (const QString& bkid : qAsConst(touchedBooks))
        VokKrecords::instance()->invalidateCounts(bkid);
    return committed;
}

bool VokMemSave::writeAnswers(const QSqlDatabase& db, const Task& answers)
{
    VokDatabase* database = VokDatabase::instance();
    if (!database->transaction(db)) {
        qWarning() << "VokMemSave::writeAnswers: no transaction";
        return false;
    }
    bool ok = ensureJournal(db);
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("insert or replace into %1 (%2) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                  "?, ?, ?, ?)")
                       .arg(journalTable(), QLatin1String(JournalColumns)));
    QSqlQuery remove(db);
    remove.prepare(QStringLiteral("delete from %1 where page = ? and item = ?").arg(journalTable()));
    for (int i = 0; i < answers.items.size() && ok; ++i) {
        // An item the page would no longer write (a failed item skipped)
        // leaves the journal.
        if (!isWritten(answers.entries.at(i))) {
            remove.addBindValue(answers.pages.at(i));
            remove.addBindValue(answers.indexes.at(i));
            ok = runQuery(remove, "VokMemSave::writeAnswers");
            continue;
        }
        const QVariantList values = journalValues(answers.pages.at(i), answers.indexes.at(i), answers.uid,
                                                  answers.items.at(i), answers.entries.at(i));
        for (const QVariant& value : values)
            insert.addBindValue(value);
        ok = runQuery(insert, "VokMemSave::writeAnswers");
    }
    if (ok && VokDatabase::inTransaction(db) && database->commit(db))
        return true;
    database->rollback(db);
    return false;
}

bool VokMemSave::recoverPages(const QSqlDatabase& db, const QString& uid, Changes& changes)
{
    if (!hasJournal(db))
        return true;
    // Rows of another user came with a copy of that user's file; that file
    // keeps its own.
    QSqlQuery foreign(db);
    foreign.prepare(QStringLiteral("delete from %1 where uid != ?").arg(journalTable()));
    foreign.addBindValue(uid);
    runQuery(foreign, "VokMemSave::recover");

    QSqlQuery pages(db);
    pages.prepare(QStringLiteral("select distinct page from %1 where uid = ?").arg(journalTable()));
    pages.addBindValue(uid);
    if (!runQuery(pages, "VokMemSave::recover"))
        return false;
    QStringList left;
    {
        QMutexLocker lock(&m_mutex);
        while (pages.next()) {
            const QString page = pages.value(0).toString();
            if (!m_livePages.contains(page))
                left << page;
        }
    }
    pages.finish();
    for (const QString& pageId : qAsConst(left)) {
        Task page;
        page.kind = Kind::Page;
        page.uid = uid;
        page.pageId = pageId;
        QSqlQuery rows(db);
        rows.prepare(QStringLiteral("select %1 from %2 where page = ? order by item")
                         .arg(QLatin1String(JournalColumns), journalTable()));
        rows.addBindValue(pageId);
        if (!runQuery(rows, "VokMemSave::recover"))
            return false;
        while (rows.next()) {
            VokKrecord item;
            VokLearnEntry entry;
            readJournalRow(rows, item, entry);
            page.items << item;
            page.entries << entry;
        }
        rows.finish();
        if (!writePage(db, page, changes))
            return false;
    }
    return true;
}

bool VokMemSave::takeOver(const QSqlDatabase& db, const Task& kept, Changes& changes, int& rows)
{
    const QString& uid = kept.uid;
    // Read before the new file is locked: a large kept copy takes a while.
    KeptRead read;
    if (!readKept(kept.keptFile, uid, read))
        return deferTakeOver(kept.keptFile);
    // What this run wrote into the damaged file goes in again first: its
    // rows hold answers at least as new as the kept copy's, which then keep
    // them, and its statistics count only where the kept copy's rows could
    // not be read.
    if (!replayWritten(db, uid, changes, read.known))
        return false;
    rows = 0;
    if (!bringKept(db, uid, kept.keptFile, read, changes, rows))
        return m_deferred;
    // The pages of the kept journal, as a later run would recover them.
    return takeMarkedCopies(db, uid, changes, rows) && recoverPages(db, uid, changes);
}

bool VokMemSave::takeMarkedCopies(const QSqlDatabase& db, const QString& uid, Changes& changes, int& rows)
{
    // Each copy taken removes its name and may name copies of its own (a
    // file renewed again before its take-over): a bound, not a loop for
    // ever on a name that cannot be removed.
    for (int round = 0; round < MaxKeptCopies; ++round) {
        const QStringList names = keptCopyNames(db);
        if (names.isEmpty())
            return true;
        const QString keptFile = QFileInfo(db.databaseName()).absoluteDir().filePath(names.first());
        KeptRead read;
        if (!readKept(keptFile, uid, read))
            return deferTakeOver(keptFile);
        int taken = 0;
        if (!bringKept(db, uid, keptFile, read, changes, taken))
            return m_deferred;
        rows = qMax(rows, 0) + taken;
    }
    return true;
}

bool VokMemSave::deferTakeOver(const QString& keptFile)
{
    // Only the exit stops a take-over; the file still names the copy, and
    // the next start takes it over.
    qWarning() << "VokMemSave: the take-over of" << keptFile << "is left to the next start";
    m_deferred = true;
    return true;
}

bool VokMemSave::readKept(const QString& keptFile, const QString& uid, KeptRead& read)
{
    VokKeptCopy copy(keptFile);
    copy.setStop(&m_stopRequested);
    read.opened = copy.isOpen();
    read.known.fileMark = copy.pref(QLatin1String(FileMarkKey));
    read.uploadId = copy.pref(VokMemStat::uploadIdKey());
    read.keptCopies = copy.prefsWithPrefix(VokRenewalNote::keptCopyPrefix());
    read.stats = copy.statRows(uid);
    for (const VokKeptCopy::StatRow& row : qAsConst(read.stats))
        read.known.rows.insert(statRowKey(row.kind, row.kbiid, row.kind == 0 ? 0 : row.ts0));
    read.mems = copy.unsyncedMems(uid, &read.known.syncedAt);
    read.journal =
        copy.rows(journalTable(), QString::fromLatin1(JournalColumns).split(QStringLiteral(", ")),
                  [this, &uid](const QVariantList& row) {
                      // A page written in this run (before the file was
                      // renewed, or into the new file since) is not taken
                      // again; nor is an answer that could not be right.
                      const QString page = row.at(JournalPage).toString();
                      const int level = row.at(JournalNewLevel).toInt();
                      return row.at(JournalUid).toString() == uid && !page.isEmpty() && !m_writtenPages.contains(page)
                             && row.at(JournalItem).toInt() >= 0 && row.at(JournalAnsweredAt).toLongLong() > 0
                             && level >= VokMemRecord::IgnoredLevel && level <= VokMemRecord::TopLevel;
                  });
    return !copy.wasStopped();
}

bool VokMemSave::bringKept(const QSqlDatabase& db, const QString& uid, const QString& keptFile, const KeptRead& read,
                           Changes& changes, int& rows)
{
    rows = 0;
    VokDatabase* database = VokDatabase::instance();
    if (!database->transaction(db)) {
        qWarning() << "VokMemSave::takeOver: no transaction";
        return false;
    }
    // The file names the copy until its rows are in: a copy it no longer
    // names was taken over already (or is not this file's to take).
    const QString key = VokRenewalNote::keptCopyKey(QFileInfo(keptFile).fileName());
    bool named = false;
    bool ok = isKeptCopyNamed(db, key, &named);
    if (ok && named && !read.opened)
        qWarning() << "VokMemSave::takeOver: the kept copy" << keptFile << "cannot be read; nothing to take";
    QVector<QPair<QString, int>> taken;
    int statRows = 0;
    if (ok && named) {
        ok = ensureJournal(db) && insertJournal(db, read.journal);
        ok = ok && VokKeptCopy::takeMems(db, uid, read.mems, &taken, &m_stopRequested);
        ok = ok && VokKeptCopy::takeStats(db, uid, read.stats, read.uploadId, &statRows);
        // Copies the kept copy was still to take over are this file's now.
        ok = ok && nameKeptCopies(db, read.keptCopies) && forgetKeptCopy(db, key);
    }
    if (!ok || !VokDatabase::inTransaction(db) || !database->commit(db)) {
        database->rollback(db);
        // Kbase ids the rolled-back rows added to the statistics are not
        // there after all.
        VokMemStat::instance()->forgetKbaseIds();
        if (m_stopRequested.load())
            deferTakeOver(keptFile);
        return false;
    }
    if (!named)
        return true;
    qWarning() << "VokMemSave::takeOver:" << read.journal.size() << "kept answers," << taken.size()
               << "unsynced mems and" << statRows << "unsynced statistics rows";
    changes += taken;
    rows = taken.size();
    // Every book's new and due counts may have changed.
    VokKrecords::instance()->invalidateCounts(QString());
    return true;
}

void VokMemSave::rememberWritten(const Task& page, const QVector<VokLearnEntry>& statEntries, const QString& fileMark)
{
    Task written = page;
    written.statEntries = statEntries;
    written.fileMark = fileMark;
    m_writtenThisRun << written;
    m_writtenAnswers += page.items.size();
    while (m_writtenAnswers > RememberedAnswers && m_writtenThisRun.size() > 1)
        m_writtenAnswers -= m_writtenThisRun.takeFirst().items.size();
}

bool VokMemSave::replayWritten(const QSqlDatabase& db, const QString& uid, Changes& changes, const KeptStats& kept)
{
    const auto ofUser = [&uid](const Task& written) { return written.uid == uid; };
    if (std::none_of(m_writtenThisRun.cbegin(), m_writtenThisRun.cend(), ofUser))
        return true;
    const QString newMark = fileMark(db);
    // The rows the kept copy gave hold the pages' counts already.
    const VokMemStat::RowFilter lostRows = [&kept](int kind, int kbiid, uint period) {
        return !kept.rows.contains(statRowKey(kind, kbiid, period));
    };
    for (int i = 0; i < m_writtenThisRun.size(); ++i) {
        const Task& written = m_writtenThisRun.at(i);
        if (!ofUser(written))
            continue;
        // A page that went into the new file counted there. One that went
        // into the kept file counts again where the damage took its rows,
        // unless a sync took its counts to the server. Without the kept
        // copy's mark, every page but the new file's went into it.
        const bool inKept = kept.fileMark.isEmpty() ? written.fileMark != newMark : written.fileMark == kept.fileMark;
        Task page = written;
        // The journal of the page went with its first write.
        page.pageId.clear();
        page.replay = true;
        if (!inKept || syncedBefore(written.items, written.entries, kept.syncedAt))
            page.statEntries.clear();
        if (!writePage(db, page, changes, lostRows))
            return false;
        // Its counts are in the new file now, as the next renewal's kept
        // copy will hold them; a task tried again does not add them twice.
        if (inKept)
            m_writtenThisRun[i].fileMark = newMark;
    }
    return true;
}
