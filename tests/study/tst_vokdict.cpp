// The dictionary's look-ups and its history store over a small dictionary
// book: the three search forms, exact matches, hostile input, the query
// plans, and the per-user, per-kbase history.

#include <memory>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include "apppref.h"
#include "dictfixture.h"
#include "historylist.h"
#include "vokdatabase.h"
#include "vokdict.h"
#include "vokkrecords.h"
#include "voktest.h"

using VokTest::DataFixture;

namespace {

// Owner of the rows that must stay put while the default user's history grows, is trimmed and is
// cleared.
const QString OtherUser = QStringLiteral("5a00000000000000000000b2");
constexpr int OtherKbase = 9;

// Keeps the order of the rows, so a comparison with an expected list checks the sorting as well as
// the matches.
QStringList questions(const QVector<VokKrecord>& rows)
{
    QStringList list;
    for (const VokKrecord& row : rows)
        list << row.question;
    return list;
}

// The default limit of 30 is above the longest list expected here, eleven words, so only a test
// that passes its own limit sees a cut.
QStringList search(const QString& text, int limit = 30)
{
    QVector<VokKrecord> rows;
    VokDict::instance()->search(text, rows, limit);
    return questions(rows);
}

} // namespace

// Qt Test calls init before and cleanup after each test function, and again for each row of its
// _data function. Every case therefore starts from a new fixture and dictionary book, and no
// history or rank carries over to the next.
class TestVokDict : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    QString m_pack;

    int count(const QString& sql, const QVariantList& values = {})
    {
        return m_fixture->scalar(m_fixture->userFile(), sql, values).toInt();
    }

    // The history rows of a user and kbase, newest first.
    QStringList historyOf(const QString& uid, int kbiid)
    {
        QStringList words;
        QSqlQuery query(m_fixture->open(m_fixture->userFile()));
        // Recency is read off the id alone, so a word that is looked up again has to end up with a
        // higher id to come first.
        query.prepare("select search_string from dict_histories where uid = ? and kbiid = ? order by id desc");
        query.addBindValue(uid);
        query.addBindValue(kbiid);
        query.exec();
        while (query.next())
            words << query.value(0).toString();
        return words;
    }

    // Writes the row directly instead of through HistoryList, so nothing is trimmed or moved and
    // the test chooses the id it will look for later.
    void addRow(int id, const QString& uid, int kbiid, const QString& word)
    {
        m_fixture->exec(m_fixture->userFile(),
                        "insert into dict_histories (id, uid, kbiid, search_string, answer) values (?, ?, ?, ?, 'x')",
                        {id, uid, kbiid, word});
    }

private slots:
    void init()
    {
        m_fixture.reset(new DataFixture);
        m_pack = VokTest::makeDictBook(*m_fixture);
    }

    // Frees the fixture before the next init builds its own. The reset in init alone would
    // construct the new one while the old one still existed.
    void cleanup() { m_fixture.reset(); }

    void theDictionaryBookIsTheSmallestIdOfAnyKbase()
    {
        // Kbase 1 names the fixture dictionary; a second kbase names one
        // with a larger id.
        m_fixture->addKbase(OtherKbase, 1, 1, 0, "ffffffffffffffffffffffff");
        // Drops the instance so that the next call builds one with both kbases in place. The book
        // and the kbase must then belong together: the smaller book id and kbase 1, not 9.
        VokDict::destroyInstance();
        QCOMPARE(VokDict::instance()->dictBookId(), VokTest::dictBookId());
        QCOMPARE(VokDict::instance()->kbiid(), 1);
    }

    void searchForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("expected");

        // Case-blind order, the capital in its place; a small limit is
        // raised to ten.
        QTest::newRow("prefix") << "ap" << 30
                                << QStringList{"apart", "ape", "apex", "apnea", "appear", "append", "apple",
                                               "Apply", "apricot", "apron", "apt"};
        // Eleven words start with "ap". A limit of 3 gives the first ten of them, so only "apt",
        // the last in order, is missing.
        QTest::newRow("prefix, limit raised") << "ap" << 3
                                              << QStringList{"apart", "ape", "apex", "apnea", "appear", "append",
                                                             "apple", "Apply", "apricot", "apron"};
        QTest::newRow("prefix, capitals") << "APP" << 30 << QStringList{"appear", "append", "apple", "Apply"};
        QTest::newRow("star") << "a*e" << 30 << QStringList{"ace", "age", "ape", "apple"};
        // A pattern has to cover the whole word, unlike a plain prefix: "apex" fits neither this
        // row nor the one above. The question mark stands for exactly one character, which is why
        // "apple" drops out here.
        QTest::newRow("question mark") << "a?e" << 30 << QStringList{"ace", "age", "ape"};
        QTest::newRow("leading star") << "*ly" << 30 << QStringList{"Apply"};
        QTest::newRow("expression") << "~^a.e$" << 30 << QStringList{"ace", "age", "ape"};
        // An expression keeps its case although the index range is blind to it.
        QTest::newRow("expression, case") << "~^Ap" << 30 << QStringList{"Apply"};
        // The "r" is optional, so the text every match must start with is only "ap". An index
        // range starting at "apr" would lose both "ape" and "apex".
        QTest::newRow("expression, optional letter") << "~^apr?e" << 30 << QStringList{"ape", "apex"};
        // The alternatives share no start that can be read off before the bracket, and the result
        // comes in dictionary order, not in the order they are written.
        QTest::newRow("expression, alternatives") << "~^(age|ace)$" << 30 << QStringList{"ace", "age"};
        QTest::newRow("apostrophe, prefix") << "o'clock" << 30 << QStringList{"o'clock"};
        QTest::newRow("apostrophe, star") << "o'c*" << 30 << QStringList{"o'clock"};
        QTest::newRow("apostrophe, expression") << "~^o'c" << 30 << QStringList{"o'clock"};
        QTest::newRow("beyond ASCII") << "\u00fcb" << 30 << QStringList{"\u00fcber"};
        QTest::newRow("injection") << "'); drop table mems; --" << 30 << QStringList();
        // The bracket is never closed, so the expression cannot be compiled; the search has to
        // come back with an empty list.
        QTest::newRow("invalid expression") << "~(" << 30 << QStringList();
        QTest::newRow("no match") << "zz" << 30 << QStringList();
        // Every word starts with the empty prefix, yet an empty box must list nothing.
        QTest::newRow("empty") << "" << 30 << QStringList();
    }

    void searchForms()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QStringList, expected);
        QCOMPARE(search(text, limit), expected);
        // Asks whether the count could be read, not what it is: an empty table still gives a valid
        // 0, a dropped one gives no value. This matters most for the row that carries a drop
        // statement.
        QVERIFY2(m_fixture->scalar(m_fixture->userFile(), "select count(*) from mems").isValid(),
                 "table mems is gone");
    }

    // "%", "_" and the escape typed in the box are letters of the word, in
    // every form: only "*" and "?" are wildcards.
    void likeCharactersAreLiteral_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("percent") << "%" << QStringList{"%off"};
        QTest::newRow("underscore first") << "_b" << QStringList{"_b"};
        // The C++ literal is the three characters a, backslash, percent. If the typed backslash
        // acted as an escape, the prefix would become "a%" and find "a%b" instead.
        QTest::newRow("backslash and percent") << "a\\%" << QStringList{"a\\%"};
        // As a wildcard the underscore would also let in "a%b" and "axb".
        QTest::newRow("underscore inside") << "a_b" << QStringList{"a_b"};
        QTest::newRow("percent inside") << "a%b" << QStringList{"a%b"};
        // "ab" is in the book but has nothing between its letters, so it must not appear.
        QTest::newRow("question mark beside them") << "a?b" << QStringList{"a%b", "a_b", "axb"};
        QTest::newRow("star after a backslash") << "a\\*" << QStringList{"a\\%", "a\\x"};
        QTest::newRow("star before a percent") << "*\\%" << QStringList{"a\\%"};
    }
    void likeCharactersAreLiteral()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QList<VokTest::FixtureItem> words = VokTest::dictWords();
        for (const QString word : {"%off", "_b", "ab", "a_b", "axb", "a%b", "a\\%", "a\\x"})
            words << VokTest::FixtureItem(word, "sign");
        // Builds the book again with the sign words added to the standard ones, before the first
        // search of this test.
        m_pack = VokTest::makeDictBook(*m_fixture, 6, words);
        QCOMPARE(search(text), expected);
    }

    void resultsCarryTheUsersRank()
    {
        // The rank is tied to the word by its ref_id, so that id is fetched from the pack first
        // and the mem is stored under it.
        const QString refId = m_fixture->scalar(m_pack, "select ref_id from krecords where question = 'apple'").toString();
        m_fixture->addMem(DataFixture::defaultUid(), refId, 9);
        QVector<VokKrecord> rows;
        VokDict::instance()->search("apple", rows, 30);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().mem.level, 9);
        QCOMPARE(rows.first().kbiid, 1);
    }

    void exactMatchIgnoresCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("question");
        QTest::newRow("capital") << "Apple" << "apple";
        QTest::newRow("all capitals") << "APPLY" << "Apply";
        QTest::newRow("apostrophe") << "O'CLOCK" << "o'clock";
        QTest::newRow("prefix only") << "app" << "";
        // Read as a pattern, "app%" would find "appear", "append", "apple" and "Apply"; as plain
        // text it equals none of them.
        QTest::newRow("pattern stays text") << "app%" << "";
        QTest::newRow("empty") << "" << "";
    }

    void exactMatchIgnoresCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, question);
        const VokKrecord match = VokDict::instance()->exactMatch(text);
        QCOMPARE(match.question, question);
        // A miss has to be recognisable by the empty _id too, not only by the empty question.
        QCOMPARE(match._id.isEmpty(), question.isEmpty());
    }

    void withoutADictionaryNothingIsFoundOrRecorded()
    {
        // There is no where clause, so every kbase loses its dictionary. The instances dropped
        // below may still hold what was read before the change.
        m_fixture->exec(m_fixture->coreFile(), "update kbases set dict_bkid = ''");
        VokKbases::instance()->kbaseList();
        VokBooks::destroyInstance();
        VokDict::destroyInstance();
        QVERIFY(VokDict::instance()->dictBookId().isEmpty());
        QVERIFY(search("ap").isEmpty());
        QVERIFY(VokDict::instance()->exactMatch("apple").isEmpty());
        HistoryList history;
        history.addHisRec("apple");
        QCOMPARE(count("select count(*) from dict_histories"), 0);
    }

    // Every form reads a range or the order of the dictionary index: no
    // scan of the book's rows, no sort of them.
    void lookUpsReadTheIndex_data()
    {
        QTest::addColumn<QString>("text");
        // Whether the plan must narrow by the question itself. "*ly" has no fixed start, so only
        // the book can bound it.
        QTest::addColumn<bool>("range");
        QTest::newRow("prefix") << "app" << true;
        QTest::newRow("star") << "a*e" << true;
        QTest::newRow("leading star") << "*ly" << false;
        QTest::newRow("expression") << "~^a.e$" << true;
        // The equals sign is a marker of this test: it selects exactCondition and is cut off
        // before the text is used.
        QTest::newRow("exact") << "=apple" << true;
    }

    void lookUpsReadTheIndex()
    {
        QFETCH(QString, text);
        QFETCH(bool, range);
        // A connection of its own that knows REGEXP, as the pack pool's do.
        QSqlDatabase pack = QSqlDatabase::addDatabase("QSQLITE", "plan");
        // Without the REGEXP option SQLite has no function behind that operator, and a statement
        // using it could not be prepared.
        pack.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_ENABLE_REGEXP");
        pack.setDatabaseName(m_pack);
        QVERIFY(pack.open());
        // Also runs when a QVERIFY returns early. The query is declared later and so is destroyed
        // first; then the connection is closed, its last handle released and the name removed,
        // since Qt warns if a connection is removed while in use.
        const auto removePlan = qScopeGuard([&pack] {
            pack.close();
            pack = QSqlDatabase();
            QSqlDatabase::removeDatabase("plan");
        });
        QSqlRecord fields = pack.record("krecords");
        QStringList columns;
        for (int i = 0; i < fields.count(); ++i)
            columns << fields.fieldName(i);
        VokSqlCondition condition;
        if (text.startsWith('='))
            condition = VokDict::exactCondition(text.mid(1));
        else
            QVERIFY(VokDict::searchCondition(text, condition));
        // The statement the krecord store runs for the dictionary book.
        const VokSqlCondition book =
            VokKrecords::instance()->bookCondition(columns, VokTest::dictBookId(), true, QString());
        QSqlQuery query(pack);
        QVERIFY(query.prepare("EXPLAIN QUERY PLAN SELECT * FROM krecords " + book.text() + " and "
                              + condition.text() + " limit 0, 30"));
        // The placeholders are bound by position: the book's text comes first in the statement, so
        // its values must come first too.
        for (const QVariant& value : book.values() + condition.values())
            query.addBindValue(value);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        QStringList plan;
        // Column 3 of the plan is its readable detail, one step per row.
        while (query.next())
            plan << query.value(3).toString();
        const QString text2 = plan.join(" | ");
        QVERIFY2(text2.contains("USING INDEX krecords_dict_bkid"), qPrintable(text2));
        // SQLite names a temporary B-tree when it has to sort rows itself, so its absence shows
        // that the index supplies the order.
        QVERIFY2(!text2.contains("TEMP B-TREE"), qPrintable(text2));
        QVERIFY2(!text2.startsWith("SCAN"), qPrintable(text2));
        // Checked both ways: a bound on question must be there for the forms with a fixed start
        // and must be absent for the leading star.
        QCOMPARE(text2.contains("question>") || text2.contains("question="), range);
    }

    void theIndexIsMadeOnceAndSurvivesARun()
    {
        QVERIFY(VokDict::instance()->createIndexes());
        QCOMPARE(m_fixture->scalar(m_pack, "select count(*) from sqlite_master where name = 'krecords_dict_bkid'")
                     .toInt(),
                 1);
    }

    // ---- History ----

    void addHisRecStoresTheTextAndTheExactAnswer()
    {
        HistoryList history;
        history.addHisRec("Apple");
        history.addHisRec("zz");
        QVector<VokKrecord> entries;
        history.load(entries, DataFixture::defaultUid());
        QCOMPARE(entries.size(), 2);
        // The entry keeps the text as typed, "Apple", while its answer comes from the book's
        // "apple".
        QCOMPARE(entries.at(1).question, QString("Apple"));
        QCOMPARE(entries.at(1).answer, QString("a round fruit"));
        QCOMPARE(entries.at(1).kbiid, 1);
        QVERIFY(entries.at(1)._id.isEmpty());
        QCOMPARE(entries.at(0).question, QString("zz"));
        // A word the dictionary lacks is recorded all the same, with an empty answer.
        QVERIFY(entries.at(0).answer.isEmpty());
        QVERIFY(entries.at(0).id > entries.at(1).id);
    }

    void aRepeatedWordMovesToTheTop()
    {
        HistoryList history;
        // After four look-ups the order is "o'clock", "ace", "apple"; the fifth lifts "apple" to
        // the top. Five look-ups leave three rows.
        for (const char* word : {"apple", "o'clock", "ace", "o'clock", "apple"})
            history.addHisRec(word);
        QCOMPARE(historyOf(DataFixture::defaultUid(), 1), (QStringList{"apple", "o'clock", "ace"}));
        // Looking up the newest entry again changes nothing.
        const int newest = history.maxId();
        history.addHisRec("apple");
        QCOMPARE(history.maxId(), newest);
    }

    void theTwentyFirstLookUpDropsTheOldest()
    {
        HistoryList history;
        for (int i = 1; i <= 21; ++i)
            history.addHisRec(QString("word%1").arg(i));
        const QStringList words = historyOf(DataFixture::defaultUid(), 1);
        QCOMPARE(words.size(), HistoryList::MaxEntries);
        QCOMPARE(words.first(), QString("word21"));
        // Twenty-one words against a limit of twenty: "word1" is gone and "word2" is now the
        // oldest.
        QCOMPARE(words.last(), QString("word2"));
    }

    void otherUsersAndKbasesAreUntouched()
    {
        // Another user's and another kbase's rows in the same file, the
        // other user's with more than twenty entries.
        for (int i = 1; i <= 25; ++i)
            addRow(i, OtherUser, 1, QString("other%1").arg(i));
        // Ids 26 and 27 follow the 25 rows above. If either row were deleted and written again,
        // the id checks below would show it.
        addRow(26, OtherUser, 1, "apple");
        addRow(27, DataFixture::defaultUid(), OtherKbase, "apple");
        HistoryList history;
        history.addHisRec("ace");
        history.addHisRec("apple");
        // With "ace" and "apple" this makes 22 words, so the trim runs as well, next to another
        // user who has 26 rows and must keep them all.
        for (int i = 1; i <= 20; ++i)
            history.addHisRec(QString("mine%1").arg(i));
        // The other user's "apple" was not moved, nor the other kbase's.
        QCOMPARE(count("select id from dict_histories where uid = ? and search_string = 'apple'", {OtherUser}), 26);
        QCOMPARE(count("select id from dict_histories where kbiid = ? and search_string = 'apple'", {OtherKbase}),
                 27);
        QCOMPARE(historyOf(OtherUser, 1).size(), 26);
        QCOMPARE(historyOf(DataFixture::defaultUid(), OtherKbase), QStringList{"apple"});
        QVector<VokKrecord> mine;
        history.load(mine, DataFixture::defaultUid());
        QCOMPARE(mine.size(), HistoryList::MaxEntries);
        QCOMPARE(mine.first().question, QString("mine20"));

        history.clear();
        QVERIFY(historyOf(DataFixture::defaultUid(), 1).isEmpty());
        QCOMPARE(historyOf(OtherUser, 1).size(), 26);
        QCOMPARE(historyOf(DataFixture::defaultUid(), OtherKbase), QStringList{"apple"});
    }

    void hostileWordsAreStoredAsTheyAre()
    {
        HistoryList history;
        const QString hostile = "'); drop table mems; --";
        history.addHisRec(hostile);
        // The repeat has to find the first row by this very text, quote included, for a single
        // entry to remain.
        history.addHisRec(hostile);
        QCOMPARE(historyOf(DataFixture::defaultUid(), 1), QStringList{hostile});
        QCOMPARE(count("select count(*) from mems"), 0);
    }

    void aFailedWriteLeavesTheHistoryAsItWas()
    {
        HistoryList history;
        history.addHisRec("ace");
        // The trim fails on a table it cannot write: the insert before it
        // goes too.
        m_fixture->exec(m_fixture->userFile(),
                        "create trigger refuse before delete on dict_histories begin "
                        "select raise(abort, 'refused'); end");
        // "ace" and "word1" to "word19" fill the twenty places without a delete. From "word20" on
        // each look-up needs a trim, the trigger aborts it, and the new row must be rolled back
        // with it.
        for (int i = 1; i <= 25; ++i)
            history.addHisRec(QString("word%1").arg(i));
        const QStringList words = historyOf(DataFixture::defaultUid(), 1);
        QCOMPARE(words.size(), HistoryList::MaxEntries);
        QVERIFY(!words.contains("word20"));
        // Each of the failed writes must have closed its transaction; one left open would swallow
        // later writes.
        QCOMPARE(VokDatabase::instance()->transactionDepth(), 0);
    }
};

VOK_TEST_MAIN_CORE(TestVokDict)
#include "tst_vokdict.moc"
