#include "vokenginepage.h"

#include "vokwebpagepolicy.h"

namespace {

// The page a link with a target of its own opens into: it passes the first
// address on to the policy and goes away.
class NewWindowCatcher : public QWebEnginePage
{
public:
    NewWindowCatcher(VokWebPagePolicy* policy, QWebEnginePage* origin)
        : QWebEnginePage(origin->profile(), origin)
        , m_policy(policy)
    {
    }

    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (!m_handedOn) {
            m_handedOn = true;
            m_policy->newWindowRequested(url);
            deleteLater();
        }
        return false;
    }

private:
    VokWebPagePolicy* m_policy;
    bool m_handedOn = false;
};

} // namespace

VokEnginePage::VokEnginePage(VokWebPagePolicy* policy, QObject* parent)
    : QWebEnginePage(parent)
    , m_policy(policy)
{
}

bool VokEnginePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    const auto kind = type == NavigationTypeLinkClicked ? VokWebPagePolicy::Navigation::LinkClicked
                                                        : VokWebPagePolicy::Navigation::Other;
    return m_policy->acceptNavigation(url, kind, isMainFrame);
}

QWebEnginePage* VokEnginePage::createWindow(WebWindowType /*type*/)
{
    return new NewWindowCatcher(m_policy, this);
}
