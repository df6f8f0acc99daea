#include "vokwebengineloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPluginLoader>

#include "voklog.h"
#include "vokwebengine.h"

namespace {

struct LoadState
{
    bool tried = false;
    VokWebEngine* engine = nullptr;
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
        const QString path = QDir(folder).filePath(QLatin1String(VokWebEngineLoader::LibraryName));
        if (QFileInfo::exists(path))
            return path;
    }
    return QDir(folders.first()).filePath(QLatin1String(VokWebEngineLoader::LibraryName));
}

} // namespace

VokWebEngine* VokWebEngineLoader::engine()
{
    LoadState& loaded = state();
    if (loaded.tried)
        return loaded.engine;
    loaded.tried = true;
    QPluginLoader loader(libraryPath());
    QObject* instance = loader.instance();
    loaded.engine = qobject_cast<VokWebEngine*>(instance);
    if (!loaded.engine) {
        loaded.error = instance ? QStringLiteral("the library is not a web engine") : loader.errorString();
        VokLog::error(QStringLiteral("VokWebEngineLoader: no web engine: ") + loaded.error);
    }
    return loaded.engine;
}

QString VokWebEngineLoader::errorString()
{
    return state().error;
}

bool VokWebEngineLoader::isLoaded()
{
    return state().engine != nullptr;
}

QWidget* VokWebEngineLoader::createUnavailableNotice(QWidget* parent)
{
    auto* notice = new QLabel(QCoreApplication::translate("VokWebEngineLoader", "This page cannot be shown: the web engine is not available (%1).")
                                  .arg(errorString()),
                              parent);
    notice->setObjectName(QStringLiteral("webUnavailable"));
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignCenter);
    return notice;
}
