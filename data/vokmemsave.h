#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <QWaitCondition>

#include <atomic>
#include <memory>

#include "vokkeptcopy.h"
#include "vokkrecord.h"
#include "voklearnentry.h"
#include "vokmemstat.h"
#include "voksingleton.h"

// The mems writer: the learning engine hands it each finished page (the
// items and the algorithm's entry for each), and it writes them on a thread
// of its own, while the event loop keeps running. The thread, its
// connection to each user's file and its prepared statements last as long
// as the writer; stop() (the worker registry's call at exit) ends it once
// the queue is written.
//
// A page handed over while the writer is busy is queued, never dropped. Each
// page is one transaction whose commit is checked: a page whose commit fails
// leaves the rows as they were, is reported through saveFailed() and stays
// queued to be written by the next save() or retry() (or the last attempt
// when the writer stops). A transaction that
// SQLite ends by itself (a full disk, an I/O error) is noticed at once: the
// rest of the page is not written statement by statement, and the whole
// page is tried again.
//
// A page is written into the file of the user who learned it, through a
// connection of its own to that file, whoever is signed in when it is
// written.
//
// Answers are not only saved at the end of a page: after each answer the
// item is kept at once (within moments) in the page's journal, a table of
// the user's file, as the page would write it if it ended then. The page's own write takes its rows
// out of the journal in the same transaction, so the journal never adds
// anything to a page that was written. A run that ended without writing its
// page (killed, a crash, a power cut) leaves the page in the journal, and
// recover() writes it, as the page it was at the last kept answer, when that
// user's file is opened again.
//
// A user's file found damaged is kept aside and a new one takes its place
// (VokDatabase). takeKeptCopy() then brings into the new file what the kept
// copy still holds that the server does not have: the pages in its journal
// (written as recover() writes them) and its mems not yet synced that read
// back whole, and the offsets of its statistics not yet synced (what the
// next sync uploads), each added once to the new file's rows. Pages this
// run has written already are not taken again from the kept journal; they
// are written again from memory instead, as the damage may have taken their
// rows (a row that holds the answer keeps it). Their statistics are added
// again only to the rows the kept copy could not give, and only for a page
// that went into the kept file and was not synced: a page is never counted
// twice, nor lost with a damaged statistics page.
//
// The new file names its kept copy from the moment it takes the damaged
// file's place (VokRenewalNote), and the transaction that brings the copy's
// rows takes the name out: the rows come over once, whatever ends a run
// (killed, a crash, a power cut) and whenever. recover() takes over every
// kept copy the user's file still names before it writes the journal's
// pages. An exit stops a take-over at its next row (the rows read or
// written so far are dropped, nothing is committed) and leaves it to the
// next start; the pages queued are still written.
class QThread;

class VokMemSave : public QObject, public VokSingleton<VokMemSave>
{
    Q_OBJECT
    friend class VokSingleton<VokMemSave>;
public:
    // The learning engine's call at the end of a page. pageId names the
    // page's journal (empty: none); uid is the user who learned the page
    // (empty: the signed-in user).
    static void saveItems(const QVector<VokKrecord>& items, const QVector<VokLearnEntry>& entries,
                          const QString& pageId = QString(), const QString& uid = QString());
    // Queues the answered entries (answer time set, new level -1 to 15) with
    // their items and starts the writer when it is idle.
    void save(const QVector<VokKrecord>& items, const QVector<VokLearnEntry>& entries,
              const QString& pageId = QString(), const QString& uid = QString());
    // The learning engine's call after each answer: the item's entry as the
    // page would be written now, kept in the journal of page pageId of user
    // uid under the item's index; a later call for the same index replaces
    // it, and an entry that save() would skip takes the index out.
    void keepAnswer(const QString& pageId, const QString& uid, int index, const VokKrecord& item,
                    const VokLearnEntry& entry);
    // Writes the pages that runs before this one left in the journal of the
    // user's file.
    void recover(const QString& uid);
    // The user's file was found damaged and kept as keptFile, and a new file
    // took its place: brings into the new file what the kept copy holds
    // that was not synced (see above).
    void takeKeptCopy(const QString& uid, const QString& keptFile);
    // Starts the writer for work that is still queued.
    void retry();
    // Pages handed over and not yet written.
    int pendingPages() const;
    // Nothing queued (pages, kept answers, recoveries) and nothing running.
    bool isIdle() const;
    // The writer is working through its queue (false when it waits for work,
    // or for a retry after a failed write).
    bool isBusy() const;
    // Waits up to timeoutMs for the writer to stop being busy; true when it
    // is not.
    bool waitUntilNotBusy(unsigned long timeoutMs);
    // Ends the thread once the queue is written; a task whose write failed
    // gets one last attempt. Any thread; does not wait.
    void stop();
    // stop(), then waits for the thread to end (the worker registry's call
    // at exit).
    void stopAndWait();
    // The writer's thread is running (it waits for work between pages).
    bool hasThread() const;
    // A page (or a recovered one) is being written, or queued for the
    // writer to take next. Keeping an answer does not count: it takes
    // moments and holds nobody up. Nor does a page whose write failed and
    // that waits for a retry: nothing is being written then.
    bool isWritingPages() const;

    // The journal table of a user's file.
    static QString journalTable() { return QStringLiteral("learn_journal"); }

signals:
    void levelChanged(const QString& krid, int level);
    // The writer stopped being busy: the queue is written, or a write failed
    // and waits for a retry.
    void drained();
    // A page (or kept answers) could not be committed; it stays queued.
    // storeFull: the user's file or its disk has no room left.
    void saveFailed(int pendingPages, bool storeFull);
    // What a kept copy held went into the user's new file (rows: the mems
    // taken over).
    void keptCopyTaken(const QString& uid, int rows);

private:
    enum class Kind { Page, Answers, Recovery, KeptCopy };
    struct Task
    {
        Kind kind = Kind::Page;
        QString uid;
        QString pageId;
        QVector<VokKrecord> items;
        QVector<VokLearnEntry> entries;
        // Answers: the item index of each entry.
        QVector<int> indexes;
        // Answers: the page of each entry.
        QStringList pages;
        // KeptCopy: the kept file.
        QString keptFile;
        // Page: written before, into a file since renewed (PageWrite::replay).
        bool replay = false;
        // Page: the statistics entries its write counted, kept with the mark
        // of the file it went into for a renewal of that file; a page
        // written again adds these (those the renewal lost) instead.
        QVector<VokLearnEntry> statEntries;
        QString fileMark;
    };
    // What a kept copy tells of the statistics of the pages this run wrote.
    struct KeptStats
    {
        // The rows it gave, synced or not (statRowKey()).
        QSet<QString> rows;
        // Items whose row it holds synced, with the answer time synced.
        QHash<QString, uint> syncedAt;
        // The mark of the file it is a copy of; empty when it cannot be read.
        QString fileMark;
    };
    using Changes = QVector<QPair<QString, int>>;

    VokMemSave();
    // Waits for a running writer first, and gives pages still queued one
    // last attempt.
    ~VokMemSave() override;
    void enqueue(const Task& task);
    // The thread's loop: takes tasks until stopped.
    void run();
    // The work at the head of the queue (answers of one user queued one
    // after another go as one batch) and how many tasks it takes; waits
    // while there is none (or a failed write waits for a retry) and the
    // writer is not stopping. False when the thread is to end.
    bool nextTask(Task& task, int& taken);
    // Lets a waiting writer go on, starting the thread the first time.
    void wake();
    // keptRows: the mems a kept copy gave (KeptCopy only).
    bool writeTask(const Task& task, Changes& changes, int& keptRows);
    // One transaction: the page's rows, and its journal rows taken out. A
    // page written again adds its statEntries to the rows statRows accepts.
    bool writePage(const QSqlDatabase& db, const Task& page, Changes& changes,
                   const VokMemStat::RowFilter& statRows = VokMemStat::RowFilter());
    bool writeAnswers(const QSqlDatabase& db, const Task& answers);
    bool recoverPages(const QSqlDatabase& db, const QString& uid, Changes& changes);
    // What a kept copy gives, read before the new file is locked.
    struct KeptRead
    {
        bool opened = false;
        QVector<QVariantList> journal;
        QVector<QVariantList> mems;
        QVector<VokKeptCopy::StatRow> stats;
        QString uploadId;
        // The copies the kept file itself was still to take over.
        QStringList keptCopies;
        KeptStats known;
    };
    // The pages this run wrote into the kept file, then the kept copy's
    // journal rows, unsynced mems and statistics, then copies the file
    // still names, then the journal's pages; rows: the mems taken over.
    bool takeOver(const QSqlDatabase& db, const Task& kept, Changes& changes, int& rows);
    // Every kept copy the user's file still names, taken over one by one;
    // rows: the mems taken over (unchanged when none is named).
    bool takeMarkedCopies(const QSqlDatabase& db, const QString& uid, Changes& changes, int& rows);
    // False when the exit stopped the read (m_stopRequested).
    bool readKept(const QString& keptFile, const QString& uid, KeptRead& read);
    // The kept copy's journal rows, unsynced mems and statistics in one
    // transaction, which also takes the copy's name out of the file: once
    // for each copy, whatever ends the run. Nothing when the file no longer
    // names the copy. rows: the mems taken over.
    bool bringKept(const QSqlDatabase& db, const QString& uid, const QString& keptFile, const KeptRead& read,
                   Changes& changes, int& rows);
    // The exit stopped a take-over: the file still names the copy, and the
    // next start takes it over. True (the task is done with for this run).
    bool deferTakeOver(const QString& keptFile);
    // A page committed into the file marked fileMark, with the statistics
    // entries it counted: kept for a renewal of its user's file.
    void rememberWritten(const Task& page, const QVector<VokLearnEntry>& statEntries, const QString& fileMark);
    // The pages of uid this run wrote, written again into db.
    bool replayWritten(const QSqlDatabase& db, const QString& uid, Changes& changes, const KeptStats& kept);

    QList<Task> m_tasks;
    // Pages of this run that kept answers: never recovered by this run.
    QSet<QString> m_livePages;
    // Pages this run has written (the writer's thread only): a kept copy's
    // journal rows of them are not taken again.
    QSet<QString> m_writtenPages;
    // The pages this run has written, oldest first, up to a bound of answers
    // (the writer's thread only). A page committed into a file that is then
    // found damaged may be lost with the file's damaged pages, and nothing
    // but this run has it when it was not synced yet: after the renewal it
    // is written again into the new file.
    QList<Task> m_writtenThisRun;
    int m_writtenAnswers = 0;
    // The exit asked the writer to stop: a take-over under way ends at its
    // next row and is left to the next start (pages are still written).
    std::atomic<bool> m_stopRequested{false};
    // The task under way was left to the next start (the writer's thread
    // only).
    bool m_deferred = false;
    // Set while the writer works through the queue; guarded with the queue.
    bool m_draining = false;
    // A write failed: the writer waits for a save() or retry().
    bool m_blocked = false;
    // stop() was called: the queue gets one last pass, then the thread ends.
    bool m_stopping = false;
    // The thread is started and has not decided to end.
    bool m_threadLive = false;
    mutable QMutex m_mutex;
    QWaitCondition m_work;
    QWaitCondition m_notBusy;
    std::unique_ptr<QThread> m_thread;
};
