#include "webviewcontainer.h"

#include <QDesktopServices>
#include <QLabel>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include "apppref.h"
#include "vokbridgedpage.h"
#include "vokjavascriptnotifier.h"
#include "voklog.h"
#include "vokwebengine.h"
#include "vokwebengineloader.h"
#include "vokwebpagetext.h"
#include "vokwebview.h"
#include "vokwidgetutils.h"

namespace {

// Only addresses a browser or mail program handles leave the program.
void openOutside(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        Vok::openOutside(url);
}

} // namespace

WebViewContainer::WebViewContainer(QWidget* parent, bool withBridge)
    : QFrame(parent)
{
    setFrameStyle(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (withBridge) {
        m_notifier = new VokJavaScriptNotifier(this);
    }
    m_page = new VokBridgedPage(m_notifier, this);
    if (m_notifier) {
        connect(m_notifier, &VokJavaScriptNotifier::signalNotify, this, [this](const QString& text) {
            if (m_page->isBridgeAttached())
                emit signalScheme(text);
        });
    } else {
        connect(m_page, &VokBridgedPage::linkClicked, this, &openOutside);
    }
    connect(m_page, &VokBridgedPage::mainFrameUrlChanged, this, &WebViewContainer::urlChanged);
    connect(m_page, &VokBridgedPage::mainFrameLoaded, this, &WebViewContainer::onDocumentLoaded);
}

WebViewContainer::~WebViewContainer()
{
    // The view asks the policy until it is gone.
    delete m_viewWidget;
}

void WebViewContainer::ensureView()
{
    if (m_viewWidget)
        return;
    VokWebEngine* engine = VokWebEngineLoader::engine();
    m_view = engine ? engine->createView(m_page, this) : nullptr;
    m_viewWidget = m_view ? m_view->widget() : VokWebEngineLoader::createUnavailableNotice(this);
    m_viewWidget->setObjectName(QStringLiteral("webView"));
    m_viewWidget->setContextMenuPolicy(Qt::NoContextMenu);
    layout()->addWidget(m_viewWidget);
    if (m_view) {
        m_page->attach(m_view);
        addJSObject();
    }
}

QWidget* WebViewContainer::webView()
{
    ensureView();
    return m_viewWidget;
}

VokWebView* WebViewContainer::view()
{
    ensureView();
    return m_view;
}

void WebViewContainer::setScriptsEnabled(bool enabled)
{
    if (VokWebView* engineView = view())
        engineView->setScriptsEnabled(enabled);
}

void WebViewContainer::showEvent(QShowEvent* event)
{
    ensureView();
    QFrame::showEvent(event);
}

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
    m_html = html;
    VokWebView* engineView = view();
    if (!engineView)
        return;
    coverUntilFirstDocument();
    const QUrl base = baseUrl.isEmpty() ? QUrl::fromLocalFile(VokWebPageText::htmlsDir() + QLatin1Char('/')) : baseUrl;
    const QByteArray bytes = html.toUtf8();
    if (bytes.size() <= InlineLimit) {
        engineView->setHtml(html, base);
        return;
    }
    // A file of the temporary folder: its relative addresses no longer
    // point into the htmls folder, and the bridge does not trust it.
    delete m_largeDocument;
    m_largeDocument = new QTemporaryFile(AppPref::instance()->tempDir() + QStringLiteral("/page_XXXXXX.html"), this);
    if (!m_largeDocument->open() || m_largeDocument->write(bytes) != bytes.size() || !m_largeDocument->flush()) {
        VokLog::error(QStringLiteral("WebViewContainer::setHtml could not write ") + m_largeDocument->fileName());
        engineView->setHtml(QString(), base);
        return;
    }
    engineView->load(QUrl::fromLocalFile(m_largeDocument->fileName()));
}

void WebViewContainer::load(const QUrl& url)
{
    if (VokWebView* engineView = view()) {
        coverUntilFirstDocument();
        engineView->load(url);
    }
}

// The engine's first document takes seconds while its helper process
// starts; a blank page that long looks broken, so a notice lies over the
// view until then. The view stays shown under it: a hidden one loads and
// lays out slowly. Later documents replace the old one in place.
void WebViewContainer::coverUntilFirstDocument()
{
    if (m_documentLoaded || m_loadingNotice)
        return;
    m_loadingNotice = new QLabel(tr("Loading..."), this);
    m_loadingNotice->setObjectName(QStringLiteral("webLoading"));
    m_loadingNotice->setAlignment(Qt::AlignCenter);
    m_loadingNotice->setBackgroundRole(QPalette::Base);
    m_loadingNotice->setAutoFillBackground(true);
    m_loadingNotice->setGeometry(rect());
    m_loadingNotice->raise();
    m_loadingNotice->show();
}

void WebViewContainer::onDocumentLoaded()
{
    m_documentLoaded = true;
    delete m_loadingNotice;
    m_loadingNotice = nullptr;
}

void WebViewContainer::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (m_loadingNotice)
        m_loadingNotice->setGeometry(rect());
}
