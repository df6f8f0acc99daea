#include "vokwebengineloader.h"

#include <QCoreApplication>
#include <QLabel>

#include "vokpluginlibrary.h"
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
    auto* notice = new QLabel(QCoreApplication::translate("VokWebEngineLoader", "This page cannot be shown: the web engine is not available (%1).")
                                  .arg(errorString()),
                              parent);
    notice->setObjectName(QStringLiteral("webUnavailable"));
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignCenter);
    return notice;
}
