/*
 * Watches one transfer with two timers, while dataArrived() only restarts the idle clock and adds
 * to a byte total. The single-shot idle timer reads that clock when it fires and re-arms itself if
 * data came in between. The repeating pace timer records marks of time and total, and compares the
 * oldest one kept with the newest.
 */
#include "voktransferlimits.h"

VokTransferLimits::VokTransferLimits(int idleLimitMs, QObject* parent)
    : QObject(parent)
    , m_idleLimit(idleLimitMs)
{
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_idleTimer, &QTimer::timeout, this, &VokTransferLimits::onIdleTimer);
    m_paceTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_paceTimer, &QTimer::timeout, this, &VokTransferLimits::onPaceTimer);
}

void VokTransferLimits::setPace(qint64 bytesPerSecond, int windowMs)
{
    m_minimumRate = bytesPerSecond > 0 ? bytesPerSecond : MinimumBytesPerSecond;
    m_paceWindow = windowMs > 0 ? windowMs : DefaultPaceWindowMs;
}

qint64 VokTransferLimits::longestBelowPaceMs(int windowMs)
{
    // With the default window of 120000 ms and 4 checks, this is 120000 + 30000 = 150000 ms.
    return qint64(windowMs) + windowMs / PaceChecksPerWindow;
}

void VokTransferLimits::start()
{
    m_requestClock.restart();
    m_arrivedBytes = 0;
    m_marks.clear();
    m_marks.emplace_back(0, 0);
    m_paceTimer.start(qMax(1, m_paceWindow / PaceChecksPerWindow));
    startReply();
}

void VokTransferLimits::startReply()
{
    m_idleClock.restart();
    m_idleTimer.start(m_idleLimit);
}

void VokTransferLimits::dataArrived(qint64 bytes)
{
    m_idleClock.restart();
    m_arrivedBytes += bytes;
}

void VokTransferLimits::stop()
{
    m_idleTimer.stop();
    m_paceTimer.stop();
}

void VokTransferLimits::onIdleTimer()
{
    const qint64 idle = m_idleClock.elapsed();
    // With a limit of 30000 ms and data 10000 ms after arming, idle is 20000 here and the timer
    // runs another 10000.
    if (idle < m_idleLimit) {
        // Data came since the timer was armed: it waits for the rest.
        m_idleTimer.start(int(m_idleLimit - idle));
        return;
    }
    stop();
    emit idleExceeded(idle);
}

void VokTransferLimits::onPaceTimer()
{
    const qint64 now = m_requestClock.elapsed();
    m_marks.emplace_back(now, m_arrivedBytes);
    // Judged from the latest mark at least a whole window back, once there
    // is one: a timer that fires a little early judges at its next check.
    while (m_marks.size() > 2 && m_marks[1].first <= now - m_paceWindow)
        m_marks.pop_front();
    const qint64 span = now - m_marks.front().first;
    if (span < m_paceWindow)
        return;
    const qint64 bytes = m_marks.back().second - m_marks.front().second;
    // Multiplied out to avoid rounding: 1024 bytes per second over 120000 ms needs at least 122880
    // bytes.
    if (bytes * 1000 >= m_minimumRate * span)
        return;
    // Stopped before the signal, so a slot that calls start() keeps its new timers.
    stop();
    emit paceLost(bytes, span);
}
