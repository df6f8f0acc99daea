/*
 * Shows documents in a web engine widget and carries the program's view interface over to a page
 * that the view creates and owns. The page asks the policy about navigation, while the view
 * reports address changes and finished loads to it. Channel objects and the channel script are set
 * up separately, each on request.
 */
#include "vokengineview.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "vokenginepage.h"
#include "vokwebpagepolicy.h"

VokEngineView::VokEngineView(VokWebPagePolicy* policy, QWidget* parent)
    : QWebEngineView(parent)
    , m_page(new VokEnginePage(policy, this))
{
    setPage(m_page);
    // A document that names no font (an update's description from the
    // server) is drawn in the program's font, not in the engine's serif.
    m_page->settings()->setFontFamily(QWebEngineSettings::StandardFont, QFontInfo(QApplication::font()).family());
    // Both lambdas keep the bare policy pointer, so the policy must be non-null and outlive the
    // view's signals.
    connect(this, &QWebEngineView::urlChanged, this, [policy](const QUrl& url) { policy->urlChanged(url); });
    connect(this, &QWebEngineView::loadFinished, this, [policy](bool ok) { policy->loadFinished(ok); });
}

void VokEngineView::setHtml(const QString& html, const QUrl& baseUrl)
{
    m_page->setHtml(html, baseUrl);
}

void VokEngineView::load(const QUrl& url)
{
    m_page->load(url);
}

QUrl VokEngineView::url() const
{
    return m_page->url();
}

void VokEngineView::setScriptsEnabled(bool enabled)
{
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, enabled);
    m_page->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, enabled);
}

bool VokEngineView::scriptsEnabled() const
{
    return m_page->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled);
}

void VokEngineView::registerChannelObject(const QString& name, QObject* object)
{
    // One channel serves all objects: the first registration creates it and ties it to the page,
    // later ones add to it.
    if (!m_channel) {
        m_channel = new QWebChannel(this);
        m_page->setWebChannel(m_channel);
    }
    m_channel->registerObject(name, object);
}

bool VokEngineView::installChannelScript(const QString& name, const QString& setup)
{
    // The name alone decides: a second call with another setup text keeps the first one and still
    // returns true.
    if (!m_page->scripts().findScript(name).isNull())
        return true;
    // The channel's client library is a resource of the web channel module.
    QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!library.open(QIODevice::ReadOnly))
        return false;
    QWebEngineScript script;
    script.setName(name);
    // The library comes first in the same script because setup may use what it defines.
    script.setSourceCode(QString::fromUtf8(library.readAll()) + setup);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    m_page->scripts().insert(script);
    return true;
}
