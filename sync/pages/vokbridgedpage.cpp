#include "vokbridgedpage.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "apppref.h"
#include "vokwebpagetext.h"
#include "vokjavascriptnotifier.h"
#include "voklog.h"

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

QString channelLibrary()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly)) {
        VokLog::error(QStringLiteral("VokBridgedPage::installBridge qwebchannel.js cannot be read."));
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

VokBridgedPage::VokBridgedPage(VokJavaScriptNotifier* notifier, QObject* parent)
    : QWebEnginePage(parent)
{
    if (!notifier) {
        settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        return;
    }
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("notifier"), notifier);
    setWebChannel(m_channel);
}

void VokBridgedPage::installBridge()
{
    if (!m_channel || !scripts().findScript(QLatin1String(BridgeScriptName)).isNull())
        return;
    const QString library = channelLibrary();
    if (library.isEmpty())
        return;
    QWebEngineScript script;
    script.setName(QLatin1String(BridgeScriptName));
    script.setSourceCode(library + QLatin1String(BridgeSetup));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    scripts().insert(script);
}

bool VokBridgedPage::isTrustedMainFrame(const QUrl& url)
{
    // Only the program can put a text into the main frame: pages are not
    // allowed to navigate it to a data address.
    if (url.scheme() == QLatin1String("data"))
        return true;
    return VokWebPageText::isTrustedPage(url, VokWebPageText::htmlsDir(), AppPref::instance()->serverDomain());
}

bool VokBridgedPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (!m_channel && !m_followsLinks && type == NavigationTypeLinkClicked) {
        emit linkClicked(url);
        return false;
    }
    if (m_channel && isMainFrame) {
        // Decided before the new document exists: what a foreign page sends
        // is dropped before it reaches the program. The channel itself stays:
        // taken away and given back, the engine may not offer it to the next
        // document in time.
        m_attached = isTrustedMainFrame(url);
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}
