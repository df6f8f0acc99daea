#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QWebEngineView>

#include "apppref.h"
#include "fakeclock.h"
#include "fixturedata.h"
#include "sinaweibo.h"
#include "standinfixture.h"
#include "standinweibo.h"
#include "voksingleton.h"
#include "voktest.h"
#include "vokweiboauthdlg.h"
#include "webfixture.h"
#include "webviewcontainer.h"
#include "weibofixture.h"

using VokTest::DataFixture;
using VokTest::StandinFixture;

namespace {

// UserA is the user the data fixture starts with; UserB is switched to later, to show that stored
// tokens are kept apart.
const QString UserA = QStringLiteral("5a00000000000000000000aa");
const QString UserB = QStringLiteral("5a00000000000000000000bb");

// What a script of the page shown now gives.
QVariant evaluate(QWebEnginePage* page, const QString& script)
{
    // runJavaScript() answers through a callback, so qWaitFor() runs the event loop until it
    // arrives or ten seconds pass. After a timeout the result is an invalid QVariant and only a
    // warning is printed.
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qWarning("the page did not answer the script");
    return result;
}

} // namespace

// The microblog client and its authorisation against the stand-in service:
// the token the redirect carries (kept scrambled,
// per user, judged by its expiry), posting, and the service refusing.
class TestWeibo : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<StandinFixture> m_standin;

    // The fragment brings its own leading character, '#' for a token or '?' for a query, so it is
    // simply appended.
    QString redirect(const QString& fragment) const { return VokWeiboAuthDlg::redirectUri() + fragment; }
    // The settings value behind a key, as stored.
    QString stored(const QString& key) const { return AppPref::instance()->value(key).toString(); }

    // Starts an authorisation and presses a button of the service's page.
    bool pressOnAuthPage(VokWeiboAuthDlg& dialog, const QString& buttonId)
    {
        // Gives false when there is no container, when no load ends within 20 seconds or when the
        // load fails. True means only that the click was sent: its effect comes later, so callers
        // wait for a signal or for isAuthorized().
        dialog.startAuth();
        if (!dialog.container())
            return false;
        QWebEnginePage* page = VokTest::engineView(dialog.container()->webView())->page();
        QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
        if (!loaded.wait(20000) || !loaded.first().first().toBool())
            return false;
        evaluate(page, QStringLiteral("document.getElementById('%1').click()").arg(buttonId));
        return true;
    }

private slots:
    void init()
    {
        // Singletons left from earlier are dropped first, so that the next instance() call builds
        // them on the new clock and data.
        VokSingletons::destroyAll();
        m_clock.reset(new FakeClock);
        m_fixture.reset(new DataFixture(UserA));
        m_standin.reset(new StandinFixture);
        QVERIFY(m_standin->started());
        QVERIFY(VokTest::useStandinWeibo(*m_fixture, *m_standin, {UserA, UserB}));
    }
    void cleanup()
    {
        // The singletons go while the server, the data and the clock they were used with still
        // exist; the rest follows in the reverse of the order in init().
        VokSingletons::destroyAll();
        m_standin.reset();
        m_fixture.reset();
        m_clock.reset();
    }

    void credentialsComeScrambledFromTheSettingsFile()
    {
        SinaWeibo* weibo = SinaWeibo::instance();
        QVERIFY(!weibo->consumerKey().isEmpty());
        QVERIFY(!weibo->consumerSecret().isEmpty());
        const QString raw = AppPref::instance()->settingsFileValue("sinaweibo_consumer_key").toString();
        QVERIFY(raw != weibo->consumerKey());
        // Ten digits and nothing else: a value that was unscrambled wrongly would hardly have this
        // form, and the failure message shows what came out.
        QVERIFY2(QRegularExpression("^[0-9]{10}$").match(weibo->consumerKey()).hasMatch(),
                 qPrintable(weibo->consumerKey()));
        const QUrl page = weibo->authorizeUrl(VokWeiboAuthDlg::redirectUri());
        QCOMPARE(page.host(), QString("127.0.0.1"));
        QVERIFY(page.toString().contains("client_id=" + weibo->consumerKey()));
        QVERIFY(page.toString().contains("&response_type=token&display=mobile"));
    }

    // The redirects the web view may pass through and what each leaves.
    void redirectCarriesTheToken_data()
    {
        // "closes" tells whether the dialog hides, "finished" which of the two signals it then
        // sends. The expiry is compared only in rows that have a token.
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<QString>("token");
        QTest::addColumn<qint64>("expiry");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("finished");
        // The service sends a lifetime in seconds, while the client stores a point in time:
        // 1700000000 + 3600 gives 1700003600. A missing lifetime counts as 0 and gives 1700000000
        // itself.
        const qint64 now = 1700000000;
        QTest::newRow("token for an hour") << "#access_token=2.00abc&expires_in=3600" << "2.00abc" << now + 3600
                                           << true << true;
        QTest::newRow("token expiring now") << "#access_token=2.00abc&expires_in=0" << "2.00abc" << now << true << true;
        QTest::newRow("token without expiry") << "#access_token=2.00abc" << "2.00abc" << now << true << true;
        QTest::newRow("denied") << "?error=access_denied&error_code=21330" << QString() << qint64(0) << true << false;
        // Neither a token nor an error: the dialog stays open and sends no signal, since the user
        // is still on the way.
        QTest::newRow("a login page on the way") << "?step=login" << QString() << qint64(0) << false << false;
    }
    void redirectCarriesTheToken()
    {
        QFETCH(QString, fragment);
        QFETCH(QString, token);
        QFETCH(qint64, expiry);
        QFETCH(bool, closes);
        QFETCH(bool, finished);
        VokWeiboAuthDlg dialog;
        QSignalSpy done(&dialog, &VokWeiboAuthDlg::authFinished);
        QSignalSpy canceled(&dialog, &VokWeiboAuthDlg::authCanceled);
        dialog.startAuth();
        QVERIFY(dialog.isVisible());
        // The redirect is handed over directly, so the outcome does not depend on what the page
        // loads.
        dialog.onAuthFinished(QUrl(redirect(fragment)));
        QCOMPARE(dialog.isVisible(), !closes);
        // Exactly one signal when the dialog closes and none while it stays open, so finished and
        // canceled exclude each other.
        QCOMPARE(done.count(), closes && finished ? 1 : 0);
        QCOMPARE(canceled.count(), closes && !finished ? 1 : 0);
        AppPref* pref = AppPref::instance();
        QCOMPARE(pref->decryptedValue(SinaWeibo::tokenKey(UserA)), token);
        if (!token.isEmpty()) {
            // Kept scrambled.
            QVERIFY(!stored(SinaWeibo::tokenKey(UserA)).contains(token));
            QCOMPARE(pref->decryptedValue(SinaWeibo::expireKey(UserA)).toLongLong(), expiry);
        }
        // This holds for the rows with no lifetime left too: a token just taken counts as valid in
        // the running client.
        QCOMPARE(SinaWeibo::instance()->hasValidToken(), finished);
    }

    // Within the run a token stays as it was taken; the next start of the
    // program judges it by the stored expiry alone.
    void storedTokenIsJudgedByItsExpiry_data()
    {
        // With the time at 1700000000 the expiry must lie strictly ahead: 1700000001 passes,
        // 1700000000 does not. A missing or non-numeric expiry counts as expired.
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<bool>("valid");
        QTest::newRow("an hour ahead") << "1700003600" << true;
        QTest::newRow("a second ahead") << "1700000001" << true;
        QTest::newRow("now") << "1700000000" << false;
        QTest::newRow("past") << "1600000000" << false;
        QTest::newRow("none") << QString() << false;
        QTest::newRow("no number") << "soon" << false;
    }
    void storedTokenIsJudgedByItsExpiry()
    {
        QFETCH(QString, expiry);
        QFETCH(bool, valid);
        AppPref* pref = AppPref::instance();
        // Written straight to the settings before the dialog exists, as if an earlier run had left
        // them.
        pref->setEncryptedValue(SinaWeibo::tokenKey(UserA), "2.00stored");
        if (!expiry.isEmpty())
            pref->setEncryptedValue(SinaWeibo::expireKey(UserA), expiry);
        VokWeiboAuthDlg dialog;
        QCOMPARE(dialog.isAuthorized(), valid);
    }

    // A lifetime of "0" makes the expiry equal to the current time. The instance that took the
    // token still accepts it; the one created after destroyInstance() has only the settings to go
    // by and refuses it.
    void tokenExpiringNowIsGoneAfterARestart()
    {
        SinaWeibo::instance()->setToken("2.00now", "0");
        QVERIFY(SinaWeibo::instance()->hasValidToken());
        SinaWeibo::destroyInstance();
        QVERIFY(!SinaWeibo::instance()->hasValidToken());
    }

    // A token belongs to the user who allowed the program.
    void anotherUserIsAskedToAuthorise()
    {
        VokWeiboAuthDlg dialog;
        dialog.onAuthFinished(QUrl(redirect("#access_token=2.00forA&expires_in=3600")));
        QVERIFY(dialog.isAuthorized());
        AppPref::instance()->setCurrentUserId(UserB);
        QVERIFY(!dialog.isAuthorized());
        // send() refuses by its return value at once, without a request having to fail first.
        QVERIFY(!SinaWeibo::instance()->send("from B", QString()));
        AppPref::instance()->setCurrentUserId(UserA);
        // Switching users does not erase anything: the token of the first user is found again
        // under that user's key.
        QVERIFY(dialog.isAuthorized());
    }

    // The whole path in one go: load the page, click, take the token from the redirect, post with
    // it. Each end is checked against the other, the stored token against the issued one and the
    // received post against the sent text.
    void allowOnTheServicePageThenPost()
    {
        VokWeiboAuthDlg dialog;
        QSignalSpy done(&dialog, &VokWeiboAuthDlg::authFinished);
        QSignalSpy canceled(&dialog, &VokWeiboAuthDlg::authCanceled);
        QVERIFY(pressOnAuthPage(dialog, "allow"));
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
        QCOMPARE(canceled.count(), 0);
        QVERIFY(!dialog.isVisible());
        const std::vector<std::string> issued = m_standin->server().weibo().issuedTokens();
        QCOMPARE(issued.size(), size_t(1));
        AppPref* pref = AppPref::instance();
        QCOMPARE(pref->decryptedValue(SinaWeibo::tokenKey(UserA)), QString::fromStdString(issued.front()));
        QCOMPARE(pref->decryptedValue(SinaWeibo::expireKey(UserA)).toLongLong(), qint64(1700000000 + 3600));

        QSignalSpy sent(&dialog, &VokWeiboAuthDlg::sendSucceeded);
        // The text holds '#', '&', '=', '%' and Chinese characters, which have to be encoded in a
        // form body. A bare '&', for example, would end the status after "20 ".
        const QString text = QString::fromUtf8("#Vok# 学了 20 & more = 100% http://127.0.0.1/krecord/1");
        dialog.send(text, QString());
        QTRY_COMPARE_WITH_TIMEOUT(sent.count(), 1, 10000);
        const std::vector<StandinWeibo::Post> posts = m_standin->server().weibo().posts();
        QCOMPARE(posts.size(), size_t(1));
        QCOMPARE(QString::fromStdString(posts.front().status), text);
        QCOMPARE(posts.front().token, issued.front());
    }

    void denyOnTheServicePage()
    {
        VokWeiboAuthDlg dialog;
        QSignalSpy done(&dialog, &VokWeiboAuthDlg::authFinished);
        QSignalSpy canceled(&dialog, &VokWeiboAuthDlg::authCanceled);
        QVERIFY(pressOnAuthPage(dialog, "deny"));
        QTRY_COMPARE_WITH_TIMEOUT(canceled.count(), 1, 20000);
        QCOMPARE(done.count(), 0);
        // Null and not merely empty: a denial leaves no entry for the token at all.
        QVERIFY(AppPref::instance()->value(SinaWeibo::tokenKey(UserA)).isNull());
        QVERIFY(m_standin->server().weibo().issuedTokens().empty());
        // The next authorisation starts on a fresh page.
        QVERIFY(!dialog.container());
    }

    void closingBeforeTheEndCancels()
    {
        VokWeiboAuthDlg dialog;
        QSignalSpy canceled(&dialog, &VokWeiboAuthDlg::authCanceled);
        dialog.startAuth();
        // Closing the window before a redirect came counts as the user giving up, and is reported
        // once.
        dialog.close();
        QCOMPARE(canceled.count(), 1);
        // A second close of the hidden dialog reports nothing more.
        dialog.close();
        QCOMPARE(canceled.count(), 1);
    }

    // The service refusing: the post fails; a refused token is dropped so
    // that the next share asks for a new one.
    void serviceRefuses_data()
    {
        // The two switches are set opposite to each other, so each row meets one kind of refusal:
        // the post alone, or the token itself.
        QTest::addColumn<bool>("rejectTokens");
        QTest::addColumn<bool>("stillAuthorized");
        QTest::newRow("post refused") << false << true;
        QTest::newRow("token refused") << true << false;
    }
    void serviceRefuses()
    {
        QFETCH(bool, rejectTokens);
        QFETCH(bool, stillAuthorized);
        VokWeiboAuthDlg dialog;
        QVERIFY(pressOnAuthPage(dialog, "allow"));
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isAuthorized(), 20000);
        StandinWeiboSwitches switches;
        switches.refusePosts = !rejectTokens;
        switches.rejectTokens = rejectTokens;
        // Set only after the authorisation is through, so that getting the token is not disturbed.
        m_standin->server().weibo().setSwitches(switches);
        QSignalSpy sent(&dialog, &VokWeiboAuthDlg::sendSucceeded);
        QSignalSpy failed(&dialog, &VokWeiboAuthDlg::sendFailed);
        dialog.send("hello", QString());
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 10000);
        QCOMPARE(sent.count(), 0);
        QVERIFY(m_standin->server().weibo().posts().empty());
        QCOMPARE(dialog.isAuthorized(), stillAuthorized);
    }

    // A post with a picture goes as a multipart form carrying the file; a
    // picture that cannot be read starts no post at all.
    void picturePostsCarryTheFile_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("accepted");
        // The inner block ends the buffer's life before the bytes are used in the rows.
        QByteArray png;
        {
            QImage image(24, 16, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        QTest::newRow("a picture") << png << true << true;
        // The length is given because the data starts with a zero byte, where a C string would
        // end. The seven bytes also hold a line break followed by two dashes, the way a multipart
        // boundary begins.
        QTest::newRow("bytes that are not text") << QByteArray("\0\r\n--\xff\xfe", 7) << true << true;
        // QByteArray("") is empty but not null, while QByteArray() in the next row is null. The
        // test writes a file for the first and none for the second, so an empty file starts a post
        // that then fails, and a missing one starts nothing.
        QTest::newRow("an empty file") << QByteArray("") << true << false;
        QTest::newRow("no such file") << QByteArray() << false << false;
    }
    void picturePostsCarryTheFile()
    {
        QFETCH(QByteArray, picture);
        QFETCH(bool, started);
        QFETCH(bool, accepted);
        VokWeiboAuthDlg dialog;
        QVERIFY(pressOnAuthPage(dialog, "allow"));
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isAuthorized(), 20000);
        // A space and Chinese characters in the name check that the form carries the file name
        // unharmed.
        const QString path = m_fixture->programDir() + QString::fromUtf8("/进度 1.png");
        // Removes a file left by an earlier row, so that the path really is missing in the last
        // one.
        QFile::remove(path);
        if (!picture.isNull())
            QVERIFY(VokTest::writeFile(path, picture));
        QSignalSpy sent(SinaWeibo::instance(), &SinaWeibo::sendSucceeded);
        QSignalSpy failed(SinaWeibo::instance(), &SinaWeibo::sendFailed);
        const QString text = QString::fromUtf8("今天背了 20 个 & more = 100%");
        QCOMPARE(SinaWeibo::instance()->send(text, path), started);
        if (!started) {
            // Runs the event loop for a moment, so that a request or signal that should not exist
            // has time to show up.
            QTest::qWait(200);
            QVERIFY(sent.isEmpty() && failed.isEmpty());
            QVERIFY(m_standin->server().weibo().posts().empty());
            return;
        }
        // Waits for either outcome, so that a wrong one fails at the next comparison and not by a
        // timeout.
        QTRY_COMPARE_WITH_TIMEOUT(sent.count() + failed.count(), 1, 10000);
        QCOMPARE(sent.count(), accepted ? 1 : 0);
        const std::vector<StandinWeibo::Post> posts = m_standin->server().weibo().posts();
        QCOMPARE(posts.size(), size_t(accepted ? 1 : 0));
        if (!accepted)
            return;
        QCOMPARE(QString::fromStdString(posts.front().status), text);
        QCOMPARE(QString::fromStdString(posts.front().pictureName), QFileInfo(path).fileName());
        QCOMPARE(QByteArray::fromStdString(posts.front().picture), picture);
        QCOMPARE(posts.front().token, m_standin->server().weibo().issuedTokens().back());
    }

    // A service that is down, or that takes the post and never answers,
    // fails the post within the client's limit, not at the service's whim.
    void serviceDownFailsThePost_data()
    {
        // The faults cover a service that answers with an error and one that holds the answer
        // back.
        QTest::addColumn<QString>("fault");
        QTest::newRow("500") << "500";
        QTest::newRow("no answer") << "stall:8000";
    }
    void serviceDownFailsThePost()
    {
        QFETCH(QString, fault);
        SinaWeibo* weibo = SinaWeibo::instance();
        // Lowered so that the client gives up well within the 4000 ms the test allows.
        weibo->setTimeouts(500, 1500);
        // Setting the token directly spares the authorisation page; send() needs a valid one to
        // start at all.
        weibo->setToken("2.00gone", "3600");
        QSignalSpy sent(weibo, &SinaWeibo::sendSucceeded);
        QSignalSpy failed(weibo, &SinaWeibo::sendFailed);
        QVERIFY(m_standin->setSwitch("/weibo/2/statuses/update.json", fault));
        QElapsedTimer clock;
        clock.start();
        // True means only that the post was started. The failure arrives later through sendFailed.
        QVERIFY(weibo->send("hello", QString()));
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 4000);
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(sent.count(), 0);
    }
};

int main(int argc, char** argv)
{
    VokTest::initEnvironment();
    // The web engine shares its context with the widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Both the environment and the attribute have to be set before this object exists; Qt reads
    // the context sharing when the application is constructed.
    QApplication app(argc, argv);
    TestWeibo test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_weibo.moc"
