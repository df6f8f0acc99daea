#pragma once

#include <QString>

class VokSoundLibrary;

// Loads the sound library from the program's folder the first time a sound
// player needs it, and keeps it for the rest of the run.
class VokSoundLibraryLoader
{
public:
    // The library's file name beside the program (or in a folder of
    // QT_PLUGIN_PATH, where the tests find it).
    static constexpr const char* LibraryName = "libvokphonon.so";

    // The library; null when it cannot be loaded (errorString()).
    static VokSoundLibrary* library();
    static QString errorString();
    // Whether the library is loaded already (nothing is loaded by asking).
    static bool isLoaded();
};
