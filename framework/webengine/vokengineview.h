/*
 * Joins the engine's widget and the program's view interface in one object, so both end together.
 * Calls through the interface reach the page made in the constructor.
 */
#pragma once

#include <QWebEngineView>

#include "vokwebview.h"

class QWebChannel;
class VokEnginePage;
class VokWebPagePolicy;

// A web view of the engine behind the program's VokWebView interface.
class VokEngineView : public QWebEngineView, public VokWebView
{
    Q_OBJECT
public:
    VokEngineView(VokWebPagePolicy* policy, QWidget* parent);

    QWidget* widget() override { return this; }
    void setHtml(const QString& html, const QUrl& baseUrl) override;
    void load(const QUrl& url) override;
    QUrl url() const override;
    void setScriptsEnabled(bool enabled) override;
    bool scriptsEnabled() const override;
    void registerChannelObject(const QString& name, QObject* object) override;
    bool installChannelScript(const QString& name, const QString& setup) override;

private:
    VokEnginePage* m_page;
    // Stays null until the first object is registered; the view is its parent.
    QWebChannel* m_channel = nullptr;
};
