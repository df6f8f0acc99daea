/*
 * Runs the mems store against a fixture's user database and checks both what its methods return
 * and what they leave in the table. Apart from the difficulty table, a test starts with its own
 * DataFixture, created before the store is called, and fills it with rows from mem() and, where
 * book items matter, book(). Tests that depend on the current time also hold a FakeClock set to
 * 1700000000, so due times and schedules come out the same on each run. Results are read back by
 * direct SQL through value() or the fixture, not through the store. The last tests look at SQLite
 * query plans, so a changed condition or index can fail them while the results stay right.
 */
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QtTest>

#include "apppref.h"
#include "fakeclock.h"
#include "fixturedata.h"
#include "vokdatabase.h"
#include "vokdatautils.h"
#include "vokkbases.h"
#include "vokkrecords.h"
#include "vokmem.h"
#include "vokmemstat.h"
#include "vokrandom.h"
#include "vokstatementcache.h"
#include "voktest.h"

using VokTest::DataFixture;
using VokTest::FixtureItem;
using VokTest::FixtureMem;

namespace {
const QString Uid = DataFixture::defaultUid();
const QString Other = QStringLiteral("5a0000000000000000000002");
const QString Book = QStringLiteral("5c00000000000000000b0001");
// The time the clock is set to. Review times in the rows are written relative to it: Now - 10 is
// due, Now + 10 is not.
constexpr uint Now = 1700000000;

// A NULL or absent result becomes 0 through toInt(), so a comparison with 0 cannot tell a stored
// zero from no row.
int value(DataFixture& fixture, const QString& sql, const QVariantList& values = {})
{
    return fixture.scalar(fixture.userFile(), sql, values).toInt();
}

// The default review time lies an hour ahead, so a row is not due unless the test passes an
// earlier one. The kbase is left at the fixture's default, which the tests below ask for as kbase
// 1; a row for another kbase must set kbiid itself.
FixtureMem mem(const QString& uid, const QString& krid, int level, int df = 0, uint nrt = Now + 3600)
{
    FixtureMem m;
    m.uid = uid;
    m.krid = krid;
    m.level = level;
    m.df = df;
    m.nrt = nrt;
    m.bkid = Book;
    return m;
}

// The form fields of a body as a server decodes them.
QMap<QString, QString> formFields(const QByteArray& body)
{
    // Pairs are split while the text is still encoded, so an escaped & or = inside a value cannot
    // cut it.
    QMap<QString, QString> fields;
    for (const QByteArray& pair : body.split('&')) {
        const int equals = pair.indexOf('=');
        // The body starts with &, which makes the first piece empty; it is skipped here.
        if (equals < 0)
            continue;
        QByteArray raw = pair.mid(equals + 1);
        // Has to come before the percent decoding: a + stands for a space, while a real plus
        // arrives as %2B and would become a space too if the order were turned round.
        raw.replace('+', ' ');
        fields.insert(QString::fromUtf8(pair.left(equals)), QUrl::fromPercentEncoding(raw));
    }
    return fields;
}

// A book of four items (refs r1..r4) in pack 3.
void book(DataFixture& fixture)
{
    QList<FixtureItem> items;
    for (int i = 1; i <= 4; ++i) {
        FixtureItem item(QString("word %1").arg(i), "meaning");
        // The refs are what mem rows carry as krid. A row for "r1" is therefore counted with this
        // book's first item, and an item whose ref has no row counts as never learned.
        item.refId = QString("r%1").arg(i);
        items << item;
    }
    fixture.makePack(3, Book, items);
    fixture.addBook(Book, "book", 3);
}
} // namespace

// The mems store: conditions, review times, difficulty, counts, the upload
// body and the server's rows.
class TestVokMem : public QObject
{
    Q_OBJECT

private slots:
    // The conditions are compared as text, so even the uneven spaces around the operators are part
    // of what is expected. Selectors from 1 up are ranks, not levels: rank 1 covers levels 1 to 7
    // and rank 5 only level 15.
    void levelConditions_data()
    {
        QTest::addColumn<int>("selector");
        QTest::addColumn<QString>("condition");
        QTest::newRow("any level") << -100 << "1=1";
        QTest::newRow("difficult") << -2 << "Mem.level != -1 and Mem.level != 15 and Mem.df > 3";
        QTest::newRow("never learned") << -101 << "Mem.krid is null";
        QTest::newRow("0 to 15") << -102 << "Mem.level >= 0 and Mem.level <= 15";
        QTest::newRow("1 to 15") << -103 << "Mem.level > 0 and Mem.level <= 15";
        QTest::newRow("rank of a range") << 1 << "Mem.level>= 1 AND Mem.level<= 7";
        QTest::newRow("rank of one level") << 5 << "Mem.level= 15";
        QTest::newRow("unknown: outside -1 to 15") << -3 << "(Mem.level> 15 OR Mem.level < -1)";
    }
    void levelConditions()
    {
        QFETCH(int, selector);
        QFETCH(QString, condition);
        DataFixture fixture;
        QCOMPARE(VokMem::levelCondition(1, selector), condition);
    }

    // Mode 2 writes the current time into its condition, which is why the clock must be fixed for
    // the text to be predictable. Mode 3 adds no condition at all, so a caller has to cope with an
    // empty string.
    void learnModes()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        QCOMPARE(VokKrecords::levelConditions(0), QString("Mem.level IS NULL"));
        QCOMPARE(VokKrecords::levelConditions(2), QString("Mem.nrt <= %1").arg(Now));
        QVERIFY(VokKrecords::levelConditions(3).isEmpty());
    }

    // The bounds are the base interval times 0.80 and 1.19. For level 3 that is 2700 * 0.80 = 2160
    // and 2700 * 1.19 = 3213; two hours give 7200 * 0.80 = 5760 and 7200 * 1.19 = 8568; a day
    // gives 69120 and 102816. Where the item is due at once there is no spread, so both bounds are
    // 0.
    void nextReviewTime_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("stage");
        QTest::addColumn<qint64>("low");
        QTest::addColumn<qint64>("high");
        // Times are relative to the answer time, which is now here.
        QTest::newRow("level 0 clean: at once") << 0 << 0 << false << qint64(0) << qint64(0);
        QTest::newRow("level 3 clean: 2700 s spread -20 % to +19 %") << 3 << 0 << false << qint64(2160)
                                                                     << qint64(3213);
        QTest::newRow("failed at level 6: about two hours") << 6 << 2 << false << qint64(5760) << qint64(8568);
        QTest::newRow("failed at level 9: about a day") << 9 << 1 << false << qint64(69120) << qint64(102816);
        QTest::newRow("failed with the stage flag: at once") << 9 << 1 << true << qint64(0) << qint64(0);
        QTest::newRow("failed at level 0: at once") << 0 << 1 << false << qint64(0) << qint64(0);
    }
    void nextReviewTime()
    {
        QFETCH(int, level);
        QFETCH(int, failures);
        QFETCH(bool, stage);
        QFETCH(qint64, low);
        QFETCH(qint64, high);
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        // A fixed seed makes the 1500 draws the same on each run, so whether both ends are reached
        // does not depend on luck.
        VokRandom::setSeed(11);
        // The limits start reversed so that the first draw replaces both.
        qint64 seenLow = LLONG_MAX;
        qint64 seenHigh = LLONG_MIN;
        for (int i = 0; i < 1500; ++i) {
            // Widened to 64 bits before the subtraction: in unsigned arithmetic a time before Now
            // would wrap to a huge value instead of showing as negative.
            const qint64 after = qint64(VokMem::nextReviewTime(1, level, Now, failures, stage)) - Now;
            seenLow = qMin(seenLow, after);
            seenHigh = qMax(seenHigh, after);
        }
        // Every draw inside the spread, and both ends reached.
        QCOMPARE(seenLow, low);
        QCOMPARE(seenHigh, high);
    }

    // Levels 15 and -1 both get the Never mark instead of a time, even after a clean answer. A
    // zero interval must get zero jitter, or an item due at once would drift away from the answer
    // time.
    void neverAgain()
    {
        DataFixture fixture;
        QCOMPARE(VokMem::nextReviewTime(1, 15, Now, 0, false), VokMem::Never);
        QCOMPARE(VokMem::nextReviewTime(1, -1, Now, 0, false), VokMem::Never);
        QCOMPARE(VokMem::jitter(0), 0);
    }

    // A clean answer halves the difficulty but leaves 1 at 1: 4 becomes 2, 2 becomes 1, 1 stays.
    // The two rows with failures each rise by 2, from 0 to 2 after five failures and from 5 to 7
    // after three, so the rise is not the number of failures.
    void difficulty_data()
    {
        QTest::addColumn<int>("df");
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("next");
        QTest::newRow("(4, 0)") << 4 << 0 << 2;
        QTest::newRow("(2, 0)") << 2 << 0 << 1;
        QTest::newRow("(1, 0)") << 1 << 0 << 1;
        QTest::newRow("(0, 5)") << 0 << 5 << 2;
        QTest::newRow("(5, 3)") << 5 << 3 << 7;
    }
    void difficulty()
    {
        QFETCH(int, df);
        QFETCH(int, failures);
        QFETCH(int, next);
        QCOMPARE(VokMem::nextDifficulty(df, failures), next);
    }

    // Four rows are stored but only ka and kb may be sent: kc is already synced and kd belongs to
    // another user. The memos hold the characters that the format itself uses: comma, line break,
    // ampersand, plus and percent.
    void uploadBody()
    {
        DataFixture fixture;
        FixtureMem a = mem(Uid, "ka", 3);
        a.memo = "a,b\nc&d";
        FixtureMem b = mem(Uid, "kb", 4);
        b.memo = "&ln; a+b%c";
        FixtureMem synced = mem(Uid, "kc", 5);
        synced.sync = 1;
        fixture.addMemRow(a);
        fixture.addMemRow(b);
        fixture.addMemRow(synced);
        fixture.addMemRow(mem(Other, "kd", 5));
        const QByteArray body = VokMem::instance()->dataForSync(Uid);
        QVERIFY(body.startsWith("&raw_mems_headers="));
        const QMap<QString, QString> fields = formFields(body);
        QCOMPARE(fields.value("raw_mems_headers"),
                 QString("_id,uid,kbiid,krid,level,ts,df,bkid,krid1,bkid1,nrt,failed,memo"));
        const QStringList values = fields.value("raw_mems").split(',');
        // Two rows of 13 columns run on in one comma list with nothing but a comma between rows.
        // The second row begins at index 13, so the memos, last in each row, are at 12 and 25. A
        // comma left unescaped in a memo would shift every later value.
        QCOMPARE(values.size(), 26);
        QCOMPARE(values.at(3), QString("ka"));
        // The memo keeps its inner escapes, the ampersand replaced first.
        QCOMPARE(values.at(12), QString("a&dot;b&ln;c&amp;d"));
        // This memo was typed with a literal "&ln;". Its ampersand is escaped, so unescaping gives
        // the typed text back and not a line break.
        QCOMPARE(values.at(25), QString("&amp;ln; a+b%c"));
        QCOMPARE(vokutils::unescapeField(values.at(25)), b.memo);
        // A user with nothing to send gets an empty body, without even the header field.
        QVERIFY(VokMem::instance()->dataForSync(DataFixture::newId()).isEmpty());
    }

    void serverRowsAndDuplicates()
    {
        DataFixture fixture;
        // Duplicates of one user: the higher level, then the smaller id stays.
        const int low = fixture.addMemRow(mem(Uid, "dup", 3));
        const int high = fixture.addMemRow(mem(Uid, "dup", 5));
        const int first = fixture.addMemRow(mem(Uid, "same", 4));
        const int second = fixture.addMemRow(mem(Uid, "same", 4));
        // Another user's rows of the same items are that user's own.
        const int otherLow = fixture.addMemRow(mem(Other, "dup", 1));
        const int otherSame = fixture.addMemRow(mem(Other, "same", 9));
        // A header alone writes nothing and still removes the duplicates.
        QCOMPARE(VokMem::instance()->update("_id,uid,krid,level", false), 0);
        const QString kept = QStringList{QString::number(high), QString::number(first), QString::number(otherLow),
                                         QString::number(otherSame)}
                                 .join(',');
        // The inner select sorts the ids so that the joined text follows insertion order, the
        // order in which the expected list is put together.
        QCOMPARE(fixture.scalar(fixture.userFile(), "select group_concat(id) from (select id from mems order by id)")
                     .toString(),
                 kept);
        // Makes sure the fixture really stored two rows for each pair; otherwise there would have
        // been no duplicate to remove.
        QVERIFY(low != high && second != first);
    }

    // The server's k1 falls on the local k1 and k2 is new, so one local row and two server rows
    // end as two rows. The match is by user and item.
    void serverRowsMergeByItem()
    {
        DataFixture fixture;
        FixtureMem local = mem(Uid, "k1", 2);
        local.failed = 3;
        fixture.exec(fixture.userFile(), "update mems set offset_failed = 3");
        fixture.addMemRow(local);
        // Both rows use %1, and one arg() call fills every place with that number. The k2 line
        // ends in a comma because its empty memo still counts as the fifth field.
        const QString text = QStringLiteral("_id,uid,krid,level,memo\n"
                                            "5c0000000000000000000e01,%1,k1,7,x&dot;y\n"
                                            "5c0000000000000000000e02,%1,k2,1,\n")
                                 .arg(Uid);
        QCOMPARE(VokMem::instance()->update(text, false), 2);
        QCOMPARE(value(fixture, "select count(*) from mems"), 2);
        QCOMPARE(value(fixture, "select level from mems where krid = 'k1'"), 7);
        QCOMPARE(value(fixture, "select sync + offset_failed from mems where krid = 'k1'"), 1);
        QCOMPARE(fixture.scalar(fixture.userFile(), "select memo from mems where krid = 'k1'").toString(),
                 QString("x,y"));
        // A line that does not fit the header is no row.
        QVERIFY(VokMem::instance()->update(text + "x,y\n", false) < 0);
        QCOMPARE(value(fixture, "select count(*) from mems"), 2);
    }

    // A row the server sends back as it is stored becomes synced; a row
    // that differs in any column, a stored NULL against an empty value
    // included, takes the server's values.
    void serverRowsAsStoredAndChanged_data()
    {
        QTest::addColumn<QString>("krid1");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("after");
        // The expected text is level, krid1, memo, sync and offset_failed, joined by bars.
        QTest::newRow("as stored") << "x1" << 4 << "4|x1|a,b|1|0";
        QTest::newRow("an empty value over NULL") << "" << 4 << "4||a,b|1|0";
        QTest::newRow("another level") << "x1" << 6 << "6|x1|a,b|1|0";
    }
    void serverRowsAsStoredAndChanged()
    {
        QFETCH(QString, krid1);
        QFETCH(int, level);
        QFETCH(QString, after);
        DataFixture fixture;
        FixtureMem local = mem(Uid, "k1", 4);
        local.memo = "a,b";
        const int id = fixture.addMemRow(local);
        // Stores NULL for the row that is to receive an empty krid1, and "x1" otherwise. The
        // offset is set to 2 so that its return to 0 after the update can be seen.
        fixture.exec(fixture.userFile(), "update mems set krid1 = ?, offset_failed = 2 where id = ?",
                     {krid1.isEmpty() ? QVariant() : QVariant(QStringLiteral("x1")), id});
        const QString serverId =
            fixture.scalar(fixture.userFile(), "select _id from mems where id = ?", {id}).toString();
        // For the "as stored" case each field here must equal the local row, including the
        // written-out df 0 and kbiid 1. Changing the defaults of mem() or the fixture would
        // silently turn that case into a changed row.
        const QString text =
            QStringLiteral("_id,uid,krid,level,df,ts,nrt,kbiid,bkid,krid1,memo\n%1,%2,k1,%3,0,%4,%5,1,%6,%7,"
                           "a&dot;b\n")
                .arg(serverId, Uid)
                .arg(level)
                .arg(local.ts)
                .arg(local.nrt)
                .arg(Book, krid1);
        QCOMPARE(VokMem::instance()->update(text, false), 1);
        // In SQL, joining NULL to a text gives NULL, so without ifnull a krid1 left at NULL would
        // blank the whole result instead of showing as "NULL".
        QCOMPARE(fixture
                     .scalar(fixture.userFile(),
                             "select level || '|' || ifnull(krid1, 'NULL') || '|' || memo || '|' || sync || '|' || "
                             "offset_failed from mems where id = ?",
                             {id})
                     .toString(),
                 after);
        QCOMPARE(value(fixture, "select count(*) from mems"), 1);
    }

    // A first sync replaces every local row the server answers, in batches
    // of deletes and inserts: no row is left twice, none is lost, another
    // user's rows stay.
    void firstSyncReplacesManyRows()
    {
        // Items k0 to k699 exist on both sides and k700 to k1199 only on the server, so 700 rows
        // are replaced and 500 added. With the other user's single row that makes 1201 ids in the
        // table. That row is also for k1, so a delete by item without the user would lose it.
        DataFixture fixture;
        for (int i = 0; i < 700; ++i)
            fixture.addMemRow(mem(Uid, QString("k%1").arg(i), 2));
        fixture.addMemRow(mem(Other, "k1", 9));
        QString text = QStringLiteral("_id,uid,krid,level\n");
        for (int i = 0; i < 1200; ++i)
            text += QStringLiteral("5c00000000000000%1,%2,k%3,5\n").arg(i, 8, 10, QChar('0')).arg(Uid).arg(i);
        QCOMPARE(VokMem::instance()->update(text, true), 1200);
        QCOMPARE(value(fixture, "select count(*) from mems where uid = ?", {Uid}), 1200);
        QCOMPARE(value(fixture, "select count(distinct krid) from mems where uid = ?", {Uid}), 1200);
        QCOMPARE(value(fixture, "select count(*) from mems where uid = ? and level = 5 and sync = 1", {Uid}), 1200);
        QCOMPARE(value(fixture, "select count(distinct id) from mems"), 1201);
        QCOMPARE(value(fixture, "select level from mems where uid = ?", {Other}), 9);
    }

    // The current user has r1 (due) and r2 (not due, difficulty 5) at level 3, and r3 at level -1
    // with a past review time. The other user's rows overlap on r1 and fill r4, so leaving the
    // user out of a query changes the numbers.
    void countsAreTheCurrentUsers()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        book(fixture);
        fixture.addMemRow(mem(Uid, "r1", 3, 0, Now - 10));
        fixture.addMemRow(mem(Uid, "r2", 3, 5, Now + 10));
        fixture.addMemRow(mem(Uid, "r3", -1, 9, Now - 10));
        fixture.addMemRow(mem(Other, "r1", 9, 5, Now - 10));
        fixture.addMemRow(mem(Other, "r4", 15, 0, Now - 10));
        VokMem* mems = VokMem::instance();
        // Selector -100 takes any level, so r3 counts at level -1 along with r1. Rank 1 covers
        // levels 1 to 7 and leaves only r1.
        QCOMPARE(mems->dueCount(1, -100), 2);
        QCOMPARE(mems->dueCount(1, 1), 1);
        const VokMem::RankCounts kbase = mems->kbaseRankCounts(Uid, 1);
        QCOMPARE(kbase.value(1).first, 2);
        QCOMPARE(kbase.value(-1).first, 1);
        QCOMPARE(kbase.value(-102).first, 2);
        // Only r2 is difficult: r3 has difficulty 9, but the condition leaves out level -1.
        QCOMPARE(kbase.value(-2).first, 1);
        // -102 carries the name of "All".
        QCOMPARE(kbase.value(-102).second, VokKbases::instance()->levelName(1, -100));
        const VokMem::RankCounts inBook = mems->bookRankCounts(1, Book);
        // Counts the book's items, with or without a mem row: four, though the user has only three
        // rows.
        QCOMPARE(inBook.value(-100).first, 4);
        QCOMPARE(inBook.value(1).first, 2);
        QCOMPARE(inBook.value(-1).first, 1);
        // Items without a mem row of this user: r4 (another user's row).
        QCOMPARE(inBook.value(-101).first, 1);
        QCOMPARE(inBook.value(-2).first, 1);
        QCOMPARE(inBook.value(4).first, 0);
    }

    // A kbase list asks for one mem as its walk would list it: the user's
    // mems of the kbase at the level selector, no other user's, no other
    // kbase's.
    void aKbaseListIsAskedForOneMemAsItListsThem()
    {
        DataFixture fixture;
        book(fixture);
        FixtureMem elsewhere = mem(Uid, "r4", 3);
        elsewhere.kbiid = 2;
        const QVector<int> ids{fixture.addMemRow(mem(Uid, "r1", 3)), fixture.addMemRow(mem(Uid, "r2", -1)),
                               fixture.addMemRow(mem(Other, "r3", 3)), fixture.addMemRow(elsewhere)};
        VokMem* mems = VokMem::instance();
        // These two fixed answers keep the comparison below from passing merely because both sides
        // list nothing or everything.
        QVERIFY(mems->listsMem(Uid, 1, -102, ids.at(0)));
        QVERIFY(!mems->listsMem(Uid, 1, -102, ids.at(2)));
        for (int selector : {-102, -103, -2, 1, 3}) {
            // A new cursor for each selector starts the walk at the front, and a page of 100 holds
            // all four rows, so one call gives the whole list.
            VokListCursor cursor;
            QVector<int> listed;
            mems->memIdsPage(Uid, 1, selector, cursor, 100, listed);
            for (int id : ids)
                QCOMPARE(mems->listsMem(Uid, 1, selector, id), listed.contains(id));
        }
    }

    // The steps build on each other and their order matters: each one adds a row that moves the
    // reminder to its next state, from 0 to -1, then 2 while the day's task is open with nothing
    // due, then 1 once a mem is due.
    void dayTasksAndReminder()
    {
        DataFixture fixture;
        const uint now = 1700000000;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(now, Qt::UTC));
        VokMem* mems = VokMem::instance();
        QCOMPARE(mems->reminderState(), 0);
        VokMemStat::instance()->updateStatRecord(Uid, 0, now, 1, VokStatValues{10, 0, 0, 0, 0});
        QCOMPARE(mems->reminderState(), -1);
        fixture.exec(fixture.userFile(), "insert into schedules (id, uid, kbiid, count, time) values (1, ?, 1, 20, 0.5)",
                     {Uid});
        VokMemStat::instance()->updateStatRecord(Uid, 2, VokMemStat::periodStart(2, now), 1,
                                                 VokStatValues{600, 5, 0, 0, 0});
        QMap<int, VokMem::Task> tasks = mems->todayTasks();
        // The schedule asks for 20 new items and half an hour; the day's record holds 5 new items
        // and 600 seconds. That leaves 20 - 5 = 15 items and 1800 - 600 = 1200 seconds.
        QCOMPARE(tasks.value(1).newLeft, 15);
        QCOMPARE(tasks.value(1).secondsLeft, 1200);
        QCOMPARE(tasks.value(1).due, 0);
        QCOMPARE(mems->reminderState(), 2);
        fixture.addMemRow(mem(Uid, "x", 3, 0, now - 1));
        QCOMPARE(mems->todayTasks().value(1).due, 1);
        QCOMPARE(mems->reminderState(), 1);
    }

    // Both times of a user share one last_sync row, so writing the second must neither add a row
    // nor disturb the first.
    void syncTimes()
    {
        DataFixture fixture;
        VokMem* mems = VokMem::instance();
        QVERIFY(!mems->hasSyncedMems(Uid));
        mems->updateLastCommitTime(Uid, 1234, "mem_ts");
        mems->updateLastCommitTime(Uid, 99, "ext_info_ts");
        QCOMPARE(mems->lastSyncTime("mem_ts", Uid), 1234u);
        QCOMPARE(value(fixture, "select count(*) from last_sync"), 1);
        QVERIFY(mems->hasSyncedMems(Uid));
        // A text that is not just a column name reads as 0, although this user has a stored time.
        QCOMPARE(mems->lastSyncTime("mem_ts from last_sync; --", Uid), 0u);
    }

    // The one mem a kbase list is asked about is found by its id alone,
    // however the level condition is written: none of its terms, nor the
    // user's or the kbase's, can send the planner down another index.
    void oneMemIsFoundByItsIdWhateverTheCondition_data()
    {
        QTest::addColumn<QString>("level");
        for (int selector : {-100, -102, -103, -2, 1, 3})
            QTest::addRow("selector %d", selector) << VokMem::levelCondition(1, selector);
        QTest::newRow("no condition") << QString();
        QTest::newRow("quoted names") << "`Mem`.`level` >= 1 AND `Mem`.`level` <= 3";
        QTest::newRow("bare names") << "level between 1 and 3";
        // In SQL "and" binds tighter than "or", so this condition must be kept together as one
        // term. Otherwise its second half would apply without the id and the search could not run
        // by id alone.
        QTest::newRow("a list") << "Mem.level in (1, 2) or Mem.df > 3";
        QTest::newRow("an indexed column") << "Mem.krid = 'r1' and Mem.uid = 'u1' and Mem.kbiid = 1";
    }
    void oneMemIsFoundByItsIdWhateverTheCondition()
    {
        QFETCH(QString, level);
        DataFixture fixture;
        const QString statement = VokMem::oneMemStatement(level);
        QSqlQuery plan(fixture.open(fixture.userFile()));
        QVERIFY2(plan.prepare("EXPLAIN QUERY PLAN " + statement), qPrintable(plan.lastError().text()));
        // Qt does not run a statement whose placeholders are not all bound. NULL will do, since
        // only the plan is read and no mem is looked up.
        for (int i = statement.count('?'); i > 0; --i)
            plan.addBindValue(QVariant());
        QVERIFY2(plan.exec(), qPrintable(plan.lastError().text()));
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        // Column 3 of the plan is its readable text. Comparing the whole list also rules out any
        // further step, such as a second table or a sort.
        QCOMPARE(steps, QStringList{QStringLiteral("SEARCH Mem USING INDEX mems_id (id=?)")});
    }

    void kbaseCountsReadAnIndexOnly()
    {
        DataFixture fixture;
        // The statements kbaseLevelCount and difficultyLevelCountOfKbase
        // prepare, as they prepare them.
        const QString connection = VokDatabase::instance()->connection().connectionName();
        // Empties the cache for this connection so that the list read below holds just the
        // statements of the next two calls.
        VokStatementCache::forget(connection);
        VokMem::instance()->kbaseLevelCount(Uid, 1);
        VokMem::instance()->difficultyLevelCountOfKbase(Uid, 1, 3);
        const QStringList statements = VokStatementCache::statements(connection);
        QCOMPARE(statements.size(), 2);
        for (const QString& statement : statements) {
            const QString detail = VokTest::queryPlan(fixture.open(fixture.userFile()), statement);
            // SQLite writes COVERING INDEX when the index alone holds every column the statement
            // needs, so the table rows are not read.
            QVERIFY2(detail.contains("COVERING INDEX"), qPrintable(statement + ": " + detail));
        }
    }

    // A mem in kbase 9, which the user does not see, must not count as having mems; the same
    // user's row in the default kbase does.
    void hasMemsOfVisibleKbases()
    {
        DataFixture fixture;
        VokMem* mems = VokMem::instance();
        FixtureMem hidden = mem(Uid, "h", 3);
        hidden.kbiid = 9;
        fixture.addMemRow(hidden);
        QVERIFY(!mems->hasMems(Uid));
        fixture.addMemRow(mem(Uid, "v", 3));
        QVERIFY(mems->hasMems(Uid));
        QVERIFY(!mems->hasMems(Other));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included at the end for the program to link.
VOK_TEST_MAIN_CORE(TestVokMem)
#include "tst_vokmem.moc"
