/*
 * Runs the update wizard, and its download class on its own, against an HTTP server in the same
 * process, and checks pages, messages, settings and files on disk. A wizard test puts a package
 * and its digest on the server, writes an offer into update.ini, builds the window and calls
 * checkUpdate(); from there it waits for a page or a box and clicks on. The program folder, the
 * server and its files live for the whole run, while settings, window, data folder and server
 * faults are renewed around each test row. Request notes come from the server's threads and are
 * read under a mutex.
 */
#include <memory>
#include <mutex>

#include <QElapsedTimer>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextBrowser>

#include <httplib.h>

#include "../framework/fwtest.h"
#include "standinserver.h"
#include "standinupdates.h"
#include "qtlocalpeer.h"
#include "thread_ols.h"
#include "tovmessagebox.h"
#include "vokupdatedownload.h"
#include "vokupdatehandover.h"
#include "vokupdatewindow.h"

namespace {

// The tests compare messages whole, line break included, so a change of wording in the wizard has
// to be made here too.
const QString UnreachableText =
    QStringLiteral("Unable to connect validation server.\nPlease check your network connection.");
const QString DownloadErrorText = QStringLiteral("Download error!");
// Serves as the last part of the address and as the expected file name in the data folder. The
// offers that go with it say 1.0.2, one step above the 1.0.1 that makeWindow() gives as the
// running version.
const QString PackageName = QStringLiteral("vok-setup-1.0.2.sh");

// A package of the given size whose bytes differ from those of other sizes.
QByteArray packageBytes(int size, char seed = 'p')
{
    // The script ends at "exit 0", so the shell does not reach the filler behind these 17 bytes
    // and a started package succeeds at once.
    QByteArray bytes("#!/bin/sh\nexit 0\n");
    // Each filler byte depends on its position alone: index 23 gives the seed itself, index 24 the
    // next character. A short package is therefore the beginning of a longer one with the same
    // seed, while another seed changes every byte after the header.
    while (bytes.size() < size)
        bytes.append(char(seed + bytes.size() % 23));
    // Matters for sizes below 17, where the header alone is already too long and gets cut.
    return bytes.left(size);
}

QByteArray md5Hex(const QByteArray& bytes)
{
    // toHex() writes lower-case digits, 32 for an MD5 sum. The wizard accepts this spelling; the
    // row with the upper-case digest shows that it refuses the other.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

} // namespace

// The update wizard against the local stand-in server: what reaches the
// installer page, which faults end in which message, and that no download
// that was not verified ever leaves a package or the settings naming one.
class TestUpdateWizard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void durationsAreHoursMinutesAndSeconds_data();
    void durationsAreHoursMinutesAndSeconds();
    void progressAndTimeLeft_data();
    void progressAndTimeLeft();
    void digestAddressKeepsTheQuery_data();
    void digestAddressKeepsTheQuery();
    void downloadFolderIsTheUsersAlone();

    void verifiedPackageReachesTheInstallPageAndStarts_data();
    void verifiedPackageReachesTheInstallPageAndStarts();
    void faultyDownloadEndsInOneMessageAndLeavesNothing_data();
    void faultyDownloadEndsInOneMessageAndLeavesNothing();
    void leavingDuringTheDownloadLeavesNothing_data();
    void leavingDuringTheDownloadLeavesNothing();
    void transfersAreJudgedByTheirPace_data();
    void transfersAreJudgedByTheirPace();
    void aPackageResumesFromTheBytesOnDisk_data();
    void aPackageResumesFromTheBytesOnDisk();
    void versionThatIsNotNewerIsNeverDownloaded_data();
    void versionThatIsNotNewerIsNeverDownloaded();
    void unreachableServiceEndsWithItsMessage();
    void addressWithoutAFileNameRequestsNothing();
    void climbingAddresses_data();
    void climbingAddresses();
    void climbingOfferRequestsNothing_data();
    void climbingOfferRequestsNothing();
    void failedStartKeepsTheInstallPage();
    void installClosesTheProgramAndSaysWhenItIsDone();
    void packageChangedAfterTheDownloadIsNotStarted();
    void saveAsStartsWhereTheLastCopyWent();
    void buttonsAreJoinedWithoutASearchByName();

private:
    // The number says whether the service offers an update at all: "1" for yes, "0" for no,
    // whatever the version.
    void writeOffer(const QByteArray& version, const QString& url, const QByteArray& number = "1");
    // A null digest asks for the right one to be worked out; any other value is served as it
    // stands.
    QByteArray servePackage(int size, const QByteArray& digest = QByteArray());
    QString packageUrl(const QString& query = QString()) const;
    VokUpdateWindow* makeWindow();
    QString currentPage() const;
    // Gives null when no such button can be seen. Callers that click the result unchecked must
    // first wait until the page or the progress shows.
    QPushButton* visibleButton(const QString& text) const;
    // Runs the event loop while it waits, up to 15 seconds, and gives null if no box came.
    TovMessageBox* waitForBox();
    QStringList dataFiles() const;
    // An invalid QVariant and an empty value both read as an empty string, so a comparison with
    // QString() does not tell a removed key from an emptied one.
    QString setting(const char* key) const { return m_pref->value(QLatin1String(key)).toString(); }
    void setSwitches(const std::function<void(StandinUpdateSwitches&)>& change);
    // The Range header of every request for the path, oldest first.
    QStringList rangesAsked(const QString& path);
    // Each item once, in order: the server notes a request once its answer
    // has ended (a held one last), and the network layer may send a
    // request again on a connection the server closed.
    static QStringList distinct(QStringList list);
    QString dataDir() const { return Vok::userAppDataDir(QStringLiteral("vok")); }

    std::unique_ptr<VokTest::ProgramDir> m_program;
    std::unique_ptr<QTemporaryDir> m_root;
    // Serves the files below m_root and is declared after it, so it would also be destroyed before
    // it. Its logger writes to m_requests, which must outlive the running server.
    std::unique_ptr<StandinServer> m_server;
    std::unique_ptr<FwTest::FixtureSkins> m_skins;
    // Made anew in init() and handed to FwTest::dropSettings() in cleanup(), after the application
    // has let go of it.
    VokPref* m_pref = nullptr;
    // Owned by the test and deleted in cleanup(). Stays null in tests that build no window.
    VokUpdateWindow* m_window = nullptr;
    // Counts the window's wish to quit. Nothing in the tests acts on the signal, so the window can
    // still be looked at afterwards.
    std::unique_ptr<QSignalSpy> m_quit;
    // A file address, so the offer is read from disk and leaves no trace among the server's
    // requests.
    QString m_serviceAddress;
    // Guards m_requests, which the server's threads fill while the test thread reads or clears it.
    std::mutex m_requestsMutex;
    // Path and Range header of each logged request, with an empty string where no range was asked.
    QList<QPair<QString, QString>> m_requests;
};

// Builds what all tests share. The logger is set before the server starts, so no request is missed
// and no server thread reads the logger while it is being set.
void TestUpdateWizard::initTestCase()
{
    m_program = std::make_unique<VokTest::ProgramDir>();
    QVERIFY(VokTest::copyFile(VokTest::binDir() + "/libzezozodiv.so", m_program->path() + "/libzezozodiv.so"));
    m_program->writeFile("settings.txt", "app_key=vok\napp_name=Vok\napp_version=1.0.1\n");
    // writeOffer() writes this same file. The offer outlives a test, as init() does not reset it,
    // so every test that calls checkUpdate() first writes its own offer or removes the file.
    m_serviceAddress = QUrl::fromLocalFile(m_program->path() + "/update.ini").toString();
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(m_root->path() + "/updates"));
    m_server = std::make_unique<StandinServer>(m_root->path().toStdString());
    m_server->http().set_logger([this](const httplib::Request& request, const httplib::Response&) {
        std::lock_guard<std::mutex> lock(m_requestsMutex);
        m_requests << qMakePair(QString::fromStdString(request.path),
                                QString::fromStdString(request.get_header_value("Range")));
    });
    // Port 0 lets the system pick a free one, so runs side by side do not collide. Addresses must
    // therefore be built from port() or baseUrl() after this point.
    QVERIFY(m_server->start(0));
    VokUpdateWindow::setRequestTimeout(10000);
}

void TestUpdateWizard::cleanupTestCase()
{
    // The server goes first, which ends the threads that write to m_requests, then the worker
    // thread. The program folder is removed last, when neither can still be using it.
    m_server.reset();
    Thread_OLS::stopWorker();
    m_program.reset();
}

// Runs before each test function and, for tests with data, before each row. Fresh settings keep an
// update_version or update_localpath of one row out of the next.
void TestUpdateWizard::init()
{
    m_pref = new VokPref;
    VokApplication::instance()->setSettings(m_pref);
    m_skins = std::make_unique<FwTest::FixtureSkins>();
    // There are two separate sets of faults: the ones in updates() work on the /updates/ addresses
    // of the wizard tests, the ones in switches() on single paths such as those below /download/.
    // Both must be cleared, or a fault would reach the next row.
    m_server->updates().setSwitches(StandinUpdateSwitches());
    m_server->updates().clearRequests();
    m_server->switches().clear();
    std::lock_guard<std::mutex> lock(m_requestsMutex);
    m_requests.clear();
}

QStringList TestUpdateWizard::distinct(QStringList list)
{
    // Sorting puts the empty string before "bytes=75000-", so expected lists must be written in
    // that order. It also means the result says which ranges were asked, not in what sequence.
    list.sort();
    list.removeDuplicates();
    return list;
}

QStringList TestUpdateWizard::rangesAsked(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_requestsMutex);
    QStringList ranges;
    for (const auto& request : qAsConst(m_requests)) {
        // The path must match in full, which keeps the requests for the .md5 file out of the
        // package's list.
        if (request.first == path)
            ranges << request.second;
    }
    return ranges;
}

// Undoes a test even when it stopped at a failed check halfway. The window goes first, while the
// settings it may use are still in place.
void TestUpdateWizard::cleanup()
{
    delete m_window;
    m_window = nullptr;
    m_quit.reset();
    // The list is a copy, so boxes can be deleted while it is walked. A box left open by a failed
    // test would otherwise be found by the next waitForBox() and taken for its own.
    const QList<QWidget*> tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops) {
        if (qobject_cast<TovMessageBox*>(top))
            delete top;
    }
    // Carries out pending deleteLater() calls now, before the skins and settings go, instead of in
    // the event loop of the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The chooser set by the Save As test refers to local variables of that test, so it must not
    // stay for another window.
    VokUpdateWindow::setSaveFileChooser(nullptr);
    m_skins.reset();
    // The application must drop its pointer before the settings themselves go.
    VokApplication::instance()->setSettings(nullptr);
    FwTest::dropSettings(m_pref);
    // Takes packages, digests and partial files along, so that dataFiles() starts from nothing in
    // the next row and no download resumes from an earlier one.
    QDir(dataDir()).removeRecursively();
}

void TestUpdateWizard::writeOffer(const QByteArray& version, const QString& url, const QByteArray& number)
{
    // The address goes in as it stands, without escaping, so percent signs and encoded slashes
    // reach the wizard just as the test wrote them.
    m_program->writeFile("update.ini", "[update]\nnumber=" + number + "\nversion=" + version + "\nurl=" + url.toUtf8()
                                           + "\nimportance=1\ndescription=Faster\n");
}

// Puts a package of that size on the server with its digest (or the digest
// given); returns the package's bytes.
QByteArray TestUpdateWizard::servePackage(int size, const QByteArray& digest)
{
    // The server's folder lives for the whole run, so files of earlier tests stay there until they
    // are overwritten. A test that needs a certain package must serve it itself.
    const QByteArray bytes = packageBytes(size);
    const QString path = m_root->path() + "/updates/" + PackageName;
    VokTest::writeFile(path, bytes);
    VokTest::writeFile(path + ".md5", digest.isNull() ? md5Hex(bytes) : digest);
    return bytes;
}

QString TestUpdateWizard::packageUrl(const QString& query) const
{
    return QStringLiteral("http://127.0.0.1:%1/updates/%2%3").arg(m_server->port()).arg(PackageName, query);
}

void TestUpdateWizard::setSwitches(const std::function<void(StandinUpdateSwitches&)>& change)
{
    // Starts from the defaults and replaces the whole set, so a second call in one test drops what
    // the first one changed.
    StandinUpdateSwitches switches;
    change(switches);
    m_server->updates().setSwitches(switches);
}

// Meant for one call per test: a second one would overwrite m_window, and cleanup() would delete
// just the later window. The spy is attached before the parameters are set, so an early wish to
// quit is counted too.
VokUpdateWindow* TestUpdateWizard::makeWindow()
{
    m_window = new VokUpdateWindow(nullptr, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    m_quit = std::make_unique<QSignalSpy>(m_window, &VokUpdateWindow::quitRequested);
    m_window->setUpdateParams(QStringLiteral("vok"), QStringLiteral("1.0.1"), QStringLiteral("Vok"),
                              QStringLiteral("zh"), m_serviceAddress);
    return m_window;
}

QString TestUpdateWizard::currentPage() const
{
    // A missing stack or page gives an empty name, so the comparison in the test fails with a
    // readable text instead of a crash.
    auto* stack = m_window->findChild<QStackedWidget*>(QStringLiteral("verticalStackedWidget"));
    return stack && stack->currentWidget() ? stack->currentWidget()->objectName() : QString();
}

QPushButton* TestUpdateWizard::visibleButton(const QString& text) const
{
    const QList<QPushButton*> buttons = m_window->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        // isVisible() is false for a button on a page that is not shown, so a button with the same
        // text on a hidden page is passed over.
        if (button->text() == text && button->isVisible())
            return button;
    }
    return nullptr;
}

TovMessageBox* TestUpdateWizard::waitForBox()
{
    TovMessageBox* shown = nullptr;
    // A box that never shows leaves shown empty, which the caller checks.
    (void)QTest::qWaitFor(
        [&] {
            // Boxes stand alone, or over the window once it shows.
            const QList<QWidget*> widgets = QApplication::allWidgets();
            for (QWidget* widget : widgets) {
                // Hidden boxes do not count, so one that was answered but not yet deleted is not
                // returned again. If several are visible, the last in the list wins.
                if (auto* box = qobject_cast<TovMessageBox*>(widget); box && box->isVisible())
                    shown = box;
            }
            return shown != nullptr;
        },
        15000);
    return shown;
}

QStringList TestUpdateWizard::dataFiles() const
{
    // Sorted by name, which puts the package before its .md5 file; the expected lists rely on
    // that. Folders are left out.
    return QDir(dataDir()).entryList(QDir::Files, QDir::Name);
}

// ---- small rules ------------------------------------------------------------

void TestUpdateWizard::durationsAreHoursMinutesAndSeconds_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    // Zero and negative numbers mean that no time is known, and the text stays empty instead of
    // reading 00:00:00.
    QTest::newRow("nothing yet") << 0 << QString();
    QTest::newRow("unknown") << -1 << QString();
    QTest::newRow("seconds") << 5 << QStringLiteral("00:00:05");
    // 3725 seconds are 1 x 3600 + 2 x 60 + 5.
    QTest::newRow("an hour and more") << 3725 << QStringLiteral("01:02:05");
    // Hours do not wrap into days and may take three digits: 360061 is 100 x 3600 + 60 + 1.
    QTest::newRow("over 99 hours") << 360061 << QStringLiteral("100:01:01");
}

void TestUpdateWizard::durationsAreHoursMinutesAndSeconds()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(VokUpdateWindow::formatDuration(seconds), text);
}

void TestUpdateWizard::progressAndTimeLeft_data()
{
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("remaining");
    QTest::addColumn<bool>("complete");
    // Without an announced length there is nothing to fall short of, so the transfer counts as
    // complete, at 0 percent and with -1 for an unknown time left.
    QTest::newRow("no Content-Length") << qint64(50000) << qint64(-1) << 4 << 0 << -1 << true;
    QTest::newRow("nothing announced") << qint64(0) << qint64(0) << 1 << 0 << -1 << true;
    // 9 of 1000 is 0.9 percent and is rounded down to 0. At 0 percent no time is estimated,
    // although bytes have arrived.
    QTest::newRow("below 1 %") << qint64(9) << qint64(1000) << 10 << 0 << -1 << false;
    // A quarter took 30 seconds, so the other three quarters take 3 x 30 = 90.
    QTest::newRow("a quarter") << qint64(250) << qint64(1000) << 30 << 25 << 90 << false;
    QTest::newRow("all of it") << qint64(1000) << qint64(1000) << 7 << 100 << 0 << true;
    // More bytes than announced are held at 100 percent, with 0 rather than a negative time left.
    QTest::newRow("above 100 %") << qint64(1500) << qint64(1000) << 10 << 100 << 0 << true;
    // 3 GB is 3221225472, more than a 32-bit int can hold. The qint64 at the front makes the whole
    // product 64 bits wide; half done in 60 seconds leaves another 60.
    QTest::newRow("beyond 2 GB") << qint64(3) * 1024 * 1024 * 1024 << qint64(6) * 1024 * 1024 * 1024 << 60 << 50
                                 << 60 << false;
}

void TestUpdateWizard::progressAndTimeLeft()
{
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(int, elapsed);
    const VokUpdateDownload::Progress progress = VokUpdateDownload::progressFor(done, total, elapsed);
    // QTEST looks up the expected value in the current row by column name, which is why these
    // three columns are not fetched above.
    QTEST(progress.percent, "percent");
    QTEST(progress.remaining, "remaining");
    QTEST(progress.complete, "complete");
}

void TestUpdateWizard::digestAddressKeepsTheQuery_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("digest");
    QTest::newRow("plain") << "http://h:8/u/a.sh" << "http://h:8/u/a.sh.md5";
    // The suffix belongs to the path, so it goes before the question mark; put at the end it would
    // change the value of y.
    QTest::newRow("query") << "http://h/u/a.sh?x=1&y=2" << "http://h/u/a.sh.md5?x=1&y=2";
    QTest::newRow("encoded") << "http://h/u/a%20b.sh?t=%2F" << "http://h/u/a%20b.sh.md5?t=%2F";
}

void TestUpdateWizard::digestAddressKeepsTheQuery()
{
    QFETCH(QString, package);
    QFETCH(QString, digest);
    // The fully encoded form is needed for the comparison: the default form of toString() would
    // show %20 as a blank and hide a change in the encoding.
    QCOMPARE(VokUpdateDownload::digestUrl(QUrl(package)).toString(QUrl::FullyEncoded), digest);
}

void TestUpdateWizard::downloadFolderIsTheUsersAlone()
{
    const QString dir = Vok::userAppDataDir(QStringLiteral("vok"));
    QCOMPARE(dir, VokTest::homeDir() + "/data/Quillon/vok");
    // The call has to leave a folder that exists, not just name one, since the tests write files
    // into it straight away.
    QVERIFY(QFileInfo(dir).isDir());
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // QFile::permissions() also reports the rights of the current user in flags of their own, so
    // the mask keeps owner, group and others only. On a folder, ExeOwner is the right to enter it.
    QCOMPARE(QFile::permissions(dir) & (ownerOnly | others), ownerOnly);
    // A key from the command line never makes a folder outside.
    QVERIFY(Vok::userAppDataDir(QStringLiteral("..")).isEmpty());
    // An empty result is the refusal; a caller must not join a file name to it, as that would give
    // a path from the root.
    QVERIFY(Vok::userAppDataDir(QStringLiteral("../vok")).isEmpty());
}

// ---- the wizard ---------------------------------------------------------------

void TestUpdateWizard::verifiedPackageReachesTheInstallPageAndStarts_data()
{
    // The enum travels as an int, which needs no registration as a meta type, and is cast back in
    // the test.
    QTest::addColumn<int>("digest");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<QString>("query");
    QTest::newRow("plain") << int(StandinUpdateSwitches::Digest::Served) << false << QString();
    QTest::newRow("digest with a line end") << int(StandinUpdateSwitches::Digest::TrailingNewline) << false
                                            << QString();
    // Here the length is unknown during the whole download, so progress stays at 0 percent on the
    // way, yet the bar must stand at 100 on the install page.
    QTest::newRow("no Content-Length") << int(StandinUpdateSwitches::Digest::Served) << true << QString();
    QTest::newRow("address with a query") << int(StandinUpdateSwitches::Digest::Served) << false
                                          << QStringLiteral("?x=1");
}

void TestUpdateWizard::verifiedPackageReachesTheInstallPageAndStarts()
{
    QFETCH(int, digest);
    QFETCH(bool, chunked);
    QFETCH(QString, query);
    // Well above 102400 bytes, a size that is still refused even with a right digest.
    const QByteArray bytes = servePackage(150000);
    setSwitches([&](StandinUpdateSwitches& s) {
        s.digest = StandinUpdateSwitches::Digest(digest);
        s.noContentLength = chunked;
    });
    writeOffer("1.0.2", packageUrl(query));
    // A run killed mid-download left a partial file of another version.
    QVERIFY(VokTest::writeFile(dataDir() + "/vok-setup-1.0.1.sh.part", "half"));

    makeWindow()->checkUpdate();
    QTRY_COMPARE_WITH_TIMEOUT(currentPage(), QStringLiteral("install"), 15000);
    QVERIFY(m_window->outerWidget()->isVisible());
    const QString path = dataDir() + "/" + PackageName;
    QCOMPARE(setting("update_version"), QStringLiteral("1.0.2"));
    QCOMPARE(setting("update_localpath"), path);
    // Checks three things at once: the package lost its .part ending, its digest was kept, and the
    // partial file of the other version was removed.
    QCOMPARE(dataFiles(), QStringList({PackageName, PackageName + ".md5"}));
    QFile package(path);
    QVERIFY(package.open(QIODevice::ReadOnly));
    QCOMPARE(package.readAll(), bytes);
    QCOMPARE(m_window->findChild<QProgressBar*>(QStringLiteral("progressBar"))->value(), 100);
    QVERIFY(m_window->findChild<QTextBrowser*>(QStringLiteral("textBrowser"))->toPlainText().contains("close Vok."));

    const std::vector<std::string> requests = m_server->updates().requests();
    // One request for the package and one for the digest, in either order, hence the joined text
    // below. The blank or the end of the text after the name tells the package from its .md5 file,
    // which begins with the same name.
    QCOMPARE(int(requests.size()), 2);
    const QString requested = QString::fromStdString(requests[0]) + " " + QString::fromStdString(requests[1]);
    QVERIFY2(requested.contains("/updates/" + PackageName + query + " ")
                 || requested.endsWith("/updates/" + PackageName + query),
             qPrintable(requested));
    QVERIFY2(requested.contains("/updates/" + PackageName + ".md5" + query), qPrintable(requested));

    QPushButton* install = visibleButton(QStringLiteral("Install"));
    QVERIFY(install);
    install->click();
    // The installer ran and the wizard says it is done; then it ends.
    TovMessageBox* done = waitForBox();
    QVERIFY(done);
    QCOMPARE(done->textLabel()->text(), QStringLiteral("Vok 1.0.2 is installed."));
    // A downloaded file cannot be run as such; the wizard has to set this right before it starts
    // the package.
    QVERIFY(QFile::permissions(path) & QFileDevice::ExeOwner);
    // The setting is emptied once the package is installed, so it is not offered a second time.
    QCOMPARE(setting("update_localpath"), QString());
    // The wizard waits for the answer to the box before it asks to quit.
    QCOMPARE(m_quit->count(), 0);
    done->buttonBox()->button(QDialogButtonBox::Ok)->click();
    QTRY_COMPARE(m_quit->count(), 1);
}

// "Install" closes the running program first, as the page says, runs the
// installer once the program is gone, and says when it has finished.
void TestUpdateWizard::installClosesTheProgramAndSaysWhenItIsDone()
{
    // The installer leaves a mark of when it ran.
    const QString mark = m_root->path() + "/installed.txt";
    // The folder is shared by all tests, so a mark from before would make the check at the end
    // pass without any installer run.
    QFile::remove(mark);
    QByteArray installer = "#!/bin/sh\necho done > '" + QFile::encodeName(mark) + "'\nexit 0\n";
    // Brings the script above the smallest size the wizard accepts. The shell has left at "exit 0"
    // before it gets here.
    installer.append(QByteArray(150000, '#'));
    QVERIFY(VokTest::writeFile(m_root->path() + "/updates/" + PackageName, installer));
    QVERIFY(VokTest::writeFile(m_root->path() + "/updates/" + PackageName + ".md5", md5Hex(installer)));
    writeOffer("1.0.2", packageUrl());
    // The program, running: it hears the request and closes.
    auto* program = new QtLocalPeer(nullptr, QStringLiteral("vok"));
    // False means that this peer receives the messages for "vok". If another one held that name,
    // the wizard's request would go there and heard would stay empty.
    QVERIFY(!program->isClient());
    QStringList heard;
    // The peer is the sender of the signal being handled, so it must not be deleted on the spot;
    // deleteLater() waits for the event loop. Once it is gone, the program counts as closed.
    connect(program, &QtLocalPeer::messageReceived, this, [&heard, &program](const QString& message) {
        heard << message;
        program->deleteLater();
    });

    makeWindow()->checkUpdate();
    QTRY_COMPARE_WITH_TIMEOUT(currentPage(), QStringLiteral("install"), 15000);
    visibleButton(QStringLiteral("Install"))->click();
    QTRY_COMPARE(heard, QStringList{VokUpdateHandOver::closeRequest(QStringLiteral("vok"))});
    TovMessageBox* done = waitForBox();
    QVERIFY(done);
    QCOMPARE(done->textLabel()->text(), QStringLiteral("Vok 1.0.2 is installed."));
    // Checked without waiting: the message claims that the installation is over, so the mark must
    // be there by the time the box shows.
    QVERIFY(QFileInfo::exists(mark));
    done->buttonBox()->button(QDialogButtonBox::Ok)->click();
    QTRY_COMPARE(m_quit->count(), 1);
}

void TestUpdateWizard::faultyDownloadEndsInOneMessageAndLeavesNothing_data()
{
    using Digest = StandinUpdateSwitches::Digest;
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("digest");
    QTest::addColumn<QByteArray>("digestText");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<bool>("stale");
    QTest::addColumn<QString>("message");
    // A well-formed digest of other bytes, so these rows fail in the comparison and not because of
    // the digest's form.
    const QByteArray wrong = md5Hex("another package");
    QTest::newRow("digest 404") << 150000 << int(Digest::Missing) << QByteArray() << false << false
                                << DownloadErrorText;
    QTest::newRow("error page for the digest")
        << 150000 << int(Digest::ErrorPage) << QByteArray() << false << false << DownloadErrorText;
    // The same value as the right digest, but the comparison minds upper and lower case.
    QTest::newRow("upper-case digest") << 150000 << int(Digest::UpperCase) << QByteArray() << false << false
                                       << DownloadErrorText;
    // Together with the row that accepts a line end this shows that the line end is ignored, but
    // not the digits before it.
    QTest::newRow("wrong digest with a line end")
        << 150000 << int(Digest::TrailingNewline) << wrong << false << false << DownloadErrorText;
    QTest::newRow("mismatch") << 150000 << int(Digest::Served) << wrong << false << false << DownloadErrorText;
    // The digest on disk fits the package, but the server has none this time. An old file must not
    // stand in for the missing answer.
    QTest::newRow("stale digest of an earlier download")
        << 150000 << int(Digest::Missing) << QByteArray() << false << true << DownloadErrorText;
    // The digest is right, so size alone is the reason for refusal.
    QTest::newRow("too small") << 5000 << int(Digest::Served) << QByteArray() << false << false << DownloadErrorText;
    // 102400 is 100 x 1024 and still refused, right digest or not. The message differs from the
    // one at 5000 bytes, so the two sizes take different ways to their end.
    QTest::newRow("exactly 102400 bytes") << 102400 << int(Digest::Served) << QByteArray() << false << false
                                          << UnreachableText;
    // The one row in which something stays on disk: the part that arrived can be resumed.
    QTest::newRow("dropped halfway") << 150000 << int(Digest::Served) << QByteArray() << true << false
                                     << QStringLiteral("Update failed.");
}

void TestUpdateWizard::faultyDownloadEndsInOneMessageAndLeavesNothing()
{
    QFETCH(int, size);
    QFETCH(int, digest);
    QFETCH(QByteArray, digestText);
    QFETCH(bool, drop);
    QFETCH(bool, stale);
    QFETCH(QString, message);
    const QByteArray bytes = servePackage(size, digestText);
    setSwitches([&](StandinUpdateSwitches& s) {
        s.digest = StandinUpdateSwitches::Digest(digest);
        s.dropHalfway = drop;
    });
    if (stale) {
        // The same package fetched before, with its then valid digest.
        QVERIFY(VokTest::writeFile(dataDir() + "/" + PackageName, bytes));
        QVERIFY(VokTest::writeFile(dataDir() + "/" + PackageName + ".md5", md5Hex(bytes)));
    }
    writeOffer("1.0.2", packageUrl());
    // Values of an earlier update. They must be cleared by the failed download, or the settings
    // would still name a package.
    m_pref->setValue("update_version", "1.0.0");
    m_pref->setValue("update_localpath", "/old/package");

    makeWindow()->checkUpdate();
    TovMessageBox* box = waitForBox();
    QVERIFY(box);
    QCOMPARE(box->textLabel()->text(), message);
    QCOMPARE(currentPage(), QStringLiteral("downloading"));
    // Nothing that could be installed; what arrived of a package cut on the
    // way waits for the next start, which resumes from it.
    const QStringList left = drop ? QStringList{PackageName + ".part"} : QStringList();
    QCOMPARE(dataFiles(), left);
    QCOMPARE(setting("update_version"), QString());
    QCOMPARE(setting("update_localpath"), QString());
    // The box has to be answered first; quitting behind it would take the message away unread.
    QCOMPARE(m_quit->count(), 0);
    box->buttonBox()->button(QDialogButtonBox::Ok)->click();
    QTRY_COMPARE(m_quit->count(), 1);
    // No installer was run.
    QVERIFY(m_window->findChildren<QProcess*>().isEmpty());
}

void TestUpdateWizard::leavingDuringTheDownloadLeavesNothing_data()
{
    QTest::addColumn<bool>("byCloseButton");
    QTest::addColumn<bool>("confirm");
    QTest::newRow("Cancel, then Yes") << false << true;
    QTest::newRow("window closed, then Yes") << true << true;
    QTest::newRow("window closed, then No") << true << false;
}

void TestUpdateWizard::leavingDuringTheDownloadLeavesNothing()
{
    QFETCH(bool, byCloseButton);
    QFETCH(bool, confirm);
    servePackage(150000);
    // Slows the server down so that the test can step in while the package is still on its way.
    setSwitches([](StandinUpdateSwitches& s) { s.slowChunkMs = 80; });
    writeOffer("1.0.2", packageUrl());

    makeWindow()->checkUpdate();
    auto* percent = m_window->findChild<QLabel*>(QStringLiteral("label_6"));
    // Waits for real progress, so that there is a partial file to be removed; leaving at 0 percent
    // could pass with nothing on disk.
    QTRY_VERIFY_WITH_TIMEOUT(percent->text() != QLatin1String("0%") && !percent->text().isEmpty(), 10000);
    QVERIFY(QFileInfo::exists(dataDir() + "/" + PackageName + ".part"));
    if (byCloseButton)
        m_window->outerWidget()->close();
    else
        visibleButton(QStringLiteral("Cancel"))->click();
    TovMessageBox* question = waitForBox();
    QVERIFY(question);
    QCOMPARE(question->textLabel()->text(), QStringLiteral("Are you sure to quit update wizard?"));
    // The close button does not close the window yet, it just brings up the question, and the
    // download runs on meanwhile.
    QVERIFY(m_window->outerWidget()->isVisible());
    question->buttonBox()->button(confirm ? QDialogButtonBox::Yes : QDialogButtonBox::No)->click();

    if (!confirm) {
        // The download went on behind the question.
        QTRY_COMPARE_WITH_TIMEOUT(currentPage(), QStringLiteral("install"), 15000);
        QCOMPARE(m_quit->count(), 0);
        QCOMPARE(setting("update_localpath"), dataDir() + "/" + PackageName);
        return;
    }
    QTRY_COMPARE(m_quit->count(), 1);
    // Unlike a connection lost on the way, leaving on purpose removes the partial file as well.
    QVERIFY2(dataFiles().isEmpty(), qPrintable(dataFiles().join(", ")));
    QCOMPARE(setting("update_version"), QString());
    QCOMPARE(setting("update_localpath"), QString());
}

// Time is judged by pace, never in all: a package that keeps moving on a
// slow line arrives however long it takes (here several windows of the
// scaled-down pace, where a fixed ceiling would have cut it at the same
// point on every try). A server that never answers, that trickles a byte
// now and then (which no idle limit ever cuts), or that announces a length
// no package can have, holds a transfer only until its limits: the
// download ends, and leaves nothing that could be installed.
void TestUpdateWizard::transfersAreJudgedByTheirPace_data()
{
    using Outcome = VokUpdateDownload::Outcome;
    // Names which of the two requests gets the fault; the other one is answered normally.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("outcome");
    // 512 bytes every 10 ms: some 50 KB a second, for about three seconds.
    QTest::newRow("package steady, longer than a window") << PackageName << "slow:10" << int(Outcome::Verified);
    // No byte comes at all, so the idle limit is what ends this one.
    QTest::newRow("package never answered") << PackageName << "stall:60000" << int(Outcome::Incomplete);
    QTest::newRow("package trickles") << PackageName << "trickle:50" << int(Outcome::Incomplete);
    QTest::newRow("package announces 10^12 bytes") << PackageName << "lie:50" << int(Outcome::Incomplete);
    // The package has arrived in full here, but without a digest it cannot be verified. That gives
    // BadPackage instead of Incomplete, and the package must go.
    QTest::newRow("digest never answered") << PackageName + ".md5"
                                           << "stall:60000" << int(Outcome::BadPackage);
    QTest::newRow("digest trickles") << PackageName + ".md5"
                                     << "trickle:50" << int(Outcome::BadPackage);
    QTest::newRow("digest announces 10^12 bytes") << PackageName + ".md5"
                                                  << "lie:50" << int(Outcome::BadPackage);
}

void TestUpdateWizard::transfersAreJudgedByTheirPace()
{
    QFETCH(QString, file);
    QFETCH(QString, fault);
    QFETCH(int, outcome);
    const QByteArray bytes = packageBytes(150000);
    QVERIFY(VokTest::writeFile(m_root->path() + "/download/" + PackageName, bytes));
    QVERIFY(VokTest::writeFile(m_root->path() + "/download/" + PackageName + ".md5", md5Hex(bytes)));
    StandinSwitch rule;
    // Fails the row at once if the text cannot be read as a fault; the test would otherwise run
    // against a normal server.
    QVERIFY(StandinSwitch::parse(fault.toStdString(), rule));
    m_server->switches().set("/download/" + file.toStdString(), rule);
    // Declared before the download, so the download is destroyed first and lets go of its files
    // before the folder is removed.
    QTemporaryDir folder;
    VokUpdateDownload download;
    const int window = 1000;
    // Idle limit, least bytes per second and pace window, scaled down to keep the test short. The
    // steady row moves about 51200 bytes a second, 50 times the 1024 required; the trickle keeps
    // the idle limit from striking and fails the pace instead.
    download.setLimits(1000, 1024, window);
    // The spy stores signal arguments as QVariant, which needs the type to be registered before
    // the signal arrives.
    qRegisterMetaType<VokUpdateDownload::Outcome>();
    QSignalSpy finished(&download, &VokUpdateDownload::finished);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(
        download.start(QUrl(QString::fromStdString(m_server->baseUrl()) + "download/" + PackageName), folder.path()));
    QVERIFY(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 60000));
    qInfo("%s ended after %lld ms", qPrintable(fault), clock.elapsed());
    QCOMPARE(int(finished.first().first().value<VokUpdateDownload::Outcome>()), outcome);
    QVERIFY(!download.isRunning());
    const QStringList files = QDir(folder.path()).entryList(QDir::Files);
    if (outcome == int(VokUpdateDownload::Outcome::Verified)) {
        // More than 2000 ms, so the transfer was still running after two full windows and was not
        // cut at the end of the first.
        QVERIFY2(clock.elapsed() > 2 * window, "the transfer outlived a window or two");
        QCOMPARE(files, QStringList({PackageName, PackageName + ".md5"}));
        return;
    }
    // Ended by its own limits, not by the server (a minute's stall, an
    // endless trickle).
    QVERIFY2(clock.elapsed() < 50000, qPrintable(QString::number(clock.elapsed())));
    // At most the trickled bytes, kept for a resume: never a package.
    QVERIFY2(files.isEmpty() || files == QStringList{PackageName + ".part"}, qPrintable(files.join(", ")));
}

// A package cut on the way, in this run or an earlier one, goes on from
// the bytes on disk: the server is asked for the rest only. A server that
// sends the whole file instead gets it written from the start; a partial
// file that does not belong to the package fails the check and goes, so
// that the next start fetches the package whole.
void TestUpdateWizard::aPackageResumesFromTheBytesOnDisk_data()
{
    using Outcome = VokUpdateDownload::Outcome;
    QTest::addColumn<int>("onDisk");
    QTest::addColumn<bool>("foreignPart");
    QTest::addColumn<QString>("fault");
    // How many requests the fault applies to: 1 spoils the first and lets the next one through, -1
    // spoils them all. It is 0 in the rows without a fault, where it is not used.
    QTest::addColumn<int>("times");
    QTest::addColumn<QStringList>("ranges");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QStringList>("left");
    const QString part = PackageName + ".part";
    const QStringList verified{PackageName, PackageName + ".md5"};
    // The server goes quiet after half the package, and the idle limit
    // cuts the transfer: the half surely reached the program first.
    const QString quietAfterHalf = QStringLiteral("truncate:3000");
    // The first request has no Range header. Half of 150000 bytes arrive, and after the idle limit
    // the same run asks again from byte 75000; the fault is used up by then.
    QTest::newRow("cut halfway in this run")
        << 0 << false << quietAfterHalf << 1 << QStringList{"", "bytes=75000-"} << int(Outcome::Verified) << verified;
    QTest::newRow("half of it from an earlier run")
        << 60000 << false << "" << 0 << QStringList{"bytes=60000-"} << int(Outcome::Verified) << verified;
    // The rest was asked for, but all 150000 bytes come back. Added to the 60000 on disk they
    // would make 210000 and fail the check, so the file has to be started again.
    QTest::newRow("the server ignores the range")
        << 60000 << false << "norange" << -1 << QStringList{"bytes=60000-"} << int(Outcome::Verified) << verified;
    // 60000 bytes of the other seed and the right 90000 behind them have the right length, so the
    // digest alone can tell. Nothing may stay, or each later start would resume from the same
    // wrong bytes.
    QTest::newRow("a part of another package")
        << 60000 << true << "" << 0 << QStringList{"bytes=60000-"} << int(Outcome::BadPackage) << QStringList();
    // The fault hits the second request too. The part must still hold the first 75000 bytes at the
    // end, with nothing of the failed second answer added.
    QTest::newRow("cut and never resumed: kept for the next start")
        << 0 << false << quietAfterHalf << -1 << QStringList{"", "bytes=75000-"} << int(Outcome::Incomplete)
        << QStringList{part};
}

void TestUpdateWizard::aPackageResumesFromTheBytesOnDisk()
{
    QFETCH(int, onDisk);
    QFETCH(bool, foreignPart);
    QFETCH(QString, fault);
    QFETCH(int, times);
    QFETCH(QStringList, ranges);
    QFETCH(int, outcome);
    QFETCH(QStringList, left);
    const QByteArray bytes = packageBytes(150000);
    QVERIFY(VokTest::writeFile(m_root->path() + "/download/" + PackageName, bytes));
    QVERIFY(VokTest::writeFile(m_root->path() + "/download/" + PackageName + ".md5", md5Hex(bytes)));
    const std::string path = "/download/" + PackageName.toStdString();
    if (!fault.isEmpty()) {
        StandinSwitch rule;
        QVERIFY(StandinSwitch::parse(fault.toStdString(), rule));
        rule.times = times;
        m_server->switches().set(path, rule);
    }
    QTemporaryDir folder;
    if (onDisk > 0) {
        // Both kinds have the same length, so the server is asked for the same range in either
        // case.
        const QByteArray part = foreignPart ? packageBytes(onDisk, 'q') : bytes.left(onDisk);
        QVERIFY(VokTest::writeFile(folder.path() + "/" + PackageName + ".part", part));
    }
    VokUpdateDownload download;
    // Just the idle limit is shortened, to cut the quiet server soon; pace and window keep the
    // values of normal use.
    download.setLimits(1000, VokTransferLimits::MinimumBytesPerSecond, VokTransferLimits::DefaultPaceWindowMs);
    qRegisterMetaType<VokUpdateDownload::Outcome>();
    QSignalSpy finished(&download, &VokUpdateDownload::finished);
    QVERIFY(
        download.start(QUrl(QString::fromStdString(m_server->baseUrl()) + "download/" + PackageName), folder.path()));
    QVERIFY(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 60000));
    QCOMPARE(int(finished.first().first().value<VokUpdateDownload::Outcome>()), outcome);
    // The server may note a held request after the download has already finished, so the list is
    // waited for, not read once.
    QTRY_COMPARE_WITH_TIMEOUT(distinct(rangesAsked(QString::fromStdString(path))), ranges, 30000);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), left);
    if (outcome == int(VokUpdateDownload::Outcome::Verified)) {
        QFile package(folder.path() + "/" + PackageName);
        QVERIFY(package.open(QIODevice::ReadOnly));
        QCOMPARE(package.readAll(), bytes);
    } else if (!left.isEmpty()) {
        QFile part(folder.path() + "/" + left.first());
        QVERIFY(part.open(QIODevice::ReadOnly));
        // Beyond the length, the bytes have to be the right ones, as the next start builds on
        // them.
        QCOMPARE(part.readAll(), bytes.left(75000));
    }
}

void TestUpdateWizard::versionThatIsNotNewerIsNeverDownloaded_data()
{
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QByteArray>("version");
    QTest::newRow("the running version") << QByteArray("1") << QByteArray("1.0.1");
    QTest::newRow("an older version") << QByteArray("1") << QByteArray("1.0.0.9");
    QTest::newRow("the same version written longer") << QByteArray("1") << QByteArray("1.0.1.0");
    QTest::newRow("no version number") << QByteArray("1") << QByteArray("beta");
    QTest::newRow("newer, but the service says no update") << QByteArray("0") << QByteArray("2.0");
}

void TestUpdateWizard::versionThatIsNotNewerIsNeverDownloaded()
{
    QFETCH(QByteArray, number);
    QFETCH(QByteArray, version);
    // A good package is on offer, so a download started by mistake would go through and show up in
    // the server's requests.
    servePackage(150000);
    writeOffer(version, packageUrl(), number);

    makeWindow()->checkUpdate();
    TovMessageBox* box = waitForBox();
    QVERIFY(box);
    QCOMPARE(box->textLabel()->text(), QStringLiteral("The current version you are using is the latest one."));
    // The window itself is not shown when there is nothing to download; the box stands alone.
    QVERIFY(!m_window->outerWidget()->isVisible());
    QVERIFY(m_server->updates().requests().empty());
    box->buttonBox()->button(QDialogButtonBox::Ok)->click();
    QTRY_COMPARE(m_quit->count(), 1);
}

void TestUpdateWizard::unreachableServiceEndsWithItsMessage()
{
    // Without its file, the address of the service leads nowhere.
    QFile::remove(m_program->path() + "/update.ini");
    makeWindow()->checkUpdate();
    TovMessageBox* box = waitForBox();
    QVERIFY(box);
    QCOMPARE(box->textLabel()->text(), UnreachableText);
    QVERIFY(!m_window->outerWidget()->isVisible());
    // Closing the box counts as much as pressing OK: the wizard has to end either way, as no
    // window is open any more.
    box->close();
    QTRY_COMPARE(m_quit->count(), 1);
}

void TestUpdateWizard::addressWithoutAFileNameRequestsNothing()
{
    // The address ends in a slash, so there is no name under which a package could be stored.
    writeOffer("1.0.2", QStringLiteral("http://127.0.0.1:%1/updates/").arg(m_server->port()));
    makeWindow()->checkUpdate();
    auto* status = m_window->findChild<QLabel*>(QStringLiteral("download_status"));
    // This failure is told on the page itself, not in a box.
    QTRY_COMPARE(status->text(), QStringLiteral("Download failed!"));
    QCOMPARE(currentPage(), QStringLiteral("downloading"));
    QVERIFY(m_server->updates().requests().empty());
    QVERIFY(dataFiles().isEmpty());
}

void TestUpdateWizard::climbingAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("climbs");
    QTest::newRow("plain") << "http://h/updates/vok.sh" << false;
    // A path climbs through a part that consists of two dots and nothing else; dots within a name
    // are fine.
    QTest::newRow("dots inside a name") << "http://h/updates/a..b/vok..sh" << false;
    QTest::newRow("a version folder") << "http://h/updates/v1.2/vok.sh" << false;
    // The query does not choose a folder, so its dots are not looked at.
    QTest::newRow("dots in the query only") << "http://h/updates/vok.sh?from=../x" << false;
    QTest::newRow("encoded blank") << "http://h/updates/vok%20setup.sh" << false;
    QTest::newRow("parent") << "http://h/updates/../secret/vok.sh" << true;
    // Decoded, this is ../secret/vok.sh. Splitting the path before decoding would see one harmless
    // name with dots in front.
    QTest::newRow("parent, encoded slash") << "http://h/updates/..%2Fsecret%2Fvok.sh" << true;
    QTest::newRow("parent, encoded backslash") << "http://h/updates/..%5Csecret%5Cvok.sh" << true;
    QTest::newRow("encoded dots") << "http://h/updates/%2e%2e/secret/vok.sh" << true;
    QTest::newRow("upper-case encoded dots") << "http://h/updates/%2E%2E/vok.sh" << true;
    // One decoding turns %252e into %2e, and only the second gives the dot, so a single pass is
    // not enough.
    QTest::newRow("encoded twice") << "http://h/updates/%252e%252e/vok.sh" << true;
    QTest::newRow("backslash") << "http://h/updates\\..\\vok.sh" << true;
    // A backslash is refused even without dots, as it separates folders on some systems.
    QTest::newRow("a lone backslash") << "http://h/updates/a%5Cb.sh" << true;
}

void TestUpdateWizard::climbingAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, climbs);
    QCOMPARE(VokUpdateDownload::climbsOut(QUrl(url)), climbs);
}

void TestUpdateWizard::climbingOfferRequestsNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("..") << "/updates/../secret/" + PackageName;
    QTest::newRow("..%2F") << "/updates/..%2Fsecret%2F" + PackageName;
    QTest::newRow("..%5C") << "/updates/..%5Csecret%5C" + PackageName;
    QTest::newRow("%2e%2e") << "/updates/%2e%2e/" + PackageName;
}

// An offer whose address climbs out of the update folder is refused before
// anything is asked of any server.
void TestUpdateWizard::climbingOfferRequestsNothing()
{
    QFETCH(QString, path);
    servePackage(150000);
    // A real file lies where the addresses with "secret" lead, so a request for it would be
    // answered and not fail for lack of a file.
    QVERIFY(VokTest::writeFile(m_root->path() + "/secret/" + PackageName, packageBytes(150000)));
    std::mutex mutex;
    QStringList seen;
    // Takes the place of the logger from initTestCase() for this row, so that each path is seen,
    // also those outside /updates/.
    m_server->http().set_logger([&](const httplib::Request& request, const httplib::Response&) {
        std::lock_guard<std::mutex> lock(mutex);
        seen << QString::fromStdString(request.path);
    });
    // Runs before seen and mutex are destroyed, since it is declared after them; the server must
    // not call a logger that refers to them later. The logger stays empty from here on, so tests
    // that use rangesAsked() have to come earlier in the list of slots.
    auto forget = qScopeGuard([this] { m_server->http().set_logger(httplib::Logger()); });
    // The path must be put in last. It holds texts such as %2F and %2e, which a further arg()
    // would take for the marker %2.
    writeOffer("1.0.2", QStringLiteral("http://127.0.0.1:%1%2").arg(m_server->port()).arg(path));
    makeWindow()->checkUpdate();
    auto* status = m_window->findChild<QLabel*>(QStringLiteral("download_status"));
    QTRY_COMPARE(status->text(), QStringLiteral("Download failed!"));
    // Leaves time for a request that would come late, after the page already says that the
    // download failed.
    QTest::qWait(200);
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The online service's own question is the only request.
        for (const QString& request : qAsConst(seen))
            QVERIFY2(!request.contains(PackageName), qPrintable(request));
    }
    QVERIFY(dataFiles().isEmpty());
    QCOMPARE(m_pref->value(QStringLiteral("update_localpath")).toString(), QString());
}

void TestUpdateWizard::failedStartKeepsTheInstallPage()
{
    // Verified, but no program the system can start.
    const QByteArray unrunnable(150000, 'p');
    QVERIFY(VokTest::writeFile(m_root->path() + "/updates/" + PackageName, unrunnable));
    QVERIFY(VokTest::writeFile(m_root->path() + "/updates/" + PackageName + ".md5", md5Hex(unrunnable)));
    writeOffer("1.0.2", packageUrl());
    makeWindow()->checkUpdate();
    QTRY_COMPARE_WITH_TIMEOUT(currentPage(), QStringLiteral("install"), 15000);
    visibleButton(QStringLiteral("Install"))->click();
    TovMessageBox* box = waitForBox();
    QVERIFY(box);
    QCOMPARE(box->textLabel()->text(), QStringLiteral("Unable to start the installation package."));
    box->buttonBox()->button(QDialogButtonBox::Ok)->click();
    // Gives a wrongly sent wish to quit the time to arrive before the count is read.
    QTest::qWait(100);
    QCOMPARE(m_quit->count(), 0);
    QCOMPARE(currentPage(), QStringLiteral("install"));
    QVERIFY(m_window->outerWidget()->isVisible());
    // The package stays offered for a later attempt.
    QCOMPARE(setting("update_localpath"), dataDir() + "/" + PackageName);
}

void TestUpdateWizard::packageChangedAfterTheDownloadIsNotStarted()
{
    servePackage(150000);
    writeOffer("1.0.2", packageUrl());
    makeWindow()->checkUpdate();
    QTRY_COMPARE_WITH_TIMEOUT(currentPage(), QStringLiteral("install"), 15000);
    QFile package(dataDir() + "/" + PackageName);
    // ReadWrite keeps the content; WriteOnly would empty the file. One byte at position 1000
    // changes, from '{' (1000 % 23 is 11, counted from 'p') to 'X', so the size stays the same and
    // the digest alone can show it.
    QVERIFY(package.open(QIODevice::ReadWrite));
    package.seek(1000);
    package.write("X");
    package.close();

    visibleButton(QStringLiteral("Install"))->click();
    TovMessageBox* box = waitForBox();
    QVERIFY(box);
    // The digest is checked again at the click, not just after the download, so a change while the
    // page stood open is found.
    QCOMPARE(box->textLabel()->text(), DownloadErrorText);
    // No installer was run.
    QVERIFY(m_window->findChildren<QProcess*>().isEmpty());
    // A package that fails this second check is removed with its digest, and the setting goes too,
    // so it is not offered again.
    QVERIFY(dataFiles().isEmpty());
    QCOMPARE(setting("update_localpath"), QString());
}

void TestUpdateWizard::saveAsStartsWhereTheLastCopyWent()
{
    const QByteArray bytes = servePackage(150000);
    writeOffer("1.0.2", packageUrl());
    QTemporaryDir elsewhere;
    const QString firstTarget = elsewhere.path() + "/copy.sh";
    QStringList starts;
    QString answer = firstTarget;
    // Stands in for the file dialog: it notes the folder and name it was opened with and returns
    // whatever answer holds at that moment, so the test can change the answer between clicks.
    VokUpdateWindow::setSaveFileChooser([&](QWidget*, const QString&, const QString& start) {
        starts << start;
        return answer;
    });
    makeWindow()->checkUpdate();
    QTRY_COMPARE_WITH_TIMEOUT(currentPage(), QStringLiteral("install"), 15000);
    // The target already exists, so saving has to replace it rather than fail or add to it.
    QVERIFY(VokTest::writeFile(firstTarget, "an older copy"));

    QPushButton* saveAs = visibleButton(QStringLiteral("Save As..."));
    saveAs->click();
    // The button is disabled while the copy runs, and its return is the sign that the file is
    // complete and can be read.
    QTRY_VERIFY(saveAs->isEnabled());
    QFile copy(firstTarget);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), bytes);
    // With no earlier copy, the dialog starts in the documents folder with the package's own name.
    QCOMPARE(starts.value(0), Vok::documentsDir() + "/" + PackageName);

    // A target that cannot be written: the message, and the wizard stays.
    answer = elsewhere.path() + "/missing/folder/copy.sh";
    saveAs->click();
    TovMessageBox* box = waitForBox();
    QVERIFY(box);
    QCOMPARE(box->textLabel()->text(), QStringLiteral("Failed to save the installation files."));
    QCOMPARE(starts.value(1), firstTarget);
    box->buttonBox()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(currentPage(), QStringLiteral("install"));
    QCOMPARE(m_quit->count(), 0);

    answer.clear();
    saveAs->click();
    // The target is remembered although writing to it failed, so the user can correct the path.
    // The empty answer of this third round stands for a cancelled dialog.
    QCOMPARE(starts.value(2), elsewhere.path() + "/missing/folder/copy.sh");
}

// The wizard joins its buttons itself: the form is not searched for slots by
// name, which took the window's own on_... slots for buttons of the form and
// warned about each at every start.
void TestUpdateWizard::buttonsAreJoinedWithoutASearchByName()
{
    // Must exist before the window, because the search by name would warn while the form is being
    // built.
    VokTest::WarningCollector warnings;
    makeWindow();
    // An empty list is what passes; on failure the collected warnings are printed.
    QVERIFY2(warnings.containing("connectSlotsByName").isEmpty(),
             qPrintable(warnings.containing("connectSlotsByName").join('\n')));
}

// The class is declared in a .cpp file, so the code that moc writes for it has to be included
// below, after the class.
FW_TEST_MAIN(TestUpdateWizard)
#include "tst_updatewizard.moc"
