#include <csignal>
#include <unistd.h>

#include <atomic>
#include <functional>

#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QSemaphore>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include "apppref.h"
#include "fixturedata.h"
#include "fulldisk.h"
#include "hangguard.h"
#include "learnfixture.h"
#include "learnsheet.h"
#include "loginsheet.h"
#include "mainframe.h"
#include "mainsheet.h"
#include "mainwindow.h"
#include "messageboxanswer.h"
#include "programhosts.h"
#include "qtlocalpeer.h"
#include "qtsingleapplication.h"
#include "standinfixture.h"
#include "tovmenuex.h"
#include "tovmessagebox.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "tovtitlebar.h"
#include "tovtitlebarwidget.h"
#include "tovwidgethelper.h"
#include "vokdatabase.h"
#include "vokdatabaseproblem.h"
#include "vokdatahost.h"
#include "vokfilechecker.h"
#include "vokfileutil.h"
#include "vokfirstpaint.h"
#include "vokfontdialog.h"
#include "voklearncontroller.h"
#include "voklearnfinisheddialog.h"
#include "voklog.h"
#include "vokmemsave.h"
#include "vokpackindexer.h"
#include "vokremindercontroller.h"
#include "vokreminderdata.h"
#include "vokrenewalnote.h"
#include "voksessioncontroller.h"
#include "vokstartup.h"
#include "voktest.h"
#include "vokupdatehandover.h"
#include "vokuserbanner.h"
#include "vokutils.h"
#include "vokwebengine.h"
#include "vokwebengineloader.h"
#include "vokwebpagepolicy.h"
#include "vokwebview.h"
#include "vokworkerregistry.h"

namespace {

const char* const InProcessKey = "vokintest";

// Whether the web engine's libraries are mapped into this process: loaded
// with the program, the engine makes its GL context before the first window.
bool webEngineInProcess()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt5WebEngineCore");
}

// One run of the start-up steps inside the test process, on a program folder
// of its own (its own app key, so it never meets the program runs below).
class InProcessRun
{
public:
    explicit InProcessRun(const QByteArray& appKey = InProcessKey)
    {
        m_program.writeFile(QStringLiteral("settings.txt"),
                            "app_key=" + appKey + "\napp_name=VokInTest\napp_version=1.0.1.100\n");
        QDir(m_program.path()).mkpath(QStringLiteral("clients.dist/") + appKey);
        for (const char* folder : {"skin", "lang"})
            QFile::link(VokTest::binDir() + "/" + folder, m_program.path() + "/" + folder);
        m_startup.reset(new VokStartup(qobject_cast<QtSingleApplication*>(QCoreApplication::instance())));
    }
    ~InProcessRun()
    {
        const QString store = AppPref::instance()->storeFileName();
        m_startup->shutdown();
        m_startup.reset();
        VokSingletons::destroyAll();
        // Also when the run ended before its shutdown had anything to do.
        uninstallProgramHosts();
        // The next run starts without the settings this one wrote, unless
        // it is meant to see them.
        if (!m_keepSettings)
            QFile::remove(store);
    }

    VokStartup* startup() const { return m_startup.get(); }
    void keepSettings() { m_keepSettings = true; }

    // The steps up to the command line, with the database opened as a start
    // without arguments does.
    bool prepare()
    {
        if (!m_startup->prepareApplication())
            return false;
        m_startup->addPluginPath();
        m_startup->createDatabase();
        m_startup->setFontsAndStyle();
        VokDatabase::instance()->open();
        // The first skin at every start: a run that sees the settings of the
        // one before would otherwise draw a random skin.
        AppPref::instance()->setValue(QStringLiteral("skin_randomized"), false);
        return true;
    }

private:
    VokTest::ProgramDir m_program;
    std::unique_ptr<VokStartup> m_startup;
    bool m_keepSettings = false;
};

// A run of the built program: its own program folder (the program linked in,
// distribution files, templates, packs, skins and translations) and its own
// home and temporary folder.
class ProgramRun
{
public:
    ProgramRun()
    {
        m_program = m_root.path() + "/program";
        m_home = m_root.path() + "/home";
        for (const char* sub : {"/config", "/data", "/cache", "/runtime", "/tmp"})
            QDir().mkpath(m_home + sub);
        QFile::setPermissions(m_home + "/runtime",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QDir bin(VokTest::binDir());
        const QStringList files = bin.entryList({"*.txt", "*.rdb"}, QDir::Files);
        for (const QString& name : files)
            VokTest::copyFile(bin.filePath(name), m_program + "/" + name);
        QDirIterator packs(bin.filePath("packs"), QDir::Files, QDirIterator::Subdirectories);
        while (packs.hasNext()) {
            const QString file = packs.next();
            VokTest::copyFile(file, m_program + "/" + bin.relativeFilePath(file));
        }
        for (const char* folder : {"skin", "lang", "font"})
            QFile::link(bin.filePath(folder), m_program + "/" + folder);
        QFile::link(bin.filePath(VokWebEngineLoader::LibraryName), m_program + "/" + VokWebEngineLoader::LibraryName);
        // The program finds everything beside its own file, so it needs a
        // file of its own here; a hard link costs nothing.
        const QByteArray from = QFile::encodeName(QStringLiteral(VOK_PROGRAM_PATH));
        const QByteArray to = QFile::encodeName(programFile());
        if (::link(from.constData(), to.constData()) != 0)
            QFile::copy(QStringLiteral(VOK_PROGRAM_PATH), programFile());
    }
    ~ProgramRun()
    {
        for (QProcess* process : qAsConst(m_processes)) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
            delete process;
        }
    }

    QString programDir() const { return m_program; }
    QString programFile() const { return m_program + "/vok"; }
    QString homeDir() const { return m_home; }
    QString tempDir() const { return m_home + "/tmp"; }

    QProcess* start(const QStringList& arguments = QStringList())
    {
        auto* process = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home);
        env.insert("XDG_CONFIG_HOME", m_home + "/config");
        env.insert("XDG_DATA_HOME", m_home + "/data");
        env.insert("XDG_CACHE_HOME", m_home + "/cache");
        env.insert("XDG_RUNTIME_DIR", m_home + "/runtime");
        env.insert("TMPDIR", tempDir());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        for (auto it = m_environment.cbegin(); it != m_environment.cend(); ++it) {
            if (it.value().isNull())
                env.remove(it.key());
            else
                env.insert(it.key(), it.value());
        }
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(m_root.path());
        process->start(programFile(), arguments);
        m_processes << process;
        return process;
    }

    // An environment variable of the next starts; a null value leaves it out.
    void setEnvironment(const QString& name, const QString& value) { m_environment.insert(name, value); }
    // The next starts open this account's files, as after a sign-in in an
    // earlier run (no saved address: the login page comes).
    void signIn(const QString& uid)
    {
        QSettings settings(m_home + "/config/Quillon/vok.ini", QSettings::IniFormat);
        settings.setValue(QStringLiteral("Settings/current_user_id"), uid);
    }

    // The program's private folder (its runtime folder).
    QString runtimeDir() const { return m_home + "/runtime"; }
    // The program's debug log, where its debug lines go.
    QByteArray debugLog() const
    {
        QFile log(runtimeDir() + "/vok.1.log");
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }
    // The folders directly below a place of the user's files ("config",
    // "data", "cache").
    QStringList foldersIn(const QString& place) const
    {
        return QDir(m_home + "/" + place).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
    // The single-instance socket of the program, in its private folder.
    QString socketPath() const
    {
        const QtLocalPeer peer(nullptr, QStringLiteral("vok"));
        return runtimeDir() + "/" + peer.socketName();
    }
    bool isListening() const { return QFileInfo::exists(socketPath()); }
    bool lockIsFree() const
    {
        const QtLocalPeer peer(nullptr, QStringLiteral("vok"));
        QtLP_Private::QtLockedFile lock(runtimeDir() + "/" + peer.socketName() + "-lockfile");
        if (!lock.open(QIODevice::ReadWrite))
            return true;
        const bool free = lock.lock(QtLP_Private::QtLockedFile::WriteLock, false);
        lock.unlock();
        return free;
    }
    QStringList filesNamed(const QString& pattern) const
    {
        QStringList found;
        QDirIterator it(m_home, {pattern}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }

private:
    QTemporaryDir m_root;
    QString m_program;
    QString m_home;
    QList<QProcess*> m_processes;
    QMap<QString, QString> m_environment;
};

// A session bus of its own whose secret services (the desktop wallet and
// the freedesktop secret service) are started on demand and never answer,
// as a keyring waiting for its password does. Each start of one leaves its
// process number in a file, so a test sees when the program asks.
class SilentSecretService
{
public:
    SilentSecretService()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        const QString dir = m_dir.path();
        const QString script = dir + "/silent.sh";
        VokTest::writeFile(script,
                           "#!/bin/sh\necho $$ >> '" + QFile::encodeName(startedFile()) + "'\nexec sleep 600\n");
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        for (const char* name : {"org.kde.kwalletd5", "org.kde.kwalletd", "org.freedesktop.secrets"}) {
            VokTest::writeFile(dir + "/services/" + name + ".service", QByteArray("[D-BUS Service]\nName=") + name
                                                                           + "\nExec=" + QFile::encodeName(script)
                                                                           + "\n");
        }
        m_address = "unix:path=" + dir + "/bus";
        VokTest::writeFile(dir + "/bus.conf",
                           "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig><type>session</type><listen>"
                               + m_address.toUtf8() + "</listen><servicedir>" + QFile::encodeName(dir)
                               + "/services</servicedir><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>\n");
        // Its notes on the services it starts are no part of the test's output.
        m_daemon.setStandardErrorFile(QProcess::nullDevice());
        m_daemon.start(daemon, {"--nofork", "--print-address", "--config-file=" + dir + "/bus.conf"});
        // The address is printed once the bus listens.
        if (m_daemon.waitForReadyRead(20000))
            m_running = true;
    }
    ~SilentSecretService()
    {
        QFile started(startedFile());
        if (started.open(QIODevice::ReadOnly)) {
            for (const QByteArray& pid : started.readAll().split('\n')) {
                if (pid.toInt() > 0)
                    ::kill(pid.toInt(), SIGKILL);
            }
        }
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    bool isRunning() const { return m_running; }
    // True once a program asked a secret service for something.
    bool wasAsked() const { return QFileInfo(startedFile()).size() > 0; }
    // Makes run's programs use this bus, and ask the wallet first (as in a
    // Plasma session) so the same service is asked whatever the machine has
    // installed.
    void serve(ProgramRun& run) const
    {
        run.setEnvironment("VOK_NO_SECRET_SERVICE", QString());
        run.setEnvironment("DBUS_SESSION_BUS_ADDRESS", m_address);
        run.setEnvironment("XDG_CURRENT_DESKTOP", "KDE");
        run.setEnvironment("KDE_SESSION_VERSION", "5");
    }

private:
    QString startedFile() const { return m_dir.path() + "/started"; }

    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    bool m_running = false;
};

QString visitorFilePattern()
{
    return QStringLiteral("*_mems_%1_*.rdb").arg(AppPref::visitorUserId());
}

bool hasIndex(const QString& file, const QString& index)
{
    bool found = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "index_check");
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare("select count(*) from sqlite_master where type = 'index' and name = ?");
            query.addBindValue(index);
            found = query.exec() && query.next() && query.value(0).toInt() == 1;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("index_check");
    return found;
}

// A worker registered at start-up, as the mems writer is, that is only set
// going when the program ends (the learn page hands its last page over on
// aboutToQuit) and that can end only once the GUI thread took its result.
// Counts that take a while, as a large book's do.
class SlowReminderWork : public VokReminderData
{
public:
    explicit SlowReminderWork(std::atomic<int>& started) : m_started(started) {}
    VokRankCountMap kbaseRankCounts(int kbiid) override
    {
        ++m_started;
        QThread::msleep(300);
        return VokReminderData::kbaseRankCounts(kbiid);
    }

private:
    std::atomic<int>& m_started;
};

QStringList g_warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << message;
}

class LateWorker : public QThread
{
    Q_OBJECT
signals:
    void handedOver(int value);

protected:
    void run() override { emit handedOver(42); }
};

// Calls back the first time a widget of a class is shown.
template <typename T>
class FirstShown : public QObject
{
public:
    explicit FirstShown(std::function<void(T*)> then)
        : m_then(std::move(then))
    {
        qApp->installEventFilter(this);
    }
    bool seen() const { return m_seen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Show) {
            if (auto* widget = qobject_cast<T*>(watched)) {
                m_seen = true;
                qApp->removeEventFilter(this);
                m_then(widget);
            }
        }
        return false;
    }

private:
    std::function<void(T*)> m_then;
    bool m_seen = false;
};

// The font menu's entry that opens the font dialog.
QAction* chooseFontAction(MainWindow* window)
{
    const QString text = QCoreApplication::translate("TovMainWindow", "Choose Font...");
    for (QAction* action : window->fontMenu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The settings menu as the user reaches it: behind the title bar's button,
// or, in the desktop's frame, in the window's menu bar.
QMenu* reachableSettingsMenu(MainWindow* window)
{
    QWidget* outer = window->outerWidget();
    const QList<TovTitleBar*> titleBars = outer->findChildren<TovTitleBar*>();
    for (TovTitleBar* bar : titleBars) {
        if (bar->isVisible() && bar->menuButton()->isVisible() && bar->menuButton()->menu())
            return bar->menuButton()->menu();
    }
    const QList<QMenuBar*> menuBars = outer->findChildren<QMenuBar*>();
    for (QMenuBar* bar : menuBars) {
        if (!bar->isVisible())
            continue;
        for (QAction* action : bar->actions()) {
            if (action->isVisible() && action->menu())
                return action->menu();
        }
    }
    return nullptr;
}

// The box that tells of a database file the program could not use.
TovMessageBox* shownProblemBox()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* box = qobject_cast<TovMessageBox*>(widget);
        if (box && box->isVisible() && box->objectName() == QLatin1String("databaseProblemBox"))
            return box;
    }
    return nullptr;
}

// The entry of an opened menu with that text.
QAction* entryOf(QMenu* menu, const QString& text)
{
    emit menu->aboutToShow();
    for (QAction* action : menu->actions()) {
        if (action->isVisible() && action->text() == text)
            return action;
    }
    return nullptr;
}

// The copies kept of a damaged file (not their logs).
QStringList keptCopies(const QString& file)
{
    QStringList kept = QDir(QFileInfo(file).path()).entryList({QFileInfo(file).fileName() + ".damaged-*"}, QDir::Files);
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [](const QString& name) { return name.endsWith("-wal") || name.endsWith("-shm"); }),
               kept.end());
    return kept;
}

// Any box on screen whose text holds part.
TovMessageBox* shownBoxWith(const QString& part)
{
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* box = qobject_cast<TovMessageBox*>(widget);
        if (box && box->isVisible() && box->textLabel()->text().contains(part))
            return box;
    }
    return nullptr;
}

QString fromDatabase(const char* text)
{
    return QCoreApplication::translate("VokDatabase", text);
}

// A file's path as the database boxes show it.
QString shownPath(const QString& path)
{
    return TovMessageBox::wrappablePath(QDir::toNativeSeparators(path));
}

// The user's file as the program leaves it: a few thousand items learned,
// its account row with the address, all in the main file.
void makeUserFile(const QString& uid, const QString& email)
{
    AppPref::instance()->setCurrentUserId(uid);
    QSqlDatabase db = VokDatabase::instance()->connection();
    QVERIFY(db.isOpen());
    QSqlQuery insert(db);
    insert.prepare("insert into users (id, _id, username, email) values (1, ?, 'someone', ?)");
    insert.addBindValue(uid);
    insert.addBindValue(email);
    QVERIFY(insert.exec());
    QSqlQuery mems(db);
    mems.prepare("insert into mems (id, _id, uid, krid, kbiid, level, nrt) "
                 "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                 "select i, printf('5c%022d', i), ?, printf('kr%06d', i), 1, 1 + i % 14, 100 from n");
    mems.addBindValue(uid);
    QVERIFY(mems.exec());
    QVERIFY(QSqlQuery(db).exec("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// Bytes of another kind over pages in the middle of the file, past
// everything the start reads of it.
void overwriteMiddlePages(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    constexpr qint64 Page = 4096;
    QVERIFY(file.size() > 20 * Page);
    QVERIFY(file.seek((file.size() / Page / 2) * Page));
    QCOMPARE(file.write(QByteArray(int(3 * Page), char(0xa5))), 3 * Page);
}

// The rows of mems on the pages overwriteMiddlePages() overwrites; none of
// them may be one that leads to other pages of mems.
int rowsOnMiddlePages(const QString& path)
{
    constexpr qint64 Page = 4096;
    const int first = int(QFileInfo(path).size() / Page / 2) + 1;
    const QString name = QStringLiteral("pages");
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        query.prepare(QStringLiteral("select sum(case when pagetype = 'leaf' then ncell else 1000000 end) "
                                     "from dbstat where name = 'mems' and pageno between ? and ?"));
        query.addBindValue(first);
        query.addBindValue(first + 2);
        if (query.exec() && query.next())
            rows = query.value(0).toInt();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows < 1000000 ? rows : -1;
}

// The program starts again on the same folder: the database object is made
// and opens the saved user's files, as a start without arguments does.
void startDatabaseAgain(VokStartup* startup)
{
    // A new process: no worker keeps a connection of the last run open.
    VokWorkerRegistry::instance()->stopAll();
    VokMemSave::destroyInstance();
    VokDatabase::destroyInstance();
    startup->createDatabase();
    VokDatabase::instance()->open();
}

} // namespace

// The program's start-up and shutdown: the steps in the test process, and the
// built program started as a user would start it.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void commandLineChoosesTheMode_data();
    void commandLineChoosesTheMode();
    void indexIsTriedAtMostFiveTimes_data();
    void indexIsTriedAtMostFiveTimes();
    void editionChoosesLanguageAndTranslations_data();
    void editionChoosesLanguageAndTranslations();

    void firstStartOpensTheLoginPageAndTheVisitorEnters_data();
    void firstStartOpensTheLoginPageAndTheVisitorEnters();
    void packIndexerStartsOnceTheHomePageHasDrawn();
    void nothingStartsInTheBackgroundOnceTheExitHasBegun();
    void savedGeometryIsRestored();
    void theWindowStartsInsideTheScreen_data();
    void theWindowStartsInsideTheScreen();
    void theMenuIsThereUnderEveryStoredSkin_data();
    void theMenuIsThereUnderEveryStoredSkin();
    void savedAccountLogsInOnItsLocalData_data();
    void savedAccountLogsInOnItsLocalData();
    void wrongUserFileQuestionAnswers_data();
    void wrongUserFileQuestionAnswers();
    void aDamagedUserFileIsNamedInABox();
    void aRenewalTheLastRunDidNotSeeThroughIsDoneAndToldAtTheStart();
    void aProblemBoxShowsAllOfItsTextWithLongNames_data();
    void aProblemBoxShowsAllOfItsTextWithLongNames();
    void theDamagedFileBoxStaysOverTheFinishedDialog();
    void theBoxSeenOnTopIsAnsweredWhileTheDamagedFileBoxHoldsTheInput_data();
    void theBoxSeenOnTopIsAnsweredWhileTheDamagedFileBoxHoldsTheInput();
    void twoDamagedFileBoxesAreAnsweredOneAfterTheOther();
    void damagePastWhatTheStartReadsIsFoundOnceTheWindowHasDrawn();
    void aFullDiskAtTheStartIsNamed_data();
    void aFullDiskAtTheStartIsNamed();
    void aFullDiskAtTheStartIsToldInOneBox();
    void aSignInOnAFullDiskNamesTheDisk();
    void theAddressOfAnEarlierVersionsSignInOutlivesADamagedFile();

    void onlyTheProgramsTempFolderIsRemoved_data();
    void onlyTheProgramsTempFolderIsRemoved();
    void anotherCopysExitLeavesThisCopysFiles();
    void theFolderOfACopyThatWasKilledGoesWithTheNextExit();

    void createIndexBuildsTheIndexAndEnds();
    void secondStartHandsOverItsMessageAndEnds();
    void theUpdaterClosesTheProgramBeforeItInstalls();
    void cleanQuitLeavesNothingBehind();
    void aStopDuringTheStartEndsTheProgram_data();
    void aStopDuringTheStartEndsTheProgram();
    void workSetGoingAtQuitIsWaitedForWithEventsFlowing();
    void aBusyReminderThreadEndsWithTheProgram();
    void aCheckThatHasNotSeenItsStopIsNotWaitedFor();
    void terminateOnTheLearnPageSavesAndAsksNothing_data();
    void terminateOnTheLearnPageSavesAndAsksNothing();
    void aWaitingDialogEndsWithTheProgram_data();
    void aWaitingDialogEndsWithTheProgram();
    // Last: it loads the web engine, which the tests above expect absent.
    void webPagesDrawInTheRasterOnlyWindows();
};

void TestStartup::cleanup()
{
    // Translators of one run must not answer for the next.
    const QList<QTranslator*> translators = QCoreApplication::instance()->findChildren<QTranslator*>();
    for (QTranslator* translator : translators) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

void TestStartup::commandLineChoosesTheMode_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("mode");
    QTest::newRow("no arguments") << QStringList{"vok"} << int(VokStartup::Mode::Normal);
    QTest::newRow("create_index alone") << QStringList{"vok", "create_index"}
                                        << int(VokStartup::Mode::CreateIndex);
    QTest::newRow("create_index and more") << QStringList{"vok", "create_index", "x"}
                                           << int(VokStartup::Mode::Deferred);
    QTest::newRow("another argument") << QStringList{"vok", "-open"} << int(VokStartup::Mode::Deferred);
    QTest::newRow("case matters") << QStringList{"vok", "CREATE_INDEX"} << int(VokStartup::Mode::Deferred);
}

void TestStartup::commandLineChoosesTheMode()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, mode);
    QCOMPARE(int(VokStartup::modeFor(arguments)), mode);
}

void TestStartup::indexIsTriedAtMostFiveTimes_data()
{
    QTest::addColumn<int>("succeedsAt");
    QTest::addColumn<int>("calls");
    QTest::addColumn<bool>("result");
    QTest::newRow("first attempt") << 1 << 1 << true;
    QTest::newRow("third attempt") << 3 << 3 << true;
    QTest::newRow("fifth attempt") << 5 << 5 << true;
    QTest::newRow("never") << 0 << 5 << false;
}

void TestStartup::indexIsTriedAtMostFiveTimes()
{
    QFETCH(int, succeedsAt);
    QFETCH(int, calls);
    QFETCH(bool, result);
    int made = 0;
    const bool ok = VokStartup::retry([&] { return ++made == succeedsAt; }, VokStartup::MaxIndexAttempts);
    QCOMPARE(ok, result);
    QCOMPARE(made, calls);
}

void TestStartup::editionChoosesLanguageAndTranslations_data()
{
    QTest::addColumn<QByteArray>("appKey");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("clearLog");
    QTest::newRow("zh edition") << QByteArray(InProcessKey) << "zh" << QString::fromUtf8("清除日志");
    QTest::newRow("ja edition") << QByteArray("vokintest-jp") << "ja" << QString::fromUtf8("ログを消去");
}

void TestStartup::editionChoosesLanguageAndTranslations()
{
    QFETCH(QByteArray, appKey);
    QFETCH(QString, language);
    QFETCH(QString, clearLog);
    InProcessRun run(appKey);
    QVERIFY(run.startup()->prepareApplication());
    QCOMPARE(AppPref::instance()->language(), language);
    QVERIFY2(QFileInfo::exists(VokTest::binDir() + "/lang/vok_" + language + ".qm"),
             "the translations are not in the program's lang folder");
    QCOMPARE(QCoreApplication::translate("VokLogSheet", "Clear Log"), clearLog);
}

void TestStartup::firstStartOpensTheLoginPageAndTheVisitorEnters_data()
{
    QTest::addColumn<bool>("loggedOut");
    QTest::newRow("a first start") << false;
    // The user logged out last time: the home page's lower panel waits for
    // the next login, which comes before the home panels are made.
    QTest::newRow("after a logout") << true;
}

void TestStartup::firstStartOpensTheLoginPageAndTheVisitorEnters()
{
    QFETCH(bool, loggedOut);
    InProcessRun run;
    QVERIFY(run.prepare());
    if (loggedOut)
        AppPref::instance()->setValue(QStringLiteral("logout"), 1);
    // The home page is built before anyone signs in: nothing it shows may
    // ask a user's files, which are not open yet.
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    MainWindow* window = run.startup()->createMainWindow();
    qInstallMessageHandler(previous);
    const QStringList sqlFailures = g_warnings.filter(QRegularExpression("database not open|QSqlError|no table"));
    QVERIFY2(sqlFailures.isEmpty(), qPrintable(sqlFailures.join('\n')));
    // The first size, raised to what the home page needs at least, as far
    // as the screen leaves room.
    QWidget* outer = window->outerWidget();
    QCOMPARE(outer->size(), QSize(VokStartup::DefaultWidth, VokStartup::DefaultHeight)
                                .expandedTo(outer->minimumSizeHint())
                                .boundedTo(QGuiApplication::primaryScreen()->availableGeometry().size()));
    QVERIFY(window->centralWidget()->width() >= window->minimumSizeHint().width());
    QVERIFY(window->outerWidget()->isVisible());
    QCOMPARE(window->autoLoginAtStart(), !loggedOut);
    // The home page's panels are made once the login page has closed.
    QVERIFY(!window->mainSheet()->mainFrame());

    const QString visitorFile = VokDatabase::instance()->databaseFile(QString(), AppPref::visitorUserId());
    QVERIFY(!QFileInfo::exists(visitorFile));
    QSignalSpy succeeded(VokSessionController::instance(), &VokSessionController::loginSucceed);
    QSignalSpy manual(VokSessionController::instance(), &VokSessionController::needManualLogin);
    run.startup()->handOverToLogin();
    // Nobody to log in: the window opens on the login page, nobody signed in.
    QCOMPARE(manual.count(), 1);
    QVERIFY(window->loginSheet()->isVisible());
    QVERIFY(succeeded.isEmpty());
    QCOMPARE(VokSessionController::instance()->loginState(), int(VokSessionController::LoggedOut));

    window->loginSheet()->findChild<QPushButton*>("visitorsButton")->click();
    QCOMPARE(AppPref::instance()->currentUserId(), AppPref::visitorUserId());
    QCOMPARE(VokSessionController::instance()->loginState(), int(VokSessionController::LoggedIn));
    QCOMPARE(succeeded.count(), 1);
    QVERIFY(window->loginSheet()->isHidden());
    MainFrame* home = window->mainSheet()->mainFrame();
    QVERIFY(home);
    QVERIFY(home->isVisible());
    QVERIFY(home->userBanner()->isVisible());
    QVERIFY(home->lowerPanel()->isVisible());
    QVERIFY2(QFileInfo::exists(visitorFile), "the visitor's user database was not made from the template");
    QCOMPARE(VokDatabase::instance()->currentUserFile(), visitorFile);
    // The login and home pages came up without the web engine.
    QVERIFY(!VokWebEngineLoader::isLoaded());
    QVERIFY2(!webEngineInProcess(), "the web engine was loaded before any page needed it");

    const QString temp = AppPref::instance()->tempDir();
    QVERIFY(QFileInfo(temp).isDir());
    run.startup()->shutdown();
    QVERIFY2(!QFileInfo::exists(temp), "the program's temporary folder is still there");
    QVERIFY(!VokDatabase::hasInstance());
}

void TestStartup::packIndexerStartsOnceTheHomePageHasDrawn()
{
    InProcessRun run;
    QVERIFY(run.prepare());
    MainWindow* window = run.startup()->createMainWindow();
    QSignalSpy started(VokPackIndexer::instance(), &QThread::started);
    QSignalSpy finished(VokPackIndexer::instance(), &QThread::finished);
    run.startup()->startBackgroundWork();
    // Nothing runs beside the first paint.
    QVERIFY(started.isEmpty());
    QVERIFY(!VokPackIndexer::instance()->isRunning());
    QVERIFY(QTest::qWaitForWindowExposed(window->outerWidget()));
    // Well before the wait for a window that never paints ends.
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, VokStartup::BackgroundWorkDelayMs / 2);
    QTRY_COMPARE(finished.count(), 1);
}

// A window that drew first as the program was ending (told to end during its
// start) started the pack indexer and the whole checks while the exit waited
// for its workers: never stopped, they met the teardown of the databases
// they read, or held the exit until they ended.
void TestStartup::nothingStartsInTheBackgroundOnceTheExitHasBegun()
{
    InProcessRun run;
    QVERIFY(run.prepare());
    MainWindow* window = run.startup()->createMainWindow();
    QSignalSpy started(VokPackIndexer::instance(), &QThread::started);
    run.startup()->startBackgroundWork();
    auto* firstPaint = window->mainSheet()->findChild<VokFirstPaint*>();
    QVERIFY(firstPaint);
    QSignalSpy painted(firstPaint, &VokFirstPaint::painted);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    qApp->exec();
    QVERIFY(painted.count() > 0 || painted.wait(10000));
    // The start the first paint queued.
    QCoreApplication::processEvents();
    QVERIFY(started.isEmpty());
    QVERIFY(!VokPackIndexer::instance()->isRunning());
}

void TestStartup::savedGeometryIsRestored()
{
    // Above the smallest size the home page allows, as far as the screen
    // leaves room, and inside it.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size = QSize(630, 710).boundedTo(area.size());
    QPoint position;
    {
        InProcessRun first;
        first.keepSettings();
        QVERIFY(first.prepare());
        QWidget* outer = first.startup()->createMainWindow()->outerWidget();
        outer->setGeometry(QRect(area.topLeft() + QPoint(40, qMax(0, qMin(30, area.height() - size.height()))), size));
        position = outer->pos();
    }
    InProcessRun second;
    QVERIFY(second.prepare());
    QWidget* outer = second.startup()->createMainWindow()->outerWidget();
    QCOMPARE(outer->size(), size);
    QCOMPARE(outer->pos(), position);
}

// A geometry saved on a larger screen (or at a smaller scale), and the
// pages' smallest size where the screen is smaller than that, start the
// window whole inside the work area, and it stays there once shown.
void TestStartup::theWindowStartsInsideTheScreen_data()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::addColumn<QRect>("saved");
    QTest::newRow("nothing saved") << QRect();
    QTest::newRow("saved larger than the screen")
        << QRect(area.topLeft() + QPoint(20, 10), area.size() + QSize(400, 300));
    QTest::newRow("saved reaching past the corner") << QRect(area.bottomRight() - QPoint(200, 150), QSize(600, 560));
}

void TestStartup::theWindowStartsInsideTheScreen()
{
    QFETCH(QRect, saved);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (saved.isValid()) {
        InProcessRun first;
        first.keepSettings();
        QVERIFY(first.prepare());
        first.startup()->createMainWindow()->outerWidget()->setGeometry(saved);
    }
    InProcessRun second;
    QVERIFY(second.prepare());
    QWidget* outer = second.startup()->createMainWindow()->outerWidget();
    QVERIFY(QTest::qWaitForWindowExposed(outer));
    QCoreApplication::processEvents();
    QVERIFY2(area.contains(outer->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                   .arg(outer->frameGeometry().x())
                                                                   .arg(outer->frameGeometry().y())
                                                                   .arg(outer->frameGeometry().width())
                                                                   .arg(outer->frameGeometry().height())));
}

void TestStartup::theMenuIsThereUnderEveryStoredSkin_data()
{
    QTest::addColumn<QString>("skin");
    const QStringList skins =
        QDir(VokTest::binDir() + "/skin").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& skin : skins)
        QTest::newRow(qPrintable(skin)) << skin;
}

// The skin the last run stored is put on before the window is built. Under
// each installed skin, the desktop's frame too, the login and the home page
// have the menu, and its 皮肤 leads back to the default skin.
void TestStartup::theMenuIsThereUnderEveryStoredSkin()
{
    QFETCH(QString, skin);
    InProcessRun run;
    QVERIFY(run.prepare());
    AppPref* pref = AppPref::instance();
    pref->setValue(QStringLiteral("skin_version"), 3);
    pref->setValue(QStringLiteral("skin_randomized"), false);
    pref->setValue(QStringLiteral("last_skin"), skin);
    MainWindow* window = run.startup()->createMainWindow();
    QCOMPARE(TovSkinItemModel::instance()->currentSkin()->dirName(), skin);
    run.startup()->handOverToLogin();
    QVERIFY(window->loginSheet()->isVisible());
    QMenu* menu = reachableSettingsMenu(window);
    QVERIFY2(menu, "the login page has no menu");
    QAction* skins = entryOf(menu, QStringLiteral("皮肤"));
    QVERIFY(skins && skins->menu() && skins->isEnabled());

    window->loginSheet()->findChild<QPushButton*>("visitorsButton")->click();
    QVERIFY(window->mainSheet()->mainFrame() && window->mainSheet()->mainFrame()->isVisible());
    QCOMPARE(reachableSettingsMenu(window), menu);

    QAction* defaultSkin = entryOf(skins->menu(), QStringLiteral("默认"));
    QVERIFY(defaultSkin);
    defaultSkin->trigger();
    QCOMPARE(TovSkinItemModel::instance()->currentSkin()->dirName(), QStringLiteral("default"));
    QCOMPARE(pref->value(QStringLiteral("last_skin")).toString(), QStringLiteral("default"));
    QCOMPARE(reachableSettingsMenu(window), menu);
}

void TestStartup::savedAccountLogsInOnItsLocalData_data()
{
    QTest::addColumn<bool>("autoLogin");
    QTest::addColumn<int>("logout");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("manual");
    QTest::newRow("auto login on, server away") << true << 0 << int(VokSessionController::LocalData) << 0;
    QTest::newRow("logged out last time") << true << 1 << int(VokSessionController::LoggedOut) << 1;
    QTest::newRow("auto login off") << false << 0 << int(VokSessionController::LoggedOut) << 1;
}

void TestStartup::savedAccountLogsInOnItsLocalData()
{
    QFETCH(bool, autoLogin);
    QFETCH(int, logout);
    QFETCH(int, state);
    QFETCH(int, manual);
    InProcessRun run;
    QVERIFY(run.prepare());
    AppPref* pref = AppPref::instance();
    // Nothing listens on port 1: the login falls back to the local data.
    pref->setServerDomain(QStringLiteral("http://127.0.0.1:1/"));
    const QString uid = VokTest::DataFixture::defaultUid();
    pref->setCurrentUserId(uid);
    QSqlQuery insert(VokDatabase::instance()->connection());
    insert.prepare("insert into users (id, _id, username, email) values (1, ?, 'someone', 'someone@example.org')");
    insert.addBindValue(uid);
    QVERIFY(insert.exec());
    pref->setSavedPassword("secret");
    pref->setAutoLogin(autoLogin);
    pref->setValue("logout", logout);

    MainWindow* window = run.startup()->createMainWindow();
    QCOMPARE(window->autoLoginAtStart(), logout == 0);
    QSignalSpy succeededSpy(VokSessionController::instance(), &VokSessionController::loginSucceed);
    QSignalSpy manualSpy(VokSessionController::instance(), &VokSessionController::needManualLogin);
    run.startup()->handOverToLogin();
    if (manual == 0) {
        QTRY_COMPARE(succeededSpy.count(), 1);
    } else {
        QVERIFY(succeededSpy.isEmpty());
    }
    QCOMPARE(VokSessionController::instance()->loginState(), state);
    QCOMPARE(manualSpy.count(), manual);
    // Asked for a manual login, the window shows its login page with the
    // saved account's e-mail filled in.
    QCOMPARE(window->loginSheet()->isVisible(), manual == 1);
    if (manual == 1) {
        QCOMPARE(window->loginSheet()->emailEdit()->text(), QString("someone@example.org"));
    } else {
        QCOMPARE(pref->currentUserId(), uid);
    }
    QCOMPARE(VokDataHost::get().isSessionLost(), state == VokSessionController::LocalData);
}

void TestStartup::wrongUserFileQuestionAnswers_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("recreate");
    QTest::newRow("yes") << int(QDialogButtonBox::Yes) << true;
    QTest::newRow("no") << int(QDialogButtonBox::No) << false;
    QTest::newRow("closed") << int(QDialogButtonBox::Close) << false;
}

void TestStartup::wrongUserFileQuestionAnswers()
{
    QFETCH(int, button);
    QFETCH(bool, recreate);
    InProcessRun run;
    QVERIFY(run.prepare());
    QVERIFY2(VokDataHost::isInstalled(), "start-up installs no answers to the data store's questions");
    VokTest::AnsweredBox seen;
    VokTest::answerNextMessageBox(button, &seen);
    QCOMPARE(VokDataHost::get().askRecreateWrongUserFile(), recreate);
    QCOMPARE(seen.title, QString("Error"));
    // The text in the edition's language, from the data store's context.
    QCOMPARE(seen.text, QCoreApplication::translate("VokDatabase",
                                               "The database file is wrong, Are you sure to recreate it?"));
    QVERIFY(seen.text != QLatin1String("The database file is wrong, Are you sure to recreate it?"));
}

// The user's file is found damaged as it is opened (as at a start or a
// sign-in): the window comes up with a box over it that names the file and
// where it was kept, in the edition's language, and the program goes on
// with a new file. The box takes the keyboard: the login page that comes up
// behind it (here as it does once a sign-in failed) gets neither the click
// nor what is typed.
void TestStartup::aDamagedUserFileIsNamedInABox()
{
    InProcessRun run;
    QVERIFY(run.prepare());
    const QString uid = VokTest::DataFixture::defaultUid();
    const QString file = VokDatabase::instance()->databaseFile(QString(), uid);
    QVERIFY(VokTest::writeFile(file, "not a database"));
    AppPref::instance()->setCurrentUserId(uid);
    QCOMPARE(VokDatabase::instance()->currentUserFile(), file);
    QVERIFY(VokDatabase::instance()->connection().isOpen());
    MainWindow* window = run.startup()->createMainWindow();
    QTRY_VERIFY(shownProblemBox());
    run.startup()->handOverToLogin();
    TovMessageBox* box = shownProblemBox();
    const QString text = box->textLabel()->text();
    const QStringList kept = QDir(QFileInfo(file).path()).entryList({QFileInfo(file).fileName() + ".damaged-*"});
    QCOMPARE(kept.size(), 1);
    QVERIFY2(text.contains(shownPath(file)), qPrintable(text));
    QVERIFY2(text.contains(shownPath(QFileInfo(file).path() + "/" + kept.first())), qPrintable(text));
    QVERIFY2(!text.contains(QLatin1String("cannot be used")), "the box is not in the edition's language");
    QVERIFY(window->outerWidget()->isVisible());
    // Told: the next start has nothing more to tell.
    QVERIFY(!QFileInfo::exists(VokRenewalNote::noteFile(file)));

    QLineEdit* email = window->loginSheet()->emailEdit();
    QTRY_VERIFY(email->isVisible());
    const QString before = email->text();
    // The user clicks into the address field and types, as the window
    // system delivers it.
    QWindow* main = window->outerWidget()->windowHandle();
    QTest::mouseClick(main, Qt::LeftButton, Qt::NoModifier,
                      email->mapTo(window->outerWidget(), email->rect().center()));
    for (const char key : {'t', 'y', 'p', 'e', 'd'})
        QTest::keyClick(main, key);
    QCoreApplication::processEvents();
    QCOMPARE(email->text(), before);
    QVERIFY(box->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == box);
    box->close();
}

// The last run found the user's file damaged at its start and moved it
// aside, then ended (killed, a power cut) before the new file had its name.
// This start makes the new file, takes over what the kept file holds and
// the server does not have yet (an answer not synced), and tells the user
// in a box; the start after it tells nothing more.
void TestStartup::aRenewalTheLastRunDidNotSeeThroughIsDoneAndToldAtTheStart()
{
    InProcessRun run;
    QVERIFY(run.prepare());
    const QString uid = VokTest::DataFixture::defaultUid();
    makeUserFile(uid, QStringLiteral("someone@example.org"));
    const QString file = VokDatabase::instance()->currentUserFile();
    // One answer the server does not have yet.
    QSqlQuery update(VokDatabase::instance()->connection());
    QVERIFY(update.exec("update mems set sync = 1"));
    QVERIFY(update.exec("update mems set sync = 0, level = 4 where krid = 'kr000007'"));
    QVERIFY(update.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
    update.finish();
    VokWorkerRegistry::instance()->stopAll();
    VokMemSave::destroyInstance();
    VokDatabase::destroyInstance();
    // What the run left: its note, and the file under the kept name.
    VokRenewalNote note;
    note.keptAs = VokFileUtil::asideName(file);
    note.how = VokRenewalNote::How::Moved;
    note.mark = VokRenewalNote::newMark();
    QVERIFY(note.write(file));
    QVERIFY(VokFileUtil::moveAside(file, note.keptAs));

    const auto unsynced = [] {
        QSqlQuery count(VokDatabase::instance()->connection());
        return count.exec("select count(*) from mems where sync = 0 and krid = 'kr000007' and level = 4")
                       && count.next()
                   ? count.value(0).toInt()
                   : -1;
    };
    run.startup()->createDatabase();
    QVERIFY(VokDatabase::instance()->open());
    QCOMPARE(VokDatabase::instance()->currentUserFile(), file);
    run.startup()->createMainWindow();
    QTRY_VERIFY(shownProblemBox());
    const QString text = shownProblemBox()->textLabel()->text();
    QVERIFY2(text.contains(shownPath(note.keptAs)), qPrintable(text));
    QVERIFY(!QFileInfo::exists(VokRenewalNote::noteFile(file)));
    QTRY_COMPARE(unsynced(), 1);
    shownProblemBox()->close();
    QTRY_VERIFY(!shownProblemBox());

    startDatabaseAgain(run.startup());
    QCOMPARE(unsynced(), 1);
    // A box would be asked for as the file is opened.
    QCoreApplication::processEvents();
    QVERIFY(!shownProblemBox());
    // One kept file (beside it only its log and index files).
    QCOMPARE(QDir(QFileInfo(file).path())
                 .entryList({QFileInfo(file).fileName() + ".damaged-*"})
                 .filter(QRegularExpression("\\.damaged-[0-9-]+$")),
             QStringList{QFileInfo(note.keptAs).fileName()});
}

// A damaged file kept under a long name in a deep folder: the box over the
// window shows all of its text, the names wrapped where a line ends (a
// name has no spaces to wrap at), inside the window and the screen; no
// line runs past the text's right edge, the last is not cut. In a window
// too low for all of it the text scrolls to its last line.
void TestStartup::aProblemBoxShowsAllOfItsTextWithLongNames_data()
{
    QTest::addColumn<int>("holds");
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<int>("windowHeight");
    QTest::newRow("the notebook") << int(VokDatabaseProblem::Holds::Notes) << false << 0;
    QTest::newRow("the learning data") << int(VokDatabaseProblem::Holds::LearningData) << false << 0;
    QTest::newRow("the program's data") << int(VokDatabaseProblem::Holds::ProgramData) << false << 0;
    QTest::newRow("no room for a new file") << int(VokDatabaseProblem::Holds::Notes) << true << 0;
    QTest::newRow("a low window") << int(VokDatabaseProblem::Holds::Notes) << true << 400;
}

void TestStartup::aProblemBoxShowsAllOfItsTextWithLongNames()
{
    QFETCH(int, holds);
    QFETCH(bool, fullDisk);
    QFETCH(int, windowHeight);
    InProcessRun run;
    QVERIFY(run.prepare());
    MainWindow* window = run.startup()->createMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window->outerWidget()));
    QWidget* page = window->centralWidget();
    if (windowHeight > 0) {
        // As a low screen leaves the window (Vok::fitIntoScreen).
        QWidget* outer = window->outerWidget();
        outer->setMinimumSize(outer->minimumWidth(), windowHeight);
        outer->resize(outer->width(), windowHeight);
        QTRY_VERIFY(page->height() < windowHeight);
    }
    const QString folder =
        QDir::tempPath() + "/" + QString(3, 'f') + "/" + QString(70, 'd') + "/vok_data_" + QString(40, '5');
    VokDatabaseProblem problem;
    problem.holds = VokDatabaseProblem::Holds(holds);
    problem.file = folder + "/pack_5b00000000000000000000d1" + QString(20, 'e') + ".rdb";
    problem.keptAs = problem.file + ".damaged-20240501-123456";
    problem.replaced = !fullDisk;
    if (fullDisk)
        problem.fullFolder = folder;
    VokDataHost::get().reportDatabaseProblem(problem);
    QTRY_VERIFY(shownProblemBox());
    TovMessageBox* box = shownProblemBox();
    QLabel* label = box->textLabel();
    // Both names whole, as the user copies them.
    const QString text = QString(label->text()).remove(QChar(0x200B));
    QVERIFY2(text.contains(QDir::toNativeSeparators(problem.file) + " "), qPrintable(text));
    QVERIFY2(text.contains(QDir::toNativeSeparators(problem.keptAs)), qPrintable(text));

    // The label's longest line that cannot wrap, and the height of all its
    // lines at its width, as it lays its text out.
    QTRY_VERIFY2(
        label->heightForWidth(label->width()) <= label->height(),
        qPrintable(QString("%1 of text in %2").arg(label->heightForWidth(label->width())).arg(label->height())));
    QVERIFY2(label->minimumSizeHint().width() <= label->width(),
             qPrintable(QString("a run of %1 in %2").arg(label->minimumSizeHint().width()).arg(label->width())));
    // All of it shows, or, where the box has no more room (a low window),
    // it scrolls to its last line; never while the box could grow.
    auto* area = box->findChild<QScrollArea*>(QStringLiteral("TovTextArea"));
    QVERIFY(area && area->isAncestorOf(label));
    QScrollBar* bar = area->verticalScrollBar();
    const auto allShown = [&] { return label->visibleRegion().boundingRect() == label->rect(); };
    const auto scrollsToTheEnd = [&] {
        return bar->isVisible() && bar->maximum() == label->height() - area->viewport()->height();
    };
    QTRY_VERIFY(allShown() || scrollsToTheEnd());
    if (windowHeight > 0)
        QVERIFY(scrollsToTheEnd());
    if (box->height() < page->height())
        QVERIFY(!bar->isVisible());
    // The box lies inside the window's page area and the screen.
    QVERIFY(page->rect().contains(QRect(box->mapTo(page, QPoint(0, 0)), box->size())));
    const QRect screen = window->outerWidget()->screen()->availableGeometry();
    QVERIFY(screen.contains(QRect(box->mapToGlobal(QPoint(0, 0)), box->size())));
    box->close();
}

// The user's file is found damaged while the user learns: its box comes up
// and holds the window's input, and the study's last answer brings up the
// learn finished dialog. The box stays over the dialog and keeps the keys:
// the user sees the box that clicks and keys go to, not a dialog that takes
// neither.
void TestStartup::theDamagedFileBoxStaysOverTheFinishedDialog()
{
    InProcessRun run;
    QVERIFY(run.prepare());
    MainWindow* window = run.startup()->createMainWindow();
    run.startup()->handOverToLogin();
    window->loginSheet()->findChild<QPushButton*>("visitorsButton")->click();
    const QString uid = AppPref::visitorUserId();
    QCOMPARE(AppPref::instance()->currentUserId(), uid);
    VokTest::quietLearnSettings(uid);
    VokTest::setLearnPauses(0, 0, uid);
    LearnSheet* page = window->learnSheet();
    page->start(VokLearnController::LearnNew, VokTest::DataFixture::demoBookId(), 0, -100, 2, 0);
    window->showSheet(page);
    QVERIFY(page->currentCard());
    page->onLearnButtonClicked(page->actionByData(LearnSheet::Known));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isWaitingNext(), 10000);

    VokDatabaseProblem problem;
    problem.file = VokDatabase::instance()->currentUserFile();
    problem.keptAs = problem.file + ".damaged-1";
    problem.replaced = true;
    VokDataHost::get().reportDatabaseProblem(problem);
    QTRY_VERIFY(shownProblemBox());
    TovMessageBox* box = shownProblemBox();
    page->onLearnButtonClicked(page->actionByData(LearnSheet::Known));
    QTRY_VERIFY_WITH_TIMEOUT(LearnSheet::finishedDialog() && LearnSheet::finishedDialog()->isVisible(), 30000);
    VokLearnFinishedDialog* finished = LearnSheet::finishedDialog();
    QCoreApplication::processEvents();

    // What the user sees where the two lie over each other is the box.
    QCOMPARE(finished->parentWidget(), box->parentWidget());
    QVERIFY(VokTest::isSeenOver(box, finished));
    QVERIFY(VokTest::holdsFocus(box));
    box->buttonBox()->button(QDialogButtonBox::Ok)->click();
    QTRY_VERIFY(!shownProblemBox());
    QVERIFY(finished->isVisible());
    finished->finishButton()->click();
}

// The box about a damaged file holds the window's input when the page's
// answers then cannot be saved: the box saying so comes up after it, and
// the learn finished dialog under both. Each time the box the user sees on
// top is the one that a click on its OK or the Return key answers, and
// answering it brings the other one to the top, where the next click or
// key answers it; the retry the first answer asked for saves the answers.
void TestStartup::theBoxSeenOnTopIsAnsweredWhileTheDamagedFileBoxHoldsTheInput_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("a click on OK") << false;
    QTest::newRow("the Return key") << true;
}

void TestStartup::theBoxSeenOnTopIsAnsweredWhileTheDamagedFileBoxHoldsTheInput()
{
    QFETCH(bool, byKey);
    InProcessRun run;
    QVERIFY(run.prepare());
    MainWindow* window = run.startup()->createMainWindow();
    run.startup()->handOverToLogin();
    window->loginSheet()->findChild<QPushButton*>("visitorsButton")->click();
    const QString uid = AppPref::visitorUserId();
    QCOMPARE(AppPref::instance()->currentUserId(), uid);
    VokTest::quietLearnSettings(uid);
    VokTest::setLearnPauses(0, 0, uid);
    LearnSheet* page = window->learnSheet();
    page->start(VokLearnController::LearnNew, VokTest::DataFixture::demoBookId(), 0, -100, 2, 0);
    window->showSheet(page);
    QVERIFY(page->currentCard());
    page->onLearnButtonClicked(page->actionByData(LearnSheet::Known));
    QTRY_VERIFY_WITH_TIMEOUT(!page->isWaitingNext(), 10000);

    VokDatabaseProblem problem;
    problem.file = VokDatabase::instance()->currentUserFile();
    problem.keptAs = problem.file + ".damaged-1";
    problem.replaced = true;
    VokDataHost::get().reportDatabaseProblem(problem);
    QTRY_VERIFY(shownProblemBox());
    const QPointer<TovMessageBox> damaged = shownProblemBox();
    // The page's answers find no way into the file.
    QSqlQuery sql(VokDatabase::instance()->connection());
    QVERIFY(sql.exec("create trigger page_fails before insert on mems "
                     "begin select raise(rollback, 'database or disk is full'); end"));
    page->onLearnButtonClicked(page->actionByData(LearnSheet::Known));
    const auto unsavedBox = [] {
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* box = qobject_cast<TovMessageBox*>(widget);
            if (box && box->isVisible() && box->objectName() == QLatin1String("answersNotSavedMsgBox"))
                return box;
        }
        return static_cast<TovMessageBox*>(nullptr);
    };
    QTRY_VERIFY_WITH_TIMEOUT(unsavedBox(), 30000);
    const QPointer<TovMessageBox> unsaved = unsavedBox();
    QTRY_VERIFY_WITH_TIMEOUT(LearnSheet::finishedDialog() && LearnSheet::finishedDialog()->isVisible(), 30000);
    VokLearnFinishedDialog* finished = LearnSheet::finishedDialog();
    QCoreApplication::processEvents();
    QVERIFY(sql.exec("drop trigger page_fails"));

    QWidget* outer = window->outerWidget();
    QWindow* main = outer->windowHandle();
    for (;;) {
        QList<TovMessageBox*> shown;
        for (const QPointer<TovMessageBox>& box : {damaged, unsaved}) {
            if (box && box->isVisible())
                shown << box;
        }
        if (shown.isEmpty())
            break;
        TovMessageBox* top = shown.first();
        QWidget* under = finished;
        if (shown.size() == 2) {
            top = VokTest::isSeenOver(shown.first(), shown.last()) ? shown.first() : shown.last();
            under = top == shown.first() ? shown.last() : shown.first();
        }
        const QString name = top->objectName();
        QVERIFY2(VokTest::isSeenOver(top, under), qPrintable(name));
        // The user answers the box seen on top, as the window system
        // delivers the click or the key.
        QPushButton* ok = top->buttonBox()->button(QDialogButtonBox::Ok);
        const QPointer<TovMessageBox> answered = top;
        if (byKey)
            QTest::keyClick(main, Qt::Key_Return);
        else
            QTest::mouseClick(main, Qt::LeftButton, Qt::NoModifier, ok->mapTo(outer, ok->rect().center()));
        QTRY_VERIFY2(!answered || !answered->isVisible(), qPrintable(name));
    }
    QVERIFY(VokTest::waitForMemsWriter(30000));
    QVERIFY(sql.exec(QStringLiteral("select count(*) from mems where uid = '%1'").arg(uid)) && sql.next());
    QCOMPARE(sql.value(0).toInt(), 2);
    QVERIFY(finished->isVisible());
    finished->finishButton()->click();
}

// Two files found damaged at once: each box holds the window's input. The
// key goes to the one seen on top, and then a click on the other's OK
// answers it.
void TestStartup::twoDamagedFileBoxesAreAnsweredOneAfterTheOther()
{
    InProcessRun run;
    QVERIFY(run.prepare());
    MainWindow* window = run.startup()->createMainWindow();
    run.startup()->handOverToLogin();
    window->loginSheet()->findChild<QPushButton*>("visitorsButton")->click();
    const auto shownBoxes = [] {
        QList<TovMessageBox*> boxes;
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* box = qobject_cast<TovMessageBox*>(widget);
            if (box && box->isVisible() && box->objectName() == QLatin1String("databaseProblemBox"))
                boxes << box;
        }
        return boxes;
    };
    VokDatabaseProblem problem;
    problem.file = VokDatabase::instance()->currentUserFile();
    problem.keptAs = problem.file + ".damaged-1";
    problem.replaced = true;
    VokDataHost::get().reportDatabaseProblem(problem);
    QTRY_COMPARE(shownBoxes().size(), 1);
    const QPointer<TovMessageBox> first = shownBoxes().first();
    problem.holds = VokDatabaseProblem::Holds::Notes;
    problem.file = QFileInfo(problem.file).path() + "/notebook.db";
    problem.keptAs = problem.file + ".damaged-1";
    VokDataHost::get().reportDatabaseProblem(problem);
    QTRY_COMPARE(shownBoxes().size(), 2);

    QWidget* outer = window->outerWidget();
    QWindow* main = outer->windowHandle();
    QTest::keyClick(main, Qt::Key_Return);
    QTRY_COMPARE(shownBoxes().size(), 1);
    QCOMPARE(shownBoxes().first(), first.data());
    QPushButton* ok = first->buttonBox()->button(QDialogButtonBox::Ok);
    QTest::mouseClick(main, Qt::LeftButton, Qt::NoModifier, ok->mapTo(outer, ok->rect().center()));
    QTRY_VERIFY(shownBoxes().isEmpty());
}

// Pages overwritten in the middle of a user's file of thousands of items:
// the start does not read that far (it takes the same moments for a large
// file as for an empty one), so the window opens on the file; once it has
// drawn, the file is read whole, and the box names the damage and the copy
// kept.
void TestStartup::damagePastWhatTheStartReadsIsFoundOnceTheWindowHasDrawn()
{
    InProcessRun run;
    QVERIFY(run.prepare());
    const QString uid = VokTest::DataFixture::defaultUid();
    makeUserFile(uid, QStringLiteral("someone@example.org"));
    const QString file = VokDatabase::instance()->currentUserFile();
    // A run that died with an answer in its journal, not yet written.
    VokKrecord item;
    item._id = QStringLiteral("5c00000000000000000a0001");
    item.ref_id = QStringLiteral("5c00000000000000000b0001");
    item.kbiid = 1;
    VokLearnEntry entry;
    entry.newLevel = 2;
    entry.answeredAt = 1700000000;
    entry.kbiid = 1;
    VokMemSave::instance()->keepAnswer(VokTest::DataFixture::newId(), uid, 0, item, entry);
    QTRY_VERIFY(VokMemSave::instance()->isIdle());
    VokMemSave::destroyInstance();
    QVERIFY(QSqlQuery(VokDatabase::instance()->connection()).exec("PRAGMA wal_checkpoint(TRUNCATE)"));
    VokDatabase::instance()->close();
    // The rows of the user's answers on the pages that are overwritten.
    const int lost = rowsOnMiddlePages(file);
    QVERIFY(lost >= 0);
    overwriteMiddlePages(file);
    const QString folder = QFileInfo(file).path();

    startDatabaseAgain(run.startup());
    QCOMPARE(VokDatabase::instance()->currentUserFile(), file);
    QVERIFY(VokDatabase::instance()->connection().isOpen());
    QCOMPARE(QDir(folder).entryList({"*.damaged-*"}, QDir::Files).size(), 0);
    MainWindow* window = run.startup()->createMainWindow();
    run.startup()->handOverToLogin();
    QCoreApplication::processEvents();
    QVERIFY2(!shownProblemBox(), "the damage was found before the window drew");
    run.startup()->startBackgroundWork();
    QVERIFY(QTest::qWaitForWindowExposed(window->outerWidget()));
    QTRY_VERIFY_WITH_TIMEOUT(shownProblemBox(), 30000);
    const QStringList kept = keptCopies(file);
    QCOMPARE(kept.size(), 1);
    const QString text = shownProblemBox()->textLabel()->text();
    QCOMPARE(text, fromDatabase("%1 is damaged and cannot be used. It has been kept as %2, and a new file takes its "
                                "place: what was synced comes back from the server at the next sync, and the "
                                "answers not yet synced that can still be read are brought over from the kept file.")
                       .arg(fromDatabase("The learning data file %1").arg(shownPath(file)),
                            shownPath(folder + "/" + kept.first())));
    // What the kept copy held and the server does not have yet came into
    // the new file: the answers not synced that could still be read, and the
    // answer of the dead run's journal, written.
    const auto rows = [](const QString& where) {
        QSqlQuery count(VokDatabase::instance()->connection());
        return count.exec("select count(*) from mems where " + where) && count.next() ? count.value(0).toInt() : -1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(VokMemSave::instance()->isIdle() && rows("sync = 0") == 3000 - lost + 1, 30000);
    QCOMPARE(rows("krid = '5c00000000000000000b0001' and level = 2"), 1);
    QCOMPARE(rows("krid like 'kr%' and level = 1 + cast(substr(krid, 3) as integer) % 14"), 3000 - lost);
    shownProblemBox()->close();
}

// No room on the disk of the data folder at the start: a saved account's
// file cannot be opened, or a damaged one has no new file in its place. The
// box says the disk is full and names the folder, and promises no new file.
// (The books and core files are open elsewhere, as a worker's connections
// keep them.)
void TestStartup::aFullDiskAtTheStartIsNamed_data()
{
    QTest::addColumn<bool>("damaged");
    QTest::newRow("the saved account's file") << false;
    QTest::newRow("a damaged file of the saved account") << true;
}

void TestStartup::aFullDiskAtTheStartIsNamed()
{
    QFETCH(bool, damaged);
    InProcessRun run;
    QVERIFY(run.prepare());
    const QString uid = VokTest::DataFixture::defaultUid();
    makeUserFile(uid, QStringLiteral("someone@example.org"));
    VokDatabase* database = VokDatabase::instance();
    const QString file = database->currentUserFile();
    const QString books = database->databaseFile(QStringLiteral("books"), uid);
    const QString core = database->databaseFile(QStringLiteral("core"), uid);
    database->close();
    if (damaged)
        QVERIFY(VokTest::writeFile(file, "not a database"));
    const QString folder = QFileInfo(file).absolutePath();
    QSqlDatabase elsewhere = QSqlDatabase::addDatabase("QSQLITE", "elsewhere");
    QSqlDatabase elsewhereCore = QSqlDatabase::addDatabase("QSQLITE", "elsewhereCore");
    const auto removeElsewhere = qScopeGuard([&] {
        elsewhere = elsewhereCore = QSqlDatabase();
        QSqlDatabase::removeDatabase("elsewhere");
        QSqlDatabase::removeDatabase("elsewhereCore");
    });
    elsewhere.setDatabaseName(books);
    elsewhereCore.setDatabaseName(core);
    QVERIFY(elsewhere.open() && QSqlQuery(elsewhere).exec("select count(*) from books"));
    QVERIFY(elsewhereCore.open() && QSqlQuery(elsewhereCore).exec("select count(*) from kbases"));

    {
        VokTest::FullDisk full(folder);
        startDatabaseAgain(run.startup());
        QVERIFY(!VokDatabase::instance()->connection().isOpen());
        run.startup()->createMainWindow();
        QTRY_VERIFY(shownProblemBox());
    }
    const QString text = shownProblemBox()->textLabel()->text();
    const QString named = fromDatabase("The learning data file %1").arg(shownPath(file));
    if (damaged) {
        const QStringList kept = keptCopies(file);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(text, fromDatabase("%1 is damaged and cannot be used. It has been kept as %2, but no new file could "
                                    "be made in its place: the disk that holds %3 is full. Please free some space, "
                                    "then start the program again.")
                           .arg(named, shownPath(folder + "/" + kept.first()), shownPath(folder)));
    } else {
        QCOMPARE(text, fromDatabase("%1 could not be opened: the disk that holds %2 is full. Please free some space, "
                                    "then start the program again.")
                           .arg(named, shownPath(folder)));
    }
    shownProblemBox()->close();
}

// No room on the disk of the data folder at the start: each of the files
// there that the start opens, and each time it opens one, meets it. The
// user is told once, in one box, and the Return typed to the window that
// answers it leaves none behind.
void TestStartup::aFullDiskAtTheStartIsToldInOneBox()
{
    InProcessRun run;
    QVERIFY(run.prepare());
    makeUserFile(VokTest::DataFixture::defaultUid(), QStringLiteral("someone@example.org"));
    const QString folder = QFileInfo(VokDatabase::instance()->currentUserFile()).absolutePath();
    VokDatabase::instance()->close();

    VokTest::FullDisk full(folder);
    startDatabaseAgain(run.startup());
    MainWindow* window = run.startup()->createMainWindow();
    run.startup()->handOverToLogin();
    QTRY_VERIFY_WITH_TIMEOUT(shownProblemBox() && window->loginSheet()->isVisible(), 30000);
    const QString text = shownProblemBox()->textLabel()->text();
    QVERIFY2(text.contains(shownPath(folder)), qPrintable(text));
    const auto problemBoxes = [] {
        int shown = 0;
        for (QWidget* widget : QApplication::allWidgets())
            shown += widget->objectName() == QLatin1String("databaseProblemBox") && widget->isVisible();
        return shown;
    };
    // The opens of the start have all been told by the time the login page
    // shows; a second box of theirs would come within this second.
    QVERIFY2(!QTest::qWaitFor([&] { return problemBoxes() > 1; }, 1000),
             qPrintable(VokTest::visibleMessageBoxTexts().join('\n')));
    QTest::keyClick(window->outerWidget()->windowHandle(), Qt::Key_Return);
    QTRY_COMPARE(problemBoxes(), 0);
}

// A saved account signs in by itself at the start, and the server's
// answer cannot be written for want of room: the box says the disk is full
// and names the folder, and does not send the user to sign in again.
void TestStartup::aSignInOnAFullDiskNamesTheDisk()
{
    InProcessRun run;
    QVERIFY(run.prepare());
    VokTest::StandinFixture standin;
    QVERIFY(standin.started());
    const QString uid = QString::fromLatin1(StandinStore::DemoUid);
    AppPref* pref = AppPref::instance();
    makeUserFile(uid, QStringLiteral("demo@example.com"));
    // As a sign-in with this version left it.
    pref->setCurrentUserEmail(QStringLiteral("demo@example.com"));
    pref->setSavedPassword(QStringLiteral("demo1234"));
    pref->setAutoLogin(true);
    const QString folder = QFileInfo(VokDatabase::instance()->currentUserFile()).absolutePath();
    VokDatabase::instance()->close();

    VokTest::FullDisk full(folder);
    startDatabaseAgain(run.startup());
    MainWindow* window = run.startup()->createMainWindow();
    run.startup()->handOverToLogin();
    const QString message =
        QCoreApplication::translate("VokSessionController",
                                    "The user information could not be saved on this computer: the disk that holds %1 "
                                    "is full. Please free some space, then sign in.")
            .arg(QDir::toNativeSeparators(folder));
    QTRY_VERIFY2_WITH_TIMEOUT(shownBoxWith(message), qPrintable(VokTest::visibleMessageBoxTexts().join('\n')), 30000);
    QCOMPARE(shownBoxWith(message)->textLabel()->text(), message);
    QCOMPARE(VokSessionController::instance()->errorKind(), int(VokSessionController::LocalStoreFull));
    QVERIFY(window->loginSheet()->isVisible());
    LoginSheet* login = window->loginSheet();
    QLineEdit* email = login->emailEdit();
    QCOMPARE(email->text(), QStringLiteral("demo@example.com"));

    // The user answers the boxes over the login page by the keys, the box
    // about the data file first, which lies on top; what is typed meanwhile
    // goes to the box seen on top, never into the page's fields behind it,
    // and each box is answered by one Return.
    QWindow* main = window->outerWidget()->windowHandle();
    const auto typeAndAnswer = [main] {
        for (const char key : {'t', 'y', 'p', 'e', 'd'})
            QTest::keyClick(main, key);
        QTest::keyClick(main, Qt::Key_Return);
    };
    const auto fieldsAsLeft = [&] {
        return email->text() == QLatin1String("demo@example.com") && login->passwordEdit()->text().isEmpty();
    };
    QVERIFY(shownProblemBox());
    typeAndAnswer();
    QVERIFY(fieldsAsLeft());
    QTRY_VERIFY(!shownProblemBox());
    QVERIFY(shownBoxWith(message));
    typeAndAnswer();
    QVERIFY2(fieldsAsLeft(), qPrintable(email->text() + " / " + login->passwordEdit()->text()));
    QTRY_VERIFY(!shownBoxWith(message));
}

// An account signed in with an earlier version, which kept no address
// beside the settings: the first start of this version with a sound file
// keeps it, so that when the file is found damaged later (here at the next
// start) the login page still offers the address.
void TestStartup::theAddressOfAnEarlierVersionsSignInOutlivesADamagedFile()
{
    InProcessRun run;
    QVERIFY(run.prepare());
    const QString uid = VokTest::DataFixture::defaultUid();
    makeUserFile(uid, QStringLiteral("someone@example.org"));
    AppPref* pref = AppPref::instance();
    const QString file = VokDatabase::instance()->currentUserFile();
    VokDatabase::instance()->close();
    // As an earlier version left the settings.
    pref->remove(uid + QStringLiteral("/email"));
    QVERIFY(pref->value(uid + QStringLiteral("/email")).toString().isEmpty());
    // Nothing answers on port 1: the program goes to its login page.
    pref->setServerDomain(QStringLiteral("http://127.0.0.1:1/"));
    pref->setAutoLogin(false);

    startDatabaseAgain(run.startup());
    VokDatabase::instance()->close();
    QVERIFY(VokTest::writeFile(file, "not a database"));
    startDatabaseAgain(run.startup());
    MainWindow* window = run.startup()->createMainWindow();
    run.startup()->handOverToLogin();
    QTRY_VERIFY(shownProblemBox());
    QVERIFY(window->loginSheet()->isVisible());
    QCOMPARE(window->loginSheet()->emailEdit()->text(), QStringLiteral("someone@example.org"));
    shownProblemBox()->close();
}

void TestStartup::onlyTheProgramsTempFolderIsRemoved_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("removed");
    const QString temp = QDir::tempPath();
    const QString outside = VokTest::homeDir() + "/outside";
    QTest::newRow("own folder") << temp + "/Own-1/run-1" << true;
    QTest::newRow("own folder holding a link out") << temp + "/Own-2/run-1" << true;
    QTest::newRow("empty path") << QString() << false;
    QTest::newRow("the temporary folder itself") << temp << false;
    QTest::newRow("the shared folder around the copies'") << temp + "/Own-1" << false;
    QTest::newRow("a folder outside") << outside << false;
    QTest::newRow("climbing out") << temp + "/Own-3/run-1/../../../outside" << false;
    QTest::newRow("a deeper folder") << temp + "/Own-4/run-1/deeper" << false;
    QTest::newRow("a link to a folder outside") << temp + "/Own-1/Link-1" << false;
    QTest::newRow("the spool in the runtime folder") << Vok::privateRuntimeDir() + "/Own-5/run-1" << true;
    QTest::newRow("the runtime folder itself") << Vok::privateRuntimeDir() << false;
}

void TestStartup::onlyTheProgramsTempFolderIsRemoved()
{
    QFETCH(QString, path);
    QFETCH(bool, removed);
    const QString temp = QDir::tempPath();
    const QString outside = VokTest::homeDir() + "/outside";
    QDir().mkpath(outside + "/inner");
    QFile keep(outside + "/inner/keep.txt");
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.close();
    for (const char* name : {"/Own-1/run-1/sub", "/Own-2/run-1", "/Own-3/run-1", "/Own-4/run-1/deeper"})
        QDir().mkpath(temp + name);
    QDir().mkpath(Vok::privateRuntimeDir() + "/Own-5/run-1/sub");
    QFile::link(outside, temp + "/Own-2/run-1/out");
    QFile::link(outside, temp + "/Own-1/Link-1");

    QCOMPARE(VokStartup::removeProgramTempDir(path), removed);
    if (!path.isEmpty())
        QCOMPARE(QFileInfo::exists(path), !removed);
    QVERIFY2(QFile::exists(outside + "/inner/keep.txt"), "a file outside the program's folder was deleted");
    QVERIFY(QFileInfo(temp).isDir());
    // The shared folder goes with its last copy's folder, and stays while
    // something else is left in it.
    if (removed)
        QCOMPARE(QFileInfo::exists(QFileInfo(path).path()), path.contains("/Own-1/"));

    for (const char* name : {"/Own-1", "/Own-2", "/Own-3", "/Own-4"})
        QDir(temp + name).removeRecursively();
    QDir(Vok::privateRuntimeDir() + "/Own-5").removeRecursively();
}

// Two copies of the program can run side by side from two homes of one
// account, sharing the temporary folder: one copy's exit takes its own
// files, never a download the other copy still has in flight.
void TestStartup::anotherCopysExitLeavesThisCopysFiles()
{
    ProgramRun run;
    const QString shared = run.tempDir() + "/Vok-" + QString::number(::getuid());
    const QString mine = shared + "/run-" + QString::number(QCoreApplication::applicationPid());
    QVERIFY(QDir().mkpath(mine));
    for (const QString& folder : {shared, mine})
        QVERIFY(
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(VokTest::writeFile(mine + "/pack_1.zip", "a download in flight"));

    QProcess* other = run.start();
    // Up to its login page: its socket shows before it hears SIGTERM, and a
    // signal in between would end it before it has an exit to run.
    QTRY_VERIFY_WITH_TIMEOUT(run.debugLog().contains("MainWindow::onLogin"), 30000);
    // The other copy's own spool, with something in it.
    const QString its = shared + "/run-" + QString::number(other->processId());
    QVERIFY(QDir().mkpath(its));
    QVERIFY(QFile::setPermissions(its, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(VokTest::writeFile(its + "/captcha.png", "its own file"));
    other->terminate();
    QVERIFY2(other->waitForFinished(30000), "the other copy did not quit on SIGTERM");
    QCOMPARE(other->exitCode(), 0);

    QVERIFY2(!QFileInfo::exists(its), "the other copy's own folder is still there");
    QVERIFY2(QFile::exists(mine + "/pack_1.zip"), "the other copy's exit took this copy's download");
}

// A killed copy never ran its exit: its folder goes with the next copy's
// exit, while the folder of a copy still running stays.
void TestStartup::theFolderOfACopyThatWasKilledGoesWithTheNextExit()
{
    QProcess ended;
    ended.start(QStringLiteral("true"), QStringList());
    QVERIFY(ended.waitForStarted(10000));
    const qint64 endedPid = ended.processId();
    QVERIFY(ended.waitForFinished(10000));
    const QString shared = QDir::tempPath() + "/Own-6";
    const QString mine = shared + "/run-" + QString::number(QCoreApplication::applicationPid());
    const QString killed = shared + "/run-" + QString::number(endedPid);
    // Process 1 always runs.
    const QString running = shared + "/run-1";
    for (const QString& folder : {mine, killed, running})
        QVERIFY(VokTest::writeFile(folder + "/pack_1.zip", "a download"));

    QVERIFY(VokStartup::removeProgramTempDir(mine));
    QVERIFY2(!QFileInfo::exists(killed), "the killed copy's folder is still there");
    QVERIFY2(QFile::exists(running + "/pack_1.zip"), "a running copy's folder was removed");
    QVERIFY(QFileInfo(shared).isDir());
    QDir(shared).removeRecursively();
}

void TestStartup::createIndexBuildsTheIndexAndEnds()
{
    ProgramRun run;
    const QString pack = run.programDir() + "/packs/pack_1.rdb";
    QFile::remove(pack);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture_pack");
        db.setDatabaseName(pack);
        QVERIFY(db.open());
        QVERIFY(VokTest::runSqlScript(db, VokTest::binDir() + "/schema/pack.sql"));
        QSqlQuery query(db);
        QVERIFY(query.exec("drop index if exists krecords_question"));
        QVERIFY(query.exec("insert into krecords (id, _id, question, answer) values (1, 'a', 'apple', 'x')"));
        db.close();
    }
    QSqlDatabase::removeDatabase("fixture_pack");
    QVERIFY(!hasIndex(pack, "krecords_question"));

    QProcess* process = run.start({"create_index"});
    QVERIFY2(process->waitForFinished(60000), "create_index did not end");
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    QVERIFY2(hasIndex(pack, "krecords_question"), qPrintable(process->readAllStandardError()));
    QVERIFY2(run.filesNamed(visitorFilePattern()).isEmpty(), "the index mode opened a user database");
    QVERIFY(run.lockIsFree());
}

void TestStartup::secondStartHandsOverItsMessageAndEnds()
{
    ProgramRun run;
    QProcess* first = run.start();
    QTRY_VERIFY_WITH_TIMEOUT(run.isListening(), 30000);

    QProcess* second = run.start({"--from-test"});
    QVERIFY2(second->waitForFinished(30000), "the second start did not end");
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);

    const QByteArray expected = "MainWindow::onMessageReceived vok---" + QFile::encodeName(run.programFile())
                                + ",--from-test";
    QTRY_VERIFY_WITH_TIMEOUT(run.debugLog().contains(expected), 10000);
    QCOMPARE(first->state(), QProcess::Running);

    first->terminate();
    QVERIFY(first->waitForFinished(30000));
    QCOMPARE(first->exitCode(), 0);
}

// Before it installs, the updater asks the running program to close through
// its single-instance channel: the program ends as its Exit ends it.
void TestStartup::theUpdaterClosesTheProgramBeforeItInstalls()
{
    ProgramRun run;
    QProcess* process = run.start();
    QTRY_VERIFY_WITH_TIMEOUT(run.isListening(), 30000);
    // The updater's side, in the program's private folder.
    const QByteArray ownRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run.runtimeDir()));
    {
        QtLocalPeer program(nullptr, QStringLiteral("vok"));
        QVERIFY(program.isClient());
        QVERIFY(program.sendMessage(VokUpdateHandOver::closeRequest(QStringLiteral("vok")), 5000));
    }
    qputenv("XDG_RUNTIME_DIR", ownRuntime);
    QVERIFY2(process->waitForFinished(30000), "the program did not close for the update");
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    QVERIFY(run.lockIsFree());
}

void TestStartup::cleanQuitLeavesNothingBehind()
{
    ProgramRun run;
    // Left by an earlier copy in the shared temporary folder: once no copy's
    // folder is left in it, the shared folder goes.
    const QString shared = run.tempDir() + "/Vok-" + QString::number(::getuid());
    QDir().mkpath(shared);
    // As the program makes it: for this user alone.
    QVERIFY(QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QDir().mkpath(run.homeDir() + "/keep");
    QFile keep(run.homeDir() + "/keep/keep.txt");
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.close();

    QProcess* process = run.start();
    QTRY_VERIFY_WITH_TIMEOUT(run.isListening(), 30000);
    // The program's own temporary folder, in use, with a link out of it: the
    // folder goes, what the link points to stays.
    const QString ownTemp = shared + "/run-" + QString::number(process->processId());
    QVERIFY(QDir().mkpath(ownTemp + "/skin/sub"));
    QVERIFY(QFile::setPermissions(ownTemp, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(QFile::link(run.homeDir() + "/keep", ownTemp + "/link"));
    // A first start waits on the login page, nobody signed in; its debug
    // lines are in the debug log, none on the terminal.
    QByteArray errors;
    QTRY_VERIFY_WITH_TIMEOUT(run.debugLog().contains("MainWindow::onLogin"), 30000);
    errors += process->readAllStandardError();
    QVERIFY2(!errors.contains("MainWindow::onLogin") && !errors.contains("enphonetic"), errors.constData());
    // The phonetic font is beside the program and loads.
    QVERIFY2(!run.debugLog().contains("enphonetic"), run.debugLog().constData());
    QVERIFY(run.filesNamed(visitorFilePattern()).isEmpty());
    QVERIFY(!run.lockIsFree());

    process->terminate();
    QVERIFY2(process->waitForFinished(30000), "the program did not quit on SIGTERM");
    errors += process->readAllStandardError();
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    QVERIFY2(!errors.contains("Destroyed while thread"), errors.constData());

    QVERIFY2(!QFileInfo::exists(ownTemp), "the program's temporary folder is still there");
    const QStringList left = QDir(run.tempDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
    QVERIFY(QFile::exists(run.homeDir() + "/keep/keep.txt"));
    QVERIFY2(run.lockIsFree(), "the single-instance lock is still held");
    QVERIFY2(!QFileInfo::exists(run.socketPath()), "the single-instance socket is still there");
    QVERIFY(!run.filesNamed("*.ini").isEmpty());
    // Settings, data and cache under one organisation name, the updater's.
    for (const char* place : {"config", "data", "cache"}) {
        const QStringList folders = run.foldersIn(QLatin1String(place));
        QVERIFY2(folders.isEmpty() || folders == QStringList{QStringLiteral("Quillon")},
                 qPrintable(QLatin1String(place) + ": " + folders.join(", ")));
    }
    QVERIFY(QFileInfo::exists(run.homeDir() + "/data/Quillon/vok"));
}

void TestStartup::aStopDuringTheStartEndsTheProgram_data()
{
    QTest::addColumn<QString>("stop");
    QTest::addColumn<int>("afterMs");
    QTest::newRow("SIGTERM as the secret service is asked") << "SIGTERM" << 0;
    QTest::newRow("SIGTERM a while into the wait") << "SIGTERM" << 1000;
    QTest::newRow("SIGHUP as the secret service is asked") << "SIGHUP" << 0;
    QTest::newRow("the updater's close request") << "update" << 0;
    QTest::newRow("the first-paint mark") << "mark" << 0;
}

// A signed-in start asks the desktop's secret service for the saved password
// and waits for it with events flowing, before the event loop runs. A stop
// asked for then (a logout or a shutdown, the updater, the benchmark's mark
// once the page has drawn) ends the program as it does later: not a program
// left running on its login page, or hidden, for ever.
void TestStartup::aStopDuringTheStartEndsTheProgram()
{
    QFETCH(QString, stop);
    QFETCH(int, afterMs);
    SilentSecretService secrets;
    if (!secrets.isRunning())
        QSKIP("no dbus-daemon to play a silent secret service");
    ProgramRun run;
    secrets.serve(run);
    run.signIn(VokTest::DataFixture::defaultUid());
    if (stop == "mark")
        run.setEnvironment(VokFirstPaint::MarkVariable, "1");
    QProcess* process = run.start();
    QTRY_VERIFY_WITH_TIMEOUT(secrets.wasAsked(), 30000);
    const qint64 pid = process->processId();
    // Later rows stop it further into the wait (the store gives the service
    // a few seconds); wherever the start is then, it must end.
    QTest::qWait(afterMs);
    if (stop == "SIGTERM" || stop == "SIGHUP") {
        ::kill(pid, stop == "SIGTERM" ? SIGTERM : SIGHUP);
    } else if (stop == "update") {
        const QByteArray ownRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run.runtimeDir()));
        QtLocalPeer program(nullptr, QStringLiteral("vok"));
        const bool sent = program.sendMessage(VokUpdateHandOver::closeRequest(QStringLiteral("vok")), 5000);
        qputenv("XDG_RUNTIME_DIR", ownRuntime);
        QVERIFY(sent);
    }
    QVERIFY2(process->waitForFinished(30000), "the program did not end");
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    if (stop == "mark")
        QVERIFY(process->readAllStandardOutput().contains(VokFirstPaint::MarkLine));
    // Through its exit: the single instance given up, its spool gone.
    QVERIFY(run.lockIsFree());
    QVERIFY(!QFileInfo::exists(run.socketPath()));
    const QStringList left = QDir(run.tempDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
}

void TestStartup::workSetGoingAtQuitIsWaitedForWithEventsFlowing()
{
    InProcessRun run;
    QVERIFY(run.prepare());
    LateWorker worker;
    int received = 0;
    connect(&worker, &LateWorker::handedOver, this, [&](int value) { received = value; },
            Qt::BlockingQueuedConnection);
    VokWorkerRegistry::instance()->addThread(&worker, [] {});
    // Listeners of the program's end that came after the start-up steps, as
    // the learn page does.
    connect(qApp, &QCoreApplication::aboutToQuit, &worker, [&] { worker.start(); });
    // A worker left blocked by a failing run is freed before it is destroyed.
    const auto drain = qScopeGuard([&] {
        while (worker.isRunning()) {
            QCoreApplication::processEvents();
            worker.wait(10);
        }
    });
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    qApp->exec();
    run.startup()->shutdown();
    QVERIFY2(worker.isFinished(), "the work handed over at the end was not waited for");
    QCOMPARE(received, 42);
}

// The whole check of a file sees its stop at its next page, but on a busy
// machine its weak share of a core may bring it there late: the exit does
// not wait for it beyond a short while (it only reads) and leaves it to the
// end of the process, which must then not tear down what it still holds.
// Before, the exit waited a minute and then for ever, the window gone.
void TestStartup::aCheckThatHasNotSeenItsStopIsNotWaitedFor()
{
    InProcessRun run;
    QVERIFY(run.prepare());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("small.rdb"));
    {
        QSqlDatabase small = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("small"));
        small.setDatabaseName(file);
        QVERIFY(small.open() && QSqlQuery(small).exec(QStringLiteral("create table t(a)")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("small"));
    // The worker is held in its report of a check until the exit is over.
    QSemaphore reporting;
    QSemaphore release;
    VokFileChecker* checker = VokFileChecker::instance();
    connect(
        checker, &VokFileChecker::checked, this,
        [&] {
            reporting.release();
            release.acquire();
        },
        Qt::DirectConnection);
    const auto free = qScopeGuard([&] {
        release.release();
        checker->wait(30000);
    });
    checker->check(file);
    QVERIFY(reporting.tryAcquire(1, 30000));

    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    qApp->exec();
    run.startup()->shutdown();
    QVERIFY(run.startup()->workersLeftRunning());
    QVERIFY2(VokFileChecker::hasInstance() && checker->isRunning(), "the running check's object was destroyed");
}

void TestStartup::aBusyReminderThreadEndsWithTheProgram()
{
    InProcessRun run;
    QVERIFY(run.prepare());
    VokReminderController::destroyInstance();
    std::atomic<int> started{0};
    VokReminderController* reminder = VokReminderController::instance();
    reminder->setWork(std::make_unique<SlowReminderWork>(started));
    reminder->start();
    for (int kbiid = 1; kbiid <= 5; ++kbiid)
        reminder->queueKbaseId(kbiid);
    reminder->addTask(VokReminderController::KbaseRankCountsBit);
    QTRY_VERIFY(started > 0);
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    qApp->exec();
    run.startup()->shutdown();
    qInstallMessageHandler(previous);
    // The running count ended, the rest were not started, and the thread is
    // gone before the database.
    QVERIFY(started < 5);
    QVERIFY2(g_warnings.filter("thread").isEmpty(), qPrintable(g_warnings.join('\n')));
}

void TestStartup::terminateOnTheLearnPageSavesAndAsksNothing_data()
{
    QTest::addColumn<bool>("fontDialogWaits");
    QTest::newRow("on the card") << false;
    QTest::newRow("the font dialog waiting over it") << true;
}

// SIGTERM (a logout, a shutdown) in the middle of a page on the learn page:
// the program ends without asking, and what was answered is in mems; also
// when a dialog waits for its answer over the page.
void TestStartup::terminateOnTheLearnPageSavesAndAsksNothing()
{
    QFETCH(bool, fontDialogWaits);
    InProcessRun run;
    QVERIFY(run.prepare());
    MainWindow* window = run.startup()->createMainWindow();
    run.startup()->handOverToLogin();
    // The visitor enters from the login page.
    window->loginSheet()->findChild<QPushButton*>("visitorsButton")->click();
    const QString uid = AppPref::visitorUserId();
    QCOMPARE(AppPref::instance()->currentUserId(), uid);
    VokTest::quietLearnSettings(uid);
    VokTest::setLearnPauses(0, 0, uid);
    LearnSheet* page = window->learnSheet();
    page->start(VokLearnController::LearnNew, VokTest::DataFixture::demoBookId(), 0, -100, 10, 0);
    window->showSheet(page);
    QVERIFY(page->currentCard());
    QStringList answered;
    for (int i = 0; i < 3; ++i) {
        answered << page->controller()->currentItem().ref_id;
        page->onLearnButtonClicked(page->actionByData(LearnSheet::Known));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isWaitingNext(), 10000);
    }
    QSignalSpy asked(page, &LearnSheet::exitNotify);
    bool bySignal = false;
    // The test's own listeners go with it: a later test's quit must not
    // reach them.
    QObject listeners;
    connect(qApp, &QCoreApplication::aboutToQuit, &listeners, [&] { bySignal = true; });
    // A bound for a hung run only: the signal is expected to end the loop.
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    bound.start(60000);
    FirstShown<VokFontDialog> shown([](VokFontDialog*) { QTimer::singleShot(0, [] { ::raise(SIGTERM); }); });
    if (fontDialogWaits)
        QTimer::singleShot(0, chooseFontAction(window), &QAction::trigger);
    else
        ::raise(SIGTERM);
    int code = -1;
    {
        VokTest::HangGuard guard(15000, "the program's end on the learn page");
        code = qApp->exec();
    }
    QCOMPARE(code, 0);
    QCOMPARE(shown.seen(), fontDialogWaits);
    QVERIFY(bySignal);
    QVERIFY2(VokTest::visibleWindows<VokLearnFinishingDialog>().isEmpty(), "the end of the session was asked");
    QCOMPARE(asked.count(), 0);
    const QString file = VokDatabase::instance()->currentUserFile();
    run.startup()->shutdown();
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "term_check");
    db.setDatabaseName(file);
    QVERIFY(db.open());
    for (const QString& ref : qAsConst(answered)) {
        QSqlQuery query(db);
        query.prepare("select level from mems where uid = ? and krid = ?");
        query.addBindValue(uid);
        query.addBindValue(ref);
        QVERIFY(query.exec());
        QVERIFY2(query.next() && query.value(0).toInt() > 0, qPrintable("not saved: " + ref));
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("term_check");
}

void TestStartup::aWaitingDialogEndsWithTheProgram_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("the window's close button") << "close";
    QTest::newRow("Exit in the window's menu") << "exit";
    QTest::newRow("SIGTERM") << "terminate";
    QTest::newRow("the updater's close request") << "updater";
}

// The font dialog waits for its answer (Settings, Font, Choose Font...) when
// the program is asked to end: the dialog ends as its Cancel would, and the
// program ends, its window's state saved as at every end.
void TestStartup::aWaitingDialogEndsWithTheProgram()
{
    QFETCH(QString, way);
    InProcessRun run;
    QVERIFY(run.prepare());
    MainWindow* window = run.startup()->createMainWindow();
    run.startup()->handOverToLogin();
    window->loginSheet()->findChild<QPushButton*>("visitorsButton")->click();
    QCOMPARE(AppPref::instance()->currentUserId(), AppPref::visitorUserId());
    AppPref* pref = AppPref::instance();
    const QString layoutKey = window->objectName() + "_layout";
    pref->remove(layoutKey);
    const QVariant family = pref->value(QStringLiteral("last_font_family"));

    QAction* choose = chooseFontAction(window);
    QVERIFY(choose);
    QPointer<VokFontDialog> dialog;
    // Once the dialog shows (and waits), the program is asked to end.
    FirstShown<VokFontDialog> shown([&](VokFontDialog* font) {
        dialog = font;
        QTimer::singleShot(0, window, [&] {
            if (way == QLatin1String("close"))
                window->helper()->titleBarWidget()->titleBar()->closeButton()->click();
            else if (way == QLatin1String("exit"))
                window->settingsMenu()->actions().last()->trigger();
            else if (way == QLatin1String("terminate"))
                ::raise(SIGTERM);
            else
                emit qobject_cast<QtSingleApplication*>(qApp)->messageCmd(
                    VokUpdateHandOver::closeRequest(pref->iniAppKey()));
        });
    });
    QTimer::singleShot(0, choose, &QAction::trigger);
    // A bound for a run whose dialog never shows.
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    bound.start(20000);
    int code = -1;
    {
        VokTest::HangGuard guard(15000, "the program's end while the font dialog waits");
        code = qApp->exec();
    }
    QVERIFY2(shown.seen(), "the font dialog did not show");
    QCOMPARE(code, 0);
    QVERIFY2(dialog.isNull() || !dialog->isVisible(), "the font dialog is still up");
    QCOMPARE(pref->value(QStringLiteral("last_font_family")), family);
    QVERIFY2(pref->value(layoutKey).isValid(), "the window's layout was not saved");
}

void TestStartup::webPagesDrawInTheRasterOnlyWindows()
{
    // The program keeps OpenGL out of its windows (it would load the GL stack
    // with the first one); the engine, loaded later, must draw its pages
    // without it.
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_ForceRasterWidgets));
    QVERIFY(!VokWebEngineLoader::isLoaded());
    // Nor does loading it say on stderr that it lacks a GL context to share.
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    VokWebEngine* engine = VokWebEngineLoader::engine();
    // The handler in place before the load is in place after it.
    qWarning("after the load");
    qInstallMessageHandler(previous);
    QVERIFY2(engine, qPrintable(VokWebEngineLoader::errorString()));
    QCOMPARE(g_warnings, QStringList({QStringLiteral("after the load")}));
    VokWebPagePolicy anyPage;
    QWidget window;
    window.resize(240, 160);
    VokWebView* view = engine->createView(&anyPage, &window);
    QCOMPARE(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
    view->widget()->resize(window.size());
    QSignalSpy loaded(view->widget(), SIGNAL(loadFinished(bool)));
    view->setHtml(QStringLiteral("<html><body style='margin:0;background:#ff8000'></body></html>"), QUrl());
    window.show();
    QVERIFY(loaded.wait(20000));
    QCOMPARE(loaded.first().first().toBool(), true);
    const QPoint centre(120, 80);
    QTRY_COMPARE_WITH_TIMEOUT(window.grab().toImage().pixelColor(centre), QColor(0xff, 0x80, 0x00), 10000);
}

int main(int argc, char** argv)
{
    // As the program's main() does first.
    VokDatabase::configureSqlite();
    VokTest::initEnvironment();
    // As the program does: ordinary lines are recorded too.
    VokLog::instance()->setLevel(2);
    VokStartup::setApplicationAttributes();
    // The engine chooses its own renderer here, not the test environment's.
    qunsetenv("QT_QUICK_BACKEND");
    QtSingleApplication app(QString(), argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestStartup tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_startup.moc"
