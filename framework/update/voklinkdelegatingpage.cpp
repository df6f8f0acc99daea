/*
 * Turns clicked links and new-window requests into one signal and lets every other navigation
 * proceed, so loading the shown document itself still works.
 */
#include "voklinkdelegatingpage.h"

VokLinkDelegatingPage::VokLinkDelegatingPage(QObject* parent)
    : QObject(parent)
{
}

bool VokLinkDelegatingPage::acceptNavigation(const QUrl& url, Navigation type, bool /*isMainFrame*/)
{
    if (type == Navigation::LinkClicked) {
        emit linkClicked(url);
        return false;
    }
    return true;
}

void VokLinkDelegatingPage::newWindowRequested(const QUrl& url)
{
    emit linkClicked(url);
}
