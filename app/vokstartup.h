#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class AppPref;
class MainWindow;
class VokKeychainStore;
class QtSingleApplication;
class VokSignalWatcher;

// The program from its start to its end. run() takes the steps in their
// order: settings, language, skins and translations, the single-instance
// decision, plug-ins, the database object, fonts and style, the command
// line, the main window and the hand-off to the login, the background work
// that waits for the first paint, the event loop, and the shutdown that
// leaves nothing behind. The steps are public so that tests can take them
// one at a time.
class VokStartup : public QObject
{
    Q_OBJECT
public:
    // What the command line asks for.
    enum class Mode {
        // No arguments: the user database is opened at once.
        Normal,
        // Other arguments: offline, the database left to VokDatabase::open().
        Deferred,
        // "create_index" alone: build the krecord index and end.
        CreateIndex,
    };

    static constexpr int MaxIndexAttempts = 5;
    static constexpr int DefaultWidth = 320;
    static constexpr int DefaultHeight = 520;
    // How long background work waits for a first paint that does not come.
    static constexpr int BackgroundWorkDelayMs = 10000;

    // What must be chosen before the application object exists: high-DPI
    // scaling, widgets without OpenGL, the web engine's sandbox for root.
    static void setApplicationAttributes();

    explicit VokStartup(QtSingleApplication* app);
    ~VokStartup() override;

    // The whole program; returns the process exit code.
    int run();

    // False when another instance runs: it was handed this start's message.
    bool prepareApplication();
    void addPluginPath();
    void createDatabase();
    void setFontsAndStyle();
    Mode handleArguments();
    void createIndex();
    MainWindow* createMainWindow();
    // Prints the first-paint mark once the home page has painted, then ends
    // the program (the start-up benchmark asks for it).
    void markFirstPaint();
    void handOverToLogin();
    // Starts what the first page does not need once it has drawn.
    void startBackgroundWork();
    void shutdown();
    // A worker had not ended when shutdown() gave up waiting for it: the
    // process must end at once, without the teardown of what it may still
    // touch (shutdown() tore nothing down).
    bool workersLeftRunning() const { return m_workersLeftRunning; }

    MainWindow* mainWindow() const { return m_window.get(); }

    static Mode modeFor(const QStringList& arguments);
    static QString languageFor(bool japaneseEdition);
    // Calls attempt until it succeeds, at most maxAttempts times.
    static bool retry(const std::function<bool()>& attempt, int maxAttempts);
    // Deletes this copy's temporary folder with its contents, but only a
    // real folder of this user two levels inside the system temporary folder
    // (or inside the private runtime folder, where the spool moves when
    // another user held its place): never those folders themselves, a path
    // outside them, or what a symbolic link points to. The shared folder
    // around it goes only when no other copy's folder is left in it.
    static bool removeProgramTempDir(const QString& path);
    // Removes from the shared folder the folders ("run-<pid>") of copies
    // that ended without their exit: this user's, no process of that number
    // running.
    static void removeFoldersOfEndedCopies(const QString& shared);

private slots:
    void onQuitRequested();
    void startDeferredWork();

private:
    // The event loop, with a stop asked for during the start carried into it.
    int runEventLoop();
    // The end of shutdown() when a worker is still running.
    void leaveToTheProcessEnd();

    QtSingleApplication* m_app = nullptr;
    AppPref* m_pref = nullptr;
    // The desktop's secret service, where saved passwords go.
    std::unique_ptr<VokKeychainStore> m_secrets;
    bool m_runsInstance = false;
    // A stop (a signal, the session's end, the first-paint mark) was asked
    // for: one that comes before the event loop runs is carried into it.
    bool m_stopAsked = false;
    // The quit has begun (aboutToQuit).
    bool m_ending = false;
    bool m_workersLeftRunning = false;
    // The exit code of the program's own run (run()): its teardown is bounded
    // by VokExitWatchdog.
    std::optional<int> m_guardedExitCode;
    std::unique_ptr<MainWindow> m_window;
    QPointer<VokSignalWatcher> m_signals;
};
