/*
 * Tests the per-user current book against the tables of a temporary data fixture. A choice, made
 * directly or through AppPref, becomes a row in current_books. load() turns the rows still to be
 * uploaded into JSON, and VokUploadedRows keeps that text as the record of what was sent. save()
 * then uses the record to decide whether the server's row may replace the local one, and
 * adoptServerChoice() switches the book in use. The classes under test are singletons, so each
 * test creates its DataFixture before it uses them, and a test that depends on times installs its
 * FakeClock before the first choice.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include "apppref.h"
#include "fakeclock.h"
#include "fixturedata.h"
#include "vokbooks.h"
#include "voktest.h"
#include "vokusercurrentbook.h"

using VokTest::DataFixture;

namespace {
const QString Uid = DataFixture::defaultUid();
const QString Other = QStringLiteral("5a0000000000000000000002");
const QString BookA = QStringLiteral("5b00000000000000000000a1");
const QString BookB = QStringLiteral("5b00000000000000000000b2");
const QString BookC = QStringLiteral("5b00000000000000000000c3");
constexpr uint Start = 1700000000;

// The form in which an id arrives in a server row. The same id as plain text is not accepted as a
// book, as a case of serverRows shows.
QVariantMap idMap(const QString& id)
{
    return QVariantMap{{"$id", id}};
}

// What current_books holds for one user. The fields are read by separate queries, so they describe
// a single row only when rows is 1.
struct Row
{
    int rows = 0;
    QString bkid;
    uint ts = 0;
    int sync = -1;
};

// Filters by user alone, not by edition, which is enough because the test using it stays within
// one edition.
Row rowOf(DataFixture& fixture, const QString& uid)
{
    Row row;
    const QString file = fixture.userFile();
    row.rows = fixture.scalar(file, "select count(*) from current_books where uid = ?", {uid}).toInt();
    row.bkid = fixture.scalar(file, "select bkid from current_books where uid = ?", {uid}).toString();
    row.ts = fixture.scalar(file, "select ts from current_books where uid = ?", {uid}).toUInt();
    row.sync = fixture.scalar(file, "select sync from current_books where uid = ?", {uid}).toInt();
    return row;
}
} // namespace

// Each user's current book per edition: local choices, the upload text and
// the server's row.
class TestVokUserCurrentBook : public QObject
{
    Q_OBJECT

private slots:
    void theEditionIsTheKalvoRowOfTheClientId()
    {
        DataFixture fixture;
        const QString appId = VokUserCurrentBook::instance()->appId();
        // The expected id is looked up with the client id in use, so the test does not depend on
        // which edition the fixture has.
        QCOMPARE(appId, fixture.scalar(fixture.coreFile(), "select _id from kalvo where vok_id = ?",
                                       {AppPref::instance()->clientId()})
                            .toString());
        // Two empty strings would also compare equal above, so a lookup that found nothing must be
        // ruled out.
        QVERIFY(!appId.isEmpty());
        QVERIFY(VokUserCurrentBook::instance()->setCurrentBook(Uid, BookA));
        QCOMPARE(fixture.scalar(fixture.userFile(), "select vokid from current_books").toString(), appId);
    }

    void withoutClientIdTheEditionIsEmpty()
    {
        DataFixture fixture(DataFixture::defaultUid(), true, QString(), [](const QString& dir) {
            VokTest::setIniValue(dir + "/settings.txt", "client_id", "0");
        });
        // Checks the premise: unless the edited setting reached AppPref, the rest would test an
        // ordinary edition.
        QCOMPARE(AppPref::instance()->clientId(), 0);
        QVERIFY(VokUserCurrentBook::instance()->appId().isEmpty());
        // A missing edition does not stop the choice from being stored; the row just carries an
        // empty vokid.
        QVERIFY(VokUserCurrentBook::instance()->setCurrentBook(Uid, BookA));
        QCOMPARE(fixture.scalar(fixture.userFile(), "select vokid from current_books").toString(), QString(""));
    }

    void localChoices_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("secondUid");
        QTest::addColumn<int>("rowsOfUid");
        QTest::addColumn<QString>("bookOfUid");
        // Whether the second choice touched the first user's row: if so, it has the new time and
        // is marked for upload again.
        QTest::addColumn<bool>("uidRewritten");
        // The row keeps its time and its sync of 1, so choosing the same book again causes no new
        // upload.
        QTest::newRow("the same book writes nothing") << BookA << Uid << 1 << BookA << false;
        QTest::newRow("another book changes the row") << BookB << Uid << 1 << BookB << true;
        QTest::newRow("another user gets a row of his own") << BookB << Other << 1 << BookA << false;
        // Pasted into a statement, this text would end the string and drop the table. Reading it
        // back unchanged also shows that the table still exists.
        QTest::newRow("a quote stays text") << "b'); drop table current_books; --" << Uid << 1
                                            << "b'); drop table current_books; --" << true;
    }
    void localChoices()
    {
        QFETCH(QString, second);
        QFETCH(QString, secondUid);
        QFETCH(int, rowsOfUid);
        QFETCH(QString, bookOfUid);
        QFETCH(bool, uidRewritten);
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Start, Qt::UTC));
        VokUserCurrentBook* books = VokUserCurrentBook::instance();
        QVERIFY(books->setCurrentBook(Uid, BookA));
        // As if the row had been uploaded.
        QVERIFY(fixture.exec(fixture.userFile(), "update current_books set sync = 1"));
        // Without this step a rewritten row would carry the same ts as an untouched one. Now they
        // differ: 1700000100 against 1700000000.
        clock.advanceSecs(100);
        QVERIFY(books->setCurrentBook(secondUid, second));
        const Row row = rowOf(fixture, Uid);
        QCOMPARE(row.rows, rowsOfUid);
        QCOMPARE(row.bkid, bookOfUid);
        QCOMPARE(row.ts, uidRewritten ? Start + 100 : Start);
        QCOMPARE(row.sync, uidRewritten ? 0 : 1);
        // The other user's row was created after the update that set sync to 1, so it must start
        // as not uploaded.
        if (secondUid != Uid) {
            const Row other = rowOf(fixture, secondUid);
            QCOMPARE(other.rows, 1);
            QCOMPARE(other.sync, 0);
        }
    }

    void loadSendsTheRowsStillToUpload()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Start, Qt::UTC));
        VokUserCurrentBook* books = VokUserCurrentBook::instance();
        // With nothing to send the result is empty text, not an empty JSON array.
        QVERIFY(books->load(Uid).isEmpty());
        QVERIFY(books->setCurrentBook(Uid, BookA));
        // This row is waiting for upload too, but load() for the first user must leave it out.
        QVERIFY(books->setCurrentBook(Other, BookB));
        const QJsonArray rows = QJsonDocument::fromJson(books->load(Uid).toUtf8()).array();
        QCOMPARE(rows.size(), 1);
        const QJsonObject row = rows.at(0).toObject();
        QCOMPARE(row.value("bkid").toString(), BookA);
        QCOMPARE(row.value("uid").toString(), Uid);
        QCOMPARE(row.value("vokid").toString(), books->appId());
        QCOMPARE(row.value("sync").toInt(), 0);
        QVERIFY(row.contains("ts") && row.contains("id"));
    }

    void serverRows_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QVariant>("bkid");
        QTest::addColumn<bool>("choiceAfterTheRequest");
        QTest::addColumn<QString>("current");
        // The book in the row of the uid under test. It can differ from the current book, which
        // belongs to the signed-in user.
        QTest::addColumn<QString>("storedBook");
        QTest::addColumn<int>("sync");
        QTest::newRow("another book switches the current book")
            << Uid << QVariant(idMap(BookB)) << false << BookB << BookB << 1;
        QTest::newRow("the same book stays") << Uid << QVariant(idMap(BookA)) << false << BookA << BookA << 1;
        QTest::newRow("another user's row switches nothing")
            << Other << QVariant(idMap(BookB)) << false << BookA << BookB << 1;
        // The row is still written and counts as synced, but with an empty book, so the current
        // book stays.
        QTest::newRow("a book id as plain text is no book")
            << Uid << QVariant(BookB) << false << BookA << QString("") << 1;
        QTest::newRow("a quote in the server's id") << Uid << QVariant(idMap("x'y")) << false << "x'y"
                                                    << "x'y" << 1;
        // The user chose book C after the request left: the older choice the
        // server sends neither replaces it nor switches the book.
        QTest::newRow("a choice made after the request stays")
            << Uid << QVariant(idMap(BookB)) << true << BookC << BookC << 0;
    }
    void serverRows()
    {
        QFETCH(QString, uid);
        QFETCH(QVariant, bkid);
        QFETCH(bool, choiceAfterTheRequest);
        QFETCH(QString, current);
        QFETCH(QString, storedBook);
        QFETCH(int, sync);
        DataFixture fixture;
        // Every book named is in this computer's catalogue.
        for (const QString& book : {BookA, BookB, BookC, QStringLiteral("x'y")})
            fixture.addBook(book, book, 3);
        VokTest::answerSettingsFromTables();
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Start, Qt::UTC));
        AppPref* pref = AppPref::instance();
        pref->setCurrentBookId(BookA);
        VokUserCurrentBook* books = VokUserCurrentBook::instance();
        const QString appId = books->appId();
        // Taken before any later choice, because save() needs the state of the rows at the time of
        // the request.
        const VokUploadedRows sent(books->load(uid).toUtf8());
        // Created after book A is set, so that this first change is not counted.
        QSignalSpy changed(pref, &AppPref::currentBookChanged);
        if (choiceAfterTheRequest) {
            // Gives the new choice a later ts than the row that was sent.
            clock.advanceSecs(5);
            pref->setCurrentBookId(BookC);
        }
        // The ts of 1 is far older than the local row's, yet the server's row is taken when
        // nothing changed since the request: age alone does not decide.
        const QVariantMap server{{"uid", idMap(uid)}, {"vokid", idMap(appId)}, {"bkid", bkid}, {"id", 50}, {"ts", 1}};
        bool written = false;
        QVERIFY(books->save(server, uid, sent, &written));
        // Keeping the local row is not a failure: save() returns true and reports the difference
        // only through written.
        QCOMPARE(written, !choiceAfterTheRequest);
        if (written)
            VokUserCurrentBook::adoptServerChoice(uid, server);
        QCOMPARE(pref->currentBookId(), current);
        // In the case of the later choice, the single signal comes from the user's own switch to
        // book C; the server's row must not add a second.
        QCOMPARE(changed.count(), current == BookA ? 0 : 1);
        // One row of the user and edition.
        const QString file = fixture.userFile();
        QCOMPARE(fixture.scalar(file, "select count(*) from current_books where uid = ? and vokid = ?", {uid, appId})
                     .toInt(),
                 1);
        QCOMPARE(fixture.scalar(file, "select bkid from current_books where uid = ?", {uid}).toString(), storedBook);
        QCOMPARE(fixture.scalar(file, "select sync from current_books where uid = ?", {uid}).toInt(), sync);
        // The server's id of 50 is not taken over; the row has a local id.
        QVERIFY(fixture.scalar(file, "select max(id) from current_books").toInt() < 50);
        // A row taken from the server leaves nothing to upload, while a choice that was kept is
        // still to be sent.
        QCOMPARE(books->load(uid).isEmpty(), sync == 1);
    }

    // The server's book is not in this computer's catalogue yet: on a first
    // sign-in the server's catalogue comes later in the same sync. Made
    // current now, it would look like a book that is gone; it becomes
    // current once a catalogue that holds it is in place, unless the user
    // chose a book meanwhile.
    void aServerBookWaitsForACatalogueThatHoldsIt_data()
    {
        QTest::addColumn<bool>("choiceMeanwhile");
        QTest::addColumn<bool>("catalogueHoldsIt");
        QTest::addColumn<QString>("current");
        QTest::newRow("taken once the catalogue holds it") << false << true << BookB;
        QTest::newRow("a catalogue without it changes nothing") << false << false << BookA;
        QTest::newRow("a choice made meanwhile stands") << true << true << BookC;
    }
    void aServerBookWaitsForACatalogueThatHoldsIt()
    {
        QFETCH(bool, choiceMeanwhile);
        QFETCH(bool, catalogueHoldsIt);
        QFETCH(QString, current);
        DataFixture fixture;
        // Book B, the server's choice, is left out of the catalogue on purpose.
        fixture.addBook(BookA, "A", 3);
        fixture.addBook(BookC, "C", 3);
        VokTest::answerSettingsFromTables();
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Start, Qt::UTC));
        AppPref* pref = AppPref::instance();
        pref->setCurrentBookId(BookA);
        VokUserCurrentBook* books = VokUserCurrentBook::instance();
        const VokUploadedRows sent(books->load(Uid).toUtf8());
        const QVariantMap server{
            {"uid", idMap(Uid)}, {"vokid", idMap(books->appId())}, {"bkid", idMap(BookB)}, {"id", 50}, {"ts", 1}};
        // The row is stored at once; only the switch of the current book has to wait.
        QVERIFY(books->save(server, Uid, sent));
        VokUserCurrentBook::adoptServerChoice(Uid, server);
        QCOMPARE(pref->currentBookId(), BookA);
        if (choiceMeanwhile) {
            clock.advanceSecs(5);
            pref->setCurrentBookId(BookC);
        }
        // The sync puts the server's catalogue in place.
        if (catalogueHoldsIt)
            fixture.addBook(BookB, "B", 3);
        // Announces the new catalogue, upon which the waiting choice is looked at again. It is
        // called in each case, so a catalogue without book B must leave book A current.
        VokBooks::instance()->booksReplaced();
        QCOMPARE(pref->currentBookId(), current);
        // The server's choice, taken, is not sent back as a choice of this
        // computer's.
        QCOMPARE(books->storedBook(Uid), choiceMeanwhile ? BookC : BookB);
        QCOMPARE(books->load(Uid).isEmpty(), !choiceMeanwhile);
    }
};

VOK_TEST_MAIN_CORE(TestVokUserCurrentBook)
#include "tst_vokusercurrentbook.moc"
