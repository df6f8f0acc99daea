// The home page: which lower panel an edition gets, the panel waiting for
// the first login, the current book following the user's choice, the data
// store's and the sync's notices, and the once-a-day book list check.
#include <algorithm>

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include "albumview.h"
#include "apppref.h"
#include "bookappview.h"
#include "currentbookwidget.h"
#include "fixturedata.h"
#include "guirowcounter.h"
#include "learnfixture.h"
#include "mainframe.h"
#include "mainsheet.h"
#include "mainwindow.h"
#include "messageboxanswer.h"
#include "pictureswallview.h"
#include "vokapplication.h"
#include "vokbooklistview.h"
#include "vokbooks.h"
#include "vokdatasynccontroller.h"
#include "vokkalvo.h"
#include "vokkrecords.h"
#include "voklog.h"
#include "vokremindercontroller.h"
#include "voksessioncontroller.h"
#include "voktest.h"
#include "vokuserbanner.h"
#include "vokuserinfostat.h"
#include "vokuserremind.h"
#include "vokutils.h"

using VokTest::DataFixture;

namespace {

const QString FolderBook = QStringLiteral("5b00000000000000000000f1");

// The home page with the syncs of its daily check written down instead of
// queued.
class WatchedHome : public MainSheet
{
public:
    using MainSheet::MainSheet;
    QStringList queued;

protected:
    void queueUserInfoSync() override { queued << QStringLiteral("userinfo"); }
    void queueBooksAndPacksSync() override { queued << QStringLiteral("books+packs"); }
};

// The distribution file of an edition with that app key.
DataFixture::ProgramSetup edition(const QString& appKey)
{
    return [appKey](const QString& dir) {
        if (!appKey.isEmpty())
            VokTest::setIniValue(dir + "/settings.txt", "app_key", appKey);
    };
}

void closeBoxes()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<TovMessageBox*>(widget))
            widget->close();
    }
}

} // namespace

class TestHomePage : public QObject
{
    Q_OBJECT

private slots:
    void lowerPanelByEditionAndAppRecord_data();
    void lowerPanelByEditionAndAppRecord();
    void lowerPanelWaitsForTheFirstLogin_data();
    void lowerPanelWaitsForTheFirstLogin();
    void theLocalTasksShowWhileTheSignInIsPending();
    void figuresThatCannotBeReadAreUnknown();
    void currentBookPanelFollowsTheBook();
    void learningRefreshesTheAlbum();
    void wallAndAlbumDrawFromALongBook_data();
    void wallAndAlbumDrawFromALongBook();
    void wallAndAlbumOfABookWithoutItems();
    void theSessionsLogLineNamesWhatWasLearned_data();
    void theSessionsLogLineNamesWhatWasLearned();
    void noteLimitNamesTheLimit();
    void dataAndSyncNotices();
    void dailyCheck_data();
    void dailyCheck();
};

void TestHomePage::lowerPanelByEditionAndAppRecord_data()
{
    QTest::addColumn<QString>("appKey");
    // The type of the book the app record names; -1: no app record at all,
    // 0: the record names a book that is not installed.
    QTest::addColumn<int>("bookType");
    QTest::addColumn<int>("kind");
    const QString picture = MainFrame::pictureEditionKey();
    const QString music = MainFrame::musicEditionKey();
    QTest::newRow("picture edition") << picture << 2 << int(MainFrame::PictureWallPanel);
    QTest::newRow("music edition") << music << 1 << int(MainFrame::AlbumPanel);
    QTest::newRow("folder book type 1") << QString() << 1 << int(MainFrame::BookListPanel);
    QTest::newRow("folder book type 2") << QString() << 2 << int(MainFrame::BookListPanel);
    QTest::newRow("folder book type 10") << QString() << 10 << int(MainFrame::BookListPanel);
    QTest::newRow("book of another type") << QString() << 3 << int(MainFrame::BookAppsPanel);
    QTest::newRow("book not installed") << QString() << 0 << int(MainFrame::BookAppsPanel);
    QTest::newRow("no app record") << QString() << -1 << int(MainFrame::BookAppsPanel);
}

void TestHomePage::lowerPanelByEditionAndAppRecord()
{
    QFETCH(QString, appKey);
    QFETCH(int, bookType);
    QFETCH(int, kind);
    DataFixture fixture(DataFixture::defaultUid(), true, QString(), edition(appKey));
    fixture.addUser(DataFixture::defaultUid());
    if (bookType > 0)
        fixture.addBook(FolderBook, "Folder", 0, 1, QString(), bookType);
    if (bookType < 0)
        fixture.exec(fixture.coreFile(), "delete from kalvo");
    else
        fixture.exec(fixture.coreFile(), "update kalvo set bkid = ?", {FolderBook});
    VokKalvo::destroyInstance();
    VokBooks::destroyInstance();

    MainFrame frame(true);
    QCOMPARE(int(frame.panelKind()), kind);
    QWidget* panel = frame.lowerPanel();
    QCOMPARE(panel->parentWidget()->objectName(), QString("folderFrame"));
    switch (kind) {
    case MainFrame::PictureWallPanel:
        QVERIFY(qobject_cast<PicturesWallView*>(panel));
        QVERIFY(panel->parentWidget()->property("pictutesWall").toBool());
        break;
    case MainFrame::AlbumPanel:
        QVERIFY(qobject_cast<AlbumView*>(panel));
        break;
    case MainFrame::BookListPanel:
        QCOMPARE(qobject_cast<VokBookListView*>(panel)->parentBookId(), FolderBook);
        break;
    default:
        QVERIFY(qobject_cast<BookAppView*>(panel));
        QVERIFY(!panel->parentWidget()->property("pictutesWall").toBool());
    }
}

// The album edition: the window brings the home page's album an item of
// the book after a session, not only at the login.
void TestHomePage::learningRefreshesTheAlbum()
{
    DataFixture fixture(DataFixture::defaultUid(), true, QString(), edition(MainFrame::musicEditionKey()));
    fixture.addUser(DataFixture::defaultUid());
    fixture.addKbase(1, 1, 1);
    const QString book = QStringLiteral("5b00000000000000000000e1");
    VokTest::makeLearnBook(fixture, book, 4);
    AppPref::instance()->setCurrentBookId(book);
    MainWindow window(true);
    auto* album = qobject_cast<AlbumView*>(window.mainSheet()->mainFrame()->lowerPanel());
    QVERIFY(album);
    QVERIFY(album->item()._id.isEmpty());
    window.onLearnFinished(2, book, 1);
    QVERIFY2(!album->item()._id.isEmpty(), "the album still shows nothing after the session");
    QCOMPARE(album->item().bkid, book);
}

void TestHomePage::wallAndAlbumDrawFromALongBook_data()
{
    // Every n-th item of the book is at level 0, the kind both views show
    // first.
    QTest::addColumn<int>("levelZeroStep");
    QTest::newRow("a few at level 0, the rest never learned") << 800;
    QTest::newRow("many at level 0") << 4;
}

// The picture wall and the album of a long book show random items of it,
// those at level 0 first, and read a few hundred rows on the GUI thread
// for it, not every item of a kind.
void TestHomePage::wallAndAlbumDrawFromALongBook()
{
    QFETCH(int, levelZeroStep);
    constexpr int Items = 4000;
    DataFixture fixture;
    fixture.addUser(DataFixture::defaultUid());
    fixture.addKbase(1, 1, 1);
    const QString book = QStringLiteral("5b00000000000000000000e2");
    VokTest::makeLearnBook(fixture, book, Items);
    fixture.exec(fixture.userFile(),
                 "with recursive n(i) as (select ? union all select i + ? from n where i + ? <= ?) "
                 "insert into mems (id, _id, ts, uid, krid, kbiid, level, df, bkid, nrt) select i, 'mem' || i, "
                 "1600000000, ?, '5c00000000000000000a' || printf('%04d', i), 1, 0, 2, ?, 1600086400 from n",
                 {levelZeroStep, levelZeroStep, levelZeroStep, Items, DataFixture::defaultUid(), book});
    AppPref::instance()->setCurrentBookId(book);
    const int levelZero = Items / levelZeroStep;
    auto atLevelZero = [levelZeroStep](const VokKrecord& item) {
        return item.question.mid(4).toInt() % levelZeroStep == 0;
    };
    auto questions = [](const PicturesWallView& wall) {
        QSet<QString> held;
        for (const VokKrecord& item : wall.items())
            held << item.question;
        return held;
    };

    PicturesWallView wall;
    AlbumView album;
    QSet<QString> first;
    {
        VokTest::GuiRowCounter rows;
        wall.refresh();
        album.refresh();
        QVERIFY2(rows.rows() < Items / 5, qPrintable(QString::number(rows.rows())));
    }
    first = questions(wall);
    QCOMPARE(first.size(), int(PicturesWallView::PictureCount));
    QCOMPARE(int(std::count_if(wall.items().begin(), wall.items().end(), atLevelZero)),
             qMin(levelZero, int(PicturesWallView::PictureCount)));
    for (const VokKrecord& item : wall.items())
        QCOMPARE(item.bkid, book);
    QVERIFY2(atLevelZero(album.item()), qPrintable(album.item().question));

    // Drawn anew each time.
    wall.refresh();
    QVERIFY(questions(wall) != first);
    const QString shown = album.item().question;
    for (int round = 0; round < 20 && album.item().question == shown; ++round)
        album.refresh();
    QVERIFY(album.item().question != shown);
    QVERIFY2(atLevelZero(album.item()), qPrintable(album.item().question));
}

// A book without items: no picture on the wall, and the album keeps the
// item it showed.
void TestHomePage::wallAndAlbumOfABookWithoutItems()
{
    DataFixture fixture;
    fixture.addUser(DataFixture::defaultUid());
    fixture.addKbase(1, 1, 1);
    const QString book = QStringLiteral("5b00000000000000000000e3");
    const QString empty = QStringLiteral("5b00000000000000000000e4");
    VokTest::makeLearnBook(fixture, book, 3);
    VokTest::makeLearnBook(fixture, empty, 0, 1, 3);
    AppPref::instance()->setCurrentBookId(book);
    PicturesWallView wall;
    AlbumView album;
    album.refresh();
    const QString shown = album.item().question;
    QVERIFY(!shown.isEmpty());
    AppPref::instance()->setCurrentBookId(empty);
    wall.refresh();
    album.refresh();
    QVERIFY(wall.items().empty());
    QCOMPARE(album.item().question, shown);
    QCOMPARE(album.titleLabel()->text(), album.item().answer);
}

void TestHomePage::theSessionsLogLineNamesWhatWasLearned_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<int>("kbiid");
    QTest::addColumn<QString>("line");
    QTest::newRow("a book") << "5b00000000000000000000e1" << 1
                            << "MainWindow::onLearnFinished 2 items of book 5b00000000000000000000e1, kbase 1.";
    QTest::newRow("one kbase's review") << "" << 1 << "MainWindow::onLearnFinished 2 items of kbase 1.";
    // The home page's review button: neither a book nor a kbase, never
    // shown as an empty book.
    QTest::newRow("the review of every kbase")
        << "" << 0 << "MainWindow::onLearnFinished 2 items of the review of every kbase's due items.";
}

void TestHomePage::theSessionsLogLineNamesWhatWasLearned()
{
    QFETCH(QString, book);
    QFETCH(int, kbiid);
    QFETCH(QString, line);
    DataFixture fixture;
    fixture.addUser(DataFixture::defaultUid());
    fixture.addKbase(1, 1, 1);
    MainWindow window(true);
    const int level = VokLog::instance()->level();
    VokLog::instance()->setLevel(2);
    QSignalSpy logged(VokLog::instance(), &VokLog::newLog);
    window.onLearnFinished(2, book, kbiid);
    VokLog::instance()->setLevel(level);
    QStringList lines;
    for (const QList<QVariant>& arguments : qAsConst(logged))
        lines << arguments.at(0).toString();
    QVERIFY2(lines.contains(line), qPrintable(lines.join(" | ")));
}

void TestHomePage::lowerPanelWaitsForTheFirstLogin_data()
{
    QTest::addColumn<bool>("autoLogin");
    QTest::newRow("signed in last time") << true;
    QTest::newRow("signed out last time") << false;
}

void TestHomePage::lowerPanelWaitsForTheFirstLogin()
{
    QFETCH(bool, autoLogin);
    DataFixture fixture;
    fixture.addUser(DataFixture::defaultUid());
    MainSheet home(autoLogin);
    home.resize(550, 800);
    home.show();
    QWidget* panel = home.mainFrame()->lowerPanel();
    QCOMPARE(panel->isVisible(), autoLogin);
    // The banner sits above the frame, in the page's own layout.
    QVERIFY(home.mainFrame()->userBanner()->isVisible());
    QVERIFY(!home.mainFrame()->isAncestorOf(home.mainFrame()->userBanner()));
    emit VokSessionController::instance()->loginSucceed();
    QVERIFY(panel->isVisible());
}

namespace {
// The current user with two items of a book due for review.
void twoItemsDue(DataFixture& fixture)
{
    fixture.addUser(DataFixture::defaultUid());
    fixture.addKbase(1, 1, 1);
    const QString book = QStringLiteral("5b00000000000000000000d1");
    VokTest::makeLearnBook(fixture, book, 5);
    for (int n = 1; n <= 2; ++n) {
        VokTest::FixtureMem mem;
        mem.uid = DataFixture::defaultUid();
        mem.krid = VokTest::learnRefId(n);
        mem.level = 3;
        mem.bkid = book;
        fixture.addMemRow(mem);
    }
    VokBooks::destroyInstance();
}
} // namespace

// The figures and tasks of the user the program starts with are on this
// computer: the home page shows them at once, while a sign-in is still on
// its way (it may take long, or fail), not "no study".
void TestHomePage::theLocalTasksShowWhileTheSignInIsPending()
{
    DataFixture fixture;
    twoItemsDue(fixture);
    QSignalSpy counted(VokReminderController::instance(), &VokReminderController::taskInfoChanged);
    MainSheet home(true);
    home.resize(550, 800);
    home.show();
    VokUserRemind* tasks = home.mainFrame()->userRemind();
    QCOMPARE(tasks->state(), 1);
    QVERIFY(tasks->reviewButton()->isEnabled());
    QVERIFY(counted.wait(10000) || counted.count() > 0);
    QCOMPARE(tasks->dueCount(0), 2);
    QVERIFY2(tasks->tasksText().contains(QStringLiteral("current tasks")), qPrintable(tasks->tasksText()));
    QVERIFY(tasks->reviewButton()->isEnabled());
}

// Figures that cannot be read (the file fails, here its mems are gone
// from under the program) are unknown, not zero: neither "no study" nor
// "none" is shown for them.
void TestHomePage::figuresThatCannotBeReadAreUnknown()
{
    DataFixture fixture;
    twoItemsDue(fixture);
    MainSheet home(true);
    home.resize(550, 800);
    home.show();
    QVERIFY(fixture.exec(fixture.userFile(), "drop table mems"));
    QSignalSpy unknown(VokReminderController::instance(), &VokReminderController::taskInfoUnknown);
    QSignalSpy times(VokReminderController::instance(), &VokReminderController::learnInfoChanged);
    home.mainFrame()->initPanel();
    VokUserRemind* tasks = home.mainFrame()->userRemind();
    QCOMPARE(tasks->state(), int(VokMem::ReminderUnknown));
    QCOMPARE(tasks->tasksText(), QStringLiteral("Tasks unknown: the learning data cannot be read."));
    QVERIFY(!tasks->reviewButton()->isEnabled());
    QVERIFY(unknown.wait(10000) || unknown.count() > 0);
    QTRY_VERIFY(!times.isEmpty());
    QCOMPARE(tasks->tasksText(), QStringLiteral("Tasks unknown: the learning data cannot be read."));
    auto* today = home.mainFrame()->userinfoStat()->findChild<QLabel*>(QStringLiteral("lbtimevalue"));
    QVERIFY(today);
    QCOMPARE(today->text(), QStringLiteral("unknown"));
}

void TestHomePage::currentBookPanelFollowsTheBook()
{
    DataFixture fixture;
    fixture.addUser(DataFixture::defaultUid());
    const QString first = DataFixture::newId();
    const QString second = DataFixture::newId();
    fixture.addBook(first, "First book", 0);
    fixture.addBook(second, "Second book", 0);
    VokBooks::destroyInstance();
    MainFrame frame(true);
    CurrentBookWidget* panel = frame.currentBookWidget();

    AppPref::instance()->setCurrentBookId(first);
    QCOMPARE(panel->book()._id, first);
    AppPref::instance()->setCurrentBookId(second);
    QCOMPARE(panel->nameText(), QString("Second book"));

    // A change to the current book's items reloads the book; a change to
    // another book leaves the panel as it is.
    fixture.exec(fixture.booksFile(), "update books set name = 'Renamed' where _id = ?", {second});
    fixture.exec(fixture.booksFile(), "update books set name = 'Other' where _id = ?", {first});
    VokBooks::destroyInstance();
    emit VokKrecords::instance()->krecordChanged(first);
    QCOMPARE(panel->nameText(), QString("Second book"));
    emit VokKrecords::instance()->krecordChanged(second);
    QCOMPARE(panel->nameText(), QString("Renamed"));
}

void TestHomePage::noteLimitNamesTheLimit()
{
    DataFixture fixture;
    MainSheet home(true);
    emit VokKrecords::instance()->noteCountExceeded(false);
    QTRY_VERIFY(VokTest::visibleMessageBoxTexts().contains("Can not add note, because count exceed 2000."));
    closeBoxes();
}

void TestHomePage::dataAndSyncNotices()
{
    DataFixture fixture;
    MainSheet home(true);
    VokDataSyncController* sync = VokDataSyncController::instance();
    emit sync->dataSyncError(-7, "The server keeps your data for a while.");
    emit sync->packDonwloadOfflineInfo();
    const QStringList texts = VokTest::visibleMessageBoxTexts();
    QVERIFY(texts.contains("The server keeps your data for a while."));
    QVERIFY(texts.contains("You are in the offline login status, does not download the file."));
    // The code is not part of the text.
    QVERIFY(!texts.join('\n').contains("-7"));
    closeBoxes();
}

void TestHomePage::dailyCheck_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<bool>("ownCheck");
    QTest::addColumn<QStringList>("queued");
    QTest::newRow("user, own check") << DataFixture::defaultUid() << true
                                     << QStringList{"userinfo", "books+packs"};
    QTest::newRow("user, user info synced elsewhere") << DataFixture::defaultUid() << false << QStringList();
    QTest::newRow("visitor") << AppPref::visitorUserId() << true << QStringList();
}

void TestHomePage::dailyCheck()
{
    QFETCH(QString, uid);
    QFETCH(bool, ownCheck);
    QFETCH(QStringList, queued);
    DataFixture fixture(uid);
    fixture.addUser(uid);
    WatchedHome home(true);
    QCOMPARE(home.dailyTimer()->interval(), 24 * 60 * 60 * 1000);
    QVERIFY(home.dailyTimer()->isActive());
    if (ownCheck)
        QMetaObject::invokeMethod(home.dailyTimer(), "timeout");
    emit VokDataSyncController::instance()->syncUserInfoFinished();
    QCOMPARE(home.queued, queued);
    // A later user-info sync, from anywhere, queues nothing more.
    emit VokDataSyncController::instance()->syncUserInfoFinished();
    QCOMPARE(home.queued, queued);
}

VOK_TEST_MAIN_APP(TestHomePage)

#include "tst_homepage.moc"
