#include "vokwebengineloader.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include "vokpluginlibrary.h"
#include "vokunavailablenotice.h"
#include "vokwebengine.h"

namespace {

VokPluginLibrary& library()
{
    static VokPluginLibrary loaded(VokWebEngineLoader::LibraryName, QStringLiteral("web engine"));
    return loaded;
}

} // namespace

VokWebEngine* VokWebEngineLoader::engine()
{
    if (library().isLoaded() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return library().object<VokWebEngine>();
    // Loading the engine holds the window for a moment the first time.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    VokWebEngine* loaded = library().object<VokWebEngine>();
    QGuiApplication::restoreOverrideCursor();
    return loaded;
}

QString VokWebEngineLoader::errorString()
{
    return library().errorString();
}

bool VokWebEngineLoader::isLoaded()
{
    return library().isLoaded();
}

QWidget* VokWebEngineLoader::createUnavailableNotice(QWidget* parent)
{
    return new VokUnavailableNotice(
        QCoreApplication::translate("VokWebEngineLoader",
                                    "This page cannot be shown: the web engine is not available (%1).")
            .arg(errorString()),
        QStringLiteral("webUnavailable"), parent);
}
