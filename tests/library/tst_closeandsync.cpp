#include <atomic>
#include <functional>
#include <thread>

#include <QCloseEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>

#include "cardfixture.h"
#include "changepasswordsheet.h"
#include "eventloopwatch.h"
#include "fakeclock.h"
#include "fulldatabase.h"
#include "learnfixture.h"
#include "learnsheet.h"
#include "loginsheet.h"
#include "mediafixture.h"
#include "messageboxanswer.h"
#include "questionbase.h"
#include "shotfixture.h"
#include "standinfixture.h"
#include "studyoptionsheet.h"
#include "syncmessagebox.h"
#include "synctestdata.h"
#include "tovmessagebox.h"
#include "vokapplication.h"
#include "vokdatabase.h"
#include "vokdatasyncbase.h"
#include "vokdatasynccontroller.h"
#include "voklearnfinisheddialog.h"
#include "voklearnfinishingdialog.h"
#include "vokmem.h"
#include "vokmemsave.h"
#include "voksession.h"
#include "voksessioncontroller.h"
#include "voksheetmanager.h"
#include "windowfixture.h"

using VokTest::DataFixture;
using VokTest::FixtureMem;
using VokTest::StandinFixture;

namespace {

const QString Krid = QStringLiteral("5e0be10064656d6f02000001");

// Runs the application's event loop as the program does, starting with
// start, until something quits it; the exit code, or -1 when nothing quit
// within the time. The loop's end makes later loops of the test run again.
int runUntilQuit(const std::function<void()>& start, int timeoutMs = 30000)
{
    QTimer::singleShot(0, start);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    guard.start(timeoutMs);
    return QCoreApplication::exec();
}

// An answered item of a page, as the learning engine hands it to the
// writer; n numbers it.
VokKrecord answeredItem(int n = 0)
{
    VokKrecord item;
    item._id = QStringLiteral("5e0be10064656d6f08%1").arg(n, 6, 10, QChar('0'));
    item.ref_id = n == 0 ? Krid : QStringLiteral("5e0be10064656d6f02%1").arg(n, 6, 10, QChar('0'));
    item.kbiid = 1;
    item.bkid = QStringLiteral("5e0be10064656d6f03000001");
    return item;
}

VokLearnEntry answeredEntry()
{
    VokLearnEntry entry;
    entry.oldLevel = 0;
    entry.newLevel = 1;
    entry.answeredAt = 1700000000;
    entry.stage = 3;
    entry.kbiid = 1;
    entry.seconds = 5;
    return entry;
}

} // namespace

// Closing the program: the final upload of what was learned, its box and its
// failure box, a page that answers later, the guest's data after a logout,
// answers the writer could not save; the manual sync's sixty seconds and its
// retry after a failure; logging out during a sync; the offer to take over
// the guest's data; quitting from a learning session with a slow writer.
class TestCloseAndSync : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<StandinFixture> m_standin;
    MainWindow* m_window = nullptr;

    QString uid() { return AppPref::instance()->currentUserId(); }
    VokDataSyncController* controller() { return VokDataSyncController::instance(); }
    void openWindow() { m_window = VokTest::openMainWindow(QRect(0, 0, 820, 680)); }
    TovMessageBox* shownBox(const QString& name)
    {
        for (TovMessageBox* found : m_window->findChildren<TovMessageBox*>(name)) {
            if (found->isVisible())
                return found;
        }
        return nullptr;
    }
    void addUnsyncedMem(const QString& user)
    {
        FixtureMem mem;
        mem.uid = user;
        mem.krid = Krid;
        mem.level = 4;
        m_fixture->addMemRow(mem);
    }
    int unsyncedMems(const QString& user)
    {
        return m_fixture->scalar(m_fixture->userFile(user), "select count(*) from mems where uid = ? and sync != 1",
                                 {user})
            .toInt();
    }
    bool memOnServer(const QString& user)
    {
        return m_standin->server().store().row(user.toStdString(), "mem", Krid.toStdString()).has_value();
    }
    // Sends the window the close the title bar's button sends; true when the
    // window accepted it.
    bool requestClose()
    {
        QCloseEvent event;
        QCoreApplication::sendEvent(m_window, &event);
        return event.isAccepted();
    }
    // The demo user signed in to the stand-in server with one answer that
    // is not on the server yet, and the window open.
    void signedInWithAnAnswer()
    {
        QVERIFY(VokTest::startDemoSession(m_fixture, m_standin));
        AppPref::instance()->setValue(QStringLiteral("logout"), 0);
        m_standin->recordRequests();
        addUnsyncedMem(uid());
        QCOMPARE(unsyncedMems(uid()), 1);
        openWindow();
    }

    // A picture of the box over the window for a person to look at; the
    // box's texts and buttons fit.
    void shotBox(const QString& name, QWidget* box)
    {
        // The close-sync box goes by itself once the upload has ended, which
        // on a quick machine can be before its picture is taken.
        const QString fault = VokTest::dialogShotFault(m_window->outerWidget(), box,
                                                       VokTest::shotDir(QStringLiteral("closeandsync")), name);
        if (fault.endsWith(QStringLiteral(" closed before its picture")))
            return;
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // The guest learning the first two items of a book in the window.
    void learnTwoItems()
    {
        m_fixture.reset(new DataFixture(AppPref::visitorUserId()));
        QVERIFY(VokTest::selectShippedSkin());
        const QString book = QStringLiteral("5b00000000000000000000d1");
        m_fixture->addKbase(1, 1, 1);
        VokTest::makeLearnBook(*m_fixture, book, 5);
        VokTest::installCardPages(*m_fixture);
        VokTest::quietLearnSettings(uid());
        VokTest::setLearnPauses(20, -1, uid());
        AppPref::instance()->setCurrentBookId(book);
        openWindow();

        StudyOptionSheet::instance()->setup(book, 1, -100, 0, false);
        m_window->learnSheet();
        StudyOptionSheet::instance()->button(StudyOptionSheet::LearnNew)->click();
        LearnSheet* page = m_window->learnSheet();
        QVERIFY(page->isVisible());
        QVERIFY(page->currentCard());
        const QString first = page->currentCard()->krecord.question;
        QTest::mouseClick(page->buttonByData(LearnSheet::Known), Qt::LeftButton);
        QTRY_VERIFY(!page->isWaitingNext() && page->currentCard()->krecord.question != first);
        const QString second = page->currentCard()->krecord.question;
        QTest::mouseClick(page->buttonByData(LearnSheet::Known), Qt::LeftButton);
        QTRY_VERIFY(!page->isWaitingNext() && page->currentCard()->krecord.question != second);
    }
    static bool finishedDialogShown()
    {
        return LearnSheet::finishedDialog() && LearnSheet::finishedDialog()->isVisible();
    }
    // Over the main window the dialog lies on its dialog frame.
    QList<VokLearnFinishingDialog*> finishingDialogs()
    {
        QList<VokLearnFinishingDialog*> shown;
        for (VokLearnFinishingDialog* dialog : m_window->findChildren<VokLearnFinishingDialog*>()) {
            if (dialog->isVisible())
                shown << dialog;
        }
        return shown;
    }

private slots:
    void initTestCase()
    {
        VokTest::workOffline();
    }

    void cleanup()
    {
        VokSession::setDefaultIdleLimit(VokSession::DefaultIdleLimitMs);
        VokSession::setDefaultPace(VokTransferLimits::MinimumBytesPerSecond, VokTransferLimits::DefaultPaceWindowMs);
        StudyOptionSheet::destroyInstance();
        if (m_window)
            VokTest::closeMainWindow(m_window);
        VokDataSyncController::destroyInstance();
        VokSessionController::destroyInstance();
        m_standin.reset();
        QVERIFY(VokTest::waitForMemsWriter());
        m_fixture.reset();
    }

    // The close uploads first and the window goes by itself once the sync
    // has ended, the row on the server.
    void closeUploadsFirstThenCloses()
    {
        signedInWithAnAnswer();
        bool accepted = true;
        QString boxText;
        const int code = runUntilQuit([&] {
            accepted = requestClose();
            if (TovMessageBox* box = shownBox(QStringLiteral("syncBeforeCloseMsgBox"))) {
                boxText = box->textLabel()->text();
                shotBox(QStringLiteral("close_sync_box"), box);
            }
        });
        QCOMPARE(code, 0);
        QVERIFY2(!accepted, "the first close waits for the upload");
        QCOMPARE(boxText, QStringLiteral("Syncing user info, please wait..."));
        QVERIFY(memOnServer(uid()));
        QCOMPARE(unsyncedMems(uid()), 0);
        QVERIFY(m_standin->paths().contains("/sync3/dynamicData"));
    }

    // Close on that box leaves at once: the sync stops, the row stays for
    // the next start.
    void closeOnTheSyncBoxLeavesAtOnce()
    {
        signedInWithAnAnswer();
        QVERIFY(m_standin->setSwitch("/sync3/dynamicData", "stall:3000"));
        const int code = runUntilQuit([&] {
            QVERIFY(!requestClose());
            TovMessageBox* box = shownBox(QStringLiteral("syncBeforeCloseMsgBox"));
            QVERIFY(box);
            // Once the upload is under way.
            QTimer::singleShot(300, box, [box] { box->close(); });
        });
        QCOMPARE(code, 0);
        QVERIFY(controller()->queue().isEmpty());
        QVERIFY(!controller()->isSyncing());
        QCOMPARE(unsyncedMems(uid()), 1);
    }

    // A 500 on the upload: the failure box, the program stays; Yes tries
    // again and the window closes once the row is up.
    void failedCloseSyncAsksAndYesRetries()
    {
        signedInWithAnAnswer();
        QVERIFY(m_standin->setSwitch("/sync3/dynamicData", "500"));
        QVERIFY(!requestClose());
        QTRY_VERIFY_WITH_TIMEOUT(shownBox(QStringLiteral("syncBeforeCloseFailedMsgBox")), 20000);
        TovMessageBox* failed = shownBox(QStringLiteral("syncBeforeCloseFailedMsgBox"));
        QCOMPARE(failed->textLabel()->text(), QStringLiteral("sync failed ,please check network and try again."));
        shotBox(QStringLiteral("close_sync_failed_box"), failed);
        QVERIFY(!shownBox(QStringLiteral("syncBeforeCloseMsgBox")));
        QVERIFY(m_window->outerWidget()->isVisible());
        QVERIFY(!m_window->isSyncingBeforeClose());
        QCOMPARE(unsyncedMems(uid()), 1);
        // The failure box stays up however long the sync side goes on.
        QTRY_VERIFY_WITH_TIMEOUT(!controller()->isSyncing(), 20000);
        QVERIFY(failed->isVisible());

        m_standin->server().switches().clear();
        const int code = runUntilQuit([&] {
            failed->buttonBox()->button(QDialogButtonBox::Yes)->click();
            QVERIFY(shownBox(QStringLiteral("syncBeforeCloseMsgBox")));
            QVERIFY(controller()->queue().contains(VokDataSyncController::Mems));
        });
        QCOMPARE(code, 0);
        QVERIFY(memOnServer(uid()));
        QCOMPARE(unsyncedMems(uid()), 0);
    }

    void failedCloseSyncNoLeaves()
    {
        signedInWithAnAnswer();
        QVERIFY(m_standin->setSwitch("/sync3/dynamicData", "500"));
        QVERIFY(!requestClose());
        QTRY_VERIFY_WITH_TIMEOUT(shownBox(QStringLiteral("syncBeforeCloseFailedMsgBox")), 20000);
        TovMessageBox* failed = shownBox(QStringLiteral("syncBeforeCloseFailedMsgBox"));
        const int code = runUntilQuit([&] { failed->buttonBox()->button(QDialogButtonBox::No)->click(); });
        QCOMPARE(code, 0);
        QCOMPARE(unsyncedMems(uid()), 1);
    }

    // Whose rows a close uploads: the signed-in user's, or after a logout
    // the guest's (who has none here, so the window closes at once).
    void closeChecksTheRowsOfWhoWorksNow_data()
    {
        QTest::addColumn<int>("logout");
        QTest::addColumn<bool>("uploads");
        QTest::newRow("signed in") << 0 << true;
        QTest::newRow("logged out: the guest") << 1 << false;
    }
    void closeChecksTheRowsOfWhoWorksNow()
    {
        QFETCH(int, logout);
        QFETCH(bool, uploads);
        signedInWithAnAnswer();
        AppPref::instance()->setValue(QStringLiteral("logout"), logout);
        bool accepted = false;
        const int code = runUntilQuit([&] { accepted = requestClose(); });
        QCOMPARE(code, 0);
        QCOMPARE(accepted, !uploads);
        QCOMPARE(memOnServer(uid()), uploads);
    }

    // The learn page is asked once; until it has answered, further closes
    // are ignored without asking it again. No keeps the session.
    void learnPageHoldsTheCloseUntilItAnswers()
    {
        learnTwoItems();
        if (QTest::currentTestFailed())
            return;
        LearnSheet* page = m_window->learnSheet();
        QVERIFY(!requestClose());
        QCOMPARE(finishingDialogs().size(), 1);
        QVERIFY(!requestClose());
        QCOMPARE(finishingDialogs().size(), 1);
        finishingDialogs().first()->noButton()->click();
        QTRY_VERIFY(finishingDialogs().isEmpty());
        QVERIFY(page->isVisible());
        QVERIFY(m_window->outerWidget()->isVisible());
        // Answered: the next close asks again.
        QVERIFY(!requestClose());
        QCOMPARE(finishingDialogs().size(), 1);
        finishingDialogs().first()->noButton()->click();
        QTRY_VERIFY(finishingDialogs().isEmpty());
    }

    // Escape on the finishing dialog is its No and on the finished dialog its
    // Finish, also where the dialog lies on the window's dialog frame, which
    // its closing hides first: the session goes on and the finish button
    // asks again; at the end of the page the page closes.
    void finishDialogsTakeEscape()
    {
        learnTwoItems();
        if (QTest::currentTestFailed())
            return;
        LearnSheet* page = m_window->learnSheet();
        auto* finishLearn = page->findChild<QToolButton*>(QStringLiteral("finishLearn"));
        for (int round = 0; round < 2; ++round) {
            QTest::mouseClick(finishLearn, Qt::LeftButton);
            QCOMPARE(finishingDialogs().size(), 1);
            QTest::keyClick(finishingDialogs().first(), Qt::Key_Escape);
            QTRY_VERIFY(finishingDialogs().isEmpty());
            QVERIFY(page->isVisible());
            QVERIFY(!page->property("allLearnedMsgShown").toBool());
        }
        // At the end of the page, Escape on the finished dialog finishes.
        for (int answers = 0; answers < 20 && !finishedDialogShown(); ++answers) {
            QTRY_VERIFY(!page->isWaitingNext());
            QTest::mouseClick(page->buttonByData(LearnSheet::Known), Qt::LeftButton);
        }
        QTRY_VERIFY(finishedDialogShown());
        QTest::keyClick(LearnSheet::finishedDialog(), Qt::Key_Escape);
        QTRY_VERIFY(!page->isVisible());
        QVERIFY(!finishedDialogShown());
    }

    // Quitting in the middle of a session with the writer held back for six
    // seconds: every answered item is in mems once the program has ended.
    void quitDuringLearningKeepsEveryAnswer()
    {
        learnTwoItems();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!requestClose());
        const QList<VokLearnFinishingDialog*> asks = finishingDialogs();
        QCOMPARE(asks.size(), 1);

        // Another connection holds the user's file for six seconds.
        const QString file = m_fixture->userFile(uid());
        std::atomic<bool> locked{false};
        std::thread other([&file, &locked] {
            const QString name = QStringLiteral("slow-writer");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(file);
                QSqlQuery query(db);
                locked = db.open() && query.exec("BEGIN IMMEDIATE");
                QThread::msleep(6000);
                query.exec("COMMIT");
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        QTRY_VERIFY(locked);
        const int code = runUntilQuit([&] { asks.first()->yesButton()->click(); }, 60000);
        other.join();
        QCOMPARE(code, 0);
        QVERIFY2(!VokMemSave::instance()->isBusy(), "the program ended after its writer");
        QCOMPARE(m_fixture->scalar(file, "select count(*) from mems where uid = ?", {uid()}).toInt(), 2);
    }

    // A manual sync within sixty seconds of the last one is refused with
    // the seconds left, in a box that goes by itself; nothing is queued.
    void syncWait_data()
    {
        QTest::addColumn<qint64>("sinceLast");
        QTest::addColumn<bool>("ignore");
        QTest::addColumn<int>("wait");
        QTest::newRow("at once") << qint64(0) << false << 60;
        QTest::newRow("20 s later") << qint64(20) << false << 40;
        QTest::newRow("59 s later") << qint64(59) << false << 1;
        QTest::newRow("61 s later") << qint64(61) << false << 0;
        QTest::newRow("fresh answers waive the wait") << qint64(20) << true << 0;
        QTest::newRow("last sync an hour ahead") << qint64(-3600) << false << 0;
    }
    void syncWait()
    {
        QFETCH(qint64, sinceLast);
        QFETCH(bool, ignore);
        QFETCH(int, wait);
        const qint64 last = 1700000000;
        QCOMPARE(MainWindow::syncWaitSeconds(last + sinceLast, last, ignore), wait);
    }

    void secondManualSyncTwentySecondsLater()
    {
        FakeClock clock(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        signedInWithAnAnswer();
        QSignalSpy ended(controller(), &VokDataSyncController::syncEnded);
        m_window->onSync();
        QVERIFY(m_window->syncMessageBox() && m_window->syncMessageBox()->isVisible());
        QTRY_COMPARE(m_window->syncMessageBox()->textLabel()->text(), QStringLiteral("Syncing user info, please wait..."));
        shotBox(QStringLiteral("sync_box"), m_window->syncMessageBox());
        QTRY_VERIFY_WITH_TIMEOUT(ended.count() >= 1 && !controller()->isSyncing(), 20000);
        QCOMPARE(controller()->lastSyncTime(), uint(1700000000));
        QVERIFY(memOnServer(uid()));

        clock.advanceSecs(20);
        m_window->onSync();
        TovMessageBox* box = shownBox(QStringLiteral("syncIntervalMsgBox"));
        QVERIFY(box);
        QCOMPARE(box->textLabel()->text(), QStringLiteral("Please does not sync.\n\nPlease try 40 seconds later.\n"));
        shotBox(QStringLiteral("countdown_box"), box);
        QVERIFY(controller()->queue().isEmpty());
        auto* timer = box->findChild<QTimer*>(QStringLiteral("selfCloseTimer"));
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), MainWindow::SelfClosingBoxMs);
        timer->start(0);
        QTRY_VERIFY(!box->isVisible());

        // A last sync in the future counts as long ago.
        clock.set(QDateTime::fromSecsSinceEpoch(1700000000 - 3600, Qt::UTC));
        m_window->onSync();
        QVERIFY(!shownBox(QStringLiteral("syncIntervalMsgBox")));
        QVERIFY(!controller()->queue().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!controller()->isSyncing(), 20000);
    }

    // A sync that failed before the answers went up leaves them waiting:
    // the Sync button keeps its mark, and a retry a moment later starts at
    // once instead of being told that a sync has just run.
    void aFailedSyncMayBeTriedAgainAtOnce()
    {
        FakeClock clock(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        signedInWithAnAnswer();
        QSignalSpy ended(controller(), &VokDataSyncController::syncEnded);
        m_window->onSync();
        QTRY_VERIFY_WITH_TIMEOUT(ended.count() >= 1 && !controller()->isSyncing(), 20000);
        QCOMPARE(unsyncedMems(uid()), 0);
        auto* syncButton = m_window->centralWidget()->findChild<QToolButton*>(QStringLiteral("sync"));
        QVERIFY(syncButton);

        // A page learned ten seconds later, whose sync fails once.
        clock.advanceSecs(10);
        QVERIFY(
            m_fixture->exec(m_fixture->userFile(uid()), "update mems set level = 5, sync = 0 where uid = ?", {uid()}));
        m_window->refreshLearnInfo();
        QVERIFY(syncButton->property("dirty").toBool());
        QVERIFY(m_standin->setSwitch("/sync3/dynamicData", "500", 1));
        m_window->onSync();
        QTRY_VERIFY_WITH_TIMEOUT(shownBox(QStringLiteral("syncFailedMsgBox")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!controller()->isSyncing(), 20000);
        shownBox(QStringLiteral("syncFailedMsgBox"))->buttonBox()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(unsyncedMems(uid()), 1);
        QVERIFY2(syncButton->property("dirty").toBool(), "the mark went with the answers still here");

        clock.advanceSecs(5);
        m_window->onSync();
        QVERIFY2(!shownBox(QStringLiteral("syncIntervalMsgBox")), "the retry was refused as a sync too soon");
        QTRY_COMPARE_WITH_TIMEOUT(unsyncedMems(uid()), 0, 20000);
        QTRY_VERIFY(!syncButton->property("dirty").toBool());
    }

    // A manual sync that gets no answer (the server is down, or it keeps
    // the line open and sends nothing or a byte now and then, or it
    // announces a reply far larger than that request's can be, or sends
    // one) blames the network, not the session, says which part failed and
    // why, by the limit the fault runs into; the sync box goes, and the
    // window answers all the while. Each row scales down only the limit it
    // is about: the others stay far above the time the row takes on a
    // loaded machine, so that its own limit is the one that cuts.
    void manualSyncWithoutAnAnswerFailsInTimeAndSaysWhat_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("idleMs");
        QTest::addColumn<int>("paceWindowMs");
        QTest::addColumn<QString>("why");
        const int idle = VokSession::DefaultIdleLimitMs;
        const int pace = VokTransferLimits::DefaultPaceWindowMs;
        QTest::newRow("server down") << ""
                                     << "down" << idle << pace << "User information: ";
        QTest::newRow("server silent") << "/sync3/*"
                                       << "stall:30000" << 2000 << pace
                                       << "User information: no data from the server for 2 seconds.";
        QTest::newRow("server trickling")
            << "/sync3/*"
            << "trickle:200" << idle << 2000 << "User information: the transfer moved only";
        const QString larger = QStringLiteral(": the reply would be larger than %1");
        const QString hugeJson = QStringLiteral("pad:%1").arg(300 * VokReplyLimits::MiB);
        QTest::newRow("user information announced at 10^12 bytes")
            << "/sync3/userInfo"
            << "lie:5000" << idle << pace << "User information" + larger.arg("256 KiB");
        QTest::newRow("user information of 300 MB")
            << "/sync3/userInfo" << hugeJson << idle << pace << "User information" + larger.arg("256 KiB");
        QTest::newRow("learning data announced at 10^12 bytes")
            << "/sync3/dynamicData"
            << "lie:5000" << idle << pace << "Learning data" + larger.arg("64 MiB");
        QTest::newRow("learning data with 300 MB of blanks after it")
            << "/sync3/dynamicData" << hugeJson << idle << pace << "Learning data" + larger.arg("64 MiB");
        // A length such a reply may have: the trickle falls below the pace.
        QTest::newRow("learning data announced at 1 MB, trickled")
            << "/sync3/dynamicData"
            << "lie:200:1000000" << idle << 2000 << "Learning data: the transfer moved only";
    }
    void manualSyncWithoutAnAnswerFailsInTimeAndSaysWhat()
    {
        QFETCH(QString, path);
        QFETCH(QString, fault);
        QFETCH(int, idleMs);
        QFETCH(int, paceWindowMs);
        QFETCH(QString, why);
        VokSession::setDefaultIdleLimit(idleMs);
        VokSession::setDefaultPace(VokTransferLimits::MinimumBytesPerSecond, paceWindowMs);
        signedInWithAnAnswer();
        if (fault == "down")
            m_standin->server().stop();
        else
            QVERIFY(m_standin->setSwitch(path, fault));
        VokTest::EventLoopWatch watch;
        QElapsedTimer clock;
        clock.start();
        m_window->onSync();
        QTRY_VERIFY_WITH_TIMEOUT(shownBox(QStringLiteral("syncFailedMsgBox")), 60000);
        qInfo("a failed manual sync (%s) said so after %lld ms; the event loop's longest gap: %lld ms",
              qPrintable(fault), clock.elapsed(), watch.longestGapMs());
        QVERIFY2(watch.longestGapMs() < VokTest::EventLoopWatch::FrozenMs,
                 qPrintable(QString::number(watch.longestGapMs())));
        // The reason names the limit that cut: the scaled-down one of the
        // row, or the size of the reply's kind, never the server's own end.
        const QString text = shownBox(QStringLiteral("syncFailedMsgBox"))->textLabel()->text();
        QVERIFY2(text.startsWith(QStringLiteral("sync failed ,please check network and try again.\n") + why),
                 qPrintable(text));
        QTRY_VERIFY(!m_window->syncMessageBox()->isVisible());
        QCOMPARE(unsyncedMems(uid()), 1);
    }

    // A sync whose sound reply cannot be stored here, the disk being full,
    // says so in the failure box whether the user asked for the sync or it
    // ran by itself (a full disk does not mend itself), and changes
    // nothing: the answer still waits to go up, and nothing of the
    // server's rows was half written.
    void aSyncThatCannotStoreItsReplySaysTheDiskIsFull_data()
    {
        QTest::addColumn<bool>("manual");
        QTest::newRow("asked for") << true;
        QTest::newRow("by itself") << false;
    }
    void aSyncThatCannotStoreItsReplySaysTheDiskIsFull()
    {
        QFETCH(bool, manual);
        signedInWithAnAnswer();
        QTRY_VERIFY_WITH_TIMEOUT(!controller()->isSyncing(), 20000);
        const QString countMems = QStringLiteral("select count(*) from mems where uid = ?");
        const int before = m_fixture->scalar(m_fixture->userFile(uid()), countMems, {uid()}).toInt();
        // Rows of the server that need room here.
        QVERIFY(VokTest::putServerMems(m_standin->server(), uid(), 200));
        // The sync thread's connections go with it; the next one opens on a
        // file without room.
        controller()->stopSync();
        VokTest::FullDatabase full(m_fixture->userFile(uid()));
        if (manual)
            m_window->onSync();
        else
            QVERIFY(controller()->syncMems());
        QTRY_VERIFY_WITH_TIMEOUT(shownBox(QStringLiteral("syncFailedMsgBox")), 20000);
        QVERIFY(VokTest::FullDatabase::limitedConnections() > 0);
        const QString text = shownBox(QStringLiteral("syncFailedMsgBox"))->textLabel()->text();
        // The part that failed first: a sync the user asks for stores the
        // user information before the learning data.
        QVERIFY2(
            text.startsWith(QStringLiteral("Sync failed: the disk is full. Please free some space and sync again.\n"))
                && text.endsWith(QStringLiteral(": the disk is full.")),
            qPrintable(text));
        if (!manual)
            QVERIFY2(text.contains(QStringLiteral("\nLearning data: ")), qPrintable(text));
        QCOMPARE(unsyncedMems(uid()), 1);
        QCOMPARE(m_fixture->scalar(m_fixture->userFile(uid()), countMems, {uid()}).toInt(), before);
    }

    // A manual sync while the program works on the local data (the server
    // was gone at the login) logs in first; when that login falls back to
    // the local data again, the sync ends and says why instead of waiting
    // for ever.
    void manualSyncWaitingForALoginThatFailsEnds()
    {
        signedInWithAnAnswer();
        VokSessionController::instance()->onSyncError(VokDataSyncBase::HttpFailure);
        QCOMPARE(VokSessionController::instance()->loginState(), int(VokSessionController::LocalData));
        m_standin->server().stop();
        QSignalSpy notice(controller(), &VokDataSyncController::serverUnreachableNotice);
        m_window->onSync();
        QTRY_COMPARE_WITH_TIMEOUT(notice.count(), 1, 20000);
        QTRY_VERIFY(!m_window->syncMessageBox()->isVisible());
        QVERIFY(controller()->queue().isEmpty());
        QCOMPARE(unsyncedMems(uid()), 1);
    }

    // A manual sync that went through says so briefly, then its box goes.
    void finishedManualSyncSaysSo()
    {
        signedInWithAnAnswer();
        m_window->onSync();
        QTRY_COMPARE_WITH_TIMEOUT(m_window->syncMessageBox()->textLabel()->text(), QStringLiteral("Sync finished."),
                                  20000);
        QVERIFY(m_window->syncMessageBox()->isVisible());
        QVERIFY(memOnServer(uid()));
        // The box stays a moment on its timer, then goes.
        auto* timer = m_window->syncMessageBox()->findChild<QTimer*>(QStringLiteral("syncDoneTimer"));
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), MainWindow::SyncDoneShownMs);
        timer->start(0);
        QTRY_VERIFY(!m_window->syncMessageBox()->isVisible());
        QVERIFY(!shownBox(QStringLiteral("syncFailedMsgBox")));
    }

    // The guest pressing Sync is told that it needs an account; nothing is
    // queued.
    void guestIsToldSyncNeedsAnAccount()
    {
        m_fixture.reset(new DataFixture(AppPref::visitorUserId()));
        QVERIFY(VokSessionController::isVisitor());
        openWindow();
        m_window->onSync();
        TovMessageBox* box = shownBox(QStringLiteral("syncNeedsAccountMsgBox"));
        QVERIFY(box);
        QVERIFY(box->textLabel()->text().contains(QStringLiteral("needs an account")));
        QVERIFY(controller()->queue().isEmpty());
        auto* timer = box->findChild<QTimer*>(QStringLiteral("selfCloseTimer"));
        QVERIFY(timer && timer->isActive());

        // Nor has the guest a password to change: the settings entry says so.
        m_window->onChangePassword();
        box = shownBox(QStringLiteral("passwordNeedsAccountMsgBox"));
        QVERIFY(box);
        QVERIFY(box->textLabel()->text().contains(QStringLiteral("needs an account")));
        QVERIFY(!m_window->findChild<ChangePasswordSheet*>());
    }

    // Logging out while a sync runs asks first: No keeps the user signed in,
    // Yes stops the sync and shows the login page.
    void logoutWhileSyncingAsks()
    {
        signedInWithAnAnswer();
        QVERIFY(m_standin->setSwitch("/sync3/dynamicData", "stall:4000"));
        QVERIFY(controller()->syncMems());
        QTRY_VERIFY(controller()->isSyncing());

        VokTest::AnsweredBox seen;
        VokTest::answerNextMessageBox(QDialogButtonBox::No, &seen);
        m_window->onLogout();
        QVERIFY(seen.answered);
        QCOMPARE(seen.text, QStringLiteral("It's syncing with server, Are you sure to logout?"));
        QCOMPARE(VokSessionController::instance()->loginState(), int(VokSessionController::LoggedIn));
        QVERIFY(!m_window->loginSheet()->isVisible());
        QCOMPARE(AppPref::instance()->value(QStringLiteral("logout")).toInt(), 0);

        VokTest::AnsweredBox again;
        VokTest::answerNextMessageBox(QDialogButtonBox::Yes, &again);
        m_window->onLogout();
        QVERIFY(again.answered);
        QVERIFY(!controller()->isSyncing());
        QVERIFY(m_window->loginSheet()->isVisible());
        QCOMPARE(AppPref::instance()->value(QStringLiteral("logout")).toInt(), 1);
    }

    // The guest's answers, taken over by a user who signed in here for the
    // first time, go up with the close, and the window closes by itself.
    void closeAfterTheGuestImportUploadsIt()
    {
        QVERIFY(VokTest::startDemoSession(m_fixture, m_standin));
        AppPref::instance()->setValue(QStringLiteral("logout"), 0);
        const QString guest = AppPref::visitorUserId();
        m_fixture->addMem(guest, Krid, 6);
        QSqlDatabase::database("fixture:" + m_fixture->userFile(guest)).close();
        VokDatabase::instance()->setHasVisitorData(true);
        VokDatabase::instance()->setProperty("firstLoginUserId", uid());
        openWindow();
        emit controller()->syncEnded();
        TovMessageBox* offer = shownBox(QStringLiteral("importMsgBox"));
        QVERIFY(offer);
        offer->buttonBox()->button(QDialogButtonBox::Yes)->click();
        QCOMPARE(unsyncedMems(uid()), 1);

        bool failureShown = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this,
                [&] { failureShown = failureShown || shownBox(QStringLiteral("syncBeforeCloseFailedMsgBox")); });
        watch.start(50);
        const int code = runUntilQuit([&] { QVERIFY(!requestClose()); }, 20000);
        QVERIFY2(!failureShown, "the close sync failed");
        QCOMPARE(code, 0);
        QVERIFY(memOnServer(uid()));
        QCOMPARE(unsyncedMems(uid()), 0);
    }

    // After the first sync of a user who signed in for the first time on a
    // computer where the guest learned, the guest's data is offered.
    void guestImportOffer_data()
    {
        QTest::addColumn<bool>("guestData");
        QTest::addColumn<bool>("firstLogin");
        QTest::addColumn<bool>("ownMems");
        QTest::addColumn<bool>("offered");
        QTest::newRow("all met") << true << true << false << true;
        QTest::newRow("no guest data") << false << true << false << false;
        QTest::newRow("signed in here before") << true << false << false << false;
        QTest::newRow("the user learned already") << true << true << true << false;
    }
    void guestImportOffer()
    {
        QFETCH(bool, guestData);
        QFETCH(bool, firstLogin);
        QFETCH(bool, ownMems);
        QFETCH(bool, offered);
        m_fixture.reset(new DataFixture);
        // The guest's own file with one answer in it.
        const QString guest = AppPref::visitorUserId();
        QVERIFY(VokTest::copyFile(m_fixture->programDir() + "/mems.rdb", m_fixture->userFile(guest)));
        m_fixture->addMem(guest, Krid, 6);
        QSqlDatabase::database("fixture:" + m_fixture->userFile(guest)).close();
        if (ownMems)
            addUnsyncedMem(uid());
        VokDatabase::instance()->setHasVisitorData(guestData);
        VokDatabase::instance()->setProperty("firstLoginUserId", firstLogin ? uid() : QString());
        openWindow();
        emit controller()->syncEnded();
        TovMessageBox* box = shownBox(QStringLiteral("importMsgBox"));
        QCOMPARE(box != nullptr, offered);
        if (!box)
            return;
        QCOMPARE(box->textLabel()->text(), QStringLiteral("import user data from visitor?"));
        shotBox(QStringLiteral("guest_import_box"), box);
        box->buttonBox()->button(QDialogButtonBox::Yes)->click();
        QVERIFY(!box->isVisible());
        QSqlQuery level(VokDatabase::instance()->connection());
        level.prepare(QStringLiteral("select level from mems where uid = ? and krid = ?"));
        level.addBindValue(uid());
        level.addBindValue(Krid);
        QVERIFY(level.exec() && level.next());
        QCOMPARE(level.value(0).toInt(), 6);
        // The guest's data went to this account: the next account that signs
        // in here first is not offered it again.
        QVERIFY(!VokDatabase::instance()->hasVisitorData());
    }

    // Answers the writer cannot save, the disk being full, are told at once
    // and kept; a retry that fails again adds no box. A close while they
    // are still not saved asks first: No keeps the program and the
    // answers, Yes leaves without them.
    void unsavedAnswersAreToldAndAskedAboutAtTheClose()
    {
        m_fixture.reset(new DataFixture);
        AppPref::instance()->setValue(QStringLiteral("logout"), 0);
        VokTest::FullDatabase full(m_fixture->userFile(uid()));
        openWindow();
        VokMemSave* writer = VokMemSave::instance();
        QSignalSpy failed(writer, &VokMemSave::saveFailed);
        // A page long enough to need more room than the file has spare.
        QVector<VokKrecord> items;
        QVector<VokLearnEntry> entries;
        for (int n = 0; n < 300; ++n) {
            items << answeredItem(n);
            entries << answeredEntry();
        }
        VokMemSave::saveItems(items, entries);
        QTRY_VERIFY(shownBox(QStringLiteral("answersNotSavedMsgBox")));
        QVERIFY(VokTest::FullDatabase::limitedConnections() > 0);
        TovMessageBox* told = shownBox(QStringLiteral("answersNotSavedMsgBox"));
        QCOMPARE(told->textLabel()->text(),
                 QStringLiteral("The answers you just gave could not be saved: the disk is full. They are kept while "
                                "the program runs: free some space, then press OK to save them."));
        shotBox(QStringLiteral("answers_not_saved_box"), told);
        QCOMPARE(writer->pendingPages(), 1);
        const int failures = failed.count();
        told->buttonBox()->button(QDialogButtonBox::Ok)->click();
        QTRY_VERIFY(failed.count() > failures && !writer->isBusy());
        QCoreApplication::sendPostedEvents();
        QVERIFY(!shownBox(QStringLiteral("answersNotSavedMsgBox")));

        VokTest::AnsweredBox kept;
        VokTest::answerNextMessageBox(QDialogButtonBox::No, &kept);
        QVERIFY(!requestClose());
        QVERIFY(kept.answered);
        QCOMPARE(kept.text, QStringLiteral("Some answers could not be saved: the disk is full. If the program closes "
                                           "now, they are lost. Close anyway?"));
        QVERIFY(m_window->outerWidget()->isVisible());
        QCOMPARE(writer->pendingPages(), 1);
        VokTest::AnsweredBox left;
        VokTest::answerNextMessageBox(QDialogButtonBox::Yes, &left);
        QVERIFY(requestClose());
        QVERIFY(left.answered);
        // The program's end: the writer's last attempt finds no room either.
        VokMemSave::destroyInstance();
        QCOMPARE(unsyncedMems(uid()), 0);
    }

    // Once the write can be made again, OK on that box saves the answers;
    // when they get in without it (with the next page), the box goes by
    // itself instead of saying they were not saved.
    void theUnsavedAnswersBoxGoesOnceTheyAreSaved_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK on the box") << true;
        QTest::newRow("the next page") << false;
    }
    void theUnsavedAnswersBoxGoesOnceTheyAreSaved()
    {
        QFETCH(bool, ok);
        m_fixture.reset(new DataFixture);
        AppPref::instance()->setValue(QStringLiteral("logout"), 0);
        // The database ends the page's transaction, as a write that cannot
        // be made does.
        QVERIFY(m_fixture->exec(m_fixture->userFile(uid()), "create trigger lose_page before insert on usedbooks "
                                                            "begin select raise(rollback, 'no room'); end"));
        openWindow();
        VokMemSave::saveItems({answeredItem()}, {answeredEntry()});
        QTRY_VERIFY(shownBox(QStringLiteral("answersNotSavedMsgBox")));
        TovMessageBox* told = shownBox(QStringLiteral("answersNotSavedMsgBox"));
        QCOMPARE(told->textLabel()->text(),
                 QStringLiteral("The answers you just gave could not be saved on this computer. They are kept while "
                                "the program runs: press OK to try again."));
        QVERIFY(m_fixture->exec(m_fixture->userFile(uid()), "drop trigger lose_page"));
        if (ok)
            told->buttonBox()->button(QDialogButtonBox::Ok)->click();
        else
            VokMemSave::saveItems({answeredItem(2)}, {answeredEntry()});
        QTRY_COMPARE(unsyncedMems(uid()), ok ? 1 : 2);
        QTRY_COMPARE(VokMemSave::instance()->pendingPages(), 0);
        QTRY_VERIFY(!shownBox(QStringLiteral("answersNotSavedMsgBox")));
    }
};

VOK_TEST_MAIN_APP(TestCloseAndSync)
#include "tst_closeandsync.moc"
