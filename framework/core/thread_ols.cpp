#include "thread_ols.h"

#include <QDeadlineTimer>
#include <QList>

#include "olslibrary.h"

namespace {
QMutex g_requestQueueMutex;
QList<std::shared_ptr<OlsRequest>> g_requestQueue;
QMutex g_workerMutex;
Thread_OLS* g_worker = nullptr;
} // namespace

Thread_OLS::~Thread_OLS() = default;

int Thread_OLS::requestUpdateInfo(const std::string& appKey, const std::string& appVersion, VokUpdateInfo* info,
                                  int timeoutMs)
{
    return requestUpdateInfo(nullptr, appKey, appVersion, "ch", info, timeoutMs);
}

int Thread_OLS::requestUpdateInfo(std::shared_ptr<OlsLibrary> library, const std::string& appKey,
                                  const std::string& appVersion, const std::string& language, VokUpdateInfo* info,
                                  int timeoutMs)
{
    {
        QMutexLocker workerLock(&g_workerMutex);
        if (!g_worker) {
            g_worker = new Thread_OLS;
            g_worker->start(QThread::InheritPriority);
        }
    }

    auto request = std::make_shared<OlsRequest>();
    request->appKey = appKey;
    request->appVersion = appVersion;
    request->language = language;
    request->library = std::move(library);

    // The caller holds the request's mutex from before it is queued until it
    // waits, so the worker's wake-up cannot come first.
    QMutexLocker requestLock(&request->mutex);
    {
        QMutexLocker queueLock(&g_requestQueueMutex);
        g_requestQueue.append(request);
    }
    QDeadlineTimer deadline(timeoutMs);
    while (!request->done) {
        if (!request->finished.wait(&request->mutex, deadline))
            break;
    }
    if (!request->done) {
        QMutexLocker queueLock(&g_requestQueueMutex);
        g_requestQueue.removeOne(request);
        return -1;
    }
    if (info)
        *info = request->info;
    return request->result;
}

void Thread_OLS::stopWorker()
{
    QMutexLocker workerLock(&g_workerMutex);
    if (!g_worker)
        return;
    g_worker->stopRequested = true;
    // A library call that hangs must not hang the program's exit: after a
    // bounded wait the worker is left to the process's end (never deleted
    // while it runs).
    if (g_worker->wait(3000))
        delete g_worker;
    g_worker = nullptr;
}

std::shared_ptr<OlsRequest> Thread_OLS::takeRequest()
{
    QMutexLocker queueLock(&g_requestQueueMutex);
    if (g_requestQueue.isEmpty())
        return nullptr;
    return g_requestQueue.takeFirst();
}

bool Thread_OLS::idleWait()
{
    // Polls for new requests: at most 50 ms pass before one is seen.
    for (int i = 0; i < 40; ++i) {
        msleep(50);
        if (stopRequested)
            return false;
        QMutexLocker queueLock(&g_requestQueueMutex);
        if (!g_requestQueue.isEmpty())
            return true;
    }
    return true;
}

void Thread_OLS::run()
{
    while (!stopRequested) {
        std::shared_ptr<OlsRequest> request = takeRequest();
        if (stopRequested)
            return;
        if (!request) {
            if (!idleWait())
                return;
            continue;
        }
        VokUpdateInfo info;
        OlsLibrary* library = request->library ? request->library.get() : OlsLibrary::instance();
        const int result = library->getUpdateInfo(request->appKey, request->appVersion, request->language, &info);
        {
            QMutexLocker requestLock(&request->mutex);
            request->info = info;
            request->result = result;
            request->done = true;
            request->finished.wakeAll();
        }
        msleep(100);
    }
}
