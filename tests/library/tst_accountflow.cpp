#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include "apppref.h"
#include "fakeclock.h"
#include "fixturedata.h"
#include "holdingproxy.h"
#include "standinfixture.h"
#include "standinstore.h"
#include "statementhold.h"
#include "synctestdata.h"
#include "vokaccountflow.h"
#include "vokappmemstat.h"
#include "vokdatabase.h"
#include "vokdatasynccontroller.h"
#include "vokestvocabs.h"
#include "vokexams.h"
#include "vokfavbook.h"
#include "vokkrecords.h"
#include "voktest.h"

using VokTest::DataFixture;
using VokTest::FixtureMem;
using VokTest::StandinFixture;

namespace {
const QString Krid = QStringLiteral("5e0be10064656d6f02000001");
// A book the program ships beside the demo book.
const QString OtherBook = QStringLiteral("5e0be10064656d6f03000066");
} // namespace

// The account and closing rules without a window: when a sync the user asks
// for may run, and a close that first uploads what the user learned, against
// the stand-in server; the offer of the guest's data.
class TestAccountFlow : public QObject
{
    Q_OBJECT
    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<StandinFixture> m_standin;

    QString uid() { return AppPref::instance()->currentUserId(); }
    void addUnsyncedMem()
    {
        FixtureMem mem;
        mem.uid = uid();
        mem.krid = Krid;
        mem.level = 4;
        m_fixture->addMemRow(mem);
    }
    // Something of the signed-in user that the next sync uploads.
    void make(const QString& what)
    {
        if (what == "answer") {
            addUnsyncedMem();
        } else if (what == "note") {
            QVector<VokKrecord> items;
            QVERIFY(VokKrecords::instance()->getKrecords(DataFixture::demoBookId(), items, 0, 1, false, false) == 1);
            QVERIFY(VokKrecords::instance()->addNote(items.first()));
        } else if (what == "favourite") {
            QVERIFY(VokFavBook::instance()->add(uid(), DataFixture::demoBookId()));
        } else if (what == "exam") {
            QCOMPARE(VokExams::instance()->saveHistory(1, DataFixture::demoBookId(), 10, 70, 60), 0);
        } else if (what == "estimate") {
            QVERIFY(VokEstvocabs::instance()->saveHistory(1, 20, 2500, 90));
        } else {
            QVERIFY(AppPref::instance()->currentBookId() != OtherBook);
            AppPref::instance()->setCurrentBookId(OtherBook);
        }
    }
    int unsyncedMems()
    {
        return m_fixture
            ->scalar(m_fixture->userFile(uid()), "select count(*) from mems where uid = ? and sync != 1", {uid()})
            .toInt();
    }

private slots:
    void cleanup()
    {
        VokDataSyncController::destroyInstance();
        m_standin.reset();
        m_fixture.reset();
    }

    void manualSyncRule_data()
    {
        QTest::addColumn<bool>("guest");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<bool>("ignoreInterval");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("wait");
        const int needsAccount = int(VokAccountFlow::ManualSync::NeedsAccount);
        const int tooSoon = int(VokAccountFlow::ManualSync::TooSoon);
        const int mayStart = int(VokAccountFlow::ManualSync::MayStart);
        // A controller that never synced counts its last sync at 0.
        QTest::newRow("guest") << true << qint64(1700000000) << false << needsAccount << 0;
        QTest::newRow("within the interval") << false << qint64(20) << false << tooSoon << 40;
        QTest::newRow("fresh answers") << false << qint64(20) << true << mayStart << 0;
        QTest::newRow("long after") << false << qint64(1700000000) << false << mayStart << 0;
    }

    void manualSyncRule()
    {
        QFETCH(bool, guest);
        QFETCH(qint64, now);
        QFETCH(bool, ignoreInterval);
        QFETCH(int, answer);
        QFETCH(int, wait);
        m_fixture.reset(new DataFixture(guest ? AppPref::visitorUserId() : DataFixture::defaultUid()));
        FakeClock clock(QDateTime::fromSecsSinceEpoch(now, Qt::UTC));
        VokDataSyncController::instance()->setIgnoreSyncInterval(ignoreInterval);
        VokAccountFlow flow;
        int left = -1;
        QCOMPARE(int(flow.manualSyncAsked(left)), answer);
        QCOMPARE(left, wait);
    }

    // A close with something not on the server (an answer, or a note,
    // favourite, exam, estimate or current book made just before) queues
    // the final sync and waits; once it went up the flow closes, and never
    // before.
    void closeWaitsForTheFinalSync_data()
    {
        QTest::addColumn<QString>("made");
        QTest::newRow("an answer") << "answer";
        QTest::newRow("a note") << "note";
        QTest::newRow("a favourite") << "favourite";
        QTest::newRow("an exam") << "exam";
        QTest::newRow("an estimate") << "estimate";
        QTest::newRow("the current book") << "current book";
    }
    void closeWaitsForTheFinalSync()
    {
        QFETCH(QString, made);
        QVERIFY(VokTest::startDemoSession(m_fixture, m_standin));
        AppPref::instance()->setValue(QStringLiteral("logout"), 0);
        VokAccountFlow flow;
        connect(VokDataSyncController::instance(), &VokDataSyncController::syncEnded, &flow,
                &VokAccountFlow::onSyncEnded);
        connect(VokDataSyncController::instance(), &VokDataSyncController::syncFailed, &flow,
                &VokAccountFlow::onSyncFailed);
        QTRY_VERIFY(!VokDataSyncController::instance()->isSyncing());
        // A first sync takes up what the sign-in left (the learn settings).
        QSignalSpy ended(VokDataSyncController::instance(), &VokDataSyncController::syncEnded);
        QVERIFY(VokDataSyncController::instance()->syncAll());
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
        QVERIFY(!VokAccountFlow::hasUnsyncedData());
        make(made);
        QVERIFY(VokAccountFlow::hasUnsyncedData());
        QSignalSpy closeNow(&flow, &VokAccountFlow::closeNow);
        QSignalSpy failed(&flow, &VokAccountFlow::closeSyncFailed);
        QVERIFY(!flow.closeAsked());
        QVERIFY(flow.isSyncingBeforeClose());
        QTRY_COMPARE_WITH_TIMEOUT(closeNow.count(), 1, 20000);
        QCOMPARE(unsyncedMems(), 0);
        QVERIFY(!VokAccountFlow::hasUnsyncedData());
        QCOMPARE(failed.count(), 0);
        QVERIFY(!flow.isSyncingBeforeClose());
    }

    // The final sync may itself leave a change to go up: the server holds
    // two live notes of one item (made on two other computers, kept by a
    // server that did not merge them), the newer stays here and the older
    // is removed, a change of its own. The close syncs once more for it
    // instead of reporting a failure, and the server ends with one note.
    void aChangeTheFinalSyncMakesGoesUpBeforeClosing()
    {
        QVERIFY(VokTest::startDemoSession(m_fixture, m_standin));
        AppPref::instance()->setValue(QStringLiteral("logout"), 0);
        VokAccountFlow flow;
        connect(VokDataSyncController::instance(), &VokDataSyncController::syncEnded, &flow,
                &VokAccountFlow::onSyncEnded);
        connect(VokDataSyncController::instance(), &VokDataSyncController::syncFailed, &flow,
                &VokAccountFlow::onSyncFailed);
        QTRY_VERIFY(!VokDataSyncController::instance()->isSyncing());
        QSignalSpy ended(VokDataSyncController::instance(), &VokDataSyncController::syncEnded);
        QVERIFY(VokDataSyncController::instance()->syncAll());
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
        // A note made here waits to go up: the close syncs.
        make("note");
        QVector<VokKrecord> items;
        QCOMPARE(VokKrecords::instance()->getKrecords(DataFixture::demoBookId(), items, 0, 2, false, false), 2);
        const VokKrecord& item = items.at(1);
        StandinServer& server = m_standin->server();
        const QStringList ids{"5c0000000000000000000e01", "5c0000000000000000000e02"};
        for (int i = 0; i < ids.size(); ++i) {
            const QJsonObject theirs{{"_id", ids.at(i)},
                                     {"link_id", item._id},
                                     {"ref_id", item.ref_id},
                                     {"kbiid", 1},
                                     {"link_bkid", DataFixture::demoBookId()},
                                     {"del", 0},
                                     {"ts", 1700000000 + 10 * (1 - i)}};
            QVERIFY(server.store().putRow(uid().toStdString(), "notes",
                                          {ids.at(i).toStdString(),
                                           QJsonDocument(theirs).toJson(QJsonDocument::Compact).toStdString(),
                                           server.now()}));
        }
        QSignalSpy closeNow(&flow, &VokAccountFlow::closeNow);
        QSignalSpy failed(&flow, &VokAccountFlow::closeSyncFailed);
        QSignalSpy synced(VokDataSyncController::instance(), &VokDataSyncController::syncMemsFinished);
        QVERIFY(!flow.closeAsked());
        QTRY_COMPARE_WITH_TIMEOUT(closeNow.count() + failed.count(), 1, 20000);
        QCOMPARE(closeNow.count(), 1);
        QCOMPARE(synced.count(), 2);
        QVERIFY(!VokAccountFlow::hasUnsyncedData());
        QVERIFY(VokKrecords::instance()->isNoteExists(item._id));
        QStringList liveOnServer;
        for (const StandinStore::Row& row : server.store().rowsSince(uid().toStdString(), "notes", 0)) {
            const QJsonObject note = QJsonDocument::fromJson(QByteArray::fromStdString(row.json)).object();
            if (note.value("link_id").toString() == item._id && note.value("del").toInt() == 0)
                liveOnServer << note.value("_id").toString();
        }
        // The newer of the two (changed ten seconds later) stays.
        QCOMPARE(liveOnServer, QStringList{ids.first()});
    }

    // Nothing waits to go up: the close goes on at once, without a sync.
    void nothingToUploadClosesAtOnce()
    {
        m_fixture.reset(new DataFixture);
        AppPref::instance()->setValue(QStringLiteral("logout"), 0);
        VokAccountFlow flow;
        QVERIFY(flow.closeAsked());
        QVERIFY(!flow.isSyncingBeforeClose());
        QVERIFY(!VokDataSyncController::instance()->isSyncing());
    }

    // The final sync fails: the flow asks (closeSyncFailed) instead of
    // closing, and a retry that goes up closes. The user information,
    // queued after the answers, is still on its way when their upload has
    // failed: a failed request puts the account on local data until the
    // probe finds the server, an unusable reply does not, and the user may
    // be asked before the rest of the sync has ended. The user's retry goes
    // up all the same.
    void aFailedFinalSyncAsksBeforeClosing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("a failed request") << "500";
        QTest::newRow("an unusable reply") << "malformed";
    }
    void aFailedFinalSyncAsksBeforeClosing()
    {
        QFETCH(QString, fault);
        QVERIFY(VokTest::startDemoSession(m_fixture, m_standin));
        AppPref::instance()->setValue(QStringLiteral("logout"), 0);
        VokAccountFlow flow;
        connect(VokDataSyncController::instance(), &VokDataSyncController::syncEnded, &flow,
                &VokAccountFlow::onSyncEnded);
        connect(VokDataSyncController::instance(), &VokDataSyncController::syncFailed, &flow,
                &VokAccountFlow::onSyncFailed);
        QTRY_VERIFY(!VokDataSyncController::instance()->isSyncing());
        addUnsyncedMem();
        QVERIFY(m_standin->setSwitch(QStringLiteral("/sync3/dynamicData"), fault, 1));
        VokTest::HoldingProxy proxy(m_standin->baseUrl());
        proxy.hold(QStringLiteral("/sync3/userInfo"));
        QSignalSpy closeNow(&flow, &VokAccountFlow::closeNow);
        QSignalSpy failed(&flow, &VokAccountFlow::closeSyncFailed);
        QVERIFY(!flow.closeAsked());
        QVERIFY(proxy.waitForHeld(30000));
        proxy.release();
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 20000);
        QCOMPARE(closeNow.count(), 0);
        QCOMPARE(unsyncedMems(), 1);
        // Asked at once, as the user may answer the box.
        QVERIFY(flow.retryCloseSync());
        QTRY_COMPARE_WITH_TIMEOUT(closeNow.count(), 1, 20000);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(unsyncedMems(), 0);
    }

    // The book apps' progress count only reads: the close does not wait
    // for one caught in a long read of the mems, the read is cut short once
    // it goes on, and nothing more is reported.
    void aCloseDoesNotWaitForTheProgressCount()
    {
        m_fixture.reset(new DataFixture);
        // Held for less than a close used to wait for the count.
        VokTest::StatementHold hold("GROUP BY Mem.level", 0, VokAppMemStat::StopTimeoutMs / 2);
        VokAppMemStat* count = VokAppMemStat::instance();
        QSignalSpy counted(count, &VokAppMemStat::percentCounted);
        count->startJobs({{QStringLiteral("app"), {DataFixture::demoBookId()}}}, 1);
        QTRY_COMPARE(hold.held(), 1);
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
        VokAccountFlow flow;
        flow.finishClose();
        // Back while the count is still held.
        const bool returnedAtOnce = count->isRunning();
        hold.release();
        QTRY_VERIFY(!count->isRunning());
        qInstallMessageHandler(previous);
        QVERIFY(returnedAtOnce);
        QCOMPARE(counted.count(), 0);
        QVERIFY2(warnings.join('\n').contains(QLatin1String("interrupted")), qPrintable(warnings.join('\n')));
    }

    void guestImportIsOfferedOnlyToAFirstUserWithNothing_data()
    {
        QTest::addColumn<bool>("guestLearned");
        QTest::addColumn<bool>("userLearned");
        QTest::addColumn<bool>("wanted");
        QTest::newRow("the guest learned, the user not") << true << false << true;
        QTest::newRow("the guest learned nothing") << false << false << false;
        QTest::newRow("the user learned too") << true << true << false;
    }

    void guestImportIsOfferedOnlyToAFirstUserWithNothing()
    {
        QFETCH(bool, guestLearned);
        QFETCH(bool, userLearned);
        QFETCH(bool, wanted);
        m_fixture.reset(new DataFixture);
        VokDatabase::instance()->setHasVisitorData(guestLearned);
        VokDatabase::instance()->setProperty("firstLoginUserId", uid());
        if (userLearned)
            addUnsyncedMem();
        VokAccountFlow flow;
        QCOMPARE(flow.guestImportWanted(), wanted);
    }
};

VOK_TEST_MAIN(TestAccountFlow)
#include "tst_accountflow.moc"
