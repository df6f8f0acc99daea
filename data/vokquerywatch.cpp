#include "vokquerywatch.h"

#include <sqlite3.h>

#include <QSqlDriver>
#include <QVariant>

VokQueryWatch::VokQueryWatch(const QSqlDatabase& db, const std::atomic<bool>* stop, QDeadlineTimer deadline)
    : m_db(db)
    , m_handle(handleOf(db))
    , m_stop(stop)
    , m_deadline(deadline)
{
    if (m_handle)
        sqlite3_progress_handler(m_handle, StepsPerCheck, &VokQueryWatch::check, this);
}

VokQueryWatch::~VokQueryWatch()
{
    // A connection closed (and opened again) meanwhile took its handler with
    // its old handle: only the handle still in use is touched.
    if (m_handle && handleOf(m_db) == m_handle)
        sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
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
