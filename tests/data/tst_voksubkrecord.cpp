/*
 * Builds a small dictionary, a sentence kbase related to it and a book of skip words, then checks
 * which dictionary entries VokSubKrecord finds for a sentence. Tests create the fixture, fill it
 * through dictionary() and pass a record from sentence() to subRefIds, which answers with ref ids
 * in sentence order. Because VokSubKrecord is one shared instance that keeps results by ref_id, a
 * record gets a new ref_id unless a test is about that very reuse.
 */
#include <QtTest>

#include "fixturedata.h"
#include "vokbooks.h"
#include "vokkbases.h"
#include "voksubkrecord.h"
#include "voktest.h"

using VokTest::DataFixture;
using VokTest::FixtureItem;

namespace {
const QString Dictionary = QStringLiteral("5c00000000000000000d1c01");
constexpr int SentenceKbase = 5;
constexpr int WordKbase = 6;

// Derives the id from the word, so an expected list can be written as words: "box" stands for
// "ref-box".
QString refOf(const QString& word)
{
    return "ref-" + word;
}

// A dictionary of words (kbase 6) related to a sentence kbase of kind 1
// (kbase 5), and the skip-word book.
void dictionary(DataFixture& fixture, const QStringList& words, const QStringList& skipWords = {})
{
    QList<FixtureItem> items;
    for (const QString& word : words) {
        FixtureItem item(word, "meaning of " + word);
        item.refId = refOf(word);
        items << item;
    }
    // Pack 7 holds the dictionary's entries; aSentenceIsSplitOncePerRun later empties its file by
    // name, so the two numbers must agree.
    fixture.makePack(7, Dictionary, items, WordKbase);
    fixture.addBook(Dictionary, "dictionary", 7, WordKbase);
    QList<FixtureItem> skip;
    for (const QString& word : skipWords)
        skip << FixtureItem(word, word);
    // The skip-word pack and book are created even when there are no skip words, so the lookup
    // meets an empty book, not an absent one.
    fixture.makePack(9, VokSubKrecord::skipWordBookId(), skip, WordKbase);
    fixture.addBook(VokSubKrecord::skipWordBookId(), "skip words", 9, WordKbase);
    // The dictionary's id ties this kbase to its book, and the sentence kbase below names this one
    // as related. The path from sentence to dictionary runs over both rows.
    fixture.addKbase(WordKbase, 1, 1, 0, Dictionary);
    fixture.addKbase(SentenceKbase, 1, 2, WordKbase);
}

// The new ref_id matters: with a repeated one, subRefIds would answer with the words kept from an
// earlier sentence.
VokKrecord sentence(const QString& answer, int kbiid = SentenceKbase)
{
    VokKrecord record;
    record._id = DataFixture::newId();
    record.ref_id = DataFixture::newId();
    record.kbiid = kbiid;
    record.answer = answer;
    return record;
}
} // namespace

// The words of a sentence found in the related dictionary.
class TestVokSubKrecord : public QObject
{
    Q_OBJECT

private slots:
    // Each row offers several forms of a word, so that it shows which form is tried first and not
    // merely that one is found.
    void wordRules_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("found");
        const QStringList four{"box", "boxes", "house", "and", "child", "children"};
        // The singular wins even though boxes and children are entries too. Capitals and
        // punctuation do not get in the way of a match.
        QTest::newRow("plurals, a short word, punctuation")
            << "Boxes, houses and, children!" << four << QStringList{"box", "house", "and", "child"};
        // The doubled consonant is shortened first: run is taken although runn and running are
        // there as well.
        QTest::newRow("running is run") << "running" << QStringList{"run", "runn", "running"} << QStringList{"run"};
        QTest::newRow("making is make") << "making" << QStringList{"make", "mak"} << QStringList{"make"};
        // This row and the next two fix the order for -ed: playe, then play, then played. Each
        // drops the form that won before.
        QTest::newRow("played tries playe first") << "played" << QStringList{"playe", "play", "played"}
                                                  << QStringList{"playe"};
        QTest::newRow("played then play") << "played" << QStringList{"play", "played"} << QStringList{"play"};
        QTest::newRow("played at last whole") << "played" << QStringList{"played"} << QStringList{"played"};
        // All five forms are in the dictionary, yet none may be found, so these words are passed
        // over before the lookup.
        QTest::newRow("i'm, don't and a are skipped") << "I'm don't a" << QStringList{"i", "i'm", "don", "don't", "a"}
                                                      << QStringList{};
        QTest::newRow("you're is you") << "you're" << QStringList{"you", "you're"} << QStringList{"you"};
        QTest::newRow("you're whole") << "you're" << QStringList{"you're"} << QStringList{"you're"};
        QTest::newRow("can't is can") << "can't" << QStringList{"can", "can't"} << QStringList{"can"};
        // ferris is ignored although it is an entry, and passed gives pass before the whole word
        // is tried.
        QTest::newRow("ferris ignored, passed is pass") << "ferris passed" << QStringList{"ferris", "pass", "passed"}
                                                        << QStringList{"pass"};
        QTest::newRow("passed whole when pass is missing") << "passed" << QStringList{"passed"}
                                                           << QStringList{"passed"};
        // Repeats are kept in their place, so the result has three ids for two entries.
        QTest::newRow("a word twice counts twice") << "the cat the" << QStringList{"the", "cat"}
                                                   << QStringList{"the", "cat", "the"};
        QTest::newRow("quotes are data") << "it's x'); drop table krecords; --" << QStringList{"it"}
                                         << QStringList{"it"};
    }
    void wordRules()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, words);
        QFETCH(QStringList, found);
        DataFixture fixture;
        dictionary(fixture, words);
        QStringList expected;
        for (const QString& word : found)
            expected << refOf(word);
        // Comparing lists checks order and repeats as well as content.
        QCOMPARE(VokSubKrecord::instance()->subRefIds(sentence(answer)), expected);
    }

    void skipWordsCountAsFoundAndAddNothing()
    {
        DataFixture fixture;
        // hello is both a dictionary entry and a skip word, so its absence from the result comes
        // from the skip book alone.
        dictionary(fixture, {"hello", "world", "hellos"}, {"hello"});
        QCOMPARE(VokSubKrecord::instance()->subRefIds(sentence("hello world")), QStringList{refOf("world")});
        // A skip word found by its plural form does not fall back to the
        // whole word either.
        QCOMPARE(VokSubKrecord::instance()->subRefIds(sentence("hellos")), QStringList{});
    }

    void onlySentencesOfKindOneAreSplit_data()
    {
        QTest::addColumn<int>("kbiid");
        QTest::addColumn<QString>("answer");
        QTest::newRow("a word kbase") << WordKbase << "box";
        QTest::newRow("an empty answer") << SentenceKbase << "";
    }
    void onlySentencesOfKindOneAreSplit()
    {
        QFETCH(int, kbiid);
        QFETCH(QString, answer);
        DataFixture fixture;
        dictionary(fixture, {"box"});
        VokKrecord record = sentence(answer, kbiid);
        QVERIFY(VokSubKrecord::instance()->subRefIds(record).isEmpty());
        // Not kept: the same ref_id with a sentence is split.
        record.kbiid = SentenceKbase;
        // The record keeps its ref_id on purpose. If the empty result had been stored under it,
        // this sentence would come back empty too.
        record.answer = "box";
        QCOMPARE(VokSubKrecord::instance()->subRefIds(record), QStringList{refOf("box")});
    }

    void aSentenceIsSplitOncePerRun()
    {
        DataFixture fixture;
        dictionary(fixture, {"box"});
        const VokKrecord record = sentence("box");
        QCOMPARE(VokSubKrecord::instance()->subRefIds(record), QStringList{refOf("box")});
        // Removes the entries behind the kept result. A second search would find nothing, so the
        // same answer can only come from the first call.
        fixture.exec(fixture.packsDir() + "/pack_7.rdb", "delete from krecords");
        QCOMPARE(VokSubKrecord::instance()->subRefIds(record), QStringList{refOf("box")});
    }

    void referenceBookFollowsTheRelatedKbase()
    {
        DataFixture fixture;
        dictionary(fixture, {"box"});
        VokSubKrecord* words = VokSubKrecord::instance();
        QCOMPARE(words->referenceBook(SentenceKbase)._id, Dictionary);
        QCOMPARE(words->referenceBook(SentenceKbase).kbiid, WordKbase);
        // The word kbase was added with 0 as its related kbase, so it has no reference book and
        // gets one whose kbiid is 0.
        QCOMPARE(words->referenceBook(WordKbase).kbiid, 0);
    }
};

VOK_TEST_MAIN_CORE(TestVokSubKrecord)
#include "tst_voksubkrecord.moc"
