#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

#include "apppref.h"
#include "fakeclock.h"
#include "fixturedata.h"
#include "vokdatabase.h"
#include "vokkbases.h"
#include "vokkrecords.h"
#include "voktest.h"

using VokTest::DataFixture;
using VokTest::FixtureItem;

namespace {
const QString Book = QStringLiteral("5c0000000000000000000a01");

VokKrecord noted(const QString& id, const QString& ref)
{
    VokKrecord record;
    record._id = id;
    record.ref_id = ref;
    record.kbiid = 1;
    record.bkid = Book;
    return record;
}

QString notebookFile(DataFixture& fixture, const QString& notebookId)
{
    return fixture.dataDir() + "/pack_" + notebookId + ".rdb";
}

VokKrecord withText(int kbiid, int qtype, const QString& question, const QString& answer = QString())
{
    VokKrecord record;
    record._id = "5c00000000000000000000aa";
    record.kbiid = kbiid;
    record.qtype = qtype;
    record.bkid = Book;
    record.question = question;
    record.answer = answer;
    return record;
}
} // namespace

// Notebook notes and the content helpers.
class TestVokNotes : public QObject
{
    Q_OBJECT

private slots:
    void addingTwiceKeepsOneLiveRow()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        const QString notebook = fixture.addNotebookUser();
        VokKrecords* krecords = VokKrecords::instance();
        QSignalSpy changed(krecords, &VokKrecords::krecordChanged);
        QVERIFY(!krecords->isNoteExists("k1"));
        QVERIFY(krecords->addNote(noted("k1", "r1")));
        QVERIFY(krecords->addNote(noted("k1", "r1")));
        QVERIFY(krecords->isNoteExists("k1"));
        const QString file = notebookFile(fixture, notebook);
        QCOMPARE(fixture.scalar(file, "select count(*) from krecords").toInt(), 1);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.first().first().toString(), notebook);
        // Removing, then adding again revives the same row.
        const int id = fixture.scalar(file, "select id from krecords").toInt();
        fixture.exec(file, "update krecords set sync = 1");
        QVERIFY(krecords->removeNote("k1"));
        QVERIFY(!krecords->isNoteExists("k1"));
        clock.advanceSecs(10);
        QVERIFY(krecords->addNote(noted("k1", "r1")));
        QCOMPARE(fixture.scalar(file, "select id from krecords where del = 0").toInt(), id);
        QCOMPARE(fixture.scalar(file, "select ts from krecords").toInt(), 1700000010);
        QCOMPARE(fixture.scalar(file, "select sync from krecords").toInt(), 0);
        // A hostile id is a value.
        QVERIFY(krecords->addNote(noted("x'); drop table krecords; --", "r2")));
        QVERIFY(krecords->isNoteExists("x'); drop table krecords; --"));
    }

    // A full notebook takes a note only in a removed row whose removal went
    // up: a removal still to go up is no room (the server must hear it), and
    // the refusal says that the next sync makes room.
    void notebookLimit_data()
    {
        QTest::addColumn<int>("removedSync");
        QTest::addColumn<bool>("reused");
        QTest::newRow("full: refused") << -1 << false;
        QTest::newRow("full with a removed row: reused") << 1 << true;
        QTest::newRow("full with a removal still to go up: refused") << 0 << false;
    }
    void notebookLimit()
    {
        QFETCH(int, removedSync);
        QFETCH(bool, reused);
        DataFixture fixture;
        const QString notebook = fixture.addNotebookUser();
        VokKrecords* krecords = VokKrecords::instance();
        QVERIFY(krecords->addNote(noted("seed", "r0")));
        const QString file = notebookFile(fixture, notebook);
        fixture.exec(file, "with recursive n(i) as (select 2 union all select i + 1 from n where i < 2000) "
                           "insert into krecords (id, _id, link_id, ref_id, kbiid, del, ts, sync) "
                           "select i, 'n' || i, 'l' || i, 'r' || i, 1, 0, 1, 1 from n");
        if (removedSync >= 0)
            fixture.exec(file, "update krecords set del = 1, sync = ? where id = 7", {removedSync});
        QSignalSpy exceeded(krecords, &VokKrecords::noteCountExceeded);
        QCOMPARE(krecords->addNote(noted("new", "rnew")), reused);
        QCOMPARE(exceeded.count(), reused ? 0 : 1);
        // A refusal says when a removal still to go up holds a row.
        if (!reused)
            QCOMPARE(exceeded.first().first().toBool(), removedSync == 0);
        QCOMPARE(fixture.scalar(file, "select count(*) from krecords").toInt(), 2000);
        QCOMPARE(fixture.scalar(file, "select link_id from krecords where id = 7").toString(),
                 QString(reused ? "new" : "l7"));
    }

    // Two computers that synced hold the same removed rows. A removed row
    // taken for another item gets a new object id, so the note made here
    // and one made there in the same row never share an id (the server
    // keeps one row per id); the old id stays removed. A removal that has
    // not gone up yet is left to go up, and the note takes a new row.
    // Either way the note holds what a new note holds: a server's row
    // carries the removed note's own word, meaning and notes, which would
    // stand in for the added item's.
    void aRemovedRowTakenForAnotherItemGetsANewId_data()
    {
        QTest::addColumn<bool>("removalSynced");
        QTest::newRow("its removal went up: the row is reused") << true;
        QTest::newRow("its removal is still to go up: a new row") << false;
    }
    void aRemovedRowTakenForAnotherItemGetsANewId()
    {
        QFETCH(bool, removalSynced);
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        const QString notebook = fixture.addNotebookUser();
        const QString file = notebookFile(fixture, notebook);
        VokKrecords* krecords = VokKrecords::instance();
        QVERIFY(krecords->addNote(noted("k1", "r1")));
        QVERIFY(fixture.exec(file,
                             "update krecords set bkid = ?, qtype = 1, question = 'removed word', "
                             "answer = 'its meaning', notes = 'its notes', notes1 = '1,2', ord = 9",
                             {notebook}));
        const QString oldId = fixture.scalar(file, "select _id from krecords where link_id = 'k1'").toString();
        QVERIFY(krecords->removeNote("k1"));
        if (removalSynced)
            fixture.exec(file, "update krecords set sync = 1");
        clock.advanceSecs(10);
        QVERIFY(krecords->addNote(noted("k2", "r2")));
        const QString newId = fixture.scalar(file, "select _id from krecords where link_id = 'k2'").toString();
        QVERIFY(!newId.isEmpty());
        QVERIFY(newId != oldId);
        QCOMPARE(fixture.scalar(file, "select count(*) from krecords").toInt(), removalSynced ? 1 : 2);
        QCOMPARE(fixture.scalar(file, "select del || ',' || sync from krecords where _id = ?", {newId}).toString(),
                 QString("0,0"));
        QCOMPARE(fixture
                     .scalar(file,
                             "select quote(bkid) || ',' || qtype || ',' || quote(question) || ',' || quote(answer) "
                             "|| ',' || quote(notes) || ',' || quote(notes1) || ',' || ord from krecords "
                             "where _id = ?",
                             {newId})
                     .toString(),
                 QString("NULL,0,NULL,NULL,NULL,NULL,0"));
        // What goes up: the new note, and the old one's removal when the
        // server has not heard it yet.
        QStringList sent;
        for (const QJsonValue& row : QJsonDocument::fromJson(krecords->dataForSync()).array())
            sent << row.toObject().value("_id").toString() + ":" + row.toObject().value("del").toVariant().toString();
        sent.sort();
        QStringList expected{newId + ":0"};
        if (!removalSynced)
            expected << oldId + ":1";
        expected.sort();
        QCOMPARE(sent, expected);
    }

    // After two computers noted the same item, the note that lost the merge
    // is a removed row of the item beside its live one: noting the item
    // again finds the live one and leaves one note, not two.
    void anItemWithALiveAndARemovedNoteIsNotedOnce()
    {
        DataFixture fixture;
        const QString notebook = fixture.addNotebookUser();
        const QString file = notebookFile(fixture, notebook);
        VokKrecords* krecords = VokKrecords::instance();
        // The notebook's file is made as it is first opened.
        QVERIFY(!krecords->isNoteExists("k1"));
        QVERIFY(fixture.exec(file, "insert into krecords (id, _id, link_id, ref_id, kbiid, del, ts, sync) values "
                                   "(1, 'lost', 'k1', 'r1', 1, 1, 20, 1), (2, 'kept', 'k1', 'r1', 1, 0, 10, 1)"));
        QVERIFY(krecords->isNoteExists("k1"));
        QCOMPARE(krecords->addNoteWithResult(noted("k1", "r1")), VokKrecords::NoteAdd::AlreadyNoted);
        QCOMPARE(fixture.scalar(file, "select group_concat(_id) from krecords where del = 0").toString(),
                 QString("kept"));
        QCOMPARE(fixture.scalar(file, "select count(*) from krecords where sync = 0").toInt(), 0);
    }

    // The visitor has no notebook: an add is refused and says so, so that
    // the page can tell the user why nothing was added.
    void withoutANotebookAnAddSaysWhy()
    {
        DataFixture fixture;
        fixture.addUser(DataFixture::defaultUid());
        VokKrecords* krecords = VokKrecords::instance();
        QSignalSpy missing(krecords, &VokKrecords::notebookMissing);
        QVERIFY(!VokKrecords::hasNotebook());
        QVERIFY(!krecords->addNote(noted("k1", "r1")));
        QCOMPARE(missing.count(), 1);
        QVERIFY(!krecords->removeNote("k1"));
        QVERIFY(!krecords->isNoteExists("k1"));
        QCOMPARE(missing.count(), 1);
    }
    void withANotebookNothingIsMissing()
    {
        DataFixture fixture;
        fixture.addNotebookUser();
        VokKrecords* krecords = VokKrecords::instance();
        QSignalSpy missing(krecords, &VokKrecords::notebookMissing);
        QVERIFY(VokKrecords::hasNotebook());
        QVERIFY(krecords->addNote(noted("k1", "r1")));
        QCOMPARE(missing.count(), 0);
    }

    void cardTypes_data()
    {
        QTest::addColumn<int>("kbiid");
        QTest::addColumn<int>("qtype");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("type");
        QTest::newRow("plain in a word kbase") << 1 << 0 << "[[audio(a.mp3)]]" << 0;
        QTest::newRow("sound markup elsewhere") << 8 << 0 << "[[audio(a.mp3)]]" << 17;
        QTest::newRow("picture markup elsewhere") << 8 << 0 << "[[image(a.png)]]" << -1;
        QTest::newRow("picture item") << 1 << 1 << "" << 1;
        QTest::newRow("recite item") << 8 << 4 << "" << 4;
        QTest::newRow("choice item has no card") << 1 << 3 << "" << -1;
        QTest::newRow("unknown type") << 1 << 9 << "" << -1;
    }
    void cardTypes()
    {
        QFETCH(int, kbiid);
        QFETCH(int, qtype);
        QFETCH(QString, question);
        QFETCH(int, type);
        DataFixture fixture;
        fixture.addKbase(8, 3, 0);
        const VokKrecord record = withText(kbiid, qtype, question);
        QCOMPARE(VokKrecords::instance()->cardType(record), type);
        QCOMPARE(VokKrecords::instance()->hasCardType(record), type >= 0);
    }

    void voiceFiles_data()
    {
        QTest::addColumn<int>("kbiid");
        QTest::addColumn<int>("qtype");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::newRow("English: the trailing mark becomes _ too")
            << 1 << 0 << "Hello, World!" << "hello_world_" << "/books/voices/1/voice/h/hello_world_.mp3";
        QTest::newRow("other kbase: percent-encoded") << 2 << 0 << "Grüße" << "gr%C3%BC%C3%9Fe"
                                                      << "/books/voices/2/voice/gr%C3%BC%C3%9Fe.mp3";
        QTest::newRow("own sound markup") << 3 << 0 << "[[audio(say.mp3x)]] and [[audio(b.mp3)]]" << "say.mp3"
                                          << "/books/5c0000000000000000000a01/bks/say.mp3";
        QTest::newRow("markup leaving the folder") << 3 << 0 << "[[audio(../../x.mp3)]]" << "../../x.mp3" << "";
        QTest::newRow("audio item by id") << 2 << 6 << "" << "5c00000000000000000000aa"
                                          << "/books/voices/krs/5c00000000000000000000aa.mp3";
    }
    void voiceFiles()
    {
        QFETCH(int, kbiid);
        QFETCH(int, qtype);
        QFETCH(QString, question);
        QFETCH(QString, name);
        QFETCH(QString, path);
        DataFixture fixture;
        fixture.addKbase(2, 1, 1, 0, QString(), "de");
        fixture.addKbase(3, 1, 0);
        const VokKrecord record = withText(kbiid, qtype, question);
        VokKrecords* krecords = VokKrecords::instance();
        QCOMPARE(krecords->voiceName(record), name);
        QCOMPARE(krecords->voicePath(name, record), path);
        QCOMPARE(krecords->soundSource(record, false), path);
    }

    // A look-up made while the catalogue holds no English kbase yet (before
    // its first download, say) is not kept: once the kbase is there, its
    // items get the English voice path.
    void englishKbaseIsLookedUpAgainUntilFound()
    {
        DataFixture fixture;
        const VokKrecord record = withText(1, 0, "Hello, World!");
        QVERIFY(fixture.exec(fixture.coreFile(), "update kbases set lang_code = 'xx' where iid = 1"));
        VokKbases::instance()->kbaseList();
        VokKrecords* krecords = VokKrecords::instance();
        QCOMPARE(krecords->voicePath(krecords->voiceName(record), record),
                 QString("/books/voices/1/voice/hello_world_.mp3"));
        QVERIFY(fixture.exec(fixture.coreFile(), "update kbases set lang_code = 'en' where iid = 1"));
        VokKbases::instance()->kbaseList();
        QCOMPARE(krecords->voicePath(krecords->voiceName(record), record),
                 QString("/books/voices/1/voice/h/hello_world_.mp3"));
    }

    void longVoiceNamesEndInTheirDigest()
    {
        DataFixture fixture;
        const QString question(70, QChar('a'));
        const QString name = VokKrecords::instance()->voiceName(withText(1, 0, question));
        QCOMPARE(name, question.left(64) + "_" + VokKrecords::md5Hex(question));
        QCOMPARE(VokKrecords::md5Hex("abc"), QString("900150983cd24fb0d6963f7d28e17f72"));
    }

    void speechRequestEncodesTheText()
    {
        DataFixture fixture;
        const QUrl url(VokKrecords::instance()->soundSource(withText(1, 0, "a&b#c+d_e"), true));
        QCOMPARE(url.path(), QString("/translate_tts"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue("tl"), QString("en"));
        QCOMPARE(query.queryItemValue("q", QUrl::FullyDecoded), QString("a&b#c+d e"));
        QCOMPARE(query.queryItemValue("ie"), QString("UTF-8"));
    }

    void dictionaryNotesFillAnEmptySoundmark()
    {
        DataFixture fixture;
        const QString dictionary = "5c00000000000000000d1c01";
        QList<FixtureItem> items;
        items << FixtureItem("word", "meaning") << FixtureItem("other", "meaning");
        fixture.makePack(7, dictionary, items);
        const QString pack = fixture.packsDir() + "/pack_7.rdb";
        const QString ref = fixture.scalar(pack, "select _id from krecords where question = 'word'").toString();
        const QString other = fixture.scalar(pack, "select _id from krecords where question = 'other'").toString();
        fixture.exec(pack, "update krecords set notes1 = '/wɜːd/' where _id = ?", {ref});
        fixture.exec(pack, "update krecords set notes1 = '/ˈʌðə/' where _id = ?", {other});
        fixture.addBook(dictionary, "dictionary", 7);
        fixture.exec(fixture.coreFile(), "update kbases set dict_bkid = ? where iid = 1", {dictionary});
        VokKrecord record = withText(1, 0, "word");
        record.ref_id = ref;
        QCOMPARE(VokKrecords::instance()->dictionaryNotes(record), QString("/wɜːd/"));

        // A page of rows is filled at once: each row without a text of its
        // own gets its item's, the others keep theirs.
        QVector<VokKrecord> rows(5, record);
        rows[1].ref_id = other;
        rows[2].notes1 = "own";
        rows[3].ref_id = "5c00000000000000000d1cff";
        VokKrecords::instance()->fillDictionaryNotes(rows, 1);
        QStringList texts;
        for (const VokKrecord& row : rows)
            texts << row.notes1;
        QCOMPARE(texts, (QStringList{"", "/ˈʌðə/", "own", "", "/wɜːd/"}));

        record.notes1 = "own";
        QVERIFY(VokKrecords::instance()->dictionaryNotes(record).isEmpty());
    }
};

VOK_TEST_MAIN_CORE(TestVokNotes)
#include "tst_voknotes.moc"
