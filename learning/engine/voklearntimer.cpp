/*
 * Counts active seconds with a one-second Qt timer and the program's clock. m_runningSince marks
 * the start of the open stretch and is also the running flag, with 0 for stopped. flush() adds the
 * stretch to the total and opens the next one, while tick() stops the count when touch() has been
 * absent for IdleSeconds.
 */
#include "voklearntimer.h"

#include <QTimerEvent>

#include "vokclock.h"

uint VokLearnTimer::now()
{
    return static_cast<uint>(VokClock::instance()->utcNow().toSecsSinceEpoch());
}

void VokLearnTimer::reset(const QObject* owner)
{
    // A running Qt timer is left alone: it stops itself at its next tick.
    m_owner = owner;
    m_runningSince = 0;
    m_lastActivity = 0;
    m_totalSeconds = 0;
}

void VokLearnTimer::start()
{
    if (isRunning())
        return;
    m_runningSince = m_lastActivity = now();
    if (m_timerId == 0)
        m_timerId = startTimer(1000);
}

void VokLearnTimer::touch()
{
    m_lastActivity = now();
    start();
}

uint VokLearnTimer::flush()
{
    if (!isRunning())
        return 0;
    const uint t = now();
    // The values are unsigned: a clock set back must give 0, not wrap to a huge number.
    const uint seconds = t >= m_runningSince ? t - m_runningSince : 0;
    m_totalSeconds += seconds;
    m_runningSince = m_lastActivity = t;
    emit timeChanged(m_totalSeconds);
    return seconds;
}

void VokLearnTimer::stop()
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
        // Has to come before m_runningSince is cleared, since flush() returns 0 for a stopped
        // timer.
        const uint seconds = flush();
        if (seconds != 0)
            emit itemTime(seconds);
    }
    m_runningSince = 0;
}

void VokLearnTimer::tick()
{
    if (!isRunning()) {
        if (m_timerId != 0) {
            killTimer(m_timerId);
            m_timerId = 0;
        }
        return;
    }
    const uint t = now();
    emit timeChanged(t + m_totalSeconds - m_runningSince);
    if (t - m_lastActivity >= IdleSeconds)
        stop();
}

void VokLearnTimer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timerId)
        tick();
}

QString VokLearnTimer::timeString(uint seconds)
{
    // 3725 seconds give 01:02:05.
    return QString::asprintf("%02u:%02u:%02u", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}
