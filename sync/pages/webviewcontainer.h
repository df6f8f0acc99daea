#pragma once

#include <QFrame>
#include <QUrl>

#include "vokhtmltemplate.h"

class QLabel;
class QTemporaryFile;
class VokBridgedPage;
class VokJavaScriptNotifier;
class VokWebView;

// The holder of every web view of the program (HTML pages, help, auto-play
// cards, authorisations): a frameless frame around one web view. Built with
// the bridge, its pages may call notifier.signalNotify(text), which comes out
// as signalScheme(text); the object is offered only to the program's own
// pages and to pages of the configured sync server. Built without it, the
// view shows documents only, with scripts and plug-ins off, and a clicked
// link opens in the desktop's browser instead of inside the view.
// The view itself is made when the container first shows or is given a page:
// the web engine library loads then, not with the program.
class WebViewContainer : public QFrame
{
    Q_OBJECT
public:
    explicit WebViewContainer(QWidget* parent = nullptr, bool withBridge = true);
    ~WebViewContainer() override;

    // Reads the template file of the htmls folder (see VokHtmlTemplate);
    // the caller reads the text with templateText() and fills it in.
    virtual void loadTemplate(const QString& file);
    QString templateText() const { return m_template.text(); }
    // Replaces "_BG_COLOR_" in templates loaded from now on.
    void setBackgroundColor(const QString& colour) { m_template.setBackgroundColor(colour); }

    // Shows a text made by the program. Without a base address it is shown
    // as a page of the htmls folder, so that file pictures load. A text
    // larger than InlineLimit is shown from a temporary file of the htmls
    // folder: the engine cannot take it as an inline document.
    void setHtml(const QString& html, const QUrl& baseUrl = QUrl());
    // The text last given to setHtml.
    QString html() const { return m_html; }
    static constexpr int InlineLimit = 1500 * 1024;
    void load(const QUrl& url);

    // The view's widget, made now if it was not yet: the engine's view, or a
    // notice when the engine cannot be loaded.
    QWidget* webView();
    // The engine's view; null when the engine cannot be loaded.
    VokWebView* view();
    VokBridgedPage* page() const { return m_page; }
    VokJavaScriptNotifier* notifier() const { return m_notifier; }
    // Scripts of the documents, for a view without the bridge that shows a
    // site's own sign-in page.
    void setScriptsEnabled(bool enabled);

signals:
    void signalScheme(const QString& text);
    // The address of the main frame changed.
    void urlChanged(const QUrl& url);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

public slots:
    // Offers the notifier to the documents of the view; the bridge script
    // runs in every document loaded after this, so a page loaded after
    // another still finds the object.
    void addJSObject();

private:
    void ensureView();
    void coverUntilFirstDocument();
    void onDocumentLoaded();

    VokWebView* m_view = nullptr;
    QWidget* m_viewWidget = nullptr;
    VokBridgedPage* m_page = nullptr;
    VokJavaScriptNotifier* m_notifier = nullptr;
    VokHtmlTemplate m_template;
    QString m_html;
    QTemporaryFile* m_largeDocument = nullptr;
    // Stands in for the view until its first document is loaded.
    QLabel* m_loadingNotice = nullptr;
    bool m_documentLoaded = false;
};
