#include "vokquerywatch.h"

#include <sqlite3.h>

#include <QHash>
#include <QSqlDriver>
#include <QVariant>

namespace {
// The innermost watch of each connection of the calling thread: SQLite keeps
// one progress handler per connection.
thread_local QHash<sqlite3*, VokQueryWatch*> t_watches;
thread_local const std::atomic<bool>* t_threadStop = nullptr;
} // namespace

VokQueryWatch::VokQueryWatch(const QSqlDatabase& db, const std::atomic<bool>* stop, QDeadlineTimer deadline)
    : m_db(db)
    , m_handle(handleOf(db))
    , m_stop(stop)
    , m_deadline(deadline)
{
    if (!m_handle)
        return;
    m_outer = t_watches.value(m_handle);
    t_watches.insert(m_handle, this);
    install();
}

VokQueryWatch::~VokQueryWatch()
{
    if (!m_handle)
        return;
    if (m_outer)
        t_watches.insert(m_handle, m_outer);
    else
        t_watches.remove(m_handle);
    // A connection closed (and opened again) meanwhile took its handler with
    // its old handle: only the handle still in use is touched.
    if (handleOf(m_db) != m_handle)
        return;
    if (m_outer)
        m_outer->install();
    else
        sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
}

void VokQueryWatch::install()
{
    sqlite3_progress_handler(m_handle, StepsPerCheck, &VokQueryWatch::check, this);
}

VokQueryWatch::OnThread::OnThread(const std::atomic<bool>* stop)
    : m_outer(t_threadStop)
{
    t_threadStop = stop;
}

VokQueryWatch::OnThread::~OnThread()
{
    t_threadStop = m_outer;
}

const std::atomic<bool>* VokQueryWatch::OnThread::stop()
{
    return t_threadStop;
}

sqlite3* VokQueryWatch::handleOf(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

int VokQueryWatch::check(void* watch)
{
    auto* self = static_cast<VokQueryWatch*>(watch);
    if (self->m_stop && self->m_stop->load()) {
        self->m_stopped = true;
        return 1;
    }
    if (self->m_deadline.hasExpired()) {
        self->m_timedOut = true;
        return 1;
    }
    return 0;
}
