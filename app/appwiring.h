#pragma once

// Connects the application settings to the tables that answer their
// questions (user names, the default book, the current-book record).
void installAppPrefHooks();
