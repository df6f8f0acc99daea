#pragma once

#include <atomic>

#include <QMutex>
#include <QThread>
#include <QUrl>
#include <QWaitCondition>

#include "voksingleton.h"

// Probes the sync server while the account works on local data: every
// probe interval, when the watched login state says "local data", it tries
// a TCP connection to the server's host and port (from its URL, the
// scheme's port when none is given) and, once one is accepted, switches the
// state to "logged in". Runs until stop() or the program's end.
class VokNetCheckerThread : public QThread, public VokSingleton<VokNetCheckerThread>
{
    Q_OBJECT
    friend class VokSingleton<VokNetCheckerThread>;
public:
    static constexpr int DefaultIntervalMs = 60000;
    static constexpr int DefaultConnectWaitMs = 1000;

    // The state to watch, the value that asks for a probe and the value a
    // reached server sets; starts the thread unless it runs. The switch is
    // one compare-and-swap, so a state changed meanwhile stays as it is.
    void watch(std::atomic<int>* state, int probeWhen, int reachedValue, const QUrl& server);
    void setIntervals(int intervalMs, int connectWaitMs);
    // Asks the loop to end; stop() also waits for it.
    void requestStop();
    void stop();

    // Host and port a server URL is probed on.
    static QString probeHost(const QUrl& server);
    static quint16 probePort(const QUrl& server);

signals:
    // The probe reached the server and switched the state.
    void serverReached();

protected:
    void run() override;

private:
    VokNetCheckerThread() = default;
    ~VokNetCheckerThread() override;
    bool probe(const QUrl& server, int connectWaitMs);

    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_stopping = false;
    std::atomic<int>* m_state = nullptr;
    int m_probeWhen = 0;
    int m_reachedValue = 0;
    QUrl m_server;
    int m_intervalMs = DefaultIntervalMs;
    int m_connectWaitMs = DefaultConnectWaitMs;
};
