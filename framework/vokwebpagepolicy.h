#pragma once

#include <QUrl>

// What a web view asks its owner about the documents it shows. The engine
// lives in a library loaded on first use (see VokWebEngineLoader), so this
// is a plain interface: the library calls it without linking the program.
class VokWebPagePolicy
{
public:
    enum class Navigation { LinkClicked, Other };

    virtual ~VokWebPagePolicy() = default;

    // Whether the view goes to url. Neutral: true.
    virtual bool acceptNavigation(const QUrl& url, Navigation type, bool isMainFrame)
    {
        Q_UNUSED(url) Q_UNUSED(type) Q_UNUSED(isMainFrame)
        return true;
    }
    // A document asked to open url in a new window; the view never opens
    // one itself. Neutral: nothing opens.
    virtual void newWindowRequested(const QUrl& url) { Q_UNUSED(url) }
    // The address of the main frame changed.
    virtual void urlChanged(const QUrl& url) { Q_UNUSED(url) }
    // The main frame finished loading a document, or gave up on it.
    virtual void loadFinished(bool ok) { Q_UNUSED(ok) }
};
