/*
 * Gives access to one shared plugin library object, through which the sound library is fetched and
 * its state and error text are read.
 */
#include "voksoundlibraryloader.h"

#include "vokpluginlibrary.h"
#include "voksoundlibrary.h"

namespace {

VokPluginLibrary& loadedLibrary()
{
    // Built on the first call and kept until exit.
    static VokPluginLibrary loaded(VokSoundLibraryLoader::LibraryName, QStringLiteral("sound library"));
    return loaded;
}

} // namespace

VokSoundLibrary* VokSoundLibraryLoader::library()
{
    return loadedLibrary().object<VokSoundLibrary>();
}

QString VokSoundLibraryLoader::errorString()
{
    return loadedLibrary().errorString();
}

bool VokSoundLibraryLoader::isLoaded()
{
    return loadedLibrary().isLoaded();
}
