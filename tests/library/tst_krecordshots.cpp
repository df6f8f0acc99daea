// Opens the item list and detail pages over the demo words with the default
// skin and saves pictures of them for a person to look at: a book's list
// with its rank chart, phonetics, speaker icons and three checked rows, its
// rank menu open, a kbase-wide list with book lines, a picture book with
// thumbnails, the notebook with the times items were added, and the detail
// page on a card. Every run checks the layout itself. For real fonts run it
// under Xvfb:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" library_tst_krecordshots
// Pictures go to "listshots" in the run's picture folder; QT_SCALE_FACTOR=2
// draws them at twice the size.

#include <memory>

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextStream>

#include "cardfixture.h"
#include "detailkrecordsheet.h"
#include "dictdelegate.h"
#include "fakeclock.h"
#include "fixturedata.h"
#include "krecordsheet.h"
#include "krecordsheetdelegate.h"
#include "learnfixture.h"
#include "mediafixture.h"
#include "questioncreator.h"
#include "shotfixture.h"
#include "speaker.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "vokkrecordmodel.h"
#include "vokkrecords.h"
#include "vokkrecordview.h"
#include "vokremindercontroller.h"
#include "vokstatwidget.h"
#include "voktableview.h"
#include "vokworkerregistry.h"

using VokTest::DataFixture;
using VokTest::FixtureItem;
using VokTest::FixtureMem;

namespace {
const QString Book = QStringLiteral("5e0be10064656d6f030000a1");
const QString SecondBook = QStringLiteral("5e0be10064656d6f030000a2");
const QString PictureBook = QStringLiteral("5e0be10064656d6f030000a3");
// The kbiid a pack is made under has to be the one its list is opened with: the two word books use
// Words, the picture book Pictures.
constexpr int Words = 21;
constexpr int Pictures = 22;
constexpr uint Now = 1700000000;

// One row of the word file. Column 2, counted from 0, is not read.
struct DemoWord
{
    QString word;
    QString meaning;
    QString phonetic;
};

// A file that cannot be opened gives an empty list, which the size check in initTestCase() turns
// into a failure.
QList<DemoWord> demoWords()
{
    QList<DemoWord> words;
    QFile file(VokTest::sourceDir() + "/tools/demo/words.tsv");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return words;
    QTextStream in(&file);
    // Without this Qt 5 decodes with the system's locale, and the phonetic signs would depend on
    // the machine.
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        const QStringList fields = line.split('\t');
        // value() gives an empty string for a column that is not there, so a short row is kept
        // without a phonetic.
        QString phonetic = fields.value(3).trimmed();
        // Only a pair of slashes is taken off: "/abc/" has 5 characters and becomes mid(1, 3),
        // "abc". A lone "/" both starts and ends with a slash; the size test leaves it as it is.
        if (phonetic.startsWith('/') && phonetic.endsWith('/') && phonetic.size() > 1)
            phonetic = phonetic.mid(1, phonetic.size() - 2);
        words << DemoWord{fields.value(0), fields.value(1), phonetic};
    }
    return words;
}

} // namespace

// The slots share one fixture and one sheet and run in the order they are declared. That order
// matters: rankMenuOpen() works on the list bookListWithChecks() left on screen, so a slot put
// between them must not load another one.
class TestKrecordShots : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<KrecordSheet> m_sheet;
    QString m_dir;
    QString m_notebook;

    VokKrecordView* view() { return m_sheet->view(); }
    VokTableView* table() { return view()->table(); }
    VokKrecordModel* model() { return view()->model(); }

    // A failed check leaves only this helper: the calling slot runs on, though it is reported as
    // failed. The picture is saved before the layout is checked, so a layout fault still leaves
    // something to look at.
    void shot(QWidget* widget, const QString& name)
    {
        VokTest::settleWidgets(6);
        const QString fault = VokTest::saveShot(widget, m_dir, name);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        const QString layout = VokTest::layoutFault(widget);
        QVERIFY2(layout.isEmpty(), qPrintable(name + ": " + layout));
    }

    void open(const QString& bookId, int kbiid, int rank)
    {
        // The spy has to exist before start(), or a signal sent during that call would be missed.
        // Rows alone do not prove the new list is ready, as they could be those of the list
        // before.
        QSignalSpy counted(view()->statWidget(), &VokStatWidget::learnedCountChanged);
        m_sheet->start(bookId, kbiid, rank, 0);
        QTRY_VERIFY(model() && model()->rowCount() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(counted.count() > 0, 15000);
    }

    void makeWordBook(const QString& bookId, const QString& name, int packId, const QList<DemoWord>& words)
    {
        QList<VokTest::CardItem> items;
        for (const DemoWord& word : words) {
            VokTest::CardItem item;
            item.question = word.word;
            item.answer = word.meaning;
            item.notes1 = word.phonetic;
            items << item;
        }
        VokTest::makeCardPack(*m_fixture, packId, bookId, items, Words);
        // An update changes only a row that exists, so the pack is made first.
        m_fixture->exec(m_fixture->booksFile(), "update books set name = ?, item_count = ? where _id = ?",
                        {name, words.size(), bookId});
    }

private slots:
    void initTestCase()
    {
        VokKrecord::registerMetaTypes();
        VokTest::workOffline();
        // The clock is set before any data is made, so that times do not change with the day of
        // the run.
        m_clock.reset(new FakeClock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC)));
        m_fixture.reset(new DataFixture);
        VokTest::answerSettingsFromTables();
        QVERIFY(VokTest::selectShippedSkin());
        VokTest::installCardPages(*m_fixture);
        VokTest::quietLearnSettings();
        m_dir = VokTest::shotDir(QStringLiteral("listshots"));
        m_fixture->addKbase(Words, 1, 1);
        m_fixture->addKbase(Pictures, 3, 0);

        const QList<DemoWord> words = demoWords();
        QVERIFY(words.size() > 40);
        // mid() counts from 0: the first book takes words 0 to 29, the second words 30 to 41, so
        // no row of the file goes into both.
        makeWordBook(Book, QStringLiteral("Core English Words"), 3, words.mid(0, 30));
        makeWordBook(SecondBook, QStringLiteral("Academic Words"), 4, words.mid(30, 12));
        // Words learned at every stage, some in each book, learned over the
        // last days.
        const QList<int> levels{1, 3, 5, 8, 9, 10, 12, 15, 0, -1, 2, 7};
        // Items are numbered from 1, so levels.at(0) belongs to item 1. Twelve levels in two books
        // make 24 rows.
        for (int i = 0; i < levels.size(); ++i) {
            for (const QString& bookId : {Book, SecondBook}) {
                const VokKrecord item = VokTest::cardKrecord(bookId, i + 1);
                FixtureMem mem;
                mem.uid = DataFixture::defaultUid();
                mem.krid = item.ref_id;
                mem.krid1 = item._id;
                mem.bkid = bookId;
                mem.kbiid = Words;
                mem.level = levels.at(i);
                // No two rows share a time: the first book's lie 0 to 11 hours before Now, the
                // second's 30 to 41. Item 1 of the second book, for example, gets Now - 108000.
                mem.ts = Now - uint(3600 * (i + (bookId == Book ? 0 : 30)));
                // Adding the notes further down moves the clock on by 4 * 90000 = 360000 seconds,
                // so this time has passed when the lists open.
                mem.nrt = Now + 3600;
                m_fixture->addMemRow(mem);
            }
        }

        // A picture book: each item a small picture with its caption.
        QList<VokTest::CardItem> pictures;
        for (const char* caption : {"a red apple", "a green field", "the blue sea", "an orange sunset", "a grey rock"}) {
            VokTest::CardItem item;
            // The 1 is the picture number given to picturePath() below. Each item can use it, as
            // the path is also made from the item's _id.
            item.question = QStringLiteral("[[image(1)]]");
            item.answer = QString::fromLatin1(caption);
            item.qtype = 1;
            pictures << item;
        }
        VokTest::makeCardPack(*m_fixture, 5, PictureBook, pictures, Pictures);
        m_fixture->exec(m_fixture->booksFile(), "update books set name = ? where _id = ?",
                        {QStringLiteral("Pictures of Colours"), PictureBook});
        // In the order of the captions above: colours.at(0), the red, is painted for item 1, "a
        // red apple". A caption added there needs a colour here and a new row count in
        // pictureBook().
        const QList<QColor> colours{QColor(200, 40, 40), QColor(60, 160, 60), QColor(40, 90, 200),
                                    QColor(240, 140, 30), QColor(130, 130, 130)};
        for (int i = 0; i < colours.size(); ++i) {
            const VokKrecord item = VokTest::cardKrecord(PictureBook, i + 1);
            QVERIFY(VokTest::writePicture(VokTest::picturePath(PictureBook, item._id, 1, true), QSize(160, 100),
                                          colours.at(i)));
        }

        m_notebook = m_fixture->addNotebookUser();
        // The clock moves 25 hours after each note, so the four add times differ and fall on
        // different days.
        for (int i : {2, 5, 7, 11}) {
            QVERIFY(VokKrecords::instance()->addNote(VokTest::cardKrecord(Book, i)));
            m_clock->advanceSecs(86400 + 3600);
        }

        // Dropped now that the tables are filled, so that the controller started below is a new
        // one and not one made before the data.
        VokReminderController::destroyInstance();
        VokWorkerRegistry::destroyInstance();
        VokReminderController::instance()->start();
        m_sheet = std::make_unique<KrecordSheet>();
        m_sheet->resize(900, 640);
        m_sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_sheet.get()));
    }

    void cleanupTestCase()
    {
        // The order counts: the sheet goes first, then the workers and the controller, and the
        // writer is waited for while the fixture still exists. The clock was made first and goes
        // last.
        m_sheet.reset();
        VokWorkerRegistry::instance()->stopAll(10000);
        VokReminderController::destroyInstance();
        VokTest::waitForMemsWriter();
        m_fixture.reset();
        m_clock.reset();
    }

    void bookListWithChecks()
    {
        open(Book, Words, VokKrecordModel::AllItems);
        for (int row : {1, 2, 4}) {
            const QModelIndex index = model()->index(row, 0);
            // The delegate paints the box, so there is no widget to click. Its place comes from
            // the delegate's own iconRect(), in viewport coordinates as visualRect() gives them.
            const QPoint box =
                table()->krecordDelegate()->iconRect(index, table()->visualRect(index), table()->font()).center();
            QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, box);
        }
        // The number in the text shows that all three clicks hit their boxes.
        QCOMPARE(view()->batchButton()->text(), QStringLiteral("Mark 3 items"));
        // The pointer rests on a check box.
        const QModelIndex hovered = model()->index(4, 0);
        QTest::mouseMove(table()->viewport(),
                         table()->krecordDelegate()->iconRect(hovered, table()->visualRect(hovered), table()->font())
                             .center());
        shot(m_sheet.get(), "list_book");
    }

    void rankMenuOpen()
    {
        // Column 2 holds the rank; a click on its cell opens the menu.
        const QRect cell = table()->visualRect(model()->index(3, 2));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QMenu* menu = DictDelegate::instance()->menu(Words);
        QTRY_VERIFY(menu && menu->isVisible());
        VokTest::settleWidgets(6);
        // The menu is a window of its own: both go into one picture.
        QImage page = m_sheet->grab().toImage();
        const QImage popup = menu->grab().toImage();
        QPainter painter(&page);
        // The menu's position is on the screen and the painter's in the sheet: with the sheet at
        // (100, 50), a menu at (300, 250) is drawn at (200, 200). Both images keep their device
        // pixel ratio, so this also holds at twice the size.
        painter.drawImage(m_sheet->mapFromGlobal(menu->pos()), popup);
        painter.end();
        QVERIFY(page.save(m_dir + "/list_rank_menu.png"));
        // An open popup would take the mouse and keys from the slots that follow.
        menu->hide();
    }

    void kbaseList()
    {
        // With no book id the list covers the whole kbase, so its rows have to say which book they
        // come from.
        open(QString(), Words, -102);
        QVERIFY(view()->kbaseBar()->isVisible());
        QVERIFY(!model()->index(0, 1).data(VokKrecordModel::BookLineRole).toString().isEmpty());
        shot(m_sheet.get(), "list_kbase");
    }

    void pictureBook()
    {
        m_sheet->start(PictureBook, Pictures, VokKrecordModel::AllItems, 0);
        QTRY_VERIFY(model() && model()->rowCount() == 5);
        QVERIFY(model()->index(0, 1).data(VokKrecordModel::ThumbnailRole).type() == QVariant::String);
        shot(m_sheet.get(), "list_pictures");
    }

    void notebook()
    {
        m_sheet->start(m_notebook, Words, VokKrecordModel::AllItems, 0);
        // One row for each of the four notes added in initTestCase().
        QTRY_VERIFY(model() && model()->rowCount() == 4);
        QVERIFY(model()->index(0, 1).data(VokKrecordModel::AddTimeRole).toString().startsWith("add time:"));
        shot(m_sheet.get(), "list_notebook");
    }

    void detailOnACard()
    {
        m_sheet->start(Book, Words, VokKrecordModel::AllItems, 0);
        // The notebook's list left in the sheet has 4 rows, so more than 5 can only be the book's.
        QTRY_VERIFY(model() && model()->rowCount() > 5);
        DetailKrecordSheet detail;
        detail.resize(900, 640);
        detail.show();
        QVERIFY(QTest::qWaitForWindowExposed(&detail));
        // The index belongs to the sheet's model, so the sheet must not load another list while
        // the detail page uses it.
        detail.showForModel(Book, Words, VokKrecordModel::AllItems, model()->index(4, 1));
        QVERIFY(detail.currentCard());
        shot(&detail, "detail_card");
        detail.closeSheet();
    }
};

VOK_TEST_MAIN(TestKrecordShots)
#include "tst_krecordshots.moc"
