#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

#include <sched.h>
#include <sqlite3.h>

#include "countingvfs.h"
#include "vokbackgroundpriority.h"
#include "vokfilecheck.h"
#include "vokfilechecker.h"
#include "voktest.h"

using VokTest::CountingVfs;

namespace {

// A plain database of about pages pages, not in WAL mode.
bool makeFile(const QString& path, int rows)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    const QByteArray sql = QStringLiteral("create table t(a integer primary key, b text);"
                                          "create index tb on t(b);"
                                          "with recursive r(x) as (select 1 union all select x + 1 from r where x < %1)"
                                          " insert into t select x, hex(randomblob(64)) from r;")
                               .arg(rows)
                               .toUtf8();
    const bool made = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return made;
}

// Calls a hook as SQLite prepares a quick check on any connection opened
// while it lives (an authorizer set as the connection opens): the moment
// after the file's schema was read and before the statement runs.
class PragmaHook
{
public:
    explicit PragmaHook(std::function<void()> hook)
    {
        s_hook = std::move(hook);
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&PragmaHook::onOpen));
    }
    ~PragmaHook()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&PragmaHook::onOpen));
        s_hook = nullptr;
    }
    PragmaHook(const PragmaHook&) = delete;
    PragmaHook& operator=(const PragmaHook&) = delete;

private:
    static int onOpen(sqlite3* db, const char**, const void*)
    {
        sqlite3_set_authorizer(db, &PragmaHook::authorize, nullptr);
        return SQLITE_OK;
    }
    static int authorize(void*, int action, const char* name, const char*, const char*, const char*)
    {
        if (action == SQLITE_PRAGMA && s_hook && qstrcmp(name, "quick_check") == 0)
            s_hook();
        return SQLITE_OK;
    }
    inline static std::function<void()> s_hook;
};

// Whether this process may give a thread a share it lowered back: an
// ordinary user may not (no RLIMIT_NICE, no CAP_SYS_NICE), root may unless
// the capability was dropped.
bool mayRaiseAShare()
{
    bool raised = false;
    std::thread probe([&raised] {
        VokBackgroundPriority priority;
        priority.lower();
        raised = priority.restore() && VokBackgroundPriority::currentNice() == 0;
        priority.ended();
    });
    probe.join();
    return raised;
}

} // namespace

// The whole check of a file reads it on a worker that takes only what the
// other threads leave; the program's exit must end it at once all the same.
class TestVokFileChecker : public QObject
{
    Q_OBJECT

private slots:
    void aStopEndsTheCheckAtTheNextPage_data();
    void aStopEndsTheCheckAtTheNextPage();
    void aStopGivesTheCheckerItsShareBack();
};

void TestVokFileChecker::aStopEndsTheCheckAtTheNextPage_data()
{
    // The read at which the stop comes; 0: as the check's statement is
    // prepared, before it runs, where an interrupt is forgotten as the
    // statement begins.
    QTest::addColumn<int>("stopAt");
    QTest::newRow("during the check") << 50;
    QTest::newRow("as the check's statement is prepared") << 0;
}

// SQLite reads nearly all of a file in one step of its quick check, where a
// progress handler is never called: a stop raised as a flag alone let the
// check read the rest of the file first (minutes on a busy machine, while
// the exit waited), and so did a stop that came just before that step began.
void TestVokFileChecker::aStopEndsTheCheckAtTheNextPage()
{
    QFETCH(int, stopAt);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.rdb"));
    QVERIFY(makeFile(file, 20000));
    CountingVfs vfs;
    VokFileCheck::Stop stop;

    vfs.watch(file, 1000000, {});
    QCOMPARE(VokFileCheck::whole(file), VokFileCheck::State::Sound);
    const int allReads = vfs.reads();
    QVERIFY2(allReads > 1000, qPrintable(QString::number(allReads)));

    int readsAtStop = -1;
    const auto stopHere = [&] {
        readsAtStop = vfs.reads();
        stop.stop();
    };
    vfs.watch(file, stopAt, stopAt > 0 ? std::function<void()>(stopHere) : std::function<void()>());
    const PragmaHook prepared(stopAt == 0 ? std::function<void()>(stopHere) : std::function<void()>());
    QString why;
    QCOMPARE(VokFileCheck::whole(file, &stop, &why), VokFileCheck::State::Unchecked);
    QVERIFY(readsAtStop >= 0);
    QVERIFY2(
        vfs.reads() < readsAtStop + 10,
        qPrintable(QStringLiteral("%1 pages read after the stop, of %2").arg(vfs.reads() - readsAtStop).arg(allReads)));

    // A check begun after the stop reads nothing.
    vfs.watch(file, 1000000, {});
    QCOMPARE(VokFileCheck::whole(file, &stop), VokFileCheck::State::Unchecked);
    QVERIFY(vfs.reads() <= 1);
}

// The checker runs at the weakest share of the normal scheduler (not at idle
// scheduling, which beside a busy core gets next to nothing and never ends
// a check); its stop gives it the normal share, so that it reaches the end
// at once.
void TestVokFileChecker::aStopGivesTheCheckerItsShareBack()
{
    if (!mayRaiseAShare())
        QSKIP("this user may not give a thread its share back (RLIMIT_NICE, CAP_SYS_NICE)");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("small.rdb"));
    QVERIFY(makeFile(file, 100));
    VokFileChecker* checker = VokFileChecker::instance();
    const auto destroy = qScopeGuard([] { VokFileChecker::destroyInstance(); });

    // The slot runs on the worker, which waits there until the stop was
    // asked: what it reads then is its own scheduling.
    QSemaphore inSlot;
    QSemaphore stopped;
    std::atomic<int> policy{-1};
    std::atomic<int> niceBefore{-100};
    std::atomic<int> niceAfter{-100};
    connect(
        checker, &VokFileChecker::checked, this,
        [&] {
            policy = sched_getscheduler(0);
            niceBefore = VokBackgroundPriority::currentNice();
            inSlot.release();
            stopped.acquire();
            niceAfter = VokBackgroundPriority::currentNice();
        },
        Qt::DirectConnection);
    checker->check(file);
    QVERIFY(inSlot.tryAcquire(1, 30000));
    checker->requestStop();
    stopped.release();
    QVERIFY(checker->wait(30000));

    QCOMPARE(policy.load(), int(SCHED_OTHER));
    QCOMPARE(niceBefore.load(), VokBackgroundPriority::Nice);
    QCOMPARE(niceAfter.load(), 0);
}

VOK_TEST_MAIN_CORE(TestVokFileChecker)
#include "tst_vokfilechecker.moc"
