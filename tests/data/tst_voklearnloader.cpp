#include <QSignalSpy>
#include <QtTest>

#include "fakeclock.h"
#include "fixturedata.h"
#include "vokbooks.h"
#include "vokkrecords.h"
#include "voklearnloader.h"
#include "voklistcursor.h"
#include "vokmem.h"
#include "voksingleton.h"
#include "voktest.h"

using VokTest::DataFixture;
using VokTest::FixtureMem;

namespace {
const QString Book = QStringLiteral("5c0000000000000000000b01");
constexpr uint Now = 1700000000;
constexpr int Items = 250;

// A book of 250 items (pack 5, stored count 0); the user learned every
// third item, those of the first fifty due.
void bookWithMems(DataFixture& fixture)
{
    fixture.makePack(5, Book, VokTest::numberedItems(Items));
    fixture.addBook(Book, "loaded", 5);
    for (int i = 1; i <= Items; i += 3) {
        FixtureMem m;
        m.uid = DataFixture::defaultUid();
        m.krid = QStringLiteral("r%1").arg(i);
        m.bkid = Book;
        m.nrt = i <= 50 ? Now - 10 : Now + 1000;
        fixture.addMemRow(m);
    }
}

// The answers to one request for ids, in the order they came.
struct IdAnswers
{
    QVector<QVector<int>> lists;
    QVector<bool> complete;
};

IdAnswers answersTo(QSignalSpy& spy, int request)
{
    IdAnswers answers;
    for (const QList<QVariant>& arguments : qAsConst(spy)) {
        if (arguments.at(0).toInt() != request)
            continue;
        answers.lists << arguments.at(1).value<QVector<int>>();
        answers.complete << arguments.at(2).toBool();
    }
    return answers;
}
} // namespace

// The loader reads away from the GUI thread what the store reads on it:
// the same ids in the same order, the same counts, kept the same way.
class TestVokLearnLoader : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VokSingletons::destroyAll(); }

    // In book order the first page comes first, then each page as it is
    // read, every answer the one before with more behind it, each id read
    // once; in any order the whole list is reviewCount()'s.
    void idsAreTheStoresIds_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("selector");
        QTest::addColumn<bool>("firstPageFirst");
        QTest::newRow("new items in book order") << 0 << -101 << true;
        QTest::newRow("learned items in book order") << 0 << -102 << true;
        QTest::newRow("new items by text") << 1 << -101 << false;
    }
    void idsAreTheStoresIds()
    {
        QFETCH(int, order);
        QFETCH(int, selector);
        QFETCH(bool, firstPageFirst);
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        bookWithMems(fixture);
        QVector<int> expected;
        VokKrecords::instance()->reviewCount(Book, 1, expected, order, selector, false, false);
        QVERIFY(expected.size() > 50);

        VokLearnLoader* loader = VokLearnLoader::instance();
        QSignalSpy spy(loader, &VokLearnLoader::idsRead);
        const int request = loader->requestIds(Book, 1, order, selector, 20);
        QTRY_VERIFY(answersTo(spy, request).complete.contains(true));
        const IdAnswers answers = answersTo(spy, request);
        if (order == 0) {
            // The store gives the rows of order 0 in whatever order its plan
            // walks; the loader reads them in book order (the fixture's ids
            // are in book order).
            std::sort(expected.begin(), expected.end());
        }
        QCOMPARE(answers.lists.last(), expected);
        QCOMPARE(loader->idsReadCount(), qint64(expected.size()));
        if (firstPageFirst) {
            QVERIFY(answers.lists.size() > 2);
            QCOMPARE(answers.lists.first(), expected.mid(0, 20));
            for (int i = 1; i < answers.lists.size(); ++i) {
                QCOMPARE(answers.complete.at(i - 1), false);
                QVERIFY(answers.lists.at(i).size() > answers.lists.at(i - 1).size());
                QCOMPARE(answers.lists.at(i), expected.mid(0, answers.lists.at(i).size()));
            }
        } else {
            QCOMPARE(answers.lists.size(), 1);
        }
    }

    // A kbase's ids are its user's mem ids in the order its list shows
    // them (newest answer first): the first page first, then each page as
    // it is read, each id read once.
    void aKbasesIdsComeInItsListsOrder()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        bookWithMems(fixture);
        QVector<int> expected;
        VokListCursor cursor;
        VokMem::instance()->memIdsPage(DataFixture::defaultUid(), 1, -102, cursor, 1000, expected);
        QVERIFY(expected.size() > 50);
        QVERIFY(expected.first() > expected.last());

        VokLearnLoader* loader = VokLearnLoader::instance();
        QSignalSpy spy(loader, &VokLearnLoader::idsRead);
        const int request = loader->requestIds(QString(), 1, 0, -102, 20);
        QTRY_VERIFY(answersTo(spy, request).complete.contains(true));
        const IdAnswers answers = answersTo(spy, request);
        QVERIFY(answers.lists.size() > 2);
        QCOMPARE(answers.lists.first(), expected.mid(0, 20));
        for (const QVector<int>& answer : answers.lists)
            QCOMPARE(answer, expected.mid(0, answer.size()));
        QCOMPARE(answers.lists.last(), expected);
        QCOMPARE(loader->idsReadCount(), qint64(expected.size()));
    }

    // A request makes moot only the older requests of its own asker: two
    // askers each get their whole list.
    void askersDoNotCutEachOthersListsShort()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        bookWithMems(fixture);
        QVector<int> expected;
        VokKrecords::instance()->reviewCount(Book, 1, expected, 0, -101, false, false);
        std::sort(expected.begin(), expected.end());
        VokLearnLoader* loader = VokLearnLoader::instance();
        QSignalSpy spy(loader, &VokLearnLoader::idsRead);
        int other = 0;
        const int first = loader->requestIds(Book, 1, 0, -101, 10);
        const int second = loader->requestIds(Book, 1, 0, -101, 10, nullptr, &other);
        QTRY_VERIFY(answersTo(spy, first).complete.contains(true));
        QTRY_VERIFY(answersTo(spy, second).complete.contains(true));
        QCOMPARE(answersTo(spy, first).lists.last(), expected);
        QCOMPARE(answersTo(spy, second).lists.last(), expected);
    }

    // A newer request makes an older one moot: every request is answered,
    // and the newest with its whole list.
    void everyRequestIsAnsweredTheNewestInFull()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        bookWithMems(fixture);
        QVector<int> expected;
        VokKrecords::instance()->reviewCount(Book, 1, expected, 0, -101, false, false);
        VokLearnLoader* loader = VokLearnLoader::instance();
        QSignalSpy spy(loader, &VokLearnLoader::idsRead);
        QVector<int> requests;
        for (int i = 0; i < 4; ++i)
            requests << loader->requestIds(Book, 1, 0, -101, 10);
        for (int request : qAsConst(requests))
            QTRY_VERIFY(answersTo(spy, request).complete.contains(true));
        QCOMPARE(answersTo(spy, requests.last()).lists.last(), expected);
    }

    // The counts come with their values and stay kept for the study options,
    // until a save drops them.
    void learnCountsAreReadAndKept()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        bookWithMems(fixture);
        VokKrecords* krecords = VokKrecords::instance();
        QPair<int, int> kept;
        QVERIFY(!krecords->keptLearnCount(Book, 1, kept));
        VokLearnLoader* loader = VokLearnLoader::instance();
        QSignalSpy spy(loader, &VokLearnLoader::learnCountsRead);
        loader->requestLearnCounts(Book, 1);
        QTRY_COMPARE(spy.count(), 1);
        const QList<QVariant> answer = spy.takeFirst();
        QCOMPARE(answer.at(1).toString(), Book);
        // 84 of the 250 items learned, 17 of them due.
        QCOMPARE(answer.at(3).toInt(), Items - 84);
        QCOMPARE(answer.at(4).toInt(), 17);
        QVERIFY(krecords->keptLearnCount(Book, 1, kept));
        QCOMPARE(kept, qMakePair(Items - 84, 17));
        krecords->invalidateCounts(Book);
        QVERIFY(!krecords->keptLearnCount(Book, 1, kept));
    }

    // A book whose catalogue row stores no count is counted once and the
    // count kept for the book; a count stored in the catalogue is used.
    void itemCountIsReadAndKept()
    {
        DataFixture fixture;
        bookWithMems(fixture);
        VokBooks* books = VokBooks::instance();
        const VokBook book = books->bookById(Book);
        int count = -1;
        QVERIFY(!books->keptCountedItems(book, false, count));
        VokLearnLoader* loader = VokLearnLoader::instance();
        QSignalSpy spy(loader, &VokLearnLoader::itemCountRead);
        loader->requestItemCount(Book);
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.first().at(1).toInt(), Items);
        QVERIFY(books->keptCountedItems(book, false, count));
        QCOMPARE(count, Items);
        // Kept: an item added to the pack later is not counted again until
        // the catalogue is read anew.
        fixture.exec(fixture.packsDir() + "/pack_5.rdb",
                     "insert into krecords (id, _id, ref_id, bkid, question, ord) values (999, 'x', 'rx', ?, 'x', 999)",
                     {Book});
        QCOMPARE(book.itemCount(false), Items);
    }

    // A wait for an answer made after the program was told to quit (a page
    // that starts a study as the window closes) ends at once: no event loop
    // can run then, and asking again and again until the time is up only
    // kept a core busy.
    void aWaitEndsAtOnceWhenTheProgramQuits()
    {
        int looks = 0;
        bool answered = true;
        QTimer::singleShot(0, [&] {
            QCoreApplication::quit();
            answered = VokLearnLoader::waitFor(
                [&looks] {
                    ++looks;
                    return false;
                },
                3000);
        });
        QCoreApplication::exec();
        QVERIFY(!answered);
        // One look before the loop that could not run, one after it.
        QVERIFY2(looks <= 2, qPrintable(QStringLiteral("%1 looks").arg(looks)));
    }
};

VOK_TEST_MAIN_CORE(TestVokLearnLoader)
#include "tst_voklearnloader.moc"
