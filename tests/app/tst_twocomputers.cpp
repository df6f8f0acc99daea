#include <memory>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "standinfixture.h"
#include "voktest.h"

using VokTest::StandinFixture;

namespace {

// A book of the English kbase shipped with the program beside the one the
// computers learn.
const QString OtherBook = QStringLiteral("5e0be10064656d6f03000066");
// The test's clock at the first run. Every run is a hundred seconds later
// than the one before, a run that answers items again an hour later: an
// answer to an item not yet due records nothing, and an hour brings every
// item learned once or twice due again.
constexpr qint64 FirstRunTime = 1760000000;
constexpr qint64 SecondsBetweenRuns = 100;
constexpr qint64 HourLater = 3600;
constexpr int RunLimitMs = 60000;

// One computer: a home of its own (settings, data folder, caches) and a copy
// of the program's folder.
struct Computer
{
    explicit Computer(const QString& name)
        : name(name)
    {
        for (const char* sub : {"/config", "/data", "/cache", "/runtime", "/tmp"})
            QDir().mkpath(home.path() + sub);
        QFile::setPermissions(home.path() + "/runtime",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString root = home.path();
        env.insert("HOME", root);
        env.insert("XDG_CONFIG_HOME", root + "/config");
        env.insert("XDG_DATA_HOME", root + "/data");
        env.insert("XDG_CACHE_HOME", root + "/cache");
        env.insert("XDG_RUNTIME_DIR", root + "/runtime");
        env.insert("TMPDIR", root + "/tmp");
        return env;
    }

    QString name;
    QTemporaryDir home;
    VokTest::ProgramDir program;
};

// What one run of a computer printed.
struct Run
{
    bool ok = false;
    qint64 time = 0;
    QString close;
    QJsonObject state;
};

QJsonArray member(const QJsonObject& state, const QString& name)
{
    return state.value(name).toArray();
}

// The user's mems rows by item, as the computer holds them.
QMap<QString, QJsonObject> memsOf(const QJsonObject& state)
{
    QMap<QString, QJsonObject> mems;
    for (const QJsonValue& row : member(state, "mems"))
        mems.insert(row.toObject().value("krid").toString(), row.toObject());
    return mems;
}

// A mems row without its local sync flag.
QJsonObject answerOf(QJsonObject row)
{
    row.remove("sync");
    return row;
}

// A row of member whose key holds value, and that is not removed.
bool holds(const QJsonObject& state, const QString& name, const QString& key, const QJsonValue& value)
{
    if (key.isEmpty())
        return state.value(name) == value;
    for (const QJsonValue& row : member(state, name)) {
        const QJsonObject object = row.toObject();
        if (object.value(key) == value && object.value("del").toInt() == 0)
            return true;
    }
    return false;
}

// The texts of member, as a list of words.
QStringList texts(const QJsonObject& state, const QString& name)
{
    return QVariant(member(state, name).toVariantList()).toStringList();
}

// The id of the English book's item number (from 1), as note:<number> notes it.
QString bookItem(const QJsonObject& state, int number)
{
    return member(state, "bookItems").at(number - 1).toString();
}

int noteCount(const QJsonObject& state, const QString& linkId)
{
    int count = 0;
    for (const QJsonValue& row : member(state, "notes"))
        count += row.toObject().value("link_id").toString() == linkId && row.toObject().value("del").toInt() == 0;
    return count;
}

// The ids of the live notes of the item, as the computer holds them.
QStringList liveNotes(const QJsonObject& state, const QString& linkId)
{
    QStringList ids;
    for (const QJsonValue& row : member(state, "notes")) {
        const QJsonObject note = row.toObject();
        if (note.value("link_id").toString() == linkId && note.value("del").toInt() == 0)
            ids << note.value("_id").toString();
    }
    return ids;
}

// The same, as the stand-in holds them for its demo account.
QStringList liveNotes(StandinServer& server, const QString& linkId)
{
    QStringList ids;
    for (const StandinStore::Row& row : server.store().rowsSince(StandinStore::DemoUid, "notes", 0)) {
        const QJsonObject note = QJsonDocument::fromJson(QByteArray::fromStdString(row.json)).object();
        const QJsonValue del = note.value("del");
        if (note.value("link_id").toString() == linkId && (del.isString() ? del.toString().toInt() : del.toInt()) == 0)
            ids << note.value("_id").toString();
    }
    return ids;
}

} // namespace

// One account on two computers: two homes, each with its own settings and
// data folder, against one stand-in server. Every step of a computer is a
// run of the program's own settings, data store, account and sync
// controllers and learning engine in a process of its own
// (computerchild.cpp), as a start of the program on that computer would be;
// the test's clock says when each run happens, for the server too.
class TestTwoComputers : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinFixture> m_standin;
    std::unique_ptr<Computer> m_a;
    std::unique_ptr<Computer> m_b;
    qint64 m_time = 0;

    Computer& a() { return *m_a; }
    Computer& b() { return *m_b; }

    // Runs the steps on the computer, later than the last run by after.
    Run run(Computer& computer, const QStringList& steps, qint64 after = SecondsBetweenRuns)
    {
        Run result;
        m_time += after;
        result.time = m_time;
        m_standin->server().setTime(m_time);
        QProcess process;
        process.setProcessEnvironment(computer.environment());
        process.start(QStringLiteral(VOK_COMPUTER_CHILD),
                      QStringList{computer.program.path(), m_standin->baseUrl(), QString::number(m_time)} + steps);
        if (!process.waitForFinished(RunLimitMs)) {
            process.kill();
            process.waitForFinished();
            qWarning() << computer.name << steps << "did not end";
            return result;
        }
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
            if (line.startsWith("dump "))
                result.state = QJsonDocument::fromJson(line.mid(5).toUtf8()).object();
            else if (line.startsWith("close "))
                result.close = line.mid(6);
        }
        result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (!result.ok)
            qWarning().noquote() << computer.name << steps << "ended with" << process.exitCode() << "\n" << errors;
        return result;
    }
    // The computer's rows, read without the server.
    QJsonObject stateOf(Computer& computer) { return run(computer, {"dump"}).state; }
    // The account on both computers, A having learned count items: both
    // hold A's rows.
    void bothWithLearnedItems(int count)
    {
        QVERIFY(run(a(), {"online", "sync", QStringLiteral("learn:%1").arg(count), "sync"}).ok);
        QVERIFY(run(b(), {"online", "sync"}).ok);
    }

    // Every row of the computer is as the server has it: nothing is left
    // to go up again.
    static void verifyAllSynced(const QJsonObject& state)
    {
        for (const char* name : {"mems", "notes", "favbooks", "exams", "estvocabs"}) {
            for (const QJsonValue& row : member(state, name))
                QVERIFY2(row.toObject().value("sync").toInt() == 1, name);
        }
    }
    // Both computers hold the same answers, each item once, all synced.
    static void compareAnswers(const QJsonObject& first, const QJsonObject& second)
    {
        for (const QJsonObject& state : {first, second}) {
            QCOMPARE(memsOf(state).size(), member(state, "mems").size());
            verifyAllSynced(state);
        }
        const QMap<QString, QJsonObject> one = memsOf(first);
        const QMap<QString, QJsonObject> other = memsOf(second);
        QCOMPARE(one.keys(), other.keys());
        for (const QString& krid : one.keys())
            QCOMPARE(answerOf(one.value(krid)), answerOf(other.value(krid)));
    }

private slots:
    void init()
    {
        m_standin.reset(new StandinFixture);
        QVERIFY(m_standin->started());
        m_a.reset(new Computer("A"));
        m_b.reset(new Computer("B"));
        m_time = FirstRunTime;
    }
    void cleanup()
    {
        m_a.reset();
        m_b.reset();
        m_standin.reset();
    }

    // Learned on A and synced: B signs in and holds the same rows. Reviewed
    // on B and synced: A's next sync brings B's newer answers.
    void answersOfOneComputerReachTheOther()
    {
        const Run learned = run(a(), {"online", "sync", "learn:20", "sync", "dump"});
        QVERIFY(learned.ok);
        QCOMPARE(memsOf(learned.state).size(), 20);
        const Run signedIn = run(b(), {"online", "sync", "dump"});
        QVERIFY(signedIn.ok);
        compareAnswers(learned.state, signedIn.state);

        const Run answered = run(b(), {"online", "sync", "review:5", "sync", "dump"}, HourLater);
        QVERIFY(answered.ok);
        QCOMPARE(memsOf(answered.state).keys(), memsOf(learned.state).keys());
        int newer = 0;
        for (const QJsonObject& row : memsOf(answered.state)) {
            const QJsonObject before = memsOf(learned.state).value(row.value("krid").toString());
            if (row.value("ts").toVariant().toLongLong() != answered.time)
                continue;
            ++newer;
            QCOMPARE(row.value("level").toInt(), before.value("level").toInt() + 1);
        }
        QCOMPARE(newer, 5);
        const Run synced = run(a(), {"online", "sync", "dump"});
        QVERIFY(synced.ok);
        compareAnswers(synced.state, answered.state);
    }

    // Both answer without the server, A last on two of the items B answered
    // too; then both sync, in either order, and each sync once more: every
    // item holds its newest answer on both computers, once.
    void offlineAnswersKeepTheNewestPerItem_data()
    {
        QTest::addColumn<bool>("aFirst");
        QTest::newRow("A syncs first") << true;
        QTest::newRow("B syncs first") << false;
    }
    void offlineAnswersKeepTheNewestPerItem()
    {
        QFETCH(bool, aFirst);
        bothWithLearnedItems(10);
        QVERIFY(run(a(), {"answer:3"}, HourLater).ok);
        QVERIFY(run(b(), {"answer:6"}, HourLater).ok);
        const Run lastOnA = run(a(), {"answer:2", "dump"}, HourLater);
        QVERIFY(lastOnA.ok);
        const QMap<QString, QJsonObject> onA = memsOf(lastOnA.state);
        const QMap<QString, QJsonObject> onB = memsOf(stateOf(b()));
        // The newest answer of each item, and how many items each computer
        // answered last of the two.
        QMap<QString, QJsonObject> newest = onA;
        int newerOnA = 0;
        int newerOnB = 0;
        for (auto it = onB.constBegin(); it != onB.constEnd(); ++it) {
            const qint64 tsA = onA.value(it.key()).value("ts").toVariant().toLongLong();
            const qint64 tsB = it.value().value("ts").toVariant().toLongLong();
            if (tsB > tsA)
                newest.insert(it.key(), it.value());
            newerOnA += tsA > tsB;
            newerOnB += tsB > tsA;
        }
        QCOMPARE(newerOnA, 2);
        QCOMPARE(newerOnB, 4);

        Computer& first = aFirst ? a() : b();
        Computer& second = aFirst ? b() : a();
        QVERIFY(run(first, {"online", "sync"}).ok);
        QVERIFY(run(second, {"online", "sync"}).ok);
        QVERIFY(run(first, {"online", "sync"}).ok);
        const QJsonObject finalA = stateOf(a());
        compareAnswers(finalA, stateOf(b()));
        const QMap<QString, QJsonObject> rows = memsOf(finalA);
        QCOMPARE(rows.keys(), newest.keys());
        for (const QString& krid : rows.keys())
            QCOMPARE(answerOf(rows.value(krid)), answerOf(newest.value(krid)));
    }

    // Notes, a favourite, the current book, a learn setting, an exam and an
    // estimate made on A reach B; B's removal of a note and of the favourite
    // reaches A.
    void userDataReachesTheOtherComputer()
    {
        const QStringList made{"note:1",  "note:2",  "fav:" + OtherBook, "book:" + OtherBook,
                               "order:2", "exam:80", "estimate:3000"};
        const Run onA = run(a(), QStringList{"online", "sync"} + made + QStringList{"sync", "dump"});
        QVERIFY(onA.ok);
        const QString note1 = bookItem(onA.state, 1);
        const QString note2 = bookItem(onA.state, 2);
        QCOMPARE(noteCount(onA.state, note1), 1);
        QCOMPARE(noteCount(onA.state, note2), 1);

        const Run onB = run(b(), {"online", "sync", "dump"});
        QVERIFY(onB.ok);
        const QJsonObject state = onB.state;
        verifyAllSynced(state);
        QCOMPARE(noteCount(state, note1), 1);
        QCOMPARE(noteCount(state, note2), 1);
        QVERIFY(holds(state, "favbooks", "bkid", OtherBook));
        QCOMPARE(state.value("currentBook").toString(), OtherBook);
        QCOMPARE(state.value("reviewOrder").toInt(), 2);
        QVERIFY(holds(state, "exams", "score", 80));
        QVERIFY(holds(state, "estvocabs", "quantity", 3000));

        QVERIFY(run(b(), {"online", "sync", "unnote:1", "unfav:" + OtherBook, "sync"}).ok);
        const Run back = run(a(), {"online", "sync", "dump"});
        QVERIFY(back.ok);
        verifyAllSynced(back.state);
        QCOMPARE(noteCount(back.state, note1), 0);
        QCOMPARE(noteCount(back.state, note2), 1);
        QVERIFY(!holds(back.state, "favbooks", "bkid", OtherBook));
        QCOMPARE(member(back.state, "exams").size(), 1);
        QCOMPARE(member(back.state, "estvocabs").size(), 1);
    }

    // A synced late with older changes (a favourite set, a note removed)
    // than B made since: B's newer changes stay, on both computers.
    void theNewerChangeWinsOverALaterSync()
    {
        QVERIFY(run(a(), {"online", "sync", "note:3", "sync"}).ok);
        const Run signedIn = run(b(), {"online", "sync", "dump"});
        QVERIFY(signedIn.ok);
        const QString note = bookItem(signedIn.state, 3);
        QCOMPARE(noteCount(signedIn.state, note), 1);

        // Older on A, without the server: the book marked, the note removed.
        QVERIFY(run(a(), {"fav:" + OtherBook, "unnote:3"}).ok);
        // Newer on B, synced first: the book marked and unmarked again, the
        // note removed and added again.
        QVERIFY(
            run(b(), {"online", "sync", "fav:" + OtherBook, "unfav:" + OtherBook, "unnote:3", "note:3", "sync"}).ok);
        QVERIFY(run(a(), {"online", "sync"}).ok);
        QVERIFY(run(b(), {"online", "sync"}).ok);

        for (Computer* computer : {m_a.get(), m_b.get()}) {
            const QJsonObject state = stateOf(*computer);
            verifyAllSynced(state);
            QVERIFY2(!holds(state, "favbooks", "bkid", OtherBook), qPrintable(computer->name));
            QVERIFY2(noteCount(state, note) == 1, qPrintable(computer->name));
        }
    }

    // The same item noted on both computers without the server: after the
    // syncs, a close among them, each holds one note of it, and nothing is
    // left to go up.
    void theSameItemNotedOnBothStaysOneNote()
    {
        QVERIFY(run(a(), {"online", "sync"}).ok);
        QVERIFY(run(b(), {"online", "sync"}).ok);
        QVERIFY(run(a(), {"note:4"}).ok);
        QVERIFY(run(b(), {"note:4"}).ok);
        QVERIFY(run(a(), {"online", "sync"}).ok);
        const Run closed = run(b(), {"online", "close"});
        QVERIFY(closed.ok);
        QCOMPARE(closed.close, QStringLiteral("synced"));
        QVERIFY(run(a(), {"online", "sync"}).ok);
        for (Computer* computer : {m_a.get(), m_b.get()}) {
            const QJsonObject state = stateOf(*computer);
            verifyAllSynced(state);
            QVERIFY2(noteCount(state, bookItem(state, 4)) == 1, qPrintable(computer->name));
        }
    }

    // The same item noted on both computers without the server, B's note
    // made later: the newer note wins, as answers do. After one sync of
    // each the server holds one live note of the item, B's, and so does the
    // computer that syncs second; the one that synced first takes it at its
    // next sync. Nothing is left to go up.
    void twoNewNotesOfOneItemKeepTheNewer_data()
    {
        QTest::addColumn<bool>("newerFirst");
        QTest::newRow("the newer note syncs first") << true;
        QTest::newRow("the older note syncs first") << false;
    }
    void twoNewNotesOfOneItemKeepTheNewer()
    {
        QFETCH(bool, newerFirst);
        QVERIFY(run(a(), {"online", "sync"}).ok);
        QVERIFY(run(b(), {"online", "sync"}).ok);
        const Run older = run(a(), {"note:4", "dump"});
        const Run newer = run(b(), {"note:4", "dump"});
        QVERIFY(older.ok && newer.ok);
        const QString item = bookItem(newer.state, 4);
        const QStringList olderNote = liveNotes(older.state, item);
        const QStringList newerNote = liveNotes(newer.state, item);
        QCOMPARE(olderNote.size(), 1);
        QCOMPARE(newerNote.size(), 1);
        QVERIFY(olderNote != newerNote);

        Computer& first = newerFirst ? b() : a();
        Computer& second = newerFirst ? a() : b();
        QVERIFY(run(first, {"online", "sync"}).ok);
        const Run synced = run(second, {"online", "sync", "dump"});
        QVERIFY(synced.ok);
        QCOMPARE(liveNotes(m_standin->server(), item), newerNote);
        QCOMPARE(liveNotes(synced.state, item), newerNote);
        if (!newerFirst)
            QVERIFY(run(first, {"online", "sync"}).ok);
        for (Computer* computer : {m_a.get(), m_b.get()}) {
            const QJsonObject state = stateOf(*computer);
            verifyAllSynced(state);
            QVERIFY2(liveNotes(state, item) == newerNote, qPrintable(computer->name));
        }
        QCOMPARE(liveNotes(m_standin->server(), item), newerNote);
        // The computer whose note lost holds it removed beside the newer
        // one: noting the item there again finds the live note.
        const Run again = run(a(), {"note:4", "dump"});
        QVERIFY(again.ok);
        QCOMPARE(liveNotes(again.state, item), newerNote);
    }

    // A note removed and synced leaves the same removed row on both
    // computers. Each then notes another item and syncs, B after A's note
    // reached the server or both notes made before either syncs: both
    // notes stay, on both computers and on the server, the removed item's
    // on none.
    void differentItemsNotedOnBothAfterARemovalKeepBoth_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("each syncs after its note") << true;
        QTest::newRow("both note without the server") << false;
    }
    void differentItemsNotedOnBothAfterARemovalKeepBoth()
    {
        QFETCH(bool, online);
        const Run removed = run(a(), {"online", "sync", "note:1", "sync", "unnote:1", "sync", "dump"});
        QVERIFY(removed.ok);
        QVERIFY(run(b(), {"online", "sync"}).ok);
        if (online) {
            QVERIFY(run(a(), {"online", "note:2", "sync"}).ok);
            QCOMPARE(liveNotes(m_standin->server(), bookItem(removed.state, 2)).size(), 1);
            QVERIFY(run(b(), {"online", "note:3", "sync"}).ok);
        } else {
            QVERIFY(run(a(), {"note:2"}).ok);
            QVERIFY(run(b(), {"note:3"}).ok);
            QVERIFY(run(a(), {"online", "sync"}).ok);
            QVERIFY(run(b(), {"online", "sync"}).ok);
        }
        QVERIFY(run(a(), {"online", "sync"}).ok);
        for (Computer* computer : {m_a.get(), m_b.get()}) {
            const QJsonObject state = stateOf(*computer);
            verifyAllSynced(state);
            QVERIFY2(noteCount(state, bookItem(state, 1)) == 0, qPrintable(computer->name));
            QVERIFY2(noteCount(state, bookItem(state, 2)) == 1, qPrintable(computer->name));
            QVERIFY2(noteCount(state, bookItem(state, 3)) == 1, qPrintable(computer->name));
        }
        QVERIFY(liveNotes(m_standin->server(), bookItem(removed.state, 1)).isEmpty());
        QCOMPARE(liveNotes(m_standin->server(), bookItem(removed.state, 2)).size(), 1);
        QCOMPARE(liveNotes(m_standin->server(), bookItem(removed.state, 3)).size(), 1);
    }

    // The server's note rows carry the word, meaning and notes of their
    // own. Such a note, removed on A and its row taken there for another
    // item: the notebook lists the added word, not the removed one, on A,
    // on the server and, after its sync, on B.
    void aRemovedNoteWithItsOwnWordMakesWayForTheAddedOne()
    {
        const Run noted = run(a(), {"online", "sync", "note:1", "sync", "dump"});
        QVERIFY(noted.ok);
        const QString removedWord = texts(noted.state, "bookWords").value(0);
        const QString addedWord = texts(noted.state, "bookWords").value(1);
        QVERIFY(!addedWord.isEmpty() && addedWord != removedWord);
        const QStringList ids = liveNotes(m_standin->server(), bookItem(noted.state, 1));
        QCOMPARE(ids.size(), 1);
        StandinStore& store = m_standin->server().store();
        const std::optional<StandinStore::Row> stored =
            store.row(StandinStore::DemoUid, "notes", ids.first().toStdString());
        QVERIFY(stored);
        QJsonObject note = QJsonDocument::fromJson(QByteArray::fromStdString(stored->json)).object();
        note.insert("qtype", 1);
        note.insert("question", removedWord);
        note.insert("answer", "its meaning");
        note.insert("notes", "its notes");
        note.insert("notes1", "1");
        note.insert("ord", 7);
        QVERIFY(
            store.putRow(StandinStore::DemoUid, "notes",
                         {stored->key, QJsonDocument(note).toJson(QJsonDocument::Compact).toStdString(), m_time + 1}));

        const Run onA = run(a(), {"online", "sync", "unnote:1", "sync", "note:2", "sync", "dump"});
        QVERIFY(onA.ok);
        QCOMPARE(texts(onA.state, "notebookWords"), QStringList{addedWord});
        const QStringList added = liveNotes(m_standin->server(), bookItem(onA.state, 2));
        QCOMPARE(added.size(), 1);
        const std::optional<StandinStore::Row> up =
            store.row(StandinStore::DemoUid, "notes", added.first().toStdString());
        QVERIFY(up);
        const QJsonObject sent = QJsonDocument::fromJson(QByteArray::fromStdString(up->json)).object();
        for (const char* column : {"question", "answer", "notes", "notes1"})
            QVERIFY2(sent.value(column).toString().isEmpty(), column);
        const Run onB = run(b(), {"online", "sync", "dump"});
        QVERIFY(onB.ok);
        QCOMPARE(texts(onB.state, "notebookWords"), QStringList{addedWord});
    }

    // What the user made just before closing goes up with the close, and B
    // holds it at its next sync.
    void aCloseUploadsWhatWasJustMade_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("favourite") << "fav:" + OtherBook << "favbooks"
                                   << "bkid" << QJsonValue(OtherBook);
        QTest::newRow("exam") << "exam:70"
                              << "exams"
                              << "score" << QJsonValue(70);
        QTest::newRow("estimate") << "estimate:2500"
                                  << "estvocabs"
                                  << "quantity" << QJsonValue(2500);
        QTest::newRow("current book") << "book:" + OtherBook << "currentBook" << QString() << QJsonValue(OtherBook);
    }
    void aCloseUploadsWhatWasJustMade()
    {
        QFETCH(QString, step);
        QFETCH(QString, name);
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QVERIFY(run(b(), {"online", "sync"}).ok);
        const Run closed = run(a(), {"online", "sync", step, "close"});
        QVERIFY(closed.ok);
        QCOMPARE(closed.close, QStringLiteral("synced"));
        const Run onB = run(b(), {"online", "sync", "dump"});
        QVERIFY(onB.ok);
        QVERIFY(holds(onB.state, name, key, value));
    }
};

VOK_TEST_MAIN_CORE(TestTwoComputers)
#include "tst_twocomputers.moc"
