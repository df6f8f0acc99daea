#pragma once

#include <atomic>

#include <QDeadlineTimer>
#include <QSqlDatabase>

struct sqlite3;

// Keeps a long statement on one connection stoppable: while the watch
// lives, SQLite asks it every StepsPerCheck (16) virtual-machine steps
// whether to go on, and the statement on the connection is interrupted once
// the stop flag is raised or the deadline has passed. An interrupted statement fails; the rows it
// stepped through before stay read. The watch belongs to the thread that
// owns the connection; the flag may be raised from any thread. A watch made
// while another watches the same connection hands it back to that one when
// it goes.
class VokQueryWatch
{
public:
    VokQueryWatch(const QSqlDatabase& db, const std::atomic<bool>* stop, QDeadlineTimer deadline);
    ~VokQueryWatch();
    VokQueryWatch(const VokQueryWatch&) = delete;
    VokQueryWatch& operator=(const VokQueryWatch&) = delete;

    // The connection could be watched (an open SQLite connection).
    bool isWatching() const { return m_handle != nullptr; }
    // A statement was interrupted because the deadline passed.
    bool timedOut() const { return m_timedOut; }
    // A statement was interrupted because the flag was raised.
    bool stopped() const { return m_stopped; }

    // SQLite steps between two questions: few, as one step may call a
    // function that takes long on its row (an expression that backtracks).
    static constexpr int StepsPerCheck = 16;

    // The SQLite handle of an open connection; null for any other.
    static sqlite3* handleOf(const QSqlDatabase& db);

    // While one lives, every pack connection the calling thread takes
    // (VokPackConnection) is watched with stop for as long as it is held: a
    // worker whose reads go through helpers that take connections of their
    // own (a book's item count) sees its stop in each of them.
    class OnThread
    {
    public:
        explicit OnThread(const std::atomic<bool>* stop);
        ~OnThread();
        OnThread(const OnThread&) = delete;
        OnThread& operator=(const OnThread&) = delete;

        // The flag of the innermost one on the calling thread; null without.
        static const std::atomic<bool>* stop();

    private:
        const std::atomic<bool>* m_outer;
    };

private:
    static int check(void* watch);
    void install();

    QSqlDatabase m_db;
    sqlite3* m_handle = nullptr;
    const std::atomic<bool>* m_stop = nullptr;
    QDeadlineTimer m_deadline;
    bool m_timedOut = false;
    bool m_stopped = false;
    // The watch of the same connection this one took it from.
    VokQueryWatch* m_outer = nullptr;
};
