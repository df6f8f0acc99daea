#pragma once

#include <QWebEnginePage>

class VokWebPagePolicy;

// The page of every view: its owner's policy decides where it goes, and a
// document's request for a new window reaches the policy instead of opening
// one.
class VokEnginePage : public QWebEnginePage
{
    Q_OBJECT
public:
    VokEnginePage(VokWebPagePolicy* policy, QObject* parent);

    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    VokWebPagePolicy* m_policy;
};
