/*
 * Covers the usedbooks table: what using a book writes, which rows count as unsent, and how rows
 * from the server replace them. Tests write through VokUsedBook and read the user database back
 * through the fixture. A FakeClock fixes the time where order matters, because a row counts as
 * sent only if it still is what dirtyRows gave before the request. The last test follows the table
 * into the list of book ids that must still be fetched.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QtTest>

#include "fakeclock.h"
#include "fixturedata.h"
#include "vokbooks.h"
#include "vokdatabase.h"
#include "voktest.h"
#include "vokusedbook.h"

using VokTest::DataFixture;

namespace {
const QString Uid = DataFixture::defaultUid();
const QString Book = QStringLiteral("5c00000000000000000b0001");
const QString DictionaryBook = QStringLiteral("5c00000000000000000d0001");

// Reads the user database file by its path through the fixture, not through VokUsedBook, so the
// checks see what was really stored.
int value(DataFixture& fixture, const QString& sql, const QVariantList& values = {})
{
    return fixture.scalar(fixture.userFile(), sql, values).toInt();
}

// The ids are QVariants so that a caller can pass them wrapped in a map with $id. The time,
// 1500000000, is older than the clock used in the tests, so a ts taken from the server can be told
// from a local one.
QVariantMap serverRow(const QVariant& uid, const QVariant& bkid, int del)
{
    return {{"uid", uid}, {"bkid", bkid}, {"kbiid", 1}, {"reading", 1}, {"ts", QVariantMap{{"sec", 1500000000}}},
            {"del", del}};
}
} // namespace

// The books a user studied: one row per user and book, dictionary books
// never, server rows replacing local changes.
class TestVokUsedBook : public QObject
{
    Q_OBJECT

private slots:
    void usingABookTwiceKeepsOneRow()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        fixture.addBook(Book, "book", 1, 1);
        QCOMPARE(VokUsedBook::updateBookLearned(Uid, Book, 1, 1, 100, 1, 1), 0);
        clock.advanceSecs(30);
        // Thirty seconds after the first use, the same user and book must reuse the row and move
        // its ts from 1700000000 to 1700000030.
        QCOMPARE(VokUsedBook::markUsed(Uid, Book, 0), 0);
        QCOMPARE(value(fixture, "select count(*) from usedbooks"), 1);
        QCOMPARE(value(fixture, "select ts from usedbooks"), 1700000030);
        // Adds up three flags in one query; with the row unread, not deleted and not synced the
        // sum is 0.
        QCOMPARE(value(fixture, "select reading + del + sync from usedbooks"), 0);
        // The quoted key occurs once for each row in the JSON text, so counting it counts the
        // rows.
        QCOMPARE(VokUsedBook::dirtyRows(Uid).count("\"bkid\""), 1);
        QVERIFY(VokUsedBook::dirtyRows(DataFixture::newId()).isEmpty());
    }

    void dictionaryBooksAreNeverRecorded()
    {
        DataFixture fixture;
        fixture.addKbase(6, 1, 1, 0, DictionaryBook);
        // The result is 0 although nothing is written: passing over a dictionary book is no error
        // for the caller.
        QCOMPARE(VokUsedBook::markUsed(Uid, DictionaryBook, 0), 0);
        QCOMPARE(value(fixture, "select count(*) from usedbooks"), 0);
    }

    // The server's row takes the place of a row sent as it is; a book used
    // after the request stays unsynced, and nothing is deleted.
    void serverRowsReplaceOnlyRowsSentAsTheyAre()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        const QString later = DataFixture::newId();
        VokUsedBook::markUsed(Uid, Book, 0);
        // Must be taken before the clock moves and the second book is used, since it stands for
        // what the request carried.
        const VokUploadedRows sent(VokUsedBook::dirtyRows(Uid));
        clock.advanceSecs(10);
        VokUsedBook::markUsed(Uid, later, 0);
        // The second row claims that the later book is deleted. That book was not part of the
        // request, so the local row must win and keep both sync and del at 0.
        const QVariantList rows{serverRow(QVariantMap{{"$id", Uid}}, QVariantMap{{"$id", Book}}, 0),
                                serverRow(QVariantMap{{"$id", Uid}}, QVariantMap{{"$id", later}}, 1)};
        QCOMPARE(VokUsedBook::updateFromServer(rows, Uid, sent), 0);
        QCOMPARE(value(fixture, "select count(*) from usedbooks where uid = ?", {Uid}), 2);
        QCOMPARE(value(fixture, "select sync from usedbooks where bkid = ?", {Book}), 1);
        // The server's older ts replaces the local 1700000000, which shows that the whole row was
        // taken and not just marked as synced.
        QCOMPARE(value(fixture, "select ts from usedbooks where bkid = ?", {Book}), 1500000000);
        QCOMPARE(value(fixture, "select sync + del from usedbooks where bkid = ?", {later}), 0);
        // An empty answer must not mark the later book as synced, so one unsynced row remains.
        VokUsedBook::updateFromServer(QVariantList(), Uid, sent);
        QCOMPARE(value(fixture, "select count(*) from usedbooks where sync = 0"), 1);
    }

    // The books the book sync asks the server for: used, and held neither
    // by the book list nor by the cache of fetched books; only ids of the
    // object-id form, each once.
    void missingBookIds()
    {
        DataFixture fixture;
        const QString listed = QStringLiteral("5c00000000000000000b0002");
        const QString cached = QStringLiteral("5c00000000000000000b0003");
        const QString elsewhere = QStringLiteral("5c00000000000000000b0004");
        fixture.addBook(listed, "listed", 1, 1);
        QSqlDatabase cache;
        bool existed = false;
        QVERIFY(VokDatabase::instance()->openCacheDatabase(cache, existed));
        QSqlQuery insert(cache);
        QVERIFY(
            insert.exec(QStringLiteral("insert into books (id, _id, name) values (1, '%1', 'cached')").arg(cached)));
        // Of these seven ids just one passes: two are held already, two are too short, one has
        // capital letters and one contains quotes.
        for (const QString& bkid : {listed, cached, elsewhere, QStringLiteral("123"), QStringLiteral("0"),
                                    QStringLiteral("5C00000000000000000B0005"), QStringLiteral("x', 'y")})
            VokUsedBook::updateBookLearned(Uid, bkid, 1, 0, 1, 0, 0);
        // Book is held nowhere, so only its belonging to another user keeps it out of the result
        // for Uid.
        VokUsedBook::updateBookLearned(QStringLiteral("5a0000000000000000000002"), Book, 1, 0, 1, 0, 0);
        QCOMPARE(VokUsedBook::usedBookIds(Uid), elsewhere);
        // Once the book list holds the last missing book the answer must be empty, so the result
        // has to be worked out again at each call.
        fixture.addBook(elsewhere, "now listed", 1, 1);
        QVERIFY(VokUsedBook::usedBookIds(Uid).isEmpty());
    }
};

VOK_TEST_MAIN_CORE(TestVokUsedBook)
#include "tst_vokusedbook.moc"
