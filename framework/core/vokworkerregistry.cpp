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
    m_entries.append(Entry{QPointer<QThread>(thread), true, std::move(requestStop), waitLimitMs});
}

void VokWorkerRegistry::addStopper(std::function<void()> stopAndWait)
{
    if (!stopAndWait)
        return;
    QMutexLocker lock(&m_mutex);
    m_entries.append(Entry{QPointer<QThread>(), false, std::move(stopAndWait)});
}

int VokWorkerRegistry::count() const
{
    QMutexLocker lock(&m_mutex);
    return m_entries.size();
}

bool VokWorkerRegistry::stopAll(int timeoutMs)
{
    QVector<Entry> entries;
    {
        QMutexLocker lock(&m_mutex);
        entries.swap(m_entries);
    }
    bool allEnded = true;
    // Later workers may depend on earlier ones (a sync job on the writer), so
    // they go first.
    for (int i = entries.size() - 1; i >= 0; --i) {
        Entry& entry = entries[i];
        if (entry.hasThread && !entry.thread)
            continue;
        if (entry.stop)
            entry.stop();
        if (!entry.hasThread || !entry.thread)
            continue;
        const int limitMs = entry.waitLimitMs >= 0 ? qMin(entry.waitLimitMs, timeoutMs) : timeoutMs;
        if (!waitFor(entry.thread, limitMs)) {
            qWarning().noquote() << "VokWorkerRegistry::stopAll a worker thread did not end:"
                                 << entry.thread->objectName();
            allEnded = false;
        }
    }
    return allEnded;
}

bool VokWorkerRegistry::waitFor(QThread* thread, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QPointer<QThread> guard(thread);
    while (guard && guard->isRunning()) {
        if (deadline.hasExpired())
            return false;
        // Only the GUI thread has results to receive; elsewhere a plain wait.
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            QCoreApplication::processEvents(QEventLoop::AllEvents, WaitSliceMs);
        if (guard)
            guard->wait(WaitSliceMs);
    }
    return true;
}
