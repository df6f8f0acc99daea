// The krecord list model: paging of book, rank and kbase lists, the checks
// and their 99 cap, removal, the batches (with a write that fails half way),
// what each row shows, and reloading on a change of the listed book.

#include <memory>

#include <sqlite3.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlDriver>
#include <QtTest>

#include "apppref.h"
#include "cardfixture.h"
#include "fakeclock.h"
#include "fixturedata.h"
#include "vokdatabase.h"
#include "vokkbases.h"
#include "vokkrecordmodel.h"
#include "vokkrecords.h"
#include "voklearnloader.h"
#include "voktest.h"

using VokTest::DataFixture;
using VokTest::FixtureItem;
using VokTest::FixtureMem;

namespace {
const QString Book = QStringLiteral("5c00000000000000000c0001");
const QString OtherBook = QStringLiteral("5c00000000000000000c0002");
const QString OtherUser = QStringLiteral("5a00000000000000000000c2");
// Kbases of the fixture: words with phonetics, a picture kbase.
constexpr int Words = 21;
constexpr int Pictures = 22;

QString refId(const QString& book, int n)
{
    return QStringLiteral("5c%1%2").arg(book.right(4)).arg(n, 18, 10, QLatin1Char('0'));
}

// A book of count items "word<n>" in kbase kbiid.
void makeBook(DataFixture& fixture, const QString& bookId, int count, int packId, int kbiid = Words)
{
    QList<FixtureItem> items;
    for (int i = 1; i <= count; ++i) {
        FixtureItem item(QStringLiteral("word%1").arg(i), QStringLiteral("meaning %1").arg(i));
        item.refId = refId(bookId, i);
        items << item;
    }
    fixture.makePack(packId, bookId, items, kbiid);
    VokTest::closeFixtureFile(fixture.packsDir() + QStringLiteral("/pack_%1.rdb").arg(packId));
    fixture.addBook(bookId, QStringLiteral("Book %1").arg(packId), packId, kbiid);
}

// A mem of item n of a book: level and time; uid empty: the current user.
void learn(DataFixture& fixture, const QString& bookId, int n, int level, uint ts, const QString& uid = QString())
{
    FixtureMem mem;
    mem.uid = uid.isEmpty() ? DataFixture::defaultUid() : uid;
    mem.krid = refId(bookId, n);
    // Mems name the krecord learned too, as the learn page writes them.
    const QString pack = fixture.packsDir() + QStringLiteral("/pack_%1.rdb").arg(bookId == Book ? 3 : 4);
    mem.krid1 = fixture.scalar(pack, QStringLiteral("select _id from krecords where ref_id = ?"), {mem.krid}).toString();
    VokTest::closeFixtureFile(pack);
    mem.bkid = bookId;
    mem.kbiid = Words;
    mem.level = level;
    mem.ts = ts;
    fixture.addMemRow(mem);
}

// Refuses every statement that reads a book's order, as a page of a rank's
// ids does and the whole listing does not; counts the refusals.
int refuseBookOrder(void* refused, int action, const char* table, const char* column, const char*, const char*)
{
    if (action != SQLITE_READ || qstrcmp(table, "krecords") != 0 || qstrcmp(column, "ord") != 0)
        return SQLITE_OK;
    ++*static_cast<int*>(refused);
    return SQLITE_DENY;
}

QStringList questions(const VokKrecordModel& model)
{
    QStringList texts;
    for (const VokKrecord& row : model.rows())
        texts << row.question;
    return texts;
}

QVector<int> sorted(QVector<int> rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

void check(VokKrecordModel& model, const QVector<int>& rows)
{
    for (int row : rows)
        model.setData(model.index(row, 0), true, VokKrecordModel::CheckedRole);
}

VokKrecord item(int kbiid, int qtype, const QString& question, const QString& answer, const QString& notes1 = {})
{
    VokKrecord row;
    row.id = 1;
    row._id = QStringLiteral("5c00000000000000000c00aa");
    row.ref_id = QStringLiteral("5c00000000000000000c00ab");
    row.bkid = Book;
    row.kbiid = kbiid;
    row.qtype = qtype;
    row.question = question;
    row.answer = answer;
    row.notes1 = notes1;
    return row;
}
} // namespace

class TestVokKrecordModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;

private slots:
    void init()
    {
        m_fixture = std::make_unique<DataFixture>();
        m_fixture->addKbase(Words, 1, 1);
        m_fixture->addKbase(Pictures, 3, 0);
    }
    void cleanup() { m_fixture.reset(); }

    // A book list reads pages of 100 by offset: a last page of exactly 100
    // rows asks once more, and the total settles on the rows read.
    void bookListPages_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("givenTotal");
        QTest::addColumn<bool>("moreAfterFirst");
        QTest::newRow("exactly one page: asks once more") << 100 << 0 << true;
        QTest::newRow("a page and a half") << 150 << 0 << true;
        QTest::newRow("fewer than a page") << 7 << 0 << false;
        QTest::newRow("a wrong total is corrected") << 7 << 40 << false;
    }
    void bookListPages()
    {
        QFETCH(int, items);
        QFETCH(int, givenTotal);
        QFETCH(bool, moreAfterFirst);
        makeBook(*m_fixture, Book, items, 3);
        VokKrecordModel model;
        model.setSource(Book, Words, VokKrecordModel::AllItems, givenTotal);
        QCOMPARE(model.rowCount(), qMin(items, 100));
        QCOMPARE(model.canFetchMore(QModelIndex()), moreAfterFirst);
        while (model.canFetchMore(QModelIndex()))
            model.fetchMore(QModelIndex());
        QCOMPARE(model.rowCount(), items);
        QCOMPARE(model.totalCount(), items);
        QCOMPARE(model.rows().last().question, QStringLiteral("word%1").arg(items));
    }

    // A kbase-wide list holds the current user's mems of the kbase, newest
    // first; a mem whose item is not installed here leaves the list, so that
    // every row keeps its own id (a removal takes the row's id, not the
    // next one).
    void kbaseListOfTheCurrentUser()
    {
        makeBook(*m_fixture, Book, 3, 3);
        makeBook(*m_fixture, OtherBook, 2, 4);
        learn(*m_fixture, Book, 1, 4, 1600000100);
        learn(*m_fixture, OtherBook, 2, 5, 1600000300);
        learn(*m_fixture, Book, 3, 6, 1600000200);
        // Someone else's mem in the same file, and a mem of an item that no
        // book holds any more.
        learn(*m_fixture, Book, 2, 4, 1600000400, OtherUser);
        learn(*m_fixture, Book, 99, 4, 1600000250);
        VokKrecordModel model;
        // The tester watches the loading; a removal renumbers the rows it
        // would compare.
        auto tester =
            std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSource(QString(), Words, -102, 0);
        QCOMPARE(questions(model), QStringList({"word2", "word3", "word1"}));
        QCOMPARE(model.rows().at(0).bkid, OtherBook);
        QCOMPARE(model.idList().size(), 3);
        QCOMPARE(model.loadedCount(), 3);
        QVERIFY(!model.canFetchMore(QModelIndex()));
        QCOMPARE(model.totalCount(), 3);
        // The book line names each row's own book.
        QCOMPARE(model.index(0, 1).data(VokKrecordModel::BookLineRole).toString(), QStringLiteral("Book 4"));
        tester.reset();
        const int first = model.rows().at(0).mem.id;
        const int last = model.rows().at(2).mem.id;
        QVERIFY(model.removeRows(1, 1));
        QCOMPARE(model.idList(), (QVector<int>{first, last}));
    }

    // Removing notes from a notebook longer than a page loses no other note
    // when the rest is paged in, one at a time or in a batch.
    void removingNotesOfALongNotebook_data()
    {
        QTest::addColumn<QVector<int>>("removed");
        QTest::newRow("one row") << QVector<int>{6};
        QTest::newRow("a batch") << QVector<int>{6, 7, 40};
    }
    void removingNotesOfALongNotebook()
    {
        QFETCH(QVector<int>, removed);
        constexpr int Notes = 150;
        makeBook(*m_fixture, Book, Notes, 3);
        const QString notebook = m_fixture->addNotebookUser();
        VokKrecordModel model;
        model.setSource(Book, Words, VokKrecordModel::AllItems, 0);
        while (model.canFetchMore(QModelIndex()))
            model.fetchMore(QModelIndex());
        for (const VokKrecord& row : model.rows())
            QVERIFY(VokKrecords::instance()->addNote(row));
        model.setSource(notebook, Words, VokKrecordModel::AllItems, 0);
        QCOMPARE(model.rowCount(), int(VokKrecordModel::PageSize));
        QStringList expected;
        for (int n = 1; n <= Notes; ++n)
            expected << QStringLiteral("word%1").arg(n);
        for (int row : removed)
            expected.removeOne(model.rows().at(row).question);
        if (removed.size() == 1) {
            // As the list page takes one note out: the row leaves, the
            // notebook is not read again.
            model.setProperty("skipKrecordChanged", true);
            QVERIFY(VokKrecords::instance()->removeNote(VokKrecordModel::noteKey(model.rows().at(removed.first()))));
            QVERIFY(model.removeRows(removed.first(), 1));
            model.setProperty("skipKrecordChanged", false);
        } else {
            check(model, removed);
            QCOMPARE(model.setNoteForChecked(false), removed.size());
        }
        while (model.canFetchMore(QModelIndex()))
            model.fetchMore(QModelIndex());
        QStringList got = questions(model);
        QCOMPARE(got.size(), Notes - removed.size());
        QCOMPARE(model.totalCount(), Notes - removed.size());
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(got, expected);
    }

    // A rank of the notebook walks its notes by time, each asking for its
    // mem: each page of its ids comes from the loader and the rows with it,
    // newest note first, only the notes at the rank. Ids asked for while
    // the loader's page is awaited are read at once and the rows then
    // follow all the same.
    void notebookRankComesFromTheLoader_data()
    {
        QTest::addColumn<bool>("idsAskedWhileWaiting");
        QTest::newRow("rows with the loader's page") << false;
        QTest::newRow("ids asked for meanwhile") << true;
    }
    void notebookRankComesFromTheLoader()
    {
        QFETCH(bool, idsAskedWhileWaiting);
        constexpr int Notes = 240;
        makeBook(*m_fixture, Book, Notes, 3);
        QStringList expected;
        for (int n = Notes; n >= 1; --n) {
            // Every third item beyond the rank (levels 1..7).
            learn(*m_fixture, Book, n, n % 3 == 0 ? 12 : 2, 1600000000 + n);
            if (n % 3 != 0)
                expected << QStringLiteral("word%1").arg(n);
        }
        const QString notebook = m_fixture->addNotebookUser();
        VokKrecordModel model;
        model.setSource(Book, Words, VokKrecordModel::AllItems, 0);
        while (model.canFetchMore(QModelIndex()))
            model.fetchMore(QModelIndex());
        // Added in book order: the newest note is the last item.
        for (const VokKrecord& row : model.rows())
            QVERIFY(VokKrecords::instance()->addNote(row));
        model.setSource(notebook, Words, 1, 0);
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(model.isWaitingForIds());
        if (idsAskedWhileWaiting) {
            QCOMPARE(model.idList().size(), expected.size());
            QVERIFY(!model.isWaitingForIds());
        }
        QVERIFY(VokLearnLoader::waitFor([&model] { return model.rowCount() > 0; }, 5000));
        QCOMPARE(model.rowCount(), int(VokKrecordModel::PageSize));
        model.fetchMore(QModelIndex());
        QCOMPARE(model.isWaitingForIds(), !idsAskedWhileWaiting);
        QVERIFY(VokLearnLoader::waitFor([&model] { return model.rowCount() > int(VokKrecordModel::PageSize); }, 5000));
        QVERIFY(!model.canFetchMore(QModelIndex()));
        QCOMPARE(questions(model), expected);
        // The rows read with the ids carry their mems, as those read here do.
        for (const VokKrecord& row : model.rows())
            QCOMPARE(row.mem.level, 2);
    }

    // Each page of a kbase list shows its mems as they are: the pages read
    // with their ids come with their mems, and a page whose ids were read
    // ahead (the whole id list asked for) reads its mems again.
    void kbaseListPagesCarryTheirMems()
    {
        constexpr int Count = 230;
        makeBook(*m_fixture, Book, Count, 3);
        for (int i = 1; i <= Count; ++i)
            learn(*m_fixture, Book, i, 1 + i % 14, 1600000000 + i);
        VokKrecordModel model;
        model.setSource(QString(), Words, -102, 0);
        model.fetchMore(QModelIndex());
        QCOMPARE(model.rowCount(), 200);
        QCOMPARE(model.idList().size(), Count);
        m_fixture->exec(m_fixture->userFile(), "update mems set level = 15 where krid = ?", {refId(Book, 30)});
        model.fetchMore(QModelIndex());
        QCOMPARE(model.rowCount(), Count);
        for (int row = 0; row < Count; ++row) {
            const int n = Count - row;
            QCOMPARE(model.rows().at(row).question, QStringLiteral("word%1").arg(n));
            QCOMPARE(model.rows().at(row).mem.level, n == 30 ? 15 : 1 + n % 14);
            QCOMPARE(model.rows().at(row).mem.ts, uint(1600000000 + n));
        }
    }

    // A rank list of a book pages through the ids of the rank.
    void rankListOfABook_data()
    {
        QTest::addColumn<int>("selector");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("never learned") << -101 << QStringList({"word2", "word4"});
        QTest::newRow("learned") << -102 << QStringList({"word1", "word3", "word5"});
    }
    void rankListOfABook()
    {
        QFETCH(int, selector);
        QFETCH(QStringList, expected);
        makeBook(*m_fixture, Book, 5, 3);
        learn(*m_fixture, Book, 1, 3, 1600000100);
        learn(*m_fixture, Book, 3, 9, 1600000200);
        learn(*m_fixture, Book, 5, 15, 1600000300);
        // The same items learned by someone else count for nothing here.
        learn(*m_fixture, Book, 2, 3, 1600000100, OtherUser);
        VokKrecordModel model;
        model.setSource(Book, Words, selector, 0);
        QStringList got = questions(model);
        got.sort();
        QCOMPARE(got, expected);
        QCOMPARE(model.idList().size(), expected.size());
        QCOMPARE(model.totalCount(), expected.size());
    }

    // A rank whose page of ids cannot be read (its statement refused, as a
    // lock held too long or a pack changed under it would) is listed whole
    // rather than empty or cut short: on the first page, and on a later one
    // with the rows of the pages before on show, each item once.
    void aRankWhosePageCannotBeReadIsListedWhole_data()
    {
        QTest::addColumn<bool>("laterPage");
        QTest::newRow("the first page") << false;
        QTest::newRow("a later page") << true;
    }
    void aRankWhosePageCannotBeReadIsListedWhole()
    {
        QFETCH(bool, laterPage);
        constexpr int Items = 150;
        makeBook(*m_fixture, Book, Items, 3);
        QStringList expected;
        // Learned in book order: the whole listing walks them newest first.
        for (int n = 1; n <= Items; ++n) {
            learn(*m_fixture, Book, n, 3, 1600000000 + n);
            expected << QStringLiteral("word%1").arg(n);
        }
        sqlite3* user = *static_cast<sqlite3* const*>(VokDatabase::instance()->connection().driver()->handle().data());
        int refused = 0;
        VokKrecordModel model;
        if (laterPage) {
            model.setSource(Book, Words, -102, 0);
            QCOMPARE(model.rowCount(), int(VokKrecordModel::PageSize));
        }
        sqlite3_set_authorizer(user, refuseBookOrder, &refused);
        if (!laterPage)
            model.setSource(Book, Words, -102, 0);
        while (model.canFetchMore(QModelIndex()))
            model.fetchMore(QModelIndex());
        sqlite3_set_authorizer(user, nullptr, nullptr);
        QVERIFY(refused > 0);
        QStringList got = questions(model);
        if (laterPage)
            QCOMPARE(got.mid(0, 3), QStringList({"word1", "word2", "word3"}));
        QCOMPARE(got.size(), Items);
        got.sort(Qt::CaseInsensitive);
        expected.sort(Qt::CaseInsensitive);
        QCOMPARE(got, expected);
        QCOMPARE(model.idList().size(), Items);
    }

    // A pack without book order (no "ord", as older packs come) lists a
    // rank in the order of its rows, read in pages like any other: the
    // list opens on its first page, not on the whole rank, and page after
    // page it lists every item of the rank once.
    void aRankOfAPackWithoutOrderIsReadInPages_data()
    {
        QTest::addColumn<int>("selector");
        QTest::newRow("learned") << -102;
        QTest::newRow("never learned") << -101;
    }
    void aRankOfAPackWithoutOrderIsReadInPages()
    {
        QFETCH(int, selector);
        constexpr int Items = 450;
        makeBook(*m_fixture, Book, Items, 3);
        const QString pack = m_fixture->packsDir() + QStringLiteral("/pack_3.rdb");
        for (const char* sql : {"DROP INDEX krecords_bkid_ord", "DROP INDEX krecords_bkid_decoration_ord",
                                "ALTER TABLE krecords DROP COLUMN ord"})
            QVERIFY(m_fixture->exec(pack, QString::fromLatin1(sql)));
        VokTest::closeFixtureFile(pack);
        QStringList expected;
        for (int n = 1; n <= Items; ++n) {
            const bool learned = n % 2 == 0;
            if (learned)
                learn(*m_fixture, Book, n, n % 16, 1600000000 + n);
            if (learned == (selector == -102))
                expected << QStringLiteral("word%1").arg(n);
        }
        VokKrecordModel model;
        model.setSource(Book, Words, selector, 0);
        QCOMPARE(model.rowCount(), int(VokKrecordModel::PageSize));
        QVERIFY(!model.allIdsRead());
        QVERIFY(model.idsRead().size() < expected.size());
        while (model.canFetchMore(QModelIndex()))
            model.fetchMore(QModelIndex());
        QCOMPARE(questions(model), expected);
    }

    // Rank and kbase lists longer than a page are read in limited pages:
    // page after page they list exactly the rows of the whole statement, in
    // its order (book order; newest answer first, ties newest row first),
    // none twice or skipped at a page edge, also after rows were removed
    // from the first page; the whole id list comes on request.
    void longListsReadInPages_data()
    {
        QTest::addColumn<bool>("kbaseWide");
        QTest::addColumn<int>("selector");
        QTest::newRow("book: learned") << false << -102;
        QTest::newRow("book: learned above level 0") << false << -103;
        QTest::newRow("book: never learned") << false << -101;
        QTest::newRow("kbase: learned") << true << -102;
        QTest::newRow("kbase: above level 0") << true << -103;
    }
    void longListsReadInPages()
    {
        QFETCH(bool, kbaseWide);
        QFETCH(int, selector);
        constexpr int Items = 330;
        makeBook(*m_fixture, Book, Items, 3);
        struct Learned
        {
            int n;
            int level;
            uint ts;
        };
        QVector<Learned> learned;
        for (int n = 1; n <= Items; ++n) {
            if (n % 3 == 0)
                continue;
            // Few distinct times: many ties, also across the page edges.
            learned.append({n, n % 16, 1600000000u + uint(n % 4) * 10});
            learn(*m_fixture, Book, n, n % 16, 1600000000u + uint(n % 4) * 10);
        }
        // Another user's mems change nothing.
        learn(*m_fixture, Book, 3, 5, 1600000100, OtherUser);
        const auto selected = [selector](int level) {
            return selector == -102 ? level >= 0 : level > 0;
        };
        QStringList expected;
        if (kbaseWide) {
            QVector<Learned> order;
            for (const Learned& mem : qAsConst(learned))
                if (selected(mem.level))
                    order << mem;
            // Rows were written in item order: the later row is the newer.
            std::stable_sort(order.begin(), order.end(),
                             [](const Learned& a, const Learned& b) { return a.ts > b.ts || (a.ts == b.ts && a.n > b.n); });
            for (const Learned& mem : qAsConst(order))
                expected << QStringLiteral("word%1").arg(mem.n);
        } else {
            for (int n = 1; n <= Items; ++n) {
                const bool hasMem = n % 3 != 0;
                if (selector == -101 ? !hasMem : hasMem && selected(n % 16))
                    expected << QStringLiteral("word%1").arg(n);
            }
        }
        QVERIFY(expected.size() > VokKrecordModel::PageSize + 5);

        // No model tester here: it would fetch every page at once.
        VokKrecordModel model;
        model.setSource(kbaseWide ? QString() : Book, Words, selector, 0);
        QCOMPARE(model.rowCount(), int(VokKrecordModel::PageSize));
        QVERIFY(model.canFetchMore(QModelIndex()));
        model.removeRows(10, 5);
        for (int i = 0; i < 5; ++i)
            expected.removeAt(10);
        while (model.canFetchMore(QModelIndex()))
            model.fetchMore(QModelIndex());
        QCOMPARE(questions(model), expected);
        QCOMPARE(model.idList().size(), expected.size());

        // The whole id list asked for before the pages are read.
        VokKrecordModel fresh;
        fresh.setSource(kbaseWide ? QString() : Book, Words, selector, 0);
        QCOMPARE(fresh.idList().size(), expected.size() + 5);
        while (fresh.canFetchMore(QModelIndex()))
            fresh.fetchMore(QModelIndex());
        QCOMPARE(fresh.rowCount(), expected.size() + 5);
    }

    // 99 rows can be checked; the 100th is refused with a signal.
    void checkCap()
    {
        makeBook(*m_fixture, Book, 120, 3);
        VokKrecordModel model;
        model.setSource(Book, Words, VokKrecordModel::AllItems, 0);
        QSignalSpy exceeded(&model, &VokKrecordModel::checkedCountExceeded);
        QVector<int> rows;
        for (int row = 0; row < 99; ++row)
            rows << row;
        check(model, rows);
        QCOMPARE(model.checkedCount(), 99);
        QCOMPARE(exceeded.count(), 0);
        QVERIFY(model.setData(model.index(99, 0), true, VokKrecordModel::CheckedRole));
        QCOMPARE(exceeded.count(), 1);
        QVERIFY(!model.index(99, 0).data(VokKrecordModel::CheckedRole).isValid());
        // Unchecking makes room again.
        model.setData(model.index(5, 0), false, VokKrecordModel::CheckedRole);
        model.setData(model.index(99, 0), true, VokKrecordModel::CheckedRole);
        QVERIFY(model.index(99, 0).data(VokKrecordModel::CheckedRole).toBool());
        QCOMPARE(exceeded.count(), 1);
    }

    // Checks follow their rows when rows above go; checks of removed rows go.
    void removingRowsMovesChecks_data()
    {
        QTest::addColumn<QVector<int>>("checked");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<QVector<int>>("after");
        QTest::newRow("{1,3,6} less 3..4") << QVector<int>{6, 1, 3} << 3 << 2 << QVector<int>{1, 4};
        QTest::newRow("all below the range") << QVector<int>{0, 1} << 5 << 3 << QVector<int>{0, 1};
        QTest::newRow("all inside") << QVector<int>{2, 3} << 2 << 2 << QVector<int>{};
    }
    void removingRowsMovesChecks()
    {
        QFETCH(QVector<int>, checked);
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(QVector<int>, after);
        makeBook(*m_fixture, Book, 10, 3);
        VokKrecordModel model;
        model.setSource(Book, Words, VokKrecordModel::AllItems, 0);
        check(model, checked);
        QVERIFY(model.removeRows(first, count));
        QCOMPARE(sorted(model.checkedRows()), after);
        QCOMPARE(model.rowCount(), 10 - count);
        QCOMPARE(model.totalCount(), 10 - count);
        QVERIFY(!model.removeRows(8, 5));
        QVERIFY(!model.removeRows(0, 0));
    }

    // A batch after the rows were replaced by fewer never reaches past them.
    void batchAfterFewerRowsIsSafe()
    {
        makeBook(*m_fixture, Book, 60, 3);
        VokKrecordModel model;
        model.setSource(Book, Words, VokKrecordModel::AllItems, 0);
        check(model, {2, 50});
        QVector<VokKrecord> few(model.rows().mid(0, 10));
        model.setKrecords(few);
        QCOMPARE(model.checkedCount(), 0);
        QVERIFY(model.setRankForChecked(1));
        QCOMPARE(model.setNoteForChecked(true), 0);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setKrecords({});
        model.clearChecks();
        QCOMPARE(changed.count(), 0);
    }

    // Marking a batch writes every checked row in one go; a write that
    // fails half way leaves the data and the rows as they were.
    void batchRank_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::newRow("written") << false;
        QTest::newRow("second write fails: rolled back") << true;
    }
    void batchRank()
    {
        QFETCH(bool, failing);
        makeBook(*m_fixture, Book, 5, 3);
        learn(*m_fixture, Book, 2, 3, 1600000100);
        const QString file = m_fixture->userFile();
        if (failing) {
            m_fixture->exec(file, QStringLiteral("create trigger refuse before insert on mems when new.krid = '%1' "
                                                 "begin select raise(abort, 'refused'); end")
                                      .arg(refId(Book, 4)));
        }
        VokKrecordModel model;
        model.setSource(Book, Words, VokKrecordModel::AllItems, 0);
        check(model, {1, 0, 3});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const int rank = 5;
        const int level = VokKbases::instance()->rankMinLevel(Words, rank);
        QCOMPARE(model.setRankForChecked(rank), !failing);
        const int written = m_fixture
                                ->scalar(file, QStringLiteral("select count(*) from mems where uid = ? and level = ?"),
                                         {DataFixture::defaultUid(), level})
                                .toInt();
        const int mems = m_fixture->scalar(file, QStringLiteral("select count(*) from mems")).toInt();
        if (failing) {
            QCOMPARE(written, 0);
            QCOMPARE(mems, 1);
            QCOMPARE(model.rows().at(1).mem.level, 3);
            QCOMPARE(model.rows().at(0).mem.id, 0);
            QCOMPARE(changed.count(), 0);
        } else {
            QCOMPARE(written, 3);
            QCOMPARE(mems, 3);
            for (int row : {0, 1, 3})
                QCOMPARE(model.index(row, 2).data(VokKrecordModel::RankRole).toInt(), rank);
            QVERIFY(!model.index(2, 2).data(VokKrecordModel::RankRole).isValid());
            QCOMPARE(changed.count(), 1);
        }
    }

    // The notebook: a batch removal takes the rows out of the list without
    // reading it again; the rows show when they were noted.
    void notebookBatchRemoval()
    {
        FakeClock clock(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        makeBook(*m_fixture, Book, 4, 3);
        const QString notebook = m_fixture->addNotebookUser();
        VokKrecordModel model;
        model.setSource(Book, Words, VokKrecordModel::AllItems, 0);
        check(model, {0, 1, 2, 3});
        QCOMPARE(model.setNoteForChecked(true), 4);
        model.setSource(notebook, Words, VokKrecordModel::AllItems, 0);
        QVERIFY(model.isNotebook());
        QCOMPARE(model.rowCount(), 4);
        const QString added = model.index(0, 1).data(VokKrecordModel::AddTimeRole).toString();
        QVERIFY2(added.startsWith("add time:2023-11-1"), qPrintable(added));
        QVERIFY(!model.index(0, 1).data(VokKrecordModel::BookLineRole).toString().isEmpty());
        check(model, {1, 2});
        const QStringList kept{model.rows().at(0)._id, model.rows().at(3)._id};
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &VokKrecordModel::krecordChanged);
        QCOMPARE(model.setNoteForChecked(false), 2);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.checkedCount(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(QStringList({model.rows().at(0)._id, model.rows().at(1)._id}), kept);
        const QString file = m_fixture->dataDir() + "/pack_" + notebook + ".rdb";
        QCOMPARE(m_fixture->scalar(file, QStringLiteral("select count(*) from krecords where del = 0")).toInt(), 2);
    }

    // A change of the listed book reads it again, unless the list is told
    // to skip it or the user changed in between.
    void reloadOnChange_data()
    {
        QTest::addColumn<bool>("skip");
        QTest::addColumn<bool>("userChanged");
        QTest::addColumn<bool>("reloaded");
        QTest::newRow("reloaded") << false << false << true;
        QTest::newRow("skipKrecordChanged") << true << false << false;
        QTest::newRow("after reset()") << false << true << false;
    }
    void reloadOnChange()
    {
        QFETCH(bool, skip);
        QFETCH(bool, userChanged);
        QFETCH(bool, reloaded);
        makeBook(*m_fixture, Book, 5, 3);
        VokKrecordModel model;
        model.setSource(Book, Words, VokKrecordModel::AllItems, 0);
        check(model, {1});
        model.setProperty("skipKrecordChanged", skip);
        if (userChanged)
            model.reset();
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.onKrecordChanged(Book);
        QCOMPARE(resets.count() > 0, reloaded);
        QCOMPARE(model.checkedCount(), reloaded ? 0 : 1);
        // The rows stay on screen in every case.
        QCOMPARE(model.rowCount(), 5);
    }

    // clear() empties the rows but keeps the checks and ids until the next
    // list is set.
    void clearKeepsChecksUntilTheNextList()
    {
        makeBook(*m_fixture, Book, 5, 3);
        learn(*m_fixture, Book, 1, 3, 1600000100);
        VokKrecordModel model;
        model.setSource(Book, Words, -102, 0);
        check(model, {0});
        model.clear();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.checkedCount(), 1);
        QCOMPARE(model.idList().size(), 1);
        QVERIFY(!model.canFetchMore(QModelIndex()));
        model.setSource(Book, Words, VokKrecordModel::AllItems, 0);
        QCOMPARE(model.checkedCount(), 0);
        QVERIFY(model.idList().isEmpty());
    }

    // What a row shows, by question type and kbase.
    void roles_data()
    {
        QTest::addColumn<VokKrecord>("row");
        QTest::addColumn<bool>("synced");
        QTest::addColumn<QString>("mainText");
        QTest::addColumn<QVariant>("phonetic");
        QTest::addColumn<QString>("secondText");
        QTest::addColumn<int>("cardType");
        QTest::newRow("word with phonetics") << item(Words, 0, "apple", "a fruit", "ap-l") << false << "apple"
                                             << QVariant("[ap-l]") << "a fruit" << 0;
        QTest::newRow("word without phonetics: empty, still a string")
            << item(Words, 0, "pear", "a fruit") << false << "pear" << QVariant(QString()) << "a fruit" << 0;
        QTest::newRow("audio question shows its answer")
            << item(Pictures, 0, "[[audio(5c00000000000000000c00ac)]]", "heard") << false << "heard" << QVariant()
            << "heard" << 17;
        QTest::newRow("picture item") << item(Pictures, 1, "q", "a picture") << false << "a picture" << QVariant()
                                      << "a picture" << 1;
        QTest::newRow("sentence: second text is the question")
            << item(Words, 6, "a whole sentence", "translated") << false << "translated" << QVariant()
            << "a whole sentence" << 6;
        QTest::newRow("unsupported type") << item(Words, 3, "q", "a") << false << "Not support this question type!"
                                          << QVariant() << "a" << -1;
        VokKrecord linked = item(Words, 0, QString(), QString());
        linked.link_id = QStringLiteral("5c00000000000000000c00ad");
        QTest::newRow("linked, waiting") << linked << false << "Loading..." << QVariant(QString()) << QString() << 0;
        QTest::newRow("linked, fetch over") << linked << true << "Krecord error!" << QVariant(QString()) << QString()
                                            << 0;
    }
    void roles()
    {
        QFETCH(VokKrecord, row);
        QFETCH(bool, synced);
        QFETCH(QString, mainText);
        QFETCH(QVariant, phonetic);
        QFETCH(QString, secondText);
        QFETCH(int, cardType);
        VokKrecordModel model;
        model.setKrecords({row});
        model.setLinkDataSynced(synced);
        const QModelIndex cell = model.index(0, 1);
        QCOMPARE(cell.data(Qt::DisplayRole).toString(), mainText);
        QCOMPARE(cell.data(VokKrecordModel::PhoneticRole), phonetic);
        QCOMPARE(cell.data(VokKrecordModel::SecondTextRole).toString(), secondText);
        QCOMPARE(cell.data(VokKrecordModel::CardTypeRole).toInt(), cardType);
        // A row without a mem has no rank to show.
        QVERIFY(!model.index(0, 2).data(VokKrecordModel::RankRole).isValid());
        QCOMPARE(model.index(0, 0).data(Qt::DisplayRole).toInt(), 1);
        QVERIFY(!model.index(0, 1, model.index(0, 0)).isValid());
    }

    // A picture row shows its small picture when it is there; ids that
    // are no plain names never become part of a path.
    void thumbnails_data()
    {
        QTest::addColumn<QString>("bookId");
        QTest::addColumn<QString>("krecordId");
        QTest::addColumn<bool>("shown");
        QTest::newRow("small picture there") << Book << QStringLiteral("5c00000000000000000c00aa") << true;
        QTest::newRow("book id climbing out") << QStringLiteral("../..") << QStringLiteral("5c00000000000000000c00aa")
                                              << false;
        QTest::newRow("krecord id climbing out") << Book << QStringLiteral("../../../x") << false;
    }
    void thumbnails()
    {
        QFETCH(QString, bookId);
        QFETCH(QString, krecordId);
        QFETCH(bool, shown);
        const QString good = VokTest::picturePath(Book, QStringLiteral("5c00000000000000000c00aa"), 1, true);
        QVERIFY(VokTest::writePicture(good, QSize(40, 30), Qt::red));
        VokKrecord row = item(Pictures, 1, "q", "a picture");
        row.bkid = bookId;
        row._id = krecordId;
        VokKrecordModel model;
        model.setKrecords({row});
        const QVariant thumbnail = model.index(0, 1).data(VokKrecordModel::ThumbnailRole);
        QCOMPARE(thumbnail.isValid(), shown);
        if (shown)
            QCOMPARE(QFileInfo(thumbnail.toString()).canonicalFilePath(), QFileInfo(good).canonicalFilePath());
        // Nothing was made or fetched outside the books folder.
        const QDir books(AppPref::instance()->booksPath());
        QVERIFY(!QFileInfo::exists(books.absoluteFilePath("../x_1.jpg")));
        QVERIFY(!QFileInfo::exists(books.absoluteFilePath("../../micro_s")));
    }

    // Row heights by question type and font level, with the extra line of
    // the kbase-wide list and two in the notebook.
    void rowHeights_data()
    {
        QTest::addColumn<int>("qtype");
        QTest::addColumn<int>("fontLevel");
        QTest::addColumn<int>("bookList");
        QTest::addColumn<int>("kbaseList");
        QTest::addColumn<int>("notebook");
        QTest::newRow("word, largest font") << 0 << 1 << 100 << 124 << 148;
        QTest::newRow("word, level out of range counts as 3") << 0 << 9 << 80 << 100 << 120;
        QTest::newRow("picture") << 1 << 4 << 70 << 88 << 106;
        QTest::newRow("recite") << 4 << 2 << 25 << 45 << 65;
        QTest::newRow("sentence, smallest font") << 6 << 5 << 48 << 58 << 68;
        QTest::newRow("unsupported: a recite row, no extra lines") << 3 << 1 << 30 << 30 << 30;
    }
    void rowHeights()
    {
        QFETCH(int, qtype);
        QFETCH(int, fontLevel);
        QFETCH(int, bookList);
        QFETCH(int, kbaseList);
        QFETCH(int, notebook);
        makeBook(*m_fixture, Book, 2, 3);
        const QString notebookId = m_fixture->addNotebookUser();
        const VokKrecord row = item(qtype == 1 ? Pictures : Words, qtype, "q", "a");
        VokKrecordModel model;
        model.setSource(Book, Words, VokKrecordModel::AllItems, 0);
        QCOMPARE(model.rowHeight(row, fontLevel), bookList);
        model.setSource(QString(), Words, -102, 0);
        QCOMPARE(model.rowHeight(row, fontLevel), kbaseList);
        model.setSource(notebookId, Words, VokKrecordModel::AllItems, 0);
        QCOMPARE(model.rowHeight(row, fontLevel), notebook);
    }
};

VOK_TEST_MAIN(TestVokKrecordModel)
#include "tst_vokkrecordmodel.moc"
