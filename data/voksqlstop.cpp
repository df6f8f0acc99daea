#include "voksqlstop.h"

#include <sqlite3.h>

#include <QMutexLocker>

void VokSqlStop::stop()
{
    QMutexLocker lock(&m_mutex);
    m_stopped = true;
    // Under the lock: a watch lets its connection go only through it, so no
    // connection is interrupted after it was closed.
    for (sqlite3* db : qAsConst(m_watched))
        sqlite3_interrupt(db);
}

int VokSqlStop::check(void* stop)
{
    return static_cast<const VokSqlStop*>(stop)->isStopped() ? 1 : 0;
}

VokSqlStop::Watch::Watch(VokSqlStop* stop, sqlite3* db)
    : m_stop(db ? stop : nullptr)
    , m_db(db)
{
    if (!m_stop)
        return;
    sqlite3_progress_handler(m_db, StepsPerCheck, &VokSqlStop::check, m_stop);
    QMutexLocker lock(&m_stop->m_mutex);
    m_stop->m_watched << m_db;
}

VokSqlStop::Watch::~Watch()
{
    if (!m_stop)
        return;
    {
        QMutexLocker lock(&m_stop->m_mutex);
        m_stop->m_watched.removeOne(m_db);
    }
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}
