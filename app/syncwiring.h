#pragma once

// Connects the sync controller to the program: after a server login the
// user information, base data and learning data are synced; the finished
// link data reaches the item lists; the controller's notice becomes a
// message box.
void connectSyncController();
