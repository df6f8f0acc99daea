#include "vokweiboauthdlg.h"

#include <QCloseEvent>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "apppref.h"
#include "sinaweibo.h"
#include "tovwidgethelper.h"
#include "vokbridgedpage.h"
#include "webviewcontainer.h"

namespace {

const char* const CallbackPage = "callbackApi/weiboAuth";
// Room for the service's mobile page.
const QSize PageSize(520, 420);

} // namespace

VokWeiboAuthDlg::VokWeiboAuthDlg(QWidget* parent, Qt::WindowFlags flags)
    : TovDialog(parent, flags)
{
    setObjectName(QStringLiteral("VokWeiboAuthDlg"));
    helper()->setWindowTitle(tr("Authorize"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

VokWeiboAuthDlg::~VokWeiboAuthDlg()
{
    delete m_container;
}

QString VokWeiboAuthDlg::redirectUri()
{
    return AppPref::instance()->productSiteUrl() + QLatin1String(CallbackPage);
}

void VokWeiboAuthDlg::ensureWeibo()
{
    SinaWeibo* weibo = SinaWeibo::instance();
    if (m_weibo == weibo)
        return;
    m_weibo = weibo;
    connect(weibo, &SinaWeibo::sendSucceeded, this, &VokWeiboAuthDlg::sendSucceeded);
    connect(weibo, &SinaWeibo::sendFailed, this, &VokWeiboAuthDlg::sendFailed);
}

bool VokWeiboAuthDlg::isAuthorized()
{
    ensureWeibo();
    return m_weibo->hasValidToken();
}

bool VokWeiboAuthDlg::startAuth()
{
    if (!m_container) {
        // The service's page is not ours: no script bridge for it. Its
        // sign-in form runs scripts of its own.
        m_container = new WebViewContainer(nullptr, false);
        m_container->setScriptsEnabled(true);
        m_container->page()->setFollowsLinks(true);
        m_container->setMinimumSize(PageSize);
        m_container->webView()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::MinimumExpanding);
        connect(m_container, &WebViewContainer::urlChanged, this, &VokWeiboAuthDlg::onAuthFinished);
        layout()->addWidget(m_container);
    }
    m_authRunning = true;
    showDialog();
    adjustSizeLater();
    ensureWeibo();
    m_container->load(m_weibo->authorizeUrl(redirectUri()));
    return true;
}

void VokWeiboAuthDlg::send(const QString& text, const QString& picturePath)
{
    // A post that cannot start fails at once: the share dialog waits for
    // one of the two answers.
    if (!m_weibo || !m_weibo->hasValidToken() || !m_weibo->send(text, picturePath))
        emit sendFailed();
}

void VokWeiboAuthDlg::onAuthFinished(const QUrl& url)
{
    // The token comes in the fragment; read it as a query.
    QString text = url.toString();
    text.replace('#', '?');
    const QUrlQuery query(QUrl(text).query());
    if (query.hasQueryItem(QStringLiteral("access_token"))) {
        ensureWeibo();
        m_weibo->setToken(query.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded),
                          query.queryItemValue(QStringLiteral("expires_in")));
        close();
    } else if (text.contains(QLatin1String("access_denied"))) {
        close();
    }
}

void VokWeiboAuthDlg::closeEvent(QCloseEvent* event)
{
    if (m_authRunning) {
        m_authRunning = false;
        ensureWeibo();
        if (m_weibo->hasValidToken())
            emit authFinished();
        else
            emit authCanceled();
    }
    // The next authorisation starts on a fresh page, without the cookies of
    // this one's view.
    if (m_container) {
        layout()->removeWidget(m_container);
        m_container->hide();
        m_container->deleteLater();
        m_container = nullptr;
    }
    TovDialog::closeEvent(event);
}
