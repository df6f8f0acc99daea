#include "voklinkdelegatingpage.h"

#include <QWebEngineSettings>

namespace {
// The page a link with a target of its own opens into: it passes the first
// address on to the page that made it and goes away.
class NewWindowCatcher : public QWebEnginePage
{
public:
    NewWindowCatcher(VokLinkDelegatingPage* origin)
        : QWebEnginePage(origin->profile(), origin)
        , m_origin(origin)
    {
    }

    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (!m_handedOn) {
            m_handedOn = true;
            emit m_origin->linkClicked(url);
            deleteLater();
        }
        return false;
    }

private:
    VokLinkDelegatingPage* m_origin;
    bool m_handedOn = false;
};
} // namespace

VokLinkDelegatingPage::VokLinkDelegatingPage(QObject* parent)
    : QWebEnginePage(parent)
{
    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings()->setAttribute(QWebEngineSettings::AutoLoadImages, true);
}

bool VokLinkDelegatingPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (type == NavigationTypeLinkClicked) {
        emit linkClicked(url);
        return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

QWebEnginePage* VokLinkDelegatingPage::createWindow(WebWindowType /*type*/)
{
    return new NewWindowCatcher(this);
}
