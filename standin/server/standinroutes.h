#pragma once

class StandinServer;

// The areas of the stand-in server, each adding its routes in a file of its
// own under routes/. A new area declares its function here and adds one
// line to addStandinRoutes(). (The update information and packages are the
// server's StandinUpdates.)
void addAccountRoutes(StandinServer& server);
void addSyncRoutes(StandinServer& server);
void addSiteRoutes(StandinServer& server);
void addPlanRoutes(StandinServer& server);
void addSpeechRoutes(StandinServer& server);
void addContentRoutes(StandinServer& server);

// Registers every area on the server.
void addStandinRoutes(StandinServer& server);
