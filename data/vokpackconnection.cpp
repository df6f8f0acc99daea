#include "vokpackconnection.h"

#include "vokpackdatabases.h"

VokPackConnection::VokPackConnection(int packId)
    : m_packId(packId)
    , m_obtained(packId != 0 && VokPackDatabases::instance()->database(m_db, packId, 0))
    // Only a real pack keeps a use count to give back.
    , m_guard(packId, m_obtained && packId > 0)
{
}
