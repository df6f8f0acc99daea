#include "vokwebengineplugin.h"

#include "vokengineview.h"

VokWebView* VokWebEnginePlugin::createView(VokWebPagePolicy* policy, QWidget* parent)
{
    return new VokEngineView(policy, parent);
}
