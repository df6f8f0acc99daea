#include <atomic>

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>

#include "voktest.h"
#include "vokworkerregistry.h"

namespace {

// A worker in the shape of the program's own: it loops until its quit flag
// is raised, then hands a last result to the GUI thread and waits for it to
// be taken, as a writer does with its final signal.
class LoopingWorker : public QThread
{
    Q_OBJECT
public:
    std::atomic<bool> quit{false};
    bool handsOverAtEnd = true;

signals:
    void lastResult(int value);

protected:
    void run() override
    {
        while (!quit)
            msleep(5);
        if (handsOverAtEnd)
            emit lastResult(42);
    }
};

} // namespace

// Worker threads are asked to stop and waited for, newest first, with events
// flowing, before the program tears down what they use.
class TestWorkerRegistry : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void stopsThreadsThatHandResultsToTheGuiThread();
    void stopsNewestFirstAndOnlyOnce();
    void skipsThreadsAlreadyDestroyed();
    void givesUpOnAThreadThatDoesNotEnd();
    void oneLimitForAllTheWorkers();
    void aWorkerStartedWhileOthersAreWaitedForIsStoppedToo();
    void waitsForAWorkerWhoseThreadIsPrivate_data();
    void waitsForAWorkerWhoseThreadIsPrivate();
};

void TestWorkerRegistry::cleanup()
{
    VokWorkerRegistry::destroyInstance();
}

void TestWorkerRegistry::stopsThreadsThatHandResultsToTheGuiThread()
{
    LoopingWorker worker;
    int received = 0;
    // A blocking hand-over: the worker cannot end until the GUI thread takes
    // its result, so a plain wait would never return.
    connect(&worker, &LoopingWorker::lastResult, this, [&](int value) { received = value; },
            Qt::BlockingQueuedConnection);
    worker.start();
    VokWorkerRegistry::instance()->addThread(&worker, [&] { worker.quit = true; });

    QVERIFY(VokWorkerRegistry::instance()->stopAll(10000));
    QVERIFY(worker.isFinished());
    QCOMPARE(received, 42);
    QCOMPARE(VokWorkerRegistry::instance()->count(), 0);
}

void TestWorkerRegistry::stopsNewestFirstAndOnlyOnce()
{
    QStringList order;
    LoopingWorker worker;
    worker.handsOverAtEnd = false;
    worker.start();
    VokWorkerRegistry* registry = VokWorkerRegistry::instance();
    registry->addStopper([&] { order << "service"; });
    registry->addThread(&worker, [&] {
        order << "writer";
        worker.quit = true;
    });
    registry->addStopper([&] { order << "sync"; });

    QVERIFY(registry->stopAll());
    QCOMPARE(order, QStringList({"sync", "writer", "service"}));
    QVERIFY(registry->stopAll());
    QCOMPARE(order.size(), 3);
}

void TestWorkerRegistry::skipsThreadsAlreadyDestroyed()
{
    bool asked = false;
    auto* worker = new LoopingWorker;
    worker->handsOverAtEnd = false;
    worker->start();
    VokWorkerRegistry::instance()->addThread(worker, [&] { asked = true; });
    worker->quit = true;
    QVERIFY(worker->wait(5000));
    delete worker;
    QVERIFY(VokWorkerRegistry::instance()->stopAll());
    QVERIFY(!asked);
}

void TestWorkerRegistry::givesUpOnAThreadThatDoesNotEnd()
{
    LoopingWorker worker;
    worker.handsOverAtEnd = false;
    worker.start();
    // The stop call forgets to raise the flag.
    VokWorkerRegistry::instance()->addThread(&worker, [] {});
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("VokWorkerRegistry::stopAll"));
    QVERIFY(!VokWorkerRegistry::instance()->stopAll(200));
    QVERIFY(worker.isRunning());
    worker.quit = true;
    QVERIFY(worker.wait(5000));
}

// The exit's limit is for all its workers together: a limit for each let
// an exit with several hung workers outlast the wait of a start meanwhile,
// which then ended without a window.
void TestWorkerRegistry::oneLimitForAllTheWorkers()
{
    LoopingWorker workers[3];
    for (LoopingWorker& worker : workers) {
        worker.handsOverAtEnd = false;
        worker.start();
        // The stop call forgets to raise the flag.
        VokWorkerRegistry::instance()->addThread(&worker, [] {});
    }
    const auto end = qScopeGuard([&] {
        for (LoopingWorker& worker : workers) {
            worker.quit = true;
            worker.wait(5000);
        }
    });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("VokWorkerRegistry::stopAll"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("VokWorkerRegistry::stopAll"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("VokWorkerRegistry::stopAll"));
    const int limitMs = 600;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!VokWorkerRegistry::instance()->stopAll(limitMs));
    // Well short of a limit for each.
    QVERIFY2(clock.elapsed() < 2 * limitMs, qPrintable(QString::number(clock.elapsed())));
}

// Events flow while the exit waits for its workers, and one of them may
// start another worker (the background work a timer starts once the window
// has drawn). It was never stopped: the teardown then destroyed the
// databases under it, or waited for it without a limit.
void TestWorkerRegistry::aWorkerStartedWhileOthersAreWaitedForIsStoppedToo()
{
    LoopingWorker first;
    LoopingWorker late;
    late.handsOverAtEnd = false;
    bool lateAsked = false;
    // The first hands its last result to the GUI thread, which starts the
    // late one then.
    connect(
        &first, &LoopingWorker::lastResult, this,
        [&] {
            late.start();
            VokWorkerRegistry::instance()->addThread(&late, [&] {
                lateAsked = true;
                late.quit = true;
            });
        },
        Qt::BlockingQueuedConnection);
    const auto end = qScopeGuard([&] {
        late.quit = true;
        late.wait(5000);
    });
    first.start();
    VokWorkerRegistry::instance()->addThread(&first, [&] { first.quit = true; });
    QVERIFY(VokWorkerRegistry::instance()->stopAll(10000));
    QVERIFY(first.isFinished());
    QVERIFY(lateAsked);
    QVERIFY(late.isFinished());
    QCOMPARE(VokWorkerRegistry::instance()->count(), 0);
}

void TestWorkerRegistry::waitsForAWorkerWhoseThreadIsPrivate_data()
{
    QTest::addColumn<bool>("ends");
    QTest::newRow("it ends, handing its last result over") << true;
    QTest::newRow("it hangs") << false;
}

// A worker that keeps its thread to itself (the mems writer) was stopped by
// a call that waited for it without a limit: one that hung held the exit
// for ever. It is now asked to stop and waited for as a thread is.
void TestWorkerRegistry::waitsForAWorkerWhoseThreadIsPrivate()
{
    QFETCH(bool, ends);
    LoopingWorker hidden;
    int received = 0;
    connect(
        &hidden, &LoopingWorker::lastResult, this, [&](int value) { received = value; }, Qt::BlockingQueuedConnection);
    hidden.start();
    const auto end = qScopeGuard([&] {
        hidden.quit = true;
        while (!hidden.wait(10))
            QCoreApplication::processEvents();
    });
    VokWorkerRegistry::instance()->addWorker([&] { hidden.quit = ends; }, [&] { return hidden.isRunning(); });
    if (!ends)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("VokWorkerRegistry::stopAll"));
    QCOMPARE(VokWorkerRegistry::instance()->stopAll(ends ? 10000 : 200), ends);
    QCOMPARE(hidden.isRunning(), !ends);
    QCOMPARE(received, ends ? 42 : 0);
}

VOK_TEST_MAIN_CORE(TestWorkerRegistry)
#include "tst_workerregistry.moc"
