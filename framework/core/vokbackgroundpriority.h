#pragma once

#include <QMutex>

// The share of the processor of a worker that should take only what the
// other threads leave (a whole read of a file, an index build): on Linux the
// normal scheduler's weakest share, nice 19, for the worker's own thread.
// Not SCHED_IDLE: beside a busy core (a build, a video) that gets next to
// nothing, so a check never ended and a stop asked of it was not seen for
// minutes. Nice 19 still yields to the window and the mems writer at once,
// and takes its turn every few hundred milliseconds on a busy core.
//
// restore() gives the thread its normal share again from any thread, so
// that the rest of its work after a stop is done at once; where the user may
// not raise a share again (RLIMIT_NICE 0, no CAP_SYS_NICE: an ordinary user)
// it keeps the weak one. A worker's stop must never depend on it: each sees
// its stop within its next step, short enough for the weak share's next
// turn (VokSqlStop, VokQueryWatch).
class VokBackgroundPriority
{
public:
    static constexpr int Nice = 19;

    // On the worker's thread, as its run() begins: lowers it, unless
    // restore() came first.
    void lower();
    // On the worker's thread, as its run() ends: the system may give its
    // id to another thread afterwards. The next run is lowered again.
    void ended();
    // Any thread: the worker back at the normal share. False when it could
    // not be raised (or runs no more).
    bool restore();

    // The nice value of the calling thread (tests and diagnostics).
    static int currentNice();

private:
    QMutex m_mutex;
    long m_thread = 0;
    bool m_restored = false;
};
