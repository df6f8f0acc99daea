/*
 * Drives the main window base through real windows, a temporary program folder with generated
 * skins, and a host that answers for the update window and the font dialog. A test first calls
 * start() to create the settings, then makeSkins() if it needs skins, stores the settings it wants
 * to see honoured, and only then builds a Window and restores its layout, because the skin is
 * chosen at that point. Settings, skin model and sheet manager are shared by all windows of one
 * test, which lets a second Window stand for the next program start. cleanup takes them down again
 * in a fixed order.
 */
#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QDate>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

#include "fwtest.h"
#include "tovmainwindow.h"
#include "tovmenuex.h"
#include "tovmessagebox.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "tovtitlebar.h"
#include "tovtitlebarwidget.h"
#include "tovwidgethelper.h"
#include "vokapplication.h"
#include "vokframeworkhost.h"
#include "vokneutralframeworkhost.h"
#include "vokpref.h"
#include "voksheet.h"
#include "voksheetmanager.h"

namespace {

class Window : public TovMainWindow
{
public:
    // The central widget needs a layout of its own, since the contentMargin property is checked
    // through that layout's margins.
    Window()
    {
        auto* central = new QWidget;
        new QVBoxLayout(central);
        setCentralWidget(central);
    }
    int helpTopics = 0;

    // Counts the help requests instead of opening help, so a test can tell one F1 press from none.
    void on_helptopics() override { ++helpTopics; }
};

// The update window and the font dialog, as the program answers for them:
// checks are recorded, the dialog picks its family.
class WindowHost : public VokNeutralFrameworkHost
{
public:
    QList<VokUpdateRequest> checks;
    QString chosenFamily;

    // Hands back the asking window itself, so no update window is created and the recorded request
    // is the only trace of a check.
    QWidget* checkForUpdates(QWidget* window, const VokUpdateRequest& request) override
    {
        checks << request;
        return window;
    }
    // An empty chosenFamily plays the cancelled dialog: the result is false and the caller's
    // family stays untouched.
    bool chooseFontFamily(QString* family, QWidget*) override
    {
        if (chosenFamily.isEmpty())
            return false;
        *family = chosenFamily;
        return true;
    }
};

// The entries of a menu that can be chosen now.
QStringList enabledTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->isVisible() && action->isEnabled())
            texts << action->text();
    }
    return texts;
}

// Unlike enabledTexts, this keeps disabled entries. Separators and hidden entries are left out, so
// the list can be shorter than the menu's own action list and its positions do not carry over to
// actions().at().
QStringList actionTexts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (const QAction* action : actions) {
        if (!action->isSeparator() && action->isVisible())
            texts << action->text();
    }
    return texts;
}

} // namespace

// The main window base: its frame, menus, skin and font choices, closing and
// the automatic update check.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void frameCarriesTheTitleBarAndDefaultSize();
    void closingBeforeTheLayoutIsRestoredOnlyHides();
    void closingSavesGeometryAndLayout();
    void resizingResizesThePagesAndTellsTheDialogs();
    void anotherWindowLeavesThePagesAlone();
    void menusOfTheSettingsButton();
    void menuWaitsWhileAQuestionIsOpen();
    void settingsButtonLosesItsHoverWithItsMenu();
    void japaneseEditionHasNoSkinMenuAndFewerSizes();
    void firstStartAfterUpgradeTakesTheFirstSkin();
    void randomSkinUntilTheUserChoosesOne();
    void randomSkinWithASingleSkinTakesIt();
    void skinChosenBeforeTheWindowIsItsSkin();
    void aStoredSkinThatIsNoneFallsBackToTheDefault_data();
    void aStoredSkinThatIsNoneFallsBackToTheDefault();
    void fontSizeAndRestoreDefault();
    void automaticUpdateCheckOncePerInterval_data();
    void automaticUpdateCheckOncePerInterval();
    void keysAreConsumedAndF1AsksForHelp();

private:
    // The loader is given only the skin folder, not the order of dirs. The tests count on
    // "default" coming first and "native" last, even where "red" would follow "native" by name.
    void makeSkins(const QStringList& dirs)
    {
        // A skin's name for the menu lives in its common folder, which is
        // read without building the skin.
        for (const QString& dir : dirs) {
            FwTest::writeFile(m_program->path() + "/skin/" + dir + "/skin.css",
                              "/*<--\nsystitlebar=false\nfont_size_level3=12px,13px,14px,16px,19px\n-->*/\n");
            FwTest::writeFile(m_program->path() + "/skin/" + dir + "/common/skin.css",
                              "/*<--\nname_zh_CN=" + dir.toUtf8() + "\n-->*/\n");
        }
        TovSkinItemModel::instance()->loadSkins(m_program->path() + "/skin");
    }
    // Every test has to call this before it touches m_pref or builds a Window; init leaves it out
    // because the distribution text differs between tests. The text is written before VokPref is
    // created, so that the new settings find it in place.
    void start(const QByteArray& distribution = QByteArray())
    {
        if (!distribution.isEmpty())
            m_program->writeFile(QStringLiteral("settings.txt"), distribution);
        m_pref = new VokPref;
        VokApplication::instance()->setSettings(m_pref);
        m_pref->setValue(QStringLiteral("disable_css_cache"), true);
    }

    VokTest::ProgramDir* m_program = nullptr;
    VokPref* m_pref = nullptr;
    // Lives as long as the test object, not one test, so init must clear what an earlier test
    // recorded or chose.
    WindowHost m_host;
    // Declared after m_host because it holds the host's address; members are destroyed in reverse
    // order, so the host is uninstalled before it goes.
    VokFrameworkHost::ScopedInstall m_installed{&m_host};
    // A reference to the host's own list, so clearing it in init clears the host's records; it too
    // has to come after m_host.
    QList<VokUpdateRequest>& m_checks = m_host.checks;
};

void TestMainWindow::init()
{
    m_program = new VokTest::ProgramDir;
    m_checks.clear();
    m_host.chosenFamily.clear();
}

void TestMainWindow::cleanup()
{
    // Objects waiting in deleteLater() are destroyed now, while the skin model, the sheet manager
    // and the settings they may still use exist. The program folder goes last, after everything
    // that reads from it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TovSkinItemModel::destroyInstance();
    VokSheetManager::destroyInstance();
    FwTest::dropSettings(m_pref);
    delete m_program;
}

void TestMainWindow::frameCarriesTheTitleBarAndDefaultSize()
{
    start();
    makeSkins({"default"});
    Window window;
    QWidget* outer = window.outerWidget();
    // The window sits inside a separate frame widget that carries the title bar. Size, visibility
    // and closing are therefore checked on outerWidget() throughout these tests.
    QVERIFY(outer != &window);
    QCOMPARE(window.parentWidget(), outer);
    QCOMPARE(window.objectName(), QStringLiteral("mainwindow"));
    TovTitleBar* titleBar = window.helper()->titleBarWidget()->titleBar();
    QCOMPARE(titleBar->title(), m_pref->appName());
    QVERIFY(titleBar->buttons() & Qt::WindowMaximizeButtonHint);
    // With no size stored, the frame gets 550 by 720, each side cut to the screen on its own: an
    // available area of 1024 by 700 would give 550 by 700.
    QVERIFY(window.restoreLayout());
    // The default size, as far as the screen leaves room.
    QCOMPARE(outer->size(), QSize(550, 720).boundedTo(QGuiApplication::primaryScreen()->availableGeometry().size()));
    // isHidden() is used because the window is never shown here: isVisible() would be false for
    // the button in both title bar modes.
    QVERIFY(titleBar->menuButton()->isHidden());
    window.setTitleBarMode(1);
    QVERIFY(!titleBar->menuButton()->isHidden());
    // The string lists top, right, bottom, left, as CSS does, while QMargins takes left, top,
    // right, bottom; "1,2,3,4" thus becomes QMargins(4, 1, 2, 3). setProperty returns true only
    // for a declared property, so a misspelt name would fail here.
    QVERIFY(window.setProperty("contentMargin", QStringLiteral("1,2,3,4")));
    QCOMPARE(window.centralWidget()->layout()->contentsMargins(), QMargins(4, 1, 2, 3));
}

void TestMainWindow::closingBeforeTheLayoutIsRestoredOnlyHides()
{
    start();
    Window window;
    // showWindow alone does not restore the layout, which the last check of this test confirms.
    window.showWindow(true);
    QVERIFY(QTest::qWaitForWindowExposed(window.outerWidget()));
    // The title bar's close button closes the frame, which asks the window.
    window.helper()->titleBarWidget()->titleBar()->closeButton()->click();
    QVERIFY(!window.outerWidget()->isVisible());
    QVERIFY(!window.isLayoutRestored());
}

void TestMainWindow::closingSavesGeometryAndLayout()
{
    start();
    Window window;
    window.outerWidget()->setGeometry(30, 40, 500, 600);
    window.showWindow(true);
    // Closing the frame is enough to store all three values, even though this test never calls
    // restoreLayout.
    window.outerWidget()->close();
    QVERIFY(m_pref->value("mainwindow_size").isValid());
    QVERIFY(m_pref->value("mainwindow_position").isValid());
    QVERIFY(!m_pref->value("mainwindow_layout").toByteArray().isEmpty());
}

void TestMainWindow::resizingResizesThePagesAndTellsTheDialogs()
{
    start();
    Window window;
    window.createDialogFrame();
    QFrame* frame = window.dialogFrame();
    // A second call must return the existing frame, not stack another one over the pages.
    QCOMPARE(window.createDialogFrame(), frame);
    QCOMPARE(frame->objectName(), QStringLiteral("dlgfm"));
    window.showWindow(true);
    QVERIFY(QTest::qWaitForWindowExposed(window.outerWidget()));
    frame->show();
    // The spy is set up after the window is exposed, so the resizes of the first showing are
    // mostly behind it.
    QSignalSpy resized(VokSheetManager::instance(), &VokSheetManager::resized);
    window.outerWidget()->resize(480, 640);
    QTRY_VERIFY(!resized.isEmpty());
    // One resize of the frame can lead to several signals, so only the last one is compared with
    // the final size. It carries the size of the central widget, whereas the dialog frame covers
    // the whole window.
    QCOMPARE(resized.last().first().toSize(), window.centralWidget()->size());
    QCOMPARE(frame->geometry(), QRect(0, 0, window.width(), window.height()));
}

// A second window of the program (the update wizard) is no holder of the
// pages: its size leaves the main window's pages as they are.
void TestMainWindow::anotherWindowLeavesThePagesAlone()
{
    start();
    Window main;
    // Registers the window whose pages are to follow its size; the wizard below is never
    // registered.
    VokApplication::instance()->setMainWindow(&main);
    main.createDialogFrame();
    main.showWindow(true);
    main.outerWidget()->resize(600, 700);
    QVERIFY(QTest::qWaitForWindowExposed(main.outerWidget()));
    auto* page = new VokSheet(main.centralWidget());
    page->setGeometry(main.centralWidget()->rect());
    page->show();
    // The page has to be known to the manager before its size is noted, otherwise the wizard would
    // have no page to disturb and the test would prove nothing.
    QTRY_COMPARE(VokSheetManager::instance()->at(0), page);
    const QSize pageSize = page->size();

    Window wizard;
    wizard.showWindow(true);
    wizard.outerWidget()->resize(440, 300);
    QVERIFY(QTest::qWaitForWindowExposed(wizard.outerWidget()));
    // Lets resize events still in the queue arrive; without this the sizes could match merely
    // because nothing had been handled yet.
    QCoreApplication::processEvents();
    QCOMPARE(page->size(), pageSize);
    // main is a local object, so the application must let go of its address before the function
    // ends.
    VokApplication::instance()->setMainWindow(nullptr);
    delete page;
}

void TestMainWindow::menusOfTheSettingsButton()
{
    start();
    makeSkins({"default", "blue", "native"});
    // With the random choice off, the tick belongs to a skin and not to "randomized skin".
    m_pref->setValue(QStringLiteral("skin_randomized"), false);
    Window window;
    window.restoreLayout();
    // The button's menu gets its entries when it first opens.
    QMenu* buttonMenu = window.helper()->titleBarWidget()->titleBar()->menuButton()->menu();
    QVERIFY(buttonMenu && buttonMenu->actions().isEmpty());
    // Emitting the signal fills the menu as opening it would, without a popup that takes over
    // mouse and keyboard.
    emit buttonMenu->aboutToShow();
    QCOMPARE(actionTexts(buttonMenu->actions()), QStringList({"Skin", "Font", "Help", "Exit"}));
    emit buttonMenu->aboutToShow();
    // The second opening must add nothing: six actions are the four texts above plus two that
    // actionTexts leaves out.
    QCOMPARE(buttonMenu->actions().size(), 6);
    QCOMPARE(buttonMenu, window.settingsMenu());
    QCOMPARE(actionTexts(window.helpMenu()->actions()), QStringList({"Learn Help", "Official Website", "About"}));
    // The skins are listed when their menu first opens, the current one checked.
    QVERIFY(window.skinMenu()->actions().isEmpty());
    emit window.skinMenu()->aboutToShow();
    QCOMPARE(actionTexts(window.skinMenu()->actions()),
             QStringList({"randomized skin", "default", "blue", "Default Skin"}));
    // This position is in the raw action list, which holds five actions for the four texts above,
    // so it is not the number that currentSkinMenuIndex() gives.
    QVERIFY(window.skinMenu()->actions().at(2)->isChecked());
    emit window.skinMenu()->aboutToShow();
    QCOMPARE(window.skinMenu()->actions().size(), 5);
    QCOMPARE(actionTexts(window.fontSizeActionGroup()->actions()),
             QStringList({"Extra Large", "Large", "Normal", "Samll", "Extra Small"}));
    QSignalSpy about(&window, &TovMainWindow::about);
    window.helpMenu()->actions().at(2)->trigger();
    QCOMPARE(about.count(), 1);
}

// A question over the page area: the menu's entries wait for its answer (the
// help page would replace the page the question is about), all but Exit,
// which ends the question with the program.
void TestMainWindow::menuWaitsWhileAQuestionIsOpen()
{
    start();
    Window window;
    VokApplication::instance()->setMainWindow(&window);
    // A failing check returns from the function at once, so the reset hangs on the scope. The
    // guard is declared after the window and therefore runs before the window is destroyed.
    const auto unregister = qScopeGuard([] { VokApplication::instance()->setMainWindow(nullptr); });
    window.restoreLayout();
    window.createDialogFrame();
    window.showWindow(true);
    QVERIFY(QTest::qWaitForWindowExposed(window.outerWidget()));
    const QStringList all{"Skin", "Font", "Help", "Exit"};
    // The question does not block: the caller gets the box back while it is still open and answers
    // it by clicking or closing.
    auto ask = [] {
        return TovMessageBox::question(QStringLiteral("End the session?"), QString(),
                                       QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::No);
    };

    // The menu's entries are made while a question is open, and wait.
    TovMessageBox* box = ask();
    // Asking for the menu already creates its entries, without aboutToShow, so entries made this
    // late must also take notice of the open question.
    QMenu* menu = window.settingsMenu();
    QCOMPARE(enabledTexts(menu), QStringList{"Exit"});
    box->buttonBox()->button(QDialogButtonBox::No)->click();
    // The click may take effect only after the event loop has run, so this check waits. Opening or
    // closing a box further down must change the entries at once, and is compared directly.
    QTRY_COMPARE(enabledTexts(menu), all);
    // A question that comes while the menu is there.
    box = ask();
    QCOMPARE(enabledTexts(menu), QStringList{"Exit"});
    box->close();
    QCOMPARE(enabledTexts(menu), all);
}

// The open menu holds the mouse: the button is told it is no longer under
// the pointer when the menu closes away from it, or it stays lit.
void TestMainWindow::settingsButtonLosesItsHoverWithItsMenu()
{
    start();
    Window window;
    window.restoreLayout();
    window.showWindow(true);
    QVERIFY(QTest::qWaitForWindowExposed(window.outerWidget()));
    QToolButton* button = window.helper()->titleBarWidget()->titleBar()->menuButton();
    QMenu* menu = button->menu();
    const QPoint overButton = button->mapToGlobal(button->rect().center());
    // A point 200 pixels left of the button's corner and 300 below it, well clear of the button.
    const QPoint away = button->mapToGlobal(QPoint(-200, 300));
    for (const QPoint& pointer : {overButton, away}) {
        // underMouse() reads this attribute. It is set by hand in each round to stand for the
        // state that an open menu leaves behind; closing must keep it for the first pointer
        // position and clear it for the second.
        button->setAttribute(Qt::WA_UnderMouse, true);
        QCursor::setPos(pointer);
        emit menu->aboutToHide();
        QCOMPARE(button->underMouse(), pointer == overButton);
    }
}

void TestMainWindow::japaneseEditionHasNoSkinMenuAndFewerSizes()
{
    start("app_key=vok-jp\napp_name=Vok\napp_version=1.0.1.100\n");
    QVERIFY(m_pref->isJapaneseEdition());
    // Two skins are installed, so the missing skin menu comes from the edition and not from a lack
    // of choice.
    makeSkins({"default", "blue"});
    Window window;
    window.restoreLayout();
    QVERIFY(!window.skinMenu());
    QCOMPARE(actionTexts(window.settingsMenu()->actions()), QStringList({"Font", "Help", "Exit"}));
    QCOMPARE(actionTexts(window.fontSizeActionGroup()->actions()), QStringList({"Large", "Normal", "Samll"}));
    QCOMPARE(TovSkinItemModel::instance()->currentSkin()->dirName(), QStringLiteral("default"));
}

void TestMainWindow::firstStartAfterUpgradeTakesTheFirstSkin()
{
    start();
    makeSkins({"default", "blue", "native"});
    // A stored version below 3 marks the upgrade: the stored "blue" is passed over once, the first
    // skin is taken and the version becomes 3.
    m_pref->setValue(QStringLiteral("skin_version"), 2);
    m_pref->setValue(QStringLiteral("skin_randomized"), false);
    m_pref->setValue(QStringLiteral("last_skin"), QStringLiteral("blue"));
    Window window;
    window.restoreLayout();
    QCOMPARE(TovSkinItemModel::instance()->currentSkin()->dirName(), QStringLiteral("default"));
    QCOMPARE(m_pref->value("skin_version").toInt(), 3);
    // Entry 0 of the skin menu is "randomized skin", so a skin's menu index is its place in the
    // model plus one: "default" is 0 + 1, "blue" further down 1 + 1.
    QCOMPARE(window.currentSkinMenuIndex(), 1);

    // The next start takes the stored skin.
    Window next;
    next.restoreLayout();
    // "blue" is stored anew for the third window. The version is 3 by now, so this time the stored
    // name counts.
    m_pref->setValue(QStringLiteral("last_skin"), QStringLiteral("blue"));
    Window third;
    third.restoreLayout();
    QCOMPARE(TovSkinItemModel::instance()->currentSkin()->dirName(), QStringLiteral("blue"));
    QCOMPARE(third.currentSkinMenuIndex(), 2);
}

// Nothing stored: a random skin each start, the first one on a first start,
// and "randomized skin" ticked. A drawn skin is never the last one (the
// system frame), whatever the draw.
void TestMainWindow::randomSkinUntilTheUserChoosesOne()
{
    start();
    makeSkins({"default", "blue", "green", "red", "native"});
    const QStringList drawable{"default", "blue", "green", "red"};
    // All rounds share one set of settings, so only round 0 is a first start and the other seven
    // draw. Inside the loop the counter hides the start() helper.
    for (int start = 0; start < 8; ++start) {
        Window window;
        window.restoreLayout();
        const QString skin = TovSkinItemModel::instance()->currentSkin()->dirName();
        if (start == 0)
            QCOMPARE(skin, QStringLiteral("default"));
        QVERIFY2(drawable.contains(skin), qPrintable(skin));
        QCOMPARE(window.currentSkinMenuIndex(), 0);
    }
    // A skin chosen from the menu stays.
    Window window;
    window.restoreLayout();
    // changeSkin takes a skin's path. Place 2 in the model is "green", after "default" and "blue",
    // which gives menu index 3 below; choosing it also switches the random choice off.
    window.changeSkin(TovSkinItemModel::instance()->skinAt(2)->path());
    QVERIFY(!m_pref->value("skin_randomized").toBool());
    for (int start = 0; start < 3; ++start) {
        Window next;
        next.restoreLayout();
        QCOMPARE(TovSkinItemModel::instance()->currentSkin()->dirName(), QStringLiteral("green"));
        QCOMPARE(next.currentSkinMenuIndex(), 3);
    }
}

// The draw leaves out the last skin, which with a single skin would leave nothing to draw from;
// that one skin has to be taken all the same.
void TestMainWindow::randomSkinWithASingleSkinTakesIt()
{
    start();
    makeSkins({"default"});
    // Version 3 keeps the upgrade path out of the way, so the random choice itself is what runs.
    m_pref->setValue(QStringLiteral("skin_version"), 3);
    m_pref->setValue(QStringLiteral("skin_randomized"), true);
    m_pref->setValue(QStringLiteral("last_skin"), QStringLiteral("default"));
    Window window;
    window.restoreLayout();
    // Checked on its own first, because the next line would dereference a null skin.
    QVERIFY(TovSkinItemModel::instance()->currentSkin());
    QCOMPARE(TovSkinItemModel::instance()->currentSkin()->dirName(), QStringLiteral("default"));
    QCOMPARE(window.currentSkinMenuIndex(), 0);
    // Choosing "randomized skin" again draws from the one skin there is.
    window.changeSkin(QString());
    QCOMPARE(TovSkinItemModel::instance()->currentSkin()->dirName(), QStringLiteral("default"));
    QVERIFY(m_pref->value("skin_randomized").toBool());
}

void TestMainWindow::skinChosenBeforeTheWindowIsItsSkin()
{
    start();
    makeSkins({"default", "blue", "native"});
    m_pref->setValue(QStringLiteral("skin_version"), 3);
    m_pref->setValue(QStringLiteral("skin_randomized"), false);
    m_pref->setValue(QStringLiteral("last_skin"), QStringLiteral("blue"));
    // The spy has to exist before applyStartSkin, whose change is the single one counted below; a
    // second would mean that the window had chosen again.
    QSignalSpy changed(TovSkinItemModel::instance(), &TovSkinItemModel::skinChanged);
    // The result is the skin's place in the model, 1 for "blue", and not its menu index, which is
    // 2.
    QCOMPARE(TovMainWindow::applyStartSkin(), 1);
    QCOMPARE(TovSkinItemModel::instance()->currentSkin()->dirName(), QStringLiteral("blue"));
    // Had the window chosen again, it would now take "default".
    m_pref->setValue(QStringLiteral("last_skin"), QStringLiteral("default"));
    Window window;
    window.restoreLayout();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(TovSkinItemModel::instance()->currentSkin()->dirName(), QStringLiteral("blue"));
    QCOMPARE(window.currentSkinMenuIndex(), 2);

    // The start's choice serves one window: the next one chooses itself.
    Window next;
    next.restoreLayout();
    // The early choice is used up, so this window reads last_skin, which was set to "default" in
    // the meantime.
    QCOMPARE(TovSkinItemModel::instance()->currentSkin()->dirName(), QStringLiteral("default"));
    QCOMPARE(next.currentSkinMenuIndex(), 1);
}

void TestMainWindow::aStoredSkinThatIsNoneFallsBackToTheDefault_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("no such skin") << "nosuchskin";
    // Seen from the skin folder, this name leads to the outside folder that the test really
    // creates, complete with a readable skin.css. A mere check that the file exists would accept
    // it.
    QTest::newRow("a folder outside the skins") << "../outside";
    QTest::newRow("climbing far out") << "../../../etc";
}

// A stored name that is no installed skin gives the default skin, written back for the next start, with the title
// bar's menu; no file outside the skins folder is read.
void TestMainWindow::aStoredSkinThatIsNoneFallsBackToTheDefault()
{
    QFETCH(QString, stored);
    start();
    // The marker selector would turn up in the application's style sheet if this file were ever
    // loaded.
    FwTest::writeFile(m_program->path() + "/outside/skin.css", "/*<--\nsystitlebar=false\n-->*/\n#outsideMarker {}\n");
    makeSkins({"default", "blue", "native"});
    m_pref->setValue(QStringLiteral("skin_version"), 3);
    m_pref->setValue(QStringLiteral("skin_randomized"), false);
    m_pref->setValue(QStringLiteral("last_skin"), stored);
    Window window;
    window.restoreLayout();
    const TovSkin* skin = TovSkinItemModel::instance()->currentSkin();
    QVERIFY(skin);
    QCOMPARE(skin->dirName(), QStringLiteral("default"));
    // The name is corrected in the settings too, so the next start no longer meets the bad one.
    QCOMPARE(m_pref->value("last_skin").toString(), QStringLiteral("default"));
    QCOMPARE(window.currentSkinMenuIndex(), 1);
    QVERIFY(!qApp->styleSheet().contains(QLatin1String("outsideMarker")));
    QVERIFY(TovSkin::usesCustomTitleBar(skin));
}

void TestMainWindow::fontSizeAndRestoreDefault()
{
    start();
    makeSkins({"default"});
    Window window;
    window.restoreLayout();
    QSignalSpy fontSize(TovSkinItemModel::instance(), &TovSkinItemModel::fontSizeChanged);
    // Size levels count from 1, one ahead of the position in this list: position 1, "Large", is
    // level 2, and "Normal" at position 2 is level 3, the value that "Restore Default" writes
    // back.
    const QList<QAction*> sizes = window.fontSizeActionGroup()->actions();
    sizes.at(1)->trigger();  // Large
    QCOMPARE(m_pref->value("last_font_size").toInt(), 2);
    QCOMPARE(TovSkinItemModel::instance()->currentSkin()->fontSizeLevel(), 2);
    QCOMPARE(fontSize.count(), 1);

    // Gives the restore something to clear; without a stored family the empty result below would
    // prove nothing.
    m_pref->setValue(QStringLiteral("last_font_family"), QStringLiteral("Serif"));
    QList<QAction*> fontActions = window.fontMenu()->actions();
    QAction* restore = nullptr;
    // The entry is looked up by its text, so the test does not depend on where it stands in the
    // font menu.
    for (QAction* action : fontActions) {
        if (action->text() == QLatin1String("Restore Default"))
            restore = action;
    }
    QVERIFY(restore);
    restore->trigger();
    QCOMPARE(m_pref->value("last_font_size").toInt(), 3);
    QCOMPARE(m_pref->value("last_font_family").toString(), QString());
    const TovSkin* skin = TovSkinItemModel::instance()->currentSkin();
    QCOMPARE(skin->name(), skin->path());

    // A chosen family goes to the front of the recent families.
    m_host.chosenFamily = QStringLiteral("Mono");
    window.on_chooseSkinFontFamily();
    // "Serif" is absent because it was only written to the settings; a family gets into this list
    // by being chosen.
    QCOMPARE(window.recentFontFamilies(), QStringList({"Mono"}));
    QCOMPARE(TovSkinItemModel::instance()->currentSkin()->currentFontFamily(), QStringLiteral("Mono"));
    QCOMPARE(m_pref->value("last_font_family").toString(), QStringLiteral("Mono"));
}

void TestMainWindow::automaticUpdateCheckOncePerInterval_data()
{
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<bool>("updateEnabled");
    QTest::addColumn<int>("checks");
    QTest::newRow("checked today") << 0 << true << 0;
    QTest::newRow("checked yesterday") << 1 << true << 1;
    // A value of -1 means that no date is stored at all, which must count as due.
    QTest::newRow("never checked") << -1 << true << 1;
    QTest::newRow("service switched off") << 1 << false << 0;
}

void TestMainWindow::automaticUpdateCheckOncePerInterval()
{
    QFETCH(int, daysAgo);
    QFETCH(bool, updateEnabled);
    QFETCH(int, checks);
    start();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (daysAgo >= 0)
        m_pref->setValue(QStringLiteral("auto_check_update_last"),
                         QDate::currentDate().addDays(-daysAgo).toString(QStringLiteral("yyyy-MM-dd")));
    m_pref->setValue(QStringLiteral("update_enable"), updateEnabled);
    Window window;
    // Calls the timer's slot directly, so the test need not wait for the timer.
    window.on_checkUpdate_timeout();
    QCOMPARE(m_checks.size(), checks);
    if (checks) {
        QVERIFY(!m_checks.first().interactive);
        QCOMPARE(m_checks.first().appVersion, m_pref->appVersion());
        QCOMPARE(m_checks.first().appKey, m_pref->iniAppKey());
    }
    // Holds for every row, the switched-off service included: the day is noted even when no check
    // went out.
    QCOMPARE(m_pref->value("auto_check_update_last").toString(), today);

    m_pref->setValue(QStringLiteral("auto_check_update_enable"), false);
    // A date this old makes a check overdue, so only the switch set just before can hold it back.
    m_pref->setValue(QStringLiteral("auto_check_update_last"), QStringLiteral("2000-01-01"));
    window.on_checkUpdate_timeout();
    QCOMPARE(m_checks.size(), checks);
    // A check asked for from the help menu ignores the date and both switches, so each row gains
    // exactly one: "checked today" goes from 0 to 1, "checked yesterday" from 1 to 2.
    window.on_helpCheckUpdate();
    QCOMPARE(m_checks.size(), checks + 1);
    QVERIFY(m_checks.last().interactive);
}

void TestMainWindow::keysAreConsumedAndF1AsksForHelp()
{
    start();
    Window window;
    window.showWindow(true);
    QVERIFY(QTest::qWaitForWindowExposed(window.outerWidget()));
    QTest::keyClick(&window, Qt::Key_F1);
    QCOMPARE(window.helpTopics, 1);
    // An ordinary key must not reach the help handler, so the count stays at 1.
    QTest::keyClick(&window, Qt::Key_A);
    QCOMPARE(window.helpTopics, 1);
}

FW_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
