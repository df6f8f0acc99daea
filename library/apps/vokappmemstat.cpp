#include "vokappmemstat.h"

#include <QMutexLocker>

#include "apppref.h"
#include "bookappstats.h"
#include "vokworkerregistry.h"

VokAppMemStat::VokAppMemStat() = default;

VokAppMemStat::~VokAppMemStat()
{
    m_stop = true;
    wait();
}

void VokAppMemStat::startIfEnabled()
{
    AppPref* pref = AppPref::instance();
    if (pref->currentUserId().isEmpty())
        return;
    if (pref->settingsFileValue(QStringLiteral("app_learn_info")).toString() != QLatin1String("true"))
        return;
    VokAppMemStat* stat = instance();
    if (stat->isRunning())
        return;
    BookAppModel* model = BookAppModel::instance();
    stat->startJobs(model->statJobs(), model->generation());
}

void VokAppMemStat::startJobs(const QVector<BookAppModel::StatJob>& jobs, int generation)
{
    if (isRunning())
        return;
    if (!m_registered) {
        m_registered = true;
        VokWorkerRegistry::instance()->addThread(this, [this] { m_stop = true; });
    }
    {
        QMutexLocker lock(&m_mutex);
        m_jobs = jobs;
        m_generation = generation;
    }
    m_stop = false;
    QThread::start(QThread::IdlePriority);
}

bool VokAppMemStat::stop()
{
    m_stop = true;
    return wait(StopTimeoutMs);
}

void VokAppMemStat::run()
{
    QVector<BookAppModel::StatJob> jobs;
    int generation = 0;
    {
        QMutexLocker lock(&m_mutex);
        jobs.swap(m_jobs);
        generation = m_generation;
    }
    for (const BookAppModel::StatJob& job : qAsConst(jobs)) {
        if (m_stop)
            return;
        const BookAppPercent percent = BookAppStats::ofBookSet(job.bookIds);
        if (m_stop)
            return;
        emit percentCounted(generation, job.appId, percent.learned, percent.finished);
    }
}
