#pragma once

#include <QString>

// Where a pack's database file lives.
class VokPackFiles
{
public:
    // For an iid above 0 the first existing "/packs/pack_<iid>.rdb" among the
    // data folders and the program folder (empty when none exists); -1 the
    // current user's notebook; -2 the cache database.
    static QString databasePath(int packId);
    static bool hasDatabasePath(int packId);
};
