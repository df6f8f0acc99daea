/*
 * Checks how VokEstvocabs stores a user's results, lists them newest first and exchanges them with
 * the server. The sync tests follow one path: saveHistory() writes unsynced rows, dataForSync()
 * gives the upload, VokUploadedRows keeps what was sent, and update() merges the reply against it.
 * The snapshot has to be taken before any later save, because the difference between the two
 * decides which rows may be replaced. Results are checked both through histories() and by counting
 * rows in the user database directly.
 */
#include <QJsonDocument>
#include <QtTest>

#include "apppref.h"
#include "fakeclock.h"
#include "fixturedata.h"
#include "vokdatautils.h"
#include "vokestvocabs.h"
#include "voktest.h"

using VokTest::DataFixture;
using History = VokEstvocabs::History;

namespace {
const QString OtherUser = QStringLiteral("5a00000000000000000000ff");

QVariantMap idMap(const QString& id)
{
    return {{"$id", id}};
}

// Every row has the same id 77 and sync 0. Tests that merge two of them still expect two separate
// rows with sync 1, so neither value may be taken over from the server.
QVariantMap serverResult(const QVariant& uid, int kbiid, uint ts, int quantity)
{
    return {{"uid", uid}, {"kbiid", kbiid}, {"ts", ts}, {"quantity", quantity}, {"finish", 30}, {"elapsed", 240},
            {"id", 77}, {"sync", 0}};
}

// Writes past VokEstvocabs, so that a test can choose the id, owner, time and sync state that
// saveHistory() would set itself.
void insertRow(DataFixture& fixture, int id, const QString& uid, int kbiid, uint ts, int quantity, int sync)
{
    fixture.exec(fixture.userFile(),
                 "insert into estvocabs (id, uid, kbiid, finish, quantity, elapsed, sync, ts) "
                 "values (?, ?, ?, 10, ?, 60, ?, ?)",
                 {id, uid, kbiid, quantity, sync, ts});
}

// The condition is pasted into the statement, while values are bound to its question marks in
// order. The default "1" is true for each row and counts the whole table.
int count(DataFixture& fixture, const QString& where = "1", const QVariantList& values = {})
{
    return fixture.scalar(fixture.userFile(), "select count(*) from estvocabs where " + where, values).toInt();
}
} // namespace

class TestVokEstvocabs : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, when the test's own fixture
    // has already been destroyed.
    void cleanup() { VokEstvocabs::destroyInstance(); }

    void savedResultsAreLocalRowsOnTheServerClock()
    {
        DataFixture fixture;
        FakeClock clock;
        // The offset is in seconds and is added to the local clock, so rows must be stamped 40
        // seconds behind it.
        AppPref::instance()->setTimeOffset(-40);
        VokEstvocabs* estvocabs = VokEstvocabs::instance();
        QVERIFY(estvocabs->saveHistory(3, 41, 5200, 300));
        clock.advanceSecs(60);
        QVERIFY(estvocabs->saveHistory(3, 45, 5600, 280));
        // Taken after the clock moved on, so this is the stamp of the second save; the first one
        // lies at now - 60.
        const uint now = uint(clock.utcNow().toSecsSinceEpoch()) - 40;

        QCOMPARE(fixture.scalar(fixture.userFile(), "select id from estvocabs where quantity = 5200").toInt(), 1);
        QCOMPARE(fixture.scalar(fixture.userFile(), "select id from estvocabs where quantity = 5600").toInt(), 2);
        QCOMPARE(count(fixture, "uid = ? and kbiid = 3 and sync = 0", {DataFixture::defaultUid()}), 2);
        QCOMPARE(estvocabs->histories(3, 10), (QVector<History>{{now, 5600}, {now - 60, 5200}}));

        const QVariantList upload =
            QJsonDocument::fromJson(estvocabs->dataForSync(DataFixture::defaultUid())).toVariant().toList();
        QCOMPARE(upload.size(), 2);
        const QVariantMap first = upload.first().toMap();
        // The sums make the check independent of the order of the upload: 41 + 45 = 86 here, and
        // 300 + 280 = 580 for elapsed.
        QCOMPARE(first.value("finish").toInt() + upload.last().toMap().value("finish").toInt(), 86);
        QCOMPARE(first.value("elapsed").toInt() + upload.last().toMap().value("elapsed").toInt(), 580);
        QVERIFY(estvocabs->dataForSync(OtherUser).isEmpty());
    }

    void historiesAreTheNewestOfTheUsersKbase_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("expected");
        QTest::newRow("no results") << 0 << 10 << 0;
        QTest::newRow("12 results, the newest 10") << 12 << 10 << 10;
        QTest::newRow("3 results, all") << 3 << 10 << 3;
    }
    void historiesAreTheNewestOfTheUsersKbase()
    {
        QFETCH(int, rows);
        QFETCH(int, limit);
        QFETCH(int, expected);
        DataFixture fixture;
        const QString uid = DataFixture::defaultUid();
        // Out of order, with newer results of another kbase and another user.
        for (int i = 0; i < rows; ++i) {
            // 5 shares no factor with 12 or 3, so each k from 0 to rows - 1 comes up once, out of
            // order: 0, 5, 10, 3, 8 and so on for 12 rows. With 0 rows the loop body, and so the
            // division, is not reached.
            const int k = (i * 5) % rows;
            insertRow(fixture, i + 1, uid, 1, 1600000000 + uint(k) * 3600, 1000 + k, 1);
        }
        // Both rows are newer than the others, so a missing filter on kbase or user would put
        // quantity 9 at the head of the list.
        insertRow(fixture, 90, uid, 2, 1700000000, 9, 1);
        insertRow(fixture, 91, OtherUser, 1, 1700000000, 9, 1);
        const QVector<History> list = VokEstvocabs::instance()->histories(1, limit);
        QCOMPARE(list.size(), expected);
        for (int i = 0; i < list.size(); ++i) {
            // The newest row has k = rows - 1. With 12 rows and a limit of 10 the list runs from k
            // = 11 down to k = 2, which leaves out the two oldest.
            const int k = rows - 1 - i;
            QCOMPARE(list.at(i), History(1600000000 + uint(k) * 3600, 1000 + k));
        }
    }

    // The server's copy of an uploaded result takes its row; a result saved
    // after the request and one the reply does not answer stay unsynced.
    void serverRowsReplaceOnlyTheRowsSentAsTheyAre()
    {
        DataFixture fixture;
        FakeClock clock;
        const QString uid = DataFixture::defaultUid();
        VokEstvocabs* estvocabs = VokEstvocabs::instance();
        QVERIFY(estvocabs->saveHistory(1, 20, 3000, 100));
        const uint saved = vokutils::serverNowSecs();
        clock.advanceSecs(10);
        QVERIFY(estvocabs->saveHistory(2, 20, 1000, 100));
        insertRow(fixture, 40, OtherUser, 1, 5, 1, 0);
        // The snapshot holds this user's two unsynced results, of kbases 1 and 2. The comparison
        // in update() depends on it being taken before the third save.
        const VokUploadedRows sent(estvocabs->dataForSync(uid));
        // Saved while the request was out.
        clock.advanceSecs(10);
        QVERIFY(estvocabs->saveHistory(1, 20, 4000, 100));
        const uint later = vokutils::serverNowSecs();
        // The reply carries the first result back and one from another device.
        const QVariantList reply{serverResult(idMap(uid), 1, saved, 3000), serverResult(idMap(uid), 1, 1600000000, 2500)};
        QCOMPARE(estvocabs->update(reply, uid, sent), 0);
        // Applying the same reply again must change nothing, as the counts below are those of a
        // single merge: two synced rows, the unanswered one of kbase 2 and the later one.
        QCOMPARE(estvocabs->update(reply, uid, sent), 0);
        QCOMPARE(count(fixture, "uid = ?", {uid}), 4);
        QCOMPARE(count(fixture, "uid = ? and sync = 1", {uid}), 2);
        QCOMPARE(count(fixture, "uid = ? and sync = 0 and kbiid = 2", {uid}), 1);
        QCOMPARE(count(fixture, "uid = ? and sync = 0 and ts = ?", {uid, later}), 1);
        // Another user's unsynced row is not this user's.
        QCOMPARE(count(fixture, "id = 40 and sync = 0"), 1);
        QCOMPARE(estvocabs->histories(1, 10), (QVector<History>{{later, 4000}, {saved, 3000}, {1600000000, 2500}}));
        // A changed value for the same result updates its row.
        estvocabs->update(QVariantList{serverResult(idMap(uid), 1, 1600000000, 2600)}, uid, sent);
        QCOMPARE(count(fixture, "uid = ?", {uid}), 4);
        QCOMPARE(estvocabs->histories(1, 10).last(), History(1600000000, 2600));
    }

    void anEmptyReplyKeepsTheUnsyncedRows()
    {
        DataFixture fixture;
        const QString uid = DataFixture::defaultUid();
        VokEstvocabs* estvocabs = VokEstvocabs::instance();
        QVERIFY(estvocabs->saveHistory(1, 20, 3000, 100));
        insertRow(fixture, 7, uid, 1, 1600000000, 2500, 1);
        const VokUploadedRows sent(estvocabs->dataForSync(uid));
        QCOMPARE(estvocabs->update(QVariantList(), uid, sent), 0);
        // An invalid QVariant, as a reply without a list would give, counts as an empty reply and
        // not as an error.
        QCOMPARE(estvocabs->update(QVariant(), uid, sent), 0);
        QCOMPARE(count(fixture, "sync = 0"), 1);
        QCOMPARE(count(fixture), 2);
    }

    void aRowThatCannotBeWrittenLeavesTheTableAsItWas()
    {
        DataFixture fixture;
        const QString uid = DataFixture::defaultUid();
        VokEstvocabs* estvocabs = VokEstvocabs::instance();
        QVERIFY(estvocabs->saveHistory(1, 20, 3000, 100));
        insertRow(fixture, 7, uid, 1, 1600000000, 2500, 1);
        const VokUploadedRows sent(estvocabs->dataForSync(uid));
        // The store refuses one of the server's rows, as a full disk would.
        fixture.exec(fixture.userFile(), "create trigger refuse before insert on estvocabs when new.quantity < 0 "
                                         "begin select raise(abort, 'refused'); end");
        const QVariantList reply{serverResult(idMap(uid), 1, 1600003600, 2700), serverResult(idMap(uid), 1, 1600007200, -1),
                                 serverResult(idMap(uid), 1, 1600000000, 2600)};
        // update() returns 0 when the reply was applied and a positive value when it failed.
        QVERIFY(estvocabs->update(reply, uid, sent) > 0);
        // The unsynced result is still there to upload, nothing half-applied.
        QCOMPARE(count(fixture), 2);
        QCOMPARE(count(fixture, "sync = 0 and quantity = 3000"), 1);
        QCOMPARE(count(fixture, "id = 7 and quantity = 2500"), 1);
        // The next reply the store takes is applied whole; the result it does
        // not answer stays to be uploaded again.
        QCOMPARE(estvocabs->update(QVariantList{reply.at(0), reply.at(2)}, uid, sent), 0);
        QCOMPARE(count(fixture, "sync = 0 and quantity = 3000"), 1);
        // The first entry is skipped because it is the result saved above, stamped with the
        // current time, which the test does not fix.
        QCOMPARE(estvocabs->histories(1, 10).mid(1), (QVector<History>{{1600003600, 2700}, {1600000000, 2600}}));
    }

    // The rows are written as the given user's, whatever the server's rows
    // name; quotes stay data.
    void rowsAreTheGivenUsersAndQuotesStayData()
    {
        DataFixture fixture;
        const QString uid = DataFixture::defaultUid();
        insertRow(fixture, 1, uid, 1, 1600000000, 100, 1);
        insertRow(fixture, 2, OtherUser, 1, 1600000000, 100, 1);
        const QString hostile = "x' or '1'='1";
        QVariantMap row = serverResult(idMap(hostile), 1, 1600000000, 999);
        // The row shares its ts with both stored rows. Read as SQL, this text would match each of
        // them; as a value it matches neither, so their quantity of 100 must survive.
        row.insert("kbiid", "1 or 1=1");
        QCOMPARE(VokEstvocabs::instance()->update(
                     QVariantList{row, serverResult(idMap("'); drop table estvocabs; --"), 1, 9, 1)}, uid,
                     VokUploadedRows()),
                 0);
        QCOMPARE(count(fixture, "quantity = 100"), 2);
        QCOMPARE(count(fixture, "uid = ?", {hostile}), 0);
        // The user's own row plus the two from the server, which are stored under the uid passed
        // to update(); the fourth row in the table is the other user's.
        QCOMPARE(count(fixture, "uid = ?", {uid}), 3);
        QCOMPARE(count(fixture), 4);
    }
};

VOK_TEST_MAIN_CORE(TestVokEstvocabs)
#include "tst_vokestvocabs.moc"
