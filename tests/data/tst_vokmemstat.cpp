/*
 * Feeds learning results and server rows to the one VokMemStat instance and checks the SQL tables
 * and return values that come out. Each test builds a DataFixture first, because the instance is
 * shared by the whole process and works on whatever user file the fixture has set up. Results go
 * in through addLearnResults(), update() or updateStatRecord(), and most checks read the tables
 * back with value(). Tests that depend on the current time or the zone hold a FakeClock or
 * TimeZone object, whose scope must cover the calls under test. The _data functions supply the
 * rows for the test of the same name.
 */
#include <ctime>

#include <QSqlQuery>
#include <QtTest>

#include "fakeclock.h"
#include "fixturedata.h"
#include "vokdatabase.h"
#include "vokmemstat.h"
#include "voktest.h"

using VokTest::DataFixture;

namespace {
const QString Uid = DataFixture::defaultUid();

// The texts end in Z, so they are parsed as UTC and the result does not move with the TZ that a
// TimeZone object sets.
uint utc(const QString& text)
{
    return static_cast<uint>(QDateTime::fromString(text, Qt::ISODate).toSecsSinceEpoch());
}

VokLearnEntry entry(int kbiid, int oldLevel, int newLevel, int seconds, uint at)
{
    VokLearnEntry e;
    e.kbiid = kbiid;
    e.oldLevel = oldLevel;
    e.newLevel = newLevel;
    e.seconds = seconds;
    e.answeredAt = at;
    return e;
}

// toInt() turns a null or non-numeric result into 0, so an expected 0 is also met by a null
// column.
int value(DataFixture& fixture, const QString& sql, const QVariantList& values = {})
{
    return fixture.scalar(fixture.userFile(), sql, values).toInt();
}

// Sets the process's time zone for the life of the object.
class TimeZone
{
public:
    // Both members are read before the body overwrites TZ. m_had is needed because qgetenv()
    // returns an empty array both for an unset variable and for one set to nothing. The C library
    // takes up the new value only at tzset(). TZ belongs to the whole process, so nested objects
    // must end in reverse order to restore it properly.
    explicit TimeZone(const QByteArray& zone) : m_before(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZone()
    {
        if (m_had)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        // Without this second call the C library would keep the test's zone after the variable is
        // back.
        tzset();
    }

private:
    QByteArray m_before;
    bool m_had;
};
} // namespace

// Learning statistics: period keys in the local time zone, the counts of a
// page, the offsets of local changes and the merge of the server's rows.
class TestVokMemStat : public QObject
{
    Q_OBJECT

private slots:
    void periodsFollowTheLocalZone_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("week");
        // 2014-03-09 23:30 UTC is Monday 07:30 in UTC+8 and Sunday 18:30 in
        // UTC-5.
        QTest::newRow("UTC+8") << QByteArray("CST-8") << "2014-03-10T00:00:00Z" << "2014-03-10T00:00:00Z";
        // POSIX zone strings count hours west of Greenwich, so "EST5" is UTC-5 and "CST-8" is
        // UTC+8. Neither names a summer time, so no shift applies in March. The expected keys are
        // the local calendar date written as midnight UTC: here Sunday 9 March, whose week began
        // on Monday 3 March.
        QTest::newRow("UTC-5") << QByteArray("EST5") << "2014-03-09T00:00:00Z" << "2014-03-03T00:00:00Z";
    }
    void periodsFollowTheLocalZone()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, day);
        QFETCH(QString, week);
        // Must stand before the first periodStart() and stay alive through addLearnResults(),
        // since both work out the keys from the current zone.
        TimeZone local(zone);
        const uint t = utc("2014-03-09T23:30:00Z");
        QCOMPARE(VokMemStat::periodStart(0, t), t);
        // The hour key stays a real UTC instant in both zones: 23:30 becomes 23:00, not the local
        // 07:00 or 18:00. Only the day and week keys differ between the two rows.
        QCOMPARE(VokMemStat::periodStart(1, t), utc("2014-03-09T23:00:00Z"));
        QCOMPARE(VokMemStat::periodStart(2, t), utc(day));
        QCOMPARE(VokMemStat::periodStart(3, t), utc(week));
        QCOMPARE(VokMemStat::periodStart(4, t), utc("2014-03-01T00:00:00Z"));
        // Periods run from 0 to 4; a number past them gives an empty table name.
        QVERIFY(VokMemStat::tableName(5, false).isEmpty());
        QCOMPARE(VokMemStat::tableName(3, true), QString("weeklykbasememstats"));

        // A page learned there lands in the rows of those local periods.
        DataFixture fixture;
        VokMemStat::instance()->addLearnResults({entry(1, 0, 3, 40, t)}, Uid);
        QCOMPARE(value(fixture, "select new from dailymemstats where ts0 = ?", {utc(day)}), 1);
        QCOMPARE(value(fixture, "select time from weeklykbasememstats where ts0 = ? and kbiid = 1", {utc(week)}), 40);
        QCOMPARE(value(fixture, "select count(*) from dailymemstats"), 1);
    }

    void pageCounts_data()
    {
        QTest::addColumn<int>("oldLevel");
        QTest::addColumn<int>("newLevel");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("time");
        QTest::addColumn<int>("newItems");
        QTest::addColumn<int>("reviews");
        QTest::addColumn<int>("finished");
        QTest::newRow("new item to level 3 counts as new only") << 0 << 3 << 20 << 20 << 1 << 0 << 0;
        QTest::newRow("new item straight to finished") << 0 << 10 << 20 << 20 << 1 << 0 << 1;
        // The level stays at 0, so neither a new item nor a review is counted, but the 20 seconds
        // still go into time and score.
        QTest::newRow("new item left at 0 counts nothing") << 0 << 0 << 20 << 20 << 0 << 0 << 0;
        QTest::newRow("review 9 to 10 counts review and finished") << 9 << 10 << 5 << 5 << 0 << 1 << 1;
        // An item counts as finished only when it crosses into level 10: 9 to 10 does, while 10 to
        // 11 was there already.
        QTest::newRow("review 10 to 11 counts review only") << 10 << 11 << 5 << 5 << 0 << 1 << 0;
        // The whole answer is not dropped: 700 seconds are stored as 30, and the review still
        // counts. The next row shows that 600 is still taken as it is.
        QTest::newRow("700 seconds count as a forgotten timer") << 3 << 4 << 700 << 30 << 0 << 1 << 0;
        QTest::newRow("600 seconds count") << 3 << 4 << 600 << 600 << 0 << 1 << 0;
    }
    void pageCounts()
    {
        QFETCH(int, oldLevel);
        QFETCH(int, newLevel);
        QFETCH(int, seconds);
        QFETCH(int, time);
        QFETCH(int, newItems);
        QFETCH(int, reviews);
        QFETCH(int, finished);
        DataFixture fixture;
        // A kbase without its own level table: level 10 begins "finished".
        fixture.addKbase(2, 1, 1);
        const uint t = utc("2020-05-05T10:00:00Z");
        VokMemStat::instance()->addLearnResults({entry(2, oldLevel, newLevel, seconds, t)}, Uid);
        const QString sql = "select %1 from allkbasememstats where kbiid = 2";
        QCOMPARE(value(fixture, sql.arg("time")), time);
        QCOMPARE(value(fixture, sql.arg("new")), newItems);
        QCOMPARE(value(fixture, sql.arg("rvw")), reviews);
        QCOMPARE(value(fixture, sql.arg("fin")), finished);
        // For example, a new item straight to finished in 20 seconds scores 20 + 10 + 20 = 50, and
        // the capped 700 second review scores 30 + 5 = 35.
        QCOMPARE(value(fixture, sql.arg("score")), time + newItems * 10 + reviews * 5 + finished * 20);
        // Every local addition is also an offset not yet uploaded.
        QCOMPARE(value(fixture, sql.arg("offset_time")), time);
        QCOMPARE(value(fixture, sql.arg("sync")), 0);
    }

    void twoKbasesInOneHour()
    {
        DataFixture fixture;
        fixture.addKbase(2, 1, 1);
        const uint t = utc("2020-05-05T10:10:00Z");
        VokMemStat* stats = VokMemStat::instance();
        // The answers fall at 10:10, 10:11 and 10:12, all in one hour. Kbase 1 gets 10 + 5 = 15
        // seconds and kbase 2 gets 30, together 45. Two entries start at level 0 and count as new;
        // the third, 2 to 3, is a review.
        stats->addLearnResults({entry(1, 0, 2, 10, t), entry(2, 0, 2, 30, t + 60), entry(1, 2, 3, 5, t + 120)}, Uid);
        QCOMPARE(value(fixture, "select count(*) from hourlymemstats"), 1);
        QCOMPARE(value(fixture, "select time from hourlymemstats"), 45);
        QCOMPARE(value(fixture, "select new from hourlymemstats"), 2);
        QCOMPARE(value(fixture, "select time from hourlykbasememstats where kbiid = 1"), 15);
        QCOMPARE(value(fixture, "select time from hourlykbasememstats where kbiid = 2"), 30);
        // The overall row took one addition per kbase, its offsets alike.
        QCOMPARE(value(fixture, "select offset_time from hourlymemstats"), 45);
        QCOMPARE(value(fixture, "select count(*) from allmemstats"), 1);
    }

    void firstLearningOfAKbaseListsItWithoutAReload()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        fixture.addKbase(2, 1, 1);
        VokMemStat* stats = VokMemStat::instance();
        // Asking before anything is learned makes the later check meaningful: the same instance
        // has already answered with an empty list and must now include kbase 2. It also shows that
        // nothing carried over from the fixtures of earlier tests.
        QVERIFY(stats->kbaseIds(Uid).isEmpty());
        stats->addLearnResults({entry(2, 0, 1, 10, 1700000000)}, Uid);
        QCOMPARE(stats->kbaseIds(Uid), QVector<int>{2});
        // The total row is one row; a later page updates it and its ts.
        clock.advanceSecs(100000);
        // The advanced clock and answeredAt are both 1700100000, which the ts check below relies
        // on; change them together. The step of 100000 seconds is longer than a day, so the two
        // pages fall on different days in any zone.
        stats->addLearnResults({entry(2, 1, 2, 10, 1700100000)}, Uid);
        QCOMPARE(value(fixture, "select count(*) from allkbasememstats"), 1);
        QCOMPARE(value(fixture, "select ts from allmemstats"), 1700100000);
        QCOMPARE(stats->totalTime(Uid), 20u);
        QCOMPARE(stats->kbaseStat(Uid, 2, 1700100000, 2).rvw, 1);
    }

    // The server's row takes the place of a row sent as it is, in place;
    // a row added to since keeps those additions unsynced; a row the reply
    // does not answer is left as it was, unsynced, never deleted.
    void serverRowsAgainstTheUpload_data()
    {
        QTest::addColumn<bool>("echoed");
        QTest::addColumn<int>("addedSince");
        QTest::addColumn<int>("time");
        QTest::addColumn<int>("offsetTime");
        QTest::addColumn<int>("sync");
        QTest::newRow("sent, answered") << true << 0 << 99 << 0 << 1;
        // The offset has grown to 15 since 10 was sent, so 5 remains to upload. It is added to the
        // server's 99, giving 104, and sync stays 0.
        QTest::newRow("sent, answered, added to since") << true << 5 << 104 << 5 << 0;
        QTest::newRow("sent, not answered") << false << 0 << 10 << 10 << 0;
        QTest::newRow("sent, not answered, added to since") << false << 5 << 15 << 15 << 0;
    }
    void serverRowsAgainstTheUpload()
    {
        QFETCH(bool, echoed);
        QFETCH(int, addedSince);
        QFETCH(int, time);
        QFETCH(int, offsetTime);
        QFETCH(int, sync);
        DataFixture fixture;
        const uint t = utc("2020-05-05T10:00:00Z");
        VokMemStat* stats = VokMemStat::instance();
        stats->addLearnResults({entry(1, 0, 2, 10, t)}, Uid);
        const QByteArray upload = stats->dirtyRows(Uid, 2, true);
        QVERIFY(upload.contains("\"offset_time\":10"));
        // The sent offsets are read from the upload itself, before anything is added, so that
        // update() can tell what the server has heard from what came later.
        const VokMemStat::UploadedOffsets sent = VokMemStat::uploadedOffsets(upload, true);
        if (addedSince > 0)
            stats->addLearnResults({entry(1, 0, 2, addedSince, t + 60)}, Uid);
        // A part with only its header changes nothing.
        QCOMPARE(stats->update(2, true, "_id,uid,ts0,time", false, &sent), 0);
        QCOMPARE(value(fixture, "select count(*) from dailykbasememstats where sync = 0"), 1);
        const uint day = VokMemStat::periodStart(2, t);
        // Another day's row, or the day of the upload.
        const QString text = QStringLiteral("_id,uid,ts0,time,new,kbiid\n5c0000000000000000000d01,%1,%2,99,4,1\n")
                                 .arg(Uid)
                                 .arg(echoed ? day : day - 86400);
        QCOMPARE(stats->update(2, true, text, false, &sent), 0);
        QCOMPARE(value(fixture, "select count(*) from dailykbasememstats"), echoed ? 1 : 2);
        QCOMPARE(value(fixture, "select time from dailykbasememstats where ts0 = ?", {day}), time);
        QCOMPARE(value(fixture, "select offset_time from dailykbasememstats where ts0 = ?", {day}), offsetTime);
        QCOMPARE(value(fixture, "select sync from dailykbasememstats where ts0 = ?", {day}), sync);
        QCOMPARE(stats->dirtyRows(Uid, 2, true).isEmpty(), sync == 1);
    }

    void temperature_data()
    {
        QTest::addColumn<int>("today");
        QTest::addColumn<double>("temperature");
        QTest::addColumn<int>("average");
        QTest::newRow("no learning at all") << 0 << 35.0 << 0;
        // The average spreads the time over seven days: 14400 / 7 is about 2057.
        QTest::newRow("four hours today") << 14400 << 39.0 << 2057;
    }
    void temperature()
    {
        QFETCH(int, today);
        QFETCH(double, temperature);
        QFETCH(int, average);
        DataFixture fixture;
        const uint now = utc("2020-05-05T10:00:00Z");
        FakeClock clock(QDateTime::fromSecsSinceEpoch(now, Qt::UTC));
        // With 0 no row is written, so the first case reads statistics that have no learning at
        // all.
        if (today > 0)
            VokMemStat::instance()->updateStatRecord(Uid, 2, VokMemStat::periodStart(2, now), 0,
                                                     VokStatValues{today, 0, 0, 0, 0});
        // Starts at a value that neither case expects, so an expected 0 proves that readValues()
        // wrote it.
        int averageSeconds = -1;
        QCOMPARE(VokMemStat::instance()->readValues(Uid, &averageSeconds), temperature);
        QCOMPARE(averageSeconds, average);
    }

    void chartSeriesFillEmptyPeriods()
    {
        DataFixture fixture;
        const uint now = utc("2020-05-05T10:00:00Z");
        FakeClock clock(QDateTime::fromSecsSinceEpoch(now, Qt::UTC));
        VokMemStat::instance()->addLearnResults({entry(1, 0, 2, 50, now)}, Uid);
        QVector<double> newItems, reviews, finished, times;
        const uint first =
            VokMemStat::instance()->monthStats(Uid, 1, 7, 1, newItems, reviews, finished, times);
        // Seven daily values end with today, so the first is six days back. The series runs oldest
        // first, with 0 for days without a row.
        QCOMPARE(first, VokMemStat::periodStart(2, now) - 6 * 86400);
        QCOMPARE(times, (QVector<double>{0, 0, 0, 0, 0, 0, 50}));
        QCOMPARE(newItems.last(), 1.0);
        // Emptied before reuse so that the seven earlier values cannot affect the size check on
        // the next series.
        times.clear();
        newItems.clear();
        reviews.clear();
        finished.clear();
        VokMemStat::instance()->monthStats(Uid, 1, 12, 4, newItems, reviews, finished, times);
        QCOMPARE(times.size(), 12);
        QCOMPARE(times.last(), 50.0);
    }
};

// The .moc include after this must stay: the Q_OBJECT class is defined in a .cpp, so its generated
// code has to be compiled here.
VOK_TEST_MAIN_CORE(TestVokMemStat)
#include "tst_vokmemstat.moc"
