/*
 * Tests the library's book list at three levels: the delegate that hit-tests a cell, the list view
 * that turns clicks into signals, and the sheet that switches between views. Delegate tests feed
 * hand-made events to an in-memory model, while view and sheet tests fill a DataFixture database
 * first, because the widgets read it when they are built or loaded. A FakePackService, created
 * before the model or view, decides which packs count as installed. Browse mode, the preferences
 * and the app singletons are shared by the whole process, so tests set or reset what they depend
 * on before they build a widget.
 */
#include <sqlite3.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QtTest>

#include "apppref.h"
#include "bookappmodel.h"
#include "bookappview.h"
#include "fakeclock.h"
#include "fakepackservice.h"
#include "fixturedata.h"
#include "vokbooklistsheet.h"
#include "vokbooklistview.h"
#include "vokbookapps.h"
#include "vokbookmodel.h"
#include "vokbooktreeview.h"
#include "vokchangebooksheetdelegate.h"
#include "vokfavbook.h"
#include "vokkalvo.h"
#include "voksheetmanager.h"
#include "voktest.h"
#include "vokappmemstat.h"
#include "vokstatwidget.h"
#include "vokusers.h"

using VokTest::DataFixture;

namespace {
// Builds a book in memory, without a database. The one pack is both the main pack and the only
// entry of pkiids, so installing that id is enough to make the book's pack present.
VokBook book(const QString& id, int type, int pkiid)
{
    VokBook b;
    b._id = id;
    b.name = QStringLiteral("Book ") + id;
    b.type = type;
    b.pkiid = pkiid;
    b.pkiids = {pkiid};
    b.itemCountValue = 5;
    b.distinctItemCount = 5;
    return b;
}

// Books of kbase 9 (no other book has it) in the books database, in one transaction.
void addBooks(DataFixture& fixture, int count, int packId)
{
    // A failing QVERIFY returns from this helper only. The calling test carries on with the
    // failure recorded, so later checks there may fail as a consequence.
    QSqlDatabase db = fixture.open(fixture.booksFile());
    QVERIFY(db.transaction());
    QSqlQuery query(db);
    for (int i = 0; i < count; ++i) {
        query.prepare(QStringLiteral("insert into books (id, _id, name, kbiid, pkiid, pkiids, type, visible, "
                                     "item_count, count, ts) values (?, ?, ?, 9, ?, ?, ?, 1, 12, 10, 1600000000)"));
        query.addBindValue(2000 + i);
        // Padding to four digits keeps text order equal to number order: i = 7 gives bk0007, which
        // sorts before bk0010.
        query.addBindValue(QStringLiteral("bk%1").arg(i, 4, 10, QLatin1Char('0')));
        query.addBindValue(QStringLiteral("Book %1").arg(i, 4, 10, QLatin1Char('0')));
        query.addBindValue(packId);
        query.addBindValue(QString::number(packId));
        // Rows 0, 7, 14 and so on become type 2, which is 143 of 1000 books, so the list also has
        // rows that need the arrow column.
        query.addBindValue(i % 7 == 0 ? 2 : 0);
        QVERIFY(query.exec());
    }
    QVERIFY(db.commit());
}

// The left button is passed both as the button that caused the event and as the one held down,
// also for moves. The position is in the same coordinates as the option's rectangle.
QMouseEvent mouseEvent(QEvent::Type type, const QPoint& pos)
{
    return QMouseEvent(type, pos, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
}

// Sets the font as well as the rectangle, because the tests compute the expected icon position
// from this same font. With another font the two positions could differ.
QStyleOptionViewItem optionFor(const QRect& rect)
{
    QStyleOptionViewItem option;
    option.rect = rect;
    option.font = QApplication::font();
    return option;
}

// Counts the statements the GUI thread runs on the open connections.
class StatementCounter
{
public:
    // Attaches to the connections that exist at this moment, so create it after the code under
    // test has opened its own. SQLite keeps a pointer to this object as the callback context, so
    // it must stay in place until the destructor has run.
    StatementCounter()
    {
        for (const QString& name : QSqlDatabase::connectionNames()) {
            // Passing false stops Qt from opening a closed connection just because it is looked
            // up, which would change the state being measured.
            QSqlDatabase db = QSqlDatabase::database(name, false);
            const QVariant handle = db.isOpen() ? db.driver()->handle() : QVariant();
            // The driver returns its native handle inside a QVariant. The type name is checked
            // before the cast, since another driver would store a different pointer type there.
            if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
                sqlite3* raw = *static_cast<sqlite3* const*>(handle.data());
                sqlite3_trace_v2(raw, SQLITE_TRACE_STMT, &StatementCounter::trace, this);
                m_handles << raw;
            }
        }
        // Connections opened later carry no trace, so their statements go uncounted. This baseline
        // lets newConnections() reveal them.
        m_connections = QSqlDatabase::connectionNames().size();
    }
    ~StatementCounter()
    {
        // Takes the callback off while the connections are still open. Otherwise the next
        // statement would call trace() with a pointer to a destroyed object.
        for (sqlite3* raw : qAsConst(m_handles))
            sqlite3_trace_v2(raw, 0, nullptr, nullptr);
    }
    int statements() const { return m_statements; }
    int handles() const { return m_handles.size(); }
    int newConnections() const { return QSqlDatabase::connectionNames().size() - m_connections; }

private:
    // Static, because SQLite takes a plain function pointer; the object comes back through the
    // context argument. SQLite calls it on the thread that runs the statement, so the thread check
    // leaves out background work and also keeps the counter written from one thread only.
    static int trace(unsigned, void* context, void*, void*)
    {
        auto* self = static_cast<StatementCounter*>(context);
        if (QThread::currentThread() == qApp->thread())
            ++self->m_statements;
        return 0;
    }
    // Borrowed pointers: the Qt connections own and close these handles.
    QVector<sqlite3*> m_handles;
    int m_statements = 0;
    int m_connections = 0;
};
} // namespace

class TestVokBookListSheet : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. Browse mode is static, so a
    // test that ends in choose mode would otherwise change the outcome of the next one.
    void init() { VokBookListSheet::setBrowseMode(true); }

    // The column "where" names a point that the test works out from the cell's rectangle. Packs 2
    // and 3 are installed there, so row 0 (pack 1) lacks its pack, row 1 has it, and row 2 is a
    // collection with an arrow in column 1.
    void pressesHitOnlyTheRowButton_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("hit");
        QTest::newRow("pack icon of a missing pack") << 0 << 0 << "icon" << true;
        QTest::newRow("name of a missing pack") << 0 << 0 << "left" << false;
        QTest::newRow("far right of a missing pack") << 0 << 0 << "right" << false;
        // The same spot as in the first case. The icon's rectangle can be computed for any row, so
        // the hit has to depend on the pack's state too.
        QTest::newRow("where the icon would be, pack installed") << 1 << 0 << "icon" << false;
        QTest::newRow("arrow of a collection") << 2 << 1 << "centre" << true;
        QTest::newRow("corner of the arrow column") << 2 << 1 << "left" << false;
    }

    void pressesHitOnlyTheRowButton()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, where);
        QFETCH(bool, hit);
        FakePackService packs;
        packs.installed = {2, 3};
        VokBookModel model;
        model.setBooks({book("a", 0, 1), book("b", 0, 2), book("c", 2, 3)});
        VokChangeBookSheetDelegate delegate;
        // The cells are laid out by hand, as no view takes part. Row 2, column 1 is QRect(400,
        // 120, 30, 60): its centre is (414, 149) and "left" means (402, 122), a corner that lies
        // in the cell but outside the arrow's hit area.
        const QRect rect = column == 0 ? QRect(0, 60 * row, 400, 60) : QRect(400, 60 * row, 30, 60);
        const QStyleOptionViewItem option = optionFor(rect);
        const QModelIndex index = model.index(row, column);
        // The icon's place is computed from the row's name, so the text is taken from column 0
        // even when the pressed cell is in column 1.
        const QRect icon = delegate.packIconRect(rect, model.index(row, 0).data().toString(), option.font);
        QPoint pos;
        if (where == "icon")
            pos = icon.center();
        else if (where == "left")
            pos = rect.topLeft() + QPoint(2, 2);
        else if (where == "right")
            pos = QPoint(rect.right() - 2, rect.center().y());
        else
            pos = rect.center();
        QMouseEvent press = mouseEvent(QEvent::MouseButtonPress, pos);
        // A press only records the hit rectangle. Returning false tells the view that the event
        // was not consumed, so its normal click handling goes on.
        QVERIFY(!delegate.editorEvent(&press, &model, option, index));
        QCOMPARE(delegate.hitRect().contains(pos), hit);
        // For the pack icon the recorded area must be exactly the icon's rectangle. The arrow is
        // only checked for containing the centre and leaving out the corner.
        if (where == "icon" && hit)
            QCOMPARE(delegate.hitRect(), icon);
    }

    // Counts the repaints: entering the first icon gives one dataChanged, moving inside it none,
    // and crossing to the second icon two, one for the row left and one for the row entered, so 1
    // + 0 + 2 = 3. Neither row's pack is installed, so both have an icon to hover.
    void hoverRepaintsTheRowsItEntersAndLeaves()
    {
        FakePackService packs;
        VokBookModel model;
        model.setBooks({book("a", 0, 1), book("b", 0, 1)});
        VokChangeBookSheetDelegate delegate;
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const QStyleOptionViewItem first = optionFor(QRect(0, 0, 400, 60));
        const QStyleOptionViewItem second = optionFor(QRect(0, 60, 400, 60));
        const QRect icon1 = delegate.packIconRect(first.rect, model.index(0, 0).data().toString(), first.font);
        const QRect icon2 = delegate.packIconRect(second.rect, model.index(1, 0).data().toString(), second.font);

        QMouseEvent enter = mouseEvent(QEvent::MouseMove, icon1.topLeft() + QPoint(1, 1));
        delegate.editorEvent(&enter, &model, first, model.index(0, 0));
        QCOMPARE(changed.count(), 1);
        QMouseEvent within = mouseEvent(QEvent::MouseMove, icon1.center());
        delegate.editorEvent(&within, &model, first, model.index(0, 0));
        QCOMPARE(changed.count(), 1);

        QMouseEvent across = mouseEvent(QEvent::MouseMove, icon2.center());
        delegate.editorEvent(&across, &model, second, model.index(1, 0));
        QCOMPARE(changed.count(), 3);
        // The row that loses the hover is reported before the row that gains it. Without the first
        // signal the old icon would stay drawn as hovered.
        QCOMPARE(changed.at(1).at(0).toModelIndex(), model.index(0, 0));
        QCOMPARE(changed.at(2).at(0).toModelIndex(), model.index(1, 0));
        QCOMPARE(delegate.hoverIndex(), model.index(1, 0));

        // A press changes no hover.
        QMouseEvent press = mouseEvent(QEvent::MouseButtonPress, icon1.center());
        delegate.editorEvent(&press, &model, first, model.index(0, 0));
        QCOMPARE(changed.count(), 3);
    }

    // Time moves only through the fake clock, so the result does not depend on the speed of the
    // machine. The clicks on b come at 0, 200, 400 and 900 ms: one of the first three is dropped,
    // and the one at 900 ms gets through.
    void repeatedClicksWithinHalfASecondAreDropped()
    {
        DataFixture fixture;
        FakePackService packs;
        FakeClock clock;
        VokBookListView view;
        view.setBooks({book("a", 0, 1), book("b", 0, 1), book("c", 2, 1)});
        QSignalSpy entered(&view, &VokBookListView::enterBook);
        QSignalSpy children(&view, &VokBookListView::showChildBooks);
        // A click on another row comes first at the same clock time, and its signal is then
        // cleared. The counts below are therefore for b alone.
        view.onItemClicked(view.model()->index(0, 0));
        entered.clear();
        const QModelIndex b = view.model()->index(1, 0);
        view.onItemClicked(b);
        clock.advanceMsecs(200);
        view.onItemClicked(b);
        clock.advanceMsecs(200);
        view.onItemClicked(b);
        QCOMPARE(entered.count(), 2);
        clock.advanceMsecs(500);
        view.onItemClicked(b);
        QCOMPARE(entered.count(), 3);
        QCOMPARE(entered.last().at(0).toString(), QStringLiteral("b"));
        // This click comes at the same clock time as the last one on b, yet it is not dropped,
        // since it hits another row. A type 2 book asks for its sub-books instead of being
        // entered, so the count of entered books stays at 3.
        view.onItemClicked(view.model()->index(2, 0));
        QCOMPARE(children.count(), 1);
        QCOMPARE(entered.count(), 3);
    }

    void theCurrentBookIsSelectedWhenListed_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("row");
        // Row -1 is what an invalid current index returns, so it stands for "nothing selected".
        QTest::newRow("listed") << "b" << 1;
        QTest::newRow("outside the list") << "x" << -1;
    }

    void theCurrentBookIsSelectedWhenListed()
    {
        QFETCH(QString, current);
        QFETCH(int, row);
        DataFixture fixture;
        FakePackService packs;
        // The current book is set before the list is filled, because setBooks() is the step that
        // looks for it and selects its row.
        AppPref::instance()->setCurrentBookId(current);
        VokBookListView view;
        QSignalSpy selected(&view, &VokBookListView::selectedBookChanged);
        view.setBooks({book("a", 0, 1), book("b", 0, 1)});
        QCOMPARE(view.tree()->currentIndex().row(), row);
        // Selecting a listed book while filling the list stays silent. Only a current book outside
        // the list is announced, once, with an empty id and false. The spy has to exist before
        // setBooks() to catch this.
        QCOMPARE(selected.count(), row < 0 ? 1 : 0);
        if (row < 0)
            QCOMPARE(selected.at(0), (QList<QVariant>{QString(), false}));
    }

    void aClickOnThePackIconOpensOnlyThePack()
    {
        DataFixture fixture;
        FakePackService packs;
        FakeClock clock;
        fixture.addBook("a", "First", 7, 1, "7", 0);
        fixture.addBook("z", "Last", 8, 1, "8", 0);
        // Only pack 8 is installed, so "a" with pack 7 is the row that shows a pack icon.
        packs.installed = {8};
        VokBookListView view;
        view.resize(400, 300);
        view.load(VokBookModel::AllBooks, 0);
        view.show();
        // The row's rectangle is only meaningful once the window is up and the tree has its final
        // size.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy packsOpened(&view, &VokBookListView::enterPack);
        QSignalSpy entered(&view, &VokBookListView::enterBook);
        VokBookTreeView* tree = view.tree();
        const QModelIndex first = view.model()->indexOfBook("a");
        auto* delegate = qobject_cast<VokChangeBookSheetDelegate*>(tree->itemDelegate());
        const QRect rect = tree->visualRect(first);
        const QRect icon = delegate->packIconRect(rect, first.data().toString(), tree->font());
        // Item views take their mouse events on the viewport, and visualRect() is given in the
        // viewport's coordinates, so the icon's centre needs no mapping.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, icon.center());
        QCOMPARE(packsOpened.count(), 1);
        QCOMPARE(packsOpened.at(0).at(0).toInt(), 7);
        QCOMPARE(entered.count(), 0);

        // Both clicks hit the same row. Moving the clock by a full second keeps the second one
        // clear of the half second in which repeated clicks can be dropped.
        clock.advanceMsecs(1000);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.right() - 40, rect.center().y()));
        QCOMPARE(entered.count(), 1);
        QCOMPARE(packsOpened.count(), 1);
    }

    void theFavouritesSelectTheFirstRowAfterTheSelectedOneWent()
    {
        DataFixture fixture;
        FakePackService packs;
        const QString uid = AppPref::instance()->currentUserId();
        for (const char* id : {"fa", "fb", "fc"}) {
            fixture.addBook(id, QString("Fav ") + id, 1, 1, "1", 0);
            QVERIFY(VokFavBook::instance()->add(uid, id));
        }
        VokBookListView view;
        view.load(VokBookModel::FavoriteBooks, 0);
        QCOMPARE(view.model()->rowCount(), 3);
        // The row to be removed is made current first, so that the reload finds its selection gone
        // and has to fall back to row 0.
        view.tree()->setCurrentIndex(view.model()->indexOfBook("fb"));
        QVERIFY(VokFavBook::instance()->remove(uid, "fb"));
        // The dynamic property marks the favourites as changed, and showing the view reloads the
        // list and clears the mark. It must therefore be set before show(); the row count then
        // drops from 3 to 2.
        view.setProperty("favChanged", true);
        view.show();
        QVERIFY(!view.property("favChanged").toBool());
        QCOMPARE(view.model()->rowCount(), 2);
        QCOMPARE(view.tree()->currentIndex().row(), 0);
    }

    void aCollectionPageHasItsBarChartAndList_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("withChild");
        QTest::addColumn<bool>("list");
        QTest::newRow("plain book") << 0 << false << false;
        QTest::newRow("collection") << 2 << true << true;
        // Nothing to list: no empty list block under the bar.
        QTest::newRow("collection without sub-books") << 2 << false << false;
        QTest::newRow("chapter type without chapters") << 1 << false << false;
    }

    void aCollectionPageHasItsBarChartAndList()
    {
        QFETCH(int, type);
        QFETCH(bool, withChild);
        QFETCH(bool, list);
        DataFixture fixture;
        FakePackService packs;
        fixture.addBook("p", "Parent", 1, 1, "1", type);
        if (withChild) {
            fixture.addBook("c", "Child", 1, 1, "1", 0);
            // The link row is what makes "c" a sub-book of "p"; the child's own record does not
            // name its parent.
            fixture.exec(fixture.booksFile(), "insert into books_collections (bkid, collection_id, ord) values ('c', 'p', 0)");
        }
        // Given a book id, the constructor builds that book's page and reads its sub-books, so the
        // records must be in the database by now.
        VokBookListView view("p");
        QVERIFY(view.bar());
        QVERIFY(view.statWidget());
        // The chart counts the book, not its kbase.
        QVERIFY(!view.statWidget()->isKbaseMode());
        // The tree and its title come and go together, and tree() is null on a page without a
        // list, so callers must check it. The contents and chart frames are there in each case.
        QCOMPARE(view.tree() != nullptr, list);
        QCOMPARE(view.findChild<QLabel*>("subBooksTitle") != nullptr, list);
        QVERIFY(view.findChild<QFrame*>("bookContents"));
        QVERIFY(view.findChild<QFrame*>("statFrame"));
    }

    void switchingViewsShowsOneFrame()
    {
        DataFixture fixture;
        FakePackService packs;
        VokBookListSheet sheet(nullptr, QString(), VokBookListSheet::AllBooksView);
        sheet.onChangeView(VokBookListSheet::AllBooksView);
        QWidget* books = sheet.shownFrame();
        QVERIFY(books);
        QCOMPARE(books->objectName(), QStringLiteral("bookFrame"));
        sheet.onChangeView(VokBookListSheet::PacksView);
        QCOMPARE(sheet.shownFrame()->objectName(), QStringLiteral("packFrame"));
        QVERIFY(books->isHidden());
        sheet.onChangeView(VokBookListSheet::AllBooksView);
        // Compares pointers: going back to a view shows the frame built earlier, so what the user
        // did in it is not lost to a rebuild.
        QCOMPARE(sheet.shownFrame(), books);
        auto* layout = sheet.findChild<QFrame*>("bookListFrame")->layout();
        // One entry for each of the two views visited. A hidden frame stays in the layout and must
        // not be added again.
        QCOMPARE(layout->count(), 2);
        QVERIFY(sheet.findChild<QFrame*>("packFrame")->isHidden());
        QCOMPARE(sheet.title(), QStringLiteral("All Books"));
        QCOMPARE(sheet.kbaseList()->item(0)->text(), QStringLiteral("All Books"));
    }

    // The first view is the grid of book apps; a click on it reaches the
    // sheet's own signals, and choosing the view again shows the top level.
    void theBookAppsViewIsTheGrid()
    {
        DataFixture fixture;
        FakePackService packs;
        // The children are given as one comma-separated string of ids. Root holds "seta" and
        // "folder", and "setb" sits inside the folder, so the top level has two rows, not three.
        const auto addApp = [&](const QString& id, const QString& name, int type, const QString& children) {
            QVERIFY(fixture.exec(fixture.booksFile(),
                                 "insert into bookapps (_id, name, type, session_items, shortcut, children) "
                                 "values (?, ?, ?, 20, 0, ?)",
                                 {id, name, type, children}));
        };
        addApp("root", "", 1, "seta,folder");
        addApp("seta", "Alpha", 0, "");
        addApp("folder", "Folder", 1, "setb");
        addApp("setb", "Beta", 0, "");
        QVERIFY(fixture.exec(fixture.coreFile(), "update kalvo set bookapp_id = 'root'"));
        // These singletons may hold data read before the rows above were inserted. Destroying them
        // makes the next use read this fixture's database, so it has to happen after the inserts
        // and before the sheet is built.
        VokAppMemStat::destroyInstance();
        BookAppModel::destroyInstance();
        VokBookapps::destroyInstance();
        VokKalvo::destroyInstance();

        VokBookListSheet sheet(nullptr, QString(), VokBookListSheet::BookAppsView);
        sheet.onChangeView(VokBookListSheet::BookAppsView);
        QCOMPARE(sheet.shownFrame()->objectName(), QStringLiteral("bookAppFrame"));
        auto* grid = sheet.shownFrame()->findChild<BookAppView*>();
        QVERIFY(grid);
        QCOMPARE(grid->model()->rowCount(grid->rootIndex()), 2);

        QSignalSpy entered(&sheet, &VokBookListSheet::enterSubApp);
        QSignalSpy shortcut(&sheet, &VokBookListSheet::enterAppShortCut);
        QSignalSpy missing(&sheet, &VokBookListSheet::bookNotExist);
        // Rows follow the order of root's children string "seta,folder", so row 1 is the folder.
        const QModelIndex folder = grid->model()->index(1, 0, grid->rootIndex());
        // Emits the grid's signals directly, without clicks, so this part checks only that the
        // sheet passes each of them on exactly once.
        emit grid->enterSubApp(folder);
        emit grid->enterAppShortCut({QStringLiteral("b1")}, QStringLiteral("Alpha"));
        emit grid->bookNotExist(QStringLiteral("b2"));
        QCOMPARE(entered.count(), 1);
        QCOMPARE(shortcut.count(), 1);
        QCOMPARE(missing.count(), 1);

        // Inside the folder the grid's root is the folder's index. Leaving the view and choosing
        // it again must reset the root to an invalid index, which is the top level of the model.
        grid->enter(folder);
        QCOMPARE(grid->rootIndex(), folder);
        sheet.onChangeView(VokBookListSheet::AllBooksView);
        sheet.onChangeView(VokBookListSheet::BookAppsView);
        QVERIFY(!grid->rootIndex().isValid());
        // The singleton outlives this test and would carry its apps into the next one.
        BookAppModel::destroyInstance();
    }

    // The stored number is the view's id, and 4 is the notebook. In choose mode the notebook tab
    // is an action that picks a book and leaves, not a list to return to, so 4 falls back to 0
    // there while the favourites (3) come back unchanged.
    void theStoredViewComesBack_data()
    {
        QTest::addColumn<bool>("browse");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("restored");
        QTest::newRow("browse mode, notebook") << true << 4 << 4;
        QTest::newRow("choose mode, notebook") << false << 4 << 0;
        QTest::newRow("choose mode, favourites") << false << 3 << 3;
        QTest::newRow("nothing stored") << true << -1 << 0;
    }

    void theStoredViewComesBack()
    {
        QFETCH(bool, browse);
        QFETCH(int, stored);
        QFETCH(int, restored);
        DataFixture fixture;
        FakePackService packs;
        // Without a notebook the stored 4 would fall back to the first view in both modes, and the
        // browse mode case could not be told apart.
        fixture.addNotebookUser();
        // The view is remembered for each user separately, as the key begins with the current
        // user's id.
        const QString key = AppPref::instance()->currentUserId() + "/booklist_filter";
        // A negative value stands for "never stored". The key is removed instead of writing -1, so
        // that the sheet meets a truly absent setting.
        if (stored >= 0)
            AppPref::instance()->setValue(key, stored);
        else
            AppPref::instance()->remove(key);
        VokBookListSheet::setBrowseMode(browse);
        VokBookListSheet sheet(nullptr, QString(), VokBookListSheet::AllBooksView);
        sheet.restoreView();
        QCOMPARE(sheet.view(), restored);
        QVERIFY(sheet.viewButtons()->button(restored)->isChecked());
        QCOMPARE(VokBookListSheet::isBrowseMode(), browse);
    }

    // In choose mode the tab acts at once: the notebook becomes the current book, the sheet goes
    // back and choose mode ends, without a notebook list being built. The same tab in browse mode,
    // tried right after, builds and shows the list.
    void chooseModeMakesTheNotebookCurrent()
    {
        DataFixture fixture;
        FakePackService packs;
        const QString notebook = fixture.addNotebookUser();
        VokBookListSheet sheet(nullptr, QString(), VokBookListSheet::AllBooksView);
        sheet.show();
        VokBookListSheet::setBrowseMode(false);
        QSignalSpy back(&sheet, &VokSheet::goBack);
        sheet.onChangeView(VokBookListSheet::NotebookView);
        QCOMPARE(AppPref::instance()->currentBookId(), notebook);
        QCOMPARE(back.count(), 1);
        QVERIFY(VokBookListSheet::isBrowseMode());
        QVERIFY(!sheet.notebookView());
        // The choice is remembered as 4 even though no list was shown for it.
        QCOMPARE(AppPref::instance()->value(AppPref::instance()->currentUserId() + "/booklist_filter").toInt(), 4);

        // In browse mode the notebook is listed.
        sheet.onChangeView(VokBookListSheet::NotebookView);
        QVERIFY(sheet.notebookView());
        QCOMPARE(sheet.shownFrame(), sheet.notebookView());
    }

    // A user without a notebook (the visitor) cannot choose it: the tab is
    // off and the current book stays, in both modes.
    void withoutANotebookTheTabChangesNothing_data()
    {
        QTest::addColumn<bool>("browse");
        QTest::newRow("choose mode") << false;
        QTest::newRow("browse mode") << true;
    }
    void withoutANotebookTheTabChangesNothing()
    {
        QFETCH(bool, browse);
        DataFixture fixture;
        FakePackService packs;
        fixture.addBook(DataFixture::demoBookId(), QStringLiteral("Demo"), 3, 1);
        AppPref::instance()->setCurrentBookId(DataFixture::demoBookId());
        // Stores the notebook as the last view, so that restoreView() has to turn it down and take
        // the first view instead.
        AppPref::instance()->setValue(AppPref::instance()->currentUserId() + "/booklist_filter", 4);
        VokBookListSheet::setBrowseMode(browse);
        VokBookListSheet sheet(nullptr, QString(), VokBookListSheet::AllBooksView);
        sheet.show();
        sheet.restoreView();
        QCOMPARE(sheet.view(), int(VokBookListSheet::BookAppsView));
        QVERIFY(!sheet.viewButtons()->button(VokBookListSheet::NotebookView)->isEnabled());
        QSignalSpy back(&sheet, &VokSheet::goBack);
        // Calls the slot directly, since a disabled button would not deliver a click. The slot
        // itself has to refuse too, and leave the book, the view and the mode as they were.
        sheet.onChangeView(VokBookListSheet::NotebookView);
        QCOMPARE(AppPref::instance()->currentBookId(), DataFixture::demoBookId());
        QCOMPARE(back.count(), 0);
        QVERIFY(!sheet.notebookView());
        QCOMPARE(sheet.view(), int(VokBookListSheet::BookAppsView));
        QCOMPARE(VokBookListSheet::isBrowseMode(), browse);
    }

    void backEndsChooseModeOnlyFromTheLastList()
    {
        DataFixture fixture;
        FakePackService packs;
        fixture.addBook("coll", "Collection", 1, 1, "1", 2);
        // A plain sheet at the bottom, so that the library is the last book list on the stack
        // without being its last sheet.
        VokSheet home;
        home.show();
        VokBookListSheet library(nullptr, QString(), VokBookListSheet::AllBooksView);
        library.show();
        VokBookListSheet collection(nullptr, "coll", VokBookListSheet::AllBooksView);
        collection.show();
        // Position 0 is the sheet shown last. The outcome below depends on this order: collection
        // above library above home.
        QCOMPARE(VokSheetManager::instance()->at(0), &collection);
        VokBookListSheet::setBrowseMode(false);
        // Going back from the collection uncovers the library, where the user can still choose a
        // book, so choose mode stays on. Going back from the library leaves no book list, and the
        // mode ends.
        collection.slotBackButtonClicked();
        QVERIFY(!VokBookListSheet::isBrowseMode());
        library.slotBackButtonClicked();
        QVERIFY(VokBookListSheet::isBrowseMode());
    }

    void setBookIdsKeepsOnlyBooksWithAPack()
    {
        DataFixture fixture;
        FakePackService packs;
        fixture.addBook("good", "Good", 4, 1, "4", 0);
        fixture.addBook("nopack", "No pack", 0, 1, "", 0);
        VokBookListSheet sheet(nullptr, QString(), VokBookListSheet::BareView);
        // Of the three ids, "unknown" has no record and "nopack" has pack 0 and no further packs,
        // so one row remains. The second argument becomes the sheet's title.
        sheet.setBookIds({"good", "unknown", "nopack"}, "Shortcut");
        QCOMPARE(sheet.title(), QStringLiteral("Shortcut"));
        VokBookListView* list = sheet.bookListView();
        QCOMPARE(list->objectName(), QStringLiteral("subBookList"));
        QCOMPARE(list->model()->rowCount(), 1);
        QCOMPARE(list->model()->index(0, 0).data(VokAbstractModel::BookIdRole).toString(), QStringLiteral("good"));
        // The bare view is built without the row of view buttons.
        QVERIFY(!sheet.findChild<QFrame*>("booklistButtons"));
    }

    void paintingAThousandRowsRunsNoStatement()
    {
        DataFixture fixture;
        FakePackService packs;
        // The books must be inserted before the view loads. Loading kbase 9 then lists these 1000
        // and no others.
        addBooks(fixture, 1000, 5);
        VokBookListView view;
        view.resize(480, 640);
        view.load(VokBookModel::AllBooks, 9);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.model()->rowCount(), 1000);
        // Loading and the first paint may ask about packs. The count starts at zero only after
        // them, so what remains is the cost of scrolling and painting.
        packs.questions = 0;
        StatementCounter counter;
        // With no connection traced, zero statements would prove nothing.
        QVERIFY(counter.handles() > 0);
        VokBookTreeView* tree = view.tree();
        for (int row = 0; row < 1000; row += 8) {
            tree->scrollTo(view.model()->index(row, 0), QAbstractItemView::PositionAtTop);
            // grab() paints at once instead of queuing an update, so each of the 125 scroll
            // positions is really drawn while the counter is active.
            tree->viewport()->grab();
        }
        // Makes sure the list did scroll; otherwise the same few rows would have been painted each
        // time.
        QVERIFY(tree->verticalScrollBar()->value() > 0);
        QCOMPARE(counter.statements(), 0);
        QCOMPARE(counter.newConnections(), 0);
        QCOMPARE(packs.questions, 0);
    }
};

VOK_TEST_MAIN(TestVokBookListSheet)
#include "tst_vokbooklistsheet.moc"
