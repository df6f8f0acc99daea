#include "vokbookapps.h"

bool VokBookapps::update(const QVariantList& rows)
{
    Q_UNUSED(rows)
    return true;
}
