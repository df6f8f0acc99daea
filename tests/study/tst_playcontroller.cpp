#include <memory>

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>

#include "downloader.h"
#include "learnfixture.h"
#include "mediafixture.h"
#include "speaker.h"
#include "statementhold.h"
#include "vokkrecordmodel.h"
#include "vokkrecordmodelthread.h"
#include "voklearnloader.h"
#include "vokmem.h"
#include "vokplaycontroller.h"
#include "vokquerywatch.h"
#include "vokrandom.h"

using VokTest::DataFixture;
using VokTest::FixtureItem;

namespace {
// A list that reads its first page and no more by itself.
class OnePageModel : public VokKrecordModel
{
public:
    void fetchMore(const QModelIndex& parent) override
    {
        if (m_paged)
            return;
        m_paged = true;
        VokKrecordModel::fetchMore(parent);
    }

private:
    bool m_paged = false;
};

// The text of every statement the GUI thread's open connections run while
// it lives (Qt's names for the placeholders, values put in by the code as
// they are).
class GuiStatements
{
public:
    GuiStatements()
    {
        for (const QString& name : QSqlDatabase::connectionNames()) {
            if (name.contains(QLatin1String("@thread")))
                continue;
            if (sqlite3* handle = VokQueryWatch::handleOf(QSqlDatabase::database(name, false))) {
                sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &GuiStatements::onStatement, this);
                m_handles << handle;
            }
        }
    }
    ~GuiStatements()
    {
        for (sqlite3* handle : qAsConst(m_handles))
            sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    }
    GuiStatements(const GuiStatements&) = delete;
    GuiStatements& operator=(const GuiStatements&) = delete;

    const QStringList& texts() const { return m_texts; }

private:
    static int onStatement(unsigned, void* self, void*, void* text)
    {
        static_cast<GuiStatements*>(self)->m_texts << QString::fromUtf8(static_cast<const char*>(text));
        return 0;
    }
    QVector<sqlite3*> m_handles;
    QStringList m_texts;
};
} // namespace

// The play controller on a book of five words: the play order, keys by
// position when there are no ids, the has-link rule, the user count, the
// sound fetched ahead; and the loader thread that completes a long list
// while the model stays sound.
class TestPlayController : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    const QString m_book = QStringLiteral("5b00000000000000000000f1");
    static constexpr int Items = 5;
    static constexpr int Long = 450;
    QString m_pack;

    VokPlayController* controller() { return VokPlayController::instance(); }
    // The questions of every position, in play order.
    QStringList played()
    {
        QStringList questions;
        for (int i = 0; i < controller()->count(); ++i)
            questions << controller()->krecordAt(i, true).question;
        return questions;
    }

private slots:
    void initTestCase()
    {
        VokKrecord::registerMetaTypes();
        VokTest::workOffline();
    }

    void init()
    {
        m_fixture.reset(new DataFixture);
        m_fixture->addKbase(1, 0, 0);
        m_pack = VokTest::makeLearnBook(*m_fixture, m_book, Items);
        controller()->changePending(1);
    }

    void cleanup()
    {
        VokRandom::reseed();
        m_fixture.reset();
    }

    void orderReversesAndRestores()
    {
        controller()->setItems({1, 2, 3, 4, 5});
        controller()->setSource(VokPlayController::AllItemsMode, m_book, 1, VokPlayController::NoLevel);
        QCOMPARE(played(), QStringList({"word1", "word2", "word3", "word4", "word5"}));
        controller()->setOrder(VokPlayController::ReversedOrder);
        QCOMPARE(played(), QStringList({"word5", "word4", "word3", "word2", "word1"}));
        controller()->setOrder(VokPlayController::RandomOrder);
        QStringList shuffled = played();
        QCOMPARE(shuffled.size(), Items);
        shuffled.sort();
        QCOMPARE(shuffled, QStringList({"word1", "word2", "word3", "word4", "word5"}));
        controller()->setOrder(VokPlayController::SourceOrder);
        QCOMPARE(played(), QStringList({"word1", "word2", "word3", "word4", "word5"}));
        // Source order by position, whatever the play order.
        controller()->setOrder(VokPlayController::ReversedOrder);
        QCOMPARE(controller()->krecordAt(1, false).question, QStringLiteral("word2"));
    }

    void withoutIdsTheKeysArePositions()
    {
        controller()->setTotal(4);
        controller()->setSource(VokPlayController::AllItemsMode, m_book, 1, VokPlayController::NoLevel);
        QCOMPARE(controller()->count(), 4);
        QCOMPARE(controller()->order(), QVector<int>({0, 1, 2, 3}));
        for (int position = 0; position < 4; ++position) {
            QCOMPARE(controller()->keyOf(position, false), position);
            // The row at that offset of the book.
            QCOMPARE(controller()->krecordAt(position, false).question, QStringLiteral("word%1").arg(position + 1));
        }
        // Outside the list: an empty record.
        QVERIFY(controller()->krecordAt(4, false).isEmpty());
        QVERIFY(controller()->krecordAt(-1, false).isEmpty());
    }

    void aSourceWithoutIdsListsTheBooksItems()
    {
        // Study option 0 (new items) at the level selector of new items.
        controller()->setSource(0, m_book, 1, -101);
        QCOMPARE(controller()->count(), Items);
        QCOMPARE(controller()->ids(), QVector<int>({1, 2, 3, 4, 5}));
        QCOMPARE(controller()->krecordAt(2, true).question, QStringLiteral("word3"));
    }

    // A list handed over in part plays from its ids at once; the rest of
    // the list comes behind them while the positions in play keep their
    // items, in every play order. A reversed play starts at the list's end.
    void theRestOfAListComesBehindThePositionsInPlay_data()
    {
        QTest::addColumn<int>("order");
        QTest::newRow("source order") << int(VokPlayController::SourceOrder);
        QTest::newRow("random order") << int(VokPlayController::RandomOrder);
        QTest::newRow("reversed order") << int(VokPlayController::ReversedOrder);
    }
    void theRestOfAListComesBehindThePositionsInPlay()
    {
        QFETCH(int, order);
        const QString big = QStringLiteral("5b00000000000000000000f2");
        VokTest::makeLearnBook(*m_fixture, big, Long, 1, 3);
        QVector<int> all;
        for (int id = 1; id <= Long; ++id)
            all << id;
        controller()->setOrder(order);
        controller()->setItems(all.mid(0, 100), false);
        controller()->setSource(VokPlayController::AllItemsMode, big, 1, -101);
        QVERIFY(controller()->count() >= 100);
        const QVector<int> first = controller()->order();
        QTRY_VERIFY(controller()->idsComplete());
        QCOMPARE(controller()->count(), Long);
        QCOMPARE(controller()->ids(), all);
        const QVector<int> whole = controller()->order();
        QCOMPARE(whole.mid(0, first.size()), first);
        QVector<int> sorted = whole;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, all);
        if (order == VokPlayController::SourceOrder)
            QCOMPARE(whole, all);
        if (order == VokPlayController::ReversedOrder)
            QCOMPARE(whole.first(), Long);
    }

    // A long list in random order is drawn from its front, a slice at a
    // time between events: the positions asked for first are drawn at once,
    // each from the whole list, and the order ends a shuffle of every id.
    // Every item of a book (the detail page opened from the home page) is
    // read in pages that grow from a short first one, each handed over as it
    // comes: an item past the first page is found while the later pages are
    // still held back, and the list ends whole, in book order.
    void anItemIsFoundOnceItsPageIsRead()
    {
        const QString big = QStringLiteral("5b00000000000000000000f2");
        VokTest::makeLearnBook(*m_fixture, big, Long, 1, 3);
        // The pages past the first two wait; the loader's thread opens its
        // connection anew, under the hold's watch.
        VokLearnLoader::destroyInstance();
        VokTest::StatementHold hold("(krecords.ord, krecords.id) >", 1);
        controller()->setItems(QVector<int>(), false);
        controller()->setSource(VokPlayController::AllItemsMode, big, 1, VokMem::EveryItem);
        QCOMPARE(controller()->waitForKey(250), 249);
        QVERIFY(!controller()->idsComplete());
        QCOMPARE(controller()->krecordAt(249, false).question, QStringLiteral("word250"));
        QTRY_COMPARE(hold.held(), 1);
        hold.release();
        QTRY_VERIFY(controller()->idsComplete());
        QVector<int> all;
        for (int id = 1; id <= Long; ++id)
            all << id;
        QCOMPARE(controller()->ids(), all);
    }

    // Play from a list that read the head of a rank's ids takes them over
    // with where the list stopped: the loader reads only the ids past them,
    // each once, in the list's order.
    void aListsIdsAreReadOnceWhenPlayTakesThemOver()
    {
        const QString big = QStringLiteral("5b00000000000000000000f2");
        VokTest::makeLearnBook(*m_fixture, big, Long, 1, 3);
        VokKrecordModel list;
        list.setSource(big, 1, -101, 0);
        const QVector<int> held = list.idsRead();
        QVERIFY(!held.isEmpty() && !list.allIdsRead());
        VokLearnLoader* loader = VokLearnLoader::instance();
        const qint64 before = loader->idsReadCount();
        controller()->setItems(held, list.idCursor());
        controller()->setSource(VokPlayController::AllItemsMode, big, 1, -101);
        QTRY_VERIFY(controller()->idsComplete());
        QVector<int> all;
        for (int id = 1; id <= Long; ++id)
            all << id;
        QCOMPARE(controller()->ids(), all);
        QCOMPARE(loader->idsReadCount() - before, qint64(Long - held.size()));
    }

    // A whole book's detail page steps through the book in its list's order
    // (plain items by ord, ties by id), forward from the rows its list
    // handed over and back from the last item, across the edge of those
    // rows: each step is read past its neighbour's place in book order.
    void aWholeBookIsSteppedInItsListsOrder()
    {
        const QString book = QStringLiteral("5b00000000000000000000f3");
        constexpr int Count = 130;
        QList<FixtureItem> items;
        QVector<QPair<QPair<int, int>, QString>> plain;
        for (int i = 1; i <= Count; ++i) {
            FixtureItem item(QStringLiteral("item%1").arg(i), QStringLiteral("meaning %1").arg(i));
            item.refId = VokTest::learnRefId(i);
            // Ords out of the rows' order, several items sharing one.
            item.ord = (i * 37) % 61 + 1;
            item.decoration = i % 25 == 0 ? 1 : 0;
            items << item;
            if (!item.decoration)
                plain << qMakePair(qMakePair(item.ord, i), item.question);
        }
        m_fixture->makePack(4, book, items);
        m_fixture->addBook(book, QStringLiteral("Ordered"), 4);
        std::sort(plain.begin(), plain.end());
        QStringList expected;
        for (const auto& entry : qAsConst(plain))
            expected << entry.second;

        VokKrecordModel list;
        list.setSource(book, 1, VokKrecordModel::AllItems, 0);
        QCOMPARE(list.rowCount(), int(VokKrecordModel::PageSize));
        auto openFromList = [&] {
            controller()->setItems(QVector<int>(), VokListCursor::ended());
            controller()->setTotal(expected.size());
            controller()->setKrecords(list.rows());
            controller()->setSource(VokPlayController::AllItemsMode, book, 1, VokPlayController::NoLevel);
        };
        GuiStatements statements;
        openFromList();
        QStringList forward;
        for (int i = 0; i < expected.size(); ++i)
            forward << controller()->krecordAt(i, false).question;
        QCOMPARE(forward, expected);

        controller()->changePending(-1);
        controller()->changePending(1);
        openFromList();
        QStringList back;
        for (int i = expected.size() - 1; i >= 0; --i)
            back.prepend(controller()->krecordAt(i, false).question);
        QCOMPARE(back, expected);
        // No step walked the book up to its place.
        const QRegularExpression offset(QStringLiteral("limit [1-9][0-9]*, "),
                                        QRegularExpression::CaseInsensitiveOption);
        QVERIFY(!statements.texts().isEmpty());
        for (const QString& text : statements.texts())
            QVERIFY2(!offset.match(text).hasMatch(), qPrintable(text));
    }

    void aLongRandomOrderIsDrawnInSlices()
    {
        constexpr int Many = 200000;
        QVector<int> all(Many);
        for (int i = 0; i < Many; ++i)
            all[i] = i + 1;
        VokRandom::setSeed(47);
        controller()->setOrder(VokPlayController::RandomOrder);
        controller()->setItems(all);
        controller()->setSource(VokPlayController::AllItemsMode, m_book, 1, VokPlayController::NoLevel);
        QVERIFY(controller()->drawnPositions() < Many);
        // A position asked for is drawn with those before it.
        const int far = Many - 10;
        const int key = controller()->keyOf(far, true);
        QVERIFY(controller()->drawnPositions() > far);
        QTRY_COMPARE(controller()->drawnPositions(), Many);
        const QVector<int> order = controller()->order();
        QCOMPARE(order.at(far), key);
        // Drawn from the whole list: the first thousand positions hold ids
        // from all over it, not from its head.
        int fromTheBack = 0;
        for (int i = 0; i < 1000; ++i)
            fromTheBack += order.at(i) > Many / 2;
        QVERIFY2(fromTheBack > 400 && fromTheBack < 600, qPrintable(QString::number(fromTheBack)));
        QVector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, all);
    }

    void notebookAlwaysHasLinks_data()
    {
        QTest::addColumn<bool>("notebook");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("hasLink");
        QTest::newRow("book without links") << false << 0 << false;
        QTest::newRow("book with links") << false << 1 << true;
        QTest::newRow("notebook, column 0") << true << 0 << true;
    }
    void notebookAlwaysHasLinks()
    {
        QFETCH(bool, notebook);
        QFETCH(int, column);
        QFETCH(bool, hasLink);
        // The pack's own row of the book says whether it links.
        m_fixture->exec(m_pack, QStringLiteral("update books set has_link = ?"), {column});
        VokTest::closeFixtureFile(m_pack);
        const QString bookId = notebook ? m_fixture->addNotebookUser() : m_book;
        controller()->setItems({1});
        controller()->setSource(VokPlayController::AllItemsMode, bookId, 1, VokPlayController::NoLevel);
        QCOMPARE(controller()->hasLink(), hasLink);
    }

    void userCountBelowZeroDoesNotReset()
    {
        controller()->setItems({1, 2, 3});
        controller()->setSource(VokPlayController::AllItemsMode, m_book, 1, VokPlayController::NoLevel);
        controller()->changePending(-1);
        QCOMPARE(controller()->pendingUsers(), 0);
        QCOMPARE(controller()->count(), 0);

        controller()->setItems({1, 2, 3});
        controller()->setSource(VokPlayController::AllItemsMode, m_book, 1, VokPlayController::NoLevel);
        controller()->changePending(-1);
        QCOMPARE(controller()->pendingUsers(), -1);
        QCOMPARE(controller()->count(), 3);
        // Counted from 0 again: one user, and its leaving resets.
        controller()->changePending(1);
        QCOMPARE(controller()->pendingUsers(), 1);
        QCOMPARE(controller()->count(), 3);
        controller()->changePending(-1);
        QCOMPARE(controller()->count(), 0);
        QVERIFY(controller()->bookId().isEmpty());
    }

    void theNextItemsSoundIsAskedForAhead()
    {
        controller()->setItems({1, 2, 3, 4, 5});
        controller()->setSource(VokPlayController::AllItemsMode, m_book, 1, VokPlayController::NoLevel);
        QCOMPARE(Downloader::instance()->runningCount(), 0);
        const VokKrecord first = controller()->krecordAt(0, true);
        QCOMPARE(first.question, QStringLiteral("word1"));
        QVERIFY(controller()->isCached(1, true));
        QVERIFY(!controller()->isCached(2, true));
        // Only the next item, which has no sound here, is fetched.
        QVERIFY(!Speaker::instance()->canPlay(controller()->itemAt(1, true)));
        QCOMPARE(Downloader::instance()->runningCount(), 1);
        controller()->krecordAt(0, true);
        QCOMPARE(Downloader::instance()->runningCount(), 1);
    }

    void loaderCompletesTheListOnTheModelsThread()
    {
        const QString big = QStringLiteral("5b00000000000000000000f2");
        VokTest::makeLearnBook(*m_fixture, big, Long, 1, 3);
        // The list reads its first page only; the rest comes from the loader.
        OnePageModel model;
        bool offThread = false;
        connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, this,
                [&offThread] { offThread = offThread || QThread::currentThread() != qApp->thread(); });
        connect(&model, &QAbstractItemModel::rowsInserted, this,
                [&offThread] { offThread = offThread || QThread::currentThread() != qApp->thread(); });
        model.setSource(big, 1, VokKrecordModel::AllItems, 0);
        QCOMPARE(model.rowCount(), VokKrecordModel::PageSize);
        QVERIFY(model.canFetchMore(QModelIndex()));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        VokKrecordModelThread* loader = VokKrecordModelThread::instance();
        QSignalSpy ended(loader, &VokKrecordModelThread::fetchEnd);
        loader->setModel(&model);
        loader->start();
        QVERIFY(ended.wait(10000));
        QTRY_COMPARE(model.rowCount(), Long);
        QVERIFY(!offThread);
        QVERIFY(!model.canFetchMore(QModelIndex()));
        QCOMPARE(model.index(Long - 1, VokKrecordModel::ItemColumn).data(VokKrecordModel::QuestionRole).toString(),
                 QStringLiteral("word%1").arg(Long));
        loader->wait();
    }
};

VOK_TEST_MAIN(TestPlayController)
#include "tst_playcontroller.moc"
