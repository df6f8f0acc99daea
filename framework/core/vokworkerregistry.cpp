#include "vokworkerregistry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>

namespace {
// Rounds of event processing while a thread ends.
constexpr int WaitSliceMs = 10;
} // namespace

void VokWorkerRegistry::addThread(QThread* thread, std::function<void()> requestStop, int waitLimitMs)
{
    if (!thread)
        return;
    QMutexLocker lock(&m_mutex);
    m_entries.append(Entry{QPointer<QThread>(thread), true, std::move(requestStop), {}, waitLimitMs});
}

void VokWorkerRegistry::addWorker(std::function<void()> requestStop, std::function<bool()> isRunning)
{
    if (!isRunning)
        return;
    QMutexLocker lock(&m_mutex);
    m_entries.append(Entry{QPointer<QThread>(), false, std::move(requestStop), std::move(isRunning), -1});
}

void VokWorkerRegistry::addStopper(std::function<void()> stopAndWait)
{
    if (!stopAndWait)
        return;
    QMutexLocker lock(&m_mutex);
    m_entries.append(Entry{QPointer<QThread>(), false, std::move(stopAndWait), {}, -1});
}

int VokWorkerRegistry::count() const
{
    QMutexLocker lock(&m_mutex);
    return m_entries.size();
}

bool VokWorkerRegistry::stopAll(int timeoutMs)
{
    // One limit for all: an exit that waited its whole limit for each of a
    // dozen workers would outlast the wait of a start meanwhile.
    const QDeadlineTimer deadline(timeoutMs);
    bool allEnded = true;
    // Events flow while workers are waited for, and one of them may start
    // another (a timer's background work): it is stopped as well, never left
    // to meet the teardown. Past the limit, once more for what came last.
    for (bool more = true; more;) {
        QVector<Entry> entries;
        {
            QMutexLocker lock(&m_mutex);
            entries.swap(m_entries);
        }
        more = !entries.isEmpty() && !deadline.hasExpired();
        allEnded = stopEntries(entries, deadline) && allEnded;
    }
    return allEnded;
}

bool VokWorkerRegistry::stopEntries(QVector<Entry>& entries, const QDeadlineTimer& deadline)
{
    bool allEnded = true;
    // Later workers may depend on earlier ones (a sync job on the writer), so
    // they go first.
    for (int i = entries.size() - 1; i >= 0; --i) {
        Entry& entry = entries[i];
        if (entry.hasThread && !entry.thread)
            continue;
        if (entry.stop)
            entry.stop();
        if (!entry.hasThread && !entry.running)
            continue;
        const int left = int(qMax<qint64>(0, deadline.remainingTime()));
        const int limitMs = entry.waitLimitMs >= 0 ? qMin(entry.waitLimitMs, left) : left;
        if (!waitFor(entry, limitMs)) {
            qWarning().noquote() << "VokWorkerRegistry::stopAll a worker did not end:"
                                 << (entry.thread ? entry.thread->objectName() : QStringLiteral("(private)"));
            allEnded = false;
        }
    }
    return allEnded;
}

bool VokWorkerRegistry::isRunning(const Entry& entry)
{
    if (entry.hasThread)
        return entry.thread && entry.thread->isRunning();
    return entry.running();
}

bool VokWorkerRegistry::waitFor(const Entry& entry, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (isRunning(entry)) {
        if (deadline.hasExpired())
            return false;
        // Only the GUI thread has results to receive; elsewhere a plain wait.
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            QCoreApplication::processEvents(QEventLoop::AllEvents, WaitSliceMs);
        if (entry.thread)
            entry.thread->wait(WaitSliceMs);
        else if (isRunning(entry))
            QThread::msleep(1);
    }
    return true;
}
