#pragma once

#include <atomic>

#include <QMutex>
#include <QString>
#include <QThread>
#include <QVector>
#include <QWaitCondition>

#include "vokkrecord.h"

// Runs the dictionary look-ups that may read many rows (wildcards and
// expressions) away from the GUI thread, on connections of its own. Only the
// newest request counts: one still waiting when another comes is dropped,
// and one under way is stopped. A look-up never runs longer than the time
// limit: then it ends with the rows it found so far. Every request taken up
// is answered by searchFinished with the caller's serial, which tells the
// caller whether the answer is still wanted.
class DictSearchThread : public QThread
{
    Q_OBJECT
public:
    // The longest a look-up may take.
    static constexpr int DefaultTimeLimitMs = 3000;

    explicit DictSearchThread(QObject* parent = nullptr);
    // Stops and waits for the thread.
    ~DictSearchThread() override;

    // A newer request stops the one under way.
    void request(int serial, const QString& text, int limit);
    // Drops the waiting request and stops the one under way (the list went
    // back to the history, or was cleared); its answer comes incomplete.
    void cancel();
    // Asks the thread to end; a look-up under way stops at once.
    void stop();
    void setTimeLimit(int ms) { m_timeLimitMs = ms; }
    // A look-up is under way.
    bool isSearching() const { return m_searching; }

signals:
    // complete is false when the look-up ran out of time or was stopped:
    // results hold what it found by then.
    void searchFinished(int serial, const QString& text, const QVector<VokKrecord>& results, bool complete);

protected:
    void run() override;

private:
    struct Request
    {
        int serial = 0;
        QString text;
        int limit = 0;
    };
    // Waits for the next request; false when the thread is to end.
    bool takeRequest(Request& request);

    QMutex m_mutex;
    QWaitCondition m_wake;
    Request m_request;
    bool m_pending = false;
    bool m_stop = false;
    // Raised to stop the look-up under way; lowered when the next is taken.
    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_timeLimitMs{DefaultTimeLimitMs};
    std::atomic<bool> m_searching{false};
};
