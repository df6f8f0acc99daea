#pragma once

#include <QObject>
#include <QUrl>

#include "vokwebpagepolicy.h"

// The policy of a view that shows what it was given and never follows a
// link itself: every clicked link, also one that asks for a new window, is
// handed on as linkClicked() for the owner to open elsewhere. The owner turns
// scripts off, since the pages shown are documents from outside the program.
class VokLinkDelegatingPage : public QObject, public VokWebPagePolicy
{
    Q_OBJECT
public:
    explicit VokLinkDelegatingPage(QObject* parent = nullptr);

    bool acceptNavigation(const QUrl& url, Navigation type, bool isMainFrame) override;
    void newWindowRequested(const QUrl& url) override;

signals:
    void linkClicked(const QUrl& url);
};
