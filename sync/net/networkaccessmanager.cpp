#include "networkaccessmanager.h"

namespace {
NetworkAccessManager* g_instance = nullptr;
}

NetworkAccessManager* NetworkAccessManager::instance()
{
    if (!g_instance)
        g_instance = new NetworkAccessManager;
    return g_instance;
}

void NetworkAccessManager::destroyInstance()
{
    if (g_instance)
        g_instance->clearConnectionCache();
    delete g_instance;
    g_instance = nullptr;
}
