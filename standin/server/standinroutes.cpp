#include "standinroutes.h"

void addStandinRoutes(StandinServer& server)
{
    // One line per area. The file routes come last: their patterns are the
    // widest.
    addAccountRoutes(server);
    addSyncRoutes(server);
    // Before the site pages, whose pattern takes any path below /site.
    addPlanRoutes(server);
    addSiteRoutes(server);
    addSpeechRoutes(server);
    addContentRoutes(server);
}
