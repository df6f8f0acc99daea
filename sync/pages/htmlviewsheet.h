#pragma once

#include "voksheet.h"

class QTimer;
class QUrl;
class WebViewContainer;

// The general web page of the main window: a page of the sync server's web
// site, opened after the web view signed in with the current account, or a
// file of the program's htmls folder. A page that asks for the registration
// page closes this one and says so through startReg().
class HtmlViewSheet : public VokSheet
{
    Q_OBJECT
public:
    // The page asked for is loaded once the web view's address moved on to
    // the server's answer to the sign-in post; a post that gets no answer
    // within this limit does not keep the page away.
    static constexpr int SignInLimitMs = 15000;

    explicit HtmlViewSheet(QWidget* parent = nullptr);

    // Another limit for the sign-in post (tests shorten it).
    void setSignInLimit(int msecs);

    WebViewContainer* container() const { return m_container; }
    QString currentPath() const { return m_path; }
    void userHide() override;

signals:
    void startReg();

public slots:
    void loadUrl(const QString& path, const QString& title);
    void setHtml(const QString& html);
    void loadHtmlFile(const QString& file, const QString& title);
    void onLoadFinished();
    void onSchemeChanged(const QString& text);

private:
    void onUrlChanged(const QUrl& url);

    WebViewContainer* m_container = nullptr;
    QString m_path;
    // Runs from the sign-in post until the server answered it.
    QTimer* m_signInLimit = nullptr;
};
