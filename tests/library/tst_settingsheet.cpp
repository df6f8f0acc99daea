// The settings page: its entries by edition and distribution file, what each
// entry does, the addresses it hands to the desktop (values arriving
// intact), the Weibo authorisation cancelled twice, and the row painter.
#include <QDesktopServices>
#include <QListWidget>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QUrlQuery>
#include <QtTest>

#include "apppref.h"
#include "fixturedata.h"
#include "messageboxanswer.h"
#include "settingsheet.h"
#include "settingsheetdelegate.h"
#include "sinaweibo.h"
#include "vokapplication.h"
#include "vokdbprefs.h"
#include "vokneutralframeworkhost.h"
#include "voktest.h"
#include "vokutils.h"

using VokTest::DataFixture;

namespace {

// The key serves twice in edition(): as the app_key value in settings.txt and as part of the
// settings file's name, settings_vok-jp.txt.
const QString JapaneseKey = QStringLiteral("vok-jp");

// Takes the addresses the page hands to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
    // QDesktopServices calls the handler by name, so the method must stay a slot called "open"
    // that takes a QUrl. While the catcher lives, an address with one of these schemes lands in
    // the list and starts no browser or mail program.
    UrlCatcher()
    {
        for (const char* scheme : {"mailto", "http", "https"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    // URL handlers are registered for the whole process, so they are given back when the test's
    // catcher goes out of scope.
    ~UrlCatcher() override
    {
        for (const char* scheme : {"mailto", "http", "https"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
public slots:
    void open(const QUrl& url) { urls << url; }
};

// The program's answer for the signed-in user's name.
class UserName : public VokNeutralFrameworkHost
{
public:
    // The name holds characters with a meaning in a URL: & separates query items and # starts the
    // fragment. It reaches the mail whole only if it was percent-encoded.
    QString userName(const QString&) override { return QStringLiteral("A&B #1"); }
};

// An edition's distribution files: the app key, and "quickstarted" in the
// edition's settings file.
DataFixture::ProgramSetup edition(bool japanese, bool quickstarted)
{
    // Both flags are captured by value because the returned function runs after edition() has
    // ended.
    return [japanese, quickstarted](const QString& dir) {
        const QString key = japanese ? JapaneseKey : QStringLiteral("vok");
        if (japanese) {
            VokTest::setIniValue(dir + "/settings.txt", "app_key", key);
            // The copy has to come before the write below: QFile::copy refuses to replace an
            // existing file, and the Japanese file is meant to start with the contents of
            // settings_vok.txt.
            QFile::copy(dir + "/settings_vok.txt", dir + "/settings_" + key + ".txt");
        }
        // True leaves the file as it is. For edition(true, false) the value goes into
        // settings_vok-jp.txt and settings_vok.txt stays untouched.
        if (!quickstarted)
            VokTest::setIniValue(dir + "/settings_" + key + ".txt", "quickstarted", "false");
    };
}

// Keeps the rows in list order, so a comparison with the result checks order and number of entries
// as well as their wording.
QStringList texts(const QListWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

// topLevelWidgets() returns a list of its own, so closing boxes inside the loop does not disturb
// the iteration.
void closeBoxes()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<TovMessageBox*>(widget))
            widget->close();
    }
}

} // namespace

class TestSettingSheet : public QObject
{
    Q_OBJECT

private slots:
    void entriesByEdition_data();
    void entriesByEdition();
    void helpRowsRunTheirOwnAction_data();
    void helpRowsRunTheirOwnAction();
    void accountShareAndProductEntries();
    void opensOnTheFirstGroup();
    void invitationCarriesTheValuesIntact_data();
    void invitationCarriesTheValuesIntact();
    void japaneseFeedbackMail();
    void cancelAuthorizationTwice();
    void rowsAndSeparators();
};

void TestSettingSheet::entriesByEdition_data()
{
    QTest::addColumn<bool>("japanese");
    QTest::addColumn<bool>("quickstarted");
    QTest::addColumn<QStringList>("account");
    QTest::addColumn<QStringList>("share");
    QTest::addColumn<QStringList>("help");
    // The order matters beyond this table: other tests pick share entries by index, 0 for the
    // invitation, 1 for the software page, 2 for the cancellation and 3 for the Weibo page.
    const QStringList allShares{"Invite friends", "More software", "Cancel authorization", "Concern us"};
    QTest::newRow("other edition") << false << true << QStringList{"Change Password", "Change Avatar"} << allShares
                                   << QStringList{"Quick Started", "Learn Help", "Feedback"};
    // Without "Quick Started" the rows below it move up: "Learn Help" goes from row 1 to row 0, so
    // a row number alone does not tell which action belongs to it.
    QTest::newRow("other edition, quickstarted false")
        << false << false << QStringList{"Change Password", "Change Avatar"} << allShares
        << QStringList{"Learn Help", "Feedback"};
    QTest::newRow("japanese edition") << true << true << QStringList{"Change Password"}
                                      << QStringList{"Invite friends", "More software"}
                                      << QStringList{"Product Information", "Quick Started", "Learn Help", "Feedback"};
    QTest::newRow("japanese edition, quickstarted false")
        << true << false << QStringList{"Change Password"} << QStringList{"Invite friends", "More software"}
        << QStringList{"Product Information", "Learn Help", "Feedback"};
}

void TestSettingSheet::entriesByEdition()
{
    QFETCH(bool, japanese);
    QFETCH(bool, quickstarted);
    QFETCH(QStringList, account);
    QFETCH(QStringList, share);
    QFETCH(QStringList, help);
    // The fixture is built before the sheet, so the edition's files are in place when the sheet
    // fills its lists, and it is destroyed after the sheet.
    DataFixture fixture(DataFixture::defaultUid(), true, QString(), edition(japanese, quickstarted));
    // Checks that the setup took effect; otherwise a wrong edition would show up below as puzzling
    // differences in the lists.
    QCOMPARE(AppPref::instance()->isJapaneseEdition(), japanese);
    SettingSheet sheet;
    QCOMPARE(texts(sheet.groupList()), QStringList({"My Account", "Share", "Help"}));
    QCOMPARE(texts(sheet.accountList()), account);
    QCOMPARE(texts(sheet.productList()), QStringList({"Check for Updates", "View License", "About"}));
    QCOMPARE(texts(sheet.shareList()), share);
    QCOMPARE(texts(sheet.helpList()), help);
    // The property has the opposite sense of the setting: quickstarted=false makes it true.
    QCOMPARE(sheet.property("ignoreQuickstarted").toBool(), !quickstarted);
    // Every entry but the avatar row leads somewhere.
    for (QListWidget* list : {sheet.accountList(), sheet.productList(), sheet.shareList(), sheet.helpList()}) {
        for (int row = 0; row < list->count(); ++row) {
            const bool avatar = list->item(row)->text() == "Change Avatar";
            // A role that was not set gives an invalid QVariant, whose toString() is empty, so the
            // same comparison covers the missing arrow and the missing avatar.
            QCOMPARE(list->item(row)->data(SettingSheetDelegate::ArrowRole).toString(),
                     avatar ? QString() : QString("arrow"));
            QCOMPARE(list->item(row)->data(SettingSheetDelegate::AvatarRole).toString(),
                     avatar ? QString("avatar") : QString());
        }
    }
}

void TestSettingSheet::helpRowsRunTheirOwnAction_data()
{
    QTest::addColumn<bool>("japanese");
    QTest::addColumn<bool>("quickstarted");
    QTest::addColumn<QStringList>("actions");
    QTest::newRow("other edition") << false << true << QStringList{"quick", "learnHelp", "feedback"};
    QTest::newRow("other edition, quickstarted false") << false << false << QStringList{"learnHelp", "feedback"};
    QTest::newRow("japanese edition") << true << true
                                      << QStringList{"productInfo", "quick", "learnHelp", "mail"};
    QTest::newRow("japanese edition, quickstarted false")
        << true << false << QStringList{"productInfo", "learnHelp", "mail"};
}

// Runs the help rows from top to bottom and notes what each one sets off in a single list. A
// missing, doubled or swapped action therefore changes the final comparison.
void TestSettingSheet::helpRowsRunTheirOwnAction()
{
    QFETCH(bool, japanese);
    QFETCH(bool, quickstarted);
    QFETCH(QStringList, actions);
    DataFixture fixture(DataFixture::defaultUid(), true, QString(), edition(japanese, quickstarted));
    SettingSheet sheet;
    UrlCatcher desktop;
    QStringList ran;
    connect(&sheet, &SettingSheet::productInfo, [&ran] { ran << "productInfo"; });
    connect(&sheet, &SettingSheet::learnHelp, [&ran] { ran << "learnHelp"; });
    // QCOMPARE returns from the lambda alone, not from the test: a wrong file or title marks the
    // test as failed and also leaves "quick" out of the list.
    connect(&sheet, &SettingSheet::loadHtmlFile, [&ran](const QString& file, const QString& title) {
        QCOMPARE(file, QString("quick_help/quick.html"));
        QCOMPARE(title, QString("Help"));
        ran << "quick";
    });
    connect(&sheet, &SettingSheet::feedback, [&ran](const QString& path, const QString& title) {
        QCOMPARE(path, QString("site/feedback/app/vok_%1").arg(Vok::platformName()));
        QCOMPARE(title, QString("Feedback"));
        ran << "feedback";
    });
    for (int row = 0; row < sheet.helpList()->count(); ++row) {
        // The count before the click tells a new address from an old one; without it, a mail
        // opened by an earlier row would be counted again. It also keeps last() from being called
        // on an empty list.
        const int opened = desktop.urls.size();
        sheet.onHelp(sheet.helpList()->item(row));
        if (desktop.urls.size() > opened && desktop.urls.last().scheme() == "mailto")
            ran << "mail";
    }
    QCOMPARE(ran, actions);
}

void TestSettingSheet::accountShareAndProductEntries()
{
    DataFixture fixture;
    SettingSheet sheet;
    UrlCatcher desktop;
    QSignalSpy password(&sheet, &SettingSheet::changePassword);
    QSignalSpy update(&sheet, &SettingSheet::doProductUpdate);
    QSignalSpy license(&sheet, &SettingSheet::viewLicense);
    QSignalSpy about(&sheet, &SettingSheet::about);
    sheet.onAccount(sheet.accountList()->item(0));
    sheet.onAccount(sheet.accountList()->item(1));
    for (int row = 0; row < 3; ++row)
        sheet.onProduct(sheet.productList()->item(row));
    // Row 0, the invitation, and row 2, the cancellation, have tests of their own. The order of
    // these calls fixes the order of the addresses compared below.
    sheet.onShare(sheet.shareList()->item(1));
    sheet.onShare(sheet.shareList()->item(3));
    // A count of exactly 1 also shows that none of the other entries sent the same signal.
    QCOMPARE(password.count(), 1);
    QCOMPARE(update.count(), 1);
    QCOMPARE(license.count(), 1);
    QCOMPARE(about.count(), 1);
    const QString site = AppPref::instance()->productSiteUrl();
    // The avatar entry opens a web page and comes first because onAccount ran before onShare.
    QCOMPARE(desktop.urls, QList<QUrl>({QUrl(site + "mykalvo/changeAvatar"), QUrl(site + "software"),
                                        QUrl(site + "weibo")}));
}

void TestSettingSheet::opensOnTheFirstGroup()
{
    DataFixture fixture;
    SettingSheet sheet;
    // Starts from the last group, so that the return to index 0 is a real change.
    sheet.onGroup(sheet.groupList()->item(2));
    QCOMPARE(sheet.stack()->currentIndex(), 2);
    sheet.showFirstGroup();
    QCOMPARE(sheet.stack()->currentIndex(), 0);
    QCOMPARE(sheet.groupList()->currentRow(), 0);
}

void TestSettingSheet::invitationCarriesTheValuesIntact_data()
{
    QTest::addColumn<bool>("visitor");
    QTest::newRow("signed-in user") << false;
    QTest::newRow("visitor") << true;
}

void TestSettingSheet::invitationCarriesTheValuesIntact()
{
    QFETCH(bool, visitor);
    const QString uid = visitor ? AppPref::visitorUserId() : DataFixture::defaultUid();
    DataFixture fixture(uid);
    UserName names;
    // Declared after the host it installs, so it is destroyed first and the host outlives its
    // installation.
    VokFrameworkHost::ScopedInstall installed(&names);
    // The market code carries ? and =, which also have a meaning in a URL.
    VokDbPrefs::instance()->setValue("market_code", "M?1=2", 0);
    SettingSheet sheet;
    UrlCatcher desktop;
    sheet.onShare(sheet.shareList()->item(0));
    QCOMPARE(desktop.urls.size(), 1);
    const QUrl url = desktop.urls.first();
    QCOMPARE(url.scheme(), QString("mailto"));
    // QUrlQuery splits the query at each & before anything is decoded. An unescaped "A&B #1" would
    // end the body at "A", and the text from # on would belong to the fragment.
    const QUrlQuery query(url);
    const QString body = query.queryItemValue("body", QUrl::FullyDecoded);
    const QString appName = AppPref::instance()->appName();
    QVERIFY2(body.contains(appName), qPrintable(body));
    QVERIFY2(body.contains("vok"), qPrintable(body));
    QVERIFY2(body.contains('\n'), qPrintable(body));
    // One line checks both cases: the signed-in user's mail must contain the name, the visitor's
    // must not.
    QCOMPARE(body.contains("A&B #1"), !visitor);
    QCOMPARE(body.contains("M?1=2"), !visitor);
    QVERIFY(!body.contains("{BR}"));
    QVERIFY(query.hasQueryItem("subject"));
}

void TestSettingSheet::japaneseFeedbackMail()
{
    DataFixture fixture(DataFixture::defaultUid(), true, QString(), edition(true, true));
    UserName names;
    VokFrameworkHost::ScopedInstall installed(&names);
    SettingSheet sheet;
    UrlCatcher desktop;
    QSignalSpy page(&sheet, &SettingSheet::feedback);
    // Feedback is the last row in both editions, here index 3 of four, so it is found from the
    // count.
    sheet.onHelp(sheet.helpList()->item(sheet.helpList()->count() - 1));
    QCOMPARE(page.count(), 0);
    QCOMPARE(desktop.urls.size(), 1);
    const QUrlQuery query(desktop.urls.first());
    // endsWith shows that the name arrived complete and that nothing follows it.
    QVERIFY(query.queryItemValue("body", QUrl::FullyDecoded).endsWith("A&B #1"));
    QVERIFY(query.queryItemValue("subject", QUrl::FullyDecoded).contains(AppPref::instance()->appName()));
}

void TestSettingSheet::cancelAuthorizationTwice()
{
    DataFixture fixture;
    const QString key = SinaWeibo::tokenKey(DataFixture::defaultUid());
    // The first cancellation needs a stored token; the second then finds none and must give the
    // other message.
    AppPref::instance()->setValue(key, "token-1");
    SettingSheet sheet;
    sheet.onShare(sheet.shareList()->item(2));
    QCOMPARE(VokTest::visibleMessageBoxTexts(), QStringList({"Cancel authorization successfully!"}));
    // A removed key and an empty value both read as an empty string, so either way of dropping the
    // token passes.
    QCOMPARE(AppPref::instance()->value(key).toString(), QString());
    // The first box has to go, or its text would still be in the list compared after the second
    // click.
    closeBoxes();
    sheet.onShare(sheet.shareList()->item(2));
    QCOMPARE(VokTest::visibleMessageBoxTexts(), QStringList({"Not authorization!"}));
    // The box goes by itself.
    QTRY_VERIFY_WITH_TIMEOUT(VokTest::visibleMessageBoxTexts().isEmpty(), 7000);
}

void TestSettingSheet::rowsAndSeparators()
{
    DataFixture fixture;
    SettingSheet sheet;
    // Red stands out from the white background set below, so a red pixel can come only from the
    // separator line.
    sheet.setBorderLineColor(QColor(255, 0, 0));
    QCOMPARE(sheet.borderLineColor(), QColor(255, 0, 0));
    QListWidget* account = sheet.accountList();
    QCOMPARE(account->sizeHintForRow(0), SettingSheetDelegate::RowHeight);
    QCOMPARE(account->sizeHintForRow(1), SettingSheetDelegate::AvatarRowHeight);

    QListWidget* product = sheet.productList();
    // Exactly three rows high, so that the bottom edge of the last row lies within the grabbed
    // image too.
    product->resize(300, 3 * SettingSheetDelegate::RowHeight);
    product->setStyleSheet("QListWidget { background: white; } QListWidget::item { background: white; }");
    const QImage image = product->grab().toImage();
    const int x = 10;
    // A line under the first two rows, none under the last.
    for (int row = 0; row < 3; ++row) {
        const QRect rect = product->visualItemRect(product->item(row));
        // QRect::bottom() is top + height - 1, the last pixel line inside the row: a row 40 pixels
        // high starting at 0 would be read at 39.
        const QColor bottom = image.pixelColor(x, rect.bottom());
        // Compares two booleans: rows 0 and 1 must be red at that point, and row 2 must not be.
        QCOMPARE(bottom == QColor(255, 0, 0), row < 2);
    }
}

VOK_TEST_MAIN_APP(TestSettingSheet)

#include "tst_settingsheet.moc"
