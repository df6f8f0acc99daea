#include "dictsearchthread.h"

#include "vokdict.h"

DictSearchThread::DictSearchThread(QObject* parent)
    : QThread(parent)
{
    VokKrecord::registerMetaTypes();
    setObjectName(QStringLiteral("dictionary search"));
}

DictSearchThread::~DictSearchThread()
{
    stop();
    wait();
}

void DictSearchThread::request(int serial, const QString& text, int limit)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_stop)
            return;
        m_request = {serial, text, limit};
        m_pending = true;
        m_wake.wakeOne();
    }
    if (!isRunning())
        start();
}

void DictSearchThread::stop()
{
    QMutexLocker lock(&m_mutex);
    m_stop = true;
    m_pending = false;
    m_wake.wakeOne();
}

bool DictSearchThread::takeRequest(Request& request)
{
    QMutexLocker lock(&m_mutex);
    while (!m_pending && !m_stop)
        m_wake.wait(&m_mutex);
    if (m_stop)
        return false;
    request = m_request;
    m_pending = false;
    return true;
}

void DictSearchThread::run()
{
    Request request;
    while (takeRequest(request)) {
        QVector<VokKrecord> results;
        VokDict::instance()->search(request.text, results, request.limit);
        emit searchFinished(request.serial, request.text, results);
    }
}
