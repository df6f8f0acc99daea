/*
 * Runs the jobs that sync a user's learning data and user information while the local tables
 * change under them. A job is described once, by its tables and its request path. Rows are written
 * in numbered rounds, tables are read into text snapshots, and server rows are turned into the
 * same text for comparison. The proxy has to be told to hold the path before the job starts; once
 * the request is held, the tables are written or the user is switched, and then the reply is let
 * go. A malformed reply is made by breaking one thing in the real one.
 */
#include <functional>
#include <memory>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include "apppref.h"
#include "fixturedata.h"
#include "holdingproxy.h"
#include "standinfixture.h"
#include "standinstore.h"
#include "syncjobdriver.h"
#include "synctestdata.h"
#include "vokdatabase.h"
#include "vokestvocabs.h"
#include "vokexams.h"
#include "vokfavbook.h"
#include "vokmem.h"
#include "vokmemstat.h"
#include "vokmemsync.h"
#include "voksession.h"
#include "voksessioncontroller.h"
#include "voktest.h"
#include "vokusedbook.h"
#include "vokusercurrentbook.h"
#include "vokuserinfosync.h"
#include "vokuserprefs.h"
#include "vokusers.h"

using VokTest::DataFixture;
using VokTest::FixtureMem;
using VokTest::HoldingProxy;
using VokTest::StandinFixture;
using VokTest::SyncJobDriver;

namespace {

const QString Uid = QString::fromLatin1(StandinStore::DemoUid);

// The order counts: the values are used as indexes into the list of row names in the test data.
enum Job { Mems, ExtendedInfo, UserInfo };

// A local table the job carries, the server's kind of its rows, the
// columns that name a row and the columns the server's copy must match.
struct Table
{
    bool notebook;
    QString table;
    // The server's name can differ from the table's: mems is "mem" there and krecords is "notes".
    QString kind;
    // Together these name one row; their order gives the order of the parts in a snapshot key.
    QStringList keys;
    QStringList values;
    // Its rows go with the request the proxy holds (not a later one).
    bool held = true;
};

QList<Table> tablesOf(Job job)
{
    if (job == Mems)
        return {{false, "mems", "mem", {"krid"}, {"level", "ts"}},
                {false, "allmemstats", "ms0", {"ts0"}, {"time"}},
                {true, "krecords", "notes", {"_id"}, {"question", "del"}}};
    // The user information goes first; the extended information follows.
    const bool extended = job == ExtendedInfo;
    // For the user information job these five travel in the second request, so held is false for
    // them; only userprefs, added below, goes with the first.
    QList<Table> tables{{false, "exams", "exams", {"bkid", "ts"}, {"score"}, extended},
                        {false, "estvocabs", "estvocabs", {"kbiid", "ts"}, {"quantity"}, extended},
                        // The time too: a row written again a second later
                        // is a change the job keeps for the next sync.
                        {false, "favbooks", "favbooks", {"bkid"}, {"del", "ts"}, extended},
                        {false, "usedbooks", "usedbooks", {"bkid"}, {"del", "ts"}, extended},
                        {false, "current_books", "currentbook", {"vokid"}, {"bkid"}, extended}};
    if (job == UserInfo)
        tables << Table{false, "userprefs", "userpref", {"uid"}, {"review_order"}};
    return tables;
}

QString pathOf(Job job)
{
    if (job == Mems)
        return "/sync3/dynamicData";
    return job == UserInfo ? "/sync3/userInfo" : "/sync3/userExtendInfo";
}

// A server value as text: whole numbers without a fraction.
QString textOf(const QVariant& value)
{
    // JSON numbers can arrive as doubles: 3.0 becomes "3", the text an integer column gives, while
    // 0.5 falls through to toString.
    if (value.type() == QVariant::Double && value.toDouble() == qint64(value.toDouble()))
        return QString::number(qint64(value.toDouble()));
    if (value.type() == QVariant::Bool)
        return value.toBool() ? "1" : "0";
    return value.toString();
}

// The rows of one table: "table|key" -> "values|sync".
using Snapshot = QMap<QString, QString>;

// ---- Changes of the replies, by kind ----

// A "&|" reply with one part changed.
QByteArray changedPart(const QByteArray& body, const QString& kind,
                       const std::function<void(QStringList& kinds, QStringList& parts, int at)>& change)
{
    // The body is a list of kinds, then one part per kind in the same order, then the end mark.
    // With "mem,sync_ts" in front, sync_ts has index 1 and its text is parts[2], hence at + 1. A
    // body without the end mark comes back as it was.
    QString text = QString::fromUtf8(body);
    const QString end = "{error:0}";
    if (!text.endsWith(end))
        return body;
    QStringList parts = text.left(text.size() - end.size()).split("&|");
    QStringList kinds = parts.first().split(',');
    const int at = kinds.indexOf(kind);
    if (at >= 0)
        change(kinds, parts, at + 1);
    parts[0] = kinds.join(',');
    return (parts.join("&|") + end).toUtf8();
}

// The mem part with one value of its first row replaced.
QByteArray memValue(const QByteArray& body, const QString& column, const QString& value)
{
    // The part is a header line and one line per row. With the header "krid,level" and the row
    // "k1,2", setting level to "x1y" gives "k1,x1y".
    return changedPart(body, "mem", [&](QStringList&, QStringList& parts, int at) {
        QStringList lines = parts[at].split('\n');
        const int c = lines.first().split(',').indexOf(column);
        // Without a row or the column the reply stays whole; the job then finishes and the test,
        // which expects a failure, shows it.
        if (lines.size() < 2 || c < 0)
            return;
        QStringList fields = lines[1].split(',');
        fields[c] = value;
        lines[1] = fields.join(',');
        parts[at] = lines.join('\n');
    });
}

QByteArray jsonChanged(const QByteArray& body, const std::function<void(QJsonObject&)>& change)
{
    QJsonObject object = QJsonDocument::fromJson(body).object();
    change(object);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The first row of a member with one value replaced.
void rowValue(QJsonObject& object, const QString& member, const QString& column, const QJsonValue& value)
{
    // The JSON types are copied as values, so the changed row has to go back into the array and
    // the array into the object. If the member has no rows, a new row with just this column
    // carries the broken value.
    QJsonArray rows = object.value(member).toArray();
    QJsonObject row = rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    row.insert(column, value);
    if (rows.isEmpty())
        rows.append(row);
    else
        rows[0] = row;
    object.insert(member, rows);
}

// Picks the function that breaks a reply in the named way. The first two ways suit any job, the
// others depend on it; a name that is not known gives a null change. The names have to match the
// test data letter for letter.
HoldingProxy::Change malformed(Job job, const QString& kind)
{
    // Half a body has lost its end, which is the end mark of the learning data or the closing
    // brace of the JSON.
    if (kind == "truncated")
        return [](const QByteArray& body) { return body.left(body.size() / 2); };
    if (kind == "empty")
        return [](const QByteArray&) { return QByteArray(); };
    if (job == Mems) {
        if (kind == "a level that is no number")
            return [](const QByteArray& body) { return memValue(body, "level", "x1y"); };
        if (kind == "a huge level")
            return [](const QByteArray& body) { return memValue(body, "level", "1e+30"); };
        if (kind == "a negative time")
            return [](const QByteArray& body) { return memValue(body, "ts", "-1"); };
        if (kind == "another user's row")
            return [](const QByteArray& body) { return memValue(body, "uid", "5a00000000000000000000ff"); };
        if (kind == "no mem part")
            return [](const QByteArray& body) {
                // The name and its part go together, otherwise the parts behind would be read
                // under the wrong names. The index counts from the parts, so the name stands one
                // place earlier in its own list.
                return changedPart(body, "mem", [](QStringList& kinds, QStringList& parts, int at) {
                    kinds.removeAt(at - 1);
                    parts.removeAt(at);
                });
            };
        if (kind == "a sync time that is no time")
            return [](const QByteArray& body) {
                return changedPart(body, "sync_ts", [](QStringList&, QStringList& parts, int at) { parts[at] = "-5"; });
            };
    } else if (job == ExtendedInfo) {
        if (kind == "a member of the wrong type")
            return [](const QByteArray& body) {
                return jsonChanged(body, [](QJsonObject& o) { o.insert("exams", "x"); });
            };
        if (kind == "no sync_ts")
            return
                [](const QByteArray& body) { return jsonChanged(body, [](QJsonObject& o) { o.remove("sync_ts"); }); };
        if (kind == "a negative score")
            return [](const QByteArray& body) {
                return jsonChanged(body, [](QJsonObject& o) { rowValue(o, "exams", "score", -5); });
            };
        if (kind == "a huge kbase id")
            return [](const QByteArray& body) {
                // 1e308 is a valid double but far outside a 64-bit integer, so a plain conversion
                // could not hold it.
                return jsonChanged(body, [](QJsonObject& o) { rowValue(o, "favbooks", "kbiid", 1e308); });
            };
        if (kind == "an empty book id")
            return [](const QByteArray& body) {
                return jsonChanged(body, [](QJsonObject& o) {
                    rowValue(o, "usedbooks", "bkid", QJsonObject{{"$id", ""}});
                });
            };
        if (kind == "a sync time that is no time")
            return [](const QByteArray& body) {
                return jsonChanged(body, [](QJsonObject& o) { o.insert("sync_ts", -5); });
            };
    } else {
        if (kind == "a member of the wrong type")
            return
                [](const QByteArray& body) { return jsonChanged(body, [](QJsonObject& o) { o.insert("user", "x"); }); };
        if (kind == "no user")
            return [](const QByteArray& body) { return jsonChanged(body, [](QJsonObject& o) { o.remove("user"); }); };
        if (kind == "a negative group")
            return [](const QByteArray& body) {
                return jsonChanged(body, [](QJsonObject& o) {
                    QJsonObject user = o.value("user").toObject();
                    user.insert("grpid", -1);
                    o.insert("user", user);
                });
            };
        if (kind == "a huge study order")
            return [](const QByteArray& body) {
                return jsonChanged(body, [](QJsonObject& o) {
                    QJsonObject user = o.value("user").toObject();
                    QJsonObject prefs = user.value("prefs").toObject();
                    // The number goes into skin_id; 1e23 is past the largest 64-bit integer, about
                    // 9.2e18.
                    prefs.insert("skin_id", 1e23);
                    user.insert("prefs", prefs);
                    o.insert("user", user);
                });
            };
        if (kind == "a server time that is no time")
            return [](const QByteArray& body) {
                return jsonChanged(body, [](QJsonObject& o) { o.insert("serverTime", 1e308); });
            };
    }
    return nullptr;
}

} // namespace

// Every sync job that carries the user's rows, against the stand-in behind a
// proxy that holds the reply back: the user writes to every table the job
// carries while the request is out, then the reply comes whole, broken in
// one of many ways, or not at all. After each step every local row is
// either the server's copy with sync 1 or still local with sync 0: a row
// written meanwhile keeps its values, a broken reply or none changes
// nothing at all, and no row is lost. The same holds when another user
// signs in while the request is out: the reply goes into its own user's
// file only.
class TestSyncInterleave : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<StandinFixture> m_standin;
    std::unique_ptr<HoldingProxy> m_proxy;
    QString m_notebookId;
    QString m_bookA;
    QString m_bookB;
    QString m_bookC;
    // Counts on through all tests of the run and is not set back, so a krid does not come twice.
    int m_serial = 0;

    QString userFile(const QString& uid = Uid) { return m_fixture->userFile(uid); }
    QString notebookFile() { return m_fixture->dataDir() + "/pack_" + m_notebookId + ".rdb"; }
    // A failed check leaves only this helper; the test function goes on, already marked as failed.
    void exec(const QString& file, const QString& sql, const QVariantList& values = {})
    {
        QVERIFY2(m_fixture->exec(file, sql, values), qPrintable(sql));
    }
    // 18 fixed characters and the serial padded to six digits make 24; the first one ends in
    // 000001.
    QString newKrid() { return QStringLiteral("5e0be10064656d6f0c%1").arg(++m_serial, 6, 10, QChar('0')); }

    // The stand-in, the proxy in front of it and the demo user signed in
    // through the proxy, with three books to mark.
    bool start()
    {
        m_fixture.reset(new DataFixture(AppPref::visitorUserId()));
        VokTest::answerSettingsFromTables();
        m_standin.reset(new StandinFixture);
        if (!m_standin->started())
            return false;
        m_proxy.reset(new HoldingProxy(m_standin->baseUrl()));
        if (!VokTest::signInDemo())
            return false;
        m_notebookId = VokUsers::instance()->localUser(Uid).notebkid;
        QSqlDatabase notebook;
        bool existed = false;
        if (!VokDatabase::instance()->openNotebookDatabase(notebook, m_notebookId, existed))
            return false;
        m_bookA = DataFixture::newId();
        m_bookB = DataFixture::newId();
        m_bookC = DataFixture::newId();
        m_fixture->addBook(m_bookA, "A", 1, 1);
        m_fixture->addBook(m_bookB, "B", 1, 1);
        m_fixture->addBook(m_bookC, "C", 1, 1);
        return true;
    }

    // ---- The user's writes ----

    void addNote(const QString& question)
    {
        // The braced list is evaluated from left to right: newKrid raises m_serial first, and the
        // time then uses the new value. On an empty table ifnull makes the first id 1.
        exec(notebookFile(),
             "insert into krecords (id, _id, ref_id, kbiid, del, ts, sync, question) "
             "values ((select ifnull(max(id), 0) + 1 from krecords), ?, ?, 1, 0, ?, 0, ?)",
             {DataFixture::newId(), newKrid(), 1700000000 + m_serial, question});
    }
    void addStudy(int newCount)
    {
        VokStatValues values;
        values.newCount = newCount;
        values.time = 60;
        QVERIFY(VokMemStat::instance()->updateStatRecord(Uid, 0, 0, 0, values));
    }
    void addMem(int level)
    {
        FixtureMem mem;
        mem.uid = Uid;
        mem.krid = newKrid();
        mem.level = level;
        m_fixture->addMemRow(mem);
    }
    // New rows, changed rows and removed rows of every table of the job.
    void writeEverything(Job job, int round)
    {
        // Round 0 gives the rows of the first sync, round 1 the changes the next sync sends, and
        // round 2 those written while its request is out.
        if (job == Mems) {
            addMem(2);
            // Setting sync to 0 marks the row as changed here. Level and time move as well, so the
            // snapshot of the row differs after each round.
            exec(userFile(), "update mems set level = level + 1, ts = ts + 10, sync = 0 where id = 1");
            // The row below the one just added; where ids have no gaps, round 2 thus changes the
            // row that round 1 added and the held request carries.
            exec(userFile(),
                 "update mems set level = level + 1, ts = ts + 10, sync = 0 where id = (select max(id) - 1 from mems)");
            addStudy(1 + round);
            addNote(QStringLiteral("note %1").arg(round));
            exec(notebookFile(), "update krecords set question = question || ' changed', sync = 0 where id = 1");
            // A removed note keeps its row with del 1, so the removal can be sent and the snapshot
            // still finds the row.
            exec(notebookFile(), "update krecords set del = 1, sync = 0 where id = (select max(id) - 1 from krecords)");
            return;
        }
        const QStringList books{m_bookA, m_bookB, m_bookC};
        VokExams::instance()->saveHistory(1, books.at(round % 3), 20, 10 + round, 60);
        VokEstvocabs::instance()->saveHistory(round + 1, 30, 1000 + round, 60);
        VokFavBook* favs = VokFavBook::instance();
        // Round 0 marks A and B; round 1 adds C and removes A; round 2 adds C again and removes B.
        if (round == 0) {
            QVERIFY(favs->add(Uid, m_bookA));
            QVERIFY(favs->add(Uid, m_bookB));
        } else {
            QVERIFY(favs->add(Uid, m_bookC));
            QVERIFY(favs->remove(Uid, round % 2 ? m_bookA : m_bookB));
        }
        VokUsedBook::markUsed(Uid, round % 2 ? m_bookB : m_bookA, round % 2);
        VokUsedBook::markUsed(Uid, DataFixture::newId(), 0);
        // The choice goes A, C, A, so round 2 takes back what round 1 chose while the request is
        // out.
        QVERIFY(VokUserCurrentBook::instance()->setCurrentBook(Uid, round % 2 ? m_bookC : m_bookA));
        if (job == UserInfo)
            VokUserPrefs::instance()->setReviewOrder(round % 3, Uid);
    }

    // ---- What is where ----

    Snapshot snapshot(Job job, const QString& uid = Uid)
    {
        Snapshot rows;
        for (const Table& table : tablesOf(job)) {
            // The notebook is the demo user's own.
            if (table.notebook && uid != Uid)
                continue;
            const QString file = table.notebook ? notebookFile() : userFile(uid);
            QSqlQuery query(m_fixture->open(file));
            const QString where = table.notebook ? QString() : QStringLiteral(" where uid = ?");
            // For mems this gives "select krid, level, ts, sync from mems where uid = ?": keys
            // first, then values, sync last.
            query.prepare(QStringLiteral("select %1, %2, sync from %3%4")
                              .arg(table.keys.join(','), table.values.join(','), table.table, where));
            if (!table.notebook)
                query.addBindValue(uid);
            if (!query.exec())
                continue;
            while (query.next()) {
                QStringList key{table.table};
                QStringList values;
                for (int i = 0; i < table.keys.size(); ++i)
                    key << query.value(i).toString();
                // One step beyond the values reads the sync column, so an entry ends in "|0" or
                // "|1".
                for (int i = 0; i <= table.values.size(); ++i)
                    values << query.value(table.keys.size() + i).toString();
                // An exam's entry may be "exams|b1|1700000000" with the value "15|1". A second row
                // with the same key would replace the first.
                rows.insert(key.join('|'), values.join('|'));
            }
        }
        return rows;
    }
    uint stampOf(Job job, const QString& uid = Uid)
    {
        return m_fixture
            ->scalar(
                userFile(uid),
                QStringLiteral("select %1 from last_sync where uid = ?").arg(job == Mems ? "mem_ts" : "ext_info_ts"),
                {uid})
            .toUInt();
    }
    // The server's copy of a row as "values|1"; empty when it has none.
    QString serverCopy(const Table& table, const QStringList& key)
    {
        for (const StandinStore::Row& row :
             m_standin->server().store().rowsSince(Uid.toStdString(), table.kind.toStdString(), 0)) {
            const QVariantMap map = QJsonDocument::fromJson(QByteArray::fromStdString(row.json)).toVariant().toMap();
            bool same = true;
            for (int i = 0; i < table.keys.size(); ++i) {
                const QString column = table.keys.at(i);
                // The server keeps a user's preferences under the user.
                const QString value = column == "uid" && !map.contains("uid") ? Uid : textOf(map.value(column));
                // The key starts with the table's name, so column i is compared with part i + 1.
                same = same && value == key.at(i + 1);
            }
            if (!same)
                continue;
            QStringList values;
            for (const QString& column : table.values)
                values << textOf(map.value(column));
            // The added 1 makes the text equal to the snapshot of a synced row with the same
            // values.
            return (values << "1").join('|');
        }
        // An empty text cannot equal an entry that ends in "|1", so a synced row the server lacks
        // counts as a difference.
        return QString();
    }
    // Every row with sync 1 is the server's copy.
    QString syncedRowsOffTheServer(Job job, const Snapshot& rows)
    {
        // Gives the first difference as a message, or an empty text when there is none. Rows with
        // sync 0 are passed over, as the server need not have them yet.
        for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
            if (!it.value().endsWith("|1"))
                continue;
            const QStringList key = it.key().split('|');
            for (const Table& table : tablesOf(job)) {
                if (table.table == key.first() && serverCopy(table, key) != it.value())
                    return it.key() + " " + it.value() + " vs the server's " + serverCopy(table, key);
            }
        }
        return QString();
    }
    void release(const QString& kind, Job job)
    {
        if (kind == "good")
            m_proxy->release();
        else if (kind == "500")
            m_proxy->releaseStatus(500);
        else if (kind == "no answer")
            m_proxy->releaseNothing();
        else
            m_proxy->releaseChanged(malformed(job, kind));
    }

private slots:
    void cleanup()
    {
        VokSessionController::destroyInstance();
        // The limit is a shared default, so the short one set in a test would otherwise last into
        // the next.
        VokSession::setDefaultIdleLimit(VokSession::DefaultIdleLimitMs);
        m_proxy.reset();
        m_standin.reset();
        m_fixture.reset();
    }

    void writesDuringTheRequestThenTheReply_data()
    {
        QTest::addColumn<int>("job");
        QTest::addColumn<QString>("reply");
        const QStringList common{"good", "truncated", "empty", "500", "no answer"};
        const QList<QPair<Job, QStringList>> kinds{
            {Mems,
             {"a level that is no number", "a huge level", "a negative time", "another user's row", "no mem part",
              "a sync time that is no time"}},
            {ExtendedInfo,
             {"a member of the wrong type", "no sync_ts", "a negative score", "a huge kbase id", "an empty book id",
              "a sync time that is no time"}},
            {UserInfo,
             {"a member of the wrong type", "no user", "a negative group", "a huge study order",
              "a server time that is no time"}}};
        const QStringList names{"learning data", "extended information", "user information"};
        for (const auto& job : kinds) {
            for (const QString& reply : common + job.second)
                QTest::newRow(qPrintable(names.at(job.first) + ", " + reply)) << int(job.first) << reply;
        }
    }
    void writesDuringTheRequestThenTheReply()
    {
        QFETCH(int, job);
        QFETCH(QString, reply);
        const Job kind = static_cast<Job>(job);
        QVERIFY(start());
        // A reply that never comes is given up soon.
        VokSession::setDefaultIdleLimit(500);
        std::unique_ptr<VokDataSync> sync;
        if (kind == Mems)
            sync.reset(new VokMemSync);
        else
            sync.reset(new VokUserInfoSync(kind == UserInfo ? VokUserInfoSync::UserInfoType
                                                            : VokUserInfoSync::ExtendedInfoType));

        // Rows the server has, then rows changed since.
        writeEverything(kind, 0);
        {
            SyncJobDriver first(sync.get());
            QVERIFY(first.runToEnd());
            QCOMPARE(first.events().last(), QStringLiteral("finished %1").arg(sync->syncType()));
        }
        // The starting point: what the first sync marked as synced has to match the server before
        // anything is changed.
        QVERIFY2(syncedRowsOffTheServer(kind, snapshot(kind)).isEmpty(),
                 qPrintable(syncedRowsOffTheServer(kind, snapshot(kind))));
        writeEverything(kind, 1);

        m_proxy->hold(pathOf(kind));
        SyncJobDriver driver(sync.get());
        driver.start();
        QVERIFY(m_proxy->waitForHeld());
        // The request is already built, so this is the state it was made from.
        const Snapshot sent = snapshot(kind);
        const uint stamp = stampOf(kind);
        writeEverything(kind, 2);
        // Compared with sent, this tells which rows were written while the request was out.
        const Snapshot before = snapshot(kind);
        release(reply, kind);
        QVERIFY(QTest::qWaitFor([&] { return driver.isFinished(); }, 20000));
        const Snapshot after = snapshot(kind);

        if (reply != "good") {
            QCOMPARE(driver.events().last(), QStringLiteral("failed %1").arg(sync->syncType()));
            // Nothing changed: no row, no flag, no time stamp.
            QCOMPARE(after, before);
            QCOMPARE(stampOf(kind), stamp);
            return;
        }
        QCOMPARE(driver.events().last(), QStringLiteral("finished %1").arg(sync->syncType()));
        QVERIFY2(syncedRowsOffTheServer(kind, after).isEmpty(), qPrintable(syncedRowsOffTheServer(kind, after)));
        // For the user information this leaves userprefs alone, as the other tables go with the
        // request after it.
        QStringList held;
        for (const Table& table : tablesOf(kind)) {
            if (table.held)
                held << table.table;
        }
        for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
            QVERIFY2(after.contains(it.key()), qPrintable("lost: " + it.key()));
            // Rows of the later request may carry round 2's writes already, so neither of the
            // rules below fits them. That none is lost is checked above for every table.
            if (!held.contains(it.key().section('|', 0, 0)))
                continue;
            // A row that is new since then has no entry in sent; value gives an empty text, which
            // differs as well.
            const bool writtenMeanwhile = sent.value(it.key()) != it.value();
            // What the user wrote while the request was out stays as it is.
            if (writtenMeanwhile)
                QCOMPARE(after.value(it.key()), it.value());
            // What was sent as it is became the server's copy.
            else if (it.value().endsWith("|0"))
                QVERIFY2(after.value(it.key()).endsWith("|1"), qPrintable(it.key() + " still unsynced"));
        }
        QVERIFY(stampOf(kind) > 0);
    }

    // Another user signs in while the request is out: the reply goes into
    // the file of the user the request was built for, and the other user's
    // file stays as it was.
    void theReplyGoesToTheUserOfTheRequest_data()
    {
        QTest::addColumn<int>("job");
        QTest::newRow("learning data") << int(Mems);
        QTest::newRow("extended information") << int(ExtendedInfo);
        QTest::newRow("user information") << int(UserInfo);
    }
    void theReplyGoesToTheUserOfTheRequest()
    {
        QFETCH(int, job);
        const Job kind = static_cast<Job>(job);
        QVERIFY(start());
        const QString other = AppPref::visitorUserId();
        std::unique_ptr<VokDataSync> sync;
        if (kind == Mems)
            sync.reset(new VokMemSync);
        else
            sync.reset(new VokUserInfoSync(kind == UserInfo ? VokUserInfoSync::UserInfoType
                                                            : VokUserInfoSync::ExtendedInfoType));
        // The rows of round 0 are still unsynced when the job starts; nothing is written
        // afterwards, so all of them have to end as synced.
        writeEverything(kind, 0);
        m_proxy->hold(pathOf(kind));
        SyncJobDriver driver(sync.get());
        driver.start();
        QVERIFY(m_proxy->waitForHeld());
        const Snapshot sent = snapshot(kind);
        QVERIFY(!sent.isEmpty());
        AppPref::instance()->setCurrentUserId(other);
        // The file may change some time after the user id. Without this wait the reply could
        // arrive while the old user's file is still the current one, and the test would show
        // nothing.
        QTRY_COMPARE(VokDatabase::instance()->currentUserFile(), userFile(other));
        // Rows of the user now signed in, under both users' names.
        const Snapshot otherBefore = snapshot(kind, other);
        m_proxy->release();
        QVERIFY(QTest::qWaitFor([&] { return driver.isFinished(); }, 20000));
        QCOMPARE(driver.events().last(), QStringLiteral("finished %1").arg(sync->syncType()));

        const Snapshot after = snapshot(kind);
        // A lost row fails here too, because its missing entry is an empty text without "|1".
        for (auto it = sent.constBegin(); it != sent.constEnd(); ++it)
            QVERIFY2(after.value(it.key()).endsWith("|1"), qPrintable(it.key() + " " + after.value(it.key())));
        QVERIFY(stampOf(kind) > 0);
        QCOMPARE(snapshot(kind, other), otherBefore);
        for (const Table& table : tablesOf(kind)) {
            if (table.notebook)
                continue;
            // snapshot reads only the rows under the other user's own id, so rows that strayed in
            // under the demo user's id are counted separately.
            QCOMPARE(m_fixture->scalar(userFile(other), "select count(*) from " + table.table + " where uid = ?", {Uid})
                         .toInt(),
                     0);
        }
        QCOMPARE(m_fixture->scalar(userFile(other), "select count(*) from last_sync where uid = ?", {Uid}).toInt(), 0);
    }
};

VOK_TEST_MAIN(TestSyncInterleave)
#include "tst_syncinterleave.moc"
