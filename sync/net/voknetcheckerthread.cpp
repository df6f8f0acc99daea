/*
 * Runs a loop that sleeps between rounds and tries a connection when the watched value asks for
 * one. Callers change the settings under m_mutex, and run() copies them under the same lock before
 * it probes. The watched atomic belongs to the caller and must stay valid while the loop can still
 * use it.
 */
#include "voknetcheckerthread.h"

#include <QTcpSocket>

#include "vokworkerregistry.h"

VokNetCheckerThread::~VokNetCheckerThread()
{
    // The thread must have ended before the mutex and the wait condition it uses are destroyed.
    stop();
}

QString VokNetCheckerThread::probeHost(const QUrl& server)
{
    return server.host();
}

quint16 VokNetCheckerThread::probePort(const QUrl& server)
{
    const int fallback = server.scheme() == QLatin1String("https") ? 443 : 80;
    return static_cast<quint16>(server.port(fallback));
}

void VokNetCheckerThread::watch(std::atomic<int>* state, int probeWhen, int reachedValue, const QUrl& server)
{
    {
        QMutexLocker lock(&m_mutex);
        m_state = state;
        m_probeWhen = probeWhen;
        m_reachedValue = reachedValue;
        m_server = server;
        m_stopping = false;
    }
    // A loop already running takes the new values on its next round.
    if (isRunning())
        return;
    start(QThread::InheritPriority);
    // The program stops it with its other workers once its loop has ended.
    VokWorkerRegistry::instance()->addThread(this, [this] { requestStop(); });
}

void VokNetCheckerThread::setIntervals(int intervalMs, int connectWaitMs)
{
    QMutexLocker lock(&m_mutex);
    m_intervalMs = intervalMs;
    m_connectWaitMs = connectWaitMs;
    // Ends the current wait, so the state is checked now and the new interval counts from there.
    m_wake.wakeAll();
}

void VokNetCheckerThread::requestStop()
{
    QMutexLocker lock(&m_mutex);
    m_stopping = true;
    m_wake.wakeAll();
}

void VokNetCheckerThread::stop()
{
    requestStop();
    wait();
}

bool VokNetCheckerThread::probe(const QUrl& server, int connectWaitMs)
{
    if (probeHost(server).isEmpty())
        return false;
    QTcpSocket socket;
    socket.connectToHost(probeHost(server), probePort(server));
    const bool connected = socket.waitForConnected(connectWaitMs);
    socket.abort();
    return connected;
}

void VokNetCheckerThread::run()
{
    QMutexLocker lock(&m_mutex);
    while (!m_stopping) {
        std::atomic<int>* state = m_state;
        const QUrl server = m_server;
        const int probeWhen = m_probeWhen;
        const int reached = m_reachedValue;
        const int connectWait = m_connectWaitMs;
        if (state && state->load() == probeWhen) {
            // Unlocked for the connection attempt, so that watch(), setIntervals() and
            // requestStop() need not wait for it.
            lock.unlock();
            const bool connected = probe(server, connectWait);
            int expected = probeWhen;
            const bool switched = connected && state->compare_exchange_strong(expected, reached);
            lock.relock();
            if (switched)
                emit serverReached();
        }
        // A stop asked for during the probe has already sent its wake-up; waiting now would sleep
        // a whole interval.
        if (!m_stopping)
            m_wake.wait(&m_mutex, static_cast<unsigned long>(m_intervalMs));
    }
}
