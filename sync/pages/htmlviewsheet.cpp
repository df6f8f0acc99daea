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
    setToolbarVisible(false);
    homeButton->hide();
}

void HtmlViewSheet::userHide()
{
    m_path.clear();
    VokSheet::userHide();
}

void HtmlViewSheet::loadUrl(const QString& path, const QString& title)
{
    m_path = path;
    setTitle(title);
    VokSessionController* account = VokSessionController::instance();
    // The server's reply to the sign-in post gives the web view its session.
    m_container->setHtml(VokWebPageText::signInDocument(AppPref::instance()->serverDomain(), account->email(),
                                                        account->password(), tr("Loading")));
    QTimer::singleShot(SignInDelayMs, this, &HtmlViewSheet::onLoadFinished);
}

void HtmlViewSheet::onLoadFinished()
{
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
