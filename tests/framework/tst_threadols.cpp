/*
 * Runs Thread_OLS::requestUpdateInfo() from several threads against a service library that reads
 * its replies from update.ini in a temporary program folder. The first argument picks the group of
 * that file, so a reply can be traced to its request. The test functions share the folder and run
 * in the order they are declared: the slow-service test rewrites update.ini, and what follows it
 * sees the shorter file.
 */
#include <QTcpServer>
#include <QThread>

#include "olslibrary.h"
#include "thread_ols.h"
#include "vokpref.h"
#include "voktest.h"

// The worker uses the process-wide binding, so this test sets up one
// program folder for the whole run.
class TestThreadOls : public QObject
{
    Q_OBJECT

    QScopedPointer<VokTest::ProgramDir> m_program;
    // Declared after the folder and therefore destroyed before it.
    QScopedPointer<VokPref> m_pref;

private slots:
    void initTestCase()
    {
        m_program.reset(new VokTest::ProgramDir);
        QVERIFY(VokTest::copyFile(VokTest::binDir() + "/libzezozodiv.so", m_program->path() + "/libzezozodiv.so"));
        const QByteArray address = QUrl::fromLocalFile(m_program->path() + "/update.ini").toEncoded();
        m_program->writeFile("settings.txt", "app_key=vok\nupdate_url=" + address + "\n");
        m_program->writeFile("update.ini", "[first]\nnumber=1\nversion=1.1\n[second]\nnumber=2\nversion=2.2\n"
                                           "[update]\nnumber=0\n");
        m_pref.reset(new VokPref);
    }
    void cleanupTestCase()
    {
        // The worker has to stop before the folder with its library is removed along with this
        // object.
        Thread_OLS::stopWorker();
    }

    void requestsFromTwoThreadsGetTheirOwnRecords()
    {
        VokUpdateInfo first, second;
        // -5 is neither of the results checked in this class, 0 and -1, so a request that never
        // ran stands out.
        int firstResult = -5, secondResult = -5;
        QThread* a = QThread::create([&] { firstResult = Thread_OLS::requestUpdateInfo("first", "1.0", &first); });
        QThread* b = QThread::create([&] { secondResult = Thread_OLS::requestUpdateInfo("second", "1.0", &second); });
        a->start();
        b->start();
        QVERIFY(a->wait(10000));
        QVERIFY(b->wait(10000));
        delete a;
        delete b;
        QCOMPARE(firstResult, 0);
        QCOMPARE(secondResult, 0);
        // Each record has to hold the version of its own group; swapped replies would show here.
        QCOMPARE(first.fields[6], std::string("1.1"));
        QCOMPARE(second.fields[6], std::string("2.2"));
    }

    void requestsAreServedInQueueOrder()
    {
        // Each request takes the worker's 100 ms pause after it, so three
        // queued at once finish in the order they were queued.
        QVector<int> finishedOrder;
        QMutex lock;
        QList<QThread*> threads;
        for (int i = 0; i < 3; ++i) {
            threads << QThread::create([&, i] {
                VokUpdateInfo info;
                Thread_OLS::requestUpdateInfo("update", "1.0", &info);
                QMutexLocker guard(&lock);
                finishedOrder << i;
            });
            threads.last()->start();
            // Gives a thread time to queue its request before the next starts; without the gap the
            // queue order would not be known.
            QThread::msleep(20);
        }
        for (QThread* thread : threads) {
            QVERIFY(thread->wait(10000));
            delete thread;
        }
        QCOMPARE(finishedOrder, (QVector<int>{0, 1, 2}));
    }

    void aSlowServiceDoesNotHoldTheCallerForEver()
    {
        const QString ini = m_program->path() + "/update.ini";
        QFile file(ini);
        // Appending keeps the [first] group, so the request would succeed if it were not for the
        // delay.
        QVERIFY(file.open(QIODevice::Append));
        file.write("[library]\ndelay_ms=1500\n");
        file.close();

        QElapsedTimer timer;
        timer.start();
        VokUpdateInfo info;
        info.fields[6] = "kept";
        // The caller gives up after 300 ms of the service's 1500. An elapsed time below 1200 ms
        // shows that it did not wait for the answer.
        QCOMPARE(Thread_OLS::requestUpdateInfo("first", "1.0", &info, 300), -1);
        QVERIFY2(timer.elapsed() < 1200, qPrintable(QString::number(timer.elapsed())));
        // A request that timed out must leave the caller's record untouched.
        QCOMPARE(info.fields[6], std::string("kept"));

        // The worker finishes the abandoned request and serves the next one.
        m_program->writeFile("update.ini", "[first]\nnumber=1\nversion=1.1\n");
        QCOMPARE(Thread_OLS::requestUpdateInfo("first", "1.0", &info, 10000), 0);
        QCOMPARE(info.fields[6], std::string("1.1"));
    }

    void noUpdateIsAValidReply()
    {
        VokUpdateInfo info;
        // Result 0 means that the service replied; whether there is an update is a separate
        // question for hasUpdate().
        QCOMPARE(Thread_OLS::requestUpdateInfo("unknown-key", "1.0", &info), 0);
        QVERIFY(!info.hasUpdate());
    }
};

VOK_TEST_MAIN_CORE(TestThreadOls)
#include "tst_threadols.moc"
