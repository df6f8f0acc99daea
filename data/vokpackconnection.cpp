#include "vokpackconnection.h"

#include "vokpackdatabases.h"
#include "vokquerywatch.h"

VokPackConnection::VokPackConnection(int packId)
    : m_packId(packId)
    , m_obtained(packId != 0 && VokPackDatabases::instance()->database(m_db, packId, 0))
    // Only a real pack keeps a use count to give back.
    , m_guard(packId, m_obtained && packId > 0)
{
    if (const std::atomic<bool>* stop = VokQueryWatch::OnThread::stop(); stop && m_obtained)
        m_watch = std::make_unique<VokQueryWatch>(m_db, stop, QDeadlineTimer::Forever);
}

VokPackConnection::~VokPackConnection() = default;
