/*
 * Plays the answers of the online service to an orviUpdateWindow and checks what the user sees and
 * what is handed on. A test writes settings.txt and update.ini, makes the window from those
 * settings, runs a requested, silent or automatic check and waits for checkEnded, then reads
 * pages, labels and buttons by object name or text. Started programs and opened links are recorded
 * instead of carried out, except where a test restores the real start. The program folder lasts
 * for the whole run; settings, skins and window are renewed for each test.
 */
#include <QCryptographicHash>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "fwtest.h"
#include "orviupdatewindow.h"
#include "thread_ols.h"
#include "tovmainwindow.h"
#include "tovmessagebox.h"
#include "tovwidgethelper.h"
#include "vokneutralframeworkhost.h"
#include "vokupdatechecker.h"
#include "vokupdatepackage.h"
#include "webfixture.h"
#include "xserverrun.h"

namespace {

// What the hand-off would have started.
struct StartedProcess
{
    QString program;
    QStringList arguments;
    QString workingDir;
};
// Kept outside the test class because captureProcess() is a free function and cannot reach the
// test object. init() empties it.
QList<StartedProcess> g_started;

// Gives lower-case hex digits, the form the digest file beside a package has to have.
QByteArray md5Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// Reports success, so the window goes on as if the program had really started.
bool captureProcess(const QString& program, const QStringList& arguments, const QString& workingDir)
{
    g_started.append({program, arguments, workingDir});
    return true;
}

// The program's answer to a main window's update check.
class UpdateWindowHost : public VokNeutralFrameworkHost
{
public:
    // Leads the main window's check to the real update window, so the automatic check is tested
    // through the same path as in the program.
    QWidget* checkForUpdates(QWidget* window, const VokUpdateRequest& request) override
    {
        return Vok::checkForUpdatesInWindow(window, request);
    }
};

class HostWindow : public TovMainWindow
{
public:
    // The central widget gets a layout because a test adds an input field to it.
    HostWindow()
    {
        auto* central = new QWidget;
        new QVBoxLayout(central);
        setCentralWidget(central);
    }
};

// Searches all top-level windows by object name. A dialog that exists but is hidden does not
// count, so null also means "closed".
QWidget* visibleCheckDialog()
{
    const QList<QWidget*> tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops) {
        if (top->objectName() == QLatin1String("tovf_checkupdate_dlg") && top->isVisible())
            return top;
    }
    return nullptr;
}

} // namespace

// The update window: what a check shows for each answer of the online
// service, which downloaded package it offers, and what it hands over to the
// updater program.
class TestUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void requestedCheckWaitsForTheDialogThenShowsTheLatestVersion();
    void theLatestVersionsCloseIsItsMainAnswer_data();
    void theLatestVersionsCloseIsItsMainAnswer();
    void closingTheDialogEarlyCallsTheCheckOff();
    void updateShowsVersionImportanceAndDescription_data();
    void updateShowsVersionImportanceAndDescription();
    void laterUpdateRestoresTheUpdateArrangement();
    void secondRequestWhileShownOnlyActivates();
    void emptyVersionNumberEndsSilently();
    void unreachableServiceTellsOnlyTheAskingUser();
    void slowServiceNeitherFreezesNorHoldsTheCheck();
    void automaticCheckDoesNotSwallowTheUsersAnswer();
    void automaticCheckShowsOnlyAnUpdate_data();
    void automaticCheckShowsOnlyAnUpdate();
    void anOfferThatCameByItselfLeavesTheKeyboardToThePage();
    void returnInAnOfferThatCameByItselfGivesTheFocusedButton_data();
    void returnInAnOfferThatCameByItselfGivesTheFocusedButton();
    void downloadedPackageIsOfferedOnlyWhenNewer_data();
    void downloadedPackageIsOfferedOnlyWhenNewer();
    void installRunsThePackageAndKeepsTheSettings();
    void installStartsTheStoredPackageOrSaysItCannot_data();
    void installStartsTheStoredPackageOrSaysItCannot();
    void packageTheUpdaterKeptInThisRunIsOffered();
    void packageThatNoLongerMatchesItsDigestIsRefused_data();
    void packageThatNoLongerMatchesItsDigestIsRefused();
    void packageOutsideTheUpdateFolderIsNotOffered();
    void handOffStartsTheUpdaterWithSevenArguments_data();
    void handOffStartsTheUpdaterWithSevenArguments();
    void namedUpdaterBesideTheProgramIsPreferred();
    void distribution360OpensTheProductPageInstead();
    void runningUpdaterIsToldAndNoCheckRuns();
    void handOffFreesTheUpdaterNameForTheUpdater();
    void linksInTheDescriptionOpenOutside();
    void sizePropertyAcceptsOnlyTwoParts_data();
    void sizePropertyAcceptsOnlyTwoParts();

private:
    void writeDistribution(const QByteArray& version = "1.0.1", const QByteArray& extra = QByteArray());
    void writeReply(const QByteArray& group);
    // A package as the updater leaves it: in its folder, its digest beside.
    QString downloadedPackage(const QByteArray& bytes);
    orviUpdateWindow* makeWindow();
    bool runRequestedCheck();
    bool runSilentCheck();
    // The check two minutes after the start, as the main window runs it
    // through the program's answer; the offer it made is m_window.
    bool runAutomaticCheck(TovMainWindow& host);
    // The outer widget is what appears on the screen, so its visibility decides. False as long as
    // no window has been made.
    bool isShown() const { return m_window && m_window->outerWidget()->isVisible(); }
    QString labelText(const char* name) const;
    QWidget* child(const char* name) const;
    QPushButton* button(const QString& text) const;
    QString currentPage() const;
    QList<TovMessageBox*> visibleBoxes() const;
    QProcess* startHelper(const QStringList& args);
    static QString waitForLine(QProcess* process, const QString& prefix);

    // One program folder for the whole run: the online-service library stays
    // loaded from it for the life of the process.
    VokTest::ProgramDir* m_program = nullptr;
    FwTest::FixtureSkins* m_skins = nullptr;
    VokPref* m_pref = nullptr;
    orviUpdateWindow* m_window = nullptr;
    // The links the window wanted to open, noted by the opener set in init().
    QList<QUrl> m_opened;
    QString m_serviceAddress;
};

void TestUpdateCheck::initTestCase()
{
    m_program = new VokTest::ProgramDir;
    QVERIFY(VokTest::copyFile(VokTest::binDir() + "/libzezozodiv.so", m_program->path() + "/libzezozodiv.so"));
    // The service is reached through the file URL of update.ini; changing or removing that file
    // changes its answer.
    m_serviceAddress = QUrl::fromLocalFile(m_program->path() + "/update.ini").toString();
}

void TestUpdateCheck::cleanupTestCase()
{
    // The worker uses the library in the program folder, so it stops before the folder is deleted.
    Thread_OLS::stopWorker();
    delete m_program;
}

void TestUpdateCheck::init()
{
    g_started.clear();
    m_opened.clear();
    Vok::setProcessStarter(&captureProcess);
    // Returning true tells the window that the link was opened.
    orviUpdateWindow::setUrlOpener([this](const QUrl& url) {
        m_opened << url;
        return true;
    });
    // Set anew for every test, because the slow-service test lowers it to 400 ms and cleanup()
    // does not put it back.
    orviUpdateWindow::setRequestTimeout(10000);
    // The starting point of a test is version 1.0.1 with no update on offer; tests write over
    // either as they need.
    writeDistribution();
    writeReply("number=0\n");
}

void TestUpdateCheck::cleanup()
{
    // The window goes first, while the settings and skins it was made with still exist.
    delete m_window;
    m_window = nullptr;
    for (TovMessageBox* box : visibleBoxes())
        delete box;
    // Objects that were given to deleteLater() are destroyed now and do not linger into the next
    // test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Gives up the updater's name, which would otherwise stay taken for the helper processes of
    // later tests.
    orviUpdateWindow::destroyUpdaterPeer();
    orviUpdateWindow::setUrlOpener(nullptr);
    Vok::setProcessStarter(nullptr);
    delete m_skins;
    m_skins = nullptr;
    FwTest::dropSettings(m_pref);
    // Left in place, this file would change the updater path that later tests expect.
    QFile::remove(m_program->path() + "/vok Update.exe");
}

// Writes settings.txt and builds everything that depends on it again. init() has already called it
// once, so a test that calls it replaces the settings object: values set on m_pref before the call
// are lost, and makeWindow() has to come after it.
void TestUpdateCheck::writeDistribution(const QByteArray& version, const QByteArray& extra)
{
    FwTest::dropSettings(m_pref);
    // The extra text goes in as it stands, so its lines must bring their own line ends.
    m_program->writeFile("settings.txt", "app_key=vok\napp_name=Vok\napp_version=" + version + "\nupdate_url="
                                             + m_serviceAddress.toUtf8() + "\n" + extra);
    m_pref = new VokPref;
    // The application held the object dropped above and has to be given the new one.
    VokApplication::instance()->setSettings(m_pref);
    m_pref->setLanguage(QStringLiteral("zh"));
    m_pref->setProductSiteUrl(QStringLiteral("http://127.0.0.1:9/product"));
    delete m_skins;
    m_skins = new FwTest::FixtureSkins;
}

// The folder depends on the application key in the current settings, so a test that changes the
// settings does that first.
QString TestUpdateCheck::downloadedPackage(const QByteArray& bytes)
{
    const QString package = VokUpdatePackage::folder(m_pref->iniAppKey()) + "/setup.exe";
    FwTest::writeFile(package, bytes);
    FwTest::writeFile(package + ".md5", md5Hex(bytes));
    return package;
}

// Replaces the whole file: a delay or a version from an earlier reply is gone afterwards.
void TestUpdateCheck::writeReply(const QByteArray& group)
{
    m_program->writeFile("update.ini", "[update]\n" + group);
}

// The parameters are copied from the settings as they are now. The window is kept in m_window for
// cleanup() to delete, so a test calls this once.
orviUpdateWindow* TestUpdateCheck::makeWindow()
{
    m_window = new orviUpdateWindow(nullptr, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    m_window->setUpdateParams(m_pref->iniAppKey(), m_pref->appVersion(), m_pref->appName(), m_pref->updateUrl());
    return m_window;
}

// A check the user asked for: its dialog shows, and the timer's slot runs the
// check as it would after three seconds.
bool TestUpdateCheck::runRequestedCheck()
{
    // The spy is in place before the check begins, so the signal cannot be missed.
    QSignalSpy ended(m_window, &orviUpdateWindow::checkEnded);
    m_window->checkForUpdates(true);
    QWidget* dialog = visibleCheckDialog();
    if (!dialog) {
        qWarning("a requested check showed no dialog");
        return false;
    }
    // Calls the slot directly to save the wait; the dialog has to be closed as soon as the slot
    // returns.
    m_window->checkUpate222();
    if (dialog->isVisible()) {
        qWarning("the dialog stayed open when the check started");
        return false;
    }
    // True means that the check came to an end, with whatever outcome; the caller looks at the
    // window to learn which.
    return ended.wait(10000);
}

bool TestUpdateCheck::runSilentCheck()
{
    // There is no dialog and no timer to push along here; the request alone brings the check to
    // its end.
    QSignalSpy ended(m_window, &orviUpdateWindow::checkEnded);
    m_window->checkForUpdates(false);
    return ended.wait(10000);
}

bool TestUpdateCheck::runAutomaticCheck(TovMainWindow& host)
{
    host.on_checkUpdate_timeout();
    // The window was made by the program's answer during the call above, so it is fetched from the
    // host and not made with makeWindow().
    m_window = qobject_cast<orviUpdateWindow*>(host.updateWindow());
    if (!m_window) {
        qWarning("the program's answer made no update window");
        return false;
    }
    // The check is already under way, which is early enough: its end is delivered by the event
    // loop, and that runs again only in the wait below.
    QSignalSpy ended(m_window, &orviUpdateWindow::checkEnded);
    return ended.wait(10000);
}

QWidget* TestUpdateCheck::child(const char* name) const
{
    return m_window->findChild<QWidget*>(QLatin1String(name));
}

QString TestUpdateCheck::labelText(const char* name) const
{
    auto* label = qobject_cast<QLabel*>(child(name));
    // A missing label yields a text with its name, so a failed comparison says which one was not
    // found.
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
}

// Finds a button by its text whether or not it can be seen, so tests that care ask isVisible() as
// well. Null if no button has the text.
QPushButton* TestUpdateCheck::button(const QString& text) const
{
    const QList<QPushButton*> buttons = m_window->findChildren<QPushButton*>();
    for (QPushButton* candidate : buttons) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

QString TestUpdateCheck::currentPage() const
{
    auto* stack = m_window->findChild<QStackedWidget*>(QStringLiteral("verticalStackedWidget"));
    // The object name of the page in front, or an empty string when there is no stack or no page.
    return stack && stack->currentWidget() ? stack->currentWidget()->objectName() : QString();
}

QList<TovMessageBox*> TestUpdateCheck::visibleBoxes() const
{
    QList<TovMessageBox*> boxes;
    const QList<QWidget*> tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops) {
        // Boxes that were answered and hidden but not yet deleted are left out.
        if (auto* box = qobject_cast<TovMessageBox*>(top); box && box->isVisible())
            boxes << box;
    }
    return boxes;
}

// Returns without waiting for the start; the process belongs to the test object. Callers wait for
// its output or its end.
QProcess* TestUpdateCheck::startHelper(const QStringList& args)
{
    auto* process = new QProcess(this);
    process->setProgram(QStringLiteral(FW_HELPER_PATH));
    process->setArguments(args);
    process->start();
    return process;
}

// Waits for a line of the helper while this process keeps answering its
// own socket.
QString TestUpdateCheck::waitForLine(QProcess* process, const QString& prefix)
{
    QString found;
    const bool seen = QTest::qWaitFor(
        [&] {
            // Lines that do not match are read and thrown away, so waits on one process must
            // follow the order of its output. An empty prefix takes the first line that is not
            // blank.
            while (found.isEmpty() && process->canReadLine()) {
                const QString line = QString::fromUtf8(process->readLine()).trimmed();
                if (line.startsWith(prefix))
                    found = line;
            }
            return !found.isEmpty();
        },
        10000);
    // An empty result means that no such line came within ten seconds.
    return seen ? found : QString();
}

void TestUpdateCheck::requestedCheckWaitsForTheDialogThenShowsTheLatestVersion()
{
    // The window and its dialog join their buttons themselves: the forms
    // are not searched for slots by name, which took the window's own
    // on_... slots for buttons that are not there.
    VokTest::WarningCollector warnings;
    makeWindow();
    QSignalSpy ended(m_window, &orviUpdateWindow::checkEnded);
    m_window->checkForUpdates(true);
    QVERIFY2(warnings.containing("connectSlotsByName").isEmpty(),
             qPrintable(warnings.containing("connectSlotsByName").join('\n')));

    QWidget* dialog = visibleCheckDialog();
    QVERIFY(dialog);
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("label"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Check for Updates..."));
    QVERIFY(!dialog->findChild<QWidget*>(QStringLiteral("progressBar"))->isVisible());
    QVERIFY(!dialog->findChild<QWidget*>(QStringLiteral("pushButton_close"))->isVisible());
    QVERIFY(!isShown());

    // The check waits for the dialog's three seconds on the window's timer,
    // which the test fires at once.
    auto* wait = m_window->findChild<QTimer*>(QStringLiteral("checkTimer"));
    QVERIFY(wait && wait->isActive());
    QCOMPARE(wait->interval(), 3000);
    QCoreApplication::processEvents();
    // With the events handled and the timer still running, no check may have ended yet.
    QCOMPARE(ended.count(), 0);
    // Restarting the timer with 0 fires it on the next pass of the event loop, so the real
    // connection from timer to check is tested too.
    wait->start(0);
    QVERIFY(ended.wait(10000));
    QVERIFY(!dialog->isVisible());
    QVERIFY(isShown());
    QCOMPARE(currentPage(), QStringLiteral("verticalStackedWidgetPage1"));
    QCOMPARE(labelText("label_name"), QStringLiteral("The current version you are using is the latest one."));
    QCOMPARE(labelText("label_version"), QStringLiteral("Version: 1.0.1"));
    QVERIFY(!child("label_importance")->isVisible());
    QVERIFY(!child("frame_Web")->isVisible());
    QVERIFY2(!button("Update Now") || !button("Update Now")->isVisible(), "no update offers no update");
    QVERIFY(button("Close") && button("Close")->isVisible());
    // The page without an update needs less room: 410x160 here, against 440x300 when there is an
    // update to describe.
    QCOMPARE(m_window->minimumSize(), QSize(410, 160));
    QCOMPARE(m_window->outerWidget()->windowTitle(), QStringLiteral("Vok Update Wizard"));

    // "Close" closes the window, which stays for the next check.
    button("Close")->click();
    QVERIFY(!isShown());

    // Escape closes it as its title bar's close button does, wherever the
    // focus is: the shown answer has no button to take the keys.
    m_window->checkForUpdates(true);
    m_window->findChild<QTimer*>(QStringLiteral("checkTimer"))->start(0);
    QVERIFY(ended.wait(10000));
    QVERIFY(isShown());
    // The key goes to the outer widget itself and not to a button inside it.
    QApplication::setActiveWindow(m_window->outerWidget());
    QTest::keyClick(m_window->outerWidget(), Qt::Key_Escape);
    QVERIFY(!isShown());
}

// "Already the latest" has one answer, Close: drawn as the main answer (the
// name the skin draws main answers by), and given by Return and Enter typed
// to the window, wherever the focus went.
void TestUpdateCheck::theLatestVersionsCloseIsItsMainAnswer_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    // Qt reports the Enter key of the number pad with the keypad modifier, and this row sends it
    // the same way.
    QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void TestUpdateCheck::theLatestVersionsCloseIsItsMainAnswer()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    makeWindow();
    QVERIFY(runRequestedCheck());
    QVERIFY(isShown());
    QPushButton* close = button("Close");
    QVERIFY(close && close->isVisible());
    QWidget* outer = m_window->outerWidget();
    QVERIFY(QTest::qWaitForWindowExposed(outer));
    // Sent to the native window, so Qt chooses the receiving widget by the focus, as for a real
    // key.
    QTest::keyClick(outer->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(!isShown());
    // The name is compared after closing; it stays as the check left it until the next check
    // arranges the buttons again.
    QCOMPARE(close->objectName(), QStringLiteral("dialog_yes"));

    // The next check that finds an update draws its Update Now as the main
    // answer again, and the window's other button as a plain one.
    writeReply("number=5\nversion=2.0.0\n");
    QVERIFY(runRequestedCheck());
    QVERIFY(isShown());
    QCOMPARE(button("Update Now")->objectName(), QStringLiteral("dialog_yes"));
    QCOMPARE(button("Remind Me Later")->objectName(), QStringLiteral("dialog_no"));
}

void TestUpdateCheck::closingTheDialogEarlyCallsTheCheckOff()
{
    // An update is on offer, so a check that ran after all would show the window and be noticed.
    writeReply("number=5\nversion=2.0.0\n");
    makeWindow();
    QSignalSpy ended(m_window, &orviUpdateWindow::checkEnded);
    m_window->checkForUpdates(true);
    QWidget* dialog = visibleCheckDialog();
    QVERIFY(dialog);
    // The check waits for the dialog's three seconds on the window's timer;
    // closing the dialog stops that wait, so no check can follow.
    auto* wait = m_window->findChild<QTimer*>(QStringLiteral("checkTimer"));
    QVERIFY(wait && wait->isActive());
    QCOMPARE(wait->interval(), 3000);
    dialog->close();
    QVERIFY2(!wait->isActive(), "the check still waits after its dialog was closed");
    QCoreApplication::processEvents();
    QCOMPARE(ended.count(), 0);
    QVERIFY(!isShown());
    // The label gets its text when a check runs, so an empty one proves that none was begun.
    QVERIFY2(labelText("label_name").isEmpty(), "the window was reset for a check that should not run");
}

void TestUpdateCheck::updateShowsVersionImportanceAndDescription_data()
{
    QTest::addColumn<QByteArray>("importance");
    QTest::addColumn<QString>("shown");
    QTest::newRow("1 is high") << QByteArray("1") << "High";
    QTest::newRow("2 is medium") << QByteArray("2") << "Medium";
    QTest::newRow("3 is low") << QByteArray("3") << "Low";
    // A value outside 1 to 3 and an empty one both fall back to Medium and are no error.
    QTest::newRow("other is medium") << QByteArray("7") << "Medium";
    QTest::newRow("none is medium") << QByteArray("") << "Medium";
}

void TestUpdateCheck::updateShowsVersionImportanceAndDescription()
{
    QFETCH(QByteArray, importance);
    QFETCH(QString, shown);
    writeReply("number=12\nversion=2.0.1\nimportance=" + importance
               + "\ndescription=\"<p>Faster <b>lists</b></p>\"\n");
    makeWindow();
    // The program's window, in front when the user asks.
    QWidget main;
    main.resize(300, 200);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QVERIFY(runRequestedCheck());
    // The wizard opens in front of it, not behind.
    QTRY_COMPARE(QApplication::activeWindow(), m_window->outerWidget());

    QVERIFY(isShown());
    QCOMPARE(currentPage(), QStringLiteral("verticalStackedWidgetPage1"));
    QCOMPARE(labelText("label_name"), QStringLiteral("Find new version,update or not?"));
    QCOMPARE(labelText("label_version"), QStringLiteral("Version: 2.0.1"));
    QCOMPARE(labelText("label_importance"), QStringLiteral("Importance:") + shown);
    QVERIFY(child("label_importance")->isVisible());
    QVERIFY(child("frame_Web")->isVisible());
    QPushButton* update = button("Update Now");
    QVERIFY(update && update->isVisible() && update->isEnabled());
    QVERIFY(button("Remind Me Later"));
    QCOMPARE(m_window->minimumSize(), QSize(440, 300));
    QCOMPARE(m_window->outerWidget()->windowTitle(), QStringLiteral("Vok Update Wizard"));

    auto* web = qobject_cast<QWebEngineView*>(child("widget_web"));
    QVERIFY(web && web->isVisible());
    // The page loads in the background, hence the wait of up to ten seconds. The plain text
    // without tags shows that the description was taken as HTML.
    QTRY_COMPARE_WITH_TIMEOUT(VokTest::pageText(web), QStringLiteral("Faster lists"), 10000);
    // The description names no font: it is drawn in the program's, not in
    // the engine's serif.
    QString family = VokTest::runScript(web, "getComputedStyle(document.body).fontFamily").toString();
    // The engine puts quotes around family names that contain spaces; QFontInfo gives them
    // without.
    family.remove('"');
    QCOMPARE(family, QFontInfo(QApplication::font()).family());
    QWidget* advertisement = child("widget_ad");
    QVERIFY2(!advertisement || !advertisement->isVisible(), "the second view has nothing to show");
    // Showing an offer must start nothing; that takes a click.
    QVERIFY(g_started.isEmpty());
}

void TestUpdateCheck::laterUpdateRestoresTheUpdateArrangement()
{
    makeWindow();
    // init() left "no update" as the answer, so this check hides the importance and the
    // description, and the second one has to bring them back.
    QVERIFY(runRequestedCheck());
    QVERIFY(!child("label_importance")->isVisible());
    button("Close")->click();

    writeReply("number=3\nversion=1.2\nimportance=1\ndescription=<p>x</p>\n");
    QVERIFY(runRequestedCheck());
    QVERIFY(isShown());
    QVERIFY(child("label_importance")->isVisible());
    QVERIFY(child("frame_Web")->isVisible());
    QVERIFY(button("Update Now") && button("Update Now")->isVisible());
    QVERIFY2(button("Remind Me Later"), "the cancel button kept the text of the no-update page");
    // Both labels are back side by side in the first row.
    QCOMPARE(child("label_version")->y(), child("label_importance")->y());
    QVERIFY(child("label_version")->x() < child("label_importance")->x());
}

void TestUpdateCheck::secondRequestWhileShownOnlyActivates()
{
    writeReply("number=3\nversion=1.2\n");
    makeWindow();
    QVERIFY(runRequestedCheck());
    QVERIFY(isShown());
    QSignalSpy ended(m_window, &orviUpdateWindow::checkEnded);
    m_window->checkForUpdates(true);
    QVERIFY2(!visibleCheckDialog(), "a second check opened its dialog");
    // Half a second without checkEnded: the second request started no check of its own, and the
    // version on show stays.
    QVERIFY(!ended.wait(500));
    QCOMPARE(labelText("label_version"), QStringLiteral("Version: 1.2"));
}

void TestUpdateCheck::emptyVersionNumberEndsSilently()
{
    // The number is missing though a version is given. This differs from number=0, which shows the
    // page for the latest version: here even the asking user sees neither window nor box.
    writeReply("version=9.9\n");
    makeWindow();
    QVERIFY(runRequestedCheck());
    QVERIFY(!isShown());
    QVERIFY(visibleBoxes().isEmpty());
}

void TestUpdateCheck::unreachableServiceTellsOnlyTheAskingUser()
{
    // Without this file the service cannot answer, which makes the request fail.
    QFile::remove(m_program->path() + "/update.ini");
    makeWindow();
    // The silent check comes first: a box left by the requested one would spoil the check for no
    // boxes.
    QVERIFY(runSilentCheck());
    QVERIFY(!isShown());
    QVERIFY2(visibleBoxes().isEmpty(), "an automatic check told the user");

    QVERIFY(runRequestedCheck());
    QVERIFY(!isShown());
    const QList<TovMessageBox*> boxes = visibleBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->textLabel()->text(),
             QStringLiteral("Failed to connect Network, please check your device and Network connection."));
    // The guarded pointer turns null when the box is destroyed; the posted deletions are carried
    // out at once to see that.
    QPointer<TovMessageBox> box(boxes.first());
    box->buttonBox()->button(QDialogButtonBox::Ok)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(box.isNull(), "the answered box was kept");
}

void TestUpdateCheck::slowServiceNeitherFreezesNorHoldsTheCheck()
{
    // The service answers after 1.5 s; the window waits at most 0.4 s.
    m_program->writeFile("update.ini", "[library]\ndelay_ms=1500\n[update]\nnumber=4\nversion=2.0\n");
    orviUpdateWindow::setRequestTimeout(400);
    makeWindow();
    QSignalSpy ended(m_window, &orviUpdateWindow::checkEnded);
    m_window->checkForUpdates(true);

    QElapsedTimer clock;
    clock.start();
    // Called directly so that the clock measures the slot itself: it has to return at once and
    // leave the waiting to the background.
    m_window->checkUpate222();
    QVERIFY2(clock.elapsed() < 300, "the check held the GUI thread while it waited");
    QVERIFY(ended.wait(5000));
    // 1400 ms lies below the service's 1500 ms, so the end came from the time limit of 400 ms and
    // not from the answer.
    QVERIFY2(clock.elapsed() < 1400, "the check waited for the slow service beyond its bound");
    QVERIFY(!isShown());
    QCOMPARE(visibleBoxes().size(), 1);

    // The late answer does not turn up afterwards.
    QVERIFY(!ended.wait(2000));
    QVERIFY(!isShown());
}

void TestUpdateCheck::automaticCheckDoesNotSwallowTheUsersAnswer()
{
    // The delay of 600 ms keeps the user's check open long enough for the automatic one to fall
    // into it.
    m_program->writeFile("update.ini", "[library]\ndelay_ms=600\n[update]\nnumber=0\n");
    makeWindow();
    QSignalSpy ended(m_window, &orviUpdateWindow::checkEnded);
    m_window->checkForUpdates(true);
    QVERIFY(visibleCheckDialog());
    m_window->checkUpate222();
    // The automatic check comes due while the user's check waits.
    m_window->checkForUpdates(false);
    QVERIFY(ended.wait(10000));
    QVERIFY2(isShown(), "the user asked and got no answer");
    QCOMPARE(labelText("label_name"), QStringLiteral("The current version you are using is the latest one."));
}

void TestUpdateCheck::automaticCheckShowsOnlyAnUpdate_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("shown");
    QTest::newRow("update") << QByteArray("number=2\nversion=1.1\n") << true;
    QTest::newRow("no update") << QByteArray("number=0\n") << false;
    // A version alone is not enough: with a number below zero the automatic check shows nothing.
    QTest::newRow("negative number") << QByteArray("number=-1\nversion=1.1\n") << false;
    // An empty reply stands for a missing update.ini, which the test then removes.
    QTest::newRow("unreachable") << QByteArray() << false;
}

void TestUpdateCheck::automaticCheckShowsOnlyAnUpdate()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, shown);
    if (reply.isEmpty())
        QFile::remove(m_program->path() + "/update.ini");
    else
        writeReply(reply);
    // Declared before the host window and so destroyed after it: the program's answer stays
    // installed as long as the host exists.
    UpdateWindowHost program;
    VokFrameworkHost::ScopedInstall installed(&program);
    HostWindow host;
    QVERIFY(runAutomaticCheck(host));
    QCOMPARE(m_window->objectName(), QStringLiteral("vok_updatewindow"));
    QCOMPARE(isShown(), shown);
    QVERIFY(visibleBoxes().isEmpty());
    // The day of the check is stored in every row, also when the service could not be reached.
    QCOMPARE(m_pref->value("auto_check_update_last").toString(),
             QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

// The check two minutes after the start finds an update while the user
// types into a field of the main window: the offer comes up in front
// without taking the keyboard, and the next letters and the Return go on to
// the field, none to the offer. Offscreen makes every window it shows the
// active one: this runs on an X server.
void TestUpdateCheck::anOfferThatCameByItselfLeavesTheKeyboardToThePage()
{
    // Away from a window system this run only hands the same test function to an X server and
    // takes over its result; there the condition is false and the body below is carried out.
    if (!VokTest::XServerRun::onWindowSystem()) {
        if (!VokTest::XServerRun::available())
            QSKIP("no X server to run on (Xvfb)");
        QString output;
        QVERIFY2(VokTest::XServerRun::runTestFunction(QTest::currentTestFunction(), &output), qPrintable(output));
        return;
    }
    writeReply("number=5\nversion=2.0.0\n");
    UpdateWindowHost program;
    VokFrameworkHost::ScopedInstall installed(&program);
    HostWindow host;
    auto* field = new QLineEdit(host.centralWidget());
    host.centralWidget()->layout()->addWidget(field);
    QSignalSpy returns(field, &QLineEdit::returnPressed);
    QWidget* page = host.outerWidget();
    host.showWindow(true);
    page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(page));
    field->setFocus();
    // Keys go where the desktop sends them: to the active window.
    const auto type = [](const QString& keys) {
        // The receiving window is looked up again for every key, so letters typed after an
        // activation would go to the offer and be missing in the field.
        for (const QChar key : keys)
            QTest::keyClick(QGuiApplication::focusWindow(), key.toLatin1());
    };
    type(QStringLiteral("dict"));

    QVERIFY(runAutomaticCheck(host));
    QVERIFY(isShown());
    QVERIFY(QTest::qWaitForWindowExposed(m_window->outerWidget()));
    // Guards the keyboard: an activation the offer asked for arrives once
    // the server has mapped it, within moments.
    QVERIFY2(!QTest::qWaitFor([page] { return QApplication::activeWindow() != page; }, 1500),
             "the offer took the keyboard");
    QCOMPARE(QApplication::focusWidget(), field);
    type(QStringLiteral("ation"));
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    // "dict" was typed before the offer and "ation" after it; the whole word shows that no letter
    // was lost.
    QCOMPARE(field->text(), QStringLiteral("dictation"));
    QCOMPARE(returns.count(), 1);
    QVERIFY2(isShown(), "the offer was answered");
    QVERIFY(g_started.isEmpty());
}

// The user clicks into an offer that came by itself (the desktop activates
// it) and types Return: the button with the focus answers, and that is
// never the one that starts the download or the installer unless the user
// moved the focus there.
void TestUpdateCheck::returnInAnOfferThatCameByItselfGivesTheFocusedButton_data()
{
    QTest::addColumn<bool>("package");
    QTest::addColumn<QString>("tabbedTo");
    QTest::addColumn<QString>("answer");
    // With no Tab pressed the focus is on the button that puts the offer off, here and in the
    // package row.
    QTest::newRow("an update, clicked into") << false << QString() << "Remind Me Later";
    QTest::newRow("an update, Tab to Update Now") << false << "Update Now"
                                                  << "Update Now";
    QTest::newRow("a downloaded package, clicked into") << true << QString() << "Cancel";
    QTest::newRow("a downloaded package, Tab to Install") << true << "Install"
                                                          << "Install";
}

void TestUpdateCheck::returnInAnOfferThatCameByItselfGivesTheFocusedButton()
{
    QFETCH(bool, package);
    QFETCH(QString, tabbedTo);
    QFETCH(QString, answer);
    // Stored version 2.0 is newer than the running 1.0.1, so the window opens on the page of the
    // downloaded package.
    if (package) {
        m_pref->setValue("update_version", "2.0");
        m_pref->setValue("update_localpath", downloadedPackage("installer"));
    }
    writeReply("number=5\nversion=2.0\n");
    UpdateWindowHost program;
    VokFrameworkHost::ScopedInstall installed(&program);
    HostWindow host;
    QVERIFY(runAutomaticCheck(host));
    QVERIFY(isShown());
    QCOMPARE(currentPage(), package ? QStringLiteral("install_local") : QStringLiteral("verticalStackedWidgetPage1"));
    QWidget* outer = m_window->outerWidget();
    outer->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(outer));
    // Presses Tab until the wanted button has the focus, at most five times. An empty name skips
    // the loop and leaves the focus where the window put it.
    for (int tab = 0; !tabbedTo.isEmpty() && QApplication::focusWidget() != button(tabbedTo) && tab < 5; ++tab)
        QTest::keyClick(outer->windowHandle(), Qt::Key_Tab);

    QList<QPushButton*> buttons = m_window->findChildren<QPushButton*>();
    QList<QSharedPointer<QSignalSpy>> clicks;
    // One spy for each button, hidden ones included, so an unexpected second answer is seen too. A
    // QSignalSpy cannot be copied, hence the shared pointers in the list.
    for (QPushButton* candidate : buttons)
        clicks << QSharedPointer<QSignalSpy>::create(candidate, &QPushButton::clicked);
    QTest::keyClick(outer->windowHandle(), Qt::Key_Return);
    QStringList answered;
    for (int i = 0; i < buttons.size(); ++i) {
        if (!clicks.at(i)->isEmpty())
            answered << buttons.at(i)->text();
    }
    // Exactly one button may have answered, and it has to be the named one.
    QCOMPARE(answered, QStringList{answer});
}

void TestUpdateCheck::downloadedPackageIsOfferedOnlyWhenNewer_data()
{
    // Rows of the version rule: the stored package's version and the running
    // one. With an update on offer, the offered version is the stored one.
    QTest::addColumn<bool>("updateOnOffer");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("running");
    QTest::addColumn<bool>("offered");
    // The parts of a version count as numbers: 1.10 is newer than 1.9 because 10 is more than 9. A
    // missing part counts as zero, so 2.0 equals 2.0.0, and equal is not newer. A leading V is
    // allowed, while an empty or wordy version is never offered.
    const struct
    {
        const char* stored;
        const char* running;
        bool offered;
    } rule[] = {
        {"1.9", "1.10", false}, {"1.10", "1.9", true},  {"2.0", "2.0.0", false}, {"2.0.1", "2.0", true},
        {"1.10", "1.10", false}, {"", "1.0", false},    {"abc", "1.0", false},   {"V2.1", "2.0", true},
    };
    // Eight pairs, each with and without an update on offer, give 16 rows with the same expected
    // result in both halves.
    for (bool update : {true, false}) {
        for (const auto& row : rule) {
            QTest::addRow("%s: %s over %s", update ? "update" : "no update", row.stored, row.running)
                << update << QString::fromLatin1(row.stored) << QString::fromLatin1(row.running) << row.offered;
        }
    }
}

void TestUpdateCheck::downloadedPackageIsOfferedOnlyWhenNewer()
{
    QFETCH(bool, updateOnOffer);
    QFETCH(QString, stored);
    QFETCH(QString, running);
    QFETCH(bool, offered);
    // Makes the running version the one of this row. It replaces m_pref, so the stored values are
    // set after it.
    writeDistribution(running.toUtf8());
    const QString package = downloadedPackage("installer");
    m_pref->setValue("update_version", stored);
    m_pref->setValue("update_localpath", package);
    // With an update on offer the service names the stored version, so the package is the very
    // update offered.
    writeReply(updateOnOffer ? "number=9\nimportance=1\nversion=" + stored.toUtf8() + "\n"
                             : QByteArray("number=0\n"));
    makeWindow();
    QVERIFY(runRequestedCheck());

    QVERIFY(isShown());
    QCOMPARE(currentPage(), offered ? QStringLiteral("install_local") : QStringLiteral("verticalStackedWidgetPage1"));
    if (offered) {
        auto* text = m_window->findChild<QTextBrowser*>(QStringLiteral("textBrowser_2"));
        // The package's own version, not the running one.
        QVERIFY(text->toPlainText().startsWith(
            "The latest update is already downloaded on your computer: Update Package: " + stored + ","));
        QVERIFY(button("Install") && button("Install")->isVisible());
    }
}

void TestUpdateCheck::installRunsThePackageAndKeepsTheSettings()
{
    const QString package = downloadedPackage("installer");
    m_pref->setValue("update_version", "2.0");
    m_pref->setValue("update_localpath", package);

    // A package that is gone is not offered.
    QFile::rename(package, package + ".gone");
    writeReply("number=9\nversion=2.0\n");
    makeWindow();
    QVERIFY(runRequestedCheck());
    QCOMPARE(currentPage(), QStringLiteral("verticalStackedWidgetPage1"));
    // The offer has to be closed first, because a request while the window is shown would only
    // bring it to the front.
    m_window->outerWidget()->close();

    QFile::rename(package + ".gone", package);
    QVERIFY(runRequestedCheck());
    QCOMPARE(currentPage(), QStringLiteral("install_local"));
    button("Install")->click();
    QTRY_COMPARE(g_started.size(), 1);
    // The package itself is the program to start, without arguments or a working folder.
    QCOMPARE(g_started.first().program, package);
    QVERIFY(g_started.first().arguments.isEmpty());
    QVERIFY(g_started.first().workingDir.isEmpty());
    QVERIFY(!isShown());
    // Starting the installer does not prove that it finished, so the stored version and path stay.
    QCOMPARE(m_pref->value("update_version").toString(), QStringLiteral("2.0"));
    QCOMPARE(m_pref->value("update_localpath").toString(), package);
}

void TestUpdateCheck::installStartsTheStoredPackageOrSaysItCannot_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("starts");
    // The script leaves a file next to itself, with ".ran" added to its own path, as proof that it
    // ran.
    QTest::newRow("an installer") << QByteArray("#!/bin/sh\necho installed > \"$0.ran\"\n") << true;
    QTest::newRow("a file nothing can run") << QByteArray("no program at all\n") << false;
}

// Install on the page of a downloaded package, with the package as the
// updater leaves it (a plain file, not runnable) and the real start: it runs,
// or the user is told and the window stays.
void TestUpdateCheck::installStartsTheStoredPackageOrSaysItCannot()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, starts);
    // Takes out the recorder set by init(), so the package is really started.
    Vok::setProcessStarter(nullptr);
    const QString package = downloadedPackage(content);
    // No execute permission for anyone: the start has to work on a package that is a plain file.
    QVERIFY(QFile::setPermissions(package, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                               | QFileDevice::ReadOther));
    m_pref->setValue("update_version", "2.0");
    m_pref->setValue("update_localpath", package);
    writeReply("number=9\nversion=2.0\n");
    makeWindow();
    QVERIFY(runRequestedCheck());
    QCOMPARE(currentPage(), QStringLiteral("install_local"));
    button("Install")->click();
    if (starts) {
        // The script runs in a process of its own, so its mark is waited for.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(package + ".ran"), 10000);
        QVERIFY(!isShown());
        QVERIFY(visibleBoxes().isEmpty());
    } else {
        QTRY_COMPARE(visibleBoxes().size(), 1);
        // The message has to name the package, so the user can find the file.
        QVERIFY(visibleBoxes().first()->textLabel()->text().contains(package));
        QVERIFY(isShown());
        QCOMPARE(currentPage(), QStringLiteral("install_local"));
    }
    // Started or not, the package stays offered until it has installed.
    QVERIFY(QFile::exists(package));
    QCOMPARE(m_pref->value("update_localpath").toString(), package);
}

// The updater is a program of its own: after the hand-off it downloads and
// keeps the package for later ("install next time"). The next check of the
// same run offers that package.
void TestUpdateCheck::packageTheUpdaterKeptInThisRunIsOffered()
{
    writeReply("number=9\nimportance=1\nversion=2.0\n");
    makeWindow();
    QVERIFY(runRequestedCheck());
    QCOMPARE(currentPage(), QStringLiteral("verticalStackedWidgetPage1"));
    // The hand-off is merely recorded; the helper below plays the part of the updater.
    button("Update Now")->click();
    QTRY_COMPARE(g_started.size(), 1);

    const QString package = downloadedPackage("installer");
    // The helper writes the two settings from another process into the same store, so the check
    // can find them only if this program reads values it did not write itself.
    QProcess* updater = startHelper({QStringLiteral("store"), m_pref->storeFileName(), QStringLiteral("update_version"),
                                     QStringLiteral("2.0"), QStringLiteral("update_localpath"), package});
    QVERIFY(updater->waitForFinished(10000));
    QCOMPARE(updater->exitCode(), 0);

    // Same window and same settings object as before the hand-off.
    QVERIFY(runRequestedCheck());
    QCOMPARE(currentPage(), QStringLiteral("install_local"));
    QVERIFY(button("Install") && button("Install")->isVisible());
}

void TestUpdateCheck::packageThatNoLongerMatchesItsDigestIsRefused_data()
{
    QTest::addColumn<QByteArray>("digest");
    QTest::newRow("another package's digest") << md5Hex("another installer");
    QTest::newRow("no digest") << QByteArray();
    // The right digest in the wrong case: the comparison is exact, so this counts as a mismatch as
    // well.
    QTest::newRow("upper case") << md5Hex("installer").toUpper();
}

// The package changed after the updater verified it (or its digest went):
// Install starts nothing, removes it, and the settings name it no more.
void TestUpdateCheck::packageThatNoLongerMatchesItsDigestIsRefused()
{
    QFETCH(QByteArray, digest);
    const QString package = downloadedPackage("installer");
    if (digest.isEmpty())
        QFile::remove(package + ".md5");
    else
        FwTest::writeFile(package + ".md5", digest);
    m_pref->setValue("update_version", "2.0");
    m_pref->setValue("update_localpath", package);
    writeReply("number=9\nversion=2.0\n");
    makeWindow();
    QVERIFY(runRequestedCheck());
    // The digest plays no part in the offer itself; it is looked at when Install is clicked.
    QCOMPARE(currentPage(), QStringLiteral("install_local"));
    button("Install")->click();
    QTRY_VERIFY(!QFile::exists(package));
    QVERIFY(!QFile::exists(package + ".md5"));
    // Leaves time for a start that comes late, so that the empty list means something.
    QTest::qWait(100);
    QVERIFY(g_started.isEmpty());
    QCOMPARE(m_pref->value("update_version").toString(), QString());
    QCOMPARE(m_pref->value("update_localpath").toString(), QString());
    QVERIFY(isShown());
    // With the package gone the window stays open and falls back to the page of the update, from
    // which it can be fetched again.
    QCOMPARE(currentPage(), QStringLiteral("verticalStackedWidgetPage1"));
    QCOMPARE(visibleBoxes().size(), 1);
}

// A path in the settings that leads outside the updater's folder is no
// downloaded update, however newer its version.
void TestUpdateCheck::packageOutsideTheUpdateFolderIsNotOffered()
{
    const QString package = m_program->path() + "/downloads/setup.exe";
    FwTest::writeFile(package, "installer");
    // The digest is right and the version newer, so the place of the file is the one reason left
    // to turn it down.
    FwTest::writeFile(package + ".md5", md5Hex("installer"));
    m_pref->setValue("update_version", "2.0");
    m_pref->setValue("update_localpath", package);
    writeReply("number=9\nversion=2.0\n");
    makeWindow();
    QVERIFY(runRequestedCheck());
    QCOMPARE(currentPage(), QStringLiteral("verticalStackedWidgetPage1"));
    // The file is ignored, not removed: it does not belong to the updater.
    QVERIFY(QFile::exists(package));
}

void TestUpdateCheck::handOffStartsTheUpdaterWithSevenArguments_data()
{
    QTest::addColumn<QString>("buttonText");
    QTest::newRow("update now") << "Update Now";
    QTest::newRow("re-download") << "Re-download";
}

void TestUpdateCheck::handOffStartsTheUpdaterWithSevenArguments()
{
    QFETCH(QString, buttonText);
    const QString package = m_program->path() + "/downloads/setup.exe";
    FwTest::writeFile(package, "installer");
    m_pref->setValue("update_version", "2.0");
    m_pref->setValue("update_localpath", package);
    writeReply("number=9\nversion=2.0\n");
    makeWindow();
    QVERIFY(runRequestedCheck());
    // Both rows use the same setup. button() also finds a button on a page that is not in front,
    // and click() works on it as long as it is enabled.
    QPushButton* handOff = button(buttonText);
    QVERIFY(handOff);
    handOff->click();

    QTRY_COMPARE(g_started.size(), 1);
    const StartedProcess started = g_started.first();
    QCOMPARE(started.program, m_program->path() + "/update");
    // Seven in all, the first and the last of them empty; between them language, application key,
    // running version, name and service address. The updater gets them by position, so an empty
    // one must not be left out.
    const QStringList expected{QString(), "zh", "vok", "1.0.1", "Vok", m_serviceAddress, QString()};
    QCOMPARE(started.arguments, expected);
    QCOMPARE(started.workingDir, QDir::currentPath());
    // Handing over to the updater forgets the stored package, unlike Install, which keeps it.
    QVERIFY(m_pref->value("update_version").toString().isEmpty());
    QVERIFY(m_pref->value("update_localpath").toString().isEmpty());
    QVERIFY(!isShown());
    QVERIFY(m_opened.isEmpty());
}

void TestUpdateCheck::namedUpdaterBesideTheProgramIsPreferred()
{
    QCOMPARE(orviUpdateWindow::updaterProgramPath(), m_program->path() + "/update");
    // The file on disk ends in ".exe", but the path given back has no ending.
    FwTest::writeFile(m_program->path() + "/vok Update.exe", "x");
    QCOMPARE(orviUpdateWindow::updaterProgramPath(), m_program->path() + "/vok Update");
}

void TestUpdateCheck::distribution360OpensTheProductPageInstead()
{
    writeDistribution("1.0.1", "customize_code=360\n");
    m_pref->setValue("update_version", "2.0");
    // This path does not exist, so no package is offered and the update page with its button comes
    // up.
    m_pref->setValue("update_localpath", "/nowhere/setup.exe");
    writeReply("number=9\nversion=2.0\n");
    makeWindow();
    QVERIFY(runRequestedCheck());
    button("Update Now")->click();

    QVERIFY(g_started.isEmpty());
    QCOMPARE(m_opened, QList<QUrl>{QUrl("http://127.0.0.1:9/product")});
    // Nothing was handed to the updater, so the stored package is not forgotten.
    QCOMPARE(m_pref->value("update_version").toString(), QStringLiteral("2.0"));
    QCOMPARE(m_pref->value("update_localpath").toString(), QStringLiteral("/nowhere/setup.exe"));
    QVERIFY(!isShown());
}

void TestUpdateCheck::runningUpdaterIsToldAndNoCheckRuns()
{
    QProcess* updater = startHelper({QStringLiteral("serve"), QStringLiteral("vok_update")});
    // Wait until the helper holds the name; asking earlier could find no updater.
    QCOMPARE(waitForLine(updater, QStringLiteral("server")), QStringLiteral("server"));
    writeReply("number=9\nversion=2.0\n");
    makeWindow();
    QSignalSpy ended(m_window, &orviUpdateWindow::checkEnded);
    QVERIFY(orviUpdateWindow::isUpdaterRunning());
    // The question is sent as a message to the running updater, which the helper prints.
    QCOMPARE(waitForLine(updater, QStringLiteral("cmd:")), QStringLiteral("cmd:vok_update"));

    // Both kinds of check are tried, and one second of silence has to cover the two.
    m_window->checkForUpdates(true);
    m_window->checkForUpdates(false);
    QVERIFY(!ended.wait(1000));
    QVERIFY(!isShown());
    QVERIFY2(!visibleCheckDialog(), "a check started while the updater runs");
    updater->kill();
    updater->waitForFinished(5000);
}

void TestUpdateCheck::handOffFreesTheUpdaterNameForTheUpdater()
{
    writeReply("number=9\nversion=2.0\n");
    makeWindow();
    QVERIFY(runRequestedCheck());
    // Until the hand-off this program holds the updater's name: an updater
    // started now would find "another updater" running.
    QProcess* early = startHelper({QStringLiteral("send"), QStringLiteral("vok_update")});
    // "client" is the helper's word for having found the name taken; "server" below means that it
    // got the name itself.
    QCOMPARE(waitForLine(early, QString()), QStringLiteral("client"));
    QTRY_VERIFY_WITH_TIMEOUT(early->state() == QProcess::NotRunning, 10000);

    button("Update Now")->click();
    // The window starts the updater after it has given up the name, so the recorded start is the
    // sign that the name can be tried.
    QTRY_COMPARE(g_started.size(), 1);
    QProcess* updater = startHelper({QStringLiteral("serve"), QStringLiteral("vok_update")});
    QCOMPARE(waitForLine(updater, QString()), QStringLiteral("server"));
    updater->kill();
    updater->waitForFinished(5000);
}

void TestUpdateCheck::linksInTheDescriptionOpenOutside()
{
    // The link covers the whole page without a margin, so a click in the middle is sure to hit it.
    writeReply("number=9\nversion=2.0\ndescription=\"<body style='margin:0'><a href='http://127.0.0.1:9/notes' "
               "style='display:block;width:100%;height:100vh'>notes</a></body>\"\n");
    makeWindow();
    QVERIFY(runRequestedCheck());
    auto* web = qobject_cast<QWebEngineView*>(child("widget_web"));
    QTRY_COMPARE_WITH_TIMEOUT(VokTest::pageText(web), QStringLiteral("notes"), 10000);
    // The web view passes its input to an inner widget, its focus proxy; the click has to go
    // there.
    QWidget* surface = web->focusProxy();
    QVERIFY(surface);
    // The text can be read before the page reacts to the mouse, so the click is repeated: up to 20
    // times with 250 ms each, about five seconds.
    for (int attempt = 0; attempt < 20 && m_opened.isEmpty(); ++attempt) {
        QTest::mouseClick(surface, Qt::LeftButton, {}, surface->rect().center());
        if (QTest::qWaitFor([this] { return !m_opened.isEmpty(); }, 250))
            break;
    }
    QVERIFY2(!m_opened.isEmpty(), "the clicked link reached nobody");
    QCOMPARE(m_opened.first(), QUrl("http://127.0.0.1:9/notes"));
    // The view stays on the description.
    QCOMPARE(VokTest::pageText(web), QStringLiteral("notes"));
}

void TestUpdateCheck::sizePropertyAcceptsOnlyTwoParts_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("read");
    QTest::newRow("two parts") << "480,320" << "480,320";
    // Empty parts are dropped before counting, which leaves two here.
    QTest::newRow("empty parts dropped") << "480,,320," << "480,320";
    QTest::newRow("one part") << "480" << "0,0";
    QTest::newRow("three parts") << "1,2,3" << "0,0";
    QTest::newRow("empty") << "" << "0,0";
}

void TestUpdateCheck::sizePropertyAcceptsOnlyTwoParts()
{
    QFETCH(QString, written);
    QFETCH(QString, read);
    makeWindow();
    // Starts from a known value, so a string that is not accepted has to read back as "0,0".
    m_window->setProperty("UpDateWindowSize", QStringLiteral("0,0"));
    m_window->setProperty("UpDateWindowSize", written);
    QCOMPARE(m_window->property("UpDateWindowSize").toString(), read);
}

VOK_TEST_MAIN_WEB(TestUpdateCheck, VokApplication)

#include "tst_updatecheck.moc"
