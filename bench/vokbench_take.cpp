// The take-over of a renewed user file: a user file holding a backlog of
// rows not yet synced (40,000 mems by default, "--rows N", and a season of
// statistics) is found damaged and renewed in place, and the mems writer
// brings what the kept copy holds into the new file. Beside it the floor:
// the same rows written into a fresh file by one plain INSERT ... SELECT per
// table from the attached kept copy, checked to leave the same rows.
//   cmake --build <build> --target vokbench_take && <build>/bin/vokbench_take

#include <cstdio>
#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "apppref.h"
#include "benchtiming.h"
#include "datagenerator.h"
#include "sqlitefloor.h"
#include "vokdatabase.h"
#include "vokfilerenewal.h"
#include "vokfileutil.h"
#include "vokmemsave.h"
#include "vokmemstat.h"

namespace {
const QString Uid = QStringLiteral("5a00000000000000000000be");
constexpr int PackId = 2;
// A backlog of 40,000 rows comes over within this long.
constexpr double GoalMs = 5000;
// An exit during a take-over ends within this long.
constexpr double ExitGoalMs = 2000;

int rowsArgument(int argc, char** argv, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0)
            return std::max(100, std::atoi(argv[i + 1]));
    }
    return fallback;
}

// A season of learning not yet synced: for each of days days, three hours
// of answers, in every statistics table, over all kbases and for kbase 1.
bool addStatistics(SqliteFloor& user, int days)
{
    const uint first = 1600000000 - 1600000000 % 86400;
    const QString insert = QStringLiteral(
        "insert into %1 (id, uid, %2 ts0, time, new, rvw, offset_time, offset_new, offset_rvw, ts, sync) "
        "with recursive n(i) as (select 0 union all select i + 1 from n where i < %3) "
        "select i + 1, ?, %4 %5, 60, 2, 3, 60, 2, 3, %5, 0 from n");
    bool ok = user.exec("BEGIN");
    for (int kind = 0; kind <= 4; ++kind) {
        for (const bool perKbase : {false, true}) {
            // Periods: 0 all, 1 hours, 2 days, 3 weeks, 4 months.
            const int count = kind == 0   ? 1
                              : kind == 1 ? days * 3
                              : kind == 2 ? days
                              : kind == 3 ? days / 7
                                          : days / 30;
            const QString period = kind == 0   ? QStringLiteral("0")
                                   : kind == 1 ? QStringLiteral("%1 + (i / 3) * 86400 + (i % 3) * 3600").arg(first)
                                   : kind == 2 ? QStringLiteral("%1 + i * 86400").arg(first)
                                   : kind == 3 ? QStringLiteral("%1 + i * 604800").arg(first)
                                               : QStringLiteral("%1 + i * 2592000").arg(first);
            const QString sql = insert.arg(VokMemStat::tableName(kind, perKbase), perKbase ? "kbiid," : "")
                                    .arg(std::max(count, 1) - 1)
                                    .arg(perKbase ? "1," : "", period);
            ok = ok && user.run(sql, {Uid}) >= 0;
        }
    }
    return ok && user.exec("COMMIT");
}

// What a take-over leaves, to compare the store's file with the floor's:
// every mems row and the sums of every statistics table.
QStringList contentOf(const QString& file)
{
    SqliteFloor db(file, true);
    QStringList rows = db.column("select krid || '|' || _id || '|' || ts || '|' || level || '|' || df || '|' || nrt "
                                 "|| '|' || sync from mems where uid = ? order by krid",
                                 {Uid});
    for (int kind = 0; kind <= 4; ++kind) {
        for (const bool perKbase : {false, true}) {
            rows << db.column(QStringLiteral("select count(*) || '|' || sum(offset_time) || '|' || sum(offset_new) "
                                             "|| '|' || sum(offset_rvw) from %1 where uid = ?")
                                  .arg(VokMemStat::tableName(kind, perKbase)),
                              {Uid});
        }
    }
    return rows;
}

// The floor: the kept copy attached to a fresh file, its rows not synced
// written by one INSERT ... SELECT per table, in one transaction.
double floorTakeOver(const QString& templateFile, const QString& kept, const QString& target)
{
    VokFileUtil::removeDatabaseFile(target);
    if (!VokFileUtil::copyDatabaseTemplate(templateFile, target))
        return -1;
    QElapsedTimer timer;
    timer.start();
    SqliteFloor db(target);
    bool ok = db.attach(kept, QStringLiteral("kept")) && db.exec("BEGIN");
    ok = ok
         && db.run("insert into mems (id, _id, ts, uid, krid, kbiid, level, df, memo, krid1, bkid, bkid1, nrt, "
                   "failed, offset_failed, sync) select id, _id, ts, uid, krid, kbiid, level, df, memo, krid1, bkid, "
                   "bkid1, nrt, failed, offset_failed, 0 from kept.mems where uid = ? and sync != 1",
                   {Uid})
                >= 0;
    for (int kind = 0; kind <= 4 && ok; ++kind) {
        for (const bool perKbase : {false, true}) {
            const QString table = VokMemStat::tableName(kind, perKbase);
            ok = ok
                 && db.run(QStringLiteral("insert into %1 (id, uid, %2 ts0, offset_time, offset_new, offset_rvw, "
                                          "offset_fin, offset_score, sync) select id, uid, %2 ts0, offset_time, "
                                          "offset_new, offset_rvw, offset_fin, offset_score, 0 from kept.%1 "
                                          "where uid = ? and sync != 1")
                               .arg(table, perKbase ? "kbiid," : ""),
                           {Uid})
                        >= 0;
        }
    }
    ok = ok && db.exec("COMMIT");
    return ok ? double(timer.nsecsElapsed()) / 1e6 : -1;
}

bool waitForWriter(VokMemSave* writer, int limitMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!writer->isIdle() && waited.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    QCoreApplication::processEvents();
    return writer->isIdle();
}
} // namespace

int main(int argc, char** argv)
{
    VokDatabase::configureSqlite();
    const int rows = rowsArgument(argc, argv, 40000);
    QTemporaryDir home(QDir::tempPath() + "/vokbench-XXXXXX");
    DataGenerator::useHome(home.path());
    DataGenerator::keepWhenAsked(home);
    QCoreApplication app(argc, argv);
    const QString program = home.path() + "/program";
    const QString fault = DataGenerator::setUpProgram(program, Uid);
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(fault));
        return 1;
    }
    VokDatabase* database = VokDatabase::instance();
    std::printf("generating: %d mems not yet synced and a season of statistics\n", rows);
    if (!DataGenerator::generate(program, Uid, PackId, rows * 2, rows, 10)) {
        std::fprintf(stderr, "generating the data failed\n");
        return 1;
    }
    const QString userFile = database->currentUserFile();
    {
        SqliteFloor user(userFile);
        if (!addStatistics(user, 200) || user.scalar("PRAGMA wal_checkpoint(TRUNCATE)", {}) != 0) {
            std::fprintf(stderr, "generating the statistics failed: %s\n", qPrintable(user.error()));
            return 1;
        }
    }

    // The file in use is renewed as the program renews one found damaged.
    QString kept;
    if (VokFileRenewal::renew(userFile, database->templateFile(QString()), &kept) != VokFileRenewal::Result::Renewed) {
        std::fprintf(stderr, "the renewal failed\n");
        return 1;
    }
    VokMemSave* writer = VokMemSave::instance();
    QElapsedTimer timer;
    timer.start();
    writer->takeKeptCopy(Uid, kept);
    if (!waitForWriter(writer, 600000)) {
        std::fprintf(stderr, "the take-over did not end within ten minutes\n");
        return 1;
    }
    const double storeMs = double(timer.nsecsElapsed()) / 1e6;

    const QString floorFile = home.path() + "/floor.rdb";
    const double floorMs = floorTakeOver(database->templateFile(QString()), kept, floorFile);
    if (floorMs < 0) {
        std::fprintf(stderr, "the floor failed\n");
        return 1;
    }
    const QStringList store = contentOf(userFile);
    const QStringList floor = contentOf(floorFile);
    const bool equal = store == floor && store.size() >= rows;
    printFloorRowsEqual(QStringLiteral("take-over"), equal);
    std::printf("take-over of %d unsynced rows: %.0f ms, floor %.0f ms (%.1fx); within %.0f s: %s\n", rows, storeMs,
                floorMs, storeMs / floorMs, GoalMs / 1000, storeMs <= GoalMs ? "yes" : "NO");

    // The exit in the middle of a take-over as large: the file, with all
    // those rows not synced again, is renewed once more, and the writer is
    // stopped as the program's exit stops it, a third of the way in.
    if (VokFileRenewal::renew(userFile, database->templateFile(QString()), &kept) != VokFileRenewal::Result::Renewed) {
        std::fprintf(stderr, "the second renewal failed\n");
        return 1;
    }
    writer->takeKeptCopy(Uid, kept);
    QThread::msleep(static_cast<unsigned long>(storeMs / 3));
    const bool underWay = writer->isBusy();
    timer.restart();
    writer->stopAndWait();
    const double exitMs = double(timer.nsecsElapsed()) / 1e6;
    // The next start takes the copy over whole.
    VokMemSave::destroyInstance();
    writer = VokMemSave::instance();
    timer.restart();
    writer->recover(Uid);
    const bool resumed = waitForWriter(writer, 600000) && contentOf(userFile) == store;
    const double resumeMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("exit during the take-over (%s): %.0f ms; within %.0f s: %s\n",
                underWay ? "under way" : "NOT under way", exitMs, ExitGoalMs / 1000,
                exitMs <= ExitGoalMs ? "yes" : "NO");
    std::printf("the next start's take-over: %.0f ms, every row once: %s\n", resumeMs, resumed ? "yes" : "NO");
    return equal && resumed ? 0 : 1;
}
