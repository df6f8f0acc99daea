// Times a day's learning-data sync: 200 changed mems and 20 notebook notes
// with their statistics, synced by the learning-data job against the
// in-process stand-in server (from the request to syncFinished), beside the
// floor: the same body posted by a bare HTTP client on a kept-alive
// connection, then the same 200 mem rows and 20 note rows written back by
// plain SQLite (C interface, statements prepared once) into copies of mems
// and of the notebook's krecords that carry the same indexes, in the same
// two files, one transaction each (the few statistics rows are left out).
// The job runs on one thread for every round, as the sync controller's
// thread runs every sync of a session. Then a user's first sync of 50,000 mems (--first-mems N), 20
// rounds (--first-rounds N): every round empties the user's mems and syncs
// them all back from the server, beside the floor of the same round trip
// and a plain insert of the rows into a copy of mems with its indexes; each
// round is checked to end with every mem synced. Prints the medians, their ratio and its goal.
//   cmake --build <build> --target vokbench_sync && <build>/bin/vokbench_sync

#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <httplib.h>

#include "apppref.h"
#include "benchtiming.h"
#include "datagenerator.h"
#include "networkaccessmanager.h"
#include "sqlitefloor.h"
#include "standinserver.h"
#include "standinstore.h"
#include "syncjobdriver.h"
#include "vokdatabase.h"
#include "vokmemstat.h"
#include "vokmemsync.h"
#include "voksession.h"
#include "vokusers.h"

namespace {

constexpr int MemCount = 200;
constexpr int NoteCount = 20;
constexpr int Rounds = 7;

QString objectId(int kind, int n)
{
    return QStringLiteral("5d%1%2").arg(kind, 6, 16, QChar('0')).arg(n, 16, 16, QChar('0'));
}

bool exec(QSqlDatabase& db, const QString& sql, const QVariantList& values = QVariantList())
{
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (query.exec())
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(sql));
    return false;
}

// The day's work: every mem and note changed again, the statistics grown.
bool learnADay(QSqlDatabase& user, QSqlDatabase& notebook, const QString& uid, int day)
{
    bool ok = exec(user, "update mems set level = (level + 1) % 10, ts = ts + 60, sync = 0 where uid = ?", {uid})
              && exec(notebook, "update krecords set answer = ?, ts = ts + 60, sync = 0",
                      {QStringLiteral("answer of day %1, a+b%c&d").arg(day)});
    VokStatValues values;
    values.newCount = 20;
    values.rvw = 180;
    values.time = 1800;
    for (int kind = 0; kind < 5 && ok; ++kind)
        ok = VokMemStat::instance()->updateStatRecord(uid, kind, 1700000000u + 3600u * kind, 0, values);
    return ok;
}

// A copy of a table with copies of the table's indexes, so that the floor's
// writes keep as many indexes as the program's writes keep; the number of
// indexes copied, -1 on a failure.
int copyWithIndexes(SqliteFloor& db, const QString& table, const QString& copy)
{
    if (!db.exec(QStringLiteral("create table %2 as select * from %1").arg(table, copy)))
        return -1;
    const QStringList indexes =
        db.column("select sql from sqlite_master where type = 'index' and tbl_name = ? and sql is not null", {table});
    static const QRegularExpression head(QStringLiteral("^CREATE INDEX (\\S+) ON (\\S+) "),
                                         QRegularExpression::CaseInsensitiveOption);
    for (QString sql : indexes) {
        sql.replace(head, QStringLiteral("CREATE INDEX %1_\\1 ON %1 ").arg(copy));
        if (!db.exec(sql))
            return -1;
    }
    return int(indexes.size());
}

int intArgument(int argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], name) == 0)
            return QByteArray(argv[i + 1]).toInt();
    }
    return fallback;
}

// The session cookie of the demo user signed in through a bare client.
std::string floorSignIn(httplib::Client& client)
{
    const auto reply =
        client.Post("/sync3/login", "LoginForm%5Bemail%5D=demo%40example.com&LoginForm%5Bpassword%5D=demo1234",
                    "application/x-www-form-urlencoded");
    if (!reply)
        return std::string();
    const std::string setCookie = reply->get_header_value("Set-Cookie");
    return setCookie.substr(0, setCookie.find(';'));
}

bool signIn()
{
    VokSession session;
    bool done = false;
    bool signedIn = false;
    QObject::connect(&session, &VokSession::getSucceed, [&](int, VokSession* s) {
        signedIn = s->data().contains("\"rtv\":true");
        done = true;
    });
    QObject::connect(&session, &VokSession::getFailed, [&] { done = true; });
    session.post(QStringLiteral("sync3/login"), QMap<QString, QString>{{"LoginForm[email]", "demo@example.com"},
                                                                        {"LoginForm[password]", "demo1234"}});
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return signedIn;
}

} // namespace

int main(int argc, char** argv)
{
    // As the program does, before SQLite is first used.
    VokDatabase::configureSqlite();
    QTemporaryDir home(QDir::tempPath() + "/vokbench-XXXXXX");
    DataGenerator::useHome(home.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString uid = QString::fromLatin1(StandinStore::DemoUid);
    const QString fault = DataGenerator::setUpProgram(home.path() + "/program", uid);
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(fault));
        return 1;
    }
    StandinOptions options;
    options.root = (QCoreApplication::applicationDirPath() + "/standin").toStdString();
    StandinServer server(options);
    if (!server.start(0)) {
        std::fprintf(stderr, "the stand-in server did not start\n");
        return 1;
    }
    AppPref::instance()->setServerDomain(QString::fromStdString(server.baseUrl()));
    if (!signIn()) {
        std::fprintf(stderr, "the demo user could not sign in\n");
        return 1;
    }

    VokDatabase* database = VokDatabase::instance();
    QSqlDatabase user = database->connection();
    const QString notebookId = objectId(0xb00c, 1);
    bool ok = exec(user, "insert into users (id, _id, username, email, notebkid) values (1, ?, 'demo', ?, ?)",
                   {uid, "demo@example.com", notebookId});
    VokUsers::instance()->clearCache();
    QSqlDatabase notebook;
    bool existed = false;
    ok = ok && database->openNotebookDatabase(notebook, notebookId, existed);
    for (int i = 0; i < MemCount && ok; ++i) {
        ok = exec(user,
                  "insert into mems (id, _id, ts, uid, krid, kbiid, level, df, memo, nrt, failed, offset_failed, sync) "
                  "values (?, ?, 1700000000, ?, ?, 1, 1, 0, 'memo, of a mem', 1700086400, 0, 0, 0)",
                  {i + 1, objectId(0xaa, i), uid, objectId(0xbb, i)});
    }
    for (int i = 0; i < NoteCount && ok; ++i) {
        ok = exec(notebook,
                  "insert into krecords (id, _id, kbiid, bkid, qtype, question, answer, del, ts, sync, ord) "
                  "values (?, ?, 1, ?, 0, ?, 'answer', 0, 1700000000, 0, ?)",
                  {i + 1, objectId(0xcc, i), notebookId, QStringLiteral("question %1").arg(i), i});
    }
    if (!ok) {
        std::fprintf(stderr, "generating the data failed\n");
        return 1;
    }
    std::printf("a day: %d mems, %d notes, statistics of 5 periods; %d rounds\n", MemCount, NoteCount, Rounds);

    VokMemSync job;
    // The floor's own connections, client and copies of the rows.
    SqliteFloor floorMems(database->currentUserFile());
    SqliteFloor floorNotes(notebook.databaseName());
    const int memIndexes = copyWithIndexes(floorMems, "mems", "bench_floor");
    const int noteIndexes = copyWithIndexes(floorNotes, "krecords", "bench_notes");
    ok = ok && memIndexes > 0 && noteIndexes > 0;
    std::printf("the floor's copies keep %d indexes of mems and %d of krecords\n", memIndexes, noteIndexes);
    const QString writeMem = "update bench_floor set level = ?, ts = ?, sync = 1 where uid = ? and krid = ?";
    const QString writeNote = "update bench_notes set answer = ?, ts = ?, sync = 1 where _id = ?";
    // The client takes the scheme, host and port without a path.
    std::string base = server.baseUrl();
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    httplib::Client client(base);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    // The first sync's reply takes the server seconds to build on a busy
    // machine: the floor waits as long as the program's session would.
    client.set_read_timeout(VokSession::DefaultIdleLimitMs / 1000, 0);
    // The floor signs in as the job did: its requests do the server's work.
    const std::string cookie = floorSignIn(client);
    const httplib::Headers floorHeaders{{"Cookie", cookie}};
    // One thread for every round, as the program's sync thread.
    VokTest::SyncJobDriver driver(&job, true);
    QVector<qint64> syncTimes;
    QVector<qint64> floorTimes;
    // Where a day's sync spends its time: to the reply, and after it.
    QVector<qint64> toReply;
    QVector<qint64> applying;
    QVector<qint64> floorTrips;
    int failures = 0;
    QElapsedTimer timer;
    for (int round = -1; round < Rounds && ok; ++round) {
        ok = learnADay(user, notebook, uid, round + 2);
        // The floor: one round trip of a body of the same size, then the
        // rows written back in one transaction.
        // Sent as the job sends it: a large body compressed.
        QString path;
        QByteArray wire;
        VokMemSync::transport(job.requestBody(AppPref::instance()->currentUserId()), path, wire);
        const std::string body = wire.toStdString();
        const std::string floorPath = "/" + path.toStdString();
        timer.start();
        const auto reply = client.Post(floorPath.c_str(), floorHeaders, body, "application/x-www-form-urlencoded");
        if (!reply || reply->status != 200 || reply->body.find("sync_ts") == std::string::npos)
            std::fprintf(stderr, "the floor's request failed: %d %s\n", reply ? reply->status : -1,
                         reply ? reply->body.substr(0, 200).c_str() : "no answer");
        const qint64 floorTrip = timer.nsecsElapsed();
        floorNotes.exec("BEGIN IMMEDIATE");
        for (int i = 0; i < NoteCount; ++i)
            floorNotes.run(writeNote,
                           {QStringLiteral("answer of day %1").arg(round), 1700000000 + round, objectId(0xcc, i)});
        floorNotes.exec("COMMIT");
        floorMems.exec("BEGIN IMMEDIATE");
        for (int i = 0; i < MemCount; ++i)
            floorMems.run(writeMem, {2 + round % 5, 1700000000 + round, uid, objectId(0xbb, i)});
        floorMems.exec("COMMIT");
        const qint64 floorTime = timer.nsecsElapsed();
        timer.start();
        qint64 receivedAt = 0;
        const QMetaObject::Connection received = QObject::connect(
            &job, &VokDataSyncBase::syncDataReceived, &job, [&] { receivedAt = timer.nsecsElapsed(); },
            Qt::DirectConnection);
        driver.clearEvents();
        if (!driver.runToEnd() || !driver.events().contains(QStringLiteral("finished 7")))
            ++failures;
        const qint64 syncTime = timer.nsecsElapsed();
        QObject::disconnect(received);
        if (round >= 0) {
            syncTimes << syncTime;
            floorTimes << floorTime;
            toReply << receivedAt;
            floorTrips << floorTrip;
            applying << syncTime - receivedAt;
        }
    }
    QSqlQuery left(user);
    left.exec("select count(*) from mems where sync != 1");
    const int unsynced = left.next() ? left.value(0).toInt() : -1;
    left.finish();
    const double store = medianOf(syncTimes);
    const double floor = medianOf(floorTimes);
    std::printf("%-28s %10.2f ms   floor %8.2f ms   ratio %6.2f   goal 2.0 %s\n", "learning-data sync (a day)",
                store / 1e6, floor / 1e6, floor > 0 ? store / floor : 0.0,
                floor > 0 && store / floor <= 2.0 ? "met" : "MISSED");
    std::printf("  of which to the reply %.2f ms, applying it %.2f ms; the floor's round trip %.2f ms\n",
                medianOf(toReply) / 1e6, medianOf(applying) / 1e6, medianOf(floorTrips) / 1e6);
    if (failures || unsynced != 0)
        std::printf("%d runs failed, %d mems left unsynced\n", failures, unsynced);
    const bool dayOk = ok && failures == 0 && unsynced == 0;

    // The first sync: the server holds firstMems mems of the user; each
    // round the user's file has none and asks for all of them.
    const int firstMems = intArgument(argc, argv, "--first-mems", 50000);
    const int firstRounds = intArgument(argc, argv, "--first-rounds", 20);
    floorMems.exec("drop table bench_floor");
    floorNotes.exec("drop table bench_notes");
    ok = exec(user, "delete from mems");
    ok = ok && user.transaction();
    for (int i = 0; i < firstMems && ok; ++i) {
        ok = exec(user,
                  "insert into mems (id, _id, ts, uid, krid, kbiid, level, df, memo, nrt, failed, offset_failed, sync) "
                  "values (?, ?, 1700000000, ?, ?, 1, ?, 0, '', ?, 0, 0, 0)",
                  {i + 1, objectId(0xa1, i), uid, objectId(0xb1, i), 1 + i % 14, 1700086400 + i});
    }
    ok = ok && user.commit();
    driver.clearEvents();
    ok = ok && driver.runToEnd(300000) && driver.events().contains(QStringLiteral("finished 7"));
    if (!ok) {
        std::fprintf(stderr, "the first sync's mems did not reach the server\n");
        return 1;
    }
    std::printf("first sync: %d mems on the server; %d rounds\n", firstMems + MemCount, firstRounds);
    QVector<qint64> firstTimes;
    QVector<qint64> firstFloorTimes;
    int firstFailures = 0;
    SqliteFloor& writer = floorMems;
    // The floor's copy keeps the indexes of mems, as the day's does: the
    // program's inserts keep every one of them.
    const int firstIndexes = copyWithIndexes(writer, "mems", "bench_first");
    if (firstIndexes <= 0) {
        std::fprintf(stderr, "the first sync's floor could not copy mems with its indexes\n");
        return 1;
    }
    std::printf("the first sync's floor keeps %d indexes of mems\n", firstIndexes);
    QString firstPath;
    QByteArray firstWire;
    VokMemSync::transport(
        job.requestBody(AppPref::instance()->currentUserId()).replace("&last_sync_time=", "&last_sync_time=0&x="),
        firstPath, firstWire);
    const std::string firstBody = firstWire.toStdString();
    const std::string firstFloorPath = "/" + firstPath.toStdString();
    for (int round = 0; round < firstRounds; ++round) {
        // The floor: the same round trip asking for everything, then the
        // rows inserted by plain SQLite in one transaction.
        timer.start();
        const auto reply =
            client.Post(firstFloorPath.c_str(), floorHeaders, firstBody, "application/x-www-form-urlencoded");
        writer.exec("BEGIN IMMEDIATE");
        writer.exec("delete from bench_first");
        for (int i = 0; i < firstMems; ++i) {
            writer.run("insert into bench_first (id, _id, ts, uid, krid, kbiid, level, df, memo, nrt, failed, "
                       "offset_failed, sync) values (?, ?, 1700000000, ?, ?, 1, ?, 0, '', ?, 0, 0, 1)",
                       {i + 1, objectId(0xa1, i), uid, objectId(0xb1, i), 1 + i % 14, 1700086400 + i});
        }
        writer.exec("COMMIT");
        firstFloorTimes << timer.nsecsElapsed();
        if (!reply || reply->status != 200 || reply->body.find("sync_ts") == std::string::npos)
            std::fprintf(stderr, "the floor's first-sync request failed: %d\n", reply ? reply->status : -1);

        exec(user, "delete from mems");
        exec(user, "delete from last_sync");
        // A failed round leaves the job waiting for its reply: the sync
        // controller starts the next run from the request again.
        job.reset();
        timer.start();
        driver.clearEvents();
        const bool ended = driver.runToEnd(300000);
        const qint64 time = timer.nsecsElapsed();
        QSqlQuery synced(user);
        synced.exec("select count(*) from mems where sync = 1");
        const int rows = synced.next() ? synced.value(0).toInt() : -1;
        synced.finish();
        const bool finished = ended && driver.events().contains(QStringLiteral("finished 7"));
        // The server holds the day's mems too.
        const int expected = firstMems + MemCount;
        if (!finished || rows != expected) {
            ++firstFailures;
            std::printf("first-sync round %d failed: %s, %d of %d mems synced, events %s\n", round,
                        ended ? "ended" : "did not end in time", rows, expected,
                        qPrintable(driver.events().join(QStringLiteral("; "))));
        } else {
            firstTimes << time;
        }
    }
    const double first = medianOf(firstTimes);
    const double firstFloor = medianOf(firstFloorTimes);
    std::printf("%-28s %10.2f ms   floor %8.2f ms   ratio %6.2f\n", "first sync", first / 1e6, firstFloor / 1e6,
                firstFloor > 0 ? first / firstFloor : 0.0);
    std::printf("first-sync rounds that succeeded: %d of %d (goal: all)\n", firstRounds - firstFailures, firstRounds);
    NetworkAccessManager::destroyInstance();
    return dayOk && firstFailures == 0 ? 0 : 1;
}
