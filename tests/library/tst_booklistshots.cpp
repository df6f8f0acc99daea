// Opens the library page and a collection's page over a small catalogue with
// the default skin and saves pictures of them for a person to look at: all
// books with the kbase list (a row downloading, rows with the pack icon and
// the update icon, the current book's mark, collections with their arrows),
// the favourites, the notebook, a collection's page with its header bar,
// sub-books and learn chart, and a book's page with its download buttons.
// Every run checks the layout itself. For real fonts run it under Xvfb:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" library_tst_booklistshots
// Pictures go to "bookshots" in the run's picture folder; QT_SCALE_FACTOR=2
// draws them at twice the size.

#include <memory>

#include <QListWidget>
#include <QSignalSpy>

#include "apppref.h"
#include "cardfixture.h"
#include "fakeclock.h"
#include "fakepackservice.h"
#include "fixturedata.h"
#include "learnfixture.h"
#include "shotfixture.h"
#include "vokbookbarview.h"
#include "vokbooklistsheet.h"
#include "vokbooklistview.h"
#include "vokbookmodel.h"
#include "vokbooktreeview.h"
#include "vokdatasynccontroller.h"
#include "vokfavbook.h"
#include "vokkrecords.h"
#include "vokpackdownloadagent.h"
#include "vokremindercontroller.h"
#include "vokstatwidget.h"
#include "vokworkerregistry.h"

using VokTest::DataFixture;

namespace {
constexpr int Words = 21;
constexpr uint Now = 1700000000;
const QString Collection = QStringLiteral("5e0be10064656d6f030000c0");
const QString Current = QStringLiteral("5e0be10064656d6f030000c1");

} // namespace

class TestBookListShots : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<FakePackService> m_packs;
    std::unique_ptr<VokBookListSheet> m_sheet;
    QString m_dir;

    void shot(QWidget* widget, const QString& name)
    {
        VokTest::settleWidgets(6);
        const QString fault = VokTest::saveShot(widget, m_dir, name);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // A book's page scrolls its contents inside a scroll area of its own.
        QStringList scrolled;
        if (QWidget* contents = widget->findChild<QWidget*>("bookContents")) {
            scrolled << contents->objectName();
            for (QWidget* child : contents->findChildren<QWidget*>())
                scrolled << child->objectName();
        }
        const QString layout = VokTest::layoutFault(widget, scrolled);
        QVERIFY2(layout.isEmpty(), qPrintable(name + ": " + layout));
    }

    // Reloads the page and waits for the reminder thread's counts.
    void waitForCounts(VokBookListSheet& page)
    {
        QSignalSpy counted(page.bookListView()->statWidget(), &VokStatWidget::learnedCountChanged);
        page.restoreView();
        QTRY_VERIFY_WITH_TIMEOUT(counted.count() > 0, 15000);
    }

    void addBook(const QString& id, const QString& name, int type, int packId, int items)
    {
        m_fixture->addBook(id, name, packId, Words, QString::number(packId), type);
        m_fixture->exec(m_fixture->booksFile(), "update books set item_count = ?, count = ?, author_id = 'a1' where _id = ?",
                        {items, items, id});
    }

private slots:
    void initTestCase()
    {
        m_clock.reset(new FakeClock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC)));
        m_fixture.reset(new DataFixture);
        VokTest::answerSettingsFromTables();
        QVERIFY(VokTest::selectShippedSkin());
        VokTest::installCardPages(*m_fixture);
        VokTest::quietLearnSettings();
        m_dir = VokTest::shotDir(QStringLiteral("bookshots"));
        m_fixture->addKbase(Words, 1, 1);
        for (int packId = 3; packId <= 6; ++packId)
            m_fixture->addCatalogPack(packId);
        // The pack a book's page tells about.
        m_fixture->exec(m_fixture->booksFile(),
                        "update packs set name = 'English Core Pack', has_voice_pack = 1, books0_count = 4, "
                        "books_count = 12, dbsize = ?, voicesize = ? where iid = 3",
                        {3 * 1024 * 1024, 48 * 1024 * 1024});
        m_fixture->exec(m_fixture->booksFile(), "insert into authors (_id, nick) values ('a1', 'Vok Editors')");
        m_packs = std::make_unique<FakePackService>();
        m_packs->installed = {3, 5};
        m_packs->outdated = {5};

        // The current book, learned in part: its pack is installed.
        QList<VokTest::CardItem> items;
        for (const char* word : {"apple", "river", "mountain", "window", "garden", "letter", "bridge", "island"}) {
            VokTest::CardItem item;
            item.question = QString::fromLatin1(word);
            item.answer = QStringLiteral("meaning of ") + word;
            items << item;
        }
        VokTest::makeCardPack(*m_fixture, 3, Current, items, Words);
        m_fixture->exec(m_fixture->booksFile(),
                        "update books set name = ?, item_count = ?, count = ?, type = 0, pkiids = '3', author_id = 'a1' "
                        "where _id = ?",
                        {QStringLiteral("Everyday English Words"), items.size(), items.size(), Current});
        for (int i = 0; i < 5; ++i) {
            VokTest::FixtureMem mem;
            mem.uid = DataFixture::defaultUid();
            mem.krid = VokTest::cardKrecord(Current, i + 1).ref_id;
            mem.krid1 = VokTest::cardKrecord(Current, i + 1)._id;
            mem.bkid = Current;
            mem.kbiid = Words;
            mem.level = 1 + 3 * i;
            m_fixture->addMemRow(mem);
        }
        addBook(Collection, "English Grammar Collection", 2, 3, 240);
        addBook("5e0be10064656d6f030000c2", "Business English Conversation", 0, 4, 380);
        addBook("5e0be10064656d6f030000c3", "Everyday Idioms and Phrases", 0, 5, 125);
        addBook("5e0be10064656d6f030000c4", "Travel Vocabulary", 0, 6, 90);
        addBook("5e0be10064656d6f030000c5", "A Very Long Book Name That Has To Be Cut Short Somewhere On The Right", 3, 3, 60);
        addBook("5e0be10064656d6f030000c6", "Phrasal Verbs", 1, 3, 310);
        int ord = 0;
        for (const char* id : {"5e0be10064656d6f030000c4", "5e0be10064656d6f030000c5", "5e0be10064656d6f030000c6"})
            m_fixture->exec(m_fixture->booksFile(), "insert into books_collections (bkid, collection_id, ord) values (?, ?, ?)",
                            {QString::fromLatin1(id), Collection, ord++});
        AppPref::instance()->setCurrentBookId(Current);
        const QString uid = AppPref::instance()->currentUserId();
        QVERIFY(VokFavBook::instance()->add(uid, Current));
        QVERIFY(VokFavBook::instance()->add(uid, "5e0be10064656d6f030000c3"));
        m_fixture->addNotebookUser();

        VokReminderController::destroyInstance();
        VokWorkerRegistry::destroyInstance();
        VokReminderController::instance()->start();
        m_sheet = std::make_unique<VokBookListSheet>(nullptr, QString(), VokBookListSheet::AllBooksView);
        m_sheet->resize(900, 600);
        m_sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_sheet.get()));
    }

    void cleanupTestCase()
    {
        m_sheet.reset();
        VokWorkerRegistry::instance()->stopAll(10000);
        VokReminderController::destroyInstance();
        m_packs.reset();
        m_fixture.reset();
        m_clock.reset();
    }

    void allBooks()
    {
        m_sheet->onChangeView(VokBookListSheet::AllBooksView);
        VokBookListView* list = m_sheet->bookListView();
        QVERIFY(list->model()->rowCount() >= 6);
        emit VokDataSyncController::instance()->packDonwloadProgress(4, 42);
        QCOMPARE(list->model()->indexOfBook("5e0be10064656d6f030000c2").data(VokAbstractModel::PackStateRole).toInt(), 42);
        shot(m_sheet.get(), "all_books");
    }

    void favourites()
    {
        m_sheet->onChangeView(VokBookListSheet::FavoriteBooksView);
        QCOMPARE(m_sheet->bookListView()->model()->rowCount(), 2);
        shot(m_sheet.get(), "favourites");
    }

    void notebook()
    {
        m_sheet->onChangeView(VokBookListSheet::NotebookView);
        QVERIFY(m_sheet->notebookView()->bar());
        shot(m_sheet.get(), "notebook");
    }

    void collectionPage()
    {
        VokBookListSheet page(nullptr, Collection, VokBookListSheet::AllBooksView);
        page.resize(900, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.bookListView()->model()->rowCount(), 3);
        waitForCounts(page);
        shot(&page, "collection_page");

        // In a window taller than the page needs, the sub-book list keeps
        // the height of its rows: no empty block below them.
        page.resize(900, 1600);
        VokTest::settleWidgets();
        VokBookTreeView* tree = page.bookListView()->tree();
        const int rows = tree->model()->rowCount();
        QCOMPARE(tree->visualRect(tree->model()->index(rows - 1, 0)).bottom() + 1, tree->viewport()->height());
        shot(&page, "collection_page_tall");
    }

    void bookPage()
    {
        VokBookListSheet page(nullptr, Current, VokBookListSheet::AllBooksView);
        page.resize(900, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        waitForCounts(page);
        emit page.bookListView()->bar()->agent()->packDonwloadProgress(page.bookListView()->bar()->packId(), 35);
        shot(&page, "book_page");
    }
};

VOK_TEST_MAIN(TestBookListShots)
#include "tst_booklistshots.moc"
