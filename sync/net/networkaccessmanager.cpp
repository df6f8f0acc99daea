#include "networkaccessmanager.h"

NetworkAccessManager::~NetworkAccessManager()
{
    // Kept connections go with the manager, not with a server stopped later.
    clearConnectionCache();
}
