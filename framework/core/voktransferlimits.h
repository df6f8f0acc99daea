#pragma once

#include <deque>
#include <utility>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The time limits of one network transfer. They judge how a transfer
// moves, never how long it takes in all:
// - the idle limit: a transfer that moves no data for this long, up or
//   down, is cut that long after its last data (a stall, or a server that
//   never answers);
// - the pace: a transfer that brings fewer bytes over a whole pace window
//   than the minimum rate allows is cut at the end of that window (a
//   trickle, a byte now and then, which no idle limit ever cuts).
// A transfer that keeps the pace runs as long as it takes, so a slow line
// finishes a large file instead of being cut at the same point on every
// try; what bounds it is its size, which the owner limits by the kind of
// transfer (a length announced beyond that is refused at the headers).
// The owner tells when the request starts and ends, when a new reply of it
// begins and what arrives; once a limit is reached the clocks stop and
// idleExceeded() or paceLost() says so, and the owner cuts the request.
class VokTransferLimits : public QObject
{
    Q_OBJECT
public:
    // The slowest pace a transfer may keep over a window: far below any
    // line that still carries a file, far above a byte now and then.
    static constexpr qint64 MinimumBytesPerSecond = 1024;
    // The window over which the pace is judged: longer than the idle
    // limits, so that a server that thinks before it answers is judged by
    // the idle limit alone.
    static constexpr int DefaultPaceWindowMs = 120 * 1000;
    // The pace is checked this many times a window, each time over the
    // last whole window.
    static constexpr int PaceChecksPerWindow = 4;

    explicit VokTransferLimits(int idleLimitMs, QObject* parent = nullptr);

    void setIdleLimit(int msecs) { m_idleLimit = msecs; }
    int idleLimit() const { return m_idleLimit; }
    // Another pace, from the next start on.
    void setPace(qint64 bytesPerSecond, int windowMs);
    qint64 minimumRate() const { return m_minimumRate; }
    int paceWindow() const { return m_paceWindow; }
    // The longest a transfer that has fallen below the pace goes on: its
    // window and one check's step.
    static qint64 longestBelowPaceMs(int windowMs);

    // The request starts: both clocks run, for a first reply.
    void start();
    // A new reply of the same request (a redirect, a restarted range): the
    // idle clock starts again; the pace is judged over the whole request.
    void startReply();
    // Bytes moved: of the reply, or of a request's body going up.
    void dataArrived(qint64 bytes);
    // The request ended: nothing is reported any more.
    void stop();
    bool isRunning() const { return m_paceTimer.isActive(); }

signals:
    void idleExceeded(qint64 idleMs);
    // Only this many bytes came over the last window of this many ms.
    void paceLost(qint64 bytes, qint64 windowMs);

private:
    void onIdleTimer();
    void onPaceTimer();

    // A single shot, armed for the moment the limit would be reached and
    // armed again for the rest when data moved it on.
    QTimer m_idleTimer;
    QElapsedTimer m_idleClock;
    int m_idleLimit;
    // Repeats PaceChecksPerWindow times a window.
    QTimer m_paceTimer;
    QElapsedTimer m_requestClock;
    qint64 m_minimumRate = MinimumBytesPerSecond;
    int m_paceWindow = DefaultPaceWindowMs;
    qint64 m_arrivedBytes = 0;
    // The request's clock and the bytes arrived by then, at the start and
    // at each check since the latest one a whole window back, oldest first:
    // the checks' timer may run late (or a little early), so the window's
    // length is measured, not assumed.
    std::deque<std::pair<qint64, qint64>> m_marks;
};
