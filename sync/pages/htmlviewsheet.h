#pragma once

#include "voksheet.h"

class WebViewContainer;

// The general web page of the main window: a page of the sync server's web
// site, opened after the web view signed in with the current account, or a
// file of the program's htmls folder. A page that asks for the registration
// page closes this one and says so through startReg().
class HtmlViewSheet : public VokSheet
{
    Q_OBJECT
public:
    // How long the sign-in post gets before the page itself is asked for.
    static constexpr int SignInDelayMs = 1000;

    explicit HtmlViewSheet(QWidget* parent = nullptr);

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
    WebViewContainer* m_container = nullptr;
    QString m_path;
};
