// The ways from the main window to the share dialog: the home page's share
// button, whose note counts the items the task panel shows, and the
// proposal after a learning session, which comes at the task panel's next
// count only for a signed-in user outside the Japanese edition when the
// last proposal is old enough.
#include <QCheckBox>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include "apppref.h"
#include "fakeclock.h"
#include "fixturedata.h"
#include "mainframe.h"
#include "mainsheet.h"
#include "mainwindow.h"
#include "vokdatabase.h"
#include "vokmem.h"
#include "vokremindercontroller.h"
#include "voksharedlg.h"
#include "voksingleton.h"
#include "voktest.h"
#include "vokuserremind.h"
#include "windowfixture.h"

using VokTest::DataFixture;

namespace {

constexpr uint Start = 1700000000;
constexpr uint Never = 0;

// The distribution files of the Japanese edition.
void japaneseEdition(const QString& dir)
{
    VokTest::setIniValue(dir + "/settings.txt", "app_key", "vok-jp");
    QFile::copy(dir + "/settings_vok.txt", dir + "/settings_vok-jp.txt");
}

VokTaskMap dueTasks(int kbiid, int due, int newLeft)
{
    VokMem::Task task;
    task.due = due;
    task.newLeft = newLeft;
    return VokTaskMap{{kbiid, task}};
}

} // namespace

class TestSharePaths : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<DataFixture> m_fixture;
    MainWindow* m_window = nullptr;

    VokShareDlg* dialog() { return VokShareDlg::instance(); }
    VokUserRemind* taskPanel() { return m_window->mainSheet()->mainFrame()->userRemind(); }
    void open(bool japanese)
    {
        m_fixture.reset(new DataFixture(DataFixture::defaultUid(), true, QString(),
                                        japanese ? DataFixture::ProgramSetup(japaneseEdition)
                                                 : DataFixture::ProgramSetup()));
        m_fixture->addKbase(1, 0, 0);
        m_window = VokTest::openMainWindow(QRect(0, 0, 820, 680));
    }

private slots:
    void init() { m_clock.reset(new FakeClock(QDateTime::fromSecsSinceEpoch(Start, Qt::UTC))); }

    void cleanup()
    {
        // The dialog lies on the window's dialog frame: it goes first.
        VokShareDlg::destroyInstance();
        if (m_window)
            VokTest::closeMainWindow(m_window);
        m_fixture.reset();
        m_clock.reset();
    }

    void shareButtonCountsTheTaskPanelsItems()
    {
        open(false);
        taskPanel()->onTaskInfoChanged(QVariant::fromValue(dueTasks(1, 4, 3)), 0, 0);
        const int waiting = taskPanel()->taskCount();
        QVERIFY(waiting > 0);
        auto* share = m_window->findChild<QToolButton*>(QStringLiteral("shareButton"));
        QVERIFY(share);
        share->click();
        QVERIFY(dialog()->isVisible());
        QVERIFY2(dialog()->textEdit()->toPlainText().contains(QStringLiteral("need learn %1 item,").arg(waiting)),
                 qPrintable(dialog()->textEdit()->toPlainText()));
        // The share command is no automatic proposal: no weekly choice.
        QVERIFY(dialog()->weeklyBox()->isHidden());
    }

    // A visitor who learned and then shares is told the session's count,
    // not 0.
    void aVisitorsShareCountsTheSession()
    {
        open(false);
        AppPref::instance()->setCurrentUserId(AppPref::visitorUserId());
        m_window->onLearnFinished(10, QString(), 0);
        auto* share = m_window->findChild<QToolButton*>(QStringLiteral("shareButton"));
        QVERIFY(share);
        share->click();
        QVERIFY(dialog()->isVisible());
        QVERIFY2(dialog()->textEdit()->toPlainText().contains(QStringLiteral("learned 10 item just now.")),
                 qPrintable(dialog()->textEdit()->toPlainText()));
    }

    void proposalAfterASession_data()
    {
        QTest::addColumn<bool>("guest");
        QTest::addColumn<bool>("japanese");
        QTest::addColumn<bool>("weekly");
        QTest::addColumn<uint>("lastProposal");
        QTest::addColumn<bool>("proposed");
        QTest::newRow("signed in, never proposed") << false << false << false << Never << true;
        QTest::newRow("signed in, proposed an hour ago") << false << false << false << Start - 3600 << false;
        QTest::newRow("signed in, proposed a day ago") << false << false << false << Start - 86400 << true;
        QTest::newRow("weekly, proposed two days ago") << false << false << true << Start - 2 * 86400 << false;
        QTest::newRow("weekly, proposed a week ago") << false << false << true << Start - 604800 << true;
        QTest::newRow("guest") << true << false << false << Never << false;
        QTest::newRow("Japanese edition") << false << true << false << Never << false;
    }
    void proposalAfterASession()
    {
        QFETCH(bool, guest);
        QFETCH(bool, japanese);
        QFETCH(bool, weekly);
        QFETCH(uint, lastProposal);
        QFETCH(bool, proposed);
        open(japanese);
        if (guest)
            AppPref::instance()->setCurrentUserId(AppPref::visitorUserId());
        const QString uid = AppPref::instance()->currentUserId();
        AppPref::instance()->setValue(VokShareDlg::weeklyKey(uid), weekly);
        AppPref::instance()->setValue(VokShareDlg::shownKey(uid), lastProposal);

        m_window->onLearnFinished(6, QString(), 0);
        // The dialog waits for the panel's next count, not the session's end:
        // the count the session's end asked the reminder for.
        QVERIFY(!dialog()->isVisible());
        QTRY_VERIFY(VokReminderController::instance()->isIdle());
        QCoreApplication::processEvents();
        QCOMPARE(dialog()->isVisible(), proposed);
        if (!proposed)
            return;
        QVERIFY(dialog()->textEdit()->toPlainText().contains(
            QStringLiteral("need learn %1 item, learned 6 item just now.").arg(taskPanel()->taskCount())));
        QCOMPARE(AppPref::instance()->value(VokShareDlg::shownKey(uid)).toUInt(), Start);
        // One proposal per session: the next count opens nothing more.
        dialog()->closeDialogButton()->click();
        taskPanel()->onTaskInfoChanged(QVariant::fromValue(dueTasks(1, 4, 0)), 0, 0);
        QVERIFY(!dialog()->isVisible());
    }

    // The moment of a proposal is the settings', on disk while the program
    // still runs: a program started again the same day, even after the
    // first was killed, proposes nothing; the next day it proposes again.
    void aRestartTheSameDayProposesNothing()
    {
        open(false);
        const QString uid = AppPref::instance()->currentUserId();
        AppPref::instance()->setValue(VokShareDlg::weeklyKey(uid), false);
        AppPref::instance()->setValue(VokShareDlg::shownKey(uid), Never);
        QVERIFY(proposalAfterLearning());
        const QString store = AppPref::instance()->storeFileName();
        QTRY_VERIFY2_WITH_TIMEOUT(storedText(store).contains(QStringLiteral("show_share=%1").arg(Start)),
                                  qPrintable(storedText(store)), 1000);

        restart();
        QCOMPARE(AppPref::instance()->currentUserId(), uid);
        m_clock->advanceSecs(8 * 3600);
        QVERIFY(!proposalAfterLearning());

        restart();
        m_clock->advanceSecs(16 * 3600);
        QVERIFY(proposalAfterLearning());
    }

private:
    // A session of six items, then the task panel's next count: whether the
    // share dialog opened.
    bool proposalAfterLearning()
    {
        m_window->onLearnFinished(6, QString(), 0);
        if (!QTest::qWaitFor([] { return VokReminderController::instance()->isIdle(); }, 5000))
            return false;
        QCoreApplication::processEvents();
        const bool shown = dialog()->isVisible();
        if (shown)
            dialog()->closeDialogButton()->click();
        return shown;
    }

    // The settings file as it lies on disk: a settings object of this
    // process would also show what it has not written yet.
    static QString storedText(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The window and every shared object go, as at the program's end, and
    // come back on the same settings and data, as at its next start.
    void restart()
    {
        VokShareDlg::destroyInstance();
        VokTest::closeMainWindow(m_window);
        VokSingletons::destroyAll();
        VokDatabase::instance()->open();
        m_window = VokTest::openMainWindow(QRect(0, 0, 820, 680));
    }
};

VOK_TEST_MAIN_APP(TestSharePaths)
#include "tst_sharepaths.moc"
