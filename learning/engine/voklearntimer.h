#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "voksingleton.h"

// Measures the time the user really spends learning: it runs while the user
// is active, stops by itself after 30 seconds without activity, shows the
// running total once a second and reports every finished stretch so that it
// can be booked on the item on screen.
//
// The learn page, the exam and the estimate share it, one at a time: the
// page that reset it last is the one it times, and only that page books the
// stretches it reports.
class VokLearnTimer : public QObject, public VokSingleton<VokLearnTimer>
{
    Q_OBJECT
    friend class VokSingleton<VokLearnTimer>;

public:
    static constexpr uint IdleSeconds = 30;

    // A fresh study, timed for owner.
    void reset(const QObject* owner = nullptr);
    bool isTimingFor(const QObject* owner) const { return owner && m_owner == owner; }
    void start();
    void touch();
    uint flush();
    void stop();
    bool isRunning() const { return m_runningSince != 0; }
    uint totalSeconds() const { return m_totalSeconds; }

    // One timer tick; the 1-second Qt timer calls it, tests call it directly.
    void tick();

    static QString timeString(uint seconds);

signals:
    void timeChanged(uint seconds);
    void itemTime(uint seconds);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    VokLearnTimer() = default;
    static uint now();

    uint m_runningSince = 0;
    uint m_lastActivity = 0;
    int m_timerId = 0;
    uint m_totalSeconds = 0;
    QPointer<const QObject> m_owner;
};
