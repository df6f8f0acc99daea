#include <algorithm>
#include <atomic>
#include <memory>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "aboutdialog.h"
#include "apppref.h"
#include "cardfixture.h"
#include "currentbookwidget.h"
#include "loginsheet.h"
#include "mainanswer.h"
#include "mainframe.h"
#include "mainsheet.h"
#include "mainwindow.h"
#include "settingsheet.h"
#include "tovdialog.h"
#include "tovlabel.h"
#include "tovmessagebox.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "vokapplication.h"
#include "vokbooklistsheet.h"
#include "voklogsheet.h"
#include "vokneutralframeworkhost.h"
#include "vokreminddialog.h"
#include "vokremindercontroller.h"
#include "voksessioncontroller.h"
#include "voksheetmanager.h"
#include "voktest.h"
#include "vokuserbanner.h"
#include "vokuserinfostat.h"
#include "vokuserremind.h"
#include "vokwidgetutils.h"

namespace {

// A page that may refuse to close, as a page with unsaved work does.
class StubbornSheet : public VokSheet
{
public:
    using VokSheet::VokSheet;
    bool canClose() override { return m_mayClose; }
    void setMayClose(bool may) { m_mayClose = may; }

private:
    bool m_mayClose = false;
};

// The sound and the kbase catalogue, as the program answers for them: what
// was stopped and how often the kbases were asked for.
class SoundAndKbases : public VokNeutralFrameworkHost
{
public:
    QStringList stopped;
    QVector<QPair<QString, int>> kbases;
    int kbasesAsked = 0;

    void cancelSpeech() override { stopped << QStringLiteral("speech"); }
    void pauseAllMedia() override { stopped << QStringLiteral("media"); }
    QVector<QPair<QString, int>> kbaseIds() override
    {
        ++kbasesAsked;
        return kbases;
    }
};

} // namespace

// Counts kbases slowly, so that a logout comes in the middle of a pass.
class SlowCounts : public VokReminderWork
{
public:
    explicit SlowCounts(std::atomic<int>& counted)
        : m_counted(counted)
    { }
    TaskInfo taskInfo() override { return TaskInfo(); }
    QPair<int, int> learnInfo() override { return {0, 0}; }
    bool bookRankCounts(const QString&, VokRankCountMap&) override { return false; }
    VokRankCountMap kbaseRankCounts(int) override
    {
        ++m_counted;
        QThread::msleep(200);
        return VokRankCountMap();
    }

private:
    std::atomic<int>& m_counted;
};

// Study times as the answers give them: what the test last wrote.
class StudyTimes : public VokReminderWork
{
public:
    explicit StudyTimes(std::atomic<int>& seconds)
        : m_seconds(seconds)
    { }
    TaskInfo taskInfo() override { return TaskInfo(); }
    QPair<int, int> learnInfo() override { return {m_seconds, m_seconds}; }
    bool bookRankCounts(const QString&, VokRankCountMap&) override { return false; }
    VokRankCountMap kbaseRankCounts(int) override { return VokRankCountMap(); }

private:
    std::atomic<int>& m_seconds;
};

// The main window as start-up builds it: pages over the whole page area, the
// log page on request, the close that asks every page and stops the sound,
// the voice folder move, and the answer to a second start.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void logPageOnlyWithTheSetting_data();
    void logPageOnlyWithTheSetting();
    void pagesCoverThePageArea();
    void voiceFoldersMoveOnceWhenBuilt();
    void secondStartBringsTheWindowBack();
    void logoutStopsTheCountsOfTheUserLeaving();
    void changedAnswersRefreshTheHomePagesFigures();
    void aMessageStaysOverTheNextPage();
    void aFailedSignInIsToldInOneBox();
    void homePanelsWaitUnderTheFirstLoginPage();
    void pagesAndDialogsKeepTheWindowOnTheScreen_data();
    void pagesAndDialogsKeepTheWindowOnTheScreen();
    void aboutAndTheReminderCloseByTheKeysOfABox_data();
    void aboutAndTheReminderCloseByTheKeysOfABox();
    // Last: an accepted close quits the application, which ends every event
    // loop started afterwards in this process.
    void closeAsksEveryPageThenStopsTheSound();

private:
    MainWindow* makeWindow();

    VokTest::ProgramDir* m_program = nullptr;
    MainWindow* m_window = nullptr;
};

void TestMainWindow::init()
{
    m_program = new VokTest::ProgramDir;
    VokApplication::instance()->setSettings(AppPref::instance());
}

void TestMainWindow::cleanup()
{
    delete m_window;
    m_window = nullptr;
    VokSheetManager::destroyInstance();
    const QString store = AppPref::instance()->storeFileName();
    VokApplication::instance()->setSettings(nullptr);
    AppPref::destroyInstance();
    QFile::remove(store);
    delete m_program;
    m_program = nullptr;
}

MainWindow* TestMainWindow::makeWindow()
{
    m_window = new MainWindow(true);
    VokApplication::instance()->setMainWindow(m_window);
    m_window->outerWidget()->setGeometry(0, 0, 500, 700);
    m_window->showWindow(true);
    return m_window;
}

void TestMainWindow::logPageOnlyWithTheSetting_data()
{
    QTest::addColumn<QVariant>("showLog");
    QTest::addColumn<bool>("hasLogPage");
    QTest::newRow("setting missing") << QVariant() << false;
    QTest::newRow("setting false") << QVariant(false) << false;
    QTest::newRow("setting true") << QVariant(true) << true;
}

void TestMainWindow::logPageOnlyWithTheSetting()
{
    QFETCH(QVariant, showLog);
    QFETCH(bool, hasLogPage);
    if (showLog.isValid())
        AppPref::instance()->setValue("show_log", showLog);
    MainWindow* window = makeWindow();
    QCOMPARE(window->logSheet() != nullptr, hasLogPage);
    QCOMPARE(window->findChild<QToolButton*>("log") != nullptr, hasLogPage);
    // The window opens on the home page whatever the setting.
    QCOMPARE(VokSheetManager::instance()->count(), 1);
    QCOMPARE(VokSheetManager::instance()->at(0), window->mainSheet());
    window->onLog();
    QCOMPARE(VokSheetManager::instance()->count(), hasLogPage ? 2 : 1);
    if (hasLogPage) {
        QCOMPARE(VokSheetManager::instance()->at(0), window->logSheet());
        QCOMPARE(window->logSheet()->parentWidget(), window->centralWidget());
    }
}

void TestMainWindow::pagesCoverThePageArea()
{
    AppPref::instance()->setValue("show_log", true);
    MainWindow* window = makeWindow();
    window->onLog();
    QWidget* page = window->logSheet();
    QVERIFY(page && page->isVisible());
    QTRY_COMPARE(page->geometry(), window->centralWidget()->rect());

    window->outerWidget()->resize(640, 800);
    QTRY_COMPARE(page->geometry(), window->centralWidget()->rect());
    QCOMPARE(page->size(), window->centralWidget()->size());
}

// A page that closes with a message (a password reset that went through)
// and hands over to another page: the message stays over the new page.
void TestMainWindow::aMessageStaysOverTheNextPage()
{
    AppPref::instance()->setValue("show_log", true);
    // Skinned, a box lies in the window's dialog frame.
    QVERIFY(VokTest::selectShippedSkin());
    MainWindow* window = makeWindow();
    QVERIFY(VokTest::selectShippedSkin());
    TovMessageBox* box = TovMessageBox::information(QStringLiteral("Recover Password successfully."));
    QVERIFY(box->isVisible());
    window->onLog();
    QVERIFY(window->logSheet()->isVisible());
    QWidget* central = window->centralWidget();
    const QPoint middle = box->mapTo(central, box->rect().center());
    QWidget* hit = central->childAt(middle);
    QVERIFY(hit);
    QVERIFY2(hit == box || box->isAncestorOf(hit), qPrintable(hit->objectName()));
    box->close();
}

// A sign-in the window started (the saved account's, at the start) fails
// while the login page is away but made (the user logged out earlier): the
// window brings the page up and the failure is told, once, in one box,
// though the page hears the failure too.
void TestMainWindow::aFailedSignInIsToldInOneBox()
{
    MainWindow* window = makeWindow();
    LoginSheet* login = window->loginSheet();
    QVERIFY(!login->isVisible());
    const QString message = QStringLiteral("Network Error");
    emit VokSessionController::instance()->loginFailed(message);
    QVERIFY(login->isVisible());
    QStringList told;
    for (TovMessageBox* box : window->findChildren<TovMessageBox*>()) {
        if (box->isVisible())
            told << box->textLabel()->text();
    }
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().startsWith(message), qPrintable(told.first()));
}

// A first start: the login page comes over the home page at once. The home
// page's banner and panels are not made under it, nor the tool bar's
// buttons: nothing of them is built, laid out or drawn for the first paint.
// Once the login page closes they are made, shown and joined to the window:
// the current book's Learn (no book chosen yet) opens the book list, the
// tool bar's Settings the settings page.
void TestMainWindow::homePanelsWaitUnderTheFirstLoginPage()
{
    // As the start does when the login page comes first: the other pages'
    // style rules wait until a page other than the login page shows, or the
    // home page's panels are made.
    TovSkin::holdLaterRules(true);
    const auto release = qScopeGuard([] { TovSkin::holdLaterRules(false); });
    m_window = new MainWindow(true, nullptr, true);
    VokApplication::instance()->setMainWindow(m_window);
    m_window->outerWidget()->setGeometry(0, 0, 500, 700);
    m_window->showWindow(true);
    m_window->onLogin();
    LoginSheet* login = m_window->loginSheet();
    QVERIFY(login->isVisible());
    MainSheet* home = m_window->mainSheet();
    QVERIFY(!home->mainFrame());
    QVERIFY(!m_window->currentBookWidget());
    QVERIFY(m_window->findChildren<VokUserBanner*>().isEmpty());
    QVERIFY(m_window->findChildren<VokUserinfoStat*>().isEmpty());
    QToolBar* toolBar = home->toolBarWidget();
    QVERIFY(!toolBar->isVisible());
    QVERIFY(toolBar->actions().isEmpty());
    QVERIFY(TovSkin::laterRulesHeld());

    // A page opened from the login page gives the window back to it: the
    // panels keep waiting, and nothing of the home page lies over the form.
    auto* help = login->findChild<QPushButton*>(QStringLiteral("helpButton"));
    QVERIFY(help && help->isVisible());
    QTest::mouseClick(help, Qt::LeftButton);
    VokSheet* helpPage = VokSheetManager::instance()->at(0);
    QVERIFY(helpPage && helpPage != login && helpPage->isVisible());
    QVERIFY(!TovSkin::laterRulesHeld());
    helpPage->closeSheet();
    QCOMPARE(VokSheetManager::instance()->at(0), login);
    QVERIFY(login->isVisible());
    QVERIFY(!home->mainFrame());
    QVERIFY(!toolBar->isVisible());
    QWidget* central = m_window->centralWidget();
    for (const QPoint& point : {QPoint(central->width() / 2, 10), QPoint(central->width() / 2, central->height() - 10)}) {
        QWidget* hit = central->childAt(point);
        QVERIFY2(hit && (hit == login || login->isAncestorOf(hit)), hit ? qPrintable(hit->objectName()) : "nothing");
    }

    // The panels made as the login page closes are made under the whole
    // sheet too, on a start that showed no other page first.
    TovSkin::holdLaterRules(true);
    login->closeSheet();
    QVERIFY(!login->isVisible());
    QVERIFY(!TovSkin::laterRulesHeld());
    MainFrame* frame = home->mainFrame();
    QVERIFY(frame);
    QVERIFY(frame->isVisible());
    QVERIFY(frame->userBanner()->isVisible());
    QVERIFY(frame->userinfoStat()->isVisible());
    QVERIFY(frame->lowerPanel()->isVisible());
    QVERIFY(toolBar->isVisible());
    QTRY_VERIFY(frame->userinfoStat()->height() > 0);
    QCOMPARE(m_window->currentBookWidget(), frame->currentBookWidget());

    auto* learn = frame->currentBookWidget()->findChild<QPushButton*>(QStringLiteral("learnButton"));
    QVERIFY(learn && learn->isVisible());
    QTest::mouseClick(learn, Qt::LeftButton);
    VokSheet* list = VokSheetManager::instance()->at(0);
    QVERIFY(qobject_cast<VokBookListSheet*>(list));
    QVERIFY(list->isVisible());
    list->closeSheet();
    QCOMPARE(VokSheetManager::instance()->at(0), home);
    // Made once: the page closing over them makes nothing anew.
    QCOMPARE(home->mainFrame(), frame);
    QCOMPARE(m_window->findChildren<VokUserBanner*>().size(), 1);
    QCOMPARE(toolBar->findChildren<QToolButton*>(QStringLiteral("settings")).size(), 1);

    auto* settings = toolBar->findChild<QToolButton*>(QStringLiteral("settings"));
    QVERIFY(settings && settings->isVisible());
    QTest::mouseClick(settings, Qt::LeftButton);
    QCOMPARE(VokSheetManager::instance()->at(0), m_window->settingSheet());
    QVERIFY(m_window->settingSheet()->isVisible());
}

void TestMainWindow::pagesAndDialogsKeepTheWindowOnTheScreen_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("a page asking for the learning size") << QStringLiteral("evaluate");
    QTest::newRow("a dialog taller than the window") << QStringLiteral("dialog");
}

// On a screen lower than what a page or a dialog asks for (a netbook, a
// large scale), the window stays inside the screen's work area and the
// dialog inside the page area, with its buttons in reach.
void TestMainWindow::pagesAndDialogsKeepTheWindowOnTheScreen()
{
    QFETCH(QString, step);
    // Skinned, a dialog lies in the window's dialog frame (an earlier test
    // may have put the skin on already).
    VokTest::selectShippedSkin();
    QVERIFY(TovSkinItemModel::instance()->currentSkin());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    MainWindow* window = makeWindow();
    QWidget* outer = window->outerWidget();
    // As start-up does: the pages' smallest size gives way to the screen.
    outer->setGeometry(QRect(area.topLeft(), QSize(MainWindow::LearnWidth, area.height()) - QSize(200, 100)));
    Vok::fitIntoScreen(outer);
    QVERIFY(area.contains(outer->frameGeometry()));
    QVERIFY(area.height() < MainWindow::LearnHeight);
    QWidget* central = window->centralWidget();
    std::unique_ptr<TovDialog> dialog;
    QPushButton* button = nullptr;
    if (step == QLatin1String("evaluate")) {
        window->onEvaluate();
    } else {
        dialog.reset(new TovDialog);
        auto* layout = new QVBoxLayout(dialog.get());
        auto* content = new QFrame(dialog.get());
        content->setMinimumHeight(area.height());
        layout->addWidget(content, 1);
        button = new QPushButton(QStringLiteral("Close"), dialog.get());
        layout->addWidget(button);
        dialog->showDialog();
    }
    QCoreApplication::processEvents();
    QCOMPARE(outer->frameGeometry().intersected(area), outer->frameGeometry());
    if (dialog) {
        QVERIFY(dialog->isVisible());
        QVERIFY(central->rect().contains(QRect(dialog->mapTo(central, QPoint(0, 0)), dialog->size())));
        QVERIFY(central->rect().contains(QRect(button->mapTo(central, QPoint(0, 0)), button->size())));
        dialog->close();
    }
}

void TestMainWindow::aboutAndTheReminderCloseByTheKeysOfABox_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("key");
    for (const char* dialog : {"about", "reminder", "reminder with tasks"}) {
        QTest::addRow("%s, Return", dialog) << QString::fromLatin1(dialog) << int(Qt::Key_Return);
        QTest::addRow("%s, Enter", dialog) << QString::fromLatin1(dialog) << int(Qt::Key_Enter);
        QTest::addRow("%s, Space", dialog) << QString::fromLatin1(dialog) << int(Qt::Key_Space);
    }
}

// About, from the help menu, and the reminder, from the task panel, draw
// their Close as the one main answer (the reminder's Schedule and the
// Study and Review of its rows look otherwise), and the keys that answer a
// box close them, typed to the window as the user types them.
void TestMainWindow::aboutAndTheReminderCloseByTheKeysOfABox()
{
    QFETCH(QString, dialog);
    QFETCH(int, key);
    // Skinned, as the program runs: the dialogs lie in the window.
    VokTest::selectShippedSkin();
    MainWindow* window = makeWindow();
    QPointer<TovDialog> shown;
    QString close = QStringLiteral("Close");
    if (dialog == QLatin1String("about")) {
        const QList<QAction*> help = window->helpMenu()->actions();
        const auto about = std::find_if(help.cbegin(), help.cend(),
                                        [](const QAction* action) { return action->text() == QLatin1String("About"); });
        QVERIFY(about != help.cend());
        (*about)->trigger();
        shown = AboutDialog::existing();
        QVERIFY(shown);
        close = shown->findChild<QPushButton*>(QStringLiteral("dialog_no"))->text();
    } else {
        VokUserRemind* tasks = window->mainSheet()->mainFrame()->userRemind();
        if (dialog.endsWith(QLatin1String("tasks"))) {
            VokMem::Task task;
            task.newLeft = 5;
            task.due = 3;
            tasks->onTaskInfoChanged(QVariant::fromValue(VokTaskMap{{1, task}}), 0, 2);
        }
        QTest::mouseClick(tasks->pictureLabel(), Qt::LeftButton);
        shown = window->findChild<VokRemindDialog*>();
    }
    QVERIFY(shown && shown->isVisible() && !shown->isWindow());
    if (dialog.endsWith(QLatin1String("tasks")))
        QVERIFY(!shown->findChildren<QPushButton*>(QStringLiteral("learnButton")).isEmpty());
    QCOMPARE(VokTest::mainAnswers(shown), QStringList{close});
    QTest::keyClick(window->outerWidget()->windowHandle(), Qt::Key(key));
    QVERIFY(!shown || !shown->isVisible());
}

void TestMainWindow::closeAsksEveryPageThenStopsTheSound()
{
    SoundAndKbases program;
    VokFrameworkHost::ScopedInstall installed(&program);
    const QStringList& stopped = program.stopped;
    MainWindow* window = makeWindow();
    auto* stubborn = new StubbornSheet(window->centralWidget());
    window->showSheet(stubborn);
    QCOMPARE(VokSheetManager::instance()->at(0), stubborn);

    QCloseEvent refused;
    QCoreApplication::sendEvent(window, &refused);
    QVERIFY(!refused.isAccepted());
    QVERIFY(stopped.isEmpty());
    QVERIFY(window->outerWidget()->isVisible());

    stubborn->setMayClose(true);
    QCloseEvent accepted;
    QCoreApplication::sendEvent(window, &accepted);
    QVERIFY(accepted.isAccepted());
    QCOMPARE(stopped, QStringList({"speech", "media"}));
}

void TestMainWindow::voiceFoldersMoveOnceWhenBuilt()
{
    const QString voices = AppPref::instance()->dataDir() + "/books/voices/";
    QDir().mkpath(voices + "4c0000000000000000000003");
    SoundAndKbases program;
    program.kbases = {{"4c0000000000000000000003", 3}};
    VokFrameworkHost::ScopedInstall installed(&program);
    makeWindow();
    QCOMPARE(program.kbasesAsked, 1);
    QVERIFY(QFileInfo(voices + "3").isDir());
    QVERIFY(!QFileInfo::exists(voices + "4c0000000000000000000003"));
    QDir(voices).removeRecursively();
}

void TestMainWindow::secondStartBringsTheWindowBack()
{
    MainWindow* window = makeWindow();
    window->outerWidget()->hide();
    window->onMessageReceived("vok---/opt/vok/vok");
    QVERIFY(window->outerWidget()->isVisible());
}

void TestMainWindow::logoutStopsTheCountsOfTheUserLeaving()
{
    VokReminderController::destroyInstance();
    std::atomic<int> counted{0};
    VokReminderController* reminder = VokReminderController::instance();
    reminder->setWork(std::make_unique<SlowCounts>(counted));
    MainWindow* window = makeWindow();
    QSignalSpy counts(reminder, &VokReminderController::kbaseRankCounts);
    for (int kbiid = 1; kbiid <= 10; ++kbiid)
        reminder->queueKbaseId(kbiid);
    reminder->addTask(VokReminderController::KbaseRankCountsBit);
    QTRY_VERIFY(counted > 0);

    window->onLogout();
    // The pass ended within the logout; nothing of it comes afterwards.
    QVERIFY(reminder->isIdle());
    const int countedAtLogout = counted;
    const int reportedAtLogout = counts.count();
    QTest::qWait(600);
    QCOMPARE(int(counted), countedAtLogout);
    QCOMPARE(counts.count(), reportedAtLogout);
    QVERIFY(countedAtLogout < 10);
    QVERIFY(window->loginSheet()->isVisible());
    VokReminderController::destroyInstance();
}

// A finished session, the dictionary's end or a changed learning setting all
// come through refreshLearnInfo(): the home page reads its figures again.
void TestMainWindow::changedAnswersRefreshTheHomePagesFigures()
{
    VokReminderController::destroyInstance();
    std::atomic<int> seconds{0};
    VokReminderController* reminder = VokReminderController::instance();
    reminder->setWork(std::make_unique<StudyTimes>(seconds));
    MainWindow* window = makeWindow();
    auto* today = window->mainSheet()->mainFrame()->userinfoStat()->findChild<QLabel*>(QStringLiteral("lbtimevalue"));
    QVERIFY(today);
    QTRY_VERIFY(reminder->isIdle());
    QVERIFY(!today->text().contains(QLatin1String("42")));

    seconds = 42;
    window->refreshLearnInfo();
    QTRY_VERIFY(today->text().contains(QLatin1String("42")));
    VokReminderController::destroyInstance();
}

int main(int argc, char** argv)
{
    VokTest::initEnvironment();
    VokApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestMainWindow tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_mainwindow.moc"
