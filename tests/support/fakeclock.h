#pragma once

#include <QDateTime>

#include "vokclock.h"

// A clock the test sets and advances; installed for its lifetime.
class FakeClock : public VokClock
{
public:
    explicit FakeClock(const QDateTime& start = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    ~FakeClock() override;

    QDateTime utcNow() const override;
    qint64 msecsSinceEpoch() const override;

    void set(const QDateTime& time);
    void advanceSecs(qint64 seconds);
    void advanceMsecs(qint64 msecs);

private:
    qint64 m_msecs;
};
