// Times a day's learning-data sync: 200 changed mems and 20 notebook notes
// with their statistics, synced by the learning-data job against the
// in-process stand-in server (from the request to syncFinished), beside the
// floor: the same body posted by a bare HTTP client and the same rows
// written back by plain SQLite in one transaction. Prints the medians and
// their ratio. make -C <build> vokbench_sync && <build>/bin/vokbench_sync

#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <httplib.h>

#include "apppref.h"
#include "benchtiming.h"
#include "datagenerator.h"
#include "networkaccessmanager.h"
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
    // The floor's own connection, client and copy of the rows; statements
    // prepared once.
    ok = exec(user, "create table bench_floor as select * from mems");
    QSqlDatabase plain = QSqlDatabase::addDatabase("QSQLITE", "floor");
    plain.setDatabaseName(database->currentUserFile());
    plain.open();
    QSqlQuery write(plain);
    write.prepare("update bench_floor set level = ?, ts = ?, sync = 1 where uid = ? and krid = ?");
    httplib::Client client(server.baseUrl());
    QVector<qint64> syncTimes;
    QVector<qint64> floorTimes;
    int failures = 0;
    QElapsedTimer timer;
    for (int round = -1; round < Rounds && ok; ++round) {
        ok = learnADay(user, notebook, uid, round + 2);
        // The floor: one round trip of a body of the same size, then the
        // rows written back in one transaction.
        const std::string body = job.requestBody().toStdString();
        timer.start();
        client.Post("/sync3/dynamicData", body, "application/x-www-form-urlencoded");
        plain.transaction();
        for (int i = 0; i < MemCount; ++i) {
            write.addBindValue(2);
            write.addBindValue(1700000000 + round);
            write.addBindValue(uid);
            write.addBindValue(objectId(0xbb, i));
            write.exec();
        }
        plain.commit();
        const qint64 floorTime = timer.nsecsElapsed();
        timer.start();
        VokTest::SyncJobDriver driver(&job);
        if (!driver.runToEnd() || !driver.events().contains(QStringLiteral("finished 7")))
            ++failures;
        const qint64 syncTime = timer.nsecsElapsed();
        if (round >= 0) {
            syncTimes << syncTime;
            floorTimes << floorTime;
        }
    }
    QSqlQuery left(user);
    left.exec("select count(*) from mems where sync != 1");
    const int unsynced = left.next() ? left.value(0).toInt() : -1;
    const double store = medianOf(syncTimes);
    const double floor = medianOf(floorTimes);
    std::printf("%-24s %10.2f ms   floor %8.2f ms   ratio %6.1f\n", "learning-data sync", store / 1e6, floor / 1e6,
                floor > 0 ? store / floor : 0.0);
    if (failures || unsynced != 0)
        std::printf("%d runs failed, %d mems left unsynced\n", failures, unsynced);
    NetworkAccessManager::destroyInstance();
    return ok && failures == 0 && unsynced == 0 ? 0 : 1;
}
