#include "webviewcontainer.h"

#include <QVBoxLayout>
#include <QWebEngineView>

#include "vokbridgedpage.h"
#include "vokwebpagetext.h"
#include "vokjavascriptnotifier.h"

WebViewContainer::WebViewContainer(QWidget* parent, bool withBridge)
    : QFrame(parent)
{
    setFrameStyle(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("webView"));
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    if (withBridge) {
        m_notifier = new VokJavaScriptNotifier(this);
    }
    m_page = new VokBridgedPage(m_notifier, m_view);
    if (m_notifier) {
        connect(m_notifier, &VokJavaScriptNotifier::signalNotify, this, [this](const QString& text) {
            if (m_page->isBridgeAttached())
                emit signalScheme(text);
        });
    }
    m_view->setPage(m_page);
    layout->addWidget(m_view);
    addJSObject();
}

WebViewContainer::~WebViewContainer() = default;

void WebViewContainer::addJSObject()
{
    if (m_notifier)
        m_page->installBridge();
}

void WebViewContainer::loadTemplate(const QString& file)
{
    m_template.load(file);
}

void WebViewContainer::setHtml(const QString& html, const QUrl& baseUrl)
{
    const QUrl base = baseUrl.isEmpty() ? QUrl::fromLocalFile(VokWebPageText::htmlsDir() + QLatin1Char('/')) : baseUrl;
    m_page->setHtml(html, base);
}

void WebViewContainer::load(const QUrl& url)
{
    m_page->load(url);
}
