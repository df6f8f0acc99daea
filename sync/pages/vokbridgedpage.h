#pragma once

#include <QObject>

#include "vokwebpagepolicy.h"

class VokJavaScriptNotifier;
class VokWebView;

// The policy of the program's web views. With a notifier it offers the
// object "notifier" to its documents: a script put into every new document
// defines window.notifier over a web channel. Its calls count only while
// the main frame shows one of the program's own pages (its htmls files or a
// text the program set itself) or a page of the configured sync server; on
// any other page they go nowhere. Without a notifier the view shows documents only:
// scripts and plug-ins stay off, and a clicked link is handed on as
// linkClicked() instead of being followed.
class VokBridgedPage : public QObject, public VokWebPagePolicy
{
    Q_OBJECT
public:
    explicit VokBridgedPage(VokJavaScriptNotifier* notifier, QObject* parent = nullptr);

    // Sets up the view this policy answers for: the channel, or scripts off.
    void attach(VokWebView* view);
    // Puts the bridge script into the view's documents; once is enough, the
    // view runs it in every document it loads.
    void installBridge();
    bool hasBridge() const { return m_notifier != nullptr; }
    // Whether the current main-frame document may talk to the program.
    bool isBridgeAttached() const { return m_attached; }
    // A page without a notifier that browses someone else's site (a sign-in
    // page) follows its own links instead of handing them on.
    void setFollowsLinks(bool follows) { m_followsLinks = follows; }
    bool acceptNavigation(const QUrl& url, Navigation type, bool isMainFrame) override;
    void urlChanged(const QUrl& url) override;
    void loadFinished(bool ok) override;

    // Whether a main-frame page at url is one the bridge is offered to.
    static bool isTrustedMainFrame(const QUrl& url);

signals:
    void linkClicked(const QUrl& url);
    void mainFrameUrlChanged(const QUrl& url);
    void mainFrameLoaded(bool ok);

private:
    VokJavaScriptNotifier* m_notifier;
    VokWebView* m_view = nullptr;
    bool m_attached = false;
    bool m_followsLinks = false;
};
