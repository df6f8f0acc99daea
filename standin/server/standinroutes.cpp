#include "standinroutes.h"

void addStandinRoutes(StandinServer& server)
{
    // One line per area. The file routes come last: their patterns are the
    // widest.
    addAccountRoutes(server);
    addSyncRoutes(server);
    addSiteRoutes(server);
    addSpeechRoutes(server);
    addContentRoutes(server);
}
