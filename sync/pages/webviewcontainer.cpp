#include "webviewcontainer.h"

#include <QDesktopServices>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "apppref.h"
#include "vokbridgedpage.h"
#include "vokjavascriptnotifier.h"
#include "voklog.h"
#include "vokwebpagetext.h"

namespace {

// Only addresses a browser or mail program handles leave the program.
void openOutside(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        QDesktopServices::openUrl(url);
}

} // namespace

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
    } else {
        connect(m_page, &VokBridgedPage::linkClicked, this, &openOutside);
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
    m_html = html;
    const QUrl base = baseUrl.isEmpty() ? QUrl::fromLocalFile(VokWebPageText::htmlsDir() + QLatin1Char('/')) : baseUrl;
    const QByteArray bytes = html.toUtf8();
    if (bytes.size() <= InlineLimit) {
        m_page->setHtml(html, base);
        return;
    }
    // A file of the temporary folder: its relative addresses no longer
    // point into the htmls folder, and the bridge does not trust it.
    delete m_largeDocument;
    m_largeDocument = new QTemporaryFile(AppPref::instance()->tempDir() + QStringLiteral("/page_XXXXXX.html"), this);
    if (!m_largeDocument->open() || m_largeDocument->write(bytes) != bytes.size() || !m_largeDocument->flush()) {
        VokLog::error(QStringLiteral("WebViewContainer::setHtml could not write ") + m_largeDocument->fileName());
        m_page->setHtml(QString(), base);
        return;
    }
    m_page->load(QUrl::fromLocalFile(m_largeDocument->fileName()));
}

void WebViewContainer::load(const QUrl& url)
{
    m_page->load(url);
}
