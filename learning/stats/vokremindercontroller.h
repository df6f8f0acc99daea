#pragma once

#include <memory>

#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QVariant>
#include <QVector>
#include <QWaitCondition>

#include "vokreminderwork.h"
#include "voksingleton.h"

class QTimer;

// The thread that counts what the home page shows, away from the GUI
// thread: the day's tasks, the learning times and the per-rank counts of
// books and kbases. Widgets queue a book or kbase and ask for work by task
// bits; the answers come back as signals (queued to the GUI thread) whose
// payloads are a TASKMAP or a RANK_COUNT_MAP in a QVariant.
//
// Bits that arrive during a pass are merged into one further pass; a book or
// kbase queued twice before its pass is answered once. The thread sleeps on
// its wait condition between passes and ends when the program stops its
// workers.
//
// The day's tasks are counted again every five minutes, when the user's
// next review time after a count comes (the due counts never stay behind
// an item that fell due for long) and when the program comes back to the
// front. A count that comes because items fell due counts only those
// (VokReminderWork keeps the counts), and comes no sooner than
// DueSpacingMs after the last: items that fall due every second are
// counted in batches, not one pass each. The five-minute count is whole.
class VokReminderController : public QThread, public VokSingleton<VokReminderController>
{
    Q_OBJECT
    friend class VokSingleton<VokReminderController>;

public:
    enum TaskBit {
        TaskInfoBit = 1,
        LearnInfoBit = 2,
        KbaseRankCountsBit = 4,
        BookRankCountsBit = 8,
    };
    // The day's tasks are counted again every five minutes.
    static constexpr int TaskInfoIntervalMs = 300000;
    // How long after an item's review time its count comes: the count must
    // find it due, and the timer may fire a little early.
    static constexpr int DueMarginMs = 500;
    // The shortest wait for the count of items that fall due.
    static constexpr int DueSpacingMs = 30000;

    // destroyInstance() stops the thread and waits for it.
    static void registerMetaTypes();

    // What a pass computes; the data store's figures unless replaced before
    // the thread starts (tests).
    void setWork(std::unique_ptr<VokReminderWork> work);

    // Starts the five-minute timer and the thread, once; the program's worker
    // registry stops it at exit.
    void start();

    void addTask(int bits);
    void queueBookId(const QString& bookId);
    void queueKbaseId(int kbiid);
    // The running pass reports nothing more and the pending bits are
    // dropped; the next addTask() lifts it.
    void cancel();
    bool isIdle() const;
    // cancel(), then waits with events flowing until the running pass has
    // ended (logout, the main window going); false when it had not after
    // timeoutMs.
    bool cancelAndWait(int timeoutMs = 2000);
    // Ends the loop after the current task; the caller waits for the thread.
    void requestQuit();

public slots:
    void timeout();

signals:
    void taskInfoChanged(const QVariant& tasks, int notebookNew, int notebookDue);
    // In place of taskInfoChanged when the learning data cannot be read.
    void taskInfoUnknown();
    // Both times are -1 when the learning data cannot be read.
    void learnInfoChanged(int todaySeconds, int totalSeconds);
    void bookRankCounts(const QString& bookId, const QVariant& counts);
    void kbaseRankCounts(int kbiid, const QVariant& counts);

protected:
    void run() override;

private slots:
    void onApplicationStateChanged(Qt::ApplicationState state);
    // The five-minute count: every due item counted again.
    void countWhole();

private:
    // Arms the count of the tasks for when the review time next (server
    // seconds; 0: none) comes. GUI thread.
    void countTasksAt(uint next);
    VokReminderController();
    ~VokReminderController() override;

    // Blocks until there is a pass to run; false when the thread must end.
    bool waitForPass(int& bits);
    void runPass(int bits);
    bool isCancelled() const;
    void runKbaseRankCounts();
    void runTaskInfo();
    void runLearnInfo();
    void runBookRankCounts();

    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    int m_pending = 0;
    int m_further = 0;
    QList<QString> m_bookQueue;
    bool m_cancelled = false;
    QVector<int> m_kbaseQueue;
    bool m_quit = false;
    // The next task info counts every due item (the five-minute count).
    bool m_wholeCount = false;
    bool m_started = false;
    std::unique_ptr<VokReminderWork> m_work;
    // "taskTimer": the five-minute count.
    QTimer* m_timer = nullptr;
    // "dueTimer": fires when the next item falls due.
    QTimer* m_dueTimer = nullptr;
};
