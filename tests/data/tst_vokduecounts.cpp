#include <QSqlQuery>
#include <QtTest>

#include "apppref.h"
#include "fakeclock.h"
#include "fixturedata.h"
#include "vokdatabase.h"
#include "vokdatautils.h"
#include "vokduecounts.h"
#include "vokkrecords.h"
#include "vokmem.h"
#include "voktest.h"

using VokTest::DataFixture;
using VokTest::FixtureMem;

namespace {
const QString Uid = DataFixture::defaultUid();
const QString Second = QStringLiteral("5a00000000000000000000c2");
const QString Book = QStringLiteral("5c00000000000000000d0001");
const QString OtherBook = QStringLiteral("5c00000000000000000d0002");
constexpr uint Now = 1700000000;

FixtureMem mem(const QString& uid, const QString& krid, int kbiid, uint nrt)
{
    FixtureMem m;
    m.uid = uid;
    m.krid = krid;
    m.kbiid = kbiid;
    m.level = 3;
    m.nrt = nrt;
    m.bkid = Book;
    return m;
}

VokKrecord note(const QString& ref)
{
    VokKrecord record;
    record._id = DataFixture::newId();
    record.ref_id = ref;
    record.kbiid = 1;
    record.bkid = Book;
    record.question = ref;
    return record;
}
} // namespace

// The kept counts beside a whole count of a fresh object, for the kbases and
// for each book; whole: how the kept ones must have come.
#define COMPARE_COUNTS(kept, books, whole)                                                                             \
    do {                                                                                                               \
        compare(kept, books, whole, __LINE__);                                                                         \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

// The due counts the reminder keeps between its passes: kept up with only
// what fell due since the last count while nothing else changed, counted
// whole after any change, and always what a whole count gives.
class TestVokDueCounts : public QObject
{
    Q_OBJECT

    void compare(VokDueCounts& kept, const QStringList& books, bool whole, int line)
    {
        const uint now = vokutils::serverNowSecs();
        const QByteArray at = "step at line " + QByteArray::number(line);
        VokDueCounts fresh;
        QVERIFY2(kept.byKbase(now) == fresh.byKbase(now), at);
        QVERIFY2(kept.lastWasWhole() == whole, at);
        for (const QString& book : books) {
            QVERIFY2(kept.ofBook(book, now) == fresh.ofBook(book, now), at + " " + book.toLatin1());
            QVERIFY2(kept.lastWasWhole() == whole, at + " " + book.toLatin1());
        }
    }

private slots:
    void keptUpWithTheClockTheyMatchAWholeCount()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        fixture.addKbase(2, 1, 0);
        fixture.makePack(3, Book, VokTest::numberedItems(12));
        fixture.addBook(Book, "book", 3);
        fixture.makePack(4, OtherBook, VokTest::numberedItems(4));
        fixture.addBook(OtherBook, "other", 4);
        const QString notebook = fixture.addNotebookUser();
        for (const char* ref : {"r1", "r2", "r5", "r9"})
            QVERIFY(VokKrecords::instance()->addNote(note(QString::fromLatin1(ref))));
        // Items of two kbases falling due over the next minutes, one due
        // already, one not for a day; another user's in the same file.
        const QVector<QPair<int, int>> dueIn{{-60, 1}, {30, 1},  {90, 2},  {150, 1}, {200, 2},
                                             {260, 1}, {330, 1}, {400, 2}, {470, 1}, {100000, 1}};
        for (int n = 0; n < dueIn.size(); ++n)
            fixture.addMemRow(mem(Uid, QStringLiteral("r%1").arg(n + 1), dueIn.at(n).second, Now + dueIn.at(n).first));
        fixture.addMemRow(mem(Second, "r3", 1, Now - 10));
        const QStringList books{Book, notebook, OtherBook};

        VokDueCounts kept;
        COMPARE_COUNTS(kept, books, true);
        QCOMPARE(kept.byKbase(Now), (QMap<int, int>{{1, 1}, {2, 0}}));
        QCOMPARE(kept.ofBook(Book, Now), qMakePair(2, 1));
        QCOMPARE(kept.ofBook(notebook, Now), qMakePair(0, 1));

        // Items fall due across several counts: each adds only those.
        for (int step = 0; step < 3; ++step) {
            clock.advanceSecs(70);
            COMPARE_COUNTS(kept, books, false);
        }
        QCOMPARE(kept.byKbase(Now + 210), (QMap<int, int>{{1, 3}, {2, 2}}));

        // An answer takes an item out of the due ones.
        const VokKrecord answered = VokKrecords::instance()->krecordById(Book, 1);
        QCOMPARE(answered.ref_id, QString("r1"));
        QVERIFY(VokMem::instance()->setLevel(answered, 15, 3) >= 0);
        clock.advanceSecs(5);
        COMPARE_COUNTS(kept, books, true);
        clock.advanceSecs(60);
        COMPARE_COUNTS(kept, books, false);
        // A write through the counting connection that nothing announces.
        QSqlQuery write(VokDatabase::instance()->connection());
        QVERIFY(write.exec(QStringLiteral("update mems set nrt = %1 where krid = 'r7'").arg(Now)));
        COMPARE_COUNTS(kept, books, true);

        // A sync's rows through another connection: an item due long ago
        // and a review time brought forward.
        fixture.addMemRow(mem(Uid, "r11", 2, Now - 3600));
        QVERIFY(
            fixture.exec(fixture.userFile(), "update mems set nrt = ? where uid = ? and krid = 'r8'", {Now + 10, Uid}));
        COMPARE_COUNTS(kept, books, true);
        clock.advanceSecs(90);
        COMPARE_COUNTS(kept, books, false);

        // The notebook changes behind the store's back (another computer's
        // note arrives): its file is written, nothing else is.
        QVERIFY(fixture.exec(fixture.dataDir() + "/pack_" + notebook + ".rdb",
                             "insert into krecords (id, _id, ref_id, kbiid, bkid, question, del, ts) values "
                             "(99, ?, 'r4', 1, ?, 'r4', 0, ?)",
                             {DataFixture::newId(), Book, Now}));
        clock.advanceSecs(1);
        const uint afterNote = vokutils::serverNowSecs();
        QCOMPARE(kept.byKbase(afterNote), VokDueCounts().byKbase(afterNote));
        QVERIFY(!kept.lastWasWhole());
        QCOMPARE(kept.ofBook(notebook, afterNote), VokDueCounts().ofBook(notebook, afterNote));
        QVERIFY(kept.lastWasWhole());
        QCOMPARE(kept.ofBook(notebook, afterNote), qMakePair(0, 3));

        // The book asked for changes, and changes back while items fall
        // due (the current book of the simplified edition): the first
        // book's counts are kept up from where they were.
        for (int step = 0; step < 2; ++step) {
            clock.advanceSecs(60);
            COMPARE_COUNTS(kept, {OtherBook}, false);
        }
        COMPARE_COUNTS(kept, {Book}, false);
        QCOMPARE(kept.ofBook(Book, Now + 486), qMakePair(1, 9));

        // Another user signs in, with a file of their own.
        QVERIFY(VokTest::copyFile(fixture.programDir() + "/mems.rdb", fixture.userFile(Second)));
        AppPref::instance()->setCurrentUserId(Second);
        QVERIFY(VokDatabase::instance()->open());
        fixture.addMemRow(mem(Second, "r2", 1, Now + 1000));
        fixture.addMemRow(mem(Second, "r6", 1, Now - 100));
        COMPARE_COUNTS(kept, {Book}, true);
        QCOMPARE(kept.byKbase(Now + 486), (QMap<int, int>{{1, 1}}));
        clock.advanceSecs(700);
        COMPARE_COUNTS(kept, {Book}, false);
        QCOMPARE(kept.byKbase(Now + 1186), (QMap<int, int>{{1, 2}}));
        // And the first again: whole, then kept up.
        AppPref::instance()->setCurrentUserId(Uid);
        QVERIFY(VokDatabase::instance()->open());
        COMPARE_COUNTS(kept, books, true);
        clock.advanceSecs(30);
        COMPARE_COUNTS(kept, books, false);

        // A clock set back leaves nothing counted that is not due.
        clock.advanceSecs(-600);
        COMPARE_COUNTS(kept, books, true);
        // Told to, the next count is whole.
        kept.forget();
        COMPARE_COUNTS(kept, books, true);
    }
};

VOK_TEST_MAIN(TestVokDueCounts)
#include "tst_vokduecounts.moc"
