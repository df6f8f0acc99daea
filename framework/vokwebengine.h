#pragma once

#include <QtPlugin>

class QWidget;
class VokWebPagePolicy;
class VokWebView;

// The web engine, implemented by the library the program loads when it
// shows its first web page: linked into the program, the engine would set
// up its GL context before the first window appears and slow every start.
class VokWebEngine
{
public:
    virtual ~VokWebEngine() = default;

    // A view child of parent asking policy about its documents; policy must
    // outlive the view.
    virtual VokWebView* createView(VokWebPagePolicy* policy, QWidget* parent) = 0;
};

#define VokWebEngine_iid "vok.VokWebEngine/1.0"
Q_DECLARE_INTERFACE(VokWebEngine, VokWebEngine_iid)
