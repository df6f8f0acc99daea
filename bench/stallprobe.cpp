#include "stallprobe.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>

#include <QMutex>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

namespace {
QThread* g_thread = nullptr;
qint64 g_boundNs = 16000000;
QMutex g_mutex;
QString g_section;
QVector<StallProbe::Stall> g_stalls;
QVector<StallProbe::Span> g_spans;

// The span watch: the GUI thread's event loop turns with each tick of a 1 ms
// timer; a watch thread takes its stack (a signal the thread answers with
// its backtrace) once a span passes the bound and at each bound further on.
constexpr int MaxSamples = 8;
constexpr int MaxFrames = 64;
// The frames of a stack that are printed: the innermost ones whatever
// their library, then the program's own.
constexpr int InnerFrames = 4;
constexpr int ShownFrames = 7;
struct Sample
{
    void* frames[MaxFrames];
    int depth = 0;
};
Sample g_samples[MaxSamples];
std::atomic<int> g_sampleCount{0};
std::atomic<bool> g_armed{false};
std::atomic<qint64> g_lastTurnNs{0};
std::atomic<qint64> g_lastAskNs{0};
pthread_t g_native;
QTimer* g_heartbeat = nullptr;
// The GUI thread's statements since the loop last turned.
int g_spanStatements = 0;
qint64 g_spanSqlNs = 0;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int onTrace(unsigned kind, void*, void* statement, void* nanoseconds)
{
    if (kind != SQLITE_TRACE_PROFILE || QThread::currentThread() != g_thread)
        return 0;
    const qint64 ns = *static_cast<sqlite3_int64*>(nanoseconds);
    ++g_spanStatements;
    g_spanSqlNs += ns;
    // The bench's own statements (floors, set-up) run with no section set.
    if (ns < g_boundNs || !g_armed.load())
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

// On the GUI thread, between any two of its instructions: only the
// backtrace (warmed up at install) and atomics.
void onSample(int)
{
    const int slot = g_sampleCount.load();
    if (slot >= MaxSamples)
        return;
    g_samples[slot].depth = backtrace(g_samples[slot].frames, MaxFrames);
    g_sampleCount.store(slot + 1);
}

void watch()
{
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!g_armed.load())
            continue;
        const qint64 now = nowNs();
        if (now - g_lastTurnNs.load() > g_boundNs && now - g_lastAskNs.load() >= g_boundNs
            && g_sampleCount.load() < MaxSamples) {
            g_lastAskNs.store(now);
            pthread_kill(g_native, SIGPROF);
        }
    }
}

// A frame's function name without its arguments, and whether it is of the
// program's own code (not of the system's libraries); empty when unnamed.
QString frameName(void* address, bool* own)
{
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_fname || !info.dli_sname)
        return QString();
    const QByteArray file(info.dli_fname);
    *own = !file.startsWith("/lib") && !file.startsWith("/usr/");
    int status = 0;
    char* plain = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && plain ? plain : info.dli_sname);
    std::free(plain);
    name.replace(QLatin1String("(anonymous namespace)"), QLatin1String("{anon}"));
    const int arguments = name.indexOf(QLatin1Char('('));
    return arguments > 0 ? name.left(arguments) : name;
}

// The stack from the frame the signal interrupted: its innermost frames
// whatever their library (Qt, SQLite, the C library), then the program's.
QString stackOf(const Sample& sample)
{
    // The handler's own frame and the signal's return frame come first.
    const int first = 2;
    QStringList names;
    int own = 0;
    for (int i = first; i < sample.depth && own < ShownFrames; ++i) {
        bool isOwn = false;
        const QString name = frameName(sample.frames[i], &isOwn);
        if (name.isEmpty() || (!isOwn && i >= first + InnerFrames))
            continue;
        if (!names.isEmpty() && names.last() == name)
            continue;
        names << name;
        own += isOwn;
    }
    return names.join(QLatin1String(" < "));
}

// The loop turned: a span over the bound while armed is recorded.
void turn()
{
    const qint64 now = nowNs();
    const qint64 ns = now - g_lastTurnNs.exchange(now);
    const int samples = qMin(g_sampleCount.load(), MaxSamples);
    if (g_armed.load() && ns > g_boundNs) {
        StallProbe::Span span;
        span.ms = ns / 1e6;
        span.statements = g_spanStatements;
        span.sqlMs = g_spanSqlNs / 1e6;
        int waiting = 0;
        for (int i = 0; i < samples; ++i) {
            const QString stack = stackOf(g_samples[i]);
            waiting += stack.startsWith(QLatin1String("poll < g_main_context_iteration"))
                       || stack.startsWith(QLatin1String("poll < QEventDispatcherUNIX"));
            if (!stack.isEmpty() && !span.stacks.contains(stack))
                span.stacks << stack;
        }
        span.waiting = samples > 0 && waiting == samples;
        QMutexLocker lock(&g_mutex);
        span.during = g_section;
        g_spans << span;
    }
    g_sampleCount.store(0);
    g_spanStatements = 0;
    g_spanSqlNs = 0;
}
} // namespace

void StallProbe::install(double boundMs)
{
    g_thread = QThread::currentThread();
    g_native = pthread_self();
    g_boundNs = qint64(boundMs * 1e6);
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(onOpen));
    // The first backtrace loads what it needs; later ones, in the signal,
    // must not.
    void* warm[4];
    backtrace(warm, 4);
    struct sigaction action = {};
    action.sa_handler = onSample;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPROF, &action, nullptr);
    g_lastTurnNs.store(nowNs());
    std::thread(watch).detach();
}

void StallProbe::setSection(const QString& name)
{
    if (!g_heartbeat) {
        g_heartbeat = new QTimer;
        g_heartbeat->setTimerType(Qt::PreciseTimer);
        g_heartbeat->setInterval(1);
        QObject::connect(g_heartbeat, &QTimer::timeout, [] { turn(); });
        g_heartbeat->start();
    }
    // A span going on belongs to the section before.
    turn();
    {
        QMutexLocker lock(&g_mutex);
        g_section = name;
    }
    g_armed.store(true);
}

void StallProbe::pause()
{
    turn();
    g_armed.store(false);
}

QVector<StallProbe::Stall> StallProbe::take()
{
    QMutexLocker lock(&g_mutex);
    QVector<Stall> stalls;
    stalls.swap(g_stalls);
    return stalls;
}

QVector<StallProbe::Span> StallProbe::takeSpans()
{
    QMutexLocker lock(&g_mutex);
    QVector<Span> spans;
    spans.swap(g_spans);
    return spans;
}

void StallProbe::print(const QVector<Stall>& stalls)
{
    std::printf("stall probe: %d SQL statement(s) over %.0f ms on the GUI thread\n", int(stalls.size()),
                g_boundNs / 1e6);
    for (const Stall& stall : stalls)
        std::printf("  %8.1f ms during %s: %s\n", stall.ms, qPrintable(stall.during), qPrintable(stall.sql.left(300)));
}

void StallProbe::print(const QVector<Span>& spans)
{
    const int waiting = int(std::count_if(spans.cbegin(), spans.cend(), [](const Span& span) { return span.waiting; }));
    std::printf("stall probe: %d span(s) over %.0f ms in which the GUI thread's event loop did not turn, "
                "%d of them waiting in the loop itself (a machine too busy to wake it)\n",
                int(spans.size()), g_boundNs / 1e6, waiting);
    for (const Span& span : spans) {
        std::printf("  %8.1f ms during %s; SQL on the GUI thread: %d statement(s), %.1f ms%s\n", span.ms,
                    qPrintable(span.during), span.statements, span.sqlMs, span.waiting ? "; waiting" : "");
        for (const QString& stack : span.stacks)
            std::printf("      in %s\n", qPrintable(stack));
    }
}
