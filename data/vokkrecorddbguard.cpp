/*
 * Gives the pack's use back, if it was obtained at all.
 */
#include "vokkrecorddbguard.h"

#include "vokpackdatabases.h"

VokKrecordDbGuard::~VokKrecordDbGuard()
{
    if (m_obtained)
        VokPackDatabases::instance()->release(m_packId, true);
}
