/*
 * Gets the running program closed, then runs the package and reports one outcome. start() sends
 * the close request on a pool thread; when that ends, onCloseRequested() checks at intervals until
 * the single-instance lock is free, and runInstaller() then starts the package. The ending paths
 * meet in end(), which emits finished() once.
 */
#include "vokinstallerrun.h"

#include <QFutureWatcher>
#include <QProcess>
#include <QtConcurrent>

#include "qtlocalpeer.h"
#include "vokupdatehandover.h"

namespace {

constexpr int CloseCheckMs = 200;

// Runs off the GUI thread: the program answers the message from its own
// event loop, which may be this process's in a test.
bool askProgramToClose(const QString& appKey)
{
    QtLocalPeer peer(nullptr, appKey);
    if (!peer.isClient())
        return false;
    return peer.sendMessage(VokUpdateHandOver::closeRequest(appKey), 5000);
}

} // namespace

VokInstallerRun::VokInstallerRun(const QString& appKey, const QString& packagePath, QObject* parent)
    : QObject(parent)
    , m_appKey(appKey)
    , m_packagePath(packagePath)
{
    m_closeCheck.setInterval(CloseCheckMs);
    connect(&m_closeCheck, &QTimer::timeout, this, &VokInstallerRun::checkProgramClosed);
}

bool VokInstallerRun::isProgramRunning(const QString& appKey)
{
    // A probe that finds the lock free holds it only while it lives.
    QtLocalPeer probe(nullptr, appKey);
    return probe.isClient();
}

void VokInstallerRun::start()
{
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher] {
        // The request's result is not read: whether or not it was delivered, the lock check
        // decides what happens next.
        watcher->deleteLater();
        onCloseRequested();
    });
    watcher->setFuture(QtConcurrent::run(&askProgramToClose, m_appKey));
}

void VokInstallerRun::onCloseRequested()
{
    m_closeChecks = 0;
    checkProgramClosed();
    // The first check may already have started the installer; a timer started then would launch a
    // second one.
    if (!m_ended && !m_installer)
        m_closeCheck.start();
}

void VokInstallerRun::checkProgramClosed()
{
    if (!isProgramRunning(m_appKey)) {
        m_closeCheck.stop();
        runInstaller();
        return;
    }
    // Each check that finds the program running counts as 200 ms, the immediate first one
    // included, so the fifth stands for 1000 ms.
    if (++m_closeChecks * CloseCheckMs >= VokUpdateHandOver::CloseWaitMs) {
        m_closeCheck.stop();
        end(Outcome::ProgramStillRunning);
    }
}

void VokInstallerRun::runInstaller()
{
    m_installer = new QProcess(this);
    m_installer->setProgram(m_packagePath);
    connect(m_installer, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // QProcess emits no finished() after a failed start, so it is reported here; a crash is
        // reported through finished() below.
        if (error == QProcess::FailedToStart)
            end(Outcome::CannotStart);
    });
    connect(m_installer, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this](int code, QProcess::ExitStatus status) {
                end(status == QProcess::NormalExit && code == 0 ? Outcome::Installed : Outcome::Failed);
            });
    // An installer that never ends is given up.
    QTimer::singleShot(VokUpdateHandOver::InstallWaitMs, m_installer, [this] {
        if (m_installer->state() == QProcess::NotRunning)
            return;
        // The killed process still emits finished() later; m_ended keeps that from being reported
        // as a second outcome.
        m_installer->kill();
        end(Outcome::Failed);
    });
    m_installer->start();
}

void VokInstallerRun::end(Outcome outcome)
{
    if (m_ended)
        return;
    m_ended = true;
    emit finished(outcome);
}
