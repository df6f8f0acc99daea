/*
 * Drives the shared learning timer by hand: a fake clock supplies the time and the tests call
 * tick, touch and flush themselves, so no real seconds pass. All tests work on one instance, so
 * its state and total must be cleared between them. The tests follow a stretch of study from touch
 * through flush to the idle stop, then check the reset and the text form of a duration.
 */
#include <QSignalSpy>

#include "fakeclock.h"
#include "voklearntimer.h"
#include "voktest.h"

class TestVokLearnTimer : public QObject
{
    Q_OBJECT

    FakeClock* m_clock = nullptr;
    VokLearnTimer* timer() { return VokLearnTimer::instance(); }

private slots:
    void init()
    {
        m_clock = new FakeClock;
        timer()->stop();
        timer()->reset();
    }
    void cleanup()
    {
        // The timer is stopped while its clock still exists; the clock is deleted only afterwards.
        timer()->stop();
        delete m_clock;
    }

    void flushOnAStoppedTimerDoesNothing()
    {
        QSignalSpy changed(timer(), &VokLearnTimer::timeChanged);
        QCOMPARE(timer()->flush(), 0u);
        QCOMPARE(changed.count(), 0);
    }

    void activeUserNeverStops()
    {
        QSignalSpy items(timer(), &VokLearnTimer::itemTime);
        timer()->touch();
        // Each answer takes ten ticks of one second. The touch after each flush keeps the idle
        // span below the limit of 30 seconds, and 5 x 10 gives the total of 50.
        for (int answer = 0; answer < 5; ++answer) {
            for (int s = 0; s < 10; ++s) {
                m_clock->advanceSecs(1);
                timer()->tick();
            }
            QCOMPARE(timer()->flush(), 10u);
            timer()->touch();
        }
        QVERIFY(timer()->isRunning());
        QCOMPARE(items.count(), 0);
        QCOMPARE(timer()->totalSeconds(), 50u);
    }

    void idleUserStopsAfterThirtySeconds()
    {
        QSignalSpy items(timer(), &VokLearnTimer::itemTime);
        QSignalSpy changed(timer(), &VokLearnTimer::timeChanged);
        timer()->touch();
        m_clock->advanceSecs(29);
        timer()->tick();
        QVERIFY(timer()->isRunning());
        QCOMPARE(changed.last().at(0).toUInt(), 29u);
        m_clock->advanceSecs(1);
        timer()->tick();
        QVERIFY(!timer()->isRunning());
        QCOMPARE(items.count(), 1);
        QCOMPARE(items.at(0).at(0).toUInt(), 30u);

        // Time away is not counted; the next activity starts a new stretch.
        m_clock->advanceSecs(300);
        timer()->tick();
        QCOMPARE(timer()->totalSeconds(), 30u);
        timer()->touch();
        m_clock->advanceSecs(4);
        QCOMPARE(timer()->flush(), 4u);
        QCOMPARE(timer()->totalSeconds(), 34u);
    }

    void resetStartsAFreshStudy()
    {
        timer()->touch();
        m_clock->advanceSecs(12);
        timer()->flush();
        timer()->reset();
        QCOMPARE(timer()->totalSeconds(), 0u);
        QVERIFY(!timer()->isRunning());
    }

    // The hours do not wrap at a day: 90000 / 3600 = 25. Each part is padded to two digits, so
    // 3725 = 3600 + 2 x 60 + 5 reads 01:02:05.
    void timeString_data()
    {
        QTest::addColumn<uint>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0u << "00:00:00";
        QTest::newRow("hour minutes seconds") << 3725u << "01:02:05";
        QTest::newRow("beyond a day") << 90000u << "25:00:00";
    }
    void timeString()
    {
        QFETCH(uint, seconds);
        QFETCH(QString, text);
        QCOMPARE(VokLearnTimer::timeString(seconds), text);
    }
};

VOK_TEST_MAIN_CORE(TestVokLearnTimer)
#include "tst_voklearntimer.moc"
