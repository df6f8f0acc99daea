#pragma once

#include <QDateTime>

// The one place the program reads the wall clock. Tests install a clock of
// their own to set and advance time without sleeping.
class VokClock
{
public:
    virtual ~VokClock();

    // Current UTC time of the local clock (no server offset).
    virtual QDateTime utcNow() const;
    // Milliseconds since the epoch of the local clock.
    virtual qint64 msecsSinceEpoch() const;

    static VokClock* instance();
    // Installs a clock (not owned); null restores the system clock.
    static void setInstance(VokClock* clock);
};
