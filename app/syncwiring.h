#pragma once

// Connects the sync controller to the program: the controller's notice that
// the server cannot be reached becomes a message box. (A login's sync is the
// main window's; the pages hear the controller's outcomes themselves.)
void connectSyncController();
