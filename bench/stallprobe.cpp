#include "stallprobe.h"

#include <cstdio>

#include <QMutex>
#include <QThread>

#include <sqlite3.h>

namespace {
QThread* g_thread = nullptr;
qint64 g_boundNs = 16000000;
QMutex g_mutex;
QString g_section;
QVector<StallProbe::Stall> g_stalls;

int onTrace(unsigned kind, void*, void* statement, void* nanoseconds)
{
    if (kind != SQLITE_TRACE_PROFILE || QThread::currentThread() != g_thread)
        return 0;
    const qint64 ns = *static_cast<sqlite3_int64*>(nanoseconds);
    if (ns < g_boundNs)
        return 0;
    StallProbe::Stall stall;
    stall.ms = ns / 1e6;
    stall.sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
    QMutexLocker lock(&g_mutex);
    stall.during = g_section;
    g_stalls << stall;
    return 0;
}

int onOpen(sqlite3* db, const char**, const void*)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, onTrace, nullptr);
    return SQLITE_OK;
}
} // namespace

void StallProbe::install(double boundMs)
{
    g_thread = QThread::currentThread();
    g_boundNs = qint64(boundMs * 1e6);
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(onOpen));
}

void StallProbe::setSection(const QString& name)
{
    QMutexLocker lock(&g_mutex);
    g_section = name;
}

QVector<StallProbe::Stall> StallProbe::take()
{
    QMutexLocker lock(&g_mutex);
    QVector<Stall> stalls;
    stalls.swap(g_stalls);
    return stalls;
}

void StallProbe::print(const QVector<Stall>& stalls)
{
    std::printf("stall probe: %d SQL statement(s) over %.0f ms on the GUI thread\n", int(stalls.size()),
                g_boundNs / 1e6);
    for (const Stall& stall : stalls)
        std::printf("  %8.1f ms during %s: %s\n", stall.ms, qPrintable(stall.during), qPrintable(stall.sql.left(300)));
}
