#include "vokfilechecker.h"

#include <QDebug>
#include <QMutexLocker>

#include "vokworkerregistry.h"

VokFileChecker::~VokFileChecker()
{
    requestStop();
    wait();
}

void VokFileChecker::check(const QString& file)
{
    if (file.isEmpty())
        return;
    bool first = false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_stop.isStopped())
            return;
        if (!m_queue.contains(file))
            m_queue << file;
        first = !m_registered;
        m_registered = true;
        m_work.wakeAll();
    }
    if (!first)
        return;
    // The thread lowers its own share as it begins (run()): reading a large
    // file whole must not take a core from the window or the mems writer,
    // also where they share one.
    setObjectName(QStringLiteral("VokFileChecker"));
    start();
    VokWorkerRegistry::instance()->addThread(this, [this] { requestStop(); }, StopWaitMs);
}

void VokFileChecker::requestStop()
{
    // The check under way ends at its next page, and gets the share it
    // needs to get there: on a busy machine the weakest one comes to it
    // only now and then. Raised before the wake, which next() then sees.
    m_stop.stop();
    m_priority.restore();
    QMutexLocker lock(&m_mutex);
    m_queue.clear();
    m_work.wakeAll();
}

bool VokFileChecker::isIdle() const
{
    QMutexLocker lock(&m_mutex);
    return m_queue.isEmpty() && !m_checking;
}

void VokFileChecker::renewed(const QString& file)
{
    QMutexLocker lock(&m_mutex);
    ++m_renewals[file];
}

int VokFileChecker::renewals(const QString& file) const
{
    QMutexLocker lock(&m_mutex);
    return m_renewals.value(file);
}

QString VokFileChecker::next(int* renewals)
{
    QMutexLocker lock(&m_mutex);
    m_checking = false;
    while (m_queue.isEmpty() && !m_stop.isStopped())
        m_work.wait(&m_mutex);
    if (m_stop.isStopped())
        return QString();
    m_checking = true;
    const QString file = m_queue.takeFirst();
    *renewals = m_renewals.value(file);
    return file;
}

void VokFileChecker::run()
{
    m_priority.lower();
    int renewals = 0;
    for (QString file = next(&renewals); !file.isEmpty(); file = next(&renewals)) {
        const QByteArray identity = VokFileCheck::identity(file);
        QString why;
        const VokFileCheck::State state = VokFileCheck::whole(file, &m_stop, &why);
        if (state == VokFileCheck::State::Damaged)
            qWarning() << "VokFileChecker:" << file << "is damaged:" << why;
        emit checked(file, int(state), identity, renewals, why);
    }
    m_priority.ended();
}
