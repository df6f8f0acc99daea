/*
 * Drives the account controller from outside, as the windows would: a test calls it, runs the
 * event loop until a signal arrives, and compares the signal's arguments with what the controller,
 * the settings, the user database and the server's request log then hold. init() gives each test a
 * new data directory and a new HTTP server inside the process, and cleanup() takes them down again
 * after the controller that uses them. Failures are staged by switches set on single server paths,
 * by a proxy that holds a reply back, or by a server address where nothing answers. Signal spies
 * must exist before the call they observe, since several of the signals are emitted before that
 * call returns. The functions ending in _data supply the rows for the test of the same name.
 */
#include <mutex>
#include <thread>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlQuery>

#include <httplib.h>

#include "apppref.h"
#include "httplisten.h"
#include "eventloopwatch.h"
#include "fixturedata.h"
#include "holdingproxy.h"
#include "standinfixture.h"
#include "vokdatabase.h"
#include "vokdownloadqueue.h"
#include "voknetcheckerthread.h"
#include "voksession.h"
#include "voksessioncontroller.h"
#include "voktest.h"
#include "vokusers.h"

using VokTest::DataFixture;
using VokTest::StandinFixture;

namespace {

// The stand-in's refusal of a login in the two editions' languages.
const QString WrongLoginChinese = QStringLiteral("邮箱或密码不正确。");
const QString WrongLoginJapanese = QStringLiteral("メールアドレスまたはパスワードが正しくありません。");

// The distribution files of the Japanese edition.
void japaneseEdition(const QString& dir)
{
    // The key and the file name have to agree: once app_key is vok-jp, the edition's settings are
    // expected in settings_vok-jp.txt, which starts as a plain copy of the settings_vok.txt file.
    VokTest::setIniValue(dir + "/settings.txt", "app_key", "vok-jp");
    QFile::copy(dir + "/settings_vok.txt", dir + "/settings_vok-jp.txt");
}

} // namespace

// The account controller against the in-process stand-in server: login and
// the user information, the offline login on the local data, check codes,
// registration and password forms with their replies and failures, and the
// download queue it hands on.
class TestVokSessionController : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    // Declared before m_installed, which is given its address. Members are built in declaration
    // order and destroyed in reverse, so the tables exist for as long as they are installed.
    VokTest::UserTables m_userTables;
    VokFrameworkHost::ScopedInstall m_installed{&m_userTables};
    std::unique_ptr<StandinFixture> m_standin;
    // The account that addLocalUser() creates for the offline tests. The tests start as the
    // visitor, so a fallback to local data shows as a change of the current user to this id.
    const QString m_otherUid = QStringLiteral("5a0000000000000000000002");

    // Looked up on every call, because cleanup() destroys the instance between tests and a kept
    // pointer would dangle.
    VokSessionController* controller() { return VokSessionController::instance(); }
    // The request paths in the order of their arrival, counted from the recordRequests() call in
    // init().
    QStringList paths() { return m_standin->paths(); }
    // Port 1 of this computer, where normally nothing listens: the connection is refused at once,
    // which gives a network error without a wait and without leaving the machine.
    void serverAway() { AppPref::instance()->setServerDomain(QStringLiteral("http://127.0.0.1:1/")); }
    // A second user whose database and saved password are on this computer.
    void addLocalUser(const QString& uid, const QString& email, const QString& savedPassword)
    {
        AppPref* pref = AppPref::instance();
        const QString before = pref->currentUserId();
        // Neither the database connection nor setSavedPassword() is told a user; both follow the
        // current one. The new user is therefore made current for the insert and the password, and
        // the former one is put back at the end.
        pref->setCurrentUserId(uid);
        QSqlQuery insert(VokDatabase::instance()->connection());
        insert.prepare("insert into users (id, _id, username, email) values (1, ?, 'local', ?)");
        insert.addBindValue(uid);
        insert.addBindValue(email);
        QVERIFY(insert.exec());
        // An empty password removes the entry instead of storing an empty one, so that the
        // "nothing saved" case really has no password to compare with.
        if (savedPassword.isEmpty())
            pref->remove(QStringLiteral("password_") + uid);
        else
            pref->setSavedPassword(savedPassword);
        pref->setCurrentUserId(before);
    }
    // Expects a controller that is not logged in, since login() returns false otherwise. A failed
    // check returns from this helper alone: the test is marked as failed, but its own body runs
    // on.
    void loginDemo()
    {
        QSignalSpy succeeded(controller(), &VokSessionController::loginSucceed);
        QVERIFY(controller()->login("demo@example.com", "demo1234", QString(), false));
        QTRY_COMPARE(succeeded.count(), 1);
        QCOMPARE(controller()->loginState(), int(VokSessionController::LoggedIn));
    }
    // Fetches a check code through the controller, but reads its text from the server, as the
    // client only receives a picture. QVERIFY cannot be used in a function that returns a value,
    // so a fetch that does not succeed within five seconds yields an empty string for the caller
    // to test.
    QString checkCode()
    {
        QSignalSpy fetched(controller(), &VokSessionController::getCheckCodeSucceed);
        controller()->getCheckCode();
        if (!QTest::qWaitFor([&] { return fetched.count() == 1; }, 5000))
            return QString();
        return QString::fromStdString(m_standin->server().lastCaptchaCode());
    }

private slots:
    void init()
    {
        m_fixture.reset(new DataFixture(AppPref::visitorUserId()));
        m_standin.reset(new StandinFixture);
        QVERIFY(m_standin->started());
        // Recording starts with the new server, so paths() and languages() hold the requests of
        // this test and none from an earlier one.
        m_standin->recordRequests();
        VokSessionController::setCredentialsProvider(nullptr);
    }
    // The controller and the download queue go first, while the server and the data directory they
    // work with still exist. requestsNameTheEditionsLanguage() also calls this halfway through a
    // test, so it has to leave a state on which new fixtures can be built.
    void cleanup()
    {
        // The provider is static and outlives the controller instance. A test may have installed a
        // lambda that refers to its own local variables, which are gone by now.
        VokSessionController::setCredentialsProvider(nullptr);
        VokSessionController::destroyInstance();
        VokDownloadQueue::destroyInstance();
        m_standin.reset();
        m_fixture.reset();
    }

    void loginFetchesAndStoresTheUser()
    {
        QSignalSpy failed(controller(), &VokSessionController::loginFailed);
        loginDemo();
        QVERIFY(failed.isEmpty());
        // One login is two requests, first the credentials and then the user information.
        // loginSucceed comes after the second, so both are in the log by now.
        QCOMPARE(paths(), QStringList({"/sync3/login", "/sync3/userInfo"}));
        AppPref* pref = AppPref::instance();
        QCOMPARE(pref->currentUserId(), QString::fromLatin1(StandinStore::DemoUid));
        QCOMPARE(VokUsers::instance()->emailById(StandinStore::DemoUid), QStringLiteral("demo@example.com"));
        QCOMPARE(VokDatabase::instance()->currentUserFile(),
                 VokDatabase::instance()->databaseFile(QString(), StandinStore::DemoUid));
        // The saved password is what a later login without the server is compared with.
        QCOMPARE(pref->savedPassword(), QStringLiteral("demo1234"));
        // A depth above zero would mean that storing the user left its transaction open.
        QCOMPARE(VokDatabase::instance()->transactionDepth(), 0);
        // Logged in: another login is refused until a logout.
        QVERIFY(!controller()->login("demo@example.com", "demo1234", QString(), false));
        QSignalSpy loggedOut(controller(), &VokSessionController::logoutSucceed);
        controller()->logout();
        QTRY_COMPARE(loggedOut.count(), 1);
        QCOMPARE(controller()->loginState(), int(VokSessionController::LoggedOut));
    }

    // The first login of a computer: nobody signed in before, so no user's
    // file is open. Nothing is asked of a database that is not there.
    void aFirstLoginAsksNothingOfAClosedDatabase()
    {
        // Without a current user there is no file to open. The two checks that follow confirm this
        // starting point, as the test would prove nothing with an open database.
        AppPref::instance()->setCurrentUserId(QString());
        QVERIFY(!VokDatabase::instance()->open());
        QVERIFY(!VokDatabase::instance()->connection().isOpen());
        VokTest::WarningCollector warnings;
        loginDemo();
        // Both lists are joined so that a failure prints the very warnings that were caught.
        const QStringList asked = warnings.containing("database not open") + warnings.containing("idByEmail");
        QVERIFY2(asked.isEmpty(), qPrintable(asked.join('\n')));
        QCOMPARE(AppPref::instance()->currentUserId(), QString::fromLatin1(StandinStore::DemoUid));
    }

    void secondLoginWhileOneRunsIsRefused()
    {
        // The stall keeps the first login running long enough for the second call to meet it. The
        // second call returns false at once and sends nothing, hence the single login path in the
        // log at the end.
        QVERIFY(m_standin->setSwitch("/sync3/login", "stall:300"));
        QVERIFY(controller()->login("demo@example.com", "demo1234", QString(), false));
        QVERIFY(!controller()->login("demo@example.com", "demo1234", QString(), false));
        QCOMPARE(controller()->loginState(), int(VokSessionController::LoggingIn));
        QTRY_COMPARE(controller()->loginState(), int(VokSessionController::LoggedIn));
        QCOMPARE(paths().count("/sync3/login"), 1);
    }

    // A login cuts an account request in flight, which still ends, with
    // its failure signal: its page waits for no answer that never comes.
    void loginCutsTheRequestInFlight()
    {
        // Holds back the check code's reply, so that login() finds that request still in flight.
        QVERIFY(m_standin->setSwitch("/sync3/captcha/refresh/1", "stall:2000"));
        QSignalSpy codeFailed(controller(), &VokSessionController::getCheckCodeFailed);
        QSignalSpy codeSucceeded(controller(), &VokSessionController::getCheckCodeSucceed);
        QVERIFY(controller()->getCheckCode());
        QVERIFY(controller()->login("demo@example.com", "demo1234", QString(), false));
        // Compared without waiting: the failure signal is emitted inside login(), before it
        // returns. The same count after the login has finished shows that the cut request is not
        // reported a second time.
        QCOMPARE(codeFailed.count(), 1);
        QTRY_COMPARE(controller()->loginState(), int(VokSessionController::LoggedIn));
        QCOMPARE(codeFailed.count(), 1);
        QVERIFY(codeSucceeded.isEmpty());
    }

    // An account request asked for while a login (or its user information)
    // runs never cuts it: the login ends with loginSucceed, and the request
    // is sent after it and ends with its own signal.
    void anAccountRequestWaitsForTheLogin_data()
    {
        QTest::addColumn<QString>("stalled");
        QTest::addColumn<QString>("request");
        // Two login steps times three requests give six rows, named for example "comment during
        // /sync3/userInfo".
        for (const QString stalled : {"/sync3/login", "/sync3/userInfo"}) {
            for (const QString request : {"check code", "comment", "password recovery"})
                QTest::newRow(qPrintable(request + " during " + stalled)) << stalled << request;
        }
    }
    void anAccountRequestWaitsForTheLogin()
    {
        QFETCH(QString, stalled);
        QFETCH(QString, request);
        // The login's reply of that step is held back until the request has
        // been asked for.
        VokTest::HoldingProxy proxy(m_standin->baseUrl());
        proxy.hold(stalled);
        QSignalSpy succeeded(controller(), &VokSessionController::loginSucceed);
        QSignalSpy failed(controller(), &VokSessionController::loginFailed);
        QSignalSpy codeEnded(controller(), &VokSessionController::getCheckCodeSucceed);
        // The comment carries no check code and the recovery an invented one, so the server may
        // refuse either. How they end does not matter here, so both comment signals are watched.
        QSignalSpy commentEnded(controller(), &VokSessionController::commentsFailed);
        QSignalSpy commentSent(controller(), &VokSessionController::commentsSucceed);
        QSignalSpy recoveryEnded(controller(), &VokSessionController::askForRecoverPasswordFinished);
        QVERIFY(controller()->login("demo@example.com", "demo1234", QString(), false));
        QVERIFY(proxy.waitForHeld());
        // With the user information held back, the login's own reply has already been handled, and
        // the controller must stand at the second step when the new request comes in.
        if (stalled == "/sync3/userInfo")
            QCOMPARE(controller()->action(), int(VokSessionController::UserInfoAction));
        if (request == "check code")
            QVERIFY(controller()->getCheckCode());
        else if (request == "comment")
            QVERIFY(controller()->postComment("PostForm%5Bkrid%5D=1&PostForm%5Bcontent%5D=hi"));
        else
            QVERIFY(controller()->askForRecoverPassword("demo@example.com", "x"));
        // Gives the controller a chance to act wrongly. With the reply still held, the login must
        // not have ended by now.
        QCoreApplication::processEvents();
        QCOMPARE(succeeded.count(), 0);
        proxy.release();
        QTRY_COMPARE(succeeded.count(), 1);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(controller()->loginState(), int(VokSessionController::LoggedIn));
        // Exactly one of the four signals may have come, whichever request was made.
        // getCheckCodeFailed is not among them, so a check code that fails runs into the timeout.
        QTRY_COMPARE(codeEnded.count() + commentEnded.count() + commentSent.count() + recoveryEnded.count(), 1);
        // The held step was sent once: the waiting request did not make the login start over.
        QCOMPARE(paths().count(stalled), 1);
    }

    void unusableLoginRepliesFallBackToTheLocalData_data()
    {
        QTest::addColumn<QString>("reply");
        // A reply without an error code is still no login while rtv is false. The other rows are a
        // body that is no JSON at all and an object that lacks the error member.
        QTest::newRow("rtv false") << R"({"error":0,"rtv":false})";
        QTest::newRow("not JSON") << "<html>proxy error</html>";
        QTest::newRow("no error member") << R"({"rtv":true})";
    }
    void unusableLoginRepliesFallBackToTheLocalData()
    {
        QFETCH(QString, reply);
        addLocalUser(m_otherUid, "local@example.com", "secret");
        // A server of its own that answers the login with this reply.
        httplib::Server odd;
        // The handler runs on one of the server's threads, so it captures its own copy of the
        // text.
        const std::string body = reply.toStdString();
        odd.Post("/sync3/login", [body](const httplib::Request&, httplib::Response& response) {
            response.set_content(body, "application/json");
        });
        // Binding comes before listening, so the port is known and can be put into the server
        // address whether or not the thread has started to accept.
        const int port = odd.bind_to_any_port("127.0.0.1");
        std::thread thread;
        VokTest::listenInBackground(odd, thread);
        AppPref::instance()->setServerDomain(QStringLiteral("http://127.0.0.1:%1/").arg(port));
        // The state is noted inside the signal. Read later it might be wrong, because the
        // controller can move on from LocalData to LoggedIn once a server answers.
        QList<int> statesOnSuccess;
        connect(controller(), &VokSessionController::loginSucceed, this,
                [this, &statesOnSuccess] { statesOnSuccess << controller()->loginState(); });
        QVERIFY(controller()->login("local@example.com", "secret", QString(), false));
        QTRY_COMPARE(statesOnSuccess, QList<int>{VokSessionController::LocalData});
        QCOMPARE(AppPref::instance()->currentUserId(), m_otherUid);
        // The client side goes first, so that no connection it keeps open holds up the server's
        // stop.
        NetworkAccessManager::destroyInstance();
        odd.stop();
        // Joined before both objects go out of scope: destroying a std::thread that is still
        // joinable ends the program, and the server must outlive the thread that runs it.
        thread.join();
    }

    // A login reply far larger than a login reply can be, announced or
    // sent (300 MB of valid JSON), is refused as a failed request: the
    // login falls back to the local data, and the window goes on answering
    // meanwhile (the login reply is read on the GUI thread). The trickle
    // of the announced reply would take 10^12 seconds and the idle limit
    // seventy: only the refusal at the headers ends it within the wait.
    void oversizedLoginRepliesFallBackToTheLocalData_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("announced 10^12 bytes") << "lie:1000";
        QTest::newRow("300 MB of JSON") << QStringLiteral("pad:%1").arg(300 * VokReplyLimits::MiB);
    }
    void oversizedLoginRepliesFallBackToTheLocalData()
    {
        QFETCH(QString, fault);
        addLocalUser(m_otherUid, "local@example.com", "secret");
        QVERIFY(m_standin->setSwitch("/sync3/login", fault));
        QList<int> statesOnSuccess;
        connect(controller(), &VokSessionController::loginSucceed, this,
                [this, &statesOnSuccess] { statesOnSuccess << controller()->loginState(); });
        // Created before the login starts, so that the gaps it measures include the arrival and
        // the refusal of the reply.
        VokTest::EventLoopWatch watch;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(controller()->login("local@example.com", "secret", QString(), false));
        QVERIFY(QTest::qWaitFor([&] { return !statesOnSuccess.isEmpty(); }, 60000));
        qInfo("fell back after %lld ms; the event loop's longest gap: %lld ms", clock.elapsed(), watch.longestGapMs());
        // Compared with the idle limit itself and not just with the wait above: a login that was
        // ended by the idle limit has to fail here, even if that limit is one day set below the
        // wait.
        QVERIFY2(clock.elapsed() < VokSession::DefaultIdleLimitMs, qPrintable(QString::number(clock.elapsed())));
        // Parsing 300 MB on the GUI thread would show up as one long gap between two rounds of the
        // event loop.
        QVERIFY2(watch.longestGapMs() < VokTest::EventLoopWatch::FrozenMs,
                 qPrintable(QString::number(watch.longestGapMs())));
        QCOMPARE(statesOnSuccess, QList<int>{VokSessionController::LocalData});
        QCOMPARE(AppPref::instance()->currentUserId(), m_otherUid);
    }

    void offlineLoginNeedsTheSavedPassword_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("kind");
        // The failure text doubles as the switch of the test body: empty means that the login
        // succeeds on the local data.
        QTest::newRow("right password") << "local@example.com" << "secret" << "secret"
                                        << int(VokSessionController::LocalData) << "" << 0;
        // "Wrong Password" requires an address known on this computer and a saved password that
        // differs from the one entered.
        QTest::newRow("wrong password") << "local@example.com" << "guess" << "secret"
                                        << int(VokSessionController::LoggedOut) << "Wrong Password" << 10;
        // Without a local account of that address there is nothing to compare, so the user is told
        // of the network failure that led here. The row without a saved password ends the same
        // way.
        QTest::newRow("unknown address") << "nobody@example.com" << "secret" << "secret"
                                         << int(VokSessionController::LoggedOut) << "Network Error" << 3;
        QTest::newRow("nothing saved") << "local@example.com" << "secret" << ""
                                       << int(VokSessionController::LoggedOut) << "Network Error" << 3;
    }
    void offlineLoginNeedsTheSavedPassword()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, saved);
        QFETCH(int, state);
        QFETCH(QString, failure);
        QFETCH(int, kind);
        addLocalUser(m_otherUid, "local@example.com", saved);
        // Read after addLocalUser(), which switches users for a moment and then back. This is the
        // file that a refused login must leave open.
        const QString fileBefore = VokDatabase::instance()->currentUserFile();
        serverAway();
        QSignalSpy succeeded(controller(), &VokSessionController::loginSucceed);
        QSignalSpy failed(controller(), &VokSessionController::loginFailed);
        QVERIFY(controller()->login(email, password, QString(), false));
        // Success and failure are added up, so the wait ends with either one, and the state below
        // tells which it was.
        QTRY_COMPARE(succeeded.count() + failed.count(), 1);
        QCOMPARE(controller()->loginState(), state);
        QCOMPARE(controller()->errorKind(), kind);
        if (failure.isEmpty()) {
            QCOMPARE(AppPref::instance()->currentUserId(), m_otherUid);
            // A successful offline login moves the current user and the open file together; one
            // without the other would show one account's data under another's name.
            QCOMPARE(VokDatabase::instance()->currentUserFile(),
                     VokDatabase::instance()->databaseFile(QString(), m_otherUid));
        } else {
            QCOMPARE(failed.at(0).at(0).toString(), failure);
            // Neither the user nor the open file changed.
            QCOMPARE(AppPref::instance()->currentUserId(), AppPref::visitorUserId());
            QCOMPARE(VokDatabase::instance()->currentUserFile(), fileBefore);
        }
    }

    void serverComesBackAfterLocalWork()
    {
        // Shortens the pauses of the thread that looks for the server, so that its return is
        // noticed within the five seconds of the wait at the end.
        VokNetCheckerThread::instance()->setIntervals(50, 1000);
        // An error of -5 leaves the login state alone. With -100, the code that the password forms
        // also report for a lost request, the controller goes over to the local data.
        controller()->onSyncError(-5);
        QCOMPARE(controller()->loginState(), int(VokSessionController::LoggedOut));
        controller()->onSyncError(-100);
        // Both states are right here: the server is running all the time, so the checker may have
        // found it before the state is read.
        QVERIFY(controller()->loginState() == VokSessionController::LocalData
                || controller()->loginState() == VokSessionController::LoggedIn);
        QTRY_COMPARE(controller()->loginState(), int(VokSessionController::LoggedIn));
    }

    void checkCodeIsRequiredAfterFailedLogins()
    {
        QSignalSpy failed(controller(), &VokSessionController::loginFailed);
        for (int attempt = 1; attempt <= 3; ++attempt) {
            QVERIFY(controller()->login("demo@example.com", "wrong", QString(), false));
            QTRY_COMPARE(failed.count(), attempt);
            // Compares two truth values: the third failure must ask for a check code, and the
            // first two must not. The text stays that of a wrong login even then, as the check
            // after the loop shows.
            QCOMPARE(controller()->errorKind() == VokSessionController::CheckCodeRequired, attempt == 3);
        }
        QCOMPARE(failed.last().at(0).toString(), WrongLoginChinese);
        QCOMPARE(controller()->loginState(), int(VokSessionController::LoggedOut));
        const QString code = checkCode();
        QVERIFY(!code.isEmpty());
        QSignalSpy succeeded(controller(), &VokSessionController::loginSucceed);
        // The fourth attempt carries the right password together with the code, and now succeeds.
        QVERIFY(controller()->login("demo@example.com", "demo1234", code, false));
        QTRY_COMPARE(succeeded.count(), 1);
    }

    // The server writes its texts in the edition's language: every request
    // the session makes names it, and a refused login reads in it.
    void requestsNameTheEditionsLanguage_data()
    {
        QTest::addColumn<bool>("japanese");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("Chinese edition") << false << WrongLoginChinese;
        QTest::newRow("Japanese edition") << true << WrongLoginJapanese;
    }
    void requestsNameTheEditionsLanguage()
    {
        QFETCH(bool, japanese);
        QFETCH(QString, refusal);
        if (japanese) {
            // init() has already built the Chinese edition. Its controller and settings have to go
            // before a data directory is laid out with the other edition's files.
            cleanup();
            m_fixture.reset(new DataFixture(AppPref::visitorUserId(), true, QString(), japaneseEdition));
            QVERIFY(AppPref::instance()->isJapaneseEdition());
            m_standin.reset(new StandinFixture);
            QVERIFY(m_standin->started());
            m_standin->recordRequests();
        }
        QSignalSpy failed(controller(), &VokSessionController::loginFailed);
        QVERIFY(controller()->login("demo@example.com", "wrong", QString(), false));
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), refusal);
        loginDemo();
        const QString language = japanese ? QStringLiteral("ja") : QStringLiteral("zh");
        // Three requests have been made by now: the refused login, the accepted login and its user
        // information.
        QCOMPARE(m_standin->languages(), QStringList({language, language, language}));
    }

    void checkCodePictureIsWritten()
    {
        QVERIFY(!checkCode().isEmpty());
        // Loading the file checks more than its existence: an incomplete or unreadable picture
        // gives a null image.
        QImage picture(controller()->checkCodeImagePath());
        QVERIFY(!picture.isNull());
        // The code itself can still be refreshed, but its picture is missing. That has to count as
        // a failed check code, and it must leave the controller idle for the next request.
        QVERIFY(m_standin->setSwitch("/sync3/captcha/image/*", "404"));
        QSignalSpy failed(controller(), &VokSessionController::getCheckCodeFailed);
        controller()->getCheckCode();
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(controller()->action(), int(VokSessionController::NoAction));
    }

    void userInformationFailures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        QTest::newRow("transport") << "500" << "Network Error" << 3;
        QTest::newRow("unreadable") << "malformed" << "Get Invalid User Infomation" << 9;
        // An empty fault stands for a failure on this computer: the server answers properly, and
        // the database refuses the row.
        QTest::newRow("not written on this computer")
            << ""
            << "The user information could not be saved on this computer." << 11;
        // Beyond what a user's information can be: a failed request, before
        // any of it is parsed on the GUI thread.
        QTest::newRow("announced 10^12 bytes") << "lie:1000"
                                               << "Network Error" << 3;
        QTest::newRow("300 MB of JSON") << QStringLiteral("pad:%1").arg(300 * VokReplyLimits::MiB) << "Network Error"
                                        << 3;
    }
    void userInformationFailures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(int, kind);
        if (fault.isEmpty()) {
            // The demo user's file refuses the user row, as a full disk would.
            const QString file = m_fixture->userFile(QString::fromLatin1(StandinStore::DemoUid));
            // The demo user's file is made from the template before the login, so that the trigger
            // is already in place when the controller writes the user.
            QVERIFY(VokTest::copyFile(m_fixture->programDir() + "/mems.rdb", file));
            QVERIFY(m_fixture->exec(file, "create trigger refuse before insert on users "
                                          "begin select raise(abort, 'database or disk is full'); end"));
            // Closes the fixture's own connection, so that it does not keep the file open while
            // the controller works on it.
            QSqlDatabase::database("fixture:" + file).close();
        } else {
            QVERIFY(m_standin->setSwitch("/sync3/userInfo", fault));
        }
        QSignalSpy failed(controller(), &VokSessionController::loginFailed);
        QVERIFY(controller()->login("demo@example.com", "demo1234", QString(), false));
        // Room for a loaded machine: the reply's own limit is what ends it.
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 60000);
        QCOMPARE(failed.at(0).at(0).toString(), message);
        QCOMPARE(controller()->errorKind(), kind);
        QCOMPARE(controller()->loginState(), int(VokSessionController::LoggedOut));
        // This holds for the refused insert as well: the failed write must not leave its
        // transaction open.
        QCOMPARE(VokDatabase::instance()->transactionDepth(), 0);
    }

    void registrationRepliesNameTheirField_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("rightCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        // Two complaints arrive as one text with a line break between them, and the kind names the
        // field of the first. With both taken it is 5 for the address, with the name alone it is
        // 4.
        QTest::newRow("address and name taken: address first")
            << "demo@example.com"
            << "demo" << true << "该邮箱已被注册。\r\n该用户名已被使用。" << 5;
        QTest::newRow("name taken") << "fresh@example.com"
                                    << "demo" << true << "该用户名已被使用。" << 4;
        QTest::newRow("wrong code") << "fresh@example.com"
                                    << "fresh" << false << "验证码不正确。" << 5;
        QTest::newRow("accepted") << "fresh@example.com" << "fresh" << true << "" << 0;
    }
    void registrationRepliesNameTheirField()
    {
        QFETCH(QString, email);
        QFETCH(QString, name);
        QFETCH(bool, rightCode);
        QFETCH(QString, message);
        QFETCH(int, kind);
        const QString code = checkCode();
        QSignalSpy failed(controller(), &VokSessionController::regFailed);
        QSignalSpy succeeded(controller(), &VokSessionController::regSucceed);
        // A code is fetched in every row, so the server is waiting for one each time. The row with
        // the wrong code differs just in the "0" it sends.
        QVERIFY(controller()->registerAccount(email, name, "secret1", rightCode ? code : "0", QString()));
        QTRY_COMPARE(failed.count() + succeeded.count(), 1);
        // An empty message marks the accepted row, so this decides which of the two signals must
        // have come.
        QCOMPARE(succeeded.count(), message.isEmpty() ? 1 : 0);
        if (!message.isEmpty())
            QCOMPARE(failed.at(0).at(0).toString(), message);
        QCOMPARE(controller()->errorKind(), kind);
    }

    void passwordFormsEndInTheirFinishedSignal_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("code");
        // The expected codes are 0 for a request the server accepts, 1 for one it refuses, and
        // -100 for one that gets no usable answer.
        QTest::newRow("ask: answered") << 11 << "" << 0;
        QTest::newRow("ask: dropped") << 11 << "500" << -100;
        QTest::newRow("recover: refused") << 12 << "" << 1;
        QTest::newRow("recover: dropped") << 12 << "500" << -100;
        QTest::newRow("change: refused") << 13 << "" << 1;
        QTest::newRow("change: dropped") << 13 << "500" << -100;
    }
    void passwordFormsEndInTheirFinishedSignal()
    {
        QFETCH(int, form);
        QFETCH(QString, fault);
        QFETCH(int, code);
        // Changing a password is tried as a logged-in user, while the two recovery forms are tried
        // without a login.
        if (form == 13)
            loginDemo();
        const QString checkCodeText = checkCode();
        const QStringList paths{"/sync3/askForRecoverPassword", "/sync3/recoverPassword", "/sync3/changePassword"};
        // The form number picks the path: 13 - 11 = 2 is the third entry, changePassword. Other
        // paths go on working, so a fault on one form does not touch the rest.
        if (!fault.isEmpty())
            QVERIFY(m_standin->setSwitch(paths.at(form - 11), fault));
        QSignalSpy ask(controller(), &VokSessionController::askForRecoverPasswordFinished);
        QSignalSpy recover(controller(), &VokSessionController::recoverPasswordFinished);
        QSignalSpy change(controller(), &VokSessionController::changePasswordFinished);
        if (form == 11)
            QVERIFY(controller()->askForRecoverPassword("demo@example.com", checkCodeText));
        else if (form == 12)
            QVERIFY(controller()->recoverPassword("newpass1", "newpass1", checkCodeText, "no such ticket"));
        else
            QVERIFY(controller()->changePassword("wrong", "newpass1", "newpass1"));
        QSignalSpy& finished = form == 11 ? ask : form == 12 ? recover : change;
        QTRY_COMPARE(finished.count(), 1);
        // The sum makes sure that no other form's signal came along with the right one.
        QCOMPARE(ask.count() + recover.count() + change.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), code);
        // A failed form must bring a text for its page as the second argument; an accepted one may
        // leave it empty.
        QVERIFY(code == 0 || !finished.at(0).at(1).toString().isEmpty());
    }

    void commentsArePosted()
    {
        loginDemo();
        const QString code = checkCode();
        QSignalSpy succeeded(controller(), &VokSessionController::commentsSucceed);
        QSignalSpy failed(controller(), &VokSessionController::commentsFailed);
        // Both values go into one arg() call, which replaces them in a single pass. The encoded
        // text is "wrong%20%26%20odd", and a second, chained arg() could take its "%20" for a
        // place marker. Encoding the ampersand keeps it from starting a new field.
        const QString fields = QStringLiteral("PostForm[postId]=krecord_comments&PostForm[verifycode]=%1&PostForm[text]=%2")
                                   .arg(code, QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("wrong & odd"))));
        QVERIFY(controller()->postComment(fields));
        QTRY_COMPARE(succeeded.count(), 1);
        QCOMPARE(m_standin->server().store().commentCount(), 1);
        // The wrong code makes the server refuse this comment, and the refusal arrives as code 1
        // in the signal's first argument.
        QVERIFY(controller()->postComment(QStringLiteral("PostForm[text]=again&PostForm[verifycode]=0")));
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toInt(), 1);
    }

    void serverPasswordComesFromTheProvider()
    {
        QVERIFY(m_standin->setSwitch("/sync3/*", "auth:proxyuser:proxypass"));
        int asked = 0;
        VokSessionController::setCredentialsProvider([&asked](QString& user, QString& password) {
            ++asked;
            user = QStringLiteral("proxyuser");
            password = QStringLiteral("proxypass");
        });
        loginDemo();
        // The login consists of two requests that both need this password, yet the provider is
        // asked once: its answer is reused for the second.
        QCOMPARE(asked, 1);
    }

    void autoLoginFollowsTheSettings_data()
    {
        QTest::addColumn<bool>("autoLogin");
        QTest::addColumn<int>("logout");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("started");
        QTest::addColumn<int>("manual");
        QTest::newRow("saved account, auto login") << true << 0 << false << true << 0;
        QTest::newRow("logged out last time") << true << 1 << false << false << 1;
        QTest::newRow("auto login off") << false << 0 << false << false << 1;
        // A forced call starts the login although auto login is off and the user had logged out.
        // It also asks for the login page, so both outcomes are expected together.
        QTest::newRow("forced after a logout: both") << false << 1 << true << true << 1;
    }
    void autoLoginFollowsTheSettings()
    {
        QFETCH(bool, autoLogin);
        QFETCH(int, logout);
        QFETCH(bool, force);
        QFETCH(bool, started);
        QFETCH(int, manual);
        // Logging in and then resetting leaves what an earlier run of the program would: a current
        // user with a saved password, but no session.
        loginDemo();
        controller()->reset();
        AppPref* pref = AppPref::instance();
        pref->setAutoLogin(autoLogin);
        pref->setValue(QStringLiteral("logout"), logout);
        // Start-up asks this before the window is built; it must agree with
        // the login that follows.
        if (!force)
            QCOMPARE(VokSessionController::asksForLogin(), manual > 0);
        QSignalSpy manualSpy(controller(), &VokSessionController::needManualLogin);
        controller()->autoLogin(force);
        // Neither this nor the signal count waits: autoLogin() has decided, and has started the
        // login or asked for the page, when it returns.
        QCOMPARE(controller()->action() == VokSessionController::LoginAction, started);
        QCOMPARE(manualSpy.count(), manual);
        if (started)
            QTRY_COMPARE(controller()->loginState(), int(VokSessionController::LoggedIn));
        pref->remove(QStringLiteral("logout"));
    }

    // The user's file set aside as damaged takes the account's row with it;
    // the new file has none until a sign-in. The account still signs in by
    // itself, and the login page still offers its address.
    void anAccountWhoseFileWasReplacedStillSignsInByItself()
    {
        loginDemo();
        controller()->reset();
        AppPref* pref = AppPref::instance();
        pref->setAutoLogin(true);
        VokDatabase* database = VokDatabase::instance();
        const QString file = database->currentUserFile();
        // Closed first, so that the file is overwritten without an open connection on it. The
        // open() that follows meets the damaged content and still succeeds, with a new file.
        database->close();
        QVERIFY(VokTest::writeFile(file, "not a database"));
        QVERIFY(database->open());
        // Confirms the starting point: the account's row is really gone, so the address read next
        // cannot come from the database.
        QVERIFY(VokUsers::instance()->emailById(StandinStore::DemoUid).isEmpty());

        QCOMPARE(pref->currentUserEmail(), QStringLiteral("demo@example.com"));
        QSignalSpy manualSpy(controller(), &VokSessionController::needManualLogin);
        controller()->autoLogin(false);
        QCOMPARE(controller()->action(), int(VokSessionController::LoginAction));
        QVERIFY(manualSpy.isEmpty());
        QTRY_COMPARE(controller()->loginState(), int(VokSessionController::LoggedIn));
        // The login has written the row again, which ends the state without one.
        QCOMPARE(VokUsers::instance()->emailById(StandinStore::DemoUid), QStringLiteral("demo@example.com"));
    }

    void nobodySignedInBeforeAsksForLogin()
    {
        AppPref::instance()->setAutoLogin(true);
        // Auto login is on, but there is no user it could apply to, so the login page is asked for
        // and no request is started.
        AppPref::instance()->setCurrentUserId(QString());
        QVERIFY(VokSessionController::asksForLogin());
        QSignalSpy manualSpy(controller(), &VokSessionController::needManualLogin);
        controller()->autoLogin(false);
        QCOMPARE(manualSpy.count(), 1);
        QCOMPARE(controller()->action(), int(VokSessionController::NoAction));
    }

    void visitorLogsInWithoutTheServer()
    {
        controller()->visitorLogin();
        QCOMPARE(controller()->loginState(), int(VokSessionController::LoggedIn));
        QVERIFY(VokSessionController::isVisitor());
        QSignalSpy loggedOut(controller(), &VokSessionController::logoutSucceed);
        // For the visitor a logout has no effect: the state stays as it is, and no signal follows.
        controller()->logout();
        QCOMPARE(controller()->loginState(), int(VokSessionController::LoggedIn));
        // Leaves time for a signal that might come through the event loop, since checking at once
        // would miss a late one.
        QTest::qWait(100);
        QVERIFY(loggedOut.isEmpty());
        QVERIFY(paths().isEmpty());
    }

    void failedDownloadLetsTheNextStart()
    {
        QSignalSpy succeeded(controller(), &VokSessionController::downloadFileSucceed);
        QSignalSpy failed(controller(), &VokSessionController::downloadFileFailed);
        const QString folder = AppPref::instance()->cachePath() + "/downloads";
        const QString missing = m_standin->baseUrl() + "books/packs/pack_99.zip";
        // The two calls follow each other without a wait. The first names a pack that is not there
        // by its full address; the second gives a path relative to the server and has to run
        // although the one before it failed.
        QVERIFY(controller()->downloadFile(missing, folder + "/missing.zip"));
        QVERIFY(controller()->downloadFile(QStringLiteral("books/packs/pack_2.md5"), folder + "/pack_2.md5"));
        QTRY_COMPARE(succeeded.count() + failed.count(), 2);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), missing);
        // The signals name a download exactly as it was asked for, so the relative path comes back
        // relative and a caller can match it with its request.
        QCOMPARE(succeeded.at(0).at(0).toString(), QStringLiteral("books/packs/pack_2.md5"));
        // A failed download must not leave an empty or partial file that could be taken for a
        // finished one.
        QVERIFY(!QFile::exists(folder + "/missing.zip"));
        QFile md5(folder + "/pack_2.md5");
        QVERIFY(md5.open(QIODevice::ReadOnly));
        // An MD5 digest has 128 bits, which makes 32 hexadecimal digits. The size also shows that
        // no error page was stored in its place.
        QCOMPARE(md5.readAll().size(), 32);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the code that moc
// generates for it has to be included below, after the definition.
VOK_TEST_MAIN(TestVokSessionController)
#include "tst_voksessioncontroller.moc"
