/*
 * Checks how VokKrecords reads the items of books from pack files and keeps the user's notes in a
 * notebook file. A test builds packs and books with DataFixture, and the store finds the pack
 * through the book id, then the rows by the book's condition. The reading tests cover counts,
 * pages, sort orders, text clean-up, the user's mem rows and items that borrow their content from
 * another book. The notebook tests feed server replies to update() and look at the file directly
 * to see what was stored, kept or rolled back.
 */
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include "fixturedata.h"
#include "vokbooks.h"
#include "vokdatabase.h"
#include "vokdatahost.h"
#include "vokkrecords.h"
#include "vokpackdatabases.h"
#include "voktest.h"

using VokTest::DataFixture;
using VokTest::FixtureItem;

namespace {
const QString BookA = QStringLiteral("5c0000000000000000000a01");
const QString BookB = QStringLiteral("5c0000000000000000000b02");

QList<FixtureItem> words(int count, const QString& prefix)
{
    QList<FixtureItem> list;
    for (int i = 0; i < count; ++i)
        list << FixtureItem(QString("%1 %2").arg(prefix).arg(i), QString("answer %1").arg(i));
    return list;
}

// Pack 6 holds book A (3 items, one of them decoration) and, in the same
// file, 2 items of book B.
void twoBooksInOnePack(DataFixture& fixture, const QString& extraSchema = QString())
{
    // The decoration makes the two kinds of count differ: 3 items with it, 2 without.
    QList<FixtureItem> items = words(3, "a");
    items[2].decoration = 1;
    fixture.makePack(6, BookA, items, 1, extraSchema);
    const QString pack = fixture.packsDir() + "/pack_6.rdb";
    // Ids 10 and 11 stay clear of book A's 1 to 3. Book B gets no row in the pack's books table,
    // so its integer id is unknown at first.
    fixture.exec(pack, "insert into krecords (id, _id, ref_id, kbiid, bkid, question, answer, ts, ord) "
                       "values (10, '5c0000000000000000000010', 'r10', 1, ?, 'b 0', 'x', 1, 1), "
                       "(11, '5c0000000000000000000011', 'r11', 1, ?, 'b 1', 'y', 2, 2)",
                 {BookB, BookB});
    // Closes the fixture's own connection to the pack, named after its path, before the store
    // opens the same file.
    QSqlDatabase::database("fixture:" + pack).close();
    fixture.addBook(BookA, "A", 6);
    fixture.addBook(BookB, "B", 6);
}

// Notebooks lie in the data directory, not among the packs, though their names follow the same
// pattern.
QString notebookFile(DataFixture& fixture, const QString& id)
{
    return fixture.dataDir() + "/pack_" + id + ".rdb";
}
} // namespace

class TestVokKrecords : public QObject
{
    Q_OBJECT

private slots:
    void bookCondition_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<bool>("bookInPack");
        QTest::addColumn<int>("countA");
        QTest::addColumn<int>("plainA");
        QTest::newRow("pack without bkiid: by bkid") << QString() << true << 3 << 2;
        QTest::newRow("pack with bkiid: by the book's integer id")
            << "alter table krecords add column bkiid INTEGER" << true << 3 << 2;
        // The column alone is not enough: without a books row the integer id is unknown, and the
        // condition has to go back to the text bkid.
        QTest::newRow("bkiid, book missing from the pack's books: by bkid")
            << "alter table krecords add column bkiid INTEGER" << false << 3 << 2;
    }
    void bookCondition()
    {
        QFETCH(QString, schema);
        QFETCH(bool, bookInPack);
        QFETCH(int, countA);
        QFETCH(int, plainA);
        DataFixture fixture;
        twoBooksInOnePack(fixture, schema);
        const QString pack = fixture.packsDir() + "/pack_6.rdb";
        // Only rows of book A get 1, the id that book has in the pack's books table; the rows of
        // book B get 2.
        if (!schema.isEmpty())
            fixture.exec(pack, "update krecords set bkiid = case when bkid = ? then 1 else 2 end", {BookA});
        if (!bookInPack)
            fixture.exec(pack, "delete from books");
        QSqlDatabase::database("fixture:" + pack).close();
        VokKrecords* krecords = VokKrecords::instance();
        QCOMPARE(krecords->krecordsCount(BookA, false, false), countA);
        // The last argument leaves decorations out, which takes the third item of book A away.
        QCOMPARE(krecords->krecordsCount(BookA, false, true), plainA);
        // Book B is in no books table here, so its 2 items are found by bkid even where the bkiid
        // column exists.
        QCOMPARE(krecords->krecordsCount(BookB, false, false), 2);
        QCOMPARE(krecords->bookIntegerId(BookA, QString()), bookInPack ? 1 : -1);
    }

    void bookIntegerIdIsAskedAgainUntilFound()
    {
        DataFixture fixture;
        twoBooksInOnePack(fixture);
        VokKrecords* krecords = VokKrecords::instance();
        // Not found is -1 and must not be remembered: the same object has to find the row that is
        // added next.
        QCOMPARE(krecords->bookIntegerId(BookB, QString()), -1);
        fixture.exec(fixture.packsDir() + "/pack_6.rdb", "insert into books (id, _id) values (2, ?)", {BookB});
        QSqlDatabase::database("fixture:" + fixture.packsDir() + "/pack_6.rdb").close();
        QCOMPARE(krecords->bookIntegerId(BookB, QString()), 2);
    }

    void lookUps()
    {
        DataFixture fixture;
        twoBooksInOnePack(fixture);
        VokKrecords* krecords = VokKrecords::instance();
        // Pack ids start at 1 and the texts at 0, so id 2 is "a 1".
        const VokKrecord byId = krecords->krecordById(BookA, 2);
        QCOMPARE(byId.question, QString("a 1"));
        QCOMPARE(byId.bkid, BookA);
        // A single look-up brings no mem row, and linkerId 0 marks an item that is not a link.
        QCOMPARE(byId.mem.id, 0);
        QCOMPARE(byId.linkerId, 0);
        const VokKrecord byUid = krecords->krecordByUid(BookB, "5c0000000000000000000011");
        QCOMPARE(byUid.id, 11);
        const VokKrecord missing = krecords->krecordByUid(BookA, "5c0000000000000000000fff");
        QVERIFY(missing._id.isEmpty());
        QCOMPARE(missing.id, 0);
        // Pasted into the SQL, this text would make the condition true for all rows. As a bound
        // value it matches no _id, so the record stays empty.
        const VokKrecord hostile = krecords->krecordByUid(BookA, "x' or '1'='1");
        QVERIFY(hostile.isEmpty());
        QVERIFY(krecords->krecordById("5c0000000000000000000fff", 1).isEmpty());
        QVector<QPair<int, QString>> pairs;
        // Fills pairs of id and text for the listed ids; with true as the last argument the text
        // is the answer, as the first pair shows.
        QCOMPARE(krecords->getKrecordsBySql(BookA, {1, 3}, pairs, true), 2);
        QCOMPARE(pairs.first(), qMakePair(1, QString("answer 0")));
    }

    void pagesWithTheCurrentUsersMems()
    {
        DataFixture fixture;
        QList<FixtureItem> items = words(5, "w");
        // The mem rows refer to items by ref id, so two items get known ones: the first for the
        // current user, the second for another user.
        items[0].refId = "5c00000000000000000000f0";
        items[1].refId = "5c00000000000000000000f1";
        fixture.makePack(6, BookA, items);
        fixture.addBook(BookA, "A", 6);
        fixture.addMem(DataFixture::defaultUid(), items[0].refId, 4, BookA);
        fixture.addMem("5a00000000000000000000ee", items[1].refId, 9, BookA);
        QVector<VokKrecord> page;
        VokKrecords* krecords = VokKrecords::instance();
        // Start 0 and size 2: the page holds exactly the two items that have mem rows.
        QCOMPARE(krecords->getKrecords(BookA, page, 0, 2, true, true), 2);
        QCOMPARE(page.at(0).mem.level, 4);
        QVERIFY(page.at(0).mem.id > 0);
        QCOMPARE(page.at(0).mem.krid, items[0].refId);
        QVERIFY2(page.at(1).mem.id == 0, "another user's mem row was read");
        page.clear();
        // A page size of 0 means no limit, so all 5 items come back.
        QCOMPARE(krecords->getKrecords(BookA, page, 0, 0, false, false), 5);
        page.clear();
        // From position 3 only two of the five items are left, though 10 were asked for.
        QCOMPARE(krecords->getKrecords(BookA, page, 3, 10, false, false), 2);
        page.clear();
        // The value travels beside the condition text and is bound to the question mark. It
        // matches nothing, and the count after it shows that the table is intact.
        const VokSqlCondition hostile("question = ?", {"'); drop table krecords; --"});
        QCOMPARE(krecords->getKrecords(BookA, page, 0, 10, false, false, hostile), 0);
        QCOMPARE(krecords->krecordsCount(BookA, false, false), 5);
    }

    void rowsAreNormalised()
    {
        DataFixture fixture;
        QList<FixtureItem> items{FixtureItem("<b>big</b>&amp;small", "line<br>two  words")};
        fixture.makePack(6, BookA, items, 0);
        // Without a bkid the row does not say which book it belongs to; the record must get it
        // from the book named in the call.
        fixture.exec(fixture.packsDir() + "/pack_6.rdb", "update krecords set bkid = '' ");
        QSqlDatabase::database("fixture:" + fixture.packsDir() + "/pack_6.rdb").close();
        fixture.addBook(BookA, "A", 6, 1);
        VokKrecords* krecords = VokKrecords::instance();
        QVector<VokKrecord> page;
        QSqlDatabase db;
        // Book condition by bkid finds nothing now; read the pack directly.
        QVERIFY(VokPackDatabases::instance()->database(db, 6, 0));
        QCOMPARE(krecords->getKrecordsBySql(db, "SELECT * FROM krecords", {}, page, 1, BookA), 1);
        // Pairs with the database() call above, which took the pack for direct use.
        VokPackDatabases::instance()->release(6, true);
        // The tags are removed and the entity decoded; on the next line the break becomes a
        // newline and the double space a single one.
        QCOMPARE(page.first().question, QString("big&small"));
        QCOMPARE(page.first().answer, QString("line\ntwo words"));
        QCOMPARE(page.first().kbiid, 1);
        QCOMPARE(page.first().bkid, BookA);
    }

    void listOrders()
    {
        DataFixture fixture;
        fixture.makePack(6, BookA, {FixtureItem("pear", "1"), FixtureItem("Apple", "2"), FixtureItem("banana", "3")});
        fixture.addBook(BookA, "A", 6);
        VokKrecords* krecords = VokKrecords::instance();
        QVector<int> ids;
        QCOMPARE(krecords->krecordIds(BookA, ids, 1), 3);
        // Order 1 sorts by question without regard to case: Apple, banana, pear. A sort by
        // character code would also put the capital first, but that alone proves no more.
        QCOMPARE(ids, (QVector<int>{2, 3, 1}));
        QCOMPARE(krecords->krecordIds(BookA, ids, 2), 3);
        // krecordIds() appends to the vector, so the second list starts at position 3. It is the
        // reverse order: pear, banana, Apple.
        QCOMPARE(ids.mid(3), (QVector<int>{1, 3, 2}));
        QVector<int> shuffled;
        // Order 4 is random, so only the set of ids can be checked, after sorting. The condition
        // "id > 0" lets all three through.
        QCOMPARE(krecords->krecordIds(BookA, shuffled, 4, VokSqlCondition("id > ?", {0})), 3);
        std::sort(shuffled.begin(), shuffled.end());
        QCOMPARE(shuffled, (QVector<int>{1, 2, 3}));
    }

    void linkedContent()
    {
        DataFixture fixture;
        fixture.makePack(7, BookB, {FixtureItem("linked question", "linked answer")});
        // The fixture chose this _id when it made the pack, so it is read back to serve as the
        // link's target.
        const QString target = fixture.scalar(fixture.packsDir() + "/pack_7.rdb", "select _id from krecords").toString();
        QSqlDatabase::database("fixture:" + fixture.packsDir() + "/pack_7.rdb").close();
        FixtureItem link;
        link.linkId = target;
        link.linkBookId = BookB;
        FixtureItem lost;
        // Neither this item nor its book exists in the fixture, so the content cannot be filled in
        // locally and has to be requested.
        lost.linkId = "5c0000000000000000000ddd";
        lost.linkBookId = "5c0000000000000000000eee";
        fixture.makePack(6, BookA, {link, lost, FixtureItem("plain", "p")});
        fixture.addBook(BookA, "A", 6);
        fixture.addBook(BookB, "B", 7);
        VokTest::LinkFetch fetch;
        // Declared after fetch and so destroyed before it: the host is never left installed when
        // the object it points to is gone.
        VokDataHost::ScopedInstall installed(&fetch);
        QVector<VokKrecord> page;
        QCOMPARE(VokKrecords::instance()->getKrecords(BookA, page, 0, 0, false, false), 3);
        // The texts come from book B's item, while bkid stays book A, the book that lists the
        // link.
        QCOMPARE(page.at(0).question, QString("linked question"));
        QCOMPARE(page.at(0).id, 1);
        QCOMPARE(page.at(0).linkerId, 1);
        QCOMPARE(page.at(0).bkid, BookA);
        QVERIFY(page.at(1).needsLinkedContent());
        // Only the unresolved link is requested; the resolved one and the plain item must not
        // appear in the lists.
        QCOMPARE(fetch.krecords, QStringList{"5c0000000000000000000ddd"});
        QCOMPARE(fetch.books, QStringList{"5c0000000000000000000eee"});
    }

    // Content is missing only when there is a link and both texts are empty; one text is enough to
    // count as filled.
    void needsLinkedContent_data()
    {
        QTest::addColumn<QString>("linkId");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("needs");
        QTest::newRow("link, no texts") << "l" << "" << "" << true;
        QTest::newRow("link with a question") << "l" << "q" << "" << false;
        QTest::newRow("link with an answer") << "l" << "" << "a" << false;
        QTest::newRow("no link") << "" << "" << "" << false;
    }
    void needsLinkedContent()
    {
        QFETCH(QString, linkId);
        QFETCH(QString, question);
        QFETCH(QString, answer);
        QFETCH(bool, needs);
        VokKrecord record;
        record.link_id = linkId;
        record.question = question;
        record.answer = answer;
        QCOMPARE(record.needsLinkedContent(), needs);
        VokKrecord copy;
        // Assigned on a line of its own so that the assignment operator is used and not the copy
        // constructor.
        copy = record;
        QCOMPARE(copy.needsLinkedContent(), needs);
    }

    void recordsCrossQueuedSignals()
    {
        VokKrecord::registerMetaTypes();
        // Queued connections look types up by this name, so it has to be known to the meta-type
        // system.
        QVERIFY(QMetaType::type("QVector<VokKrecord>") != QMetaType::UnknownType);
        VokKrecord record;
        record._id = "x";
        record.mem.level = 7;
        // Packing into a QVariant and back copies the records as a queued signal would, with the
        // nested mem included.
        const QVariant carried = QVariant::fromValue(QVector<VokKrecord>{record});
        const QVector<VokKrecord> back = carried.value<QVector<VokKrecord>>();
        QCOMPARE(back.size(), 1);
        QCOMPARE(back.first().mem.level, 7);
    }

    void notebookRowsFromTheServer()
    {
        DataFixture fixture;
        const QString notebook = DataFixture::newId();
        fixture.addUser(DataFixture::defaultUid(), notebook);
        QSqlDatabase db;
        // Preset to the opposite of what is expected, so the check fails if the call does not
        // write it.
        bool existed = true;
        QVERIFY(VokDatabase::instance()->openNotebookDatabase(db, notebook, existed));
        QVERIFY(!existed);
        // The note has sync 0, which marks it as not yet sent, and ts 5, by which later queries
        // tell it from the server's notes.
        QVERIFY(QSqlQuery(db).exec("insert into krecords (id, _id, kbiid, sync, ts, question) "
                                   "values (1, 'local', 1, 0, 5, 'unsent')"));
        VokKrecords* krecords = VokKrecords::instance();
        QVERIFY(!krecords->dataForSync().isEmpty());
        // Asked before the update so that a count is already kept; the check after the update
        // shows whether it was dropped.
        const int newBefore = krecords->krecordsLearnCount(notebook, 0, -100).first;
        QSignalSpy changed(krecords, &VokKrecords::krecordChanged);

        // A reply of just the header line brings no notes, yet krecordChanged is still emitted
        // once, with the notebook's id.
        krecords->update("_id,kbiid,question,ts", false);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), notebook);
        // The kept counts went with the update: a row written behind the
        // store's back counts.
        QVERIFY(fixture.exec(notebookFile(fixture, notebook), "insert into krecords (id, _id, kbiid, sync, ts, question) "
                                                              "values (2, 'behind', 1, 1, 6, 'counted')"));
        QCOMPARE(krecords->krecordsLearnCount(notebook, 0, -100).first, newBefore + 1);
        QVERIFY(fixture.exec(notebookFile(fixture, notebook), "delete from krecords where _id = 'behind'"));
        QCOMPARE(fixture.scalar(notebookFile(fixture, notebook), "select count(*) from krecords").toInt(), 1);

        // Fields are separated by commas, so a comma inside a text arrives as "&dot;" and is
        // turned back on storing. The second note has a quote in its text.
        krecords->update("_id,kbiid,question,ts\n5c0000000000000000000e01,1,a&dot;b,9\n"
                         "5c0000000000000000000e02,1,it's,3\n",
                         false);
        // The server's notes come in beside the note it did not answer, which
        // stays unsynced to go up again.
        QCOMPARE(fixture.scalar(notebookFile(fixture, notebook), "select count(*) from krecords").toInt(), 3);
        QCOMPARE(fixture.scalar(notebookFile(fixture, notebook),
                                "select question from krecords where _id = '5c0000000000000000000e01'").toString(),
                 QString("a,b"));
        // Leaves out the local note with its ts of 5; the smallest sync being 1 means both server
        // notes are stored as synced.
        QCOMPARE(
            fixture.scalar(notebookFile(fixture, notebook), "select min(sync) from krecords where ts != 5").toInt(), 1);
        QCOMPARE(
            fixture.scalar(notebookFile(fixture, notebook), "select sync from krecords where _id = 'local'").toInt(),
            0);
        QVERIFY(krecords->dataForSync().contains("unsent"));

        QVector<VokKrecord> page;
        QCOMPARE(
            krecords->getKrecords(notebook, page, 0, 0, false, false, VokSqlCondition(), " order by question desc"), 3);
        QSet<uint> times;
        // Compared as a set, because the page is sorted by question and the times need not be in
        // order.
        for (const VokKrecord& record : page)
            times << record.ts;
        QCOMPARE(times, (QSet<uint>{9, 3, 5}));
    }

    // A notebook made before its lists were read in pages gets their
    // index when it is opened.
    void anOlderNotebookGetsTheTimeIndexOnOpen()
    {
        DataFixture fixture;
        const QString notebook = DataFixture::newId();
        fixture.addUser(DataFixture::defaultUid(), notebook);
        const QString file = notebookFile(fixture, notebook);
        QVERIFY(QFile::copy(VokDatabase::instance()->templateFile("notebook"), file));
        // The copy takes over the template's permissions, which may be read-only, and the index
        // could not be dropped then.
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // Without the index the copy looks like a notebook of the older kind.
        QVERIFY(fixture.exec(file, "drop index krecords_ts"));
        QSqlDatabase db;
        bool existed = false;
        QVERIFY(VokDatabase::instance()->openNotebookDatabase(db, notebook, existed));
        QVERIFY(existed);
        // The exact text matters: the index has to cover ts and then id, in that order.
        QCOMPARE(fixture.scalar(file, "select sql from sqlite_master where name = 'krecords_ts'").toString(),
                 QString("CREATE INDEX krecords_ts ON krecords (ts, id)"));
    }

    // One note the notebook cannot take (refused by the file, or a line
    // that does not fit the header) sends every note of the reply back:
    // the note already there keeps its text and the new one is not added.
    void aNoteThatFailsRollsTheWholeUpdateBack_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("refuse");
        QTest::newRow("refused by the file") << "5c0000000000000000000e01,1,refused,9" << true;
        // Five fields against the four of the header.
        QTest::newRow("malformed") << "5c0000000000000000000e01,1,too,many,fields" << false;
    }
    void aNoteThatFailsRollsTheWholeUpdateBack()
    {
        QFETCH(QString, line);
        QFETCH(bool, refuse);
        DataFixture fixture;
        const QString notebook = DataFixture::newId();
        fixture.addUser(DataFixture::defaultUid(), notebook);
        QSqlDatabase db;
        bool existed = true;
        QVERIFY(VokDatabase::instance()->openNotebookDatabase(db, notebook, existed));
        const QString file = notebookFile(fixture, notebook);
        // The note with this _id is there beforehand, so the failing line is an update of it and
        // not an insert.
        QVERIFY(fixture.exec(file, "insert into krecords (id, _id, kbiid, sync, ts, question) "
                                   "values (1, '5c0000000000000000000e01', 1, 1, 5, 'mine')"));
        // The trigger acts only on updates that set this text, so the new note before it is
        // accepted and the failure comes in the middle of the reply.
        if (refuse)
            QVERIFY(fixture.exec(file, "create trigger refuse before update on krecords when new.question = "
                                       "'refused' begin select raise(abort, 'refused'); end"));

        // The good note stands first. It has been handled when the next line fails, so its absence
        // afterwards shows the rollback.
        const bool written = VokKrecords::instance()->update(
            "_id,kbiid,question,ts\n5c0000000000000000000e02,1,new,9\n" + line + "\n", false);
        // Joins the questions of all notes into one text: just "mine" means the old note is
        // unchanged and "new" is gone.
        QCOMPARE(fixture.scalar(file, "select group_concat(question) from krecords").toString(), QString("mine"));
        QVERIFY(!written);

        // The same reply without the failing note is written whole.
        QVERIFY(VokKrecords::instance()->update("_id,kbiid,question,ts\n5c0000000000000000000e02,1,new,9\n", false));
        // The inner query sorts by id so that the joined text has the old note first.
        QCOMPARE(fixture
                     .scalar(file, "select group_concat(question, ' ') from (select question from krecords "
                                   "order by id)")
                     .toString(),
                 QString("mine new"));
    }
};

VOK_TEST_MAIN_CORE(TestVokKrecords)
#include "tst_vokkrecords.moc"
