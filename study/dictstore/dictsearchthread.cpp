/*
 * Runs one dictionary look-up at a time on a worker thread and reports each by signal. request()
 * overwrites a single waiting slot, takeRequest() empties it, and run() loops between the two
 * until stop(). The mutex guards the slot and the stop flag, while m_cancel is atomic because the
 * query watch is handed its address for use during the look-up.
 */
#include "dictsearchthread.h"

#include <QDeadlineTimer>

#include "vokbooks.h"
#include "vokdict.h"
#include "vokpackconnection.h"
#include "vokquerywatch.h"

DictSearchThread::DictSearchThread(QObject* parent)
    : QThread(parent)
{
    // The results travel to a receiver in another thread through a queued connection, which can
    // only copy registered types.
    VokKrecord::registerMetaTypes();
    setObjectName(QStringLiteral("dictionary search"));
}

DictSearchThread::~DictSearchThread()
{
    stop();
    wait();
}

void DictSearchThread::request(int serial, const QString& text, int limit)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_stop)
            return;
        m_request = {serial, text, limit};
        m_pending = true;
        // Raised under the same lock in which takeRequest() lowers it. Otherwise the thread could
        // lower the flag just after a newer request had raised it, and the old look-up would run
        // on.
        m_cancel = true;
        m_wake.wakeOne();
    }
    if (!isRunning())
        start();
}

void DictSearchThread::cancel()
{
    QMutexLocker lock(&m_mutex);
    m_pending = false;
    m_cancel = true;
}

void DictSearchThread::stop()
{
    QMutexLocker lock(&m_mutex);
    m_stop = true;
    m_pending = false;
    m_cancel = true;
    m_wake.wakeOne();
}

bool DictSearchThread::takeRequest(Request& request)
{
    QMutexLocker lock(&m_mutex);
    // The condition is tested again after each wake-up, as a wait can end without cause and a
    // request may have come before the wait began.
    while (!m_pending && !m_stop)
        m_wake.wait(&m_mutex);
    if (m_stop)
        return false;
    request = m_request;
    m_pending = false;
    m_cancel = false;
    return true;
}

void DictSearchThread::run()
{
    Request request;
    while (takeRequest(request)) {
        QVector<VokKrecord> results;
        bool complete = true;
        {
            // The dictionary's pack is read through this thread's own pool
            // connection: the watch sits on that connection while the
            // look-up runs on it.
            VokDict* dict = VokDict::instance();
            VokPackConnection pack(VokBooks::instance()->bookById(dict->dictBookId()).usablePackId());
            // Declared after the connection, so it is destroyed first and never outlives the
            // database it watches.
            VokQueryWatch watch(pack.database(), &m_cancel, QDeadlineTimer(m_timeLimitMs.load()));
            m_searching = true;
            dict->search(request.text, results, request.limit);
            m_searching = false;
            complete = !watch.timedOut() && !watch.stopped();
        }
        emit searchFinished(request.serial, request.text, results, complete);
    }
}
