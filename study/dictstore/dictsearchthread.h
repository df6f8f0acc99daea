#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <QVector>
#include <QWaitCondition>

#include "vokkrecord.h"

// Runs the dictionary look-ups that may read many rows (wildcards and
// expressions) away from the GUI thread, on connections of its own. Only the
// newest request counts: one still waiting when another comes is dropped.
// Every request is answered by searchFinished with the caller's serial,
// which tells the caller whether the answer is still wanted.
class DictSearchThread : public QThread
{
    Q_OBJECT
public:
    explicit DictSearchThread(QObject* parent = nullptr);
    // Stops and waits for the thread.
    ~DictSearchThread() override;

    void request(int serial, const QString& text, int limit);
    // Asks the thread to end once the look-up under way is done.
    void stop();

signals:
    void searchFinished(int serial, const QString& text, const QVector<VokKrecord>& results);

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
};
