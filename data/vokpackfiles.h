#pragma once

#include <QString>

// Where a pack's files live and what they are called. A positive id names a
// pack, -n the voice pack of pack n in queues and downloads, -1 the user's
// notebook and -2 the cache database. Free of state: any thread.
class VokPackFiles
{
public:
    // For an iid above 0 the first existing "/packs/pack_<iid>.rdb" among the
    // data folders and the program folder (empty when none exists); -1 the
    // current user's notebook; -2 the cache database.
    static QString databasePath(int packId);
    static bool hasDatabasePath(int packId);
    // Whether some kbase speaks with this pack as its voice pack.
    static bool isKbaseVoicePack(int packId);
    // The zip of a voice pack: "pack_kbase_<kbiid>_voices.zip" after the
    // first kbase whose voice pack it is, else "pack_<id>_voices.zip".
    static QString voiceZipName(int packId);
    // Records in the data folder's "voices.ini" (group "Packs") that the
    // voice pack of this pack is installed.
    static void markVoicePackInstalled(int packId);
};
