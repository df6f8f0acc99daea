#pragma once

#include <QElapsedTimer>
#include <QTimer>

namespace VokTest {

// How long the GUI thread's event loop went without turning while the watch
// ran: a timer ticks every few milliseconds and each tick notes the time
// since the one before. A window whose loop is held for longer than a
// person notices does not answer them meanwhile.
class EventLoopWatch
{
public:
    static constexpr int TickMs = 5;
    // More than this without a turn of the loop is a window that froze,
    // with room for a busy shared machine.
    static constexpr qint64 FrozenMs = 1000;

    EventLoopWatch()
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_longest = qMax(m_longest, now - m_last);
            m_last = now;
        });
        m_timer.start(TickMs);
    }
    // The longest time between two turns so far, in milliseconds.
    qint64 longestGapMs() const { return qMax(m_longest, m_clock.elapsed() - m_last); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

} // namespace VokTest
