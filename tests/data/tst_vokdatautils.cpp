/*
 * Checks how object ids are built and read back, how text is escaped for fields and SQL, and that
 * server time is the clock plus a stored offset. Tests that compare exact times put a FakeClock in
 * place, and cleanup sets the offset back to zero so that it cannot leak into the next test. The
 * id counter carries on from one id to the next, so the wrap test sets it first.
 */
#include <QSet>
#include <QThread>

#include <ctime>
#include <mutex>

#include "apppref.h"
#include "fakeclock.h"
#include "vokdatautils.h"
#include "voktest.h"

class TestVokDataUtils : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_program.reset(new VokTest::ProgramDir);
    }
    void cleanup()
    {
        AppPref::instance()->setTimeOffset(0);
    }
    void cleanupTestCase()
    {
        // The preferences go while the program directory still exists; the directory is removed
        // after them.
        AppPref::destroyInstance();
        m_program.reset();
    }

    void idCarriesServerTimeBigEndian()
    {
        FakeClock clock(QDateTime::fromSecsSinceEpoch(0x5f5e1000, Qt::UTC));
        AppPref::instance()->setTimeOffset(30);
        const QString id = vokutils::newObjectId();
        QCOMPARE(id.size(), 24);
        QVERIFY(QRegularExpression("^[0-9a-f]{24}$").match(id).hasMatch());
        // The first eight hex digits are the seconds, highest byte first: 0x5f5e1000 + 30 gives
        // "5f5e101e".
        QCOMPARE(id.left(8), QString::number(0x5f5e1000 + 30, 16));
        QCOMPARE(vokutils::objectIdTime(id), uint(0x5f5e1000 + 30));
    }

    void serverTimeAddsTheOffset()
    {
        FakeClock clock;
        AppPref::instance()->setTimeOffset(30);
        QCOMPARE(vokutils::serverNowUtc(), clock.utcNow().addSecs(30));
        // Both forms must name the same instant, whatever zone each is expressed in.
        QCOMPARE(vokutils::serverNow().toSecsSinceEpoch(), vokutils::serverNowUtc().toSecsSinceEpoch());
        QCOMPARE(vokutils::serverNowUtc().timeSpec(), Qt::UTC);
    }

    void sameSecondIdsDifferOnlyInTheCounter()
    {
        FakeClock clock;
        const QString a = vokutils::newObjectId();
        const QString b = vokutils::newObjectId();
        // Of the 24 digits, the first 18 hold the time and a part that stays the same between
        // calls; the last six are the counter.
        QCOMPARE(a.left(18), b.left(18));
        const uint counterA = a.mid(18).toUInt(nullptr, 16);
        const uint counterB = b.mid(18).toUInt(nullptr, 16);
        // The mask allows for a counter that happens to stand at ffffff, where the next value is
        // 0.
        QCOMPARE(counterB, (counterA + 1) & 0xFFFFFF);
    }

    void counterWrapsInThreeBytes()
    {
        FakeClock clock;
        vokutils::setObjectIdCounter(0xFFFFFF);
        const QString last = vokutils::newObjectId();
        const QString wrapped = vokutils::newObjectId();
        QCOMPARE(last.mid(18), QStringLiteral("ffffff"));
        QCOMPARE(wrapped.mid(18), QStringLiteral("000000"));
        // A full 32-bit wrap keeps going too.
        vokutils::setObjectIdCounter(0xFFFFFFFF);
        // This id uses up the counter value just set, so the one after it is the first past the
        // 32-bit wrap.
        vokutils::newObjectId();
        QCOMPARE(vokutils::newObjectId().mid(18), QStringLiteral("000000"));
    }

    void idsAreUniqueAcrossThreads()
    {
        std::mutex lock;
        QSet<QString> ids;
        QList<QThread*> threads;
        for (int t = 0; t < 4; ++t) {
            threads << QThread::create([&] {
                QStringList mine;
                for (int i = 0; i < 20000; ++i)
                    mine << vokutils::newObjectId();
                // Taken only after all of a thread's ids are made, so the lock does not serialize
                // the calls under test.
                std::lock_guard<std::mutex> guard(lock);
                for (const QString& id : mine)
                    ids.insert(id);
            });
            threads.last()->start();
        }
        for (QThread* thread : threads) {
            QVERIFY(thread->wait(30000));
            delete thread;
        }
        // The set drops duplicates, so one repeated id among 4 x 20000 would leave it short.
        QCOMPARE(ids.size(), 80000);
    }

    void idTimeAndDate_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<uint>("time");
        QTest::addColumn<QString>("date");
        // 0x5f6be180 is the first second of 24 September 2020 in UTC; one second less would give
        // 200923.
        QTest::newRow("midnight UTC") << "5f6be180" "0102030405" "000001" << uint(0x5f6be180) << "200924";
        // One character too few, and below one too many: the digits are valid hex, so the length
        // alone makes the time 0 and the date that of the epoch.
        QTest::newRow("23 characters") << QString(23, 'a') << uint(0) << "700101";
        QTest::newRow("25 characters") << QString(25, 'a') << uint(0) << "700101";
    }
    void idTimeAndDate()
    {
        QFETCH(QString, id);
        QFETCH(uint, time);
        QFETCH(QString, date);
        QCOMPARE(vokutils::objectIdTime(id), time);
        QCOMPARE(vokutils::objectIdDate(id), date);
    }

    void idDateIsTakenInUtcInEveryZone()
    {
        const QByteArray saved = qgetenv("TZ");
        // Honolulu is ten hours behind UTC, so a date taken in local time would come out as 200923
        // there.
        for (const char* zone : {"Pacific/Honolulu", "Asia/Tokyo", "UTC"}) {
            qputenv("TZ", zone);
            // Makes the C library read the changed TZ.
            tzset();
            QCOMPARE(vokutils::objectIdDate("5f6be180" "0102030405" "000001"), QStringLiteral("200924"));
        }
        qputenv("TZ", saved);
        tzset();
    }

    void escapes_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("comma and ampersand") << "a,b&c" << "a&dot;b&amp;c";
        QTest::newRow("line feed") << "one\ntwo" << "one&ln;two";
        // Ampersands must be escaped as well: left alone, this text would come back from
        // unescapeField with a comma and a line feed in it.
        QTest::newRow("looks escaped already") << "x&dot;y&ln;" << "x&amp;dot;y&amp;ln;";
        QTest::newRow("plain") << "nothing" << "nothing";
    }
    void escapes()
    {
        QFETCH(QString, plain);
        QFETCH(QString, escaped);
        QByteArray bytes = plain.toUtf8();
        // Changes the bytes in place, while unescapeField returns a new string.
        vokutils::escapeField(bytes);
        QCOMPARE(QString::fromUtf8(bytes), escaped);
        QCOMPARE(vokutils::unescapeField(escaped), plain);
    }

    void sqlEscapeDoublesQuotesOnly()
    {
        // Double quotes and the LIKE wildcards % and _ pass through unchanged.
        QCOMPARE(vokutils::sqlEscape("it's \"x\" %_"), QStringLiteral("it''s \"x\" %_"));
    }

private:
    QScopedPointer<VokTest::ProgramDir> m_program;
};

VOK_TEST_MAIN_CORE(TestVokDataUtils)
#include "tst_vokdatautils.moc"
