#include "voktransferlimits.h"

VokTransferLimits::VokTransferLimits(int idleLimitMs, int deadlineMs, QObject* parent, int ceilingMs)
    : QObject(parent)
    , m_idleLimit(idleLimitMs)
    , m_deadline(deadlineMs)
    , m_ceiling(ceilingMs)
{
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_idleTimer, &QTimer::timeout, this, &VokTransferLimits::onIdleTimer);
    m_deadlineTimer.setSingleShot(true);
    m_deadlineTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_deadlineTimer, &QTimer::timeout, this, &VokTransferLimits::onDeadlineTimer);
}

qint64 VokTransferLimits::allowedMs(int base, qint64 bytes, int ceiling)
{
    if (base >= ceiling)
        return ceiling;
    // Past what the ceiling leaves at the minimum rate, the length buys
    // nothing more (and no length, however absurd, overflows the sum).
    const qint64 room = (qint64(ceiling) - base) * MinimumBytesPerSecond / 1000;
    if (bytes >= room)
        return ceiling;
    return qint64(base) + qMax<qint64>(bytes, 0) * 1000 / MinimumBytesPerSecond;
}

void VokTransferLimits::start()
{
    m_requestClock.restart();
    m_deadlineTimer.start(int(allowedMs(m_deadline, 0, m_ceiling)));
    startReply();
}

void VokTransferLimits::startReply()
{
    m_expectedBytes = -1;
    m_arrivedBytes = 0;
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
    m_deadlineTimer.stop();
}

void VokTransferLimits::onIdleTimer()
{
    const qint64 idle = m_idleClock.elapsed();
    if (idle < m_idleLimit) {
        // Data came since the timer was armed: it waits for the rest.
        m_idleTimer.start(int(m_idleLimit - idle));
        return;
    }
    stop();
    emit idleExceeded(idle);
}

void VokTransferLimits::onDeadlineTimer()
{
    const qint64 elapsed = m_requestClock.elapsed();
    const qint64 allowed = allowedMs(m_deadline, qMax(m_expectedBytes, m_arrivedBytes), m_ceiling);
    if (elapsed < allowed) {
        // The announced length, or what arrived meanwhile, allows more.
        m_deadlineTimer.start(int(allowed - elapsed));
        return;
    }
    stop();
    emit deadlineExceeded(elapsed);
}
