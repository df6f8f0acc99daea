#include <algorithm>
#include <memory>

#include <QAction>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "apppref.h"
#include "bookappmodel.h"
#include "choiceview.h"
#include "currentbookwidget.h"
#include "dictdelegate.h"
#include "evaluateoptionsheet.h"
#include "evaluatesheet.h"
#include "examoptionsheet.h"
#include "fakesoundplayer.h"
#include "holdingproxy.h"
#include "imageframe.h"
#include "imagepanel.h"
#include "krecordcommentdialog.h"
#include "krecordsheet.h"
#include "krecordsheetdelegate.h"
#include "learnsheet.h"
#include "loginsheet.h"
#include "mainframe.h"
#include "mainsheet.h"
#include "mainwindow.h"
#include "messageboxanswer.h"
#include "picturechoicequestion.h"
#include "picturequestion.h"
#include "qtsingleapplication.h"
#include "questionbase.h"
#include "standinfixture.h"
#include "studyoptionsheet.h"
#include "synctestdata.h"
#include "thumbnaillist.h"
#include "tovmessagebox.h"
#include "vokabstractmodel.h"
#include "vokbookbarview.h"
#include "vokbooklistsheet.h"
#include "vokbooklistview.h"
#include "vokbookmodel.h"
#include "vokbooks.h"
#include "vokbooksync.h"
#include "vokchangekbasemenu.h"
#include "vokdatabase.h"
#include "vokdatasynccontroller.h"
#include "vokdbprefs.h"
#include "vokfilechecker.h"
#include "vokhelpsheet.h"
#include "vokkbases.h"
#include "vokkrecordmodel.h"
#include "vokkrecords.h"
#include "vokkrecordview.h"
#include "voklearninghost.h"
#include "voklearntimer.h"
#include "voklog.h"
#include "vokmemsave.h"
#include "voknetcheckerthread.h"
#include "vokpackfiles.h"
#include "vokpackmodel.h"
#include "vokpacks.h"
#include "vokpacksmd5sync.h"
#include "vokpacksync.h"
#include "vokpackview.h"
#include "vokreminddialog.h"
#include "vokremindercontroller.h"
#include "voksessioncontroller.h"
#include "voksheetmanager.h"
#include "vokstartup.h"
#include "vokstatwidget.h"
#include "voktest.h"
#include "voktrendpatternsheet.h"
#include "vokusercurrentbook.h"
#include "vokuserinfostat.h"
#include "vokuserremind.h"
#include "vokusers.h"

namespace {

// The stand-in's demo content (tools/vokmkstandin): the English book the
// program ships with, and the German packs and the picture book the server
// offers.
const QString CoreEnglish = QStringLiteral("5e0be10064656d6f03000001");
const QString GermanBasics = QStringLiteral("5e0be10064656d6f03000002");
const QString GermanPhrases = QStringLiteral("5e0be10064656d6f03000003");
const QString PictureShapes = QStringLiteral("5e0be10064656d6f03000004");
constexpr int CoreEnglishPack = 1;
constexpr int GermanBasicsPack = 2;
constexpr int GermanPhrasesPack = 3;
constexpr int PictureShapesPack = 4;
constexpr int GermanKbase = 2;
// The stand-in names its kbases in the language the program asks in: the
// Chinese edition's here.
const char* const GermanKbaseName = "德语";
constexpr int EnglishKbase = 1;
// The "comments" entry of a kbase's rank menu.
constexpr int CommentsCode = -5;
const char* const DemoEmail = "demo@example.com";
const char* const DemoPassword = "demo1234";
const char* const DemoUid = "5ded00000000000000000001";

// Every warning that a layer's question went unanswered, from the start of
// the run; the rest go on to the previous handler.
QStringList g_unanswered;
QtMessageHandler g_previous = nullptr;
void collectUnanswered(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("the program installed no answer")))
        g_unanswered << message;
    if (g_previous)
        g_previous(type, context, message);
}

QStringList actionTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    return texts;
}

QStringList itemTexts(QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// The colour most strongly coloured pixels of a picture have: in the
// stand-in's pictures, the colour the shape is filled with.
QColor mainColour(const QImage& picture)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); y += 2) {
        for (int x = 0; x < picture.width(); x += 2) {
            const QColor colour = picture.pixelColor(x, y);
            if (colour.hsvSaturation() >= 150 && colour.value() >= 80)
                ++counts[qRgb(colour.red() & 0xf0, colour.green() & 0xf0, colour.blue() & 0xf0)];
        }
    }
    QRgb most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(most))
            most = it.key();
    }
    return counts.isEmpty() ? QColor() : QColor(qRed(most) + 8, qGreen(most) + 8, qBlue(most) + 8);
}

// Pixels of the area within a small distance of the colour.
int pixelsNear(const QImage& image, const QRect& area, const QColor& colour)
{
    int near = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) <= 24 && qAbs(pixel.green() - colour.green()) <= 24
                && qAbs(pixel.blue() - colour.blue()) <= 24)
                ++near;
        }
    }
    return near;
}

// Copies the folder from with everything below it into to.
bool copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!VokTest::copyFile(file, to + file.mid(from.size())))
            return false;
    }
    return true;
}

// The pack states one book list row shows, in order, while the recorder
// lives.
class RowStates
{
public:
    RowStates(QAbstractItemModel* model, const QModelIndex& row)
        : m_row(row)
    {
        m_connection = QObject::connect(model, &QAbstractItemModel::dataChanged,
                                        [this](const QModelIndex& from, const QModelIndex& to) {
                                            if (m_row.row() >= from.row() && m_row.row() <= to.row())
                                                m_states << m_row.data(VokAbstractModel::PackStateRole);
                                        });
    }
    ~RowStates() { QObject::disconnect(m_connection); }

    // The row ended with its pack ready (nothing drawn).
    bool endedReady() const { return !m_states.isEmpty() && !m_states.last().isValid(); }
    bool showedAPercent() const
    {
        return std::any_of(m_states.cbegin(), m_states.cend(),
                           [](const QVariant& state) { return state.isValid() && state.toInt() > 0 && state.toInt() <= 100; });
    }

private:
    QPersistentModelIndex m_row;
    QList<QVariant> m_states;
    QMetaObject::Connection m_connection;
};

} // namespace

// The program as start-up puts it together (its answers to the layers'
// questions, the sync controller's connections, the main window and the
// real controllers), signed in to the in-process stand-in server as the
// demo user. Each join between a page and what it hears is followed from
// the user's action to its receiver: downloads started on a book's page and
// on the exam options reach the book list, a finished sync reaches the
// panel and the charts, comments from an item list open the dialog, the
// packs and kbases the sign-in sync brings are there without a restart, and
// no layer's question goes unanswered on the way.
class TestProgramWiring : public QObject
{
    Q_OBJECT

    VokTest::ProgramDir m_program;
    // The stand-in's files, its demo content copied: a test changes what it
    // serves without touching the build's copy other tests read.
    QTemporaryDir m_root;
    std::unique_ptr<VokTest::StandinFixture> m_standin;
    std::unique_ptr<VokStartup> m_startup;
    MainWindow* m_window = nullptr;

    VokDataSyncController* sync() { return VokDataSyncController::instance(); }
    MainFrame* home() { return m_window->mainSheet()->mainFrame(); }
    VokBookListSheet* mainBookList()
    {
        m_window->findChild<QToolButton*>(QStringLiteral("bookList"))->click();
        return m_window->mainBookListSheet();
    }
    // The first column of the first row sql gives on the user's file; -1
    // when it gives none.
    static int countInUserFile(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery query(VokDatabase::instance()->connection());
        query.prepare(sql);
        for (const QVariant& value : values)
            query.addBindValue(value);
        return query.exec() && query.next() ? query.value(0).toInt() : -1;
    }
    // Overwrites the root page of table in the user's file with noise, the
    // log written into the file first; the file checks find it.
    static bool damageUserFileTable(const QString& table)
    {
        VokDatabase* database = VokDatabase::instance();
        {
            QSqlQuery checkpoint(database->connection());
            if (!checkpoint.exec("PRAGMA wal_checkpoint(TRUNCATE)") || !checkpoint.next()
                || checkpoint.value(0).toInt() != 0)
                return false;
        }
        const int root = countInUserFile("select rootpage from sqlite_master where name = ?", {table});
        const int pageSize = countInUserFile("PRAGMA page_size");
        QFile data(database->currentUserFile());
        return root > 1 && pageSize >= 512 && data.open(QIODevice::ReadWrite) && data.seek(qint64(root - 1) * pageSize)
               && data.write(QByteArray(pageSize, char(0xa5))) == pageSize;
    }
    // The box about a damaged file, while it is up.
    static TovMessageBox* shownDatabaseProblemBox()
    {
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* box = qobject_cast<TovMessageBox*>(widget);
            if (box && box->objectName() == QLatin1String("databaseProblemBox") && box->isVisible())
                return box;
        }
        return nullptr;
    }
    // The kbases the menu offers, built as it is when it shows.
    static QStringList menuKbases(VokChangeKbaseMenu* chooser)
    {
        emit chooser->menu()->aboutToShow();
        return actionTexts(chooser->menu());
    }
    // Every queued sync job ran, the pack md5 list too.
    bool waitForSyncToEnd()
    {
        return QTest::qWaitFor([this] { return sync()->queue().isEmpty(); }, 30000);
    }
    // The reminder thread has counted what was asked, and its answers,
    // queued to this thread, have been handed out.
    bool waitForCounts()
    {
        if (!QTest::qWaitFor([] { return VokReminderController::instance()->isIdle(); }, 15000))
            return false;
        QCoreApplication::sendPostedEvents();
        return true;
    }

private slots:
    void initTestCase();
    void cleanupTestCase();

    void theAccountsBookFromTheServerIsTheHomePagesBook();
    void aBookListThatIsNoListLeavesTheAccountsBook();
    void packsOfTheSignInSyncAreListed();
    void theShippedBookIsNotMarkedOutdated();
    void theGermanKbaseIsInTheMenus();
    void aBookBarDownloadMovesItsBookListRow();
    void theExamOptionsDownloadThroughTheSameInstaller();
    void aDownloadedVoicePackSpeaksGermanCards();
    void aDownloadedPictureBookIsLearnedWithItsPictures();
    void theUsersQuestionTypeBringsPictureChoices();
    void aFinishedSyncRefreshesThePanelAndTheCharts();
    void commentsFromAnItemListOpenTheDialog();
    void theRemindDialogStartsLearning();
    void aLinkedItemWhoseFetchFailsSaysSo();
    void aBooksListThatFailedOnceComesWithTheNextSync_data();
    void aBooksListThatFailedOnceComesWithTheNextSync();
    void theHelpMenuOpensTheHelpPage();
    void aRenewedUserFileIsFilledFromTheServerAtOnce();
    void aRenewalDuringTheMemsSyncStillBringsEveryServerRow();
    void theStatisticsOfAnswersNotSyncedCountOnceAfterARenewal_data();
    void theStatisticsOfAnswersNotSyncedCountOnceAfterARenewal();
    void dataVersionNoticesShowTheirBoxes();
    // Last: everything above asked the layers' questions too.
    void aWalkThroughThePagesLeavesNoQuestionUnanswered();
};

void TestProgramWiring::initTestCase()
{
    for (const char* folder : {"skin", "lang"})
        QFile::link(VokTest::binDir() + "/" + folder, m_program.path() + "/" + folder);
    g_previous = qInstallMessageHandler(collectUnanswered);
    QVERIFY(copyFolder(VokTest::binDir() + "/standin", m_root.path()));
    StandinOptions options;
    options.root = m_root.path().toStdString();
    m_standin.reset(new VokTest::StandinFixture(options));
    QVERIFY(m_standin->started());
    // The login page offers this run's stand-in as the program's server.
    m_program.writeFile(QStringLiteral("servers_local.txt"), "standin=" + m_standin->baseUrl().toUtf8() + "\n");
    // Start-up's steps as run() takes them, with the database opened as a
    // start without arguments does.
    m_startup.reset(new VokStartup(qobject_cast<QtSingleApplication*>(QCoreApplication::instance())));
    QVERIFY(m_startup->prepareApplication());
    // The settings the program read name the distribution's server: this
    // run's stand-in takes its place.
    AppPref::instance()->setServerDomain(m_standin->baseUrl());
    m_startup->addPluginPath();
    m_startup->createDatabase();
    m_startup->setFontsAndStyle();
    // Quiet players: the tests read what was played.
    FakeSoundPlayer::install();
    // Nobody signed in yet: only the shared files open.
    VokDatabase::instance()->open();
    m_window = m_startup->createMainWindow();
    m_window->outerWidget()->resize(900, 720);
    QSignalSpy manual(VokSessionController::instance(), &VokSessionController::needManualLogin);
    m_startup->handOverToLogin();
    QCOMPARE(manual.count(), 1);

    // The account chose a German book on another computer: a book the
    // program does not ship, which this computer's catalogue holds only
    // once the sign-in's sync has brought the server's.
    const QString appId = VokUserCurrentBook::instance()->appId();
    QVERIFY(!appId.isEmpty());
    StandinServer& server = m_standin->server();
    const QJsonObject choice{{"uid", DemoUid}, {"vokid", appId}, {"bkid", GermanBasics},
                             {"id", 1},        {"sync", 0},      {"ts", double(server.now())}};
    QVERIFY(server.store().putRow(
        DemoUid, "currentbook",
        {appId.toStdString(), QJsonDocument(choice).toJson(QJsonDocument::Compact).toStdString(), server.now()}));
    QVERIFY(VokBooks::instance()->bookById(GermanBasics)._id.isEmpty());

    // A visitor looks at a card first, while only the English kbase is
    // known; then the visitor leaves without an answer.
    LoginSheet* login = m_window->loginSheet();
    QVERIFY(login->isVisible());
    login->findChild<QPushButton*>(QStringLiteral("visitorsButton"))->click();
    QTRY_VERIFY(m_window->mainSheet()->isVisible());
    QVERIFY(VokKbases::instance()->contains(EnglishKbase));
    QVERIFY(!VokKbases::instance()->contains(GermanKbase));
    AppPref::instance()->setCurrentBookId(CoreEnglish);
    m_window->onLearn();
    StudyOptionSheet::instance()->button(StudyOptionSheet::LearnNew)->click();
    QTRY_VERIFY(m_window->learnSheet()->isVisible() && m_window->learnSheet()->currentCard());
    QVERIFY(m_window->learnSheet()->currentCard()->speakable);
    m_window->learnSheet()->closeSheet();
    m_window->onLogout();
    QVERIFY(login->isVisible());

    // The demo user signs in on the login page; the sign-in's sync follows.
    login->emailEdit()->setText(QString::fromLatin1(DemoEmail));
    login->passwordEdit()->setText(QString::fromLatin1(DemoPassword));
    QSignalSpy succeeded(VokSessionController::instance(), &VokSessionController::loginSucceed);
    QSignalSpy booksSynced(sync(), &VokDataSyncController::syncBookFinished);
    login->findChild<QPushButton*>(QStringLiteral("login"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(succeeded.count(), 1, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(booksSynced.count() == 1, 30000);
    QVERIFY(waitForSyncToEnd());
}

void TestProgramWiring::cleanupTestCase()
{
    for (TovMessageBox* box : m_window->findChildren<TovMessageBox*>())
        box->deleteLater();
    StudyOptionSheet::instance()->hide();
    m_startup->shutdown();
    m_startup.reset();
    VokSingletons::destroyAll();
    m_standin.reset();
    qInstallMessageHandler(g_previous);
}

// The account's book from the other computer is the home page's book once
// the server's catalogue is in, chosen and not alternating with the prompt;
// this computer keeps it as the account's choice, with nothing to send back.
void TestProgramWiring::theAccountsBookFromTheServerIsTheHomePagesBook()
{
    AppPref* pref = AppPref::instance();
    QCOMPARE(pref->currentBookId(), GermanBasics);
    QVERIFY(!pref->isCurrentBookUnset());
    CurrentBookWidget* panel = home()->currentBookWidget();
    QCOMPARE(panel->nameText(), QString("German Basics"));
    QVERIFY(!panel->isAlternating());
    QCOMPARE(VokUserCurrentBook::instance()->storedBook(DemoUid), GermanBasics);
    QVERIFY(VokUserCurrentBook::instance()->load(DemoUid).isEmpty());
    // Another sync keeps it.
    QSignalSpy ended(sync(), &VokDataSyncController::syncEnded);
    QVERIFY(sync()->syncAll());
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 30000);
    QCOMPARE(pref->currentBookId(), GermanBasics);
    QCOMPARE(panel->nameText(), QString("German Basics"));
}

// The server's books list becomes a file that is no books list (here a
// pack's database), its md5 matching: the book sync fails and keeps the
// list it had, so the home page and the book list still show the account's
// book, and the old md5 has the list fetched again at the next sync.
void TestProgramWiring::aBookListThatIsNoListLeavesTheAccountsBook()
{
    const QString packs = m_root.path() + "/books/packs/" + VokBookSync::listName();
    const QByteArray servedZip = VokTest::readFile(packs + ".zip");
    const QByteArray servedMd5 = VokTest::readFile(packs + ".md5");
    QCOMPARE(VokDataSync::storedMd5(VokBookSync::listName() + ".md5"), servedMd5);
    const QByteArray broken =
        VokTest::zipOf({{VokBookSync::listName() + ".rdb", VokTest::packDatabase("no books list")}});
    QVERIFY(VokTest::writeFile(packs + ".zip", broken));
    QVERIFY(VokTest::writeFile(packs + ".md5", VokTest::md5Of(broken)));
    // The server names new files: its list of md5s changed.
    const QString md5s = sync()->md5s();
    sync()->setMd5s(QString(32, 'e'));
    QSignalSpy failed(sync(), &VokDataSyncController::syncBookFailed);
    QSignalSpy finished(sync(), &VokDataSyncController::syncBookFinished);
    QSignalSpy ended(sync(), &VokDataSyncController::syncEnded);
    QVERIFY(sync()->syncBooks());
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 30000);
    // The server is as it was for the tests after this one.
    sync()->setMd5s(md5s);
    QVERIFY(VokTest::writeFile(packs + ".zip", servedZip));
    QVERIFY(VokTest::writeFile(packs + ".md5", servedMd5));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(VokDataSync::storedMd5(VokBookSync::listName() + ".md5"), servedMd5);
    CurrentBookWidget* panel = home()->currentBookWidget();
    QCOMPARE(AppPref::instance()->currentBookId(), GermanBasics);
    QCOMPARE(panel->nameText(), QString("German Basics"));
    VokBookListSheet* list = mainBookList();
    list->onChangeView(VokBookListSheet::AllBooksView);
    QVERIFY(list->bookListView()->model()->indexOfBook(GermanBasics).isValid());
    list->closeSheet();
}

void TestProgramWiring::packsOfTheSignInSyncAreListed()
{
    QVERIFY2(VokPacks::instance()->contains(GermanBasicsPack),
             "the catalogue still holds the books database of the start");
    VokBookListSheet* list = mainBookList();
    QVERIFY(list->isVisible());
    list->onChangeView(VokBookListSheet::PacksView);
    QListWidget* groups = list->packGroupList();
    QVERIFY(groups);
    // The packs still to download: the two German packs and the picture
    // book.
    groups->setCurrentRow(1);
    emit groups->itemClicked(groups->item(1));
    QAbstractItemModel* packs = list->findChild<VokPackView*>(QStringLiteral("packView"))->model();
    QStringList names;
    for (int row = 0; row < packs->rowCount(); ++row)
        names << packs->index(row, 0).data().toString();
    QCOMPARE(names, (QStringList{"German Basics", "German Phrases", "Picture Shapes"}));
    // The new books are in the lists, and the home page's book apps hold
    // the German book set the new list names.
    list->onChangeView(VokBookListSheet::AllBooksView);
    QVERIFY(list->bookListView()->model()->indexOfBook(GermanBasics).isValid());
    BookAppModel* apps = BookAppModel::instance();
    const QModelIndex moreWords = apps->indexForId(QStringLiteral("5e0be10064656d6f07000004"));
    QVERIFY(moreWords.isValid());
    apps->loadChildren(moreWords);
    const QString german = QStringLiteral("5e0be10064656d6f07000065");
    QVERIFY(apps->indexForId(german).isValid());
    // Its picture came with the sign-in's md5 list: the app is marked new.
    QVERIFY(apps->indexForId(german).data(BookAppModel::NewMarkRole).toBool());
    list->closeSheet();
}

// The sign-in's md5 list names the English pack the program ships as the
// server has it: the book is ready, with no update mark and no download.
void TestProgramWiring::theShippedBookIsNotMarkedOutdated()
{
    QVERIFY(VokPackFiles::hasDatabasePath(CoreEnglishPack));
    QVERIFY(QFileInfo::exists(VokPacksMd5Sync::latestDir() + "/pack_1.md5"));
    QVERIFY(!VokPackSync::isOutdated(CoreEnglishPack, false));
    VokBookListSheet* list = mainBookList();
    list->onChangeView(VokBookListSheet::AllBooksView);
    const QModelIndex row = list->bookListView()->model()->indexOfBook(CoreEnglish);
    QVERIFY(row.isValid());
    QVERIFY2(!row.data(VokAbstractModel::PackStateRole).isValid(),
             qPrintable(row.data(VokAbstractModel::PackStateRole).toString()));
    list->closeSheet();
}

void TestProgramWiring::theGermanKbaseIsInTheMenus()
{
    QVERIFY(VokKbases::instance()->contains(GermanKbase));
    VokChangeKbaseMenu* figures = home()->userinfoStat()->findChild<VokChangeKbaseMenu*>();
    QVERIFY(figures);
    QVERIFY2(menuKbases(figures).contains(GermanKbaseName), qPrintable(menuKbases(figures).join(", ")));
    VokBookListSheet* list = mainBookList();
    list->onChangeView(VokBookListSheet::AllBooksView);
    QVERIFY(list->kbaseList());
    QVERIFY2(itemTexts(list->kbaseList()).contains(GermanKbaseName),
             qPrintable(itemTexts(list->kbaseList()).join(", ")));
    list->closeSheet();
}

void TestProgramWiring::aBookBarDownloadMovesItsBookListRow()
{
    // The zip comes in pieces, so the row has something to show meanwhile.
    QVERIFY(m_standin->setSwitch(QStringLiteral("/books/packs/pack_2.zip"), QStringLiteral("slow:40")));
    VokBookListSheet* list = mainBookList();
    list->onChangeView(VokBookListSheet::AllBooksView);
    QAbstractItemModel* rows = list->bookListView()->model();
    const QModelIndex row = list->bookListView()->model()->indexOfBook(GermanBasics);
    QCOMPARE(row.data(VokAbstractModel::PackStateRole).toInt(), -1);
    RowStates states(rows, row);

    // The book's own page, opened from the list, downloads its pack.
    m_window->onShowChildBook(GermanBasics);
    auto* page = qobject_cast<VokBookListSheet*>(VokSheetManager::instance()->at(0));
    QVERIFY(page && page != list);
    VokBookBarView* bar = page->bookListView()->bar();
    QVERIFY(bar);
    auto* download = bar->findChild<QPushButton*>(QStringLiteral("download"));
    QVERIFY(download && download->isVisible());
    download->click();
    QVERIFY2(download->isChecked(), "the sync controller did not take the download");
    QTRY_VERIFY_WITH_TIMEOUT(VokPackFiles::hasDatabasePath(GermanBasicsPack), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(states.endedReady(), 10000);
    QVERIFY2(states.showedAPercent(), "the row never showed the download's percent");
    QVERIFY(!row.data(VokAbstractModel::PackStateRole).isValid());
    QVERIFY(download->isHidden());
    page->closeSheet();
    list->closeSheet();
}

void TestProgramWiring::theExamOptionsDownloadThroughTheSameInstaller()
{
    // The book list hears this download as it hears a book bar's.
    QVERIFY(m_standin->setSwitch(QStringLiteral("/books/packs/pack_3.zip"), QStringLiteral("slow:40")));
    VokBookListSheet* list = mainBookList();
    list->onChangeView(VokBookListSheet::AllBooksView);
    const QModelIndex row = list->bookListView()->model()->indexOfBook(GermanPhrases);
    QCOMPARE(row.data(VokAbstractModel::PackStateRole).toInt(), -1);
    RowStates states(list->bookListView()->model(), row);
    list->closeSheet();

    AppPref::instance()->setCurrentBookId(GermanPhrases);
    m_window->findChild<QToolButton*>(QStringLiteral("exam"))->click();
    ExamOptionSheet* options = m_window->examOptionSheet();
    QVERIFY(options->isVisible());
    QVERIFY(qobject_cast<CurrentBookWidget*>(options->bookPanel()));
    QVERIFY(options->downloadFrame()->isVisible());
    QCOMPARE(options->packId(), GermanPhrasesPack);
    QSignalSpy failed(VokDataSyncController::instance(), &VokDataSyncController::packDownloadSyncFailed);
    options->downloadButton()->click();
    QVERIFY(options->downloadButton()->isChecked());
    // Away to no book and back while the pack downloads: the page shows the
    // download under way, and the pack arrives once, without a failure.
    AppPref::instance()->setCurrentBookId(QString());
    QVERIFY(options->optionFrame()->isVisible());
    AppPref::instance()->setCurrentBookId(GermanPhrases);
    QVERIFY2(options->downloadButton()->isChecked(), "the running download is not shown");
    QTRY_VERIFY_WITH_TIMEOUT(options->optionFrame()->isVisible(), 30000);
    QVERIFY(!options->downloadFrame()->isVisible());
    QVERIFY(VokPackFiles::hasDatabasePath(GermanPhrasesPack));
    QCOMPARE(failed.count(), 0);
    QTRY_VERIFY(states.endedReady());
    QVERIFY2(states.showedAPercent(), "the book list never showed the download's percent");
    options->closeSheet();
}

void TestProgramWiring::aDownloadedVoicePackSpeaksGermanCards()
{
    m_window->onShowChildBook(GermanBasics);
    auto* page = qobject_cast<VokBookListSheet*>(VokSheetManager::instance()->at(0));
    QVERIFY(page);
    auto* voice = page->bookListView()->bar()->findChild<QPushButton*>(QStringLiteral("downloadVoice"));
    QVERIFY(voice && voice->isVisible());
    voice->click();
    QTRY_VERIFY_WITH_TIMEOUT(VokPacks::instance()->isInstalled(GermanBasicsPack), 30000);
    QTRY_VERIFY(voice->isHidden());
    page->closeSheet();

    // The German card the learner sees has its speaker and its auto-read
    // switch, and its sound plays from the pack's own file.
    AppPref::instance()->setCurrentBookId(GermanBasics);
    m_window->onLearn();
    QVERIFY(StudyOptionSheet::instance()->isVisible());
    StudyOptionSheet::instance()->button(StudyOptionSheet::LearnNew)->click();
    LearnSheet* learn = m_window->learnSheet();
    QTRY_VERIFY(learn->isVisible() && learn->currentCard());
    QuestionBase* card = learn->currentCard();
    QCOMPARE(card->krecord.kbiid, GermanKbase);
    QVERIFY(VokLearningHost::get().canPlay(card->krecord));
    auto* speaker = card->findChild<QToolButton*>(QStringLiteral("speaker"));
    auto* autoRead = card->findChild<QPushButton*>(QStringLiteral("autoReadSwitch"));
    QVERIFY(speaker && autoRead);
    QVERIFY(speaker->isVisible());
    QVERIFY(autoRead->isVisible());
    const QString voiceFile =
        QStringLiteral("/voices/%1/voice/%2.mp3").arg(GermanKbase).arg(card->krecord.question.toLower());
    auto playing = [&voiceFile]() -> FakeSoundPlayer* {
        for (FakeSoundPlayer* player : FakeSoundPlayer::made()) {
            if (!player->sources.isEmpty() && player->sources.last().endsWith(voiceFile) && player->playCount > 0)
                return player;
        }
        return nullptr;
    };
    for (FakeSoundPlayer* player : FakeSoundPlayer::made())
        player->sources.clear();
    speaker->click();
    QTRY_VERIFY(playing());
    QVERIFY(QFileInfo(playing()->sources.last()).isFile());
    learn->closeSheet();
}

// The picture book comes from its page with its pictures, and its learn
// cards draw them: a picture of the item, the strip of its pictures.
void TestProgramWiring::aDownloadedPictureBookIsLearnedWithItsPictures()
{
    m_window->onShowChildBook(PictureShapes);
    auto* page = qobject_cast<VokBookListSheet*>(VokSheetManager::instance()->at(0));
    QVERIFY(page);
    VokBookBarView* bar = page->bookListView()->bar();
    QVERIFY(bar->findChild<QPushButton*>(QStringLiteral("downloadVoice"))->isHidden());
    auto* download = bar->findChild<QPushButton*>(QStringLiteral("download"));
    QVERIFY(download && download->isVisible());
    download->click();
    QTRY_VERIFY_WITH_TIMEOUT(VokPackFiles::hasDatabasePath(PictureShapesPack), 30000);
    page->closeSheet();

    AppPref::instance()->setCurrentBookId(PictureShapes);
    m_window->onLearn();
    QVERIFY(StudyOptionSheet::instance()->isVisible());
    StudyOptionSheet::instance()->button(StudyOptionSheet::LearnNew)->click();
    LearnSheet* learn = m_window->learnSheet();
    QTRY_VERIFY(learn->isVisible() && learn->currentCard());
    auto* card = qobject_cast<PictureQuestion*>(learn->currentCard());
    QVERIFY2(card, learn->currentCard()->metaObject()->className());
    ImageFrame* frame = card->imageFrame();
    QTRY_VERIFY(frame->current() >= 0 && !frame->panel()->pixmap().isNull());
    // The picture drawn is the item's own, as its pack installed it.
    const VokKrecord item = card->krecord;
    const QString file = ImageFrame::imagePath(item.bkid, item._id, frame->numbers().at(frame->current()), 1);
    QVERIFY2(!file.isEmpty(), qPrintable(item._id));
    const QImage source(file);
    const QColor shape = mainColour(source);
    QVERIFY(shape.isValid());
    // Shapes differ in size (a thin zigzag fills a twentieth of its
    // picture): the panel draws at least half the share the file holds.
    const double share = double(pixelsNear(source, source.rect(), shape)) / (source.width() * source.height());
    // The card is fitted to its area again as the page settles: the
    // picture is looked for where the panel draws it at each look.
    ImagePanel* panel = frame->panel();
    const auto shapeDrawn = [&] {
        const QRect drawn = panel->imageRect().translated(panel->mapTo(card, QPoint()));
        return !drawn.isEmpty()
               && pixelsNear(card->grab().toImage(), drawn, shape) > drawn.width() * drawn.height() * share / 2;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(shapeDrawn(), qPrintable(shape.name()), 15000);

    // A shape of several pictures shows the strip of their thumbnails,
    // made from the installed pictures. The new items may come in any
    // order, and a third of the shapes have one picture.
    for (int skips = 0; frame->numbers().size() < 2 && skips < 9; ++skips) {
        const QString shown = learn->currentCard()->krecord._id;
        learn->actionByData(LearnSheet::Skip)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(learn->currentCard() && learn->currentCard()->krecord._id != shown, 15000);
        card = qobject_cast<PictureQuestion*>(learn->currentCard());
        QVERIFY(card);
        frame = card->imageFrame();
    }
    QVERIFY(frame->numbers().size() >= 2);
    ThumbnailList* strip = frame->thumbList();
    QVERIFY(strip->isVisible());
    QAbstractItemModel* thumbnails = strip->view()->model();
    QCOMPARE(thumbnails->rowCount(), frame->numbers().size());
    const auto allMade = [thumbnails] {
        for (int row = 0; row < thumbnails->rowCount(); ++row) {
            if (thumbnails->index(row, 0).data(Qt::UserRole).toString().isEmpty())
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allMade(), 15000);
    learn->closeSheet();
}

// The question-type menu offers no picture choice: a user's question type 6
// comes with the preferences the server keeps. Plain items of a word stock
// then ask for the picture of the word among four.
void TestProgramWiring::theUsersQuestionTypeBringsPictureChoices()
{
    QVERIFY(VokDbPrefs::instance()->setValue(QStringLiteral("qtype"), QStringLiteral("6"), 0));
    AppPref::instance()->setCurrentBookId(CoreEnglish);
    m_window->onLearn();
    StudyOptionSheet::instance()->button(StudyOptionSheet::LearnNew)->click();
    LearnSheet* learn = m_window->learnSheet();
    QTRY_VERIFY(learn->isVisible() && learn->currentCard());
    auto* card = qobject_cast<PictureChoiceQuestion*>(learn->currentCard());
    QVERIFY2(card, learn->currentCard()->metaObject()->className());
    int shown = 0;
    for (QFrame* option : card->view()->optionFrames()) {
        auto* picture = option->findChild<ImagePanel*>();
        if (option->isVisible() && picture && !picture->pixmap().isNull() && !picture->imageRect().isEmpty())
            ++shown;
    }
    QCOMPARE(shown, 4);
    // Both columns lie whole inside the card, within the skin's padding
    // around the card area.
    const auto outside = [card] {
        QStringList cut;
        for (QFrame* option : card->view()->optionFrames()) {
            const QRect inCard(option->mapTo(card, QPoint(0, 0)), option->size());
            if (option->isVisible() && !card->rect().contains(inCard))
                cut << QStringLiteral("%1,%2 %3x%4 in a card %5 wide")
                           .arg(inCard.x())
                           .arg(inCard.y())
                           .arg(inCard.width())
                           .arg(inCard.height())
                           .arg(card->width());
        }
        return cut.join(QStringLiteral("; "));
    };
    QTRY_VERIFY2(outside().isEmpty(), qPrintable(outside()));
    learn->closeSheet();
    QVERIFY(VokDbPrefs::instance()->setValue(QStringLiteral("qtype"), QStringLiteral("0"), 0));
}

void TestProgramWiring::aFinishedSyncRefreshesThePanelAndTheCharts()
{
    // The charts show another book than the panel: each asks for its own.
    AppPref::instance()->setCurrentBookId(GermanBasics);
    m_window->onShowKrecord(CoreEnglish);
    KrecordSheet* items = m_window->krecordSheet();
    QVERIFY(items->isVisible());
    QSignalSpy itemChart(items->view()->statWidget(), &VokStatWidget::learnedCountChanged);
    m_window->onShowChildBook(CoreEnglish);
    auto* collection = qobject_cast<VokBookListSheet*>(VokSheetManager::instance()->at(0));
    QVERIFY(collection && collection->bookListView()->statWidget());
    QSignalSpy collectionChart(collection->bookListView()->statWidget(), &VokStatWidget::learnedCountChanged);
    QSignalSpy bookCounts(VokReminderController::instance(), &VokReminderController::bookRankCounts);
    // The counts of the opening come first.
    QTRY_VERIFY_WITH_TIMEOUT(!itemChart.isEmpty() && !collectionChart.isEmpty(), 15000);
    QVERIFY(waitForCounts());
    itemChart.clear();
    collectionChart.clear();
    bookCounts.clear();

    // A sync that changes no learning data (a fetch of linked content):
    // nothing else of it asks for counts, the end of the sync does.
    QSignalSpy ended(sync(), &VokDataSyncController::syncEnded);
    QVERIFY(sync()->syncLinkData({CoreEnglish}, {}));
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!itemChart.isEmpty(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!collectionChart.isEmpty(), 15000);
    // The current-book panel asked for its book's counts again.
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(bookCounts.cbegin(), bookCounts.cend(),
                                         [](const QList<QVariant>& args) { return args.first() == GermanBasics; }),
                             15000);
    collection->closeSheet();
    items->closeSheet();
}

void TestProgramWiring::commentsFromAnItemListOpenTheDialog()
{
    m_window->onShowKrecord(CoreEnglish);
    KrecordSheet* items = m_window->krecordSheet();
    VokKrecordView* view = items->view();
    QTableView* table = view->findChild<QTableView*>(QStringLiteral("krecordView"));
    QTRY_VERIFY_WITH_TIMEOUT(table->model() && table->model()->rowCount() > 0, 15000);
    // The rank icon of the first row opens the kbase's rank menu.
    const QRect cell(table->columnViewportPosition(VokKrecordModel::RankColumn), table->rowViewportPosition(0),
                     table->columnWidth(VokKrecordModel::RankColumn), table->rowHeight(0));
    const QPoint icon = KrecordSheetDelegate::rankIconRect(cell, table).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, icon);
    QMenu* menu = DictDelegate::instance()->menu(EnglishKbase);
    QTRY_VERIFY(menu && menu->isVisible());
    QAction* comments = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->data().toInt() == CommentsCode && action->isVisible())
            comments = action;
    }
    QVERIFY(comments);
    menu->hide();
    comments->trigger();
    QTRY_VERIFY(KrecordCommentDialog::existing() && KrecordCommentDialog::existing()->isVisible());
    KrecordCommentDialog::existing()->hide();
    items->closeSheet();
}

void TestProgramWiring::theRemindDialogStartsLearning()
{
    AppPref::instance()->setCurrentBookId(CoreEnglish);
    VokUserRemind* tasks = home()->userRemind();
    tasks->showRemindDlg();
    VokRemindDialog* dialog = nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* found = qobject_cast<VokRemindDialog*>(widget))
            dialog = found;
    }
    QVERIFY(dialog);
    // The dialog's Study of a book: the study option's choice starts learning.
    emit dialog->learnBookByNum(StudyOptionSheet::LearnNew, 5, CoreEnglish, 1);
    QTRY_VERIFY(m_window->learnSheet()->isVisible());
    dialog->close();
    m_window->learnSheet()->closeSheet();
}

// A notebook note of a krecord that no place here holds is fetched from the
// server when it is learned; a fetch that fails ends the card's
// "Loading...": the card says that the item could not be had.
void TestProgramWiring::aLinkedItemWhoseFetchFailsSaysSo()
{
    const QString notebook = VokUsers::instance()->currentNotebookId();
    QVERIFY(!notebook.isEmpty());
    VokKrecord elsewhere;
    elsewhere._id = QStringLiteral("5e0be10064656d6f04fffff1");
    elsewhere.ref_id = QStringLiteral("5e0be10064656d6f05fffff1");
    elsewhere.bkid = QStringLiteral("5e0be10064656d6f03fffff1");
    elsewhere.kbiid = EnglishKbase;
    QVERIFY(VokKrecords::instance()->addNote(elsewhere));
    // A reply that cannot be applied (a server error would also take the
    // account off the server, and the card would ask to go online).
    QVERIFY(m_standin->setSwitch(QStringLiteral("/sync3/linkData"), QStringLiteral("malformed"), 1));
    QSignalSpy failed(sync(), &VokDataSyncController::syncLinkDataFailed);

    AppPref::instance()->setCurrentBookId(notebook);
    m_window->onLearn();
    StudyOptionSheet* options = StudyOptionSheet::instance();
    QVERIFY(options->isVisible());
    options->button(StudyOptionSheet::LearnNew)->click();
    LearnSheet* learn = m_window->learnSheet();
    QTRY_VERIFY(learn->isVisible() && learn->currentCard());
    QCOMPARE(learn->currentCard()->krecord.question, QCoreApplication::translate("LearnSheet", "Loading..."));
    QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), 15000);
    QTRY_COMPARE(learn->currentCard()->krecord.question, QCoreApplication::translate("LearnSheet", "Krecord error!"));
    learn->closeSheet();
    QVERIFY(VokKrecords::instance()->removeNote(elsewhere._id));
}

// The server offers a new books list, and names new md5s for it. The daily
// check's sync does not bring the list (a server error, a transfer cut in
// the middle, a list the check refuses) while the pack md5 list arrives;
// the next sync, the server's md5s unchanged, asks for the books list
// again and the new book is in the catalogue.
void TestProgramWiring::aBooksListThatFailedOnceComesWithTheNextSync_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("bookId");
    QTest::newRow("server error") << "500"
                                  << "5e0be10064656d6f030000a1";
    QTest::newRow("cut transfer") << "truncate"
                                  << "5e0be10064656d6f030000a2";
    QTest::newRow("refused list") << QString() << "5e0be10064656d6f030000a3";
}

void TestProgramWiring::aBooksListThatFailedOnceComesWithTheNextSync()
{
    QFETCH(QString, fault);
    QFETCH(QString, bookId);
    const QString packs = m_root.path() + "/books/packs/";
    const QString books = packs + VokBookSync::listName();
    const QString booksPath = "/books/packs/" + VokBookSync::listName() + ".zip";
    const QString entry = VokBookSync::listName() + ".rdb";
    const QString md5List = packs + VokPacksMd5Sync::listName().chopped(4);
    // The served list with one more book; the same md5 list in another zip,
    // whose md5 the user information names.
    const VokTest::ZipEntries served = VokTest::zipEntries(books + ".zip");
    QCOMPARE(served.size(), 1);
    const QString name = QStringLiteral("New book, %1").arg(QTest::currentDataTag());
    const QByteArray newList =
        VokTest::zipOf({{entry, VokTest::bookListDatabase(bookId, name, served.first().second)}});
    const QByteArray md5s = VokTest::zipOf(VokTest::zipEntries(md5List + ".zip"), QTest::currentDataTag());
    QVERIFY(!newList.isEmpty() && !md5s.isEmpty());
    QVERIFY(VokTest::writeFile(md5List + ".zip", md5s));
    QVERIFY(VokTest::writeFile(md5List + ".md5", VokTest::md5Of(md5s)));
    const QByteArray firstList =
        fault.isEmpty() ? VokTest::zipOf({{entry, VokTest::packDatabase("no books list")}}) : newList;
    QVERIFY(VokTest::writeFile(books + ".zip", firstList));
    QVERIFY(VokTest::writeFile(books + ".md5", VokTest::md5Of(firstList)));
    if (!fault.isEmpty())
        QVERIFY(m_standin->setSwitch(booksPath, fault));

    QSignalSpy failed(sync(), &VokDataSyncController::syncBookFailed);
    QSignalSpy finished(sync(), &VokDataSyncController::syncBookFinished);
    m_window->mainSheet()->onCheckBookList();
    QVERIFY(waitForSyncToEnd());
    QCOMPARE(failed.count(), 1);
    QCOMPARE(finished.count(), 0);
    QVERIFY(VokBooks::instance()->bookById(bookId)._id.isEmpty());

    // The server serves the list whole now; its md5s stay as they were.
    m_standin->server().switches().remove(booksPath.toStdString());
    QVERIFY(VokTest::writeFile(books + ".zip", newList));
    QVERIFY(VokTest::writeFile(books + ".md5", VokTest::md5Of(newList)));
    // A failed transfer took the account off the server for a while: the
    // probe that takes it back looks often here.
    VokNetCheckerThread* probe = VokNetCheckerThread::instance();
    probe->setIntervals(50, 1000);
    QTRY_COMPARE_WITH_TIMEOUT(VokSessionController::instance()->loginState(), int(VokSessionController::LoggedIn),
                              15000);
    probe->setIntervals(VokNetCheckerThread::DefaultIntervalMs, VokNetCheckerThread::DefaultConnectWaitMs);
    m_window->mainSheet()->onCheckBookList();
    QVERIFY(waitForSyncToEnd());
    QCOMPARE(failed.count(), 1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(VokBooks::instance()->bookById(bookId).name, name);
    QCOMPARE(VokDataSync::storedMd5(QStringLiteral("md5s.md5")).trimmed(), VokTest::md5Of(md5s));
}

// The help opened in the middle of learning lies over the card: the learn
// time waits while the user reads it, and goes on once the card is back.
void TestProgramWiring::theHelpMenuOpensTheHelpPage()
{
    AppPref::instance()->setCurrentBookId(CoreEnglish);
    m_window->onLearn();
    StudyOptionSheet::instance()->button(StudyOptionSheet::LearnNew)->click();
    LearnSheet* learn = m_window->learnSheet();
    QTRY_VERIFY(learn->isVisible() && learn->currentCard());
    VokLearnTimer* timer = VokLearnTimer::instance();
    QVERIFY(timer->isRunning());

    QMenu* help = m_window->helpMenu();
    QVERIFY(help);
    help->actions().first()->trigger();
    VokHelpSheet* page = m_window->helpSheet();
    QTRY_VERIFY(page->isVisible());
    QVERIFY(!timer->isRunning());
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(page, &move);
    QVERIFY2(!timer->isRunning(), "reading the help counts as learning");

    page->closeSheet();
    QTRY_VERIFY(learn->isVisible());
    QVERIFY(timer->isRunning());
    learn->closeSheet();
}

// The user's file is found damaged while the program runs: it is kept
// aside and a new file takes its place. The account's data is synced at
// once to fill it, as the box about the damage promises, not at some later
// sync: what the server holds is in the new file again, and an answer that
// was not synced yet came over from the kept copy.
void TestProgramWiring::aRenewedUserFileIsFilledFromTheServerAtOnce()
{
    QVERIFY(waitForSyncToEnd());
    StandinServer& server = m_standin->server();
    QVERIFY(VokTest::putLearnedServerMems(server, QString::fromLatin1(DemoUid), 12, server.now()));
    VokDatabase* database = VokDatabase::instance();
    const QString file = database->currentUserFile();
    const QString unsynced = QStringLiteral("5e0be1006b6570740000a001");
    {
        QSqlQuery insert(database->connection());
        insert.prepare("insert into mems (id, _id, uid, krid, kbiid, level, df, ts, nrt, sync) "
                       "values ((select ifnull(max(id), 0) + 1 from mems), ?, ?, ?, 1, 4, 0, ?, ?, 0)");
        insert.addBindValue(QStringLiteral("5f0be1006b6570740000a001"));
        insert.addBindValue(QString::fromLatin1(DemoUid));
        insert.addBindValue(unsynced);
        insert.addBindValue(qint64(server.now()));
        insert.addBindValue(qint64(server.now()) + 3600);
        QVERIFY(insert.exec());
    }
    const QString learned = "select count(*) from mems where uid = ? and krid like '5e0be100646c726e%'";
    QCOMPARE(countInUserFile(learned, {QString::fromLatin1(DemoUid)}), 0);

    // A table's root page goes bad; the file checks read it.
    QVERIFY(damageUserFileTable("allmemstats"));
    QSignalSpy renewed(database, &VokDatabase::fileRenewed);
    database->startWholeChecks();
    QTRY_COMPARE_WITH_TIMEOUT(renewed.count(), 1, 30000);
    QCOMPARE(database->currentUserFile(), file);

    QTRY_VERIFY_WITH_TIMEOUT(countInUserFile(learned, {QString::fromLatin1(DemoUid)}) == 12, 30000);
    QVERIFY(waitForSyncToEnd());
    QTRY_VERIFY_WITH_TIMEOUT(VokMemSave::instance()->isIdle(), 30000);
    QCOMPARE(countInUserFile("select count(*) from mems where krid = ? and level = 4", {unsynced}), 1);
    // The box about the damage named the file.
    QTRY_VERIFY_WITH_TIMEOUT(shownDatabaseProblemBox(), 15000);
    QVERIFY(shownDatabaseProblemBox()->textLabel()->text().contains(
        TovMessageBox::wrappablePath(QDir::toNativeSeparators(file))));
    shownDatabaseProblemBox()->close();
}

// The user's file is renewed while a sync of the learning data waits for
// its reply (the sync asked for at the renewal is that one). The reply
// holds only what the server changed since the old file's last sync; taken
// into the new file and marked as its last sync, the server's older rows
// would never come. The sync asks again from the new file instead, and
// every row the server holds is in it.
void TestProgramWiring::aRenewalDuringTheMemsSyncStillBringsEveryServerRow()
{
    QVERIFY(waitForSyncToEnd());
    StandinServer& server = m_standin->server();
    const QString uid = QString::fromLatin1(DemoUid);
    // Rows changed on the server long before this file's last sync.
    QVERIFY(VokTest::putLearnedServerMems(server, uid, 30));
    QVERIFY(countInUserFile("select mem_ts from last_sync where uid = ?", {uid}) > 1700000000);
    VokDatabase* database = VokDatabase::instance();
    const QString file = database->currentUserFile();
    {
        VokTest::HoldingProxy proxy(m_standin->baseUrl());
        const auto direct = qScopeGuard([this] { AppPref::instance()->setServerDomain(m_standin->baseUrl()); });
        proxy.hold("/sync3/dynamicData");
        QVERIFY(sync()->syncMems());
        QVERIFY(proxy.waitForHeld(30000));

        QVERIFY(damageUserFileTable("allmemstats"));
        QSignalSpy renewed(database, &VokDatabase::fileRenewed);
        database->startWholeChecks();
        VokFileChecker::instance()->check(file);
        QTRY_COMPARE_WITH_TIMEOUT(renewed.count(), 1, 30000);
        QCOMPARE(sync()->currentType(), int(VokDataSyncController::Mems));
        proxy.release();
        QVERIFY(waitForSyncToEnd());
    }
    QTRY_VERIFY_WITH_TIMEOUT(VokMemSave::instance()->isIdle(), 30000);
    const std::vector<StandinStore::Row> rows = server.store().rowsSince(uid.toStdString(), "mem", 0);
    QVERIFY(rows.size() >= 30);
    QStringList missing;
    for (const StandinStore::Row& row : rows) {
        const QString krid = QString::fromStdString(row.key);
        if (countInUserFile("select count(*) from mems where uid = ? and krid = ?", {uid, krid}) != 1)
            missing << krid;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(' ')));
    QTRY_VERIFY_WITH_TIMEOUT(shownDatabaseProblemBox(), 15000);
    shownDatabaseProblemBox()->close();
}

// Answers written into the user's file and not synced yet are there when
// the file is found damaged while the program runs. The kept copy's
// statistics come over with the answers: the server's totals and day
// count each answer once after the renewal and the sync after it, whether
// the damage took the totals or the mems (which are written again from
// memory), and also when a sync had taken the statistics up and its reply
// found the file renewed (the sync asks again from the new file).
void TestProgramWiring::theStatisticsOfAnswersNotSyncedCountOnceAfterARenewal_data()
{
    QTest::addColumn<QString>("damaged");
    QTest::addColumn<bool>("duringSync");
    QTest::newRow("the totals") << "allmemstats" << false;
    QTest::newRow("the mems") << "mems" << false;
    QTest::newRow("the mems, while a sync takes them up") << "mems" << true;
}

void TestProgramWiring::theStatisticsOfAnswersNotSyncedCountOnceAfterARenewal()
{
    QFETCH(QString, damaged);
    QFETCH(bool, duringSync);
    QVERIFY(waitForSyncToEnd());
    QVERIFY(sync()->syncMems());
    QVERIFY(waitForSyncToEnd());
    const QString uid = QString::fromLatin1(DemoUid);
    StandinServer& server = m_standin->server();
    // The new items the server counts, over all of its rows of a kind.
    const auto serverNew = [&server, &uid](const char* kind) {
        qint64 sum = 0;
        for (const StandinStore::Row& row : server.store().rowsSince(uid.toStdString(), kind, 0)) {
            const QJsonObject values = QJsonDocument::fromJson(QByteArray::fromStdString(row.json)).object();
            sum += values.value(QStringLiteral("new")).toVariant().toLongLong();
        }
        return sum;
    };
    const qint64 totalBefore = serverNew("ms0");
    const qint64 dayBefore = serverNew("ms2");

    // A page of four new items, written and not synced; items of their own
    // for each row.
    constexpr int Answers = 4;
    static int round = 0;
    ++round;
    QVector<VokKrecord> items;
    QVector<VokLearnEntry> entries;
    for (int i = 0; i < Answers; ++i) {
        VokKrecord item;
        item.ref_id = QStringLiteral("5e0be1007374617400%1%2").arg(round, 2, 10, QChar('0')).arg(i, 4, 10, QChar('0'));
        item._id = item.ref_id;
        item.kbiid = EnglishKbase;
        item.bkid = CoreEnglish;
        VokLearnEntry entry;
        entry.oldLevel = 0;
        entry.newLevel = 1;
        entry.stage = 3;
        entry.seconds = 7;
        entry.kbiid = EnglishKbase;
        entry.answeredAt = uint(server.now());
        items << item;
        entries << entry;
    }
    VokMemSave::saveItems(items, entries, QString(), uid);
    QTRY_VERIFY_WITH_TIMEOUT(VokMemSave::instance()->isIdle(), 30000);

    VokDatabase* database = VokDatabase::instance();
    const QString file = database->currentUserFile();
    {
        VokTest::HoldingProxy proxy(m_standin->baseUrl());
        const auto direct = qScopeGuard([this] { AppPref::instance()->setServerDomain(m_standin->baseUrl()); });
        if (duringSync) {
            proxy.hold("/sync3/dynamicData");
            QVERIFY(sync()->syncMems());
            QVERIFY(proxy.waitForHeld(30000));
        }
        QVERIFY(damageUserFileTable(damaged));
        QSignalSpy renewed(database, &VokDatabase::fileRenewed);
        database->startWholeChecks();
        VokFileChecker::instance()->check(file);
        QTRY_COMPARE_WITH_TIMEOUT(renewed.count(), 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(VokMemSave::instance()->isIdle(), 30000);
        if (duringSync)
            proxy.release();
        QVERIFY(waitForSyncToEnd());
    }
    // The sync after the one that filled the new file.
    QVERIFY(sync()->syncMems());
    QVERIFY(waitForSyncToEnd());
    QCOMPARE(serverNew("ms0") - totalBefore, qint64(Answers));
    QCOMPARE(serverNew("ms2") - dayBefore, qint64(Answers));
    QTRY_VERIFY_WITH_TIMEOUT(shownDatabaseProblemBox(), 15000);
    shownDatabaseProblemBox()->close();
}

void TestProgramWiring::dataVersionNoticesShowTheirBoxes()
{
    // The sync's message box of the sign-in goes first: the answer is for
    // the notice's box.
    for (TovMessageBox* box : m_window->findChildren<TovMessageBox*>())
        box->hide();
    VokTest::AnsweredBox seen;
    VokTest::answerNextMessageBox(QDialogButtonBox::Ok, &seen);
    emit VokSessionController::instance()->dataVersionUpdated();
    QCOMPARE(seen.title, QCoreApplication::translate("MainWindow", "Data Update"));
    QCOMPARE(seen.text, QCoreApplication::translate("MainWindow", "Database updated."));
    QVERIFY(m_window->loginSheet());

    // The old database's box leads only to the update check: its one button
    // is usable and the title bar offers no other way out.
    bool shown = false;
    bool onlyItsButton = false;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
        auto* box = m_window->findChild<TovMessageBox*>(QStringLiteral("dataVersionChangedMsgBox"));
        if (!box || !box->isVisible())
            return;
        look.stop();
        shown = true;
        QPushButton* check = box->buttonBox()->button(QDialogButtonBox::Ok);
        onlyItsButton = check->isEnabled() && check->text() == QCoreApplication::translate("MainWindow", "Check Update")
                        && box->closeButton()->isHidden();
        if (onlyItsButton)
            check->click();
        else
            box->close();
    });
    look.start(20);
    emit VokSessionController::instance()->dataVersionChanged();
    QVERIFY(shown);
    QVERIFY(onlyItsButton);
    // The requested check's dialog shows; closed, it calls the check off.
    QWidget* checking = nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == QLatin1String("tovf_checkupdate_dlg") && widget->isVisible())
            checking = widget;
    }
    QVERIFY2(checking, "Check Update started no update check");
    checking->close();
}

void TestProgramWiring::aWalkThroughThePagesLeavesNoQuestionUnanswered()
{
    // The main window, a book list, a book's bar, the exam options, the
    // estimate and the trend page.
    VokBookListSheet* list = mainBookList();
    list->onChangeView(VokBookListSheet::AllBooksView);
    m_window->onShowChildBook(CoreEnglish);
    VokSheetManager::instance()->at(0)->closeSheet();
    list->closeSheet();
    m_window->findChild<QToolButton*>(QStringLiteral("exam"))->click();
    m_window->examOptionSheet()->closeSheet();
    m_window->findChild<QToolButton*>(QStringLiteral("evaluate"))->click();
    QVERIFY(m_window->evaluateOptionSheet()->isVisible());
    m_window->evaluateOptionSheet()->closeSheet();
    m_window->doShowTrendDialog();
    VokTrendPatternSheet* trend = m_window->trendSheet();
    QVERIFY(trend->isVisible());
    QVERIFY(menuKbases(trend->findChild<VokChangeKbaseMenu*>()).contains(GermanKbaseName));
    trend->closeSheet();
    QVERIFY2(g_unanswered.isEmpty(), qPrintable(g_unanswered.join('\n')));
}

int main(int argc, char** argv)
{
    VokTest::initEnvironment();
    VokLog::instance()->setLevel(2);
    VokStartup::setApplicationAttributes();
    QtSingleApplication app(QString(), argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestProgramWiring tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_programwiring.moc"
