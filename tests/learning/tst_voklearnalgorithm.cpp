/*
 * Plays scripted answers to the learn algorithm on a fake clock and compares the signals it emits,
 * in order, along with the state of its entries. A page starts with setCount and then reset;
 * nextItem makes an item current and answer judges it: 0 forgotten, 1 right, 2 an explicit level,
 * -1 removed. The fixed scripts pin down exact events and delays, while the last test runs random
 * answers against its own small model of the rules.
 */
#include <QRandomGenerator>
#include <QSet>

#include "fakeclock.h"
#include "voklearnalgorithm.h"
#include "voktest.h"

namespace {
// Records the algorithm's signals as short texts, in order.
class Recorder : public QObject
{
public:
    // Attach it before reset, which already emits the first add. The recorder is the context of
    // each connection, so deleting it ends them.
    explicit Recorder(VokLearnAlgorithm* algorithm)
    {
        connect(algorithm, &VokLearnAlgorithm::addItem, this,
                [this](int first, int count) { events << QString("add(%1,%2)").arg(first).arg(count); });
        connect(algorithm, &VokLearnAlgorithm::passed, this, [this](uint item, int result, int failCount) {
            events << QString("passed(%1,%2,%3)").arg(item).arg(result).arg(failCount);
        });
        connect(algorithm, &VokLearnAlgorithm::removeItem, this,
                [this](int item) { events << QString("remove(%1)").arg(item); });
        connect(algorithm, &VokLearnAlgorithm::finishStudy, this, [this] { events << "finish"; });
    }
    // Hands over the events and empties the list, so a check sees only what came since the last
    // take. Calls that drop the result do so to clear earlier events.
    QStringList take()
    {
        const QStringList taken = events;
        events.clear();
        return taken;
    }
    QStringList events;
};
} // namespace

class TestVokLearnAlgorithm : public QObject
{
    Q_OBJECT

    VokLearnAlgorithm* m_algorithm = nullptr;
    Recorder* m_recorder = nullptr;
    FakeClock* m_clock = nullptr;

    void startPage(int count)
    {
        // The count has to be set first, since reset hands out the first group from it.
        m_algorithm->setCount(count);
        m_algorithm->reset();
    }
    // Shows the next item, checks it is the expected one, answers it.
    void showAndAnswer(int expectedItem, int result)
    {
        const int item = m_algorithm->nextItem();
        // On a mismatch this returns from the helper only: the test is marked as failed and no
        // answer is given, but the calling test goes on.
        QCOMPARE(item, expectedItem);
        m_algorithm->answer(result);
    }

private slots:
    void init()
    {
        // The clock is replaced before the algorithm exists, and cleanup deletes in the reverse
        // order, so the algorithm lives on fake time throughout.
        m_clock = new FakeClock;
        m_algorithm = new VokLearnAlgorithm;
        m_recorder = new Recorder(m_algorithm);
    }
    void cleanup()
    {
        delete m_recorder;
        delete m_algorithm;
        delete m_clock;
    }

    void emptyPage()
    {
        // Even an empty page announces its group, as add(0,0). Nothing becomes current, so the
        // answer is ignored and no finish follows.
        startPage(0);
        QCOMPARE(m_recorder->take(), QStringList{"add(0,0)"});
        QCOMPARE(m_algorithm->nextItem(), -1);
        m_algorithm->answer(1);
        QVERIFY(m_recorder->take().isEmpty());
    }

    void largePageStartsWithAGroupOfTwenty()
    {
        startPage(25);
        QCOMPARE(m_recorder->take(), QStringList{"add(0,20)"});
        showAndAnswer(0, 1);
        // Items 0 to 19 form the first group. A pass frees one place, and the next untouched item,
        // 20, fills it after the removal has been reported.
        QCOMPARE(m_recorder->take(), (QStringList{"passed(0,1,0)", "remove(0)", "add(20,1)"}));
        showAndAnswer(1, 1);
        QCOMPARE(m_recorder->take(), (QStringList{"passed(1,1,0)", "remove(1)", "add(21,1)"}));
    }

    void failedItemNeedsThreeRightAnswersAtGrowingDelays()
    {
        startPage(25);
        m_recorder->take();
        showAndAnswer(0, 0);
        // A failure is silent: the item keeps its place in the group and only its entry changes.
        QVERIFY(m_recorder->take().isEmpty());
        QCOMPARE(m_algorithm->entry(0).failCount, 1);

        // A fresh item goes before the failed one while it is not due.
        showAndAnswer(1, 1);
        m_recorder->take();
        // The first delay after a failure is 5 seconds, so 6 make the item due. The next delays
        // are 15 and then 30 seconds.
        m_clock->advanceSecs(6);
        showAndAnswer(0, 1);
        QVERIFY2(m_recorder->take().isEmpty(), "one right answer after a failure is not a pass");
        QCOMPARE(m_algorithm->entry(0).stage, 1);
        QCOMPARE(m_algorithm->entry(0).due, int(m_clock->utcNow().toSecsSinceEpoch() + 15));

        showAndAnswer(2, 1);
        m_recorder->take();
        // 10 of the 15 seconds have passed, so fresh item 3 still goes first; 6 more make 16, and
        // item 0 comes back.
        m_clock->advanceSecs(10);
        showAndAnswer(3, 1);
        m_recorder->take();
        m_clock->advanceSecs(6);
        showAndAnswer(0, 1);
        QCOMPARE(m_algorithm->entry(0).stage, 2);
        QCOMPARE(m_algorithm->entry(0).due, int(m_clock->utcNow().toSecsSinceEpoch() + 30));
        QVERIFY(m_recorder->take().isEmpty());

        showAndAnswer(4, 1);
        m_recorder->take();
        m_clock->advanceSecs(31);
        showAndAnswer(0, 1);
        // The pass reports the one failure. Items 1 to 4 have already brought in 20 to 23, so this
        // one brings in 24, the last of the page.
        QCOMPARE(m_recorder->take(), (QStringList{"passed(0,1,1)", "remove(0)", "add(24,1)"}));
    }

    void secondFailureStartsAgain()
    {
        startPage(25);
        showAndAnswer(0, 0);
        showAndAnswer(1, 1);
        m_clock->advanceSecs(6);
        showAndAnswer(0, 1);
        QCOMPARE(m_algorithm->entry(0).stage, 1);
        showAndAnswer(2, 1);
        // 16 seconds pass the 15-second delay of stage 1. The second failure then returns the item
        // to stage 0 with the 5-second delay, while failCount goes on adding up.
        m_clock->advanceSecs(16);
        showAndAnswer(0, 0);
        QCOMPARE(m_algorithm->entry(0).stage, 0);
        QCOMPARE(m_algorithm->entry(0).failCount, 2);
        QCOMPARE(m_algorithm->entry(0).due, int(m_clock->utcNow().toSecsSinceEpoch() + 5));
    }

    void explicitLevelPassesAFailedItemAtOnce()
    {
        startPage(25);
        showAndAnswer(0, 0);
        showAndAnswer(1, 1);
        m_recorder->take();
        m_clock->advanceSecs(6);
        showAndAnswer(0, 2);
        // Result 2 needs no three right answers. Item 1 took 20 as its replacement, so this pass
        // brings in 21.
        QCOMPARE(m_recorder->take(), (QStringList{"passed(0,2,1)", "remove(0)", "add(21,1)"}));
        QVERIFY(m_algorithm->entry(0).answeredAt > 0);
    }

    void settledPageEndsEarly_data()
    {
        QTest::addColumn<bool>("hold");
        QTest::newRow("ends") << false;
        QTest::newRow("held") << true;
    }
    void settledPageEndsEarly()
    {
        QFETCH(bool, hold);
        startPage(2);
        showAndAnswer(0, 0);
        showAndAnswer(1, 1);
        m_recorder->take();
        // Set before the answer that would settle the page, because that answer decides whether it
        // ends.
        m_algorithm->setHoldFinish(hold);
        // Only the failed item is left: it is shown before it is due, and
        // its first right answer settles the page.
        showAndAnswer(0, 1);
        if (hold) {
            QVERIFY(m_recorder->take().isEmpty());
            QCOMPARE(m_algorithm->entry(0).stage, 1);
        } else {
            // The item is reported with result 0 although the last answer was right: one right
            // answer after a failure ends the page but does not count as a pass. When held, the
            // item just moves on to stage 1.
            QCOMPARE(m_recorder->take(), (QStringList{"passed(0,0,1)", "finish"}));
            QCOMPARE(m_algorithm->entry(0).stage, -1);
            QVERIFY(m_algorithm->activeItems().empty());
        }
    }

    void smallPageRevisesPassedItems()
    {
        startPage(5);
        showAndAnswer(0, 1);
        // With no untouched items left to refill from, the passed item goes to the end of the
        // queue and is handed out again for revision.
        QCOMPARE(m_algorithm->waitingItems(), (std::vector<int>{1, 2, 3, 4, 0}));
        QCOMPARE(m_recorder->take().last(), QStringLiteral("add(0,1)"));
    }

    void removedItemsLeaveThePage()
    {
        startPage(3);
        m_recorder->take();
        showAndAnswer(0, -1);
        // A removal gives no passed signal, and the item is not handed out again as a passed one
        // would be on a small page. The other two passes then end the page without it.
        QCOMPARE(m_recorder->take(), QStringList{"remove(0)"});
        showAndAnswer(1, 1);
        showAndAnswer(2, 1);
        QVERIFY(m_recorder->take().contains("finish"));
        QVERIFY(std::find(m_algorithm->waitingItems().begin(), m_algorithm->waitingItems().end(), 0)
                == m_algorithm->waitingItems().end());
    }

    void invalidResultsAreIgnored_data()
    {
        QTest::addColumn<int>("result");
        // The valid results run from -1 to 2, so 3 and -2 are the nearest values outside, one at
        // each end.
        QTest::newRow("3") << 3;
        QTest::newRow("-2") << -2;
        QTest::newRow("100") << 100;
    }
    void invalidResultsAreIgnored()
    {
        QFETCH(int, result);
        startPage(4);
        m_recorder->take();
        QCOMPARE(m_algorithm->nextItem(), 0);
        m_algorithm->answer(result);
        QVERIFY(m_recorder->take().isEmpty());
        QCOMPARE(m_algorithm->entry(0).failCount, 0);
        QCOMPARE(m_algorithm->entry(0).answeredAt, 0u);
        QVERIFY(m_algorithm->passedItems().empty());
    }

    void answerWithoutCurrentDoesNothing()
    {
        startPage(4);
        m_recorder->take();
        // After reset no item is current until nextItem is called, so both answers have nothing to
        // judge. Indexes past the 4 items are refused with -1 as well.
        m_algorithm->answer(0);
        m_algorithm->answer(1);
        QVERIFY(m_recorder->take().isEmpty());
        m_algorithm->setCurrent(7);
        QCOMPARE(m_algorithm->currentItem(), -1);
        QCOMPARE(m_algorithm->handOut(9), -1);
    }

    // Random answer scripts over many page sizes: whatever the user does, the
    // rules hold and every page ends.
    void randomScriptsKeepTheRules_data()
    {
        QTest::addColumn<int>("size");
        // Sizes 19, 20 and 21 lie around the group of twenty, and 45 needs many refills.
        for (int size : {1, 2, 5, 9, 19, 20, 21, 45})
            QTest::newRow(qPrintable(QString("%1 items").arg(size))) << size;
    }
    void randomScriptsKeepTheRules()
    {
        QFETCH(int, size);
        for (quint32 seed = 1; seed <= 40; ++seed) {
            // The seed depends only on the run and the page size (run 1 with 5 items gives 7924),
            // so a failing script can be repeated.
            QRandomGenerator random(seed * 7919 + quint32(size));
            VokLearnAlgorithm algorithm;
            QSet<int> handedOut;
            QMap<int, int> rightInARow, fails;
            int finishes = 0;
            // Counts items handed out for the first time and not yet passed or removed. The set
            // below keeps an item from being taken off twice.
            int freshOutstanding = 0;
            QSet<int> settled;
            connect(&algorithm, &VokLearnAlgorithm::addItem, this, [&](int first, int count) {
                for (int i = first; i < first + count; ++i) {
                    // An item handed out again for revision is already known and must not count as
                    // fresh.
                    if (!handedOut.contains(i))
                        ++freshOutstanding;
                    handedOut.insert(i);
                }
                QVERIFY2(freshOutstanding <= 20, "the working group never passes twenty new items");
            });
            connect(&algorithm, &VokLearnAlgorithm::passed, this, [&](uint item, int result, int failCount) {
                const int i = int(item);
                QCOMPARE(failCount, fails.value(i));
                // Only result 1 is held to three right answers: 2 passes at once, and 0 is how a
                // failed item is reported when the page ends early.
                if (result == 1 && failCount > 0)
                    QVERIFY2(rightInARow.value(i) >= 3, "a failed item passes after three right answers");
                // An item can pass, come back for revision and then pass again or be removed, so
                // only its first settling lowers the count.
                if (!settled.contains(i)) {
                    settled.insert(i);
                    --freshOutstanding;
                }
            });
            connect(&algorithm, &VokLearnAlgorithm::removeItem, this, [&](int item) {
                if (!settled.contains(item)) {
                    settled.insert(item);
                    --freshOutstanding;
                }
            });
            connect(&algorithm, &VokLearnAlgorithm::finishStudy, this, [&] { ++finishes; });

            algorithm.setCount(size);
            algorithm.reset();
            int steps = 0;
            // The limit turns a page that does not end into a failed check on finishes instead of
            // an endless loop.
            while (finishes == 0 && steps++ < 5000) {
                const int item = algorithm.nextItem();
                QVERIFY2(item >= 0, "a page that has not finished always has an item to show");
                QVERIFY2(handedOut.contains(item), "only handed-out items are shown");
                const int roll = int(random.bounded(100));
                // Of 100 rolls, 25 forget, 68 are right, 4 set a level and 3 remove the item.
                const int result = roll < 25 ? 0 : roll < 93 ? 1 : roll < 97 ? 2 : -1;
                // The model is updated before answer, because the passed signal arrives during
                // that call and is compared with these numbers.
                if (result == 0) {
                    fails[item] += 1;
                    rightInARow[item] = 0;
                } else if (result > 0) {
                    rightInARow[item] += 1;
                }
                algorithm.answer(result);
                // Steps of 0 to 39 seconds fall on both sides of the 5, 15 and 30 second delays.
                m_clock->advanceSecs(random.bounded(40));
            }
            QCOMPARE(finishes, 1);
            // Passed and removed items together have to make up the page, so no item is lost or
            // counted in both lists.
            const int done = int(algorithm.passedItems().size() + algorithm.removedItems().size());
            QCOMPARE(done, size);
        }
    }
};

VOK_TEST_MAIN_CORE(TestVokLearnAlgorithm)
#include "tst_voklearnalgorithm.moc"
