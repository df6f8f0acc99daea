/*
 * Runs the shared VokExamController through whole exams on a fresh data fixture and checks what it
 * draws, scores, signals and stores. A test calls start(), which draws the items and makes the
 * first one current. Marks, answers and option texts then go to the current item, which setCurrent
 * or the move calls choose, and score(), results() and saveHistory() work from what was recorded.
 * The controller and the random generator outlive a single test, so a run begins with its own
 * start() and the generator is reseeded afterwards.
 */
#include <algorithm>
#include <memory>

#include <QSignalSpy>

#include "learnfixture.h"
#include "vokexamcontroller.h"
#include "vokexams.h"
#include "vokkbases.h"
#include "vokrandom.h"

using VokTest::DataFixture;

// The exam controller on a book of 30 items: what a run draws by range and
// count, the score's rounding, moves at both ends, jumps, and the one save
// of a run.
class TestExamController : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    const QString m_book = QStringLiteral("5b00000000000000000000e1");
    static constexpr int Items = 30;

    VokExamController* controller() { return VokExamController::instance(); }
    // Counts the rows of all books and runs; this gives exact numbers because the fixture is new
    // for every test.
    int examRows()
    {
        return m_fixture->scalar(m_fixture->userFile(), QStringLiteral("select count(*) from exams")).toInt();
    }
    // Marks the first right items right and the rest wrong.
    void answer(int right)
    {
        // Marks apply to the current item, so the loop has to move first. For index 0 setCurrent
        // returns false right after a start, since that item is already current, and the result is
        // ignored for that reason. The loop leaves the last item current.
        for (int i = 0; i < controller()->count(); ++i) {
            controller()->setCurrent(i);
            if (i < right)
                controller()->markRight();
            else
                controller()->markWrong();
        }
    }

private slots:
    // Qt Test calls this before every test function and every data row, so a row never sees the
    // mems or exam rows of the one before.
    void init()
    {
        m_fixture.reset(new DataFixture);
        m_fixture->addKbase(1, 0, 0);
        VokTest::makeLearnBook(*m_fixture, m_book, Items);
    }

    void cleanup()
    {
        // rightOptionsFollowTheSeed fixes the seed of the shared generator; without this the tests
        // after it would go on drawing from that fixed sequence.
        VokRandom::reseed();
        m_fixture.reset();
    }

    void scoreRoundsHalfUpAndAllRightIsExactly100_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("score");
        // 2 of 3 is 66.67 and gives 67; in the next row 3 of 7 is 42.86 and gives 43.
        QTest::newRow("3 items, 2 right") << 3 << 2 << 67;
        QTest::newRow("7 items, 3 right") << 7 << 3 << 43;
        // 1 of 8 is exactly 12.5, the case that tells rounding half up from truncation, which
        // would give 12.
        QTest::newRow("8 items, 1 right: a half rounds up") << 8 << 1 << 13;
        QTest::newRow("none right") << 7 << 0 << 0;
        // 100/3 and 100/7 in single precision times the count fall short of 100.
        QTest::newRow("3 of 3") << 3 << 3 << 100;
        QTest::newRow("7 of 7") << 7 << 7 << 100;
        QTest::newRow("30 of 30") << 30 << 30 << 100;
    }
    void scoreRoundsHalfUpAndAllRightIsExactly100()
    {
        QFETCH(int, items);
        QFETCH(int, right);
        QFETCH(int, score);
        // Range -1 draws without regard to levels, so the new items of the book are enough to fill
        // the count.
        controller()->start(m_book, 1, -1, items, 0);
        QCOMPARE(controller()->count(), items);
        answer(right);
        QCOMPARE(controller()->rightCount(), right);
        QCOMPARE(controller()->wrongCount(), items - right);
        QVERIFY(controller()->isAllAnswered());
        QCOMPARE(controller()->score(), score);
    }

    // A range selects by the user's levels; a count above what matches gives
    // what matches.
    void drawsByRangeAtMostTheCount_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("drawn");
        // Levels: items 1-10 new (no mem), 11-20 at level 3, 21-25 at 12, 26-30 at 15.
        QTest::newRow("all, 50 asked of 30") << -1 << 50 << 30;
        QTest::newRow("all, 25 asked") << -1 << 25 << 25;
        // Range 1 takes the items that have a mem, 11 to 30, which makes 20. Range 0 takes levels
        // 12 and 15, items 21 to 30, which makes 10, and leaves out level 3.
        QTest::newRow("learned") << 1 << 50 << 20;
        QTest::newRow("finished and known") << 0 << 50 << 10;
        QTest::newRow("finished, 4 asked") << 0 << 4 << 4;
    }
    void drawsByRangeAtMostTheCount()
    {
        QFETCH(int, range);
        QFETCH(int, asked);
        QFETCH(int, drawn);
        for (int i = 11; i <= Items; ++i)
            m_fixture->addMem(DataFixture::defaultUid(), VokTest::learnRefId(i), i <= 20 ? 3 : (i <= 25 ? 12 : 15),
                              m_book);
        // The mems must be in place before start(), because the draw happens there.
        controller()->start(m_book, 1, range, asked, 0);
        QCOMPARE(controller()->count(), drawn);
        QCOMPARE(controller()->results(), QVector<int>(drawn, VokExamController::Unanswered));
        QStringList seen;
        for (int i = 0; i < drawn; ++i) {
            const VokKrecord item = controller()->itemAt(i);
            QVERIFY2(!seen.contains(item.ref_id), "no item is asked twice");
            seen << item.ref_id;
            // The last four digits of the reference id are the item's number in the book, which
            // tells its level group without asking the database again.
            const int n = item.ref_id.right(4).toInt();
            if (range == 1)
                QVERIFY2(n > 10, qPrintable(item.question));
            if (range == 0)
                QVERIFY2(n > 20, qPrintable(item.question));
        }
    }

    void emptyDrawLeavesNothingToScore()
    {
        // No mems were added, so range 1 matches nothing. The score must then be 0 instead of a
        // division by the zero count, and the answer and right option read -1 because no item is
        // current.
        controller()->start(m_book, 1, 1, 25, 0);
        QCOMPARE(controller()->count(), 0);
        QCOMPARE(controller()->score(), 0);
        QVERIFY(!controller()->setCurrent(0));
        QCOMPARE(controller()->userAnswer(), -1);
        QCOMPARE(controller()->rightOption(), -1);
    }

    void eachEndSignalsOncePerMoveAndStays()
    {
        controller()->start(m_book, 1, -1, 3, 0);
        QSignalSpy first(controller(), &VokExamController::firstExam);
        QSignalSpy last(controller(), &VokExamController::lastExam);
        QVERIFY(!controller()->movePrevious());
        QCOMPARE(first.count(), 1);
        QCOMPARE(controller()->currentIndex(), 0);
        QVERIFY(controller()->moveNext());
        QVERIFY(controller()->moveNext());
        // Arriving at the last item is silent; only a move that would pass it signals, and two
        // such moves give two signals while the index stays 2.
        QCOMPARE(last.count(), 0);
        QVERIFY(!controller()->moveNext());
        QVERIFY(!controller()->moveNext());
        QCOMPARE(last.count(), 2);
        QCOMPARE(controller()->currentIndex(), 2);
        QCOMPARE(first.count(), 1);
    }

    void setCurrentTakesOnlyAnotherItem_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<int>("after");
        // The run has 5 items and stands on index 1, so valid targets are 0 to 4 except 1. Index 5
        // equals the count and is one past the end.
        QTest::newRow("negative") << -1 << false << 1;
        QTest::newRow("the current one") << 1 << false << 1;
        QTest::newRow("the count") << 5 << false << 1;
        QTest::newRow("another") << 4 << true << 4;
    }
    void setCurrentTakesOnlyAnotherItem()
    {
        QFETCH(int, index);
        QFETCH(bool, moved);
        QFETCH(int, after);
        controller()->start(m_book, 1, -1, 5, 0);
        QVERIFY(controller()->setCurrent(1));
        QCOMPARE(controller()->setCurrent(index), moved);
        QCOMPARE(controller()->currentIndex(), after);
    }

    // Each item keeps its answer, its right option and its option texts
    // wherever the user goes.
    void answersStayWithTheirItems()
    {
        controller()->start(m_book, 1, -1, 4, 0);
        QVERIFY(controller()->optionTexts().isEmpty());
        controller()->setUserAnswer(2);
        controller()->setOptionTexts({"a", "b", "c", "d"});
        controller()->markWrong();
        const int option0 = controller()->rightOption();
        controller()->setCurrent(3);
        QCOMPARE(controller()->userAnswer(), -1);
        QVERIFY(controller()->optionTexts().isEmpty());
        // Item 3 gets an answer but no mark. Its result stays 0 below, as only markRight or
        // markWrong settles an item, so the run isn't all answered.
        controller()->setUserAnswer(VokExamController::JudgedWrong);
        controller()->setCurrent(0);
        QCOMPARE(controller()->userAnswer(), 2);
        QCOMPARE(controller()->rightOption(), option0);
        QCOMPARE(controller()->optionTexts(), (QStringList{"a", "b", "c", "d"}));
        QCOMPARE(controller()->results(), (QVector<int>{2, 0, 0, 0}));
        QVERIFY(!controller()->isAllAnswered());
    }

    // The right options come from the seeded generator: a seed repeats
    // them, and they spread over all four places.
    void rightOptionsFollowTheSeed()
    {
        const auto draw = [this] {
            // The seed is set before start() so that both the item draw and the right options come
            // from the same point of the sequence.
            VokRandom::setSeed(7);
            controller()->start(m_book, 1, -1, Items, 0);
            QVector<int> options;
            for (int i = 0; i < controller()->count(); ++i) {
                controller()->setCurrent(i);
                options << controller()->rightOption();
            }
            return options;
        };
        const QVector<int> first = draw();
        QCOMPARE(draw(), first);
        // The seed is fixed, so whether all four places turn up does not change from one run of
        // the test to the next.
        for (int place = 0; place < 4; ++place)
            QVERIFY2(first.contains(place), "every place is drawn in 30 items");
        QVERIFY(std::all_of(first.cbegin(), first.cend(), [](int o) { return o >= 0 && o < 4; }));
    }

    // One row per run, with the score and sync 0 for the next upload; the
    // kbase of a run started with 0 is the book's.
    void savesOneRowPerRun()
    {
        controller()->start(m_book, 0, -1, 8, 0);
        answer(1);
        // The first save succeeds and the second is refused, which keeps a run from leaving two
        // rows.
        QVERIFY(controller()->saveHistory(95));
        QVERIFY(!controller()->saveHistory(95));
        QCOMPARE(examRows(), 1);
        const QString file = m_fixture->userFile();
        // Reads a column of the first row returned, so it is meant for the time when the table
        // holds a single row, before the second run is saved.
        const auto value = [&](const char* column) {
            return m_fixture->scalar(file, QStringLiteral("select %1 from exams").arg(QLatin1String(column)));
        };
        // 1 right of 8 is 12.5, stored already rounded as 13.
        QCOMPARE(value("score").toInt(), 13);
        QCOMPARE(value("count").toInt(), 8);
        QCOMPARE(value("elapsed").toInt(), 95);
        QCOMPARE(value("kbiid").toInt(), 1);
        QCOMPARE(value("bkid").toString(), m_book);
        QCOMPARE(value("sync").toInt(), 0);
        QCOMPARE(value("uid").toString(), DataFixture::defaultUid());

        // A new run may be saved again.
        controller()->start(m_book, 1, -1, 3, 0);
        answer(3);
        QVERIFY(controller()->saveHistory(10));
        QCOMPARE(examRows(), 2);
        QCOMPARE(VokExams::instance()->histories(m_book, 10).size(), 2);
    }

    void failedSaveReportsFailure()
    {
        controller()->start(m_book, 1, -1, 3, 0);
        answer(2);
        // With the table gone the insert must fail. The run has to stay marked as unsaved, or a
        // later attempt would be refused as a repeat.
        QVERIFY(m_fixture->exec(m_fixture->userFile(), QStringLiteral("drop table exams")));
        QVERIFY(!controller()->saveHistory(10));
        QVERIFY(!controller()->isHistorySaved());
    }
};

// The Q_OBJECT class is defined in a source file, so the moc output is included after it; without
// that include the test's meta-object would be missing.
VOK_TEST_MAIN(TestExamController)
#include "tst_examcontroller.moc"
