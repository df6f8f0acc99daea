#include <QContextMenuEvent>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "apppref.h"
#include "cardfixture.h"
#include "fixturedata.h"
#include "standinfixture.h"
#include "vokdbprefs.h"
#include "voksessioncontroller.h"
#include "vokuserbanner.h"
#include "voktest.h"

using VokTest::DataFixture;
using VokTest::StandinFixture;

// Lets a VokUser travel in a QVariant, which addColumn and QFETCH need for the user column. It has
// to stand outside any namespace.
Q_DECLARE_METATYPE(VokUser)

namespace {
// Sets just the id and the group. The user name and the e-mail keep their defaults, so a test
// about names has to fill them in.
VokUser userOf(int group, const QString& groupName)
{
    VokUser user;
    user.userId = DataFixture::defaultUid();
    user.grpid = group;
    user.groupName = groupName;
    return user;
}
} // namespace

// The user banner: the group line, the Logout link and the avatar file that
// follows the user's "avatar" preference.
class TestUserBanner : public QObject
{
    Q_OBJECT

private slots:
    // Being the visitor outranks the group number. After that, group 4 shows its group name alone
    // and group 3 the grade name alone. Other groups join both with a comma, and an empty part
    // takes its comma with it: Teachers with no grade gives Teachers.
    void groupLine_data()
    {
        QTest::addColumn<VokUser>("user");
        QTest::addColumn<QString>("vip");
        QTest::addColumn<bool>("visitor");
        QTest::addColumn<QString>("line");
        QTest::newRow("the visitor, whatever its group") << userOf(3, "Members") << "Gold" << true << "visitor";
        QTest::newRow("group 4: the group name") << userOf(4, "Members") << "Gold" << false << "Members";
        QTest::newRow("group 3: the grade name") << userOf(3, "Members") << "Gold" << false << "Gold";
        QTest::newRow("other groups: both") << userOf(7, "Teachers") << "Gold" << false << "Teachers, Gold";
        QTest::newRow("other groups without a grade name") << userOf(7, "Teachers") << "" << false << "Teachers";
        QTest::newRow("other groups without a group name") << userOf(0, "") << "Normal User" << false << "Normal User";
    }
    void groupLine()
    {
        QFETCH(VokUser, user);
        QFETCH(QString, vip);
        QFETCH(bool, visitor);
        QFETCH(QString, line);
        QCOMPARE(VokUserBanner::groupLine(user, vip, visitor), line);
    }

    // Colours are accepted as exactly two parts around one comma. One part, three parts or an
    // empty text leave a new banner with the pair #b2c4a4,white.
    void logoutColors_data()
    {
        QTest::addColumn<QString>("colors");
        QTest::addColumn<QString>("kept");
        QTest::newRow("one part") << "red" << "#b2c4a4,white";
        QTest::newRow("three parts") << "red,blue,green" << "#b2c4a4,white";
        QTest::newRow("empty") << "" << "#b2c4a4,white";
        QTest::newRow("two parts") << "red,blue" << "red,blue";
    }
    void logoutColors()
    {
        QFETCH(QString, colors);
        QFETCH(QString, kept);
        DataFixture fixture;
        VokUserBanner banner;
        banner.setLogoutColors(colors);
        QCOMPARE(banner.logoutColors(), kept);
        const QStringList parts = kept.split(',');
        // The first colour is for the brackets around the link, the second for the link itself. A
        // link needs its own style, because rich text would otherwise give it the palette's link
        // colour.
        QCOMPARE(banner.logoutLabel()->text(),
                 QString("<span style=\"color:%1;\">(<a href=\"#\" style=\"color:%2;\">Logout</a>)</span>")
                     .arg(parts.at(0), parts.at(1)));
    }

    void logoutLinkAndContextMenu()
    {
        DataFixture fixture;
        VokUserBanner banner;
        QSignalSpy logout(&banner, &VokUserBanner::logoutFromUserinfo);
        // Emitting the label's signal by hand stands for a click on the link, without finding its
        // place in the text.
        emit banner.logoutLabel()->linkActivated("#");
        QCOMPARE(logout.count(), 1);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2));
        // A true answer from the filter means the event is used up, so the label does not open its
        // own menu for the link.
        QVERIFY(banner.eventFilter(banner.logoutLabel(), &menu));
    }

    void visitorShowsTheUnknownPicture()
    {
        DataFixture fixture(AppPref::visitorUserId());
        fixture.addUser(AppPref::visitorUserId());
        QVERIFY(VokTest::selectShippedSkin());
        VokUserBanner banner;
        QCOMPARE(banner.groupLabel()->text(), QString("visitor"));
        // Just the end of the path is compared, since its front depends on where the skin lies.
        QVERIFY(banner.shownAvatar().endsWith("unknown_50.png"));
    }

    // The visitor of a fresh installation has no user name: the banner
    // names it and offers the login page, never a link after nothing.
    void freshVisitorWithoutAUsersRow()
    {
        // The visitor is current but, unlike in the test above, addUser is not called, so the name
        // has to come from the banner itself.
        DataFixture fixture(AppPref::visitorUserId());
        VokUserBanner banner;
        QCOMPARE(banner.groupLabel()->text(), QString("visitor"));
        QCOMPARE(banner.nameLabel()->text(), QString("Visitor"));
        QVERIFY2(banner.logoutLabel()->text().contains(">Login</a>"), qPrintable(banner.logoutLabel()->text()));
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("visitor");
        QTest::addColumn<QString>("name");
        QTest::newRow("a user") << "anna" << false << "anna";
        QTest::newRow("a user without a name: the e-mail") << "" << false << "anna@example.org";
        QTest::newRow("the visitor without a name") << "" << true << "Visitor";
        QTest::newRow("the visitor with a name") << "guest" << true << "guest";
    }
    void displayName()
    {
        QFETCH(QString, username);
        QFETCH(bool, visitor);
        QFETCH(QString, name);
        VokUser user = userOf(4, "Members");
        user.username = username;
        // The e-mail is set in every row, the visitor's too. A visitor without a name must
        // therefore show Visitor and not the address, while a normal user without a name falls
        // back to it.
        user.email = "anna@example.org";
        QCOMPARE(VokUserBanner::displayName(user, visitor), name);
    }

    void avatarFollowsThePreference()
    {
        DataFixture fixture;
        fixture.addUser(DataFixture::defaultUid());
        QTemporaryDir root;
        const QString served = root.path() + "/books/user/avatar/" + DataFixture::defaultUid() + ".jpg";
        QImage picture(20, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // QImage::save does not create folders, so the path has to exist first.
        QDir().mkpath(QFileInfo(served).path());
        QVERIFY(picture.save(served));
        StandinOptions options;
        options.root = root.path().toStdString();
        StandinFixture standin(options);
        QVERIFY(standin.started());
        // Recording starts before the banner is built, so a request made while it is being built
        // would show up in the list as well.
        standin.recordRequests();
        QVERIFY(VokTest::selectShippedSkin());

        VokUserBanner banner;
        const QString avatar = AppPref::instance()->avatarPath();
        // The avatar must not be there yet, otherwise the wait for the file further down would
        // pass without a download.
        QVERIFY(!QFileInfo::exists(avatar));
        QVERIFY(banner.shownAvatar().endsWith("_50.png"));
        // Another key downloads nothing.
        emit VokDbPrefs::instance()->valueChanged("nickname", "x");
        emit VokDbPrefs::instance()->valueChanged("avatar", "1");
        // The download runs in the event loop, so both checks have to wait. The file can exist a
        // little before the banner has taken it up.
        QTRY_VERIFY(QFileInfo::exists(avatar));
        QTRY_COMPARE(banner.shownAvatar(), avatar);
        // One path in the list also proves that neither building the banner nor the nickname
        // signal asked for anything.
        QCOMPARE(standin.paths(), QStringList{"/books/user/avatar/" + DataFixture::defaultUid() + ".jpg"});

        // Another file's download reloads nothing; the avatar's does.
        QVERIFY(QFile::remove(avatar));
        // The file is gone by now, so a reload would show at once as a fallback picture. The old
        // path staying in place means the banner did not look.
        emit VokSessionController::instance()->downloadFileSucceed(standin.baseUrl() + "books/packs/pack_2.md5");
        QCOMPARE(banner.shownAvatar(), avatar);
        // The name x.jpg is not the user's own file, yet the reload happens. The banner looks
        // again, finds no avatar and falls back to a skin picture.
        emit VokSessionController::instance()->downloadFileSucceed(standin.baseUrl() + "books/user/avatar/x.jpg");
        QVERIFY(banner.shownAvatar().endsWith("_50.png"));
    }

    void anIdThatIsNoFileNameFetchesNothing()
    {
        DataFixture fixture;
        StandinFixture standin;
        standin.recordRequests();
        // This id holds path separators, so it cannot be a file name within one folder. The banner
        // then has no avatar file at all and keeps the unknown picture. The id is set before the
        // banner is built.
        AppPref::instance()->setCurrentUserId("../../5a0000000000000000000001");
        QVERIFY(VokTest::selectShippedSkin());
        VokUserBanner banner;
        emit VokDbPrefs::instance()->valueChanged("avatar", "1");
        // That something does not happen cannot be waited for, so the event loop gets a fixed 200
        // ms in which a request could arrive.
        QTest::qWait(200);
        QVERIFY(standin.paths().isEmpty());
        QVERIFY(VokUserBanner::avatarFile().isEmpty());
        QVERIFY(banner.shownAvatar().endsWith("unknown_50.png"));
    }
};

VOK_TEST_MAIN(TestUserBanner)
#include "tst_userbanner.moc"
