#include "vokstartup.h"

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <unistd.h>

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QTimer>

#include "apppref.h"
#include "downloader.h"
#include "mainsheet.h"
#include "mainwindow.h"
#include "mediaobjectmanager.h"
#include "networkaccessmanager.h"
#include "programhosts.h"
#include "qtsingleapplication.h"
#include "speaker.h"
#include "syncwiring.h"
#include "thread_ols.h"
#include "tovmainwindow.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "vokdatabase.h"
#include "vokdatasynccontroller.h"
#include "vokdownloadqueue.h"
#include "vokexitwatchdog.h"
#include "vokfilechecker.h"
#include "vokfirstpaint.h"
#include "vokfontfallback.h"
#include "vokkeychainstore.h"
#include "voklog.h"
#include "vokmemsave.h"
#include "vokpackdatabases.h"
#include "vokpackindexer.h"
#include "vokremindercontroller.h"
#include "voksessioncontroller.h"
#include "voksheetmanager.h"
#include "voksignalwatcher.h"
#include "vokskinfilecache.h"
#include "vokutils.h"
#include "vokwidgetutils.h"
#include "vokworkerregistry.h"

void VokStartup::setApplicationAttributes()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // No OpenGL in the widgets: a top-level window that may take GL children
    // loads the system's GL stack when it is first shown, which costs more
    // than the rest of the start. The web engine, loaded when a page first
    // shows (VokWebEngineLoader), draws its pages with Qt Quick's software
    // renderer instead. No Qt::AA_ShareOpenGLContexts for the same reason.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    // The web engine's sandbox refuses to start for root (a container or a
    // live system): without this the web pages would stay empty.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

VokStartup::VokStartup(QtSingleApplication* app)
    : m_app(app)
{
}

VokStartup::~VokStartup() = default;

int VokStartup::run()
{
    if (!prepareApplication())
        return 0;
    addPluginPath();
    createDatabase();
    setFontsAndStyle();
    if (handleArguments() == Mode::CreateIndex) {
        createIndex();
        shutdown();
        return 0;
    }
    createMainWindow();
    if (qEnvironmentVariableIsSet(VokFirstPaint::MarkVariable))
        markFirstPaint();
    handOverToLogin();
    startBackgroundWork();
    const int code = runEventLoop();
    m_guardedExitCode = code;
    shutdown();
    return code;
}

int VokStartup::runEventLoop()
{
    // Qt forgets a quit that came before its event loop runs: a stop asked
    // for while the start waited with events flowing (for the secret
    // service) ended only that wait, and the program stayed on for ever,
    // its window closed when the stop closed it (a signal, the updater's
    // close request). Asked again from the loop, it ends the program the
    // way a later stop does: the pages save at aboutToQuit, shutdown() does
    // the rest.
    if (m_stopAsked || m_window->isQuitting())
        QMetaObject::invokeMethod(m_app, &QCoreApplication::quit, Qt::QueuedConnection);
    return m_app->exec();
}

bool VokStartup::prepareApplication()
{
    // Skin style sheets name their pictures relative to the program's folder.
    QDir::setCurrent(Vok::applicationDir());
    m_pref = AppPref::instance();
    m_app->setSettings(m_pref);
    installProgramHosts();
    // Saved passwords go to the desktop's secret service when it has one;
    // test runs keep away from the keyring of whoever runs them.
    if (qEnvironmentVariableIsEmpty("VOK_NO_SECRET_SERVICE")) {
        m_secrets = std::make_unique<VokKeychainStore>(QStringLiteral("vok-") + m_pref->iniAppKey());
        VokSecretStore::install(m_secrets.get());
    }

    const QString language = languageFor(m_pref->isJapaneseEdition());
    m_pref->setLanguage(language);
    TovSkinItemModel::instance()->loadSkins(TovSkin::skinDir());
    m_app->installTranslators(TovSkin::langDir(), language);

    if (m_app->notifyRunningInstance(QString()))
        return false;
    m_runsInstance = true;

    // Worker threads end before anything they use is torn down. The mems
    // writer keeps its thread for the program's life: asked to stop, it
    // writes its queue and ends. They are stopped by shutdown(), once the event loop has ended: by then
    // every listener of aboutToQuit has run, the learn page handing its last
    // page to the writer among them, and that page is waited for too.
    VokWorkerRegistry* workers = VokWorkerRegistry::instance();
    workers->addStopper(&Thread_OLS::stopWorker);
    workers->addWorker([] { VokMemSave::instance()->stop(); }, [] { return VokMemSave::instance()->hasThread(); });
    // The background reads end as the quit begins, while the pages save:
    // a check takes the time it still needs only now and then on a busy
    // machine.
    connect(m_app, &QCoreApplication::aboutToQuit, this, [this] {
        m_ending = true;
        VokFileChecker::ifExists([](VokFileChecker* checker) { checker->requestStop(); });
        VokPackIndexer::ifExists([](VokPackIndexer* indexer) { indexer->requestStop(); });
    });
    m_signals = new VokSignalWatcher(this);
    connect(m_signals, &VokSignalWatcher::quitRequested, this, &VokStartup::onQuitRequested);
    // The desktop session ending is such an end too.
    connect(m_app, &QGuiApplication::commitDataRequest, this, &VokStartup::onQuitRequested);
    return true;
}

void VokStartup::addPluginPath()
{
    QDir plugins(m_pref->rootDir());
    plugins.cd(QStringLiteral("plugins"));
    QCoreApplication::addLibraryPath(plugins.path());
}

void VokStartup::createDatabase()
{
    VokDatabase* database = VokDatabase::instance();
    // Answers a run before this one kept but did not write (it was killed,
    // or the power went) are written when their user's file is opened.
    connect(database, &VokDatabase::userFileOpened, VokMemSave::instance(), &VokMemSave::recover);
    // A user's file found damaged was kept aside: what it held and the
    // server does not have yet (answers kept, not yet synced) comes into the
    // new file in its place.
    connect(database, &VokDatabase::fileRenewed, VokMemSave::instance(), [](const QString& name, const QString& kept) {
        if (name.isEmpty())
            VokMemSave::instance()->takeKeptCopy(AppPref::instance()->currentUserId(), kept);
    });
}

void VokStartup::setFontsAndStyle()
{
    VokFontFallback::setApplicationFont();
    if (QFontDatabase::addApplicationFont(m_pref->rootDir() + "/font/enphonetic.ttf") == -1)
        qDebug("load font enphonetic failed.");
    m_app->setStyleSheet(QStringLiteral("QRadioButton { font-weight: normal;}"));
}

VokStartup::Mode VokStartup::modeFor(const QStringList& arguments)
{
    if (arguments.size() <= 1)
        return Mode::Normal;
    if (arguments.size() == 2 && arguments.at(1) == QLatin1String("create_index"))
        return Mode::CreateIndex;
    return Mode::Deferred;
}

QString VokStartup::languageFor(bool japaneseEdition)
{
    return japaneseEdition ? QStringLiteral("ja") : QStringLiteral("zh");
}

VokStartup::Mode VokStartup::handleArguments()
{
    const Mode mode = modeFor(m_app->arguments());
    if (mode == Mode::Normal) {
        VokDatabase::instance()->open();
        return mode;
    }
    m_pref->setOnlineMode(false);
    return mode;
}

bool VokStartup::retry(const std::function<bool()>& attempt, int maxAttempts)
{
    for (int i = 0; i < maxAttempts; ++i) {
        if (attempt())
            return true;
    }
    return false;
}

void VokStartup::createIndex()
{
    // The exit code stays 0 either way: the installer that asks for the
    // index goes on without it.
    if (!retry([] { return VokDatabase::instance()->createKrecordsIndex(); }, MaxIndexAttempts))
        VokLog::error(QStringLiteral("VokStartup::createIndex the index krecords_question could not be made."));
}

MainWindow* VokStartup::createMainWindow()
{
    const bool autoLogin = m_pref->value(QStringLiteral("logout")).toInt() == 0;
    // Asked before the window is built: when the login page will come at
    // once, the home page's panels wait under it instead of being laid out,
    // and the style rules of the other pages wait with them.
    const bool loginFirst = VokSessionController::asksForLogin();
    TovSkin::holdLaterRules(loginFirst);
    // Before the window's widgets exist, so each is polished once, with the
    // skin's style sheet, when it is first shown.
    TovMainWindow::applyStartSkin();
    m_window.reset(new MainWindow(autoLogin, nullptr, loginFirst));
    m_app->setMainWindow(m_window.get());
    QWidget* outer = m_window->outerWidget();
    const bool saved =
        m_pref->value(QStringLiteral("mw_geometry")).isValid() && m_pref->value(QStringLiteral("mw_state")).isValid();
    if (!saved)
        outer->resize(DefaultWidth, DefaultHeight);
    // A size saved on a larger screen, or at a smaller scale, or the pages'
    // smallest size at a large scale, would leave the window's edges out of
    // reach.
    Vok::fitIntoScreen(outer);
    if (!saved)
        centerWidget(outer);
    m_window->showWindow(true);
    return m_window.get();
}

void VokStartup::markFirstPaint()
{
    auto* mark = new VokFirstPaint(m_window->mainSheet());
    connect(mark, &VokFirstPaint::painted, this, [this] {
        fprintf(stdout, "%s\n", VokFirstPaint::MarkLine);
        fflush(stdout);
        m_stopAsked = true;
        // Queued: the paint under way finishes first.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
}

void VokStartup::startBackgroundWork()
{
    // Installed packs made without some of the schema's indexes get them in
    // the background once the home page has drawn: begun earlier, the copies
    // and index builds take a core and memory from the first paint. A window
    // that never paints (started minimised) gets them after a while all the
    // same.
    auto* painted = new VokFirstPaint(m_window->mainSheet());
    connect(painted, &VokFirstPaint::painted, this, &VokStartup::startDeferredWork, Qt::QueuedConnection);
    QTimer::singleShot(BackgroundWorkDelayMs, this, &VokStartup::startDeferredWork);
}

void VokStartup::startDeferredWork()
{
    // A window that draws first as the program ends (told to end during
    // its start) starts nothing the exit would have to stop again.
    if (m_ending || m_stopAsked)
        return;
    VokPackIndexer::instance()->startOnce();
    // The open files are read whole once the window has drawn: at 1M items
    // that takes seconds, and tens of seconds from a cold disk.
    if (VokDatabase::hasInstance())
        VokDatabase::instance()->startWholeChecks();
}

void VokStartup::handOverToLogin()
{
    VokSessionController* account = VokSessionController::instance();
    connect(account, &VokSessionController::needManualLogin, m_window.get(), &MainWindow::onLogin);
    connectSyncController();
    account->autoLogin(false);
}

void VokStartup::onQuitRequested()
{
    // SIGTERM, SIGINT and SIGHUP come from a logout, a shutdown or the user
    // at a terminal: a question would wait for nobody while the session
    // manager follows with SIGKILL. What was answered is saved on the way
    // out (the pages save at aboutToQuit, shutdown() waits for the writer);
    // nothing asks. The Exit menu and the close button keep their question.
    m_stopAsked = true;
    // At once, not when the quit has reached the event loop: a start that
    // came meanwhile (the user starting the program again) would hand
    // itself to this ending instance and show nothing.
    m_app->stopTakingStarts();
    if (m_window)
        m_window->quitWithoutAsking();
    else
        QCoreApplication::quit();
}

void VokStartup::shutdown()
{
    if (!m_runsInstance)
        return;
    m_runsInstance = false;
    m_workersLeftRunning = !VokWorkerRegistry::instance()->stopAll();
    if (m_workersLeftRunning) {
        leaveToTheProcessEnd();
        return;
    }
    // What follows, the libraries' own ends after main() included, has its
    // own bound: the program's exit, not a test's teardown.
    if (m_guardedExitCode)
        VokExitWatchdog::arm(VokExit::TeardownLimitMs, *m_guardedExitCode);
    VokDataSyncController::destroyInstance();
    VokReminderController::destroyInstance();
    VokFileChecker::destroyInstance();
    QFontDatabase::removeAllApplicationFonts();
    removeProgramTempDir(m_pref->tempDir());
    VokMemSave::destroyInstance();
    VokPackDatabases::destroyInstance();
    VokDatabase::destroyInstance();

    // The main window goes last, then what only widgets used.
    m_window.reset();
    Speaker::destroyInstance();
    MediaObjectManager::destroyInstance();
    Downloader::destroyInstance();
    delete m_signals;
    VokSessionController::destroyInstance();
    // The sessions go before the manager their replies belong to.
    VokDownloadQueue::destroyInstance();
    NetworkAccessManager::destroyInstance();
    VokSkinFileCache::destroyInstance();
    VokSheetManager::destroyInstance();
    TovSkinItemModel::destroyInstance();
    VokWorkerRegistry::destroyInstance();
    // The settings object writes what the window saved when it goes.
    m_app->setSettings(nullptr);
    AppPref::destroyInstance();
    m_pref = nullptr;
    VokSecretStore::install(nullptr);
    m_secrets.reset();
    uninstallProgramHosts();
}

void VokStartup::leaveToTheProcessEnd()
{
    // A worker that did not end in its time (a check that only reads, or
    // one that hangs) may still use any object of the program: nothing is
    // torn down, and main() ends the process at once. Only what the user
    // would miss is done: the settings written, this copy's temporary
    // folder gone. A page the mems writer had not written yet is in the
    // journal of the user's file, and the next sign-in writes it.
    m_pref->sync();
    removeProgramTempDir(m_pref->tempDir());
}

bool VokStartup::removeProgramTempDir(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid())
        return false;
    const QString dir = info.canonicalFilePath();
    // This copy's folder lies in the program's shared folder, and that in the
    // temporary folder, or in the private runtime folder when another user
    // held its place there.
    const QString shared = QFileInfo(dir).absolutePath();
    const QString parent = QFileInfo(shared).absolutePath();
    const QString temp = QDir(QDir::tempPath()).canonicalPath();
    const QString runtime = QDir(Vok::privateRuntimeDir()).canonicalPath();
    if (dir.isEmpty() || shared == parent
        || ((temp.isEmpty() || parent != temp) && (runtime.isEmpty() || parent != runtime)))
        return false;
    if (!QDir(dir).removeRecursively())
        return false;
    removeFoldersOfEndedCopies(shared);
    // The shared folder goes with the last copy: rmdir leaves one that still
    // holds another copy's folder.
    QDir().rmdir(shared);
    return true;
}

void VokStartup::removeFoldersOfEndedCopies(const QString& shared)
{
    // A copy that ended without its exit (killed, a crash, a power cut) left
    // its folder behind; it goes once no process of its number runs. A number
    // taken again by another process keeps the folder, which costs nothing.
    const QFileInfoList entries =
        QDir(shared).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (!name.startsWith(QLatin1String("run-")) || entry.ownerId() != ::getuid())
            continue;
        bool ok = false;
        const int pid = name.midRef(4).toInt(&ok);
        if (!ok || pid <= 0 || pid == ::getpid())
            continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        QDir(entry.absoluteFilePath()).removeRecursively();
    }
}
