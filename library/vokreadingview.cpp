/*
 * Shows composed HTML documents in a web view in which scripts, plug-ins and local storage are
 * off. A caller loads a template, fills in its text and passes the result to setHtml, which hands
 * small documents to the engine directly and writes large ones to a temporary file first. Clicked
 * links come back from the page as a signal and go to openLink, which passes on only web and mail
 * addresses.
 */
#include "vokreadingview.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QTemporaryFile>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "apppref.h"
#include "voklinkdelegatingpage.h"

VokReadingView::VokReadingView(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("readingWebView"));
    auto* page = new VokLinkDelegatingPage(m_view);
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    m_view->setPage(page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    connect(page, &VokLinkDelegatingPage::linkClicked, this, &VokReadingView::openLink);
    layout->addWidget(m_view);
}

VokReadingView::~VokReadingView() = default;

void VokReadingView::loadTemplate(const QString& file)
{
    // The template is kept by file name, so a second call with the same name reads nothing. A text
    // left empty by a failed read does not count as kept, so the next call tries the file again.
    const bool reload = AppPref::instance()->value(QStringLiteral("disable_css_cache"), false).toBool();
    if (!m_templateText.isEmpty() && file == m_templateFile && !reload)
        return;
    m_templateFile = file;
    QFile source(AppPref::instance()->rootDir() + QStringLiteral("/htmls/") + file);
    m_templateText = source.open(QIODevice::ReadOnly) ? QString::fromUtf8(source.readAll()) : QString();
    // No background colour is set for these pages: the marker goes.
    m_templateText.replace(QStringLiteral("_BG_COLOR_"), QString());
}

void VokReadingView::setHtml(const QString& html)
{
    m_html = html;
    // The limit counts UTF-8 bytes, not characters: 1500 * 1024 is 1536000 bytes, which a text
    // with many non-Latin letters reaches with far fewer characters.
    const QByteArray bytes = html.toUtf8();
    if (bytes.size() <= InlineLimit) {
        m_view->setHtml(html, QUrl());
        return;
    }
    // The engine reads the file after this call has returned, so the object stays a member;
    // deleting it removes the file. One large document's file therefore lasts until the next large
    // one or the end of the view.
    delete m_largeDocument;
    m_largeDocument = new QTemporaryFile(AppPref::instance()->tempDir() + QStringLiteral("/reading_XXXXXX.html"), this);
    // The flush puts buffered bytes on disk before the engine opens the file by name. On failure
    // the view goes blank, while html() still returns the document given.
    if (!m_largeDocument->open() || m_largeDocument->write(bytes) != bytes.size() || !m_largeDocument->flush()) {
        qWarning().noquote() << "VokReadingView::setHtml could not write" << m_largeDocument->fileName();
        m_view->setHtml(QString(), QUrl());
        return;
    }
    m_view->load(QUrl::fromLocalFile(m_largeDocument->fileName()));
}

void VokReadingView::openLink(const QUrl& url)
{
    // Only addresses a browser or mail program handles leave the program.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        QDesktopServices::openUrl(url);
}
