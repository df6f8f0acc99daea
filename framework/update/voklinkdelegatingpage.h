#pragma once

#include <QUrl>
#include <QWebEnginePage>

// A web page that shows what it was given and never follows a link itself:
// every clicked link, also one that asks for a new window, is handed on as
// linkClicked() for the owner to open elsewhere. Scripts stay off, since the
// pages it shows are documents from outside the program.
class VokLinkDelegatingPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit VokLinkDelegatingPage(QObject* parent = nullptr);

    // Public so that the decision can be checked without a click.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

signals:
    void linkClicked(const QUrl& url);

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;
};
