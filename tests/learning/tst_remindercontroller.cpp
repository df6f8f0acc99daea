/*
 * Checks how the reminder thread groups requests into passes, answers them, drops them on a cancel
 * and ends on a stop. A test queues ids and adds task bits, the fake work logs every call it gets,
 * and the checks compare that log and the emitted signals once the controller is idle. Two
 * semaphores freeze the work inside one chosen call: holdOn() comes first, then the request,
 * waitUntilHeld() and release(). Each test begins with a new controller that is not running, so
 * requests can be made before or after start().
 */
#include <memory>

#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "vokremindercontroller.h"
#include "vokworkerregistry.h"
#include "voktest.h"

namespace {

// Work that records what each pass asked for and can hold one kind of task
// until the test lets it go.
class FakeWork : public VokReminderWork
{
public:
    QStringList calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    // The next task whose record starts with prefix waits for release().
    void holdOn(const QString& prefix)
    {
        QMutexLocker lock(&m_mutex);
        m_hold = prefix;
    }
    // Gives up with false after five seconds, so a call that never comes fails the test instead of
    // hanging it.
    bool waitUntilHeld() { return m_held.tryAcquire(1, 5000); }
    // A release with nothing held is not lost: the permit stays in the semaphore and lets the next
    // held call straight through.
    void release() { m_release.release(); }

    TaskInfo taskInfo() override
    {
        record("task");
        TaskInfo info;
        // The numbers all differ, so a field filled from the wrong place shows up:
        // answersArriveOnTheGuiThread() expects due 4 and notebookNew 5.
        info.tasks.insert(3, VokMem::Task{2, 60, 4});
        info.notebookNew = 5;
        info.notebookDue = 6;
        return info;
    }
    void forgetCounts() override { record("forget"); }
    QPair<int, int> learnInfo() override
    {
        record("learn");
        return {30, 4000};
    }
    bool bookRankCounts(const QString& bookId, VokRankCountMap& counts) override
    {
        record("book:" + bookId);
        counts.insert(-100, {12, "All"});
        // The counts are filled in even for "gone"; only the false result tells the controller to
        // drop that answer.
        return bookId != QLatin1String("gone");
    }
    VokRankCountMap kbaseRankCounts(int kbiid) override
    {
        record(QStringLiteral("kbase:%1").arg(kbiid));
        return VokRankCountMap{{-102, {7, "All"}}};
    }

private:
    void record(const QString& call)
    {
        bool hold = false;
        {
            // The lock covers the log and the hold text but not the wait below. Waiting with it
            // held would block a test that calls calls() or holdOn() meanwhile.
            QMutexLocker lock(&m_mutex);
            m_calls << call;
            // The test for empty is needed because every string starts with an empty one. The
            // prefix is cleared once it matches, so with b1 and b2 queued and "book:" held, only
            // b1 waits.
            hold = !m_hold.isEmpty() && call.startsWith(m_hold);
            if (hold)
                m_hold.clear();
        }
        if (hold) {
            // The test is told before this thread goes to sleep. The other way round,
            // waitUntilHeld() would run out, as nobody would have called release() yet.
            m_held.release();
            m_release.acquire();
        }
    }

    // Mutable so that the const calls() can lock it. It guards m_calls and m_hold, which the test
    // and the reminder thread both use; the semaphores need no lock.
    mutable QMutex m_mutex;
    QStringList m_calls;
    QString m_hold;
    QSemaphore m_held;
    QSemaphore m_release;
};

// Global because a Qt message handler is a plain function and cannot carry a pointer to the test.
QStringList g_warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << message;
}

} // namespace

// The reminder thread with its work replaced: how task bits become passes,
// how queued ids are answered, cancelling and stopping.
class TestReminderController : public QObject
{
    Q_OBJECT

    FakeWork* m_work = nullptr;

    // Asked for anew on each use: fresh() and cleanup() destroy the controller, so a kept pointer
    // would dangle.
    VokReminderController* controller() { return VokReminderController::instance(); }
    bool waitIdle()
    {
        // qWaitFor() runs the event loop between its looks, so timers and queued signals of the
        // GUI thread go on meanwhile.
        return QTest::qWaitFor([this] { return controller()->isIdle(); }, 5000);
    }
    // The controller with fake work, not started yet.
    void fresh()
    {
        VokReminderController::destroyInstance();
        VokWorkerRegistry::destroyInstance();
        auto work = std::make_unique<FakeWork>();
        // Taken before the move, which leaves the unique_ptr empty. The controller owns the work
        // from then on, so this pointer must not be used after the controller is gone.
        m_work = work.get();
        controller()->setWork(std::move(work));
    }

private slots:
    void init() { fresh(); }
    void cleanup()
    {
        // A failed check leaves the test early, perhaps with the work still held. This release
        // lets the thread go on, so that destroying the controller does not wait for a held call.
        if (m_work)
            m_work->release();
        VokReminderController::destroyInstance();
        VokWorkerRegistry::destroyInstance();
        m_work = nullptr;
    }

    void bitsDuringAPassMakeOneFurtherPass()
    {
        controller()->start();
        // Set before the request; otherwise the thread could pass the call before the hold is in
        // place.
        m_work->holdOn("book:");
        controller()->queueBookId("b1");
        controller()->addTask(VokReminderController::BookRankCountsBit);
        QVERIFY(m_work->waitUntilHeld());
        QVERIFY(!controller()->isIdle());
        controller()->addTask(VokReminderController::TaskInfoBit);
        // The bit is already set, so asking again adds nothing: the log ends with one "task", not
        // two.
        controller()->addTask(VokReminderController::TaskInfoBit);
        m_work->release();
        QVERIFY(waitIdle());
        QCOMPARE(m_work->calls(), (QStringList{"book:b1", "task"}));
    }

    // The five-minute count counts every due item again; a count asked
    // for otherwise (an item fell due, a page asked) keeps them up.
    void theFiveMinuteCountIsWhole()
    {
        controller()->start();
        // Found by its object name, so renaming the timer in the controller breaks this lookup.
        auto* timer = controller()->findChild<QTimer*>(QStringLiteral("taskTimer"));
        QVERIFY(timer);
        QCOMPARE(timer->interval(), VokReminderController::TaskInfoIntervalMs);
        controller()->addTask(VokReminderController::TaskInfoBit);
        QVERIFY(waitIdle());
        // Once, now.
        timer->setSingleShot(true);
        timer->start(0);
        // Waits for the log and not for idleness: until the timer fires the controller is still
        // idle, and waitIdle() would return too early. The three entries are task, forget, task.
        QTRY_COMPARE(m_work->calls().size(), 3);
        QVERIFY(waitIdle());
        // Called directly, it adds a "task" without a "forget" before it, so the forgetting
        // belongs to the timer's own firing.
        controller()->timeout();
        QVERIFY(waitIdle());
        QCOMPARE(m_work->calls(), (QStringList{"task", "forget", "task", "task"}));
    }

    void twoRequestsWhileIdleAreTwoPassesInTheirOrder()
    {
        // Pending first, further second: within one pass kbase counts would
        // come before the learning times.
        controller()->queueKbaseId(4);
        controller()->addTask(VokReminderController::LearnInfoBit);
        controller()->addTask(VokReminderController::KbaseRankCountsBit);
        // Waiting requests count as work even before start(), so waitIdle() below cannot succeed
        // before both passes have run.
        QVERIFY(!controller()->isIdle());
        controller()->start();
        QVERIFY(waitIdle());
        QCOMPARE(m_work->calls(), (QStringList{"learn", "kbase:4"}));
    }

    void aBookQueuedTwiceIsAnsweredOnce()
    {
        QSignalSpy books(controller(), &VokReminderController::bookRankCounts);
        QSignalSpy kbases(controller(), &VokReminderController::kbaseRankCounts);
        controller()->queueBookId("b1");
        controller()->queueBookId("b1");
        controller()->queueBookId("gone");
        controller()->queueKbaseId(2);
        controller()->queueKbaseId(2);
        controller()->queueKbaseId(0);
        controller()->start();
        controller()->addTask(VokReminderController::BookRankCountsBit | VokReminderController::KbaseRankCountsBit);
        QVERIFY(waitIdle());
        QTRY_COMPARE(books.count(), 1);
        QTRY_COMPARE(kbases.count(), 1);
        // Leaves time for a surplus signal to arrive; compared at once, the counts would miss it.
        QTest::qWait(50);
        // An unknown book and a kbase of 0 are dropped quietly.
        QCOMPARE(books.count(), 1);
        QCOMPARE(kbases.count(), 1);
        QCOMPARE(books.at(0).at(0).toString(), QString("b1"));
        // value<QVariant>() gives the map's variant whether or not the spy has wrapped the
        // argument once more.
        const QVariant counts = books.at(0).at(1).value<QVariant>();
        QCOMPARE(counts.userType(), qMetaTypeId<VokRankCountMap>());
        QCOMPARE(QMetaType::type("RANK_COUNT_MAP"), counts.userType());
        QCOMPARE(counts.value<VokRankCountMap>().value(-100).first, 12);
        QCOMPARE(kbases.at(0).at(1).value<QVariant>().value<VokRankCountMap>().value(-102).first, 7);
        // Kbases go first within a pass, although the books were queued first. Id 0 never reaches
        // the work, while "gone" does and is dropped on its false result.
        QCOMPARE(m_work->calls(), (QStringList{"kbase:2", "book:b1", "book:gone"}));
    }

    void answersArriveOnTheGuiThread()
    {
        QThread* receivedOn = nullptr;
        VokTaskMap tasks;
        int notebookNew = 0;
        // With this as the context object, a signal from the reminder thread is queued and the
        // lambda runs where the test object lives. Without it, the lambda would run on the
        // emitting thread.
        connect(controller(), &VokReminderController::taskInfoChanged, this,
                [&](const QVariant& map, int fresh, int) {
                    receivedOn = QThread::currentThread();
                    tasks = map.value<VokTaskMap>();
                    notebookNew = fresh;
                });
        QSignalSpy times(controller(), &VokReminderController::learnInfoChanged);
        controller()->start();
        controller()->addTask(VokReminderController::TaskInfoBit | VokReminderController::LearnInfoBit);
        QTRY_VERIFY(receivedOn);
        QCOMPARE(receivedOn, QCoreApplication::instance()->thread());
        QCOMPARE(QMetaType::type("TASKMAP"), qMetaTypeId<VokTaskMap>());
        QCOMPARE(tasks.value(3).due, 4);
        QCOMPARE(notebookNew, 5);
        QTRY_COMPARE(times.count(), 1);
        QCOMPARE(times.at(0).at(0).toInt(), 30);
        QCOMPARE(times.at(0).at(1).toInt(), 4000);
    }

    void cancelSilencesThePassUntilTheNextRequest()
    {
        QSignalSpy kbases(controller(), &VokReminderController::kbaseRankCounts);
        QSignalSpy books(controller(), &VokReminderController::bookRankCounts);
        QSignalSpy tasks(controller(), &VokReminderController::taskInfoChanged);
        QSignalSpy times(controller(), &VokReminderController::learnInfoChanged);
        controller()->start();
        m_work->holdOn("kbase:1");
        controller()->queueKbaseId(1);
        controller()->queueKbaseId(2);
        controller()->queueBookId("b1");
        controller()->addTask(VokReminderController::KbaseRankCountsBit | VokReminderController::TaskInfoBit
                              | VokReminderController::BookRankCountsBit);
        QVERIFY(m_work->waitUntilHeld());
        // Arrives during the pass, then the pass is cancelled: dropped too.
        controller()->addTask(VokReminderController::LearnInfoBit);
        controller()->cancel();
        m_work->release();
        QVERIFY(waitIdle());
        QTest::qWait(50);
        // The held kbase 1 is counted to its end after the cancel, yet its answer is dropped as
        // well.
        QCOMPARE(kbases.count() + books.count() + tasks.count() + times.count(), 0);
        // Kbase 2, the book and the task count were still to come in this pass; none of them is
        // begun.
        QCOMPARE(m_work->calls(), QStringList{"kbase:1"});
        // The next request is answered again.
        controller()->addTask(VokReminderController::LearnInfoBit);
        // Exactly one: the LearnInfoBit added before the cancel does not come back with this
        // request.
        QTRY_COMPARE(times.count(), 1);
    }

    void stoppingDuringAPassEndsTheThread()
    {
        QSignalSpy books(controller(), &VokReminderController::bookRankCounts);
        controller()->start();
        QCOMPARE(VokWorkerRegistry::instance()->count(), 1);
        m_work->holdOn("book:");
        controller()->queueBookId("b1");
        controller()->queueBookId("b2");
        controller()->addTask(VokReminderController::BookRankCountsBit);
        QVERIFY(m_work->waitUntilHeld());
        // Only messages from the stop and the destruction are to count, so earlier ones are
        // dropped.
        g_warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
        // The held task ends a little later, as a long count would.
        QTimer::singleShot(100, [this] { m_work->release(); });
        // The release above hangs on a timer of this thread, so it can only come if stopAll() lets
        // events run while it waits. A plain blocking wait would use up its 5000 ms with the work
        // still held.
        const bool stopped = VokWorkerRegistry::instance()->stopAll(5000);
        QVERIFY(!controller()->isRunning());
        // The held book was the last one counted.
        const QStringList calls = m_work->calls();
        // The work goes away with the controller, which is why the log was copied first. Null
        // keeps cleanup() from calling release() on it.
        m_work = nullptr;
        VokReminderController::destroyInstance();
        qInstallMessageHandler(previous);
        QVERIFY(stopped);
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join('\n')));
        QCOMPARE(calls, QStringList{"book:b1"});
        QTest::qWait(50);
        // Nothing of the stopped pass reaches the widgets.
        QCOMPARE(books.count(), 0);
    }
};

VOK_TEST_MAIN(TestReminderController)
#include "tst_remindercontroller.moc"
