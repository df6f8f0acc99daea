/*
 * Checks the table model behind the book lists without any view: its columns, the pack state and
 * download progress of each row, the mark on the current book, and the paging of long collections.
 * Changes reach the model as signals of the VokDataSyncController and AppPref singletons, and the
 * tests read the result back through data roles and dataChanged. A FakePackService has to stand
 * before the model is filled, because the pack states come from it. Tests that touch preferences
 * or stored books also create a DataFixture first.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include "apppref.h"
#include "fakepackservice.h"
#include "fixturedata.h"
#include "vokbookmodel.h"
#include "vokdatasynccontroller.h"
#include "voktest.h"

using VokTest::DataFixture;


namespace {
// With pkiids left out the book has its main pack only. The name equals the id, so a displayed
// text tells which book it is.
VokBook book(const QString& id, int type, int pkiid, const QVector<int>& pkiids = {})
{
    VokBook b;
    b._id = id;
    b.name = id;
    b.type = type;
    b.pkiid = pkiid;
    b.pkiids = pkiids;
    b.itemCountValue = 5;
    b.distinctItemCount = 5;
    return b;
}

// Sub-books of a collection in the books database, in one transaction.
void addSubBooks(DataFixture& fixture, const QString& collectionId, int count)
{
    QSqlDatabase db = fixture.open(fixture.booksFile());
    QVERIFY(db.transaction());
    QSqlQuery query(db);
    for (int i = 0; i < count; ++i) {
        // For i = 4 this gives "sub0004" with numeric id 1004 and ord 4, so the id, the name and
        // the place in the collection all follow the same order.
        const QString id = QStringLiteral("sub%1").arg(i, 4, 10, QLatin1Char('0'));
        query.prepare(QStringLiteral("insert into books (id, _id, name, kbiid, pkiid, pkiids, type, visible, item_count, "
                                     "count, ts) values (?, ?, ?, 1, 1, '', 0, 1, 3, 3, 1600000000)"));
        query.addBindValue(1000 + i);
        query.addBindValue(id);
        query.addBindValue(id);
        QVERIFY(query.exec());
        // Each sub-book needs two records: the book itself and its link to the collection, whose
        // ord sets its place.
        query.prepare(QStringLiteral("insert into books_collections (bkid, collection_id, ord) values (?, ?, ?)"));
        query.addBindValue(id);
        query.addBindValue(collectionId);
        query.addBindValue(i);
        QVERIFY(query.exec());
    }
    QVERIFY(db.commit());
}
} // namespace

class TestVokBookModel : public QObject
{
    Q_OBJECT

private slots:
    // Types 1, 2 and 10 lead to something below the book and bring in the arrow column. Types 0
    // and 3 do not, and an empty list keeps its single column.
    void columnsFollowTheBookTypes_data()
    {
        QTest::addColumn<QVector<int>>("types");
        QTest::addColumn<int>("columns");
        QTest::newRow("plain books and chapters") << QVector<int>{0, 3} << 1;
        QTest::newRow("one collection") << QVector<int>{0, 3, 2} << 2;
        QTest::newRow("a book with chapters") << QVector<int>{1} << 2;
        QTest::newRow("a holder of sub-books") << QVector<int>{0, 10} << 2;
        QTest::newRow("empty") << QVector<int>{} << 1;
    }

    void columnsFollowTheBookTypes()
    {
        QFETCH(QVector<int>, types);
        QFETCH(int, columns);
        FakePackService packs;
        VokBookModel model;
        QVector<VokBook> books;
        for (int i = 0; i < types.size(); ++i)
            books.append(book(QStringLiteral("b%1").arg(i), types.at(i), 1));
        model.setBooks(books);
        QCOMPARE(model.columnCount(), columns);
        if (columns == 2) {
            QCOMPARE(model.index(0, 1).data(Qt::SizeHintRole).toSize(), QSize(30, 0));
            // In the two-column cases the type that needs the arrow comes last, so its id is
            // known: {0, 3, 2} gives "b2". A new case has to keep to this order. The row is looked
            // up by id, which leaves the model free to order its rows.
            const QModelIndex arrowRow = model.indexOfBook(QStringLiteral("b%1").arg(types.size() - 1));
            QCOMPARE(model.index(arrowRow.row(), 1).data(VokAbstractModel::IconNameRole).toString(),
                     QStringLiteral("booklist_arrow"));
        }
    }

    // Expected values are those of book "b" with pack 7 and further pack 9: a percentage while
    // loading, -3 when finished, -4 when canceled and 0 when untouched. Pack 8 belongs to the
    // other book.
    void progressKeepsItsOrder_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("progress");
        // Events: "p<pack>:<percent>", "f<pack>" finished, "c<pack>" canceled.
        QTest::newRow("progress never goes back") << QStringList{"p7:60", "p7:40"} << 60;
        QTest::newRow("a cancel after a finish keeps finished") << QStringList{"p7:10", "f7", "c7"} << -3;
        QTest::newRow("a cancel") << QStringList{"p7:10", "c7"} << -4;
        QTest::newRow("a further pack of the book") << QStringList{"p9:25"} << 25;
        QTest::newRow("another pack") << QStringList{"p8:50", "f8"} << 0;
        // The sign is part of the id: -7 must not be matched with pack 7.
        QTest::newRow("voice packs are negative") << QStringList{"p-7:50", "f-7"} << 0;
        QTest::newRow("id 0 is nobody") << QStringList{"p0:50", "f0"} << 0;
    }

    void progressKeepsItsOrder()
    {
        QFETCH(QStringList, events);
        QFETCH(int, progress);
        FakePackService packs;
        VokBookModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setBooks({book("other", 0, 8), book("b", 0, 7, {9})});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        for (const QString& event : events) {
            // "p7:60" becomes pack 7 and 60 percent. "f7" has no colon, so only the first part
            // exists and the second may be read for "p" events alone.
            const QStringList parts = event.mid(1).split(':');
            const int pack = parts.at(0).toInt();
            if (event.startsWith('p'))
                emit VokDataSyncController::instance()->packDonwloadProgress(pack, parts.at(1).toInt());
            else if (event.startsWith('f'))
                emit VokDataSyncController::instance()->packDownloadSyncFinished(pack);
            else
                emit VokDataSyncController::instance()->packDownloadSyncCanceled(pack);
        }
        const QModelIndex row = model.indexOfBook("b");
        QCOMPARE(row.data(VokAbstractModel::BookProgressRole).toInt(), progress);
        // While a download runs, its percentage takes the place of the pack state. For -3 and -4
        // the two roles are not compared.
        if (progress > 0)
            QCOMPARE(row.data(VokAbstractModel::PackStateRole).toInt(), progress);
        // Only rows whose progress changed are repainted.
        for (const QList<QVariant>& signal : qAsConst(changed)) {
            const QString id = signal.at(0).toModelIndex().data(VokAbstractModel::BookIdRole).toString();
            // A signal for "b" is right only if its progress ended up different from 0, and one
            // for the other book only if pack 8 took part in the events.
            QVERIFY(id == "b" ? progress != 0 : events.contains("f8"));
        }
        QCOMPARE(model.indexOfBook("other").data(VokAbstractModel::BookProgressRole).toInt(),
                 events.contains("f8") ? -3 : 0);
    }

    // An invalid state means that the row has nothing to show; -1 stands for a missing pack and -2
    // for a waiting update. Any one installed pack of the book is enough, so packs 3 and 4 with
    // only 4 installed count as present.
    void packStateFromTheInstalledPacks_data()
    {
        QTest::addColumn<int>("pkiid");
        QTest::addColumn<QVector<int>>("pkiids");
        QTest::addColumn<QVector<int>>("installed");
        QTest::addColumn<QVector<int>>("outdated");
        QTest::addColumn<QVariant>("state");
        QTest::newRow("installed and current") << 3 << QVector<int>{3} << QVector<int>{3} << QVector<int>{} << QVariant();
        QTest::newRow("missing") << 3 << QVector<int>{3} << QVector<int>{} << QVector<int>{} << QVariant(-1);
        QTest::newRow("waiting for an update")
            << 3 << QVector<int>{3} << QVector<int>{3} << QVector<int>{3} << QVariant(-2);
        QTest::newRow("installed through a further pack")
            << 3 << QVector<int>{3, 4} << QVector<int>{4} << QVector<int>{} << QVariant();
        // Pack 0 is put among the installed ones on purpose: it must still not make the book's
        // pack present.
        QTest::newRow("further pack 0 counts as none")
            << 3 << QVector<int>{0} << QVector<int>{0} << QVector<int>{} << QVariant(-1);
        QTest::newRow("negative pack without further packs")
            << -1 << QVector<int>{} << QVector<int>{} << QVector<int>{} << QVariant(-2);
    }

    void packStateFromTheInstalledPacks()
    {
        QFETCH(int, pkiid);
        QFETCH(QVector<int>, pkiids);
        QFETCH(QVector<int>, installed);
        QFETCH(QVector<int>, outdated);
        QFETCH(QVariant, state);
        FakePackService packs;
        packs.installed = QSet<int>(installed.begin(), installed.end());
        packs.outdated = QSet<int>(outdated.begin(), outdated.end());
        VokBookModel model;
        model.setBooks({book("b", 0, pkiid, pkiids)});
        const QVariant shown = model.index(0, 0).data(VokAbstractModel::PackStateRole);
        // Validity is compared first, because toInt() on an invalid value gives 0 and would hide
        // the difference.
        QCOMPARE(shown.isValid(), state.isValid());
        if (state.isValid())
            QCOMPARE(shown.toInt(), state.toInt());
    }

    void aFinishedDownloadReadsThePackStateAgain()
    {
        FakePackService packs;
        VokBookModel model;
        model.setBooks({book("b", 0, 3, {3})});
        QCOMPARE(model.index(0, 0).data(VokAbstractModel::PackStateRole).toInt(), -1);
        emit VokDataSyncController::instance()->packDonwloadProgress(3, 50);
        QCOMPARE(model.index(0, 0).data(VokAbstractModel::PackStateRole).toInt(), 50);
        // The pack must be installed before the signal goes out, since the model asks for the
        // state while handling it. The state goes from -1 over 50 to nothing to show.
        packs.installed.insert(3);
        emit VokDataSyncController::instance()->packDownloadSyncFinished(3);
        QVERIFY(!model.index(0, 0).data(VokAbstractModel::PackStateRole).isValid());
    }

    void readingRolesAsksNothing()
    {
        FakePackService packs;
        VokBookModel model;
        model.setBooks({book("a", 0, 3, {3}), book("b", 2, 4, {4})});
        // Filling the model may ask about packs, so the count restarts here. Reading any role of
        // any cell must then work from what the model already holds, as views do this on each
        // paint.
        packs.questions = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int column = 0; column < model.columnCount(); ++column) {
                for (int role = 0; role <= VokAbstractModel::IconNameRole; ++role)
                    model.index(row, column).data(role);
            }
        }
        QCOMPARE(packs.questions, 0);
    }

    void outOfRangeGivesTheEmptyBook()
    {
        FakePackService packs;
        VokBookModel model;
        model.setBooks({book("a", 0, 3)});
        QVERIFY(!model.index(1, 0).isValid());
        QVERIFY(model.bookAt(model.index(1, 0))._id.isEmpty());
        // Comparing addresses shows that bookAt() returns a reference, and that invalid indexes
        // share one empty book. Callers need no null check but should look at the id.
        QCOMPARE(&model.bookAt(QModelIndex()), &model.bookAt(model.index(5, 0)));
        QCOMPARE(model.bookAt(model.index(0, 0))._id, QStringLiteral("a"));
        QVERIFY(!model.index(0, 0).data(Qt::UserRole + 50).isValid());
    }

    void theCurrentBookMarkMoves()
    {
        DataFixture fixture;
        FakePackService packs;
        AppPref::instance()->setCurrentBookId("a");
        VokBookModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The collection "c" is there to bring in the second column, which is where the mark is
        // drawn.
        model.setBooks({book("a", 0, 1), book("b", 0, 1), book("c", 2, 1)});
        QCOMPARE(model.index(0, 1).data(VokAbstractModel::IconNameRole).toString(), QStringLiteral("checkbox_current_book"));

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        AppPref::instance()->setCurrentBookId("b");
        // One signal for the row that loses the mark and then one for the row that gains it, both
        // for column 1 only.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(0, 1));
        QCOMPARE(changed.at(1).at(0).toModelIndex(), model.index(1, 1));
        QVERIFY(!model.index(0, 1).data(VokAbstractModel::IconNameRole).isValid());
        QCOMPARE(model.index(1, 1).data(VokAbstractModel::IconNameRole).toString(), QStringLiteral("checkbox_current_book"));

        changed.clear();
        AppPref::instance()->setCurrentBookId("outside");
        // The new book has no row, so only the old mark is cleared, and the model then reports no
        // current book.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(1, 1));
        QVERIFY(model.currentBookId().isEmpty());
        QVERIFY(!model.index(1, 1).data(VokAbstractModel::IconNameRole).isValid());
    }

    void aFullPageOfSubBooksFetchesOnceMore()
    {
        DataFixture fixture;
        FakePackService packs;
        fixture.addBook("coll", "Collection", 1, 1, QString(), 2);
        addSubBooks(fixture, "coll", 1000);
        VokBookModel model("coll");
        QCOMPARE(model.rowCount(), 1000);
        // The first page came back full, so the model cannot know yet whether more follows and
        // offers another fetch. That fetch finds nothing, the count stays at 1000 and the offer
        // ends.
        QVERIFY(model.canFetchMore(QModelIndex()));
        QVERIFY(!model.canFetchMore(model.index(0, 0)));
        // The tester fetches what the model offers, like a view.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The tester may have fetched already. The expected count is the same either way.
        model.fetchMore(QModelIndex());
        QCOMPARE(model.rowCount(), 1000);
        QVERIFY(!model.canFetchMore(QModelIndex()));
        QCOMPARE(model.index(999, 0).data().toString(), QStringLiteral("sub0999"));
    }

    void aDictionaryBookInAPageDoesNotEndThePaging()
    {
        DataFixture fixture;
        FakePackService packs;
        fixture.addBook("coll", "Collection", 1, 1, QString(), 2);
        addSubBooks(fixture, "coll", 1001);
        // The fifth sub-book is a kbase's dictionary: lists leave it out.
        fixture.addKbase(9, 1, 1, 0, "sub0004");
        VokBookModel model("coll");
        // The first page reads 1000 records and leaves out the dictionary, which gives 999 rows.
        // Judging a full page by the rows shown would end the paging here and lose sub1000, the
        // record of the second page.
        QCOMPARE(model.rowCount(), 999);
        QVERIFY(model.canFetchMore(QModelIndex()));
        model.fetchMore(QModelIndex());
        QCOMPARE(model.rowCount(), 1000);
        QCOMPARE(model.index(999, 0).data().toString(), QStringLiteral("sub1000"));
        QVERIFY(!model.indexOfBook("sub0004").isValid());
        QSet<QString> ids;
        for (int row = 0; row < model.rowCount(); ++row)
            ids.insert(model.index(row, 0).data(VokAbstractModel::BookIdRole).toString());
        // As many different ids as rows: the second page starts where the first one stopped
        // reading and repeats nothing.
        QCOMPARE(ids.size(), 1000);
    }

    void aKbaseListShowsShortNames()
    {
        DataFixture fixture;
        FakePackService packs;
        fixture.addBook("a", "Short", 1, 9, QString(), 0, "The Long Name");
        VokBookModel model;
        model.setSource(QString(), 9, VokBookModel::AllBooks);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Short"));
        QVERIFY(!model.index(0, 0).data(VokAbstractModel::BookTooltipRole).toString().isEmpty());
        // The braces copy the book into a new list before the call, so the reference from bookAt()
        // is no longer needed when the model replaces its rows. Outside a kbase list the same book
        // shows its long name.
        model.setBooks({model.bookAt(model.index(0, 0))});
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("The Long Name"));
    }
};

VOK_TEST_MAIN(TestVokBookModel)
#include "tst_vokbookmodel.moc"
