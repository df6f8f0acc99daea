#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace VokTest {

// Ends the test process with a message when the GUI thread has not left a
// step within the limit. A GUI thread caught in a loop that serves no events
// cannot be timed out by a timer of its own, and such a loop may take the
// machine's memory long before the test runner's time-out comes. A bound
// for a hung run only: the step is expected to end long before.
class HangGuard
{
public:
    HangGuard(int limitMs, const char* step)
        : m_watch([this, limitMs, step] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_ended.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return m_done; }))
                return;
            std::fprintf(stderr, "FAIL!  : %s did not end within %d ms\n", step, limitMs);
            std::fflush(stderr);
            std::_Exit(EXIT_FAILURE);
        })
    { }
    ~HangGuard()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_one();
        m_watch.join();
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    // Last: it starts once the members it reads exist.
    std::thread m_watch;
};

} // namespace VokTest
