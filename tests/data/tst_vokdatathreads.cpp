/*
 * Runs the same mix of reads and writes on a worker thread and the main thread at once, then
 * checks that every round worked and that no warning about misused connections was logged. The
 * handler installed in initTestCase gathers those warnings from whichever thread logs them, and
 * init empties the list before each test. A second test keeps one worker alive through a change of
 * user and a closing of the database, and checks which file its writes reach.
 */
#include <atomic>
#include <functional>

#include <QMutex>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include "apppref.h"
#include "fixturedata.h"
#include "vokbooks.h"
#include "vokdatabase.h"
#include "vokkrecorddbguard.h"
#include "vokkrecords.h"
#include "vokpackdatabases.h"
#include "voksqlutil.h"
#include "voktest.h"

using VokTest::DataFixture;

namespace {
// Warnings that mean a connection was used on a thread it does not belong
// to, or a statement ran on a closed connection.
QMutex g_messagesMutex;
QStringList g_badMessages;
QtMessageHandler g_previousHandler = nullptr;

// Qt calls the handler on the thread that logged the message, so both threads can be in here
// together. The lock covers only the append and is released before the message is passed on.
void captureMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    static const char* const bad[] = {"does not belong to the calling thread", "database not open",
                                      "Driver not loaded", "duplicate connection name", "still in use"};
    for (const char* text : bad) {
        if (message.contains(QLatin1String(text))) {
            QMutexLocker lock(&g_messagesMutex);
            g_badMessages << message;
        }
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Runs work on a thread and waits for it.
void runOn(QObject* context, const std::function<void()>& work)
{
    // The caller blocks until work has run on the context's thread, which is why the lambdas may
    // capture locals by reference. The context must live on another thread with a running event
    // loop; on the caller's own thread this would deadlock.
    QMetaObject::invokeMethod(context, work, Qt::BlockingQueuedConnection);
}

const QString BookId = QStringLiteral("5c0000000000000000000007");
constexpr int PackId = 7;
constexpr int ItemCount = 120;

QVariantMap memRow(const QString& uid, const QString& krid)
{
    return {{"_id", DataFixture::newId()}, {"uid", uid}, {"krid", krid}, {"level", 1}, {"kbiid", 1},
            {"bkid", BookId}, {"nrt", 1600000000}};
}

// Writes mem rows, reads pages of the book with their mems and counts the
// join through an attached pack: everything a worker and the GUI do.
struct Workload
{
    QString uid;
    QString tag;
    int rounds = 60;
    // Plain ints are enough: one thread fills each Workload, and the test reads them after that
    // thread has ended.
    int pagesOk = 0;
    int joinsOk = 0;
    int writesOk = 0;

    void run()
    {
        VokDatabase* database = VokDatabase::instance();
        for (int i = 0; i < rounds; ++i) {
            // Asked for in each round, on the thread that uses it, because a QSqlDatabase may only
            // be used on the thread that created it.
            QSqlDatabase db = database->connection();
            // The tag keeps the two threads' krids apart, as in "gui-0" and "worker-0". A result
            // of 0 counts as success.
            if (VokSqlUtil::updateRow("mems", memRow(uid, QString("%1-%2").arg(tag).arg(i)), VokSqlCondition(), db) == 0)
                ++writesOk;
            QVector<VokKrecord> page;
            // The offset stays on whole pages of the 120 items: round 11 reads from 110, round 12
            // starts again at 0. A full 10 rows is therefore expected every time.
            if (VokKrecords::instance()->getKrecords(BookId, page, (i * 10) % ItemCount, 10, true, true) == 10)
                ++pagesOk;
            VokPackDatabases* packs = VokPackDatabases::instance();
            // Declared before the query, so the query is destroyed first and no longer reads the
            // attached pack when the guard goes.
            VokKrecordDbGuard guard(PackId, packs->attachPack(PackId));
            QSqlQuery join(database->connection());
            // count(*) gives a row even when nothing matches, so joinsOk tells that the join ran,
            // not that it found anything.
            if (guard.obtained()
                && join.exec(QString("SELECT count(*) FROM `%1`.`krecords` as krecords join mems as Mem "
                                     "on(krecords.ref_id = Mem.krid)")
                                 .arg(VokPackDatabases::attachName(PackId)))
                && join.next())
                ++joinsOk;
        }
    }
};
} // namespace

class TestVokDataThreads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        g_previousHandler = qInstallMessageHandler(captureMessages);
    }
    void init()
    {
        QMutexLocker lock(&g_messagesMutex);
        g_badMessages.clear();
    }

    void workerAndGuiReadAndWriteAtOnce()
    {
        DataFixture fixture;
        QList<VokTest::FixtureItem> items;
        for (int i = 0; i < ItemCount; ++i)
            items << VokTest::FixtureItem(QString("word %1").arg(i), QString("answer %1").arg(i));
        fixture.makePack(PackId, BookId, items);
        fixture.addBook(BookId, "threads", PackId);
        fixture.addCatalogPack(PackId);

        Workload gui{DataFixture::defaultUid(), "gui"};
        Workload worker{DataFixture::defaultUid(), "worker"};
        QThread* thread = QThread::create([&worker] { worker.run(); });
        thread->start();
        gui.run();
        // The worker's counters may be read only once its thread has finished.
        QVERIFY(thread->wait(60000));
        delete thread;

        for (const Workload* load : {&gui, &worker}) {
            QCOMPARE(load->writesOk, load->rounds);
            QCOMPARE(load->pagesOk, load->rounds);
            QCOMPARE(load->joinsOk, load->rounds);
        }
        QSqlQuery count(VokDatabase::instance()->connection());
        QVERIFY(count.exec("select count(*), count(distinct id) from mems"));
        QVERIFY(count.next());
        QCOMPARE(count.value(0).toInt(), gui.rounds + worker.rounds);
        // Ids given on two connections must not collide: all 120 rows, 60 from each thread, need
        // an id of their own.
        QVERIFY2(count.value(1).toInt() == count.value(0).toInt(), "two connections took the same local id");
        QVERIFY2(g_badMessages.isEmpty(), qPrintable(g_badMessages.join('\n')));
        // The worker's own connections went with it.
        for (const QString& name : QSqlDatabase::connectionNames())
            QVERIFY2(!name.contains("@thread") && !name.startsWith("krecords1"), qPrintable(name));
    }

    void workerFollowsTheGuiToTheNextUsersFile()
    {
        DataFixture fixture;
        const QString first = DataFixture::defaultUid();
        const QString second = QStringLiteral("5a00000000000000000000dd");
        QThread thread;
        QObject context;
        // Queued calls run on the thread the object lives in, so without this move runOn would
        // target the main thread.
        context.moveToThread(&thread);
        thread.start();
        QString seen;
        runOn(&context, [&] { seen = VokDatabase::instance()->connection().databaseName(); });
        QCOMPARE(seen, fixture.userFile(first));

        AppPref::instance()->setCurrentUserId(second);
        // Starts at a failure value, so a lambda that never ran cannot pass for a successful
        // write.
        int written = -1;
        runOn(&context, [&] {
            QSqlDatabase db = VokDatabase::instance()->connection();
            seen = db.databaseName();
            written = VokSqlUtil::updateRow("mems", memRow(second, "k"), VokSqlCondition(), db);
        });
        QCOMPARE(seen, fixture.userFile(second));
        QCOMPARE(written, 0);
        QCOMPARE(fixture.scalar(fixture.userFile(first), "select count(*) from mems").toInt(), 0);
        QCOMPARE(fixture.scalar(fixture.userFile(second), "select count(*) from mems").toInt(), 1);

        // With nobody signed in the worker's connection is closed: nothing
        // can be written into the file the GUI left.
        VokDatabase::instance()->close();
        runOn(&context, [&] {
            written = VokSqlUtil::updateRow("mems", memRow(second, "late"), VokSqlCondition(),
                                            VokDatabase::instance()->connection());
        });
        QVERIFY(written < 0);
        QCOMPARE(fixture.scalar(fixture.userFile(second), "select count(*) from mems").toInt(), 1);
        // The event loop must end and the thread be waited for before the locals go, since
        // destroying a running QThread aborts the program.
        thread.quit();
        QVERIFY(thread.wait(10000));
    }
};

VOK_TEST_MAIN_CORE(TestVokDataThreads)
#include "tst_vokdatathreads.moc"
