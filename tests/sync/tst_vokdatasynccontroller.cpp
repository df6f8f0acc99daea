#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "apppref.h"
#include "cannedreplyserver.h"
#include "fixturedata.h"
#include "standinfixture.h"
#include "statementhold.h"
#include "synctestdata.h"
#include "vokbooks.h"
#include "vokbooksync.h"
#include "vokdatasync.h"
#include "vokdatasyncbase.h"
#include "vokdatasynccontroller.h"
#include "vokmem.h"
#include "voknetcheckerthread.h"
#include "voksession.h"
#include "voksessioncontroller.h"
#include "voktest.h"
#include "vokusedbook.h"
#include "vokworkerregistry.h"

using VokTest::CannedReplyServer;
using VokTest::DataFixture;
using VokTest::StandinFixture;

namespace {

// The controller's signals in order, by name.
class SignalLog : public QObject
{
public:
    explicit SignalLog(VokDataSyncController* controller)
    {
        const QList<QPair<const char*, void (VokDataSyncController::*)()>> plain = {
            {"started", &VokDataSyncController::syncStarted},
            {"ended", &VokDataSyncController::syncEnded},
            {"user info started", &VokDataSyncController::syncUserInfoStarted},
            {"base data started", &VokDataSyncController::syncBaseDataStarted},
            {"mems started", &VokDataSyncController::syncMemsStarted},
            {"user info finished", &VokDataSyncController::syncUserInfoFinished},
            {"base data finished", &VokDataSyncController::syncBaseDataFinished},
            {"mems finished", &VokDataSyncController::syncMemsFinished},
            {"user info failed", &VokDataSyncController::syncUserInfoFailed},
            {"base data failed", &VokDataSyncController::syncBaseDataFailed},
            {"mems failed", &VokDataSyncController::syncMemsFailed},
        };
        for (const auto& entry : plain) {
            const QString name = QString::fromLatin1(entry.first);
            connect(controller, entry.second, this, [this, name] { events << name; });
        }
    }
    QStringList events;
};

} // namespace

// The sync controller: what it queues and when it starts, how it follows
// the account controller's logins, and how the outcome of one job moves the
// queue on.
class TestVokDataSyncController : public QObject
{
    Q_OBJECT

    VokDataSyncController* controller() { return VokDataSyncController::instance(); }

private slots:
    void cleanup()
    {
        VokDataSyncController::destroyInstance();
        VokSessionController::destroyInstance();
        AppPref::instance()->setOnlineMode(true);
        VokSession::setDefaultIdleLimit(VokSession::DefaultIdleLimitMs);
        VokSession::setDefaultPace(VokTransferLimits::MinimumBytesPerSecond, VokTransferLimits::DefaultPaceWindowMs);
    }

    void syncAllWhileLoggedOut_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("queued");
        QTest::newRow("a user") << DataFixture::defaultUid() << true;
        QTest::newRow("the visitor") << AppPref::visitorUserId() << false;
    }
    void syncAllWhileLoggedOut()
    {
        QFETCH(QString, uid);
        QFETCH(bool, queued);
        DataFixture fixture(uid);
        StandinFixture server;
        QCOMPARE(controller()->syncAll(), queued);
        if (!queued) {
            QVERIFY(controller()->queue().isEmpty());
            // Pack downloads are the visitor's too.
            QVERIFY(controller()->downloadPack(3, false));
            controller()->cancelPack(0, false);
            return;
        }
        QCOMPARE(controller()->queue(), (QVector<int>{8, 1, 7}));
        QCOMPARE(controller()->currentType(), 8);
        // Nobody is logged in: it waits for the login.
        QVERIFY(!controller()->isRunning());
        // A type already queued is not queued twice; the current one is
        // refused.
        QVERIFY(controller()->syncMems());
        QVERIFY(!controller()->syncUserInfo());
        QCOMPARE(controller()->queue(), (QVector<int>{8, 1, 7}));
    }

    void aFailedLoginEmptiesTheQueue()
    {
        DataFixture fixture;
        StandinFixture server;
        QVERIFY(controller()->syncAll());
        QSignalSpy ended(controller(), &VokDataSyncController::syncEnded);
        emit VokSessionController::instance()->loginFailed("refused");
        QCOMPARE(ended.count(), 1);
        QVERIFY(controller()->queue().isEmpty());
        QCOMPARE(controller()->currentType(), 0);
        QVERIFY(!controller()->isRunning());
    }

    void aLoggedOutSyncWaitsForTheLogin()
    {
        DataFixture fixture;
        StandinFixture standin;
        QVERIFY(standin.started());
        standin.recordRequests();
        QVERIFY(controller()->syncMems());
        QTest::qWait(200);
        QVERIFY(!standin.paths().contains("/sync3/dynamicData"));
        QSignalSpy finished(controller(), &VokDataSyncController::syncMemsFinished);
        QVERIFY(VokTest::signInDemo());
        QVERIFY(finished.wait(20000));
        QVERIFY(standin.paths().contains("/sync3/dynamicData"));
        QVERIFY(controller()->lastSyncTime() > 0);
    }

    void aWholeSyncAgainstTheServer()
    {
        std::unique_ptr<DataFixture> fixture;
        std::unique_ptr<StandinFixture> standin;
        QVERIFY(VokTest::startDemoSession(fixture, standin));
        standin->recordRequests();
        SignalLog log(controller());
        QVERIFY(controller()->syncAll());
        QVERIFY(QTest::qWaitFor([&] { return log.events.contains("ended"); }, 30000));
        QCOMPARE(log.events, (QStringList{"started", "user info started", "user info finished", "base data started",
                                          "base data finished", "mems started", "mems finished", "ended"}));
        QStringList asked;
        for (const QString& path : standin->paths()) {
            if (path.startsWith("/sync3/"))
                asked << path;
        }
        // In that order (the user information may be asked twice).
        const int userInfo = asked.indexOf("/sync3/userInfo");
        const int baseData = asked.indexOf("/sync3/baseData");
        const int mems = asked.indexOf("/sync3/dynamicData");
        QVERIFY(userInfo >= 0 && userInfo < baseData && baseData < mems);
        // The thread stops with the program's other workers.
        QVERIFY(controller()->isRunning());
        QVERIFY(VokWorkerRegistry::instance()->stopAll(10000));
        QVERIFY(controller()->isFinished());
    }

    // A book the user learned on another computer and this one does not
    // hold comes with the book sync: the server answers the ids of the used
    // books that are missing here with their rows.
    void aBookLearnedElsewhereComesWithTheBookSync()
    {
        std::unique_ptr<DataFixture> fixture;
        std::unique_ptr<StandinFixture> standin;
        QVERIFY(VokTest::startDemoSession(fixture, standin));
        const QString germanBasics = QStringLiteral("5e0be10064656d6f03000002");
        QVERIFY(VokBooks::instance()->bookById(germanBasics)._id.isEmpty());
        // This computer's book list is as new as the server's, and lacks the
        // book: only the used books bring it.
        QFile md5(VokTest::binDir() + "/standin/books/packs/" + VokBookSync::listName() + ".md5");
        QVERIFY(md5.open(QIODevice::ReadOnly));
        QVERIFY(VokDataSync::storeMd5(VokBookSync::listName() + ".md5", md5.readAll()));
        const QString uid = AppPref::instance()->currentUserId();
        QCOMPARE(VokUsedBook::updateBookLearned(uid, germanBasics, 2, 0, 1600000000, 0, 1), 0);
        QSignalSpy books(controller(), &VokDataSyncController::syncBookFinished);
        QSignalSpy ended(controller(), &VokDataSyncController::syncEnded);
        QVERIFY(controller()->syncBooks());
        QVERIFY(ended.wait(30000));
        QCOMPARE(books.count(), 1);
        QCOMPARE(VokBooks::instance()->bookById(germanBasics).name, QStringLiteral("German Basics"));
        QVERIFY(VokUsedBook::usedBookIds(uid).isEmpty());
    }

    // A wake that is not the running job's reply (here the account's sign-in
    // ending while the run goes on, as at start-up) never has the job read
    // a reply that has not come yet: the reply that comes is applied.
    void aJobReadsItsReplyOnlyOnceItCame_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("finished");
        QTest::newRow("learning data") << int(VokDataSyncController::Mems) << "/sync3/dynamicData"
                                       << "mems finished";
        QTest::newRow("user information") << int(VokDataSyncController::UserInfo) << "/sync3/userInfo"
                                          << "user info finished";
    }
    void aJobReadsItsReplyOnlyOnceItCame()
    {
        QFETCH(int, type);
        QFETCH(QString, path);
        QFETCH(QString, finished);
        std::unique_ptr<DataFixture> fixture;
        std::unique_ptr<StandinFixture> standin;
        QVERIFY(VokTest::startDemoSession(fixture, standin));
        QVERIFY(standin->setSwitch(path, "stall:1500", 1));
        SignalLog log(controller());
        QSignalSpy failed(controller(), &VokDataSyncController::syncFailed);
        QVERIFY(type == VokDataSyncController::Mems ? controller()->syncMems() : controller()->syncUserInfo());
        // The request is on its way; the server answers after a while.
        QVERIFY(QTest::qWaitFor(
            [&] {
                auto* job = qobject_cast<VokDataSync*>(controller()->job(type));
                return job && job->session()->isBusy();
            },
            10000));
        emit VokSessionController::instance()->loginSucceed();
        QVERIFY(QTest::qWaitFor([&] { return log.events.contains("ended"); }, 20000));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(log.events.count(finished), 1);
    }

    // A job that fails with a server error object ends its run, and the
    // next queued job still runs.
    void aServerErrorMovesOnToTheNextJob()
    {
        DataFixture fixture;
        CannedReplyServer server;
        // Outside online mode no login is needed.
        AppPref::instance()->setOnlineMode(false);
        server.answer("/sync3/dynamicData/init_mode:1", R"({"error":5,"errmsg":"no such book"})");
        server.answer("/sync3/userInfo/init_mode:1", R"({"error":5,"errmsg":"later"})");
        SignalLog log(controller());
        QSignalSpy errors(controller(), &VokDataSyncController::dataSyncError);
        QVERIFY(controller()->syncMems());
        QVERIFY(controller()->syncUserInfo());
        QVERIFY(QTest::qWaitFor([&] { return log.events.contains("ended"); }, 20000));
        QCOMPARE(log.events.count("ended"), 1);
        QVERIFY(log.events.contains("mems failed"));
        QVERIFY(log.events.contains("user info failed"));
        QCOMPARE(errors.count(), 2);
        QCOMPARE(errors.at(0).at(0).toInt(), 5);
        QVERIFY(server.requests().contains("/sync3/userInfo/init_mode:1"));
        QVERIFY(controller()->queue().isEmpty());
    }

    // A failed request reports the job's failure code and ends the run once.
    // A server that answers with an error status, or stops answering in
    // the middle of a session, is lost for now: the account works on the
    // local data and probes the server, which takes it back once it accepts
    // a connection again. A reply that cannot be used says nothing of the
    // server and leaves the login as it is.
    void aFailedRequestEndsTheRun_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("back");
        QTest::newRow("server error") << "500" << int(VokDataSyncBase::HttpFailure) << true << true;
        QTest::newRow("stalled") << "stall:3000" << int(VokDataSyncBase::NoAnswer) << true << true;
        QTest::newRow("trickling") << "trickle:50" << int(VokDataSyncBase::NoAnswer) << true << true;
        QTest::newRow("stopped") << "stopped" << int(VokDataSyncBase::NoAnswer) << true << false;
        QTest::newRow("unusable reply") << "malformed" << int(VokDataSyncBase::JobFailure) << false << false;
    }
    void aFailedRequestEndsTheRun()
    {
        QFETCH(QString, fault);
        QFETCH(int, code);
        QFETCH(bool, local);
        QFETCH(bool, back);
        std::unique_ptr<DataFixture> fixture;
        std::unique_ptr<StandinFixture> standin;
        QVERIFY(VokTest::startDemoSession(fixture, standin));
        // The jobs' sessions, made when their job is first queued, cut a
        // stalled or trickling transfer soon.
        VokSession::setDefaultIdleLimit(300);
        VokSession::setDefaultPace(VokTransferLimits::MinimumBytesPerSecond, 600);
        VokSessionController* account = VokSessionController::instance();
        QCOMPARE(account->loginState(), int(VokSessionController::LoggedIn));
        VokNetCheckerThread* probe = VokNetCheckerThread::instance();
        probe->setIntervals(50, 1000);
        QSignalSpy reached(probe, &VokNetCheckerThread::serverReached);
        if (fault == "stopped")
            standin->server().stop();
        else
            QVERIFY(standin->setSwitch("/sync3/userInfo", fault));
        SignalLog log(controller());
        QSignalSpy failed(controller(), &VokDataSyncController::syncFailed);
        QVERIFY(controller()->syncUserInfo());
        QVERIFY(QTest::qWaitFor([&] { return log.events.contains("ended"); }, 20000));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toInt(), code);
        QCOMPARE(log.events.count("user info failed"), 1);
        QCOMPARE(log.events.count("ended"), 1);
        QVERIFY(controller()->queue().isEmpty());
        if (back) {
            // Local work first; the probe finds the server and takes it back.
            QVERIFY(account->loginState() == VokSessionController::LocalData || reached.count() == 1);
            QVERIFY(reached.wait(5000) || reached.count() == 1);
            QCOMPARE(account->loginState(), int(VokSessionController::LoggedIn));
        } else {
            // Checked after the probe has had a good many rounds.
            QTest::qWait(300);
            QCOMPARE(account->loginState(),
                     int(local ? VokSessionController::LocalData : VokSessionController::LoggedIn));
            QCOMPARE(reached.count(), 0);
        }
    }

    // An exit reaches a sync that reads or handles a huge reply, and ends
    // within seconds: 300 MB of blanks after the learning data are cut at
    // what such a reply can be, and the step that reads the largest reply
    // let through ends soon after the exit asks, in a small part of the
    // time the exit gives a worker before it gives up on it (the step may
    // still be reading the file back on a busy machine). Nothing is
    // written.
    void anExitEndsWhileAHugeReplyIsReadOrHandled_data()
    {
        QTest::addColumn<qint64>("padding");
        QTest::addColumn<bool>("whileRead");
        const qint64 huge = 300 * VokReplyLimits::MiB;
        QTest::newRow("300 MB being read") << huge << true;
        QTest::newRow("300 MB, once its request has ended") << huge << false;
        QTest::newRow("the largest reply let through, being handled")
            << VokReplyLimits::LearningData.maxBytes - VokReplyLimits::MiB << false;
    }
    void anExitEndsWhileAHugeReplyIsReadOrHandled()
    {
        QFETCH(qint64, padding);
        QFETCH(bool, whileRead);
        std::unique_ptr<DataFixture> fixture;
        std::unique_ptr<StandinFixture> standin;
        QVERIFY(VokTest::startDemoSession(fixture, standin));
        QVERIFY(standin->setSwitch("/sync3/dynamicData", QStringLiteral("pad:%1").arg(padding)));
        const QString countMems = QStringLiteral("select count(*) from mems where sync = 1");
        const int synced = fixture->scalar(fixture->userFile(AppPref::instance()->currentUserId()), countMems).toInt();
        VokDataSync* job = nullptr;
        QVERIFY(controller()->syncMems());
        job = qobject_cast<VokDataSync*>(controller()->job(VokDataSyncController::Mems));
        QVERIFY(job);
        if (whileRead) {
            QVERIFY(QTest::qWaitFor([&] { return job->session()->isBusy(); }, 10000));
        } else {
            // The reply arrived (and the job's thread handles it), or the
            // request failed.
            QSignalSpy received(job, &VokDataSyncBase::syncDataReceived);
            QSignalSpy failed(job, &VokDataSyncBase::syncFailed);
            QVERIFY(QTest::qWaitFor([&] { return received.count() + failed.count() > 0; }, 60000));
        }
        QElapsedTimer clock;
        clock.start();
        QVERIFY(VokWorkerRegistry::instance()->stopAll(4 * VokExit::WorkersLimitMs));
        qInfo("the exit's stop took %lld ms", clock.elapsed());
        QVERIFY2(clock.elapsed() < VokExit::WorkersLimitMs, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!controller()->isRunning());
        QCOMPARE(fixture->scalar(fixture->userFile(AppPref::instance()->currentUserId()), countMems).toInt(), synced);
    }

    // An exit while a large reply of real rows is applied does not wait for
    // the rest of it: the step leaves the rows between two batches, rolls
    // back what it wrote, and the exit ends in a small part of what the
    // whole apply takes on this machine (measured by the next sync, which
    // brings every row). Until then the user's file is as it was, its rows
    // and its marks: the next request names the old sync time, so the
    // server is never told the rows are stored here before they are.
    void anExitWhileALargeReplyIsAppliedRollsItBack_data()
    {
        QTest::addColumn<uint>("lastSync");
        QTest::addColumn<int>("rows");
        // Inserted at once on a computer that never synced.
        QTest::newRow("a first sync") << 0u << 40000;
        // Merged row by row into the user's own.
        QTest::newRow("a later sync") << 1650000000u << 20000;
    }
    void anExitWhileALargeReplyIsAppliedRollsItBack()
    {
        QFETCH(uint, lastSync);
        QFETCH(int, rows);
        std::unique_ptr<DataFixture> fixture;
        std::unique_ptr<StandinFixture> standin;
        QVERIFY(VokTest::startDemoSession(fixture, standin));
        const QString uid = AppPref::instance()->currentUserId();
        const QString file = fixture->userFile(uid);
        QVERIFY(VokTest::putLearnedServerMems(standin->server(), uid, rows));
        // An answer waiting to go up, and on a computer that synced before,
        // a row synced then.
        VokTest::FixtureMem waiting;
        waiting.uid = uid;
        waiting.krid = QStringLiteral("5e0be10064656d6f0300a001");
        waiting.level = 6;
        waiting.ts = 1700000500;
        fixture->addMemRow(waiting);
        if (lastSync != 0) {
            VokTest::FixtureMem synced = waiting;
            synced.krid = QStringLiteral("5e0be10064656d6f0300a002");
            synced.level = 9;
            synced.sync = 1;
            fixture->addMemRow(synced);
            QVERIFY(VokMem::instance()->updateLastCommitTime(uid, lastSync, QStringLiteral("mem_ts")));
        }
        // Checked by their number first: a reply kept would list them all.
        const QString countRows = QStringLiteral("select count(*) from mems where uid = ?");
        const QString rowsAsTheyWere = QStringLiteral("select group_concat(krid || ':' || level || ':' || sync, ' ') "
                                                      "from (select * from mems where uid = ? order by krid)");
        const int count = fixture->scalar(file, countRows, {uid}).toInt();
        const QString before = fixture->scalar(file, rowsAsTheyWere, {uid}).toString();
        const QString memTs = QStringLiteral("select mem_ts from last_sync where uid = ?");
        standin->recordRequests();

        // The reply's rows are being written when the exit comes.
        VokTest::StatementHold writing("insert into \"mems\"", 3, 120000);
        QVERIFY(controller()->syncMems());
        QVERIFY(QTest::qWaitFor([&] { return writing.held() > 0; }, 240000));
        QElapsedTimer clock;
        clock.start();
        QTimer::singleShot(0, [&] { writing.release(); });
        QVERIFY(VokWorkerRegistry::instance()->stopAll(4 * VokExit::WorkersLimitMs));
        const qint64 stopMs = clock.elapsed();
        QVERIFY(!controller()->isRunning());
        QCOMPARE(fixture->scalar(file, countRows, {uid}).toInt(), count);
        QCOMPARE(fixture->scalar(file, rowsAsTheyWere, {uid}).toString(), before);
        QCOMPARE(fixture->scalar(file, memTs, {uid}).toUInt(), lastSync);

        // The next start syncs again and gets all of it.
        VokDataSyncController::destroyInstance();
        QElapsedTimer applyClock;
        qint64 applyMs = -1;
        QVERIFY(controller()->syncMems());
        QObject timing;
        connect(controller()->job(VokDataSyncController::Mems), &VokDataSyncBase::syncDataReceived, &timing,
                [&] { applyClock.start(); });
        connect(controller(), &VokDataSyncController::syncMemsFinished, &timing,
                [&] { applyMs = applyClock.isValid() ? applyClock.elapsed() : -1; });
        QVERIFY(QTest::qWaitFor([&] { return applyMs >= 0; }, 600000));
        qInfo("the exit took %lld ms, the whole apply of %d rows %lld ms", stopMs, rows, applyMs);
        QVERIFY2(stopMs * 4 < applyMs, qPrintable(QStringLiteral("%1 ms against %2 ms").arg(stopMs).arg(applyMs)));
        QCOMPARE(fixture->scalar(file, "select count(*) from mems where uid = ? and sync = 1", {uid}).toInt(),
                 rows + (lastSync != 0 ? 2 : 1));
        QVERIFY(fixture->scalar(file, memTs, {uid}).toUInt() > lastSync);
        const QList<QByteArray> requests = standin->bodiesOf("/sync3/dynamicData");
        QCOMPARE(requests.size(), 2);
        for (const QByteArray& request : requests)
            QCOMPARE(VokTest::formOf(request).queryItemValue("last_sync_time"), QString::number(lastSync));
    }

    // A run that failed on its request leaves its job ready for the next
    // run, which asks the server again instead of failing at once.
    void aSecondRunAfterAFailedOneAsksTheServerAgain_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("fault");
        QTest::newRow("learning data, 500") << "/sync3/dynamicData"
                                            << "500";
        QTest::newRow("learning data, malformed") << "/sync3/dynamicData"
                                                  << "malformed";
        QTest::newRow("user information, 500") << "/sync3/userInfo"
                                               << "500";
        QTest::newRow("extended information, 500") << "/sync3/userExtendInfo"
                                                   << "500";
        QTest::newRow("base data, 500") << "/sync3/baseData"
                                        << "500";
    }
    void aSecondRunAfterAFailedOneAsksTheServerAgain()
    {
        QFETCH(QString, path);
        QFETCH(QString, fault);
        std::unique_ptr<DataFixture> fixture;
        std::unique_ptr<StandinFixture> standin;
        QVERIFY(VokTest::startDemoSession(fixture, standin));
        standin->recordRequests();
        QVERIFY(standin->setSwitch(path, fault, 1));
        SignalLog log(controller());
        const auto queue = [&] {
            return path == "/sync3/dynamicData" ? controller()->syncMems()
                   : path == "/sync3/baseData"  ? controller()->syncBaseData()
                                                : controller()->syncUserInfo();
        };
        QVERIFY(queue());
        QVERIFY(QTest::qWaitFor([&] { return log.events.count("ended") == 1; }, 20000));
        QVERIFY(log.events.join(',').contains("failed"));
        // The session may have been taken for lost; the account is back.
        QTRY_COMPARE_WITH_TIMEOUT(VokSessionController::instance()->loginState(), int(VokSessionController::LoggedIn),
                                  10000);
        log.events.clear();
        QVERIFY(queue());
        QVERIFY(QTest::qWaitFor([&] { return log.events.count("ended") == 1; }, 20000));
        QVERIFY2(!log.events.join(',').contains("failed"), qPrintable(log.events.join(',')));
        QCOMPARE(standin->paths().count(path), 2);
    }

    void anExpiredSessionLogsInAgain()
    {
        std::unique_ptr<DataFixture> fixture;
        std::unique_ptr<StandinFixture> standin;
        VokSessionController::destroyInstance();
        fixture.reset(new DataFixture(AppPref::visitorUserId()));
        VokTest::answerSettingsFromTables();
        standin.reset(new StandinFixture);
        QVERIFY(standin->started());
        VokSessionController* account = VokSessionController::instance();
        controller();
        QSignalSpy succeeded(account, &VokSessionController::loginSucceed);
        QVERIFY(account->login("demo@example.com", "demo1234", QString(), true));
        QVERIFY(succeeded.wait(10000));
        QVERIFY(!controller()->checkSession(-1));
        QVERIFY(!controller()->isSessionValid());
        QVERIFY(QTest::qWaitFor([&] { return succeeded.count() == 2; }, 10000));
        QVERIFY(controller()->isSessionValid());
        QVERIFY(controller()->checkSession(5));
    }
};

VOK_TEST_MAIN(TestVokDataSyncController)
#include "tst_vokdatasynccontroller.moc"
