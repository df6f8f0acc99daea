/*
 * Checks how VokFavBook keeps a user's favourite books and merges them with the server. A mark is
 * one row per user and book: remove() sets its del flag and keeps the row, and add() clears the
 * flag again, each leaving sync at 0 so that the change gets uploaded. For a merge, dataForSync()
 * supplies the upload, VokUploadedRows remembers it, and update() replaces just the marks that
 * still match that snapshot. Books have to be in the fixture first, since add() refuses unknown
 * ones.
 */
#include <QJsonDocument>
#include <QSqlQuery>
#include <QtTest>

#include "fakeclock.h"
#include "fixturedata.h"
#include "vokfavbook.h"
#include "voktest.h"

using VokTest::DataFixture;

namespace {
const QString Book = QStringLiteral("5b00000000000000000000f1");
const QString Other = QStringLiteral("5b00000000000000000000f2");
const QString DictBook = QStringLiteral("5b00000000000000000000d1");

// The -1 in del and sync means that no row was read, as a stored row has 0 or 1 there in these
// tests.
struct FavRow
{
    int rows = 0;
    int del = -1;
    int sync = -1;
    uint ts = 0;
};

// The number of rows is counted separately because the second query reads just one of them; a test
// should check rows first, so that duplicates do not go unseen.
FavRow favRow(DataFixture& fixture, const QString& bkid, const QString& uid = DataFixture::defaultUid())
{
    FavRow row;
    row.rows = fixture.scalar(fixture.userFile(), "select count(*) from favbooks where uid = ? and bkid = ?",
                              {uid, bkid})
                   .toInt();
    QSqlQuery query(fixture.open(fixture.userFile()));
    query.prepare("select del, sync, ts from favbooks where uid = ? and bkid = ?");
    query.addBindValue(uid);
    query.addBindValue(bkid);
    if (query.exec() && query.next()) {
        row.del = query.value(0).toInt();
        row.sync = query.value(1).toInt();
        row.ts = query.value(2).toUInt();
    }
    return row;
}

QVariantMap serverFav(const QString& uid, const QString& bkid, int del)
{
    return {{"uid", QVariantMap{{"$id", uid}}}, {"bkid", QVariantMap{{"$id", bkid}}}, {"kbiid", 1},
            {"ts", 1600000000}, {"del", del}};
}
} // namespace

class TestVokFavBook : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VokFavBook::destroyInstance(); }

    void addedRemovedAndAddedAgainIsOneRow()
    {
        DataFixture fixture;
        FakeClock clock;
        fixture.addBook(Book, "fav", 1, 3);
        const QString uid = DataFixture::defaultUid();
        VokFavBook* fav = VokFavBook::instance();
        QVERIFY(!fav->isFav(uid, Book));
        QVERIFY(fav->add(uid, Book));
        // Marking a marked book again succeeds and must not add a second row.
        QVERIFY(fav->add(uid, Book));
        QVERIFY(fav->isFav(uid, Book));
        FavRow row = favRow(fixture, Book);
        QCOMPARE(row.rows, 1);
        QCOMPARE(row.del, 0);
        QCOMPARE(row.sync, 0);
        // add() is given no kbase, so the 3 has to come from the book's own record, set by
        // addBook() above.
        QCOMPARE(fixture.scalar(fixture.userFile(), "select kbiid from favbooks").toInt(), 3);

        // Puts the row in the state it has after a sync, so that the sync of 0 checked below can
        // come only from remove().
        fixture.exec(fixture.userFile(), "update favbooks set sync = 1");
        clock.advanceSecs(60);
        QVERIFY(fav->remove(uid, Book));
        QVERIFY(!fav->isFav(uid, Book));
        row = favRow(fixture, Book);
        QCOMPARE(row.rows, 1);
        // The row stays as a record of the removal, unsynced, so that the server can be told of
        // it.
        QCOMPARE(row.del, 1);
        QCOMPARE(row.sync, 0);
        QCOMPARE(row.ts, uint(clock.utcNow().toSecsSinceEpoch()));

        fixture.exec(fixture.userFile(), "update favbooks set sync = 1");
        clock.advanceSecs(60);
        QVERIFY(fav->add(uid, Book));
        QVERIFY(fav->isFav(uid, Book));
        row = favRow(fixture, Book);
        QCOMPARE(row.rows, 1);
        QCOMPARE(row.del, 0);
        QCOMPARE(row.sync, 0);
        QCOMPARE(row.ts, uint(clock.utcNow().toSecsSinceEpoch()));
        // Another user's mark is a row of its own.
        QVERIFY(!fav->isFav(QStringLiteral("5a00000000000000000000ff"), Book));
    }

    void onlyBooksOfAKbaseCanBeMarked_data()
    {
        QTest::addColumn<int>("kbiid");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("added");
        // The three refused cases each differ from this one in a single column: the type, the
        // kbase or whether the book exists.
        QTest::newRow("ordinary book") << 1 << 1 << true << true;
        QTest::newRow("type 4") << 1 << 4 << true << false;
        QTest::newRow("no kbase") << 0 << 1 << true << false;
        QTest::newRow("unknown book") << 1 << 1 << false << false;
    }
    void onlyBooksOfAKbaseCanBeMarked()
    {
        QFETCH(int, kbiid);
        QFETCH(int, type);
        QFETCH(bool, known);
        QFETCH(bool, added);
        DataFixture fixture;
        // For the unknown book nothing is stored, so add() has no record from which to take a
        // kbase or type.
        if (known)
            fixture.addBook(Book, "book", 1, kbiid, QString(), type);
        QCOMPARE(VokFavBook::instance()->add(DataFixture::defaultUid(), Book), added);
        // A refused add() must not leave a row behind, as that would be uploaded later.
        QCOMPARE(favRow(fixture, Book).rows, added ? 1 : 0);
    }

    void removingAnUnmarkedBookChangesNothing()
    {
        DataFixture fixture;
        // Succeeds although there was no mark, and writes no row with del set, since there is
        // nothing to tell the server.
        QVERIFY(VokFavBook::instance()->remove(DataFixture::defaultUid(), Other));
        QCOMPARE(fixture.scalar(fixture.userFile(), "select count(*) from favbooks").toInt(), 0);
    }

    // The server's rows replace the marks sent as they are; a mark set or
    // removed after the request is newer and stays, and a mark the reply
    // does not answer is kept unsynced.
    void serverRowsReplaceOnlyMarksSentAsTheyAre()
    {
        DataFixture fixture;
        FakeClock clock;
        const QString uid = DataFixture::defaultUid();
        const QString third = QStringLiteral("5b00000000000000000000f3");
        fixture.addBook(Book, "fav", 1, 1);
        fixture.addBook(Other, "other", 1, 1);
        fixture.addBook(third, "third", 1, 1);
        VokFavBook* fav = VokFavBook::instance();
        QVERIFY(fav->add(uid, Other));
        QVERIFY(fav->add(uid, Book));
        QVERIFY(fav->add(uid, third));
        const VokUploadedRows sent(fav->dataForSync(uid));
        // Asking a second time gives the same three marks: building the upload does not count them
        // as synced.
        QCOMPARE(QJsonDocument::fromJson(fav->dataForSync(uid)).toVariant().toList().size(), 3);
        // The user takes the mark of the third book off while the request is out.
        clock.advanceSecs(5);
        // This changes the row after the snapshot was taken, so it no longer matches what was sent
        // and the server's older state must not overwrite it.
        QVERIFY(fav->remove(uid, third));
        // The server removed Book, keeps the third marked and never saw Other.
        QCOMPARE(fav->update(QVariantList{serverFav(uid, Book, 1), serverFav(uid, third, 0)}, uid, sent), 0);
        QCOMPARE(favRow(fixture, Other).rows, 1);
        QCOMPARE(favRow(fixture, Other).sync, 0);
        // Book still matched the snapshot, so the server's removal is taken over: del 1, and sync
        // 1 as there is nothing left to upload.
        const FavRow row = favRow(fixture, Book);
        QCOMPARE(row.rows, 1);
        QCOMPARE(row.del, 1);
        QCOMPARE(row.sync, 1);
        QCOMPARE(favRow(fixture, third).del, 1);
        QCOMPARE(favRow(fixture, third).sync, 0);
        // The same book again merges into the same row.
        fav->update(QVariantList{serverFav(uid, Book, 0)}, uid, sent);
        QCOMPARE(favRow(fixture, Book).rows, 1);
        QVERIFY(fav->isFav(uid, Book));
    }

    void replyOfDictionaryBooksOnlyKeepsLocalRows_data()
    {
        QTest::addColumn<QVariantList>("rows");
        QTest::newRow("dictionary book") << QVariantList{serverFav(DataFixture::defaultUid(), DictBook, 0)};
        QTest::newRow("empty reply") << QVariantList();
    }
    void replyOfDictionaryBooksOnlyKeepsLocalRows()
    {
        QFETCH(QVariantList, rows);
        DataFixture fixture;
        // Naming DictBook as the kbases' dictionary is what makes the server's row for it a
        // dictionary book; it is not added as an ordinary one.
        fixture.exec(fixture.coreFile(), "update kbases set dict_bkid = ?", {DictBook});
        fixture.addBook(Book, "fav", 1, 1);
        VokFavBook* fav = VokFavBook::instance();
        QVERIFY(fav->add(DataFixture::defaultUid(), Book));
        // The empty snapshot says that no mark was sent, so the local one has to stay unsynced.
        fav->update(rows, DataFixture::defaultUid(), VokUploadedRows());
        // The one row is the local mark: the server's mark on the dictionary book must not be
        // stored beside it.
        QCOMPARE(fixture.scalar(fixture.userFile(), "select count(*) from favbooks").toInt(), 1);
        QCOMPARE(favRow(fixture, Book).sync, 0);
    }
};

VOK_TEST_MAIN_CORE(TestVokFavBook)
#include "tst_vokfavbook.moc"
