/*
 * Checks VokBooks, which builds book records from the books, user, cache and pack databases,
 * together with author rows and the change signal. Each test fills a DataFixture's files with
 * plain SQL or its helpers, then asks the VokBooks instance and compares records, ids or texts.
 * Records are cached once read, so rows must be written before the first question about them. The
 * name codec is set through a static function and is put back by the test that changes it.
 */
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTextCodec>
#include <QtTest>

#include "fixturedata.h"
#include "vokauthors.h"
#include "vokbooks.h"
#include "vokdatabase.h"
#include "vokkrecords.h"
#include "vokpackcatalog.h"
#include "voktest.h"

using VokTest::DataFixture;
using VokTest::FixtureItem;

namespace {
// The number is padded to two digits, so bookId(7) ends in 07. Up to 99 the ids have one length
// and sort as text in the order of their numbers.
QString bookId(int n)
{
    return QString("5c00000000000000000001%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Keeps the order of the books, so comparing its result checks the order as well as the content.
QStringList ids(const QVector<VokBook>& books)
{
    QStringList list;
    for (const VokBook& book : books)
        list << book._id;
    return list;
}
} // namespace

class TestVokBooks : public QObject
{
    Q_OBJECT

private slots:
    void usedBooksList_data()
    {
        QTest::addColumn<QStringList>("used");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no used books: empty, no statement") << QStringList{} << QStringList{};
        QTest::newRow("one used book") << QStringList{bookId(2)} << QStringList{bookId(2)};
        // Timestamps grow with the position in the list: books 1, 3, 2 get 1000, 1001, 1002, so
        // the newest-first answer is 2, 3, 1.
        QTest::newRow("most recent first") << QStringList{bookId(1), bookId(3), bookId(2)}
                                           << QStringList{bookId(2), bookId(3), bookId(1)};
        // No book has this id, so it adds nothing. Were it pasted into the statement, its "or 1=1"
        // would let in all the books.
        QTest::newRow("a quote in a used id is only a value") << QStringList{"x') or 1=1 --", bookId(1)}
                                                               << QStringList{bookId(1)};
    }
    void usedBooksList()
    {
        QFETCH(QStringList, used);
        QFETCH(QStringList, expected);
        DataFixture fixture;
        for (int n = 1; n <= 3; ++n)
            fixture.addBook(bookId(n), QString("book %1").arg(n), 1);
        for (int i = 0; i < used.size(); ++i)
            fixture.exec(fixture.userFile(), "insert into usedbooks (id, uid, bkid, ts, del) values (?, ?, ?, ?, 0)",
                         {i + 1, DataFixture::defaultUid(), used.at(i), 1000 + i});
        // The list starts with one blank book, which must be gone afterwards: bookList replaces
        // what it is given, also when there are no used books. Compare childBookList, which
        // appends.
        QVector<VokBook> out{VokBook()};
        QCOMPARE(VokBooks::instance()->bookList(out, 0, 2), 0);
        QCOMPARE(ids(out), expected);
    }

    void kbiidsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVector<int>>("kbiids");
        QTest::newRow("empty: the book's own kbase") << "" << QVector<int>{4};
        // An empty part inside a list counts as kbase 0, whereas a wholly empty text falls back to
        // the book's own kbase, 4 in this test.
        QTest::newRow("empty part gives 0") << "1,,3" << QVector<int>{1, 0, 3};
        QTest::newRow("two kbases") << "2,5" << QVector<int>{2, 5};
    }
    void kbiidsText()
    {
        QFETCH(QString, text);
        QFETCH(QVector<int>, kbiids);
        DataFixture fixture;
        fixture.addBook(bookId(1), "k", 1, 4, QString(), 1, QString(), text);
        QCOMPARE(VokBooks::instance()->bookById(bookId(1)).kbiids, kbiids);
        // The list reads its rows its own way, to the same record.
        QVector<VokBook> listed;
        // The book is listed under its own kbase 4 even when its text is "2,5", so the text does
        // not decide where it is listed.
        QCOMPARE(VokBooks::instance()->bookList(listed, 4, 1), 0);
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().kbiids, kbiids);
    }

    void packIdsAreRepairedFromTheCatalogue()
    {
        DataFixture fixture;
        fixture.addCatalogPack(5);
        fixture.addCatalogPack(9);
        // The row has pack 0 and the list "5,6,9", but just 5 and 9 are in the catalogue. Reading
        // the book drops 6 and takes the first one left, 5, as its pack.
        fixture.addBook(bookId(1), "p", 0, 1, "5,6,9");
        const VokBook book = VokBooks::instance()->bookById(bookId(1));
        QCOMPARE(book.pkiid, 5);
        QCOMPARE(book.pkiids, (QVector<int>{5, 9}));
        QVERIFY(book.hasPack(9));
        QVERIFY(!book.hasPack(6));
        QVector<VokBook> listed;
        QCOMPARE(VokBooks::instance()->bookList(listed, 1, 1), 0);
        // The book is searched for by id, because the list for kbase 1 may hold other books too.
        const auto it =
            std::find_if(listed.cbegin(), listed.cend(), [](const VokBook& b) { return b._id == bookId(1); });
        QVERIFY(it != listed.cend());
        QCOMPARE(it->pkiid, 5);
        QCOMPARE(it->pkiids, (QVector<int>{5, 9}));
    }

    // The two negative packs are decided without a pack file: -1 is usable and -2 is not. For a
    // positive number such as 6, the file on disk decides.
    void usable_data()
    {
        QTest::addColumn<int>("pkiid");
        QTest::addColumn<bool>("packFile");
        QTest::addColumn<bool>("usable");
        QTest::newRow("notebook pack -1") << -1 << false << true;
        QTest::newRow("cache pack -2") << -2 << false << false;
        QTest::newRow("pack without a file") << 6 << false << false;
        QTest::newRow("installed pack") << 6 << true << true;
    }
    void usable()
    {
        QFETCH(int, pkiid);
        QFETCH(bool, packFile);
        QFETCH(bool, usable);
        DataFixture fixture;
        fixture.addBook(bookId(1), "u", pkiid);
        if (packFile)
            fixture.makePack(pkiid, bookId(1), {FixtureItem("q", "a")});
        QCOMPARE(VokBooks::instance()->isBookUsable(bookId(1)), usable);
    }

    void toolTip_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("ending");
        QTest::newRow("type 2: no distinct count") << 2 << "Item count: 3";
        QTest::newRow("type 5: distinct count in brackets") << 5 << "Item count: 3 (2)";
        QTest::newRow("type 10: sub books last") << 10 << "Item count: 3 (2), Sub books: 1";
    }
    void toolTip()
    {
        QFETCH(int, type);
        QFETCH(QString, ending);
        DataFixture fixture;
        // The twins share one refId, so the pack has three items but two distinct ones: "3 (2)".
        FixtureItem twin("q2", "a2");
        twin.refId = "5c0000000000000000000aaa";
        FixtureItem twin2("q3", "a3");
        twin2.refId = twin.refId;
        fixture.makePack(6, bookId(1), {FixtureItem("q1", "a1"), twin, twin2});
        fixture.addBook(bookId(1), "t", 6, 1, QString(), type);
        fixture.addBook(bookId(2), "child", 6);
        // Book 2 becomes a sub book of book 1 for each of the three types, yet only the tip of
        // type 10 is expected to end with the sub book count.
        fixture.exec(fixture.booksFile(), "insert into books_collections (bkid, collection_id, ord) values (?, ?, 1)",
                     {bookId(2), bookId(1)});
        const QString tip = VokBooks::instance()->bookToolTip(VokBooks::instance()->bookById(bookId(1)));
        QVERIFY2(tip.startsWith("Author:"), qPrintable(tip));
        QVERIFY2(tip.endsWith(ending), qPrintable(tip));
    }

    void visibleBooksSortByDisplayName_data()
    {
        QTest::addColumn<bool>("codec");
        QTest::newRow("GBK order") << true;
        QTest::newRow("without the code page") << false;
    }
    void visibleBooksSortByDisplayName()
    {
        QFETCH(bool, codec);
        DataFixture fixture;
        // A null codec stands for a system without the code page; the sort must still give the
        // same first and last book.
        VokBooks::setNameCodec(codec ? QTextCodec::codecForName("GBK") : nullptr);
        // Emptying the table first makes the exact count of 40 below possible.
        fixture.exec(fixture.booksFile(), "delete from books");
        // Named "a" but displayed as "zeta", this book comes last only if the display name is what
        // is sorted. Book 2 has no display name and sorts by its name, "b".
        fixture.addBook(bookId(1), "a", 1, 1, QString(), 1, "zeta");
        fixture.addBook(bookId(2), "b", 1);
        // These 38 equal names fill the sort with ties, and none may be lost or doubled: 1 + 1 +
        // 38 = 40.
        for (int n = 3; n <= 40; ++n)
            fixture.addBook(bookId(n), "same", 1);
        QVector<VokBook> out;
        QCOMPARE(VokBooks::instance()->bookList(out, 0, 1), 0);
        // The codec is set back for the tests that follow, and before the comparisons below, since
        // a failing QCOMPARE returns from the test at once.
        VokBooks::setNameCodec(QTextCodec::codecForName("GBK"));
        QCOMPARE(out.size(), 40);
        QCOMPARE(out.first()._id, bookId(2));
        QCOMPARE(out.last()._id, bookId(1));
    }

    void childBooksAppend()
    {
        DataFixture fixture;
        for (int n = 1; n <= 5; ++n) {
            fixture.addBook(bookId(n), QString("c%1").arg(n), 1);
            fixture.exec(fixture.booksFile(), "insert into books_collections (bkid, collection_id, ord) values (?, ?, ?)",
                         {bookId(n), "collection'1", n});
        }
        VokBooks* books = VokBooks::instance();
        QVector<VokBook> out;
        // The last two arguments are offset and limit, and the result is the number of books
        // added. Of five children, offset 0 gives 3 and offset 3 gives the remaining 2, both into
        // the same list.
        QCOMPARE(books->childBookList(out, "collection'1", 0, 3), 3);
        QCOMPARE(books->childBookList(out, "collection'1", 3, 3), 2);
        QCOMPARE(ids(out), (QStringList{bookId(1), bookId(2), bookId(3), bookId(4), bookId(5)}));
        // Only the id is filled in, as the count needs nothing else of the record. The quote in it
        // must reach the database as part of the value.
        VokBook collection;
        collection._id = "collection'1";
        QCOMPARE(books->childBookCount(collection), 5);
    }

    void recordsAndReferencesAreCached()
    {
        DataFixture fixture;
        const QString notebook = DataFixture::newId();
        fixture.addUser(DataFixture::defaultUid(), notebook);
        fixture.addBook(bookId(1), "first", 1);
        VokBooks* books = VokBooks::instance();
        QCOMPARE(books->bookById(bookId(1)).name, QString("first"));
        QCOMPARE(books->bookIdsRef(bookId(1)), QStringList());
        // These two statements go past VokBooks, so it cannot know of them. The old name and the
        // empty reference list must both still be answered: an empty list is cached like a full
        // one.
        fixture.exec(fixture.booksFile(), "update books set name = 'second'");
        fixture.exec(fixture.booksFile(), "insert into books_ref (bkid, bkid1) values (?, ?)", {bookId(1), bookId(2)});
        QCOMPARE(books->bookById(bookId(1)).name, QString("first"));
        QCOMPARE(books->bookIdsRef(bookId(1)), QStringList());
        // The id "cache" yields a record in pack -2 though this test writes no row for it. The
        // notebook likewise gets its type 6 and pack -1 from being the user's notebook id, as
        // addUser stored it.
        QCOMPARE(books->bookById("cache").pkiid, -2);
        const VokBook note = books->bookById(notebook);
        QCOMPARE(note.type, 6);
        QCOMPARE(note.pkiid, -1);
        QVERIFY(books->isBookUsable(notebook));
        // An unknown id gives a blank record, so callers can tell a missing book by its empty _id.
        QCOMPARE(books->bookById("5c0000000000000000000fff")._id, QString());
    }

    void bookOnlyInTheCache()
    {
        DataFixture fixture;
        QSqlDatabase cache;
        bool existed = false;
        QVERIFY(VokDatabase::instance()->openCacheDatabase(cache, existed));
        // The cache row says pack 3, but the record must come back with pack -2, so a book found
        // only in the cache is not looked for in pack 3.
        QVERIFY(QSqlQuery(cache).exec("insert into books (id, _id, name, pkiid) values (1, '" + bookId(7) + "', 'c', 3)"));
        const VokBook book = VokBooks::instance()->bookById(bookId(7));
        QCOMPARE(book.name, QString("c"));
        QCOMPARE(book.pkiid, -2);
        QVERIFY(book.pkiids.contains(-2));
    }

    void removeBooksMarksThemAndAnnouncesOnce()
    {
        DataFixture fixture;
        fixture.addBook(bookId(1), "r1", 1);
        fixture.addBook(bookId(2), "r2", 1);
        VokBooks* books = VokBooks::instance();
        QSignalSpy changed(books, &VokBooks::booksChanged);
        // An empty list of ids leaves nothing pending, so the flush after it sends no signal.
        books->removeBooks({});
        books->flushBooksChanged();
        QCOMPARE(changed.count(), 0);
        books->removeBooks({bookId(1), "x'); drop table books; --"});
        books->flushBooksChanged();
        // The first flush sends the pending change and clears it; the second finds nothing, and
        // the count stays at 1 for two ids removed.
        books->flushBooksChanged();
        QCOMPARE(changed.count(), 1);
        // The signal's argument is a book id; after a removal it is empty rather than naming one
        // book.
        QCOMPARE(changed.first().first().toString(), QString());
        // Removal sets del to 1 and leaves the row in the table. The id with the quote matches no
        // row, and book 2 keeps its 0.
        QCOMPARE(fixture.scalar(fixture.booksFile(), "select del from books where _id = ?", {bookId(1)}).toInt(), 1);
        QCOMPARE(fixture.scalar(fixture.booksFile(), "select del from books where _id = ?", {bookId(2)}).toInt(), 0);
    }

    void bookIds_data()
    {
        QTest::addColumn<int>("kbiid");
        QTest::addColumn<QVector<int>>("types");
        QTest::addColumn<bool>("installedOnly");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("expected");
        // A kbase of 0, an empty type list and a limit of 0 each mean no restriction, so each row
        // here tries one filter or limit at a time.
        QTest::newRow("kbase 2") << 2 << QVector<int>{} << false << 0 << QStringList{bookId(2), bookId(3)};
        QTest::newRow("types 1 or 10") << 0 << QVector<int>{1, 10} << false << 0
                                       << QStringList{bookId(1), bookId(3)};
        QTest::newRow("installed packs only") << 0 << QVector<int>{} << true << 0 << QStringList{bookId(2)};
        QTest::newRow("limit") << 2 << QVector<int>{} << false << 1 << QStringList{bookId(2)};
    }
    void bookIds()
    {
        QFETCH(int, kbiid);
        QFETCH(QVector<int>, types);
        QFETCH(bool, installedOnly);
        QFETCH(int, limit);
        QFETCH(QStringList, expected);
        DataFixture fixture;
        fixture.exec(fixture.booksFile(), "delete from books");
        fixture.addBook(bookId(1), "b1", 5, 1, QString(), 1);
        fixture.addBook(bookId(2), "b2", 6, 2, QString(), 2);
        fixture.addBook(bookId(3), "b3", 5, 2, QString(), 10);
        // This book would match "types 1 or 10" by its type and "installed packs only" by its pack
        // 6, but it is expected in neither: kbase 1 names it as its dictionary below, and
        // dictionaries are left out.
        fixture.addBook(bookId(4), "dictionary", 6, 1, QString(), 1);
        fixture.exec(fixture.coreFile(), "update kbases set dict_bkid = ? where iid = 1", {bookId(4)});
        fixture.addCatalogPack(5);
        fixture.addCatalogPack(6);
        // Packs 5 and 6 are both in the catalogue, but only 6 gets a file, so "installed" has to
        // mean the file.
        fixture.makePack(6, bookId(2), {FixtureItem("q", "a")});
        QCOMPARE(VokBooks::instance()->bookIdList(kbiid, types, installedOnly, limit), expected);
        QVERIFY(VokBooks::isDictionaryBook(bookId(4)));
    }

    void authorRowsAndBookChanges()
    {
        DataFixture fixture;
        VokAuthors* authors = VokAuthors::instance();
        // The id comes once wrapped in a "$id" map and once as plain text. Both must name the same
        // row, so the second call renames the author instead of adding one. The key "unknown" has
        // no column and is passed over without an error.
        QCOMPARE(authors->update({{"_id", QVariantMap{{"$id", "5c0000000000000000000a0a"}}}, {"nick", "it's me"}}), 0);
        QCOMPARE(authors->update({{"_id", "5c0000000000000000000a0a"}, {"nick", "renamed"}, {"unknown", 1}}), 0);
        QSqlQuery query(VokDatabase::instance()->connection());
        QVERIFY(query.exec("select count(*), max(nick) from authors") && query.next());
        QCOMPARE(query.value(0).toInt(), 1);
        QCOMPARE(query.value(1).toString(), QString("renamed"));
        QSignalSpy changed(VokBooks::instance(), &VokBooks::booksChanged);
        // A changed record is passed on as a change of its book, at once and with the book's id,
        // without the flush that a removal needs.
        emit VokKrecords::instance()->krecordChanged(bookId(9));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), bookId(9));
    }

    void textFromThePack()
    {
        DataFixture fixture;
        fixture.makePack(6, bookId(1), {FixtureItem("q", "a")});
        fixture.addBook(bookId(1), "t", 6);
        VokBooks* books = VokBooks::instance();
        QCOMPARE(books->textByBookId(bookId(1), "directions", 0), QString("read me"));
        // The second argument is a column name, which SQL cannot bind as a value. A text that is
        // no column must give an empty string, and the count below shows that the pack's books
        // table survived.
        QCOMPARE(books->textByBookId(bookId(1), "name from books; drop table books; --", 0), QString());
        QCOMPARE(books->textByBookId(bookId(1), "intro", 0), QString());
        QCOMPARE(fixture.scalar(fixture.packsDir() + "/pack_6.rdb", "select count(*) from books").toInt(), 1);
    }
};

VOK_TEST_MAIN_CORE(TestVokBooks)
#include "tst_vokbooks.moc"
