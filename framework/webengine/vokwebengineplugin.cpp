#include "vokwebengineplugin.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

#include "vokengineview.h"

VokWebEnginePlugin::VokWebEnginePlugin()
{
    // The program's windows are raster only (no GL stack at start): a view's
    // Qt Quick scene must paint into them with the software renderer. This
    // has to be chosen before the first view exists, and it is loaded only
    // when the first view is wanted.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
}

VokWebView* VokWebEnginePlugin::createView(VokWebPagePolicy* policy, QWidget* parent)
{
    return new VokEngineView(policy, parent);
}
