#include "vokbridgedpage.h"

#include "apppref.h"
#include "vokjavascriptnotifier.h"
#include "voklog.h"
#include "vokwebpagetext.h"
#include "vokwebview.h"

namespace {

const char* const BridgeScriptName = "vok_notifier_bridge";

// Calls made before the channel is up (an onload handler) wait in a list
// and go out once it is; a page without a channel gets no notifier at all.
const char* const BridgeSetup = R"JS(
(function () {
    if (typeof qt === 'undefined' || !qt.webChannelTransport || window.notifier)
        return;
    var target = null;
    var pending = [];
    window.notifier = {
        signalNotify: function (text) {
            text = String(text);
            if (target)
                target.notify(text);
            else
                pending.push(text);
        }
    };
    new QWebChannel(qt.webChannelTransport, function (channel) {
        target = channel.objects.notifier;
        for (var i = 0; i < pending.length; ++i)
            target.notify(pending[i]);
        pending = [];
    });
})();
)JS";

} // namespace

VokBridgedPage::VokBridgedPage(VokJavaScriptNotifier* notifier, QObject* parent)
    : QObject(parent)
    , m_notifier(notifier)
{
}

void VokBridgedPage::attach(VokWebView* view)
{
    m_view = view;
    if (!m_notifier) {
        view->setScriptsEnabled(false);
        return;
    }
    view->registerChannelObject(QStringLiteral("notifier"), m_notifier);
}

void VokBridgedPage::installBridge()
{
    if (!m_notifier || !m_view)
        return;
    if (!m_view->installChannelScript(QLatin1String(BridgeScriptName), QLatin1String(BridgeSetup)))
        VokLog::error(QStringLiteral("VokBridgedPage::installBridge qwebchannel.js cannot be read."));
}

bool VokBridgedPage::isTrustedMainFrame(const QUrl& url)
{
    // Only the program can put a text into the main frame: pages are not
    // allowed to navigate it to a data address.
    if (url.scheme() == QLatin1String("data"))
        return true;
    return VokWebPageText::isTrustedPage(url, VokWebPageText::htmlsDir(), AppPref::instance()->serverDomain());
}

bool VokBridgedPage::acceptNavigation(const QUrl& url, Navigation type, bool isMainFrame)
{
    if (!m_notifier && !m_followsLinks && type == Navigation::LinkClicked) {
        emit linkClicked(url);
        return false;
    }
    if (m_notifier && isMainFrame) {
        // Decided before the new document exists: what a foreign page sends
        // is dropped before it reaches the program. The channel itself stays:
        // taken away and given back, the engine may not offer it to the next
        // document in time.
        m_attached = isTrustedMainFrame(url);
    }
    return true;
}

void VokBridgedPage::urlChanged(const QUrl& url)
{
    emit mainFrameUrlChanged(url);
}

void VokBridgedPage::loadFinished(bool ok)
{
    emit mainFrameLoaded(ok);
}
