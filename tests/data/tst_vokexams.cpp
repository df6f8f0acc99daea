/*
 * Checks how VokExams saves exam scores, lists them per book and merges them with the server's
 * rows. Saved exams start unsynced; dataForSync() turns them into the upload, and update() gets
 * the reply together with a VokUploadedRows snapshot of that upload. An empty snapshot means
 * nothing was sent, so the server's rows are simply merged in. The tests read the exams table
 * directly for what histories() does not show, such as the sync state and other users' rows.
 */
#include <QJsonDocument>
#include <QtTest>

#include "apppref.h"
#include "fakeclock.h"
#include "fixturedata.h"
#include "vokexams.h"
#include "voktest.h"

using VokTest::DataFixture;

namespace {
const QString Book = QStringLiteral("5b00000000000000000000e1");
const QString OtherUser = QStringLiteral("5a00000000000000000000ff");

// uid and bkid are variants because a test may pass an id either as plain text or wrapped in a map
// by idMap().
QVariantMap serverExam(const QVariant& uid, const QVariant& bkid, uint ts, int score)
{
    return {{"uid", uid}, {"bkid", bkid}, {"ts", ts}, {"score", score}, {"count", 20}, {"kbiid", 1},
            {"elapsed", 60}};
}

QVariantMap idMap(const QString& id)
{
    return {{"$id", id}};
}

int count(DataFixture& fixture, const QString& where = "1", const QVariantList& values = {})
{
    return fixture.scalar(fixture.userFile(), "select count(*) from exams where " + where, values).toInt();
}
} // namespace

class TestVokExams : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VokExams::destroyInstance(); }

    void savedExamsAreUnsyncedAndStampedWithServerTime()
    {
        DataFixture fixture;
        FakeClock clock;
        AppPref::instance()->setTimeOffset(100);
        VokExams* exams = VokExams::instance();
        // 0 means success here. The last two arguments are the score, seen again in histories(),
        // and the elapsed time, seen again in the upload.
        QCOMPARE(exams->saveHistory(1, Book, 20, 85, 312), 0);
        clock.advanceSecs(10);
        QCOMPARE(exams->saveHistory(1, Book, 20, 90, 200), 0);
        // The clock was moved by 10 seconds between the saves, so this is the stamp of the second
        // exam, with the offset of 100 added; the first lies at now - 10.
        const uint now = uint(clock.utcNow().toSecsSinceEpoch()) + 100;
        QCOMPARE(exams->histories(Book, 10), (QVector<VokExams::History>{{now, 90}, {now - 10, 85}}));
        QCOMPARE(count(fixture, "sync = 0 and uid = ?", {DataFixture::defaultUid()}), 2);
        // The two saves must get different ids, or one exam would take the other's place.
        QCOMPARE(fixture.scalar(fixture.userFile(), "select count(distinct id) from exams").toInt(), 2);
        const QVariantList upload = QJsonDocument::fromJson(exams->dataForSync(DataFixture::defaultUid()))
                                        .toVariant()
                                        .toList();
        QCOMPARE(upload.size(), 2);
        // Summed so that the order of the upload does not matter: 312 + 200 = 512.
        QCOMPARE(upload.first().toMap().value("elapsed").toInt() + upload.last().toMap().value("elapsed").toInt(), 512);
        QVERIFY(exams->dataForSync(OtherUser).isEmpty());
    }

    void historiesKeepToTheirLimit_data()
    {
        QTest::addColumn<int>("exams");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("expected");
        QTest::newRow("no exams") << 0 << 10 << 0;
        QTest::newRow("12 exams, limit 10") << 12 << 10 << 10;
        QTest::newRow("3 exams, limit 10") << 3 << 10 << 3;
    }
    void historiesKeepToTheirLimit()
    {
        QFETCH(int, exams);
        QFETCH(int, limit);
        QFETCH(int, expected);
        DataFixture fixture;
        // Inserted out of order, with another book's and another user's exams.
        for (int i = 0; i < exams; ++i) {
            // 7 shares no factor with 12 or 3, so each minute is used once, in the order 0, 7, 2,
            // 9 and so on for 12 exams. The score is derived from ts, which lets the check below
            // tell that the two belong together: minute 11 gives 1600000660 and the score 660.
            const uint ts = 1600000000 + uint((i * 7) % exams) * 60;
            fixture.exec(fixture.userFile(),
                         "insert into exams (id, uid, kbiid, bkid, count, score, elapsed, ts) values (?,?,1,?,20,?,1,?)",
                         {i + 1, DataFixture::defaultUid(), Book, int(ts % 1000), ts});
        }
        // This exam and the next are newer than the others, so either would come first if
        // histories() did not filter by user and by book.
        fixture.exec(fixture.userFile(), "insert into exams (id, uid, bkid, score, ts) values (90, ?, ?, 1, 1700000000)",
                     {OtherUser, Book});
        fixture.exec(fixture.userFile(), "insert into exams (id, uid, bkid, score, ts) values (91, ?, 'other', 1, 1700000000)",
                     {DataFixture::defaultUid()});
        const QVector<VokExams::History> list = VokExams::instance()->histories(Book, limit);
        QCOMPARE(list.size(), expected);
        for (int i = 0; i < list.size(); ++i) {
            // Newest first: for 12 exams the list starts at minute 11 and, cut at 10 entries, ends
            // at minute 2 with the score 120.
            const uint ts = 1600000000 + uint(exams - 1 - i) * 60;
            QCOMPARE(list.at(i), VokExams::History(ts, int(ts % 1000)));
        }
    }

    void serverRowsMergeWithoutDuplicates()
    {
        DataFixture fixture;
        VokExams* exams = VokExams::instance();
        const QString uid = DataFixture::defaultUid();
        // The book id comes wrapped in one row and plain in the other; both forms must be stored
        // as the same id.
        const QVariantList rows{serverExam(idMap(uid), idMap(Book), 1600000100, 70),
                                serverExam(idMap(uid), Book, 1600000200, 80)};
        QCOMPARE(exams->update(rows, uid, VokUploadedRows()), 0);
        QCOMPARE(exams->update(rows, uid, VokUploadedRows()), 0);
        QCOMPARE(count(fixture), 2);
        QCOMPARE(count(fixture, "sync = 1"), 2);
        // A changed score for the same exam updates the row.
        exams->update(QVariantList{serverExam(idMap(uid), idMap(Book), 1600000200, 95)}, uid, VokUploadedRows());
        QCOMPARE(count(fixture), 2);
        QCOMPARE(exams->histories(Book, 10).first(), VokExams::History(1600000200, 95));
    }

    // Only the user's rows still as they were sent make way for the server's
    // copies: an exam taken after the request and one the reply does not
    // answer stay unsynced, and nothing is deleted.
    void serverRowsReplaceOnlyTheRowsSentAsTheyAre_data()
    {
        QTest::addColumn<bool>("withServerRows");
        QTest::newRow("empty reply") << false;
        QTest::newRow("reply with the sent row") << true;
    }
    void serverRowsReplaceOnlyTheRowsSentAsTheyAre()
    {
        QFETCH(bool, withServerRows);
        DataFixture fixture;
        FakeClock clock;
        const QString uid = DataFixture::defaultUid();
        VokExams* exams = VokExams::instance();
        QCOMPARE(exams->saveHistory(1, Book, 10, 50, 30), 0);
        // Read before the clock moves, so it equals the ts of the exam just saved, and the
        // server's copy below can be matched to it.
        const uint sentTs = uint(clock.utcNow().toSecsSinceEpoch());
        // Row 50 is already synced and row 51 belongs to another user; neither may be touched by
        // the merge, whatever the reply holds.
        fixture.exec(fixture.userFile(), "insert into exams (id, uid, bkid, ts, sync) values (50, ?, ?, 5, 1)",
                     {uid, Book});
        fixture.exec(fixture.userFile(), "insert into exams (id, uid, bkid, ts, sync) values (51, ?, ?, 6, 0)",
                     {OtherUser, Book});
        const VokUploadedRows sent(exams->dataForSync(uid));
        clock.advanceSecs(30);
        QCOMPARE(exams->saveHistory(1, Book, 10, 60, 30), 0);
        const QVariantList reply =
            withServerRows ? QVariantList{serverExam(idMap(uid), idMap(Book), sentTs, 50)} : QVariantList();
        QCOMPARE(exams->update(reply, uid, sent), 0);
        // With the sent row answered, its copy becomes synced and only the later exam is left at
        // sync 0. With an empty reply both saved exams stay unsynced. The total is four rows
        // either way.
        QCOMPARE(count(fixture, "uid = ? and sync = 0", {uid}), withServerRows ? 1 : 2);
        QCOMPARE(count(fixture, "uid = ? and sync = 0 and score = 60", {uid}), 1);
        QCOMPARE(count(fixture, "uid = ? and sync = 1", {uid}), withServerRows ? 2 : 1);
        QCOMPARE(count(fixture, "id = 50"), 1);
        QCOMPARE(count(fixture, "id = 51 and sync = 0"), 1);
        QCOMPARE(count(fixture), 4);
    }

    void quotesInABookIdStayData()
    {
        DataFixture fixture;
        const QString hostile = "x'); drop table exams; --";
        VokExams* exams = VokExams::instance();
        QCOMPARE(exams->saveHistory(1, hostile, 10, 50, 30), 0);
        QCOMPARE(exams->histories(hostile, 10).size(), 1);
        // The ts of 9 makes this a different exam from the saved one, so two rows must be found
        // under the whole text of the id.
        exams->update(QVariantList{serverExam(idMap(DataFixture::defaultUid()), idMap(hostile), 9, 1)},
                      DataFixture::defaultUid(), VokUploadedRows());
        QCOMPARE(count(fixture, "bkid = ?", {hostile}), 2);
    }
};

VOK_TEST_MAIN_CORE(TestVokExams)
#include "tst_vokexams.moc"
