#include <QCloseEvent>
#include <QSignalSpy>

#include "apppref.h"
#include "mainwindow.h"
#include "vokapplication.h"
#include "voklogsheet.h"
#include "voksheetmanager.h"
#include "vokframeworkhost.h"
#include "voktest.h"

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
class SoundAndKbases : public VokFrameworkHost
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
    QCOMPARE(VokSheetManager::instance()->count(), hasLogPage ? 1 : 0);
    if (hasLogPage) {
        QCOMPARE(VokSheetManager::instance()->at(0), window->logSheet());
        QCOMPARE(window->logSheet()->parentWidget(), window->centralWidget());
    }
}

void TestMainWindow::pagesCoverThePageArea()
{
    AppPref::instance()->setValue("show_log", true);
    MainWindow* window = makeWindow();
    QWidget* page = window->logSheet();
    QVERIFY(page && page->isVisible());
    QTRY_COMPARE(page->geometry(), window->centralWidget()->rect());

    window->outerWidget()->resize(640, 800);
    QTRY_COMPARE(page->geometry(), window->centralWidget()->rect());
    QCOMPARE(page->size(), window->centralWidget()->size());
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
