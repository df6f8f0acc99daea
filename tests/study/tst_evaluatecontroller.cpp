#include <memory>

#include <QSignalSpy>

#include "evaluatesupport.h"
#include "vokbooks.h"
#include "vokestvocabbooks.h"
#include "vokevaluatecontroller.h"
#include "vokkrecord.h"
#include "vokrandom.h"
#include "voktest.h"

using VokTest::DataFixture;

// The estimate controller on a kbase with four small graded books that
// claim the sizes of real ones: the shares of a sample, the weight of a
// passed item by its book, the place of book 1's last item, the runs that
// lack books or items, and the one saving of a run.
class TestEvaluateController : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    QStringList m_books;

    VokEvaluateController* controller() { return VokEvaluateController::instance(); }

    void makeBooks(const QVector<int>& items, const QVector<int>& sizes)
    {
        m_books = VokTest::makeEstimateBooks(*m_fixture, items, sizes).ids;
        VokTest::setEstimateRow(*m_fixture, 1, m_books);
    }
    // Steps to the first item of the book; false when the run has none.
    bool moveToBook(const QString& bookId)
    {
        while (controller()->next()) {
            if (controller()->currentItem().bkid == bookId)
                return true;
        }
        return false;
    }
    int bookOf(const VokKrecord& krecord) { return m_books.indexOf(krecord.bkid); }

private slots:
    void init()
    {
        m_fixture.reset(new DataFixture);
        m_fixture->addKbase(1, 0, 0);
    }

    void cleanup()
    {
        VokRandom::reseed();
        m_fixture.reset();
    }

    void quotasSplitTheSample_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QVector<int>>("quotas");
        QTest::newRow("50") << 50 << QVector<int>{5, 15, 20, 10};
        QTest::newRow("100") << 100 << QVector<int>{10, 30, 40, 20};
        QTest::newRow("200") << 200 << QVector<int>{20, 60, 80, 40};
        QTest::newRow("15: book 4 takes what truncation leaves") << 15 << QVector<int>{1, 4, 6, 4};
        QTest::newRow("0") << 0 << QVector<int>{0, 0, 0, 0};
    }
    void quotasSplitTheSample()
    {
        QFETCH(int, n);
        QFETCH(QVector<int>, quotas);
        QCOMPARE(VokEvaluateController::quotasFor(n), quotas);
    }

    // A passed item weighs what its book's size over its share is; the
    // fourth book counts half as much again, in one integer division.
    void passedItemWeighsItsBooksShare_data()
    {
        QTest::addColumn<QVector<int>>("sizes");
        QTest::addColumn<int>("book");
        QTest::addColumn<int>("weight");
        const QVector<int> real{1000, 3000, 8000, 12000};
        QTest::newRow("book 1") << real << 0 << 100;
        QTest::newRow("book 2") << real << 1 << 100;
        QTest::newRow("book 3") << real << 2 << 200;
        QTest::newRow("book 4: 3 x 12000 / (2 x 20)") << real << 3 << 900;
        QTest::newRow("1005 items truncate to 100") << QVector<int>{1005, 3000, 8000, 12000} << 0 << 100;
    }
    void passedItemWeighsItsBooksShare()
    {
        QFETCH(QVector<int>, sizes);
        QFETCH(int, book);
        QFETCH(int, weight);
        makeBooks({12, 12, 12, 12}, sizes);
        controller()->start(1, 100);
        QCOMPARE(controller()->quotas(), (QVector<int>{10, 30, 40, 20}));
        QCOMPARE(controller()->bookSizes(), sizes);
        QVERIFY(moveToBook(m_books.at(book)));
        QCOMPARE(controller()->addToEstimate(), weight);
        // The estimate adds up over passed items.
        QCOMPARE(controller()->addToEstimate(), 2 * weight);
    }

    void firstMatchOfADuplicatedBookDecides()
    {
        makeBooks({12, 12, 12, 12}, {1000, 3000, 8000, 12000});
        // Book 1 is named again in the second place: its items weigh as
        // book 1's (1000 / 10), not as the second place's (1000 / 30).
        VokTest::setEstimateRow(*m_fixture, 1, {m_books.at(0), m_books.at(0), m_books.at(2), m_books.at(3)});
        controller()->start(1, 100);
        QVERIFY(moveToBook(m_books.at(0)));
        QCOMPARE(controller()->addToEstimate(), 100);
    }

    void unknownBookOrEmptyShareWeighsNothing_data()
    {
        QTest::addColumn<int>("book");
        QTest::addColumn<QVector<int>>("quotas");
        QTest::newRow("no book matched") << -1 << QVector<int>{10, 30, 40, 20};
        QTest::newRow("past the four books") << 4 << QVector<int>{10, 30, 40, 20};
        QTest::newRow("a share of 0") << 0 << QVector<int>{0, 4, 6, 4};
    }
    void unknownBookOrEmptyShareWeighsNothing()
    {
        QFETCH(int, book);
        QFETCH(QVector<int>, quotas);
        QCOMPARE(VokEvaluateController::weightOf(book, {1000, 3000, 8000, 12000, 500}, quotas), 0);
    }

    // Whatever the draw, the other books' items are put in before book 1's
    // last item, which closes the run; every book gives its share.
    void bookOnesLastItemStaysLast_data()
    {
        QTest::addColumn<int>("n");
        QTest::newRow("50") << 50;
        QTest::newRow("100, books 2 and 3 short") << 100;
        QTest::newRow("12: a share of 1 for book 1") << 12;
    }
    void bookOnesLastItemStaysLast()
    {
        QFETCH(int, n);
        makeBooks({20, 20, 25, 20}, {1000, 3000, 8000, 12000});
        const QVector<int> quotas = VokEvaluateController::quotasFor(n);
        for (quint32 seed = 1; seed <= 25; ++seed) {
            VokRandom::setSeed(seed);
            controller()->start(1, n);
            QVector<int> perBook(4, 0);
            int lastOfBookOne = -1;
            for (int i = 0; i < controller()->itemCount(); ++i) {
                const int book = bookOf(controller()->itemAt(i));
                QVERIFY(book >= 0);
                ++perBook[book];
                if (book == 0)
                    lastOfBookOne = i;
            }
            for (int b = 0; b < 4; ++b)
                QCOMPARE(perBook.at(b), qMin(quotas.at(b), b == 2 ? 25 : 20));
            QCOMPARE(lastOfBookOne, controller()->itemCount() - 1);
        }
    }

    // Runs that lack books or items draw what there is and end without
    // reaching past a list or dividing by a share of 0. Only a kbase whose
    // four estimate books are all here is offered for a run.
    void incompleteRunsEndSafely_data()
    {
        QTest::addColumn<int>("books");
        QTest::addColumn<QVector<int>>("items");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("drawn");
        QTest::addColumn<bool>("offered");
        QTest::newRow("no estimate row") << 0 << QVector<int>{5, 5, 5, 5} << 50 << 0 << false;
        QTest::newRow("three books named") << 3 << QVector<int>{5, 5, 5, 5} << 50 << 0 << false;
        // -1: the fourth id names a book this computer does not have.
        QTest::newRow("book 4 unknown") << -1 << QVector<int>{5, 5, 5, 5} << 50 << 15 << false;
        QTest::newRow("book 1 empty") << 4 << QVector<int>{0, 6, 6, 6} << 50 << 18 << true;
        QTest::newRow("book 1 short") << 4 << QVector<int>{2, 6, 6, 6} << 50 << 20 << true;
        for (int n = 10; n <= 19; ++n) {
            const QVector<int> q = VokEvaluateController::quotasFor(n);
            QTest::addRow("n = %d", n) << 4 << QVector<int>{9, 9, 9, 9} << n << q[0] + q[1] + q[2] + q[3] << true;
        }
        QTest::newRow("n = 0") << 4 << QVector<int>{5, 5, 5, 5} << 0 << 0 << true;
    }
    void incompleteRunsEndSafely()
    {
        QFETCH(int, books);
        QFETCH(QVector<int>, items);
        QFETCH(int, n);
        QFETCH(int, drawn);
        QFETCH(bool, offered);
        makeBooks(items, {100, 300, 800, 1200});
        if (books == 0)
            m_fixture->exec(m_fixture->coreFile(), QStringLiteral("delete from estvocabbooks"));
        else if (books < 0)
            VokTest::setEstimateRow(*m_fixture, 1, m_books.mid(0, 3) << QStringLiteral("5b00000000000000000000ff"));
        else if (books < 4)
            VokTest::setEstimateRow(*m_fixture, 1, m_books.mid(0, books));
        QCOMPARE(VokEvaluateController::canEstimate(1), offered);
        for (quint32 seed = 1; seed <= 5; ++seed) {
            VokRandom::setSeed(seed);
            controller()->start(1, n);
            QCOMPARE(controller()->itemCount(), drawn);
            QSignalSpy ended(controller(), &VokEvaluateController::allEvaluated);
            int passed = 0;
            while (controller()->next()) {
                QVERIFY(!controller()->currentItem().isEmpty());
                controller()->addToEstimate();
                ++passed;
            }
            QCOMPARE(passed, drawn);
            QCOMPARE(ended.count(), 1);
        }
    }

    void lastItemEndsTheRunOnTheNextStep()
    {
        makeBooks({5, 15, 20, 10}, {100, 300, 800, 1200});
        controller()->start(1, 50);
        QCOMPARE(controller()->currentIndex(), -1);
        QSignalSpy ended(controller(), &VokEvaluateController::allEvaluated);
        for (int i = 0; i < 49; ++i) {
            QVERIFY(controller()->next());
            QVERIFY(!controller()->isLast());
        }
        QVERIFY(controller()->next());
        QVERIFY(controller()->isLast());
        QCOMPARE(ended.count(), 0);
        QVERIFY(!controller()->next());
        QCOMPARE(ended.count(), 1);
        QCOMPARE(controller()->currentIndex(), 49);
        QVERIFY(controller()->isLast());
    }

    void aRunIsSavedOnce()
    {
        makeBooks({5, 15, 20, 10}, {1000, 3000, 8000, 12000});
        controller()->start(1, 50);
        QVERIFY(moveToBook(m_books.at(0)));
        controller()->addToEstimate();
        controller()->setPassedCount(1);
        controller()->setUnpassedCount(3);
        QVERIFY(controller()->saveHistory(75));
        QVERIFY(!controller()->saveHistory(75));
        const QString user = m_fixture->userFile();
        QCOMPARE(m_fixture->scalar(user, QStringLiteral("select count(*) from estvocabs")).toInt(), 1);
        QCOMPARE(m_fixture->scalar(user, QStringLiteral("select kbiid || ' ' || finish || ' ' || quantity || ' ' || "
                                                        "elapsed || ' ' || sync from estvocabs"))
                     .toString(),
                 QStringLiteral("1 1 200 75 0"));
        // A new run may be saved again.
        controller()->start(1, 50);
        QVERIFY(controller()->saveHistory(5));
        QCOMPARE(m_fixture->scalar(user, QStringLiteral("select count(*) from estvocabs")).toInt(), 2);
    }
};

VOK_TEST_MAIN(TestEvaluateController)
#include "tst_evaluatecontroller.moc"
