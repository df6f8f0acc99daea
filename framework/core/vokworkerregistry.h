#pragma once

#include <functional>

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QVector>

#include "voksingleton.h"

// The worker threads that must end before the program tears down what they
// use (the databases above all). A subsystem that starts a long-lived thread
// registers it here with the call that asks it to stop; the program stops
// them all once its event loop has ended, before it destroys the database
// object, so no thread is still writing and no running QThread is destroyed
// at exit.
class VokWorkerRegistry : public QObject, public VokSingleton<VokWorkerRegistry>
{
    Q_OBJECT
    friend class VokSingleton<VokWorkerRegistry>;
public:
    // How long stopAll() waits for one thread before it gives up on it.
    static constexpr int DefaultTimeoutMs = 60000;

    // A thread and the call that asks it to end (raise its quit flag, wake
    // its wait condition); the registry then waits for the thread, at most
    // waitLimitMs when one is given (a worker that only reads, whose end
    // the exit need not wait for): stopAll()'s own limit when shorter. The
    // call runs on the GUI thread. A thread object that is destroyed first
    // is skipped. Safe from any thread.
    void addThread(QThread* thread, std::function<void()> requestStop, int waitLimitMs = -1);
    // A worker that stops and waits for itself (its thread object is private
    // to it), for example the online-service worker.
    void addStopper(std::function<void()> stopAndWait);

    // Asks every registered worker to stop, the last registered first, and
    // waits for each thread while events keep flowing, so that a worker
    // which hands its results to the GUI thread can finish. Every entry is
    // dropped. False when a thread was still running after timeoutMs (or
    // its own limit); its object must then outlive the process's end.
    bool stopAll(int timeoutMs = DefaultTimeoutMs);
    int count() const;

private:
    VokWorkerRegistry() = default;

    struct Entry
    {
        QPointer<QThread> thread;
        bool hasThread = false;
        std::function<void()> stop;
        int waitLimitMs = -1;
    };
    static bool waitFor(QThread* thread, int timeoutMs);

    mutable QMutex m_mutex;
    QVector<Entry> m_entries;
};
