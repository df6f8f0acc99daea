#include "vokclock.h"

#include <atomic>

namespace {
VokClock g_systemClock;
std::atomic<VokClock*> g_clock{nullptr};
} // namespace

VokClock::~VokClock() = default;

QDateTime VokClock::utcNow() const
{
    return QDateTime::currentDateTimeUtc();
}

qint64 VokClock::msecsSinceEpoch() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

VokClock* VokClock::instance()
{
    VokClock* clock = g_clock.load();
    return clock ? clock : &g_systemClock;
}

void VokClock::setInstance(VokClock* clock)
{
    g_clock = clock;
}
