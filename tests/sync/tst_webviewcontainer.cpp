#include <mutex>

#include <QDesktopServices>
#include <QLabel>
#include <QSignalSpy>
#include <QWebEngineView>
#include <QWebEnginePage>

#include <httplib.h>

#include "apppref.h"
#include "fixturedata.h"
#include "htmlviewsheet.h"
#include "postedform.h"
#include "standinfixture.h"
#include "vokbridgedpage.h"
#include "vokdownloadqueue.h"
#include "voksessioncontroller.h"
#include "vokwebpagetext.h"
#include "voktest.h"
#include "vokwebview.h"
#include "webfixture.h"
#include "webviewcontainer.h"

Q_DECLARE_METATYPE(VokWebPagePolicy::Navigation)

using VokTest::DataFixture;
using VokTest::StandinFixture;

namespace {

// A page that sends text to the program as soon as it has loaded.
QByteArray notifyingPage(const QString& text)
{
    return QStringLiteral("<html><body><script>window.onload = function () {"
                          " window.notifier.signalNotify('%1'); };</script>page</body></html>")
        .arg(text)
        .toUtf8();
}

// What a script of the page shown now gives.
QVariant evaluate(WebViewContainer& container, const QString& script)
{
    QVariant result;
    bool done = false;
    VokTest::engineView(container.webView())->page()->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qWarning("the page's script gave no answer within 10 s");
    return result;
}

// Stands in for the desktop's browser while a test runs.
class BrowserCatcher : public QObject
{
    Q_OBJECT
public:
    BrowserCatcher() { QDesktopServices::setUrlHandler("https", this, "open"); }
    ~BrowserCatcher() override { QDesktopServices::unsetUrlHandler("https"); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

} // namespace

// The program's web views with their script bridge, on the web engine: the
// notifier in every page the program trusts and in no other, the web view's
// own sign-in on the wire, and the registration request of a page.
class TestWebViewContainer : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    VokTest::UserTables m_userTables;
    VokFrameworkHost::ScopedInstall m_installed{&m_userTables};
    std::unique_ptr<StandinFixture> m_standin;

    QList<QByteArray> bodiesOf(const QString& path) { return m_standin->bodiesOf(path); }
    bool load(WebViewContainer& container, const QUrl& url)
    {
        QSignalSpy loaded(VokTest::engineView(container.webView()), &QWebEngineView::loadFinished);
        container.load(url);
        return loaded.wait(20000) && loaded.first().first().toBool();
    }

private slots:
    void init()
    {
        m_fixture.reset(new DataFixture(AppPref::visitorUserId()));
        m_standin.reset(new StandinFixture);
        QVERIFY(m_standin->started());
        m_standin->recordRequests();
    }
    void cleanup()
    {
        VokSessionController::destroyInstance();
        VokDownloadQueue::destroyInstance();
        m_standin.reset();
        m_fixture.reset();
    }

    void notifierReachesEveryTrustedPage()
    {
        const QString htmls = VokWebPageText::htmlsDir();
        QVERIFY(VokTest::writeFile(htmls + "/one.html", notifyingPage("one")));
        QVERIFY(VokTest::writeFile(htmls + "/two.html", notifyingPage("two")));
        WebViewContainer container;
        container.resize(400, 300);
        container.show();
        QSignalSpy texts(&container, &WebViewContainer::signalScheme);
        QVERIFY(load(container, QUrl::fromLocalFile(htmls + "/one.html")));
        QTRY_COMPARE_WITH_TIMEOUT(texts.count(), 1, 10000);
        // The next document of the same view finds the object again.
        QVERIFY(load(container, QUrl::fromLocalFile(htmls + "/two.html")));
        QTRY_COMPARE_WITH_TIMEOUT(texts.count(), 2, 10000);
        QCOMPARE(texts.at(0).first().toString(), QString("one"));
        QCOMPARE(texts.at(1).first().toString(), QString("two"));
        // A text the program made itself is trusted too.
        container.setHtml(QString::fromUtf8(notifyingPage("three")));
        QTRY_COMPARE_WITH_TIMEOUT(texts.count(), 3, 10000);
        QCOMPARE(texts.at(2).first().toString(), QString("three"));
    }

    // Until the engine has loaded its first document the page says it is
    // loading rather than staying blank; later documents replace the shown
    // one in place.
    void loadingNoticeCoversOnlyTheFirstDocument()
    {
        WebViewContainer container;
        container.resize(400, 300);
        container.show();
        QWidget* view = container.webView();
        QSignalSpy loaded(VokTest::engineView(view), &QWebEngineView::loadFinished);
        container.setHtml("<html><body>first</body></html>");
        const auto* notice = container.findChild<QLabel*>("webLoading");
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(notice->geometry(), container.rect());
        QVERIFY(loaded.wait(20000));
        QVERIFY(loaded.first().first().toBool());
        QVERIFY(!container.findChild<QLabel*>("webLoading"));
        QCOMPARE(evaluate(container, "document.body.textContent").toString(), QString("first"));
        container.setHtml("<html><body>second</body></html>");
        QVERIFY(!container.findChild<QLabel*>("webLoading"));
    }

    void foreignPagesGetNoNotifier()
    {
        const QString outside = m_fixture->programDir() + "/outside.html";
        QVERIFY(VokTest::writeFile(outside, notifyingPage("foreign")));
        WebViewContainer container;
        container.show();
        QSignalSpy texts(&container, &WebViewContainer::signalScheme);
        QVERIFY(load(container, QUrl::fromLocalFile(outside)));
        QVERIFY(!container.page()->isBridgeAttached());
        evaluate(container, "window.notifier && window.notifier.signalNotify('called later')");
        // Whatever the page sent has had time to come through.
        QTest::qWait(500);
        QVERIFY(texts.isEmpty());
        // A page of the configured server reaches the program.
        QVERIFY(load(container, QUrl(m_standin->baseUrl() + "site/company/view/help")));
        QVERIFY(container.page()->isBridgeAttached());
        evaluate(container, "window.notifier.signalNotify('from the server')");
        QTRY_COMPARE_WITH_TIMEOUT(texts.count(), 1, 10000);
        QCOMPARE(texts.first().first().toString(), QString("from the server"));
    }

    void webSignInPostsThePasswordAsTyped()
    {
        QSignalSpy succeeded(VokSessionController::instance(), &VokSessionController::loginSucceed);
        QVERIFY(VokSessionController::instance()->login("demo@example.com", "demo1234", QString(), false));
        QTRY_COMPARE(succeeded.count(), 1);
        const QString password = QStringLiteral("a\"b<c&d=%2");
        VokSessionController::instance()->setPassword(password);
        // A server slow to answer the post: the page waits for the answer,
        // which gives the web view its session.
        QVERIFY(m_standin->setSwitch("/sync3/login/dumb", "stall:2500", 1));
        HtmlViewSheet sheet;
        sheet.show();
        sheet.loadUrl("site/feedback/app/vok_win", "Feedback");
        QCOMPARE(sheet.title(), QString("Feedback"));
        QTRY_COMPARE_WITH_TIMEOUT(bodiesOf("/sync3/login/dumb").size(), 1, 20000);
        const QByteArray form = bodiesOf("/sync3/login/dumb").first();
        QCOMPARE(VokTest::formField(form, "LoginForm[email]"), QString("demo@example.com"));
        QCOMPARE(VokTest::formField(form, "LoginForm[password]"), password);
        // Then the page asked for.
        QTRY_COMPARE_WITH_TIMEOUT(sheet.container()->view()->url().toString(), m_standin->baseUrl() + "site/feedback/app/vok_win",
                                  20000);
        // The server logs a request once it has answered it.
        const QStringList paths = m_standin->paths();
        QVERIFY2(paths.indexOf("/sync3/login/dumb") < paths.indexOf("/site/feedback/app/vok_win"),
                 qPrintable(paths.join(' ')));
        QCOMPARE(sheet.currentPath(), QString("site/feedback/app/vok_win"));
        sheet.userHide();
        QVERIFY(sheet.currentPath().isEmpty());
    }

    // A sign-in post the server never answers keeps the page away only for
    // the sheet's limit.
    void webSignInWithoutAnAnswerOpensThePageAfterItsLimit()
    {
        QVERIFY(m_standin->setSwitch("/sync3/login/dumb", "stall:60000", 1));
        HtmlViewSheet sheet;
        sheet.setSignInLimit(1000);
        sheet.show();
        sheet.loadUrl("site/feedback/app/vok_win", "Feedback");
        QTRY_COMPARE_WITH_TIMEOUT(sheet.container()->view()->url().toString(),
                                  m_standin->baseUrl() + "site/feedback/app/vok_win", 20000);
        QVERIFY(bodiesOf("/sync3/login/dumb").isEmpty());
    }

    void registrationRequestOfAPage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opens");
        QTest::newRow("registration scheme") << "_registration_scheme_from_quick" << true;
        QTest::newRow("scheme after other characters") << "go_registration_scheme" << false;
    }
    void registrationRequestOfAPage()
    {
        QFETCH(QString, text);
        QFETCH(bool, opens);
        QVERIFY(VokTest::writeFile(VokWebPageText::htmlsDir() + "/quick_help/quick.html", notifyingPage(text)));
        HtmlViewSheet sheet;
        sheet.show();
        QSignalSpy texts(sheet.container(), &WebViewContainer::signalScheme);
        QSignalSpy registration(&sheet, &HtmlViewSheet::startReg);
        sheet.loadHtmlFile("quick_help/quick.html", "Help");
        QTRY_COMPARE_WITH_TIMEOUT(texts.count(), 1, 10000);
        QCOMPARE(texts.first().first().toString(), text);
        QCOMPARE(registration.count(), opens ? 1 : 0);
        QCOMPARE(sheet.isHidden(), opens);
    }

    void documentViewsFollowNoLinkThemselves_data()
    {
        QTest::addColumn<bool>("withBridge");
        QTest::addColumn<VokWebPagePolicy::Navigation>("type");
        QTest::addColumn<bool>("followsLinks");
        QTest::addColumn<bool>("followed");
        QTest::newRow("document view, clicked link")
            << false << VokWebPagePolicy::Navigation::LinkClicked << false << false;
        QTest::newRow("document view, text of the program")
            << false << VokWebPagePolicy::Navigation::Other << false << true;
        QTest::newRow("sign-in view, clicked link")
            << false << VokWebPagePolicy::Navigation::LinkClicked << true << true;
        QTest::newRow("bridged view, clicked link")
            << true << VokWebPagePolicy::Navigation::LinkClicked << false << true;
    }
    void documentViewsFollowNoLinkThemselves()
    {
        QFETCH(bool, withBridge);
        QFETCH(VokWebPagePolicy::Navigation, type);
        QFETCH(bool, followsLinks);
        QFETCH(bool, followed);
        BrowserCatcher browser;
        WebViewContainer container(nullptr, withBridge);
        container.page()->setFollowsLinks(followsLinks);
        const QUrl url("https://example.org/elsewhere");
        QCOMPARE(container.page()->acceptNavigation(url, type, true), followed);
        // What the view does not follow opens in the browser.
        QCOMPARE(browser.opened, followed ? QList<QUrl>() : QList<QUrl>{url});
    }
};

int main(int argc, char** argv)
{
    VokTest::initEnvironment();
    // The web engine shares its context with the widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestWebViewContainer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webviewcontainer.moc"
