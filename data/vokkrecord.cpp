/*
 * Registers the record types by name for Qt's queued signal delivery.
 */
#include "vokkrecord.h"

void VokKrecord::registerMetaTypes()
{
    qRegisterMetaType<VokKrecord>("VokKrecord");
    qRegisterMetaType<QVector<VokKrecord>>("QVector<VokKrecord>");
}
