#pragma once

#include <QEventLoop>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QVector>
#include <QWaitCondition>
#include <QtTest>

#include "vokdatasync.h"
#include "voksession.h"

namespace VokTest {

// Steps a sync job the way the sync controller does: nextStep() on a
// thread of its own, then asleep until the job asks to be woken
// (syncDataReceived). The job's requests go to the thread the job lives on
// (the test's), so runToEnd() keeps the test's event loop turning while the
// job runs. A run ends with the job's outcome signal, or when a step asked
// for nothing and ended nothing (the job went quiet, as after an expired
// session).
//
// events() lists the job's signals in order: "started 7", "received 7",
// "finished 7", "failed 7", "error 5 <message>".
//
// With keepThread, one thread serves every run of the driver, as the sync
// controller's thread serves every sync of a session: the job's connections
// stay open from one run to the next instead of being opened again.
class SyncJobDriver : public QThread
{
public:
    explicit SyncJobDriver(VokDataSyncBase* job, bool keepThread = false)
        : m_job(job)
        , m_keepThread(keepThread)
    {
        const auto record = [this](const QString& event, bool wakes, bool ends) {
            QMutexLocker lock(&m_mutex);
            m_events << event;
            m_woken = m_woken || wakes || ends;
            m_ended = m_ended || ends;
            m_wake.wakeAll();
        };
        const auto type = [](int t) { return QString::number(t); };
        m_connections << QObject::connect(job, &VokDataSyncBase::syncStarted, job,
                         [=](int t) { record("started " + type(t), false, false); }, Qt::DirectConnection);
        m_connections << QObject::connect(job, &VokDataSyncBase::syncDataReceived, job,
                         [=](int t) { record("received " + type(t), true, false); }, Qt::DirectConnection);
        m_connections << QObject::connect(job, &VokDataSyncBase::syncFinished, job,
                         [=](int t) { record("finished " + type(t), false, true); }, Qt::DirectConnection);
        m_connections << QObject::connect(job, &VokDataSyncBase::syncFailed, job,
                         [=](int t) { record("failed " + type(t), false, true); }, Qt::DirectConnection);
        const auto requested = [this] {
            QMutexLocker lock(&m_mutex);
            m_requested = true;
        };
        m_connections << QObject::connect(job, &VokDataSyncBase::getUrl, job, requested, Qt::DirectConnection);
        m_connections << QObject::connect(job, &VokDataSyncBase::postUrl, job, requested, Qt::DirectConnection);
        m_connections << QObject::connect(job, &VokDataSyncBase::postBinaryDataUrl, job, requested, Qt::DirectConnection);
        if (auto* dataJob = qobject_cast<VokDataSync*>(job)) {
            m_connections << QObject::connect(dataJob, &VokDataSync::dataSyncError, job,
                             [this](int code, const QString& message) {
                                 QMutexLocker lock(&m_mutex);
                                 m_events << QStringLiteral("error %1 %2").arg(code).arg(message);
                             },
                             Qt::DirectConnection);
        }
    }
    // A job outlives its drivers: one run's driver goes, the next comes.
    ~SyncJobDriver() override
    {
        stopAndWait();
        for (const QMetaObject::Connection& connection : qAsConst(m_connections))
            QObject::disconnect(connection);
    }

    // One run from the job's current step; true when it ended with its
    // outcome signal within the time.
    bool runToEnd(int timeoutMs = 20000)
    {
        // The event loop turns as the program's does, woken by each event: a
        // wait that polls between sleeps would add a sleep to every hop a
        // request makes through this thread (the request, its body, the
        // reply), which is most of a short sync's time.
        QEventLoop loop;
        {
            QMutexLocker lock(&m_mutex);
            m_ended = false;
            m_stop = false;
            m_runDone = false;
            m_go = true;
            m_loop = &loop;
            m_wake.wakeAll();
        }
        if (!isRunning())
            start();
        QObject::connect(this, &QThread::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        if (!runDone())
            loop.exec();
        bool done = runDone();
        {
            QMutexLocker lock(&m_mutex);
            m_loop = nullptr;
        }
        if (!done)
            stopAndWait();
        else if (!m_keepThread)
            wait();
        QMutexLocker lock(&m_mutex);
        return done && m_ended;
    }

    QStringList events() const
    {
        QMutexLocker lock(&m_mutex);
        return m_events;
    }
    int count(const QString& prefix) const
    {
        int n = 0;
        for (const QString& event : events())
            n += event.startsWith(prefix) ? 1 : 0;
        return n;
    }
    void clearEvents()
    {
        QMutexLocker lock(&m_mutex);
        m_events.clear();
    }

protected:
    void run() override
    {
        for (;;) {
            {
                QMutexLocker lock(&m_mutex);
                while (!m_go && !m_stop)
                    m_wake.wait(&m_mutex);
                if (m_stop)
                    return;
                m_go = false;
            }
            runOnce();
            QMutexLocker lock(&m_mutex);
            m_runDone = true;
            if (m_loop)
                QMetaObject::invokeMethod(m_loop, "quit", Qt::QueuedConnection);
            if (!m_keepThread || m_stop)
                return;
        }
    }

private:
    // One run of the job, to its outcome or until it goes quiet.
    void runOnce()
    {
        for (;;) {
            {
                QMutexLocker lock(&m_mutex);
                m_woken = false;
                m_requested = false;
            }
            m_job->nextStep();
            QMutexLocker lock(&m_mutex);
            if (m_ended || m_stop || (!m_requested && !m_woken))
                return;
            while (!m_woken && !m_stop)
                m_wake.wait(&m_mutex);
            if (m_ended || m_stop)
                return;
        }
    }

    bool runDone() const
    {
        QMutexLocker lock(&m_mutex);
        return m_runDone;
    }

    void stopAndWait()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_stop = true;
            m_wake.wakeAll();
        }
        // The job's replies arrive on this (the test's) thread.
        if (!QTest::qWaitFor([this] { return isFinished() || !isRunning(); }, 20000))
            qWarning("SyncJobDriver: the job did not end within 20 s of its stop");
        wait();
    }

    VokDataSyncBase* m_job;
    const bool m_keepThread;
    QVector<QMetaObject::Connection> m_connections;
    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    QStringList m_events;
    bool m_woken = false;
    bool m_requested = false;
    bool m_ended = false;
    bool m_stop = false;
    // A run was asked for (start() alone makes one run of a driver that does
    // not keep its thread), and the thread's run is over.
    bool m_go = !m_keepThread;
    bool m_runDone = false;
    // The loop runToEnd() waits in.
    QEventLoop* m_loop = nullptr;
};

} // namespace VokTest
