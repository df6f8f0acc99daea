#pragma once

#include <climits>
#include <cstring>

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <sqlite3.h>

namespace VokTest {

// Holds back a worker's reads: while it lives, a statement run off the GUI
// thread whose text holds part (as SQLite has it: Qt names the "?"
// placeholders ":a", ":bb" and so on) waits, from the (letThrough + 1)th such
// statement on, until release() or the end of the hold (at the latest after
// limitMs, LimitMs unless given, so that a test of code that never stops
// there does not hang).
// It watches connections opened while it lives (a worker's own connection
// is opened with the worker's first read). One hold at a time; not for use
// beside GuiRowCounter, which watches the same connections its own way.
class StatementHold
{
public:
    static constexpr int LimitMs = 10000;

    StatementHold(const QByteArray& part, int letThrough, int limitMs = LimitMs)
    {
        static const bool registered =
            sqlite3_auto_extension(reinterpret_cast<void (*)()>(&StatementHold::onOpen)) == SQLITE_OK;
        Q_UNUSED(registered)
        State& s = state();
        QMutexLocker lock(&s.mutex);
        s.part = part;
        s.letThrough = letThrough;
        s.seen = 0;
        s.held = 0;
        s.limitMs = limitMs;
        s.active = true;
    }
    ~StatementHold()
    {
        release();
        QMutexLocker lock(&state().mutex);
        state().active = false;
    }
    StatementHold(const StatementHold&) = delete;
    StatementHold& operator=(const StatementHold&) = delete;

    // Lets the held statement and every later one go.
    void release()
    {
        State& s = state();
        QMutexLocker lock(&s.mutex);
        s.letThrough = INT_MAX;
        s.wake.wakeAll();
    }
    // How many statements were held back so far.
    int held() const
    {
        QMutexLocker lock(&state().mutex);
        return state().held;
    }

private:
    struct State
    {
        QMutex mutex;
        QWaitCondition wake;
        QByteArray part;
        int letThrough = 0;
        int seen = 0;
        int held = 0;
        int limitMs = LimitMs;
        bool active = false;
    };
    // Outlives every hold: a worker may still be on its way out of one.
    static State& state()
    {
        static State s;
        return s;
    }
    static int onOpen(sqlite3* db, const char**, const void*)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &StatementHold::onStatement, nullptr);
        return SQLITE_OK;
    }
    static int onStatement(unsigned, void*, void*, void* text)
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            return 0;
        State& s = state();
        QMutexLocker lock(&s.mutex);
        if (!s.active || !std::strstr(static_cast<const char*>(text), s.part.constData()))
            return 0;
        if (s.seen++ < s.letThrough)
            return 0;
        ++s.held;
        QDeadlineTimer limit(s.limitMs);
        while (s.active && s.seen > s.letThrough && !limit.hasExpired())
            s.wake.wait(&s.mutex, limit);
        return 0;
    }
};

} // namespace VokTest
