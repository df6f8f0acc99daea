#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The two limits of one network request. A transfer without data for the
// idle limit is cut when that limit has passed since its last data; and
// every request has an overall deadline besides: a base allowance plus the
// time its announced length (or, without one, what arrived) takes at a
// minimum rate, so a reply that trickles a byte now and then ends too. The
// deadline never passes the ceiling, whatever length a reply announces: a
// server that announces more than it will ever send, and sends a byte now
// and then, is cut at the ceiling.
// The owner tells when the request starts and ends, when a new reply of it
// begins and what arrives; once a limit is reached the clocks stop and
// idleExceeded() or deadlineExceeded() says so, and the owner cuts the
// request.
class VokTransferLimits : public QObject
{
    Q_OBJECT
public:
    // The slowest average rate a transfer may keep beyond the base allowance.
    static constexpr qint64 MinimumBytesPerSecond = 8192;
    // The longest any transfer may take in all. A download this long at a
    // slow line's pace is resumed, or asked for again, rather than waited
    // for without end.
    static constexpr int DefaultCeilingMs = 30 * 60 * 1000;

    VokTransferLimits(int idleLimitMs, int deadlineMs, QObject* parent = nullptr, int ceilingMs = DefaultCeilingMs);

    void setIdleLimit(int msecs) { m_idleLimit = msecs; }
    int idleLimit() const { return m_idleLimit; }
    // The base of the overall deadline.
    void setDeadline(int msecs) { m_deadline = msecs; }
    int deadline() const { return m_deadline; }
    // The most the overall deadline may grow to, from the next start on.
    void setCeiling(int msecs) { m_ceiling = msecs; }
    int ceiling() const { return m_ceiling; }
    // The milliseconds a request may take in all: the base, plus what its
    // length takes at the minimum rate, and never more than the ceiling.
    static qint64 allowedMs(int base, qint64 bytes, int ceiling = DefaultCeilingMs);

    // The request starts: both clocks run, for a first reply.
    void start();
    // A new reply of the same request (a redirect, a restarted range): the
    // idle clock starts again and the length counts anew; the deadline goes
    // on.
    void startReply();
    // The reply's announced length (-1: none).
    void setExpectedBytes(qint64 bytes) { m_expectedBytes = bytes; }
    // Bytes of the reply arrived.
    void dataArrived(qint64 bytes);
    // The request ended: nothing is reported any more.
    void stop();
    bool isRunning() const { return m_deadlineTimer.isActive(); }

signals:
    void idleExceeded(qint64 idleMs);
    void deadlineExceeded(qint64 elapsedMs);

private:
    void onIdleTimer();
    void onDeadlineTimer();

    // Single shots, armed for the moment the limit would be reached and
    // armed again for the rest when data moved it on.
    QTimer m_idleTimer;
    QElapsedTimer m_idleClock;
    int m_idleLimit;
    QTimer m_deadlineTimer;
    QElapsedTimer m_requestClock;
    int m_deadline;
    int m_ceiling;
    qint64 m_expectedBytes = -1;
    qint64 m_arrivedBytes = 0;
};
