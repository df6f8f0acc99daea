/*
 * Puts a centred line of links at the foot of a page and opens them outside the program. A click
 * on a link and the public slots take the same way: a site path is turned into a full address by
 * siteAddress() and handed to Vok::openOutside(). The site is looked up at each click, not when
 * the label is built.
 */
#include "webbottombarsheet.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLayout>
#include <QUrl>

#include "vokpref.h"
#include "vokutils.h"
#include "vokwidgetutils.h"

namespace {

// These paths have no leading slash; siteAddress() adds it.
const char* const AboutUsPath = "site/company/view/about";
const char* const HelpCenterPath = "site/company/view/help";
const char* const DeclarePath = "site/company/view/law";
const char* const ContactUsPath = "site/company/view/contact";

} // namespace

WebBottomBarSheet::WebBottomBarSheet(QWidget* parent)
    : VokSheet(parent)
{
    m_bottomBar = new QLabel(this);
    m_bottomBar->setObjectName(QStringLiteral("webBottomBar"));
    m_bottomBar->setAlignment(Qt::AlignCenter);
    m_bottomBar->setWordWrap(true);
    // The links are the page's last line: keep them off the window's edge.
    m_bottomBar->setContentsMargins(0, 4, 0, 10);
    const QString link = QStringLiteral("<a href=\"%1\">%2</a>");
    m_bottomBar->setText(QStringList{link.arg(QLatin1String(AboutUsPath), tr("About Us")),
                                     link.arg(QLatin1String(HelpCenterPath), tr("Help Center")),
                                     link.arg(QLatin1String(DeclarePath), tr("Legal Notice")),
                                     link.arg(QLatin1String(ContactUsPath), tr("Contact Us"))}
                             .join(QStringLiteral(" &middot; ")));
    // The signal carries the href as written, here just the path, so onLinkActivated() has to
    // complete it.
    connect(m_bottomBar, &QLabel::linkActivated, this, &WebBottomBarSheet::onLinkActivated);
    pageLayout->addWidget(m_bottomBar);
}

QUrl WebBottomBarSheet::siteAddress(const QString& path)
{
    const VokPref* pref = Vok::settings();
    const QUrl site(pref ? pref->productSiteUrl() : QString());
    return site.resolved(QUrl(QLatin1Char('/') + path));
}

void WebBottomBarSheet::onLinkActivated(const QString& link)
{
    Vok::openOutside(siteAddress(link));
}

void WebBottomBarSheet::onAboutUs()
{
    Vok::openOutside(siteAddress(QLatin1String(AboutUsPath)));
}

void WebBottomBarSheet::onHelpCenter()
{
    Vok::openOutside(siteAddress(QLatin1String(HelpCenterPath)));
}

void WebBottomBarSheet::onDeclare()
{
    Vok::openOutside(siteAddress(QLatin1String(DeclarePath)));
}

void WebBottomBarSheet::onContactUs()
{
    Vok::openOutside(siteAddress(QLatin1String(ContactUsPath)));
}
