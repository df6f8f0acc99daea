#pragma once

#include <atomic>

#include <QMutex>
#include <QVector>

struct sqlite3;

// Ends a worker's SQLite work from another thread, within its next step,
// whatever share of the processor the worker has. A flag alone is seen only
// where the work looks at it: a progress handler is never called inside one
// long step of a statement (SQLite's quick check reads most of a file in
// one), so a stop raised as a flag was seen seconds later, and minutes later
// on a busy machine. stop() also interrupts the statement under way on each
// connection watched meanwhile, which SQLite sees at its next page.
//
// For connections the work opened for itself: an interrupt ends every
// statement under way on the connection, and a statement of a connection
// that other code shares is better watched by VokQueryWatch.
class VokSqlStop
{
public:
    // Any thread; for good: work begun later ends at once.
    void stop();
    bool isStopped() const { return m_stopped.load(); }

    // SQLite steps between two looks at the flag: SQLite looks only at its
    // jumps, and the first jump of the quick check comes a few steps before
    // its one long step. An interrupt raised before a statement begins is
    // forgotten as it begins; this look is what ends it then.
    static constexpr int StepsPerCheck = 1;

    // While one lives, the connection db (of the calling thread) is
    // interrupted by stop(), and a statement on it, also one begun after
    // the stop, ends at its next progress call. The connection must stay
    // open while it lives. stop may be null (nothing is watched).
    class Watch
    {
    public:
        Watch(VokSqlStop* stop, sqlite3* db);
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

        // The stop came before the watch: the work should not begin.
        bool stopped() const { return m_stop && m_stop->isStopped(); }

    private:
        VokSqlStop* m_stop;
        sqlite3* m_db;
    };

private:
    static int check(void* stop);

    QMutex m_mutex;
    // Under m_mutex: the connections a stop interrupts.
    QVector<sqlite3*> m_watched;
    std::atomic<bool> m_stopped{false};
};
