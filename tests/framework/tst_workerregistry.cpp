#include <atomic>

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

VOK_TEST_MAIN_CORE(TestWorkerRegistry)
#include "tst_workerregistry.moc"
