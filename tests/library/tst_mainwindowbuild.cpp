// The main window as it is built: the home page in the middle, the tool bar
// of the edition and of the installed kbases, the About entry by edition,
// the settings pages, and the geometry kept across runs.
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "aboutdialog.h"
#include "apppref.h"
#include "fixturedata.h"
#include "learnsettingsheet.h"
#include "mainsheet.h"
#include "mainwindow.h"
#include "productinfosheet.h"
#include "settingsheet.h"
#include "settingsheetdelegate.h"
#include "vokkbases.h"
#include "voksheetmanager.h"
#include "vokapplication.h"
#include "voktest.h"
#include "vokutils.h"
#include "windowfixture.h"

using VokTest::DataFixture;

namespace {

// The distribution files of an edition: simplified or not, Japanese or not.
DataFixture::ProgramSetup edition(bool simplified, bool japanese = false)
{
    // Both flags are captured by value, because the returned function runs after this call has
    // ended and its parameters are gone.
    return [simplified, japanese](const QString& dir) {
        QString settings = dir + "/settings_vok.txt";
        if (japanese) {
            // The Japanese case names vok-jp as the app key, then copies the ordinary settings to
            // the file of that key. The path moves to the copy, so simplifiedApp is written there
            // and settings_vok.txt stays as it was.
            VokTest::setIniValue(dir + "/settings.txt", "app_key", "vok-jp");
            QFile::copy(settings, dir + "/settings_vok-jp.txt");
            settings = dir + "/settings_vok-jp.txt";
        }
        VokTest::setIniValue(settings, "simplifiedApp", simplified ? "true" : "false");
    };
}

// The entries of the home page's tool bar, in order.
QStringList toolBarEntries(MainWindow* window)
{
    // Only these object names are reported. A button under a new name stays invisible to the
    // comparison until it is added here.
    static const QStringList known{"moreSoftware", "bookList", "exam", "evaluate", "dict", "log", "sync", "settings"};
    QStringList entries;
    QToolBar* bar = window->mainSheet()->toolBarWidget();
    for (QAction* action : bar->actions()) {
        // The order comes from the bar's actions, while the names sit on the widgets made for
        // them. An action without a widget is skipped, and so is a separator, whose widget has no
        // listed name.
        QWidget* widget = bar->widgetForAction(action);
        if (widget && known.contains(widget->objectName()))
            entries << widget->objectName();
    }
    return entries;
}

} // namespace

// Each test sets up its data fixture first and opens the main window on it second; both are
// members, so that cleanup can take them down in the opposite order.
class TestMainWindowBuild : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void toolBarByEditionAndKbases_data();
    void toolBarByEditionAndKbases();
    void homePageInTheMiddle();
    void aboutByEdition_data();
    void aboutByEdition();
    void settingsPagesOpen();
    void geometryKeptAcrossRuns();
    void maximisedCloseKeepsTheSavedGeometry();

private:
    MainWindow* m_window = nullptr;
    std::unique_ptr<DataFixture> m_fixture;
};

void TestMainWindowBuild::cleanup()
{
    // Runs after every data row, also when a failed check has left the test early. The window
    // closes before the fixture it was opened on is dropped.
    if (m_window)
        VokTest::closeMainWindow(m_window);
    m_fixture.reset();
}

void TestMainWindowBuild::toolBarByEditionAndKbases_data()
{
    QTest::addColumn<bool>("simplified");
    QTest::addColumn<bool>("evaluable");
    QTest::addColumn<bool>("dictionary");
    QTest::addColumn<bool>("showLog");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("full, no estimate, no dictionary")
        << false << false << false << false << QStringList{"bookList", "exam", "sync", "settings"};
    QTest::newRow("full, estimate") << false << true << false << false
                                    << QStringList{"bookList", "exam", "evaluate", "sync", "settings"};
    QTest::newRow("full, dictionary") << false << false << true << false
                                      << QStringList{"bookList", "exam", "dict", "sync", "settings"};
    QTest::newRow("full, everything, log")
        << false << true << true << true << QStringList{"bookList", "exam", "evaluate", "dict", "log", "sync", "settings"};
    // The kbase offers both an estimate and a dictionary here, yet neither button is expected: the
    // simplified edition outweighs the installed kbases.
    QTest::newRow("simplified") << true << true << true << false << QStringList{"moreSoftware", "sync", "settings"};
    QTest::newRow("simplified, log") << true << false << false << true
                                     << QStringList{"moreSoftware", "log", "sync", "settings"};
}

void TestMainWindowBuild::toolBarByEditionAndKbases()
{
    QFETCH(bool, simplified);
    QFETCH(bool, evaluable);
    QFETCH(bool, dictionary);
    QFETCH(bool, showLog);
    QFETCH(QStringList, entries);
    m_fixture.reset(new DataFixture(DataFixture::defaultUid(), true, QString(), edition(simplified)));
    // Clears these columns in the rows already there, so that kbase 41, added next, decides which
    // buttons the row's flags bring.
    m_fixture->exec(m_fixture->coreFile(), "update kbases set pronounced = 0, dict_bkid = ''");
    m_fixture->addKbase(41, 1, evaluable ? 1 : 0, 0, dictionary ? DataFixture::newId() : QString());
    // The settings store outlives a fixture.
    AppPref::instance()->setValue("show_log", showLog);
    // Opened last, since the edition, the kbases and show_log must be in place when the tool bar
    // is built.
    m_window = VokTest::openMainWindow(QRect(0, 0, 600, 700));
    QCOMPARE(toolBarEntries(m_window), entries);
    // The log page exists only with show_log on; otherwise the getter gives null.
    QCOMPARE(m_window->logSheet() != nullptr, showLog);
    QCOMPARE(m_window->mainSheet()->property("simplifiedApp").toBool(), simplified);
}

void TestMainWindowBuild::homePageInTheMiddle()
{
    m_fixture.reset(new DataFixture);
    m_window = VokTest::openMainWindow(QRect(0, 0, 600, 700));
    QCOMPARE(m_window->centralWidget(), m_window->mainSheet());
    QCOMPARE(m_window->mainSheet()->objectName(), QString("home"));
    QCOMPARE(m_window->windowTitle(), QString("Kalvo"));
    QCOMPARE(m_window->minimumSizeHint(), QSize(550, 605));
    // Index 0 is the top of the page stack, and with nothing else open that is the home page.
    QCOMPARE(VokSheetManager::instance()->at(0), m_window->mainSheet());
    // The window's menu keeps the framework's entries: syncing, sharing and
    // the account have their buttons on the pages.
    QStringList menu;
    for (QAction* action : m_window->settingsMenu()->actions()) {
        if (!action->isSeparator())
            menu << action->text();
    }
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    QCOMPARE(menu, (QStringList{"Skin", "Font", "Help", "Exit"}));
    // The tool bar's buttons reach their pages.
    m_window->findChild<QToolButton*>("settings")->click();
    QCOMPARE(VokSheetManager::instance()->at(0), m_window->settingSheet());
    // A child's geometry is relative to its parent, so it is compared with the central widget's
    // rect(), which starts at 0,0, and not with its geometry().
    QCOMPARE(m_window->settingSheet()->geometry(), m_window->centralWidget()->rect());
    m_window->settingSheet()->slotBackButtonClicked();
    QCOMPARE(VokSheetManager::instance()->at(0), m_window->mainSheet());
    QVERIFY(m_window->mainSheet()->isVisible());
}

void TestMainWindowBuild::aboutByEdition_data()
{
    QTest::addColumn<bool>("japanese");
    QTest::newRow("other edition") << false;
    QTest::newRow("japanese edition") << true;
}

void TestMainWindowBuild::aboutByEdition()
{
    QFETCH(bool, japanese);
    m_fixture.reset(new DataFixture(DataFixture::defaultUid(), true, QString(), edition(false, japanese)));
    m_window = VokTest::openMainWindow(QRect(0, 0, 600, 700));
    emit m_window->about();
    QCOMPARE(m_window->productInfoSheet()->isVisible(), japanese);
    // The dialog may not have been created, so the pointer is tested before its visibility; no
    // dialog counts as not visible.
    QCOMPARE(AboutDialog::existing() && AboutDialog::existing()->isVisible(), !japanese);
    if (AboutDialog::existing())
        AboutDialog::existing()->close();
}

void TestMainWindowBuild::settingsPagesOpen()
{
    m_fixture.reset(new DataFixture);
    m_window = VokTest::openMainWindow(QRect(0, 0, 600, 700));
    SettingSheet* settings = m_window->settingSheet();
    // The third group is chosen first, so that index 0 below shows onOpenSettings going back to
    // the first page and not merely the starting state.
    settings->onGroup(settings->groupList()->item(2));
    m_window->onOpenSettings();
    QCOMPARE(settings->stack()->currentIndex(), 0);

    m_window->onLearnSetting();
    LearnSettingSheet* options = m_window->learnSettingSheet();
    QCOMPARE(VokSheetManager::instance()->at(0), options);
    QCOMPARE(options->userId(), DataFixture::defaultUid());
    // The options show their choice with the settings page's row painter.
    QCOMPARE(options->knownList()->itemDelegate(), static_cast<QAbstractItemDelegate*>(settings->listDelegate()));
    QCOMPARE(options->knownList()->currentRow(), 1);
}

void TestMainWindowBuild::geometryKeptAcrossRuns()
{
    m_fixture.reset(new DataFixture);
    m_window = VokTest::openMainWindow(QRect(0, 0, 600, 700));
    // Differs from the opening rectangle in position and size, so a window that ignored the saved
    // value could not pass.
    const QRect placed(60, 50, 640, 720);
    m_window->outerWidget()->setGeometry(placed);
    // The window system may apply a new geometry later, so the check waits; closing sooner could
    // save the old rectangle.
    QTRY_COMPARE(m_window->outerWidget()->geometry(), placed);
    VokTest::closeMainWindow(m_window);
    QVERIFY(AppPref::instance()->value("mw_geometry").isValid());
    QVERIFY(AppPref::instance()->value("mw_state").isValid());

    // Built directly and not through openMainWindow, which is given a rectangle: here the place
    // has to come from the saved settings. It goes into m_window at once, so cleanup closes it
    // even if the last check fails.
    auto* window = new MainWindow(true);
    m_window = window;
    VokApplication::instance()->setMainWindow(window);
    window->showWindow(true);
    QTRY_COMPARE(window->outerWidget()->geometry(), placed);
}

void TestMainWindowBuild::maximisedCloseKeepsTheSavedGeometry()
{
    m_fixture.reset(new DataFixture);
    m_window = VokTest::openMainWindow(QRect(0, 0, 600, 700));
    VokTest::closeMainWindow(m_window);
    const QByteArray saved = AppPref::instance()->value("mw_geometry").toByteArray();
    // Without this, two empty values would compare equal at the end and prove nothing.
    QVERIFY(!saved.isEmpty());

    // Another rectangle than in the first run, so if this run's placement were saved, the stored
    // bytes would differ.
    m_window = VokTest::openMainWindow(QRect(30, 30, 700, 700));
    m_window->outerWidget()->showMaximized();
    // Closing before the maximised state has arrived would test an ordinary close, which does
    // save.
    QTRY_VERIFY(m_window->outerWidget()->windowState() & Qt::WindowMaximized);
    VokTest::closeMainWindow(m_window);
    QCOMPARE(AppPref::instance()->value("mw_geometry").toByteArray(), saved);
}

VOK_TEST_MAIN_APP(TestMainWindowBuild)

#include "tst_mainwindowbuild.moc"
