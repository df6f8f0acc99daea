/*
 * Exposes a Qt plug-in object through which the program gets web views as plain interfaces.
 */
#pragma once

#include <QObject>

#include "vokwebengine.h"

// The library's entry: makes the views.
class VokWebEnginePlugin : public QObject, public VokWebEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VokWebEngine_iid)
    Q_INTERFACES(VokWebEngine)
public:
    VokWebEnginePlugin();
    VokWebView* createView(VokWebPagePolicy* policy, QWidget* parent) override;
};
