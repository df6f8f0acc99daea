#pragma once

#include <atomic>
#include <memory>
#include <string>

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include "vokupdateinfo.h"

class OlsLibrary;

// One queued request of the online-service worker. It is shared between the
// caller and the worker so that a caller that gave up waiting leaves nothing
// dangling behind.
struct OlsRequest
{
    int type = 2;
    std::string appKey;
    std::string language;
    std::string appVersion;
    // The binding the request runs on; none means the process-wide one.
    std::shared_ptr<OlsLibrary> library;
    VokUpdateInfo info;
    int result = -1;
    bool done = false;
    QMutex mutex;
    QWaitCondition finished;
};

// The worker thread that runs online-service requests one at a time, in the
// order they were queued.
class Thread_OLS : public QThread
{
    Q_OBJECT
public:
    ~Thread_OLS() override;

    // Runs an update-information request on the worker and waits for it, at
    // most timeoutMs; a request that does not finish in time gives -1. The
    // record is filled only when the request finished.
    static int requestUpdateInfo(const std::string& appKey, const std::string& appVersion, VokUpdateInfo* info,
                                 int timeoutMs = 30000);
    // The same on a binding of the caller's own (the updater initialises one
    // with its own service address) and in the caller's language.
    static int requestUpdateInfo(std::shared_ptr<OlsLibrary> library, const std::string& appKey,
                                 const std::string& appVersion, const std::string& language, VokUpdateInfo* info,
                                 int timeoutMs);

    // Stops the worker at program exit; waits for a running request.
    static void stopWorker();

protected:
    void run() override;

private:
    Thread_OLS() = default;
    std::shared_ptr<OlsRequest> takeRequest();
    bool idleWait();

    std::atomic<bool> stopRequested{false};
};
