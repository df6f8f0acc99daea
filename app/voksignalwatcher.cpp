/*
 * Carries a signal from its handler to the GUI thread as one byte over a socket pair:
 * handleSignal() writes the signal number to g_pipe[0], and the notifier on g_pipe[1] runs
 * onSignalPending(), which emits quitRequested().
 */
#include "voksignalwatcher.h"

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <QDebug>
#include <QSocketNotifier>

namespace {
// The handler may only write to a descriptor; the notifier reads the other
// end on the GUI thread.
int g_pipe[2] = {-1, -1};
constexpr int WatchedSignals[] = {SIGTERM, SIGINT, SIGHUP};
} // namespace

VokSignalWatcher::VokSignalWatcher(QObject* parent)
    : QObject(parent)
{
    // One watcher at a time owns the pair: a second finds g_pipe[0] set, keeps a null m_notifier,
    // and its destructor leaves the first one's handlers alone.
    if (g_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0) {
        qWarning("VokSignalWatcher::VokSignalWatcher no signal pipe.");
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &VokSignalWatcher::onSignalPending);

    struct sigaction action = {};
    action.sa_handler = &VokSignalWatcher::handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : WatchedSignals)
        sigaction(signalNumber, &action, nullptr);
}

VokSignalWatcher::~VokSignalWatcher()
{
    if (!m_notifier)
        return;
    // The default actions return before the descriptors close, so a later signal does not reach
    // the handler.
    for (int signalNumber : WatchedSignals)
        std::signal(signalNumber, SIG_DFL);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void VokSignalWatcher::handleSignal(int signalNumber)
{
    const char byte = static_cast<char>(signalNumber);
    if (g_pipe[0] >= 0)
        (void)::write(g_pipe[0], &byte, 1);
}

void VokSignalWatcher::onSignalPending()
{
    m_notifier->setEnabled(false);
    char byte = 0;
    // Takes one byte a call; another still waiting activates the notifier again.
    if (::read(g_pipe[1], &byte, 1) == 1)
        emit quitRequested(static_cast<int>(byte));
    m_notifier->setEnabled(true);
}
