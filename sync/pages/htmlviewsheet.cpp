#include "htmlviewsheet.h"

#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QPushButton>
#include <QVBoxLayout>

#include "apppref.h"
#include "voksessioncontroller.h"
#include "vokwebpagetext.h"
#include "webviewcontainer.h"

HtmlViewSheet::HtmlViewSheet(QWidget* parent)
    : VokSheet(parent)
{
    setObjectName(QStringLiteral("HtmlViewSheet"));
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("htmlViewFrame"));
    frame->setFrameStyle(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_container = new WebViewContainer(frame, true);
    layout->addWidget(m_container);
    addCenterWidget(frame);
    connect(m_container, &WebViewContainer::signalScheme, this, &HtmlViewSheet::onSchemeChanged);
    connect(m_container, &WebViewContainer::urlChanged, this, &HtmlViewSheet::onUrlChanged);
    m_signInLimit = new QTimer(this);
    m_signInLimit->setSingleShot(true);
    m_signInLimit->setInterval(SignInLimitMs);
    connect(m_signInLimit, &QTimer::timeout, this, &HtmlViewSheet::onLoadFinished);
    setToolbarVisible(false);
    setHomeButtonVisible(false);
}

void HtmlViewSheet::setSignInLimit(int msecs)
{
    m_signInLimit->setInterval(msecs > 0 ? msecs : SignInLimitMs);
}

void HtmlViewSheet::userHide()
{
    m_path.clear();
    m_signInLimit->stop();
    VokSheet::userHide();
}

void HtmlViewSheet::loadUrl(const QString& path, const QString& title)
{
    m_path = path;
    setTitle(title);
    VokSessionController* account = VokSessionController::instance();
    // The server's reply to the sign-in post gives the web view its session:
    // the page asked for is loaded after it (onUrlChanged()). Loaded earlier,
    // it would cancel the post, or open without the session.
    m_signInLimit->start();
    m_container->setHtml(VokWebPageText::signInDocument(AppPref::instance()->serverDomain(), account->email(),
                                                        account->password(), tr("Loading")));
}

void HtmlViewSheet::onUrlChanged(const QUrl& url)
{
    // The sign-in document is shown from the program's folder; the first
    // address of the server is the answer to its post.
    if (!m_signInLimit->isActive()
        || !VokWebPageText::isTrustedPage(url, QString(), AppPref::instance()->serverDomain()))
        return;
    onLoadFinished();
}

void HtmlViewSheet::onLoadFinished()
{
    m_signInLimit->stop();
    if (m_path.isEmpty())
        return;
    m_container->load(QUrl(AppPref::instance()->serverDomain() + m_path));
}

void HtmlViewSheet::setHtml(const QString& html)
{
    m_container->setHtml(html);
}

void HtmlViewSheet::loadHtmlFile(const QString& file, const QString& title)
{
    setTitle(title);
    QString text = VokWebPageText::readHtmlsFile(file);
    const QString folder = QFileInfo(VokWebPageText::htmlsDir() + QLatin1Char('/') + file).absolutePath();
    text = VokWebPageText::withImageFolder(text, folder);
    if (file.contains(QLatin1String("quick"))) {
        const VokSessionController* account = VokSessionController::instance();
        const QString user = AppPref::instance()->currentUserId();
        const bool signedIn = !user.isEmpty() && user != AppPref::visitorUserId()
                              && account->loginState() != VokSessionController::LoggedOut;
        text = VokWebPageText::withSignInHints(text, signedIn);
    }
    // Based in the file's folder, so that its links and pictures resolve.
    m_container->setHtml(text, QUrl::fromLocalFile(folder + QLatin1Char('/')));
}

void HtmlViewSheet::onSchemeChanged(const QString& text)
{
    if (!VokWebPageText::isRegistrationScheme(text))
        return;
    userHide();
    emit startReg();
}
