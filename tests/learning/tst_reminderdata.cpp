/*
 * Checks the figures behind the reminders (new items and seconds left, due items, notebook counts,
 * rank counts) against a store filled row by row. Each test builds the fixture, fixes the clock at
 * Now, makes the book and adds plans, learning rows or statistics before it asks for figures. Most
 * ask VokReminderData directly; the last one runs the real controller thread and reads the answers
 * from its signals.
 */
#include <QSignalSpy>
#include <QtTest>

#include "apppref.h"
#include "fakeclock.h"
#include "figurefixture.h"
#include "fixturedata.h"
#include "vokkrecords.h"
#include "vokmemstat.h"
#include "vokreminderdata.h"
#include "vokremindercontroller.h"
#include "vokworkerregistry.h"
#include "voktest.h"

using VokTest::DataFixture;
using VokTest::FixtureMem;

namespace {
const QString Uid = DataFixture::defaultUid();
const QString Other = QStringLiteral("5a0000000000000000000002");
const QString Book = QStringLiteral("5c00000000000000000b0001");
// Times in the tests are offsets from this moment: an item with nrt Now - 60 is due, one with Now
// + 3600 is not.
constexpr uint Now = 1700000000;

// Each row is filed under Book whoever owns it, so only the uid keeps the rows of Uid and Other
// apart.
FixtureMem mem(const QString& uid, const QString& krid, int level, uint nrt, int df = 0)
{
    FixtureMem m;
    m.uid = uid;
    m.krid = krid;
    m.level = level;
    m.nrt = nrt;
    m.df = df;
    m.bkid = Book;
    return m;
}

// A book of six items (refs r1..r6) in pack 3 of kbase 1.
void book(DataFixture& fixture)
{
    fixture.makePack(3, Book, VokTest::numberedItems(6));
    fixture.addBook(Book, "book", 3);
}

// Stores a daily plan for kbase 1: count new items and hours of learning time.
void schedule(DataFixture& fixture, const QString& uid, int count, double hours)
{
    // The row id is made from the uid and lies between 1 and 1000. A failing QVERIFY leaves only
    // this helper; the calling test is marked as failed but runs on.
    QVERIFY(fixture.exec(fixture.userFile(), "insert into schedules (id, uid, kbiid, count, time) values (?, ?, 1, ?, ?)",
                         {int(qHash(uid) % 1000) + 1, uid, count, hours}));
}
} // namespace

// The figures the reminder thread reports, from a fixture's data store.
class TestReminderData : public QObject
{
    Q_OBJECT

private slots:
    // Fixtures end with the test body, but singletons do not: without this, a controller started
    // by one test would live on into the next.
    void cleanup()
    {
        VokReminderController::destroyInstance();
        VokWorkerRegistry::destroyInstance();
    }

    void dayTasks_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("hours");
        QTest::addColumn<int>("newToday");
        QTest::addColumn<int>("secondsToday");
        QTest::addColumn<int>("ownDue");
        QTest::addColumn<bool>("otherUsers");
        // The columns up to here fill the store, and from here on they hold what is expected. An
        // entry that is not listed must be missing altogether, not just zero.
        QTest::addColumn<bool>("listed");
        QTest::addColumn<int>("newLeft");
        QTest::addColumn<int>("secondsLeft");
        QTest::addColumn<int>("due");
        QTest::newRow("(20 new, 5 done) -> 15 new left") << 20 << 0.0 << 5 << 0 << 0 << false << true << 15 << 0 << 0;
        // 0.5 h are 1800 s, and 600 s of them are done.
        QTest::newRow("(0.5 h, 600 s) -> 1200 s left") << 0 << 0.5 << 0 << 600 << 0 << false << true << 0 << 1200 << 0;
        // Both parts are overshot: 6 of 5 new items, and 400 s where 0.1 h asks for 360 s. The
        // surplus counts as nothing left and never turns negative.
        QTest::newRow("plan met, nothing due: no entry") << 5 << 0.1 << 6 << 400 << 0 << false << false << 0 << 0 << 0;
        QTest::newRow("due only -> (0, 0, n)") << 0 << 0.0 << 0 << 0 << 2 << false << true << 0 << 0 << 2;
        QTest::newRow("another user's plan and due items count nothing")
            << 0 << 0.0 << 0 << 0 << 0 << true << false << 0 << 0 << 0;
    }
    void dayTasks()
    {
        QFETCH(int, count);
        QFETCH(double, hours);
        QFETCH(int, newToday);
        QFETCH(int, secondsToday);
        QFETCH(int, ownDue);
        QFETCH(bool, otherUsers);
        QFETCH(bool, listed);
        QFETCH(int, newLeft);
        QFETCH(int, secondsLeft);
        QFETCH(int, due);
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        book(fixture);
        // Rows without a plan get no schedule at all, so "due only" tests a missing schedule and
        // not one full of zeros.
        if (count || hours > 0)
            schedule(fixture, Uid, count, hours);
        // What was done today goes in as statistics, with the seconds first and the new items
        // second. The record is written even when both are 0.
        VokMemStat::instance()->updateStatRecord(Uid, 2, VokMemStat::periodStart(2, Now), 1,
                                                 VokStatValues{secondsToday, newToday, 0, 0, 0});
        // With ownDue at 2 this makes r1 and r2 a minute overdue. The other user's rows below use
        // r5 and r6, so the two never share an item.
        for (int i = 1; i <= ownDue; ++i)
            fixture.addMemRow(mem(Uid, QString("r%1").arg(i), 3, Now - 60));
        if (otherUsers) {
            schedule(fixture, Other, 30, 2.0);
            fixture.addMemRow(mem(Other, "r5", 3, Now - 60));
            fixture.addMemRow(mem(Other, "r6", 3, Now - 60));
        }
        const VokReminderWork::TaskInfo info = VokReminderData().taskInfo();
        QCOMPARE(info.tasks.contains(1), listed);
        QCOMPARE(info.tasks.size(), listed ? 1 : 0);
        // value(1) gives a default Task when there is no entry, which is why the unlisted rows
        // expect zeros here.
        QCOMPARE(info.tasks.value(1).newLeft, newLeft);
        QCOMPARE(info.tasks.value(1).secondsLeft, secondsLeft);
        QCOMPARE(info.tasks.value(1).due, due);
    }

    void notebookCountsComeWithTheTasks()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        book(fixture);
        fixture.addNotebookUser();
        for (const char* ref : {"r1", "r2", "r3"}) {
            VokKrecord note;
            note._id = DataFixture::newId();
            note.ref_id = QString::fromLatin1(ref);
            note.kbiid = 1;
            note.bkid = Book;
            note.question = "word";
            QVERIFY(VokKrecords::instance()->addNote(note));
        }
        fixture.addMemRow(mem(Uid, "r1", 3, Now - 60));
        fixture.addMemRow(mem(Uid, "r2", 3, Now + 3600));
        const VokReminderWork::TaskInfo info = VokReminderData().taskInfo();
        // Of the three notes, r1 is due, r2 has been learned but is due in an hour, and r3 has no
        // learning row. That leaves one new and one due.
        QCOMPARE(info.notebookNew, 1);
        QCOMPARE(info.notebookDue, 1);
    }

    void theSimplifiedEditionPlansOnlyTheCurrentBook()
    {
        DataFixture fixture(Uid, true, QString(), &VokTest::simplifiedEdition);
        QVERIFY(AppPref::instance()->isSimplifiedApp());
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        book(fixture);
        schedule(fixture, Uid, 20, 1.0);
        fixture.addMemRow(mem(Uid, "r1", 3, Now - 60));
        // The one due item lies in this book, so it is still counted below.
        AppPref::instance()->setCurrentBookId(Book);
        const VokReminderWork::TaskInfo info = VokReminderData().taskInfo();
        QCOMPARE(info.tasks.keys(), QList<int>{1});
        // In dayTasks() such a plan with nothing done would leave 20 new items and 3600 s. Here
        // the kbase's schedule adds nothing, and the entry exists only for the due item.
        QCOMPARE(info.tasks.value(1).newLeft, 0);
        QCOMPARE(info.tasks.value(1).secondsLeft, 0);
        QCOMPARE(info.tasks.value(1).due, 1);
    }

    void rankCountsOfBookAndKbaseFromTheThread()
    {
        // The thread reads through connections of its own while the GUI
        // thread keeps the store's.
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        book(fixture);
        // The levels 3, 15 and 9 of Uid's rows end up as one item each in ranks 1, 3 and 5.
        fixture.addMemRow(mem(Uid, "r1", 3, Now + 60));
        fixture.addMemRow(mem(Uid, "r2", 15, Now + 60));
        // The only row with a df other than 0; the book's counts below hold one item under -2.
        fixture.addMemRow(mem(Uid, "r3", 9, Now + 60, 5));
        // Another user's row, which must not count: rank 4 of the kbase is expected to stay at 0.
        fixture.addMemRow(mem(Other, "r4", 12, Now + 60));
        VokReminderController* reminder = VokReminderController::instance();
        // The spies are in place before start(), so no answer can slip past them.
        QSignalSpy books(reminder, &VokReminderController::bookRankCounts);
        QSignalSpy kbases(reminder, &VokReminderController::kbaseRankCounts);
        QSignalSpy times(reminder, &VokReminderController::learnInfoChanged);
        VokMemStat::instance()->updateStatRecord(Uid, 0, Now, 0, VokStatValues{7200, 0, 0, 0, 0});
        reminder->start();
        // The ids are queued before their bits are set, so the pass finds them waiting.
        reminder->queueBookId(Book);
        reminder->queueKbaseId(1);
        reminder->addTask(VokReminderController::BookRankCountsBit | VokReminderController::KbaseRankCountsBit
                          | VokReminderController::LearnInfoBit);
        // QTRY_COMPARE alone gives up after five seconds. The longer limit costs nothing when the
        // answer is quick, as the wait ends with the first match.
        QTRY_COMPARE_WITH_TIMEOUT(books.count(), 1, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(kbases.count(), 1, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(times.count(), 1, 15000);
        const VokRankCountMap ofBook = books.at(0).at(1).value<QVariant>().value<VokRankCountMap>();
        // "All" of a book is filed under -100, of a kbase under -102.
        QCOMPARE(ofBook.value(-100).first, 6);
        QVERIFY(!ofBook.contains(-102));
        QCOMPARE(ofBook.value(-101).first, 3);
        QCOMPARE(ofBook.value(1).first, 1);
        QCOMPARE(ofBook.value(3).first, 1);
        QCOMPARE(ofBook.value(5).first, 1);
        QCOMPARE(ofBook.value(-2).first, 1);
        const VokRankCountMap ofKbase = kbases.at(0).at(1).value<QVariant>().value<VokRankCountMap>();
        QCOMPARE(kbases.at(0).at(0).toInt(), 1);
        // The book's total of 6 takes in items never learned, whereas the kbase's total holds just
        // the three rows of Uid.
        QCOMPARE(ofKbase.value(-102).first, 3);
        QVERIFY(!ofKbase.contains(-100));
        QCOMPARE(ofKbase.value(4).first, 0);
        QCOMPARE(times.at(0).at(1).toInt(), 7200);
    }
};

VOK_TEST_MAIN(TestReminderData)
#include "tst_reminderdata.moc"
