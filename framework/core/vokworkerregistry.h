#pragma once

#include <functional>

#include <QDeadlineTimer>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QVector>

#include "vokexitlimits.h"
#include "voksingleton.h"

// The worker threads that must end before the program tears down what they
// use (the databases above all). A subsystem that starts a long-lived thread
// registers it here with the call that asks it to stop; the program stops
// them all once its event loop has ended, before it destroys the database
// object, so no thread is still writing and no running QThread is destroyed
// at exit.
//
// The exit waits for all of them together at most VokExit::WorkersLimitMs,
// and leaves a worker that hangs to the process's end.
class VokWorkerRegistry : public QObject, public VokSingleton<VokWorkerRegistry>
{
    Q_OBJECT
    friend class VokSingleton<VokWorkerRegistry>;

public:
    // A thread and the call that asks it to end (raise its quit flag, wake
    // its wait condition); the registry then waits for the thread, at most
    // waitLimitMs when one is given (a worker that only reads, whose end
    // the exit need not wait for): what is left of stopAll()'s limit when
    // shorter. The call runs on the GUI thread. A thread object that is
    // destroyed first is skipped. Safe from any thread.
    void addThread(QThread* thread, std::function<void()> requestStop, int waitLimitMs = -1);
    // A worker whose threads are private to it: requestStop asks it to end,
    // isRunning tells whether any of its threads still runs; waited for as a
    // thread is. Both are called on the GUI thread.
    void addWorker(std::function<void()> requestStop, std::function<bool()> isRunning);
    // A worker that stops and waits for itself, within a bound of its own
    // (the online-service worker).
    void addStopper(std::function<void()> stopAndWait);

    // Asks every registered worker to stop, the last registered first, and
    // waits for each while events keep flowing, so that a worker which hands
    // its results to the GUI thread can finish: at most timeoutMs for all
    // of them together. A worker registered meanwhile (started while events
    // flowed) is stopped and waited for as well. Every entry is dropped.
    // False when a worker was still running when its time was up; its
    // objects, and what it uses, must then outlive the process's end.
    bool stopAll(int timeoutMs = VokExit::WorkersLimitMs);
    int count() const;

private:
    VokWorkerRegistry() = default;

    struct Entry
    {
        QPointer<QThread> thread;
        bool hasThread = false;
        std::function<void()> stop;
        std::function<bool()> running;
        int waitLimitMs = -1;
    };
    // Stops and waits for entries, newest first, within deadline.
    static bool stopEntries(QVector<Entry>& entries, const QDeadlineTimer& deadline);
    static bool isRunning(const Entry& entry);
    static bool waitFor(const Entry& entry, int timeoutMs);

    mutable QMutex m_mutex;
    QVector<Entry> m_entries;
};
