#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>

#include "apppref.h"
#include "fakeclock.h"
#include "fixturedata.h"
#include "sinaweibo.h"
#include "standinfixture.h"
#include "standinweibo.h"
#include "tovmainwindow.h"
#include "tovmessagebox.h"
#include "vokapplication.h"
#include "voksharedlg.h"
#include "voksingleton.h"
#include "voktest.h"
#include "weibofixture.h"
#include "vokweiboauthdlg.h"

using VokTest::DataFixture;
using VokTest::StandinFixture;

namespace {

const QString User = DataFixture::defaultUid();
// The fake clock's time in seconds. A stored time of Start - 86400 is therefore exactly one day
// old, however long the test takes.
constexpr uint Start = 1700000000;

} // namespace

// The share dialog: its proposal, the length check and count, the
// automatic proposal after learning, and posting through the stand-in
// service with and without a stored token.
class TestShareDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<StandinFixture> m_standin;

    VokShareDlg* dialog() { return VokShareDlg::instance(); }
    void setText(const QString& text) { dialog()->textEdit()->setPlainText(text); }
    // Sets the token on the client's side only. The tests whose post is to be accepted call
    // allowOnService first, so that the service knows a token as well.
    void storeToken() { SinaWeibo::instance()->setToken(QStringLiteral("2.00standin1"), QStringLiteral("3600")); }
    // Issues the stand-in's first token, as an Allow on its page does.
    void allowOnService()
    {
        QNetworkReply* reply = NetworkAccessManager::instance()->get(QNetworkRequest(
            QUrl(m_standin->baseUrl() + "weibo/oauth2/authorize/allow?redirect_uri=http%3A%2F%2F127.0.0.1%2Fback")));
        // A network reply reports its end from the event loop, so a spy made right after get still
        // catches it.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        reply->deleteLater();
        QCOMPARE(m_standin->server().weibo().issuedTokens().size(), size_t(1));
    }

private slots:
    // Runs before every test and every data row. The old singletons go first, so that those made
    // later read the new clock, fixture and service.
    void init()
    {
        VokSingletons::destroyAll();
        m_clock.reset(new FakeClock(QDateTime::fromSecsSinceEpoch(Start, Qt::UTC)));
        m_fixture.reset(new DataFixture(User));
        m_standin.reset(new StandinFixture);
        QVERIFY(m_standin->started());
        QVERIFY(VokTest::useStandinWeibo(*m_fixture, *m_standin, {User}));
        AppPref::instance()->remove(VokShareDlg::shownKey(User));
        AppPref::instance()->remove(VokShareDlg::weeklyKey(User));
    }
    void cleanup()
    {
        // The singletons go while the service and the data they may use still stand; the rest
        // follows in the reverse order of init.
        VokSingletons::destroyAll();
        m_standin.reset();
        m_fixture.reset();
        m_clock.reset();
    }

    void proposalWithoutAnItem()
    {
        dialog()->setLearnedCount(3);
        dialog()->start(25);
        QVERIFY(dialog()->isVisible());
        const QString expected = QStringLiteral("#%1# need learn 25 item, learned 3 item just now. @VokStudy ")
                                     .arg(AppPref::instance()->appName());
        QCOMPARE(dialog()->textEdit()->toPlainText(), expected);
        // A letter counts half and the sum is rounded up, without the blanks at the ends: 71
        // letters take 36 and leave 104.
        QCOMPARE(dialog()->countLabel()->text(), QString("remain %1 char").arg(140 - (expected.trimmed().size() + 1) / 2));
    }

    // In the window of a first start (320 wide) the dialog lies whole over
    // the page area, not cut at the window's edges.
    void dialogFitsANarrowWindow()
    {
        TovMainWindow window;
        window.setCentralWidget(new QWidget);
        VokApplication::instance()->setMainWindow(&window);
        window.outerWidget()->setGeometry(0, 0, 320, 520);
        window.showWindow(true);
        QVERIFY(QTest::qWaitForWindowExposed(window.outerWidget()));
        window.createDialogFrame();
        dialog()->start(4);
        QVERIFY(dialog()->isVisible());
        const QRect area = window.centralWidget()->rect();
        const QRect shown(dialog()->mapTo(window.centralWidget(), QPoint(0, 0)), dialog()->size());
        // The check waits until the end: a failing QVERIFY2 returns at once, and the application
        // must not be left pointing at a window on the stack.
        dialog()->close();
        VokApplication::instance()->setMainWindow(nullptr);
        VokSingletons::destroyAll();
        QVERIFY2(area.contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                      .arg(shown.x()).arg(shown.y())
                                                      .arg(shown.width()).arg(shown.height())
                                                      .arg(area.width()).arg(area.height())));
    }

    void countLabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("exceed");
        QTest::newRow("empty") << QString() << "remain 140 char" << false;
        QTest::newRow("just fits") << QString(280, 'a') << "remain 0 char" << false;
        // (281 + 1) / 2 is 141, one over the limit; 280 letters make 140 and leave 0, which is
        // still allowed.
        QTest::newRow("one over") << QString(281, 'a') << "exceed 1 char" << true;
        // A Chinese character counts whole, so 150 of them are 10 too many.
        QTest::newRow("Chinese") << QString(150, QChar(0x5b66)) << "exceed 10 char" << true;
    }
    void countLabel()
    {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QFETCH(bool, exceed);
        // start fills in its own proposal, so the text under test has to be set after it.
        dialog()->start(1);
        setText(text);
        QCOMPARE(dialog()->countLabel()->text(), label);
        QCOMPARE(dialog()->countLabel()->property("exceed").toBool(), exceed);
    }

    // What Share does with a text: refuse it, or go on to authorise.
    void shareChecksTheLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("280 letters pass") << QString(280, 'a') << QString();
        QTest::newRow("281 letters") << QString(281, 'a') << "weibo text not exceed 140 char";
        QTest::newRow("blanks only") << QStringLiteral("    ") << "weibo text must be not empty";
        QTest::newRow("nothing") << QString() << "weibo text must be not empty";
        // The link alone has 512 characters and is still refused, so a link does not count as
        // short at just any length.
        QTest::newRow("a long link counts short") << "http://a.bc/" + QString(500, 'x') << "weibo text not exceed 140 char";
        // Taken letter by letter, the 363 characters would count 182 and be refused. The text
        // passes only if the link counts as 29 letters at most, since 250 letters and the blank
        // take 251 of 280.
        QTest::newRow("link within bounds") << QString(250, 'a') + " http://a.bc/" + QString(100, 'x') << QString();
    }
    void shareChecksTheLength()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        dialog()->start(1);
        setText(text);
        dialog()->shareButton()->click();
        QCOMPARE(dialog()->errorLabel()->text(), error);
        QCOMPARE(dialog()->isSending(), error.isEmpty());
        // Without a token a valid text goes on to the authorisation.
        QCOMPARE(dialog()->authDialog() && dialog()->authDialog()->isVisible(), error.isEmpty());
        QCOMPARE(dialog()->textEdit()->toPlainText(), text);
    }

    void shareCommandHidesTheWeeklyBox()
    {
        AppPref* pref = AppPref::instance();
        // A value that differs from the clock's time, so that a write on opening would show.
        pref->setValue(VokShareDlg::shownKey(User), 123u);
        dialog()->start(4);
        QVERIFY(dialog()->weeklyBox()->isHidden());
        QCOMPARE(pref->value(VokShareDlg::shownKey(User)).toUInt(), 123u);
    }

    void automaticProposalOpensOnce()
    {
        AppPref* pref = AppPref::instance();
        pref->setValue(VokShareDlg::weeklyKey(User), true);
        dialog()->proposeAfterLearning(6);
        // Two sessions before the panel refreshes still make one proposal.
        dialog()->proposeAfterLearning(7);
        // The text takes 9 from this refresh and 7 from the later session: the learned counts
        // replace each other and do not add up to 13.
        dialog()->onTaskInfoRefreshed(9);
        QVERIFY(dialog()->isVisible());
        QVERIFY(!dialog()->weeklyBox()->isHidden());
        QVERIFY(dialog()->weeklyBox()->isChecked());
        QVERIFY(dialog()->textEdit()->toPlainText().contains("need learn 9 item, learned 7 item just now."));
        // Opening by itself stores the clock's time, from which the next proposal is reckoned.
        QCOMPARE(pref->value(VokShareDlg::shownKey(User)).toUInt(), Start);
        dialog()->closeDialogButton()->click();
        QVERIFY(!dialog()->isVisible());
        dialog()->onTaskInfoRefreshed(8);
        QVERIFY(!dialog()->isVisible());
        // The box writes the user's choice.
        dialog()->weeklyBox()->click();
        QCOMPARE(pref->value(VokShareDlg::weeklyKey(User)).toBool(), false);
    }

    void proposalIsDue_data()
    {
        QTest::addColumn<bool>("weekly");
        QTest::addColumn<uint>("secondsAgo");
        QTest::addColumn<bool>("due");
        QTest::newRow("never shown") << false << Start << true;
        QTest::newRow("daily, a day less a second") << false << 86399u << false;
        // The bounds belong to the due side: 86399 seconds are too few for a day, 86400 are
        // enough, and a week is 604800.
        QTest::newRow("daily, a day") << false << 86400u << true;
        QTest::newRow("weekly, a day") << true << 86400u << false;
        QTest::newRow("weekly, a week less a second") << true << 604799u << false;
        QTest::newRow("weekly, a week") << true << 604800u << true;
    }
    void proposalIsDue()
    {
        QFETCH(bool, weekly);
        QFETCH(uint, secondsAgo);
        QFETCH(bool, due);
        AppPref* pref = AppPref::instance();
        pref->setValue(VokShareDlg::weeklyKey(User), weekly);
        pref->setValue(VokShareDlg::shownKey(User), Start - secondsAgo);
        QCOMPARE(VokShareDlg::isProposalDue(), due);
        // The static check and the way through a session and a refresh have to agree. The learned
        // count is kept even when no dialog opens.
        dialog()->proposeAfterLearning(1);
        dialog()->onTaskInfoRefreshed(2);
        QCOMPARE(dialog()->isVisible(), due);
        QCOMPARE(dialog()->learnedCount(), 1);
    }

    void postWithAStoredTokenThenTheBoxGoes()
    {
        allowOnService();
        storeToken();
        dialog()->start(2);
        setText(QString::fromUtf8("今天学了 12 个词"));
        dialog()->shareButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(dialog()->successBox(), 10000);
        QVERIFY(!dialog()->isVisible());
        QCOMPARE(dialog()->successBox()->textLabel()->text(), QString("send weibo successfully!"));
        const std::vector<StandinWeibo::Post> posts = m_standin->server().weibo().posts();
        QCOMPARE(posts.size(), size_t(1));
        QCOMPARE(QString::fromStdString(posts.front().status), QString::fromUtf8("今天学了 12 个词"));
        // A QPointer turns null when the box is deleted, so the test can watch it go without
        // touching freed memory.
        QPointer<TovMessageBox> box = dialog()->successBox();
        // The box has to stay for 4 seconds and be gone within 3 more, with no click from the
        // user.
        QTest::qWait(4000);
        QVERIFY(box && box->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!box, 3000);
        QVERIFY(!dialog()->successBox());
    }

    // A refused post leaves the dialog open with its message, and Share
    // posts again.
    void refusedPostShowsFailureAndShareTriesAgain()
    {
        allowOnService();
        storeToken();
        StandinWeiboSwitches switches;
        switches.refusePosts = true;
        m_standin->server().weibo().setSwitches(switches);
        dialog()->start(2);
        dialog()->shareButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(dialog()->errorLabel()->text(), QString("send weibo failed!"), 10000);
        QVERIFY(dialog()->isVisible());
        QVERIFY(!dialog()->isSending());
        m_standin->server().weibo().setSwitches(StandinWeiboSwitches());
        dialog()->shareButton()->click();
        // A count of 1 also shows that the refused post was not recorded.
        QTRY_COMPARE_WITH_TIMEOUT(m_standin->server().weibo().posts().size(), size_t(1), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(dialog()->successBox(), 10000);
    }

    // A post the service never answers fails within its limit, and Share
    // works again.
    void unansweredPostFailsAndShareTriesAgain()
    {
        allowOnService();
        storeToken();
        // With limits of 500 and 1500 ms the failure has to come inside the 4 seconds waited
        // below, well before the service's stall of 8 seconds ends.
        SinaWeibo::instance()->setTimeouts(500, 1500);
        QVERIFY(m_standin->setSwitch("/weibo/2/statuses/update.json", "stall:8000", 1));
        dialog()->start(2);
        dialog()->shareButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(dialog()->errorLabel()->text(), QString("send weibo failed!"), 4000);
        QVERIFY(!dialog()->isSending());
        dialog()->shareButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(dialog()->successBox(), 10000);
    }

    // Without a token Share opens the authorisation; closing it lets the
    // user press Share again.
    void canceledAuthorisationAllowsAnotherTry()
    {
        dialog()->start(2);
        dialog()->shareButton()->click();
        VokWeiboAuthDlg* auth = dialog()->authDialog();
        QVERIFY(auth && auth->isVisible());
        QVERIFY(dialog()->isSending());
        auth->close();
        QVERIFY(!dialog()->isSending());
        QVERIFY(dialog()->isVisible());
        dialog()->shareButton()->click();
        QVERIFY(auth->isVisible());
        // A token arriving by the redirect goes on to post at once.
        auth->onAuthFinished(QUrl(VokWeiboAuthDlg::redirectUri() + "#access_token=2.00x&expires_in=60"));
        QVERIFY(!auth->isVisible());
        // The service never issued this token, so the failure message is the sign that a post was
        // tried.
        QTRY_COMPARE_WITH_TIMEOUT(dialog()->errorLabel()->text(), QString("send weibo failed!"), 10000);
    }
};

// Qt takes the shared-context attribute into account only when it is set before the application
// object exists, so the order of these steps matters.
int main(int argc, char** argv)
{
    VokTest::initEnvironment();
    // The authorisation's web engine shares its context with the widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    VokApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestShareDialog test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharedialog.moc"
