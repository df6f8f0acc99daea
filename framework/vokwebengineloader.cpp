#include "vokwebengineloader.h"

#include <QCoreApplication>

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
    return library().object<VokWebEngine>();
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
