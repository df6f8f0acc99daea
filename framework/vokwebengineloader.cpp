#include "vokwebengineloader.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGlobal>

#include "vokpluginlibrary.h"
#include "vokunavailablenotice.h"
#include "vokwebengine.h"

namespace {

VokPluginLibrary& library()
{
    static VokPluginLibrary loaded(VokWebEngineLoader::LibraryName, QStringLiteral("web engine"));
    return loaded;
}

QtMessageHandler g_beforeLoad = nullptr;

// Loaded after the application, the engine warns that no GL context is
// shared with the widgets. The program has no GL to share: its windows are
// raster only and the engine draws its pages with Qt Quick's software
// renderer (VokWebEnginePlugin), so the line only misleads; every other
// message goes on to the handler that was in place.
void withoutSharedContextNotice(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.contains(QLatin1String("AA_ShareOpenGLContexts")))
        return;
    if (g_beforeLoad)
        g_beforeLoad(type, context, message);
}

VokWebEngine* loadQuietly()
{
    if (library().isLoaded())
        return library().object<VokWebEngine>();
    g_beforeLoad = qInstallMessageHandler(withoutSharedContextNotice);
    VokWebEngine* loaded = library().object<VokWebEngine>();
    qInstallMessageHandler(g_beforeLoad);
    return loaded;
}

} // namespace

VokWebEngine* VokWebEngineLoader::engine()
{
    if (library().isLoaded() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return loadQuietly();
    // Loading the engine holds the window for a moment the first time.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    VokWebEngine* loaded = loadQuietly();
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
