#include "voksoundlibraryloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#include "voklog.h"
#include "voksoundlibrary.h"

namespace {

struct LoadState
{
    bool tried = false;
    VokSoundLibrary* library = nullptr;
    QString error;
};

LoadState& state()
{
    static LoadState loaded;
    return loaded;
}

// Beside the program, or in a folder of Qt's library paths (QT_PLUGIN_PATH).
QString libraryPath()
{
    QStringList folders{QCoreApplication::applicationDirPath()};
    folders += QCoreApplication::libraryPaths();
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(QLatin1String(VokSoundLibraryLoader::LibraryName));
        if (QFileInfo::exists(path))
            return path;
    }
    return QDir(folders.first()).filePath(QLatin1String(VokSoundLibraryLoader::LibraryName));
}

} // namespace

VokSoundLibrary* VokSoundLibraryLoader::library()
{
    LoadState& loaded = state();
    if (loaded.tried)
        return loaded.library;
    loaded.tried = true;
    QPluginLoader loader(libraryPath());
    QObject* instance = loader.instance();
    loaded.library = qobject_cast<VokSoundLibrary*>(instance);
    if (!loaded.library) {
        loaded.error = instance ? QStringLiteral("the library is not a sound library") : loader.errorString();
        VokLog::error(QStringLiteral("VokSoundLibraryLoader: no sound: ") + loaded.error);
    }
    return loaded.library;
}

QString VokSoundLibraryLoader::errorString()
{
    return state().error;
}

bool VokSoundLibraryLoader::isLoaded()
{
    return state().library != nullptr;
}
