#pragma once

// Installs what the lower layers ask of the program: the settings' table
// hooks, the data store's questions to the user, the sound output under the
// speaker and the media pool, the shared widget helpers' reach into the
// tables, the sound and the account controller, and the font dialog and
// update window of the main window's menus. Called once at start-up, after
// the settings object exists.
void installProgramHooks();
