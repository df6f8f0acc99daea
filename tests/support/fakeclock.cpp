/*
 * A clock that stands still until it is set or advanced: one count of milliseconds since the epoch
 * backs both readings, and the constructor installs the object as the current VokClock.
 */
#include "fakeclock.h"

FakeClock::FakeClock(const QDateTime& start)
    : m_msecs(start.toMSecsSinceEpoch())
{
    VokClock::setInstance(this);
}

FakeClock::~FakeClock()
{
    // A clock installed after this one stays in place.
    if (VokClock::instance() == this)
        VokClock::setInstance(nullptr);
}

QDateTime FakeClock::utcNow() const
{
    return QDateTime::fromMSecsSinceEpoch(m_msecs, Qt::UTC);
}

qint64 FakeClock::msecsSinceEpoch() const
{
    return m_msecs;
}

void FakeClock::set(const QDateTime& time)
{
    // The instant is kept, not the time zone: utcNow() gives it back in UTC.
    m_msecs = time.toMSecsSinceEpoch();
}

void FakeClock::advanceSecs(qint64 seconds)
{
    m_msecs += seconds * 1000;
}

void FakeClock::advanceMsecs(qint64 msecs)
{
    m_msecs += msecs;
}
