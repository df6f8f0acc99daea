#include "vokappmemstat.h"

#include <QMutexLocker>

#include "apppref.h"
#include "bookappstats.h"
#include "vokdatabase.h"
#include "vokquerywatch.h"
#include "vokworkerregistry.h"

VokAppMemStat::VokAppMemStat() = default;

VokAppMemStat::~VokAppMemStat()
{
    endLoop();
    wait();
}

void VokAppMemStat::endLoop()
{
    QMutexLocker lock(&m_mutex);
    m_jobs.clear();
    m_handedOver = false;
    m_stop = true;
    m_cancelled = true;
    // The count under way sees the stop at once, also on a busy machine.
    m_priority.restore();
}

void VokAppMemStat::startIfEnabled()
{
    AppPref* pref = AppPref::instance();
    if (pref->currentUserId().isEmpty())
        return;
    if (pref->settingsFileValue(QStringLiteral("app_learn_info")).toString() != QLatin1String("true"))
        return;
    VokAppMemStat* stat = instance();
    BookAppModel* model = BookAppModel::instance();
    stat->startJobs(model->statJobs(), model->generation());
}

void VokAppMemStat::startJobs(const QVector<BookAppModel::StatJob>& jobs, int generation)
{
    if (!m_registered) {
        m_registered = true;
        VokWorkerRegistry::instance()->addThread(this, [this] { endLoop(); });
    }
    {
        QMutexLocker lock(&m_mutex);
        m_jobs = jobs;
        m_generation = generation;
        m_handedOver = true;
        // The running count ends its book set and takes this list.
        m_stop = true;
        m_cancelled = false;
        if (m_looping)
            return;
        m_looping = true;
    }
    // The loop has ended (or never ran): only the thread's return from
    // run() can be left, a matter of instructions.
    wait();
    // The thread lowers its own share as it begins (run()).
    QThread::start();
}

void VokAppMemStat::cancel()
{
    endLoop();
}

bool VokAppMemStat::stop()
{
    cancel();
    return wait(StopTimeoutMs);
}

bool VokAppMemStat::takeJobs(QVector<BookAppModel::StatJob>& jobs, int& generation)
{
    QMutexLocker lock(&m_mutex);
    if (!m_handedOver) {
        m_looping = false;
        return false;
    }
    jobs.swap(m_jobs);
    m_jobs.clear();
    generation = m_generation;
    m_handedOver = false;
    m_stop = false;
    return true;
}

void VokAppMemStat::run()
{
    m_priority.lower();
    countJobs();
    m_priority.ended();
}

void VokAppMemStat::countJobs()
{
    QVector<BookAppModel::StatJob> jobs;
    int generation = 0;
    while (takeJobs(jobs, generation)) {
        for (const BookAppModel::StatJob& job : qAsConst(jobs)) {
            if (m_stop)
                break;
            BookAppPercent percent;
            {
                // The mems are read on this thread's user connection, the
                // book's items on its pack connection: a cancel ends the
                // read under way on either at its next step, also where
                // the thread's weak share cannot be raised again.
                const VokQueryWatch::OnThread packs(&m_cancelled);
                const VokQueryWatch user(VokDatabase::instance()->connection(), &m_cancelled, QDeadlineTimer::Forever);
                percent = BookAppStats::ofBookSet(job.bookIds);
            }
            if (m_stop)
                break;
            emit percentCounted(generation, job.appId, percent.learned, percent.finished);
        }
    }
}
