#include "voknetworkwarmup.h"

#include <atomic>

#include <QNetworkAccessManager>
#include <QThread>

#include "vokworkerregistry.h"

namespace {
std::atomic<bool> g_started{false};
std::atomic<bool> g_done{false};
} // namespace

void VokNetworkWarmUp::start()
{
    if (g_started.exchange(true))
        return;
    QThread* thread = QThread::create([] {
        // Made and dropped on this thread: what stays is what Qt shares.
        {
            QNetworkAccessManager manager;
        }
        g_done = true;
    });
    thread->setObjectName(QStringLiteral("network warm-up"));
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Short: the program waits for it at its end rather than asking it to stop.
    VokWorkerRegistry::instance()->addThread(thread, [] {});
    thread->start(QThread::LowPriority);
}

bool VokNetworkWarmUp::isDone()
{
    return g_done;
}
