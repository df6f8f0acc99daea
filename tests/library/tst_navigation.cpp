#include <functional>

#include <QAction>
#include <QToolButton>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>

#include "bookappsheet.h"
#include "cardfixture.h"
#include "currentbookwidget.h"
#include "detailkrecordsheet.h"
#include "examoptionsheet.h"
#include "figurefixture.h"
#include "guirowcounter.h"
#include "krecordsheet.h"
#include "learnfixture.h"
#include "learnsheet.h"
#include "mediafixture.h"
#include "questionbase.h"
#include "shotfixture.h"
#include "studyoptionsheet.h"
#include "tovmessagebox.h"
#include "vokapplication.h"
#include "vokbooklistsheet.h"
#include "vokdatasynccontroller.h"
#include "vokkalvo.h"
#include "vokkrecordmodel.h"
#include "vokkrecords.h"
#include "vokkrecordview.h"
#include "voklearncontroller.h"
#include "vokmem.h"
#include "vokpackdetailsheet.h"
#include "vokplaycontroller.h"
#include "vokrandom.h"
#include "voksheetmanager.h"
#include "vokuserremind.h"
#include "windowfixture.h"

using VokTest::DataFixture;

namespace {

const QString BookA = QStringLiteral("5b00000000000000000000a1");
const QString BookB = QStringLiteral("5b00000000000000000000a2");
const QString Folder = QStringLiteral("5b00000000000000000000f1");
const QString Chapters = QStringLiteral("5b00000000000000000000f2");
const QString Missing = QStringLiteral("5b00000000000000000000e1");
constexpr int MissingPack = 9;

using Step = std::function<void(MainWindow*)>;

// The questions the play controller holds, in its order (played: as a
// play shows them, else as the detail page does).
QStringList heldQuestions(VokPlayController* controller, bool played)
{
    QStringList questions;
    for (int i = 0; i < controller->count(); ++i)
        questions << controller->krecordAt(i, played).question;
    return questions;
}

// "word1" to "word<n>": a generated learn book's questions in book order.
QStringList bookWords(int n)
{
    QStringList words;
    for (int i = 0; i < n; ++i)
        words << QStringLiteral("word%1").arg(i + 1);
    return words;
}

VokSheet* topSheet()
{
    VokSheetManager* stack = VokSheetManager::instance();
    return stack->count() > 0 ? stack->at(0) : nullptr;
}

QString topClass()
{
    VokSheet* top = topSheet();
    // The home page is the stack's bottom page: whatever is on top of it
    // when nothing else is open reads as the home.
    if (!top || top->inherits("MainSheet"))
        return QStringLiteral("(home)");
    return QString::fromLatin1(top->metaObject()->className());
}

VokBookListSheet* topList()
{
    return qobject_cast<VokBookListSheet*>(topSheet());
}

// An action as the tool bar holds them: the list it opens browses.
void triggerFromToolBar(MainWindow* window, void (MainWindow::*slot)())
{
    QAction action;
    QObject::connect(&action, &QAction::triggered, window, slot);
    action.trigger();
}

// A tool-bar button of the home page as the user clicks it; the buttons
// carry the object names the skin selects them by.
void clickToolButton(MainWindow* window, const char* name)
{
    auto* button = window->findChild<QToolButton*>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    button->click();
}

// The rank of the items never learned.
constexpr int NeverLearned = -101;

} // namespace

Q_DECLARE_METATYPE(Step)

// A walk through the program: what each tool-bar action, home-panel signal
// and page signal puts on top of the page stack; the book list's choose and
// browse modes; the pack question; learning a rank; the review order.
class TestNavigation : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    MainWindow* m_window = nullptr;

    TovMessageBox* shownBox(const QString& name)
    {
        for (TovMessageBox* found : m_window->findChildren<TovMessageBox*>(name)) {
            if (found->isVisible())
                return found;
        }
        return nullptr;
    }

private:
    // The library of every walk: two ordinary books (kbases 1 and 3), a
    // collection, a chapter book and a book whose pack is not here.
    void makeLibrary(const DataFixture::ProgramSetup& edition = DataFixture::ProgramSetup())
    {
        m_fixture.reset();
        m_fixture.reset(new DataFixture(DataFixture::defaultUid(), true, QString(), edition));
        QVERIFY(VokTest::selectShippedSkin());
        VokTest::quietLearnSettings();
        m_fixture->addKbase(1, 0, 0);
        m_fixture->addKbase(3, 0, 0);
        VokTest::makeLearnBook(*m_fixture, BookA, 6, 1, 2);
        VokTest::makeLearnBook(*m_fixture, BookB, 4, 3, 3);
        // Ordinary books, a collection, a chapter book, and a book whose
        // pack is not here.
        m_fixture->exec(m_fixture->booksFile(), QStringLiteral("update books set type = 0"));
        m_fixture->addBook(Folder, QStringLiteral("Folder"), 0, 1, QString(), 10);
        m_fixture->addBook(Chapters, QStringLiteral("Chapters"), 0, 1, QString(), 1);
        m_fixture->addBook(Missing, QStringLiteral("Missing"), MissingPack, 1, QString(), 0);
    }

    // The item list of a new book's never-learned rank, opened as the book's
    // page opens it; null when it shows no row within its limit.
    VokKrecordModel* openNeverLearnedRank(const QString& book, int items)
    {
        VokTest::makeLearnBook(*m_fixture, book, items, 1, 4);
        m_window->onShowKrecord(book, 1, NeverLearned, items);
        KrecordSheet* sheet = m_window->krecordSheet();
        const bool listed =
            QTest::qWaitFor([&] { return sheet->view()->model() && sheet->view()->model()->rowCount() > 0; }, 5000);
        return listed ? sheet->view()->model() : nullptr;
    }

private slots:
    void init()
    {
        VokTest::workOffline();
        makeLibrary();
        AppPref::instance()->setCurrentBookId(BookA);
        VokBookListSheet::setBrowseMode(true);
        m_window = VokTest::openMainWindow(QRect(0, 0, 820, 680));
    }

    void cleanup()
    {
        StudyOptionSheet::instance()->hide();
        VokTest::closeMainWindow(m_window);
        m_fixture.reset();
    }

    void walk_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<QString>("page");

        QTest::newRow("tool bar: book list")
            << Step([](MainWindow* w) { triggerFromToolBar(w, &MainWindow::onChangeBook); }) << "VokBookListSheet";
        QTest::newRow("current book: choose a book")
            << Step([](MainWindow* w) { emit w->currentBookWidget()->showBookSheet(); }) << "VokBookListSheet";
        QTest::newRow("current book: its figures")
            << Step([](MainWindow* w) { emit w->currentBookWidget()->showStatBar(BookA); }) << "KrecordSheet";
        QTest::newRow("current book: its name")
            << Step([](MainWindow* w) { emit w->currentBookWidget()->showBook(BookA); }) << "VokBookListSheet";
        QTest::newRow("current book: learn")
            << Step([](MainWindow* w) { emit w->currentBookWidget()->learnClicked(); }) << "(home)";
        QTest::newRow("book list: a rank")
            << Step([](MainWindow* w) {
                   triggerFromToolBar(w, &MainWindow::onChangeBook);
                   emit topList()->rankClicked(BookA, 1, -100, 0);
               })
            << "KrecordSheet";
        QTest::newRow("book list: a pack")
            << Step([](MainWindow* w) {
                   triggerFromToolBar(w, &MainWindow::onChangeBook);
                   emit topList()->enterPack(2);
               })
            << "VokPackDetailSheet";
        QTest::newRow("book list: a book's text")
            << Step([](MainWindow* w) {
                   triggerFromToolBar(w, &MainWindow::onChangeBook);
                   emit topList()->enterBook(BookA);
                   emit topList()->readBook(BookA);
               })
            << "BookTextSheet";
        QTest::newRow("book list: an app folder")
            << Step([](MainWindow* w) {
                   triggerFromToolBar(w, &MainWindow::onChangeBook);
                   emit topList()->enterSubApp(QModelIndex());
               })
            << "BookAppSheet";
        QTest::newRow("item list: an item")
            << Step([](MainWindow* w) {
                   w->onShowKrecord(BookA);
                   emit w->krecordSheet()->enterKrecordItem(BookA, 1, -100, QModelIndex());
               })
            << "DetailKrecordSheet";
        QTest::newRow("item list: learn a rank")
            << Step([](MainWindow* w) {
                   w->onShowKrecord(BookA);
                   emit w->krecordSheet()->learnRank(BookA, 1, 0, 3);
               })
            << "LearnSheet";
        QTest::newRow("shortcut: several books")
            << Step([](MainWindow* w) { w->onEnterAppShortCut({BookA, BookB}, QStringLiteral("Two")); })
            << "VokBookListSheet";
        QTest::newRow("shortcut: one book")
            << Step([](MainWindow* w) { w->onEnterAppShortCut({BookB}, QStringLiteral("One")); }) << "KrecordSheet";
        QTest::newRow("shortcut: one chapter book")
            << Step([](MainWindow* w) { w->onEnterAppShortCut({Chapters}, QStringLiteral("One")); })
            << "VokBookListSheet";
        QTest::newRow("book apps: a book's item list")
            << Step([](MainWindow* w) { emit w->bookAppSheet()->enterAppShortCut({BookB}, QStringLiteral("B")); })
            << "KrecordSheet";
        QTest::newRow("info panel: trend") << Step([](MainWindow* w) { w->doShowTrendDialog(); })
                                           << "VokTrendPatternSheet";
        QTest::newRow("task panel: review everything") << Step([](MainWindow* w) { w->onReviewKbase(0); })
                                                       << "LearnSheet";
        QTest::newRow("tool bar: exam")
            << Step([](MainWindow* w) { clickToolButton(w, "exam"); })
            << "ExamOptionSheet";
        QTest::newRow("exam options: the book's cover") << Step([](MainWindow* w) {
            clickToolButton(w, "exam");
            w->examOptionSheet()->bookPanel()->coverButton()->click();
        }) << "KrecordSheet";
        QTest::newRow("dictionary") << Step([](MainWindow* w) { w->onOpenDict(); }) << "DictSheet";
        QTest::newRow("help") << Step([](MainWindow* w) { w->onHelp(); }) << "VokHelpSheet";
        QTest::newRow("product information") << Step([](MainWindow* w) { w->onProductInfo(); })
                                             << "ProductInfoSheet";
        QTest::newRow("agreement") << Step([](MainWindow* w) { w->onViewLicense(); }) << "VokLicenseSheet";
        QTest::newRow("login") << Step([](MainWindow* w) { w->onLogin(); }) << "LoginSheet";
        QTest::newRow("a book without its pack")
            << Step([](MainWindow* w) { w->onShowKrecord(Missing); }) << "(home)";
    }

    void walk()
    {
        QFETCH(Step, step);
        QFETCH(QString, page);
        step(m_window);
        QCOMPARE(topClass(), page);
        // Each page as the user first reaches it, for a person to look at.
        QString name = QString::fromLatin1(QTest::currentDataTag());
        name.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("_"));
        VokTest::settleUntilIdle();
        const QString saved =
            VokTest::saveShot(m_window->outerWidget(), VokTest::shotDir(QStringLiteral("navigation")), name);
        QVERIFY2(saved.isEmpty(), qPrintable(saved));
        // A page opened over the home page fills the home page's area.
        if (VokSheet* top = topSheet(); top && page != QLatin1String("(home)")) {
            QVERIFY(top->isVisible());
            QCOMPARE(top->parentWidget(), m_window->centralWidget());
            QCOMPARE(top->geometry(), m_window->centralWidget()->rect());
            // It paints its own background: the home page does not show
            // through it.
            QVERIFY2(top->testAttribute(Qt::WA_StyledBackground) || top->autoFillBackground(),
                     qPrintable(top->objectName()));
        }
    }

    // Learn with no book: the list opens to choose one; an ordinary book
    // becomes current, the lists close and the study options come up.
    void learnWithoutABookChoosesOneFirst()
    {
        AppPref::instance()->setCurrentBookId(QString());
        QVERIFY2(AppPref::instance()->currentBookId().isEmpty(), "the fixture has no default book");
        emit m_window->currentBookWidget()->learnClicked();
        QVERIFY(m_window->selectsBookForLearn());
        QVERIFY(!VokBookListSheet::isBrowseMode());
        VokBookListSheet* list = topList();
        QVERIFY(list);

        // A collection opens its books instead of being chosen.
        emit list->enterBook(Folder);
        QVERIFY(topList() && topList() != list);
        QCOMPARE(topList()->parentBookId(), Folder);
        QVERIFY(AppPref::instance()->currentBookId().isEmpty());

        emit topList()->enterBook(BookA);
        QCOMPARE(AppPref::instance()->currentBookId(), BookA);
        QCOMPARE(topClass(), QStringLiteral("(home)"));
        QCOMPARE(VokSheetManager::instance()->count(), 1);
        QVERIFY(!m_window->selectsBookForLearn());
        QVERIFY(VokBookListSheet::isBrowseMode());
        QVERIFY(StudyOptionSheet::instance()->isVisible());
        QCOMPARE(StudyOptionSheet::instance()->bookId(), BookA);
        // The child list made for the collection is gone with its page.
        QTRY_VERIFY(m_window->centralWidget()->findChildren<VokBookListSheet*>().size() == 1);
    }

    // From the tool bar the list browses: a book opens its own list and the
    // current book stays.
    void toolBarListBrowses()
    {
        triggerFromToolBar(m_window, &MainWindow::onChangeBook);
        QVERIFY(VokBookListSheet::isBrowseMode());
        emit topList()->enterBook(BookB);
        QCOMPARE(topList()->parentBookId(), BookB);
        QCOMPARE(topList()->view(), 1);
        QCOMPARE(AppPref::instance()->currentBookId(), BookA);
    }

    void shortcutWithSeveralBooksListsThem()
    {
        // Opened from a list in choose mode, a shortcut still lists.
        emit m_window->currentBookWidget()->showBookSheet();
        m_window->onEnterAppShortCut({BookA, BookB}, QStringLiteral("Two books"));
        QCOMPARE(topList()->view(), int(VokBookListSheet::BareView));
        QVERIFY(topList() != m_window->mainBookListSheet());
        m_window->onEnterAppShortCut({}, QStringLiteral("None"));
        QCOMPARE(topList()->view(), int(VokBookListSheet::BareView));
    }

    // The pack question: its properties, and Yes queues the download and
    // opens the pack's page.
    void missingPackIsAskedFor()
    {
        QVERIFY(!m_window->checkBookPack(Missing, 1));
        TovMessageBox* box = shownBox(QStringLiteral("downloadPackDialog"));
        QVERIFY(box);
        QCOMPARE(box->textLabel()->text(), QStringLiteral("Pack is not downloaded, Are you sure to download?"));
        QCOMPARE(box->property("packId").toInt(), MissingPack);
        QCOMPARE(box->property("checkVoice").toInt(), 1);
        auto* download = box->findChild<QPushButton*>(QStringLiteral("dialog_yes"));
        QVERIFY(download);
        const QString fault = VokTest::dialogShotFault(m_window->outerWidget(), box,
                                                       VokTest::shotDir(QStringLiteral("navigation")),
                                                       QStringLiteral("pack_download_box"));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(m_window->checkBookPack(BookA, 1));

        download->click();
        QVERIFY(!box->isVisible());
        QCOMPARE(topClass(), QStringLiteral("VokPackDetailSheet"));
        QCOMPARE(m_window->packDetailSheet()->packIid(), MissingPack);
        QVERIFY(VokDataSyncController::instance()->queue().contains(VokDataSyncController::Packs));
        VokDataSyncController::instance()->stopSync();
    }

    void missingPackCancelledOpensNothing()
    {
        emit m_window->currentBookWidget()->showStatBar(Missing);
        TovMessageBox* box = shownBox(QStringLiteral("downloadPackDialog"));
        QVERIFY(box);
        box->buttonBox()->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(topClass(), QStringLiteral("(home)"));
        QVERIFY(VokDataSyncController::instance()->queue().isEmpty());
    }

    void learnRank_data()
    {
        QTest::addColumn<int>("rank");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("new items: one option, no dialog") << 0 << false;
        QTest::newRow("every rank: the dialog chooses") << -100 << true;
    }
    void learnRank()
    {
        QFETCH(int, rank);
        QFETCH(bool, dialog);
        m_window->onLearnRank(BookB, 3, rank, 4);
        QCOMPARE(AppPref::instance()->currentBookId(), BookB);
        // The dialog is set up only when it asks.
        QCOMPARE(StudyOptionSheet::instance()->bookId() == BookB, dialog);
        QCOMPARE(m_window->learnSheet()->isVisible(), !dialog);
    }

    // Play from the item list, or from the study options, plays the items
    // in the order the list shows them: a rank of a book, whose items the
    // database walks newest answer first, and a rank of a kbase, which has
    // no item ids of its own.
    void itemListPlaysInTheListsOrder_data()
    {
        QTest::addColumn<QString>("bookId");
        QTest::addColumn<bool>("fromOptions");
        QTest::newRow("a book's learned items") << BookA << false;
        QTest::newRow("a kbase's learned items") << QString() << false;
        QTest::newRow("the study options: a book's learned items") << BookA << true;
        QTest::newRow("the study options: a kbase's items") << QString() << true;
    }
    void itemListPlaysInTheListsOrder()
    {
        QFETCH(QString, bookId);
        QFETCH(bool, fromOptions);
        constexpr int Learned = -102;
        // Learned in book order: the first item has the oldest answer. Mems
        // name the krecord learned, as the learn page writes them.
        const QString pack = m_fixture->packsDir() + QStringLiteral("/pack_2.rdb");
        for (int n = 1; n <= 6; ++n) {
            VokTest::FixtureMem mem;
            mem.uid = DataFixture::defaultUid();
            mem.krid = VokTest::learnRefId(n);
            mem.krid1 = m_fixture->scalar(pack, QStringLiteral("select _id from krecords where ref_id = ?"), {mem.krid})
                            .toString();
            mem.level = 3;
            mem.ts = 1600000000 + 60 * n;
            mem.bkid = BookA;
            m_fixture->addMemRow(mem);
        }
        VokTest::closeFixtureFile(pack);
        m_window->onShowKrecord(bookId, 1, Learned, 6);
        KrecordSheet* sheet = m_window->krecordSheet();
        QTRY_COMPARE(sheet->view()->model() ? sheet->view()->model()->rowCount() : 0, 6);
        QStringList listed;
        for (const VokKrecord& row : sheet->view()->model()->rows())
            listed << row.question;

        VokPlayController* controller = VokPlayController::instance();
        if (fromOptions) {
            // The choice the dialog offers: a book's learned items, every
            // item of a kbase (all of them learned here).
            m_window->playSheet();
            if (bookId.isEmpty())
                emit StudyOptionSheet::instance()->play(StudyOptionSheet::All, bookId, 1, Learned, 6);
            else
                emit StudyOptionSheet::instance()->play(StudyOptionSheet::PlayLearned, bookId, 1, Learned, 6);
            QCOMPARE(controller->bookId(), bookId);
        } else {
            emit sheet->play(bookId, 1, Learned, 6);
        }
        QTRY_VERIFY(controller->idsComplete());
        QCOMPARE(heldQuestions(controller, true), listed);
    }

    // Play from a long rank's list starts from the ids the list read for its
    // first page: the list reads no more of them, the rest of the rank comes
    // to the play in the background, in the list's order.
    void playFromALongListReadsTheRestInTheBackground()
    {
        const QString longBook = QStringLiteral("5b00000000000000000000a3");
        constexpr int Items = 260;
        VokKrecordModel* model = openNeverLearnedRank(longBook, Items);
        QVERIFY(model);
        KrecordSheet* sheet = m_window->krecordSheet();
        QVERIFY(!model->allIdsRead());
        const int listed = model->idsRead().size();
        QVERIFY(listed < Items);

        emit sheet->play(longBook, 1, NeverLearned, Items);
        VokPlayController* controller = VokPlayController::instance();
        QCOMPARE(controller->bookId(), longBook);
        QVERIFY(controller->count() >= 1);
        QCOMPARE(model->idsRead().size(), listed);
        QTRY_COMPARE(controller->count(), Items);
        QVERIFY(controller->idsComplete());
        QCOMPARE(heldQuestions(controller, true), bookWords(Items));
    }

    // The detail page opened from a long rank's list opens with the ids the
    // list read: the list reads no more of them, the next item past them is
    // waited for, and the rest of the rank comes behind in the list's order
    // while the item on show keeps its position.
    void detailFromALongListReadsTheRestInTheBackground_data()
    {
        QTest::addColumn<int>("items");
        QTest::newRow("longer than its first page") << 260;
        QTest::newRow("no longer than its first page") << 100;
    }
    void detailFromALongListReadsTheRestInTheBackground()
    {
        QFETCH(int, items);
        const QString longBook = QStringLiteral("5b00000000000000000000a4");
        const int Items = items;
        VokKrecordModel* model = openNeverLearnedRank(longBook, Items);
        QVERIFY(model);
        const int listed = model->idsRead().size();
        QVERIFY(listed == Items || !model->allIdsRead());
        const int row = model->rowCount() - 1;
        QVERIFY(row < listed);

        m_window->onEnterDetailSheet(longBook, 1, NeverLearned, model->index(row, 1));
        DetailKrecordSheet* detail = m_window->detailKrecordSheet();
        VokPlayController* controller = VokPlayController::instance();
        QCOMPARE(model->idsRead().size(), listed);
        QCOMPARE(detail->currentIndex(), row);
        QCOMPARE(controller->krecordAt(row, false).question, QStringLiteral("word%1").arg(row + 1));
        // The list goes on past the ids it held.
        if (listed < Items)
            QVERIFY(detail->button(DetailKrecordSheet::Next)->isEnabled());

        // Every step past the held ids lands on the list's next item; past
        // its end the last item stays.
        for (int i = row + 1; i <= listed; ++i) {
            detail->button(DetailKrecordSheet::Next)->click();
            const int expected = qMin(i, Items - 1);
            QCOMPARE(detail->currentIndex(), expected);
            QCOMPARE(controller->krecordAt(expected, false).question, QStringLiteral("word%1").arg(expected + 1));
        }
        QTRY_COMPARE(controller->count(), Items);
        QTRY_VERIFY(controller->idsComplete());
        QCOMPARE(detail->currentIndex(), qMin(listed, Items - 1));
        QVERIFY(detail->progressLabel()->text().endsWith(QStringLiteral(" / %1</span>").arg(Items)));
        QCOMPARE(heldQuestions(controller, false), bookWords(Items));
        detail->button(DetailKrecordSheet::Last)->click();
        QCOMPARE(detail->currentIndex(), Items - 1);
        QVERIFY(!detail->button(DetailKrecordSheet::Next)->isEnabled());
    }

    // The detail page opened from the home page (the picture wall, the
    // album) on an item of a long book opens on that item at its place in
    // book order; the GUI thread reads no list of the book's ids: they come
    // from the background. An item the book lacks opens its first item.
    void detailFromTheHomePageReadsTheBooksIdsInTheBackground_data()
    {
        QTest::addColumn<int>("krecordId");
        QTest::addColumn<int>("position");
        QTest::newRow("an item past the first page") << 230 << 229;
        QTest::newRow("an item the book lacks") << 9999 << 0;
    }
    void detailFromTheHomePageReadsTheBooksIdsInTheBackground()
    {
        QFETCH(int, krecordId);
        QFETCH(int, position);
        const QString longBook = QStringLiteral("5b00000000000000000000a5");
        constexpr int Items = 260;
        VokTest::makeLearnBook(*m_fixture, longBook, Items, 1, 4);
        VokTest::GuiRowCounter rows;
        m_window->onEnterDetailSheet(longBook, krecordId);
        DetailKrecordSheet* detail = m_window->detailKrecordSheet();
        VokPlayController* controller = VokPlayController::instance();
        QCOMPARE(detail->currentIndex(), position);
        QCOMPARE(controller->krecordAt(position, false).question, QStringLiteral("word%1").arg(position + 1));
        QVERIFY2(rows.rows() < Items / 2, qPrintable(QString::number(rows.rows())));
        QTRY_VERIFY(controller->idsComplete());
        QCOMPARE(controller->count(), Items);
        QCOMPARE(heldQuestions(controller, false), bookWords(Items));
    }

    // A long rank's list read again under the detail page (a sync): the
    // page keeps an item past the list's first page while the rank holds
    // it, and lets it go once it left the rank; the list asks for that one
    // item and reads no more of its ids than its first page.
    void detailKeepsItsItemWhileALongListReadAgainHoldsIt()
    {
        const QString longBook = QStringLiteral("5b00000000000000000000a6");
        constexpr int Items = 260;
        VokKrecordModel* model = openNeverLearnedRank(longBook, Items);
        QVERIFY(model);
        m_window->onEnterDetailSheet(longBook, 1, NeverLearned, model->index(0, 1));
        DetailKrecordSheet* detail = m_window->detailKrecordSheet();
        VokPlayController* controller = VokPlayController::instance();
        detail->button(DetailKrecordSheet::Last)->click();
        QCOMPARE(detail->currentIndex(), Items - 1);

        emit VokKrecords::instance()->krecordChanged(longBook);
        QCOMPARE(model->idsRead().size(), int(VokKrecordModel::PageSize));
        QCOMPARE(detail->currentIndex(), Items - 1);
        QCOMPARE(controller->count(), Items);

        // Learned elsewhere: the item is no longer of the never-learned rank.
        VokTest::FixtureMem mem;
        mem.uid = DataFixture::defaultUid();
        mem.krid = VokTest::learnRefId(Items);
        mem.bkid = longBook;
        m_fixture->addMemRow(mem);
        emit VokKrecords::instance()->krecordChanged(longBook);
        QCOMPARE(model->idsRead().size(), int(VokKrecordModel::PageSize));
        QCOMPARE(controller->count(), Items - 1);
        QCOMPARE(detail->currentIndex(), Items - 2);
        QCOMPARE(controller->krecordAt(Items - 2, false).question, QStringLiteral("word%1").arg(Items - 1));
    }

    // The simplified edition reviews its one book, the current one, not
    // every kbase that has items due.
    void simplifiedEditionReviewsTheCurrentBook()
    {
        VokTest::closeMainWindow(m_window);
        makeLibrary(&VokTest::simplifiedEdition);
        QVERIFY(AppPref::instance()->isSimplifiedApp());
        AppPref::instance()->setCurrentBookId(BookB);
        m_window = VokTest::openMainWindow(QRect(0, 0, 820, 680));
        m_window->onReviewKbase(0);
        VokLearnController* controller = m_window->learnSheet()->controller();
        QCOMPARE(controller->mode(), int(VokLearnController::Review));
        QCOMPARE(controller->bookId(), BookB);
        QCOMPARE(controller->kbiid(), 3);
    }

    // Reviewing everything: the current book's kbase first, the others
    // shuffled by the program's generator, the same order for the same seed.
    void reviewOrder()
    {
        VokUserRemind panel;
        VokTaskMap tasks;
        for (int kbiid : {1, 2, 3, 4, 5}) {
            VokMem::Task task;
            task.due = kbiid;
            tasks.insert(kbiid, task);
        }
        panel.onTaskInfoChanged(QVariant::fromValue(tasks), 0, 0);
        m_window->setHomePanels(&panel, nullptr);
        AppPref::instance()->setCurrentBookId(BookB);

        // The edition's own kbase, when it names one, leads before all.
        const int edition = VokKalvo::instance()->kbiid();
        const int lead = edition != 0 && edition != 3 ? 1 : 0;
        QSet<QVector<int>> orders;
        for (quint32 seed = 1; seed <= 12; ++seed) {
            VokRandom::setSeed(seed);
            const std::vector<int> order = m_window->reviewKbaseOrder();
            QCOMPARE(order.size(), size_t(5));
            if (lead)
                QCOMPARE(order.front(), edition);
            QCOMPARE(order.at(lead), 3);
            QVector<int> sorted(order.begin(), order.end());
            std::sort(sorted.begin(), sorted.end());
            QCOMPARE(sorted, (QVector<int>{1, 2, 3, 4, 5}));
            VokRandom::setSeed(seed);
            QCOMPARE(m_window->reviewKbaseOrder(), order);
            orders.insert(QVector<int>(order.begin(), order.end()));
        }
        QVERIFY2(orders.size() > 1, "the other kbases are shuffled");

        // A current book outside the list: the whole list is shuffled, the
        // edition's kbase put in front even when nothing of it is due.
        AppPref::instance()->setCurrentBookId(BookA);
        panel.onTaskInfoChanged(QVariant::fromValue(VokTaskMap{{4, tasks.value(4)}, {5, tasks.value(5)}}), 0, 0);
        QSet<int> firsts;
        for (quint32 seed = 1; seed <= 12; ++seed) {
            VokRandom::setSeed(seed);
            const std::vector<int> order = m_window->reviewKbaseOrder();
            QCOMPARE(order.size(), size_t(edition != 0 ? 3 : 2));
            if (edition != 0)
                QCOMPARE(order.front(), edition);
            firsts.insert(order.at(edition != 0 ? 1 : 0));
        }
        QCOMPARE(firsts, (QSet<int>{4, 5}));
        VokRandom::reseed();
        m_window->setHomePanels(nullptr, nullptr);
    }
};

VOK_TEST_MAIN_APP(TestNavigation)
#include "tst_navigation.moc"
