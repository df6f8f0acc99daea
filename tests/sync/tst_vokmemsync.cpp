#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QUrlQuery>
#include <QtTest>

#include "apppref.h"
#include "cannedreplyserver.h"
#include "fixturedata.h"
#include "standinfixture.h"
#include "syncjobdriver.h"
#include "synctestdata.h"
#include "throttlingrelay.h"
#include "vokdatabase.h"
#include "vokdatasynccontroller.h"
#include "vokfilerenewal.h"
#include "vokkrecords.h"
#include "vokmem.h"
#include "vokmemsave.h"
#include "vokmemstat.h"
#include "vokmemsync.h"
#include "voksessioncontroller.h"
#include "voktest.h"
#include "vokusers.h"

using VokTest::CannedReplyServer;
using VokTest::DataFixture;
using VokTest::FixtureMem;
using VokTest::StandinFixture;
using VokTest::SyncJobDriver;
using VokTest::ThrottlingRelay;
using VokTest::formOf;

namespace {

const char* const MemHeader = "_id,uid,kbiid,krid,level,ts,df,bkid,krid1,bkid1,nrt,failed,memo";
const char* const Krid1 = "5e0be10064656d6f01000001";
const char* const Krid2 = "5e0be10064656d6f01000002";

// A reply line of the server for a mem of the fixture's user.
QString memLine(const QString& krid, int level, uint ts, const QString& memo = QString())
{
    return QStringLiteral("5f00000000000000000000%1,%2,1,%3,%4,%5,0,,,,%6,0,%7")
        .arg(krid.right(2), DataFixture::defaultUid(), krid)
        .arg(level)
        .arg(ts)
        .arg(ts + 86400)
        .arg(memo);
}

} // namespace

// The learning-data sync: the request body, the transport rule, the reply
// table applied in one checked transaction (all of it or nothing), the
// server error objects, a row changed while its upload is in flight, and a
// whole day's work through the stand-in server and back.
class TestVokMemSync : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<StandinFixture> m_standin;

    QString userFile() { return m_fixture->userFile(AppPref::instance()->currentUserId()); }
    QVariant scalar(const QString& sql, const QVariantList& values = QVariantList())
    {
        return m_fixture->scalar(userFile(), sql, values);
    }
    uint memTs() { return VokMem::instance()->lastSyncTime("mem_ts", AppPref::instance()->currentUserId()); }
    void addMem(const QString& krid, int level, const QString& memo = QString())
    {
        FixtureMem mem;
        mem.uid = AppPref::instance()->currentUserId();
        mem.krid = krid;
        mem.level = level;
        mem.memo = memo;
        m_fixture->addMemRow(mem);
    }

    QString uid() { return AppPref::instance()->currentUserId(); }
    // The file of a notebook, made on first opening.
    static QString notebookFileOf(const QString& notebook)
    {
        QSqlDatabase notes;
        bool existed = false;
        if (!VokDatabase::instance()->openNotebookDatabase(notes, notebook, existed))
            return QString();
        return notes.databaseName();
    }
    void exec(const QString& sql, const QVariantList& values = QVariantList())
    {
        QVERIFY(m_fixture->exec(m_fixture->userFile(uid()), sql, values));
    }
    void addStudy(int newCount)
    {
        VokStatValues values;
        values.newCount = newCount;
        values.time = 60;
        QVERIFY(VokMemStat::instance()->updateStatRecord(uid(), 0, 0, 0, values));
    }
    // The "new" count of the server's overall statistics row of the user.
    int serverNew()
    {
        const auto rows = m_standin->server().store().rowsSince(uid().toStdString(), "ms0", 0);
        if (rows.size() != 1)
            return -1;
        const QJsonValue count =
            QJsonDocument::fromJson(QByteArray::fromStdString(rows.front().json)).object().value("new");
        return count.isString() ? count.toString().toInt() : count.toInt(-1);
    }
    // The level of the server's row of item krid; -1 without one.
    int serverLevel(const char* krid)
    {
        const std::optional<StandinStore::Row> stored =
            m_standin->server().store().row(uid().toStdString(), "mem", krid);
        if (!stored)
            return -1;
        const QJsonValue level =
            QJsonDocument::fromJson(QByteArray::fromStdString(stored->json)).object().value("level");
        return level.isString() ? level.toString().toInt() : level.toInt(-1);
    }
    QStringList syncOnce(VokMemSync& job)
    {
        SyncJobDriver driver(&job);
        if (!driver.runToEnd())
            return QStringList{"no end"} + driver.events();
        return driver.events();
    }

private slots:
    void init() { m_fixture.reset(new DataFixture); }
    void cleanup()
    {
        VokDataSyncController::destroyInstance();
        VokSessionController::destroyInstance();
        m_standin.reset();
        m_fixture.reset();
    }

    // Every kind of the body, keys of the statistics sent even when empty,
    // and the notebook question asked only after a first sync.
    void requestBody_data()
    {
        QTest::addColumn<uint>("lastSync");
        QTest::addColumn<bool>("wholeNotebook");
        QTest::newRow("first sync") << 0u << false;
        QTest::newRow("later sync, empty notebook") << 1700000000u << true;
    }
    void requestBody()
    {
        QFETCH(uint, lastSync);
        QFETCH(bool, wholeNotebook);
        m_fixture->addNotebookUser();
        QVERIFY(VokMem::instance()->updateLastCommitTime(DataFixture::defaultUid(), lastSync, "mem_ts"));
        addMem(Krid1, 3, QStringLiteral("he said \"hi\", a+b%c&d"));
        VokMemSync job;
        const QUrlQuery form = formOf(job.requestBody(AppPref::instance()->currentUserId()));
        QCOMPARE(form.queryItemValue("last_sync_time"), QString::number(lastSync));
        QCOMPARE(form.hasQueryItem("get_whole_notebook"), wholeNotebook);
        QCOMPARE(form.queryItemValue("raw_mems_headers", QUrl::FullyDecoded), QString(MemHeader));
        const QString mems = form.queryItemValue("raw_mems", QUrl::FullyDecoded);
        QVERIFY2(mems.contains(QString(Krid1)), qPrintable(mems));
        // The memo's comma travels escaped; "+", "%" and "&" arrive as typed.
        QVERIFY2(mems.contains("he said \"hi\"&dot; a+b%c&amp;d"), qPrintable(mems));
        QCOMPARE(mems.split(',').size(), QString(MemHeader).split(',').size());
        for (int kind = 0; kind < 5; ++kind) {
            QVERIFY(form.hasQueryItem(QStringLiteral("memstats[%1]").arg(kind)));
            QVERIFY(form.hasQueryItem(QStringLiteral("kbasememstats[%1]").arg(kind)));
        }
        QVERIFY(!form.hasQueryItem("notes"));
    }

    void transportRule_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("compressed");
        QTest::newRow("10240 bytes") << 10240 << false;
        QTest::newRow("10241 bytes") << 10241 << true;
    }
    void transportRule()
    {
        QFETCH(int, size);
        QFETCH(bool, compressed);
        const QByteArray body = QByteArray("appId=1").leftJustified(size, 'x');
        QString path;
        QByteArray wire;
        VokMemSync::transport(body, path, wire);
        QCOMPARE(path, compressed ? QStringLiteral("sync3/dynamicData?enc=zlib") : QStringLiteral("sync3/dynamicData"));
        if (!compressed) {
            QCOMPARE(wire, body);
            return;
        }
        // A bare zlib stream: the four length bytes are gone.
        QCOMPARE(quint8(wire.at(0)), quint8(0x78));
        QByteArray prefixed(4, '\0');
        prefixed[0] = char((size >> 24) & 0xff);
        prefixed[1] = char((size >> 16) & 0xff);
        prefixed[2] = char((size >> 8) & 0xff);
        prefixed[3] = char(size & 0xff);
        QCOMPARE(qUncompress(prefixed + wire), body);
    }

    // The reply table: what ends the run and what reaches the database.
    void replies_data()
    {
        const QString header = MemHeader;
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<uint>("memTsAfter");
        QTest::addColumn<int>("serverLevel");
        QTest::newRow("one empty mem part") << "mem&|{error:0}"
                                            << "finished 7" << 0u << -1;
        QTest::newRow("mems and sync_ts")
            << "mem,sync_ts&|" + header + "\n" + memLine(Krid2, 7, 1700000000) + "&|1700000100{error:0}"
            << "finished 7" << 1700000100u << 7;
        QTest::newRow("fewer kinds than parts")
            << "mem&|" + header + "\n" + memLine(Krid2, 7, 1700000000) + "&|1700000100&|junk{error:0}"
            << "finished 7" << 0u << 7;
        QTest::newRow("no mem part") << "ms0,sync_ts&|_id,uid,ts0,time\n&|1700000100{error:0}"
                                     << "failed 7" << 5u << -1;
        QTest::newRow("a malformed line")
            << "mem,sync_ts&|" + header + "\n" + memLine(Krid2, 7, 1700000000) + "\nbroken,line&|1700000100{error:0}"
            << "failed 7" << 5u << -1;
        QTest::newRow("not a reply") << "<html>bad gateway</html>"
                                     << "failed 7" << 5u << -1;
        QTest::newRow("a plain server error") << R"({"error":5,"errmsg":"busy"})"
                                              << "failed 7" << 5u << -1;
    }
    void replies()
    {
        QFETCH(QString, reply);
        QFETCH(QString, outcome);
        QFETCH(uint, memTsAfter);
        QFETCH(int, serverLevel);
        CannedReplyServer server;
        server.answer("/sync3/dynamicData", reply.toUtf8());
        if (memTsAfter == 5u)
            QVERIFY(VokMem::instance()->updateLastCommitTime(DataFixture::defaultUid(), 5, "mem_ts"));
        addMem(Krid1, 2);
        VokMemSync job;
        SyncJobDriver driver(&job);
        QVERIFY(driver.runToEnd());
        QCOMPARE(driver.events().last(), outcome);
        QCOMPARE(memTs(), memTsAfter);
        QCOMPARE(scalar("select level from mems where krid = ?", {Krid2}).toInt(), serverLevel < 0 ? 0 : serverLevel);
        QCOMPARE(scalar("select count(*) from mems where krid = ?", {Krid2}).toInt(), serverLevel < 0 ? 0 : 1);
        const bool finished = outcome.startsWith("finished");
        // The reply names no local row: the local row stays unsynced either way.
        QCOMPARE(scalar("select sync from mems where krid = ?", {Krid1}).toInt(), 0);
        QCOMPARE(job.state(), finished ? 0 : int(VokDataSyncBase::JobFailure));
        if (reply.contains("busy"))
            QVERIFY(driver.events().contains("error 5 busy"));
        QCOMPARE(VokDatabase::instance()->transactionDepth(), 0);
    }

    // A reply that answers other rows than the ones sent (another item,
    // another day, another note) leaves the sent rows as they are,
    // unsynced, to go up again: nothing is dropped before the server's rows
    // are written.
    void rowsTheReplyDoesNotAnswerStayUnsynced()
    {
        const QString notebook = m_fixture->addNotebookUser();
        addMem(Krid1, 2);
        const uint day = VokMemStat::periodStart(2, 1700000000);
        VokStatValues values;
        values.newCount = 3;
        values.time = 60;
        QVERIFY(VokMemStat::instance()->updateStatRecord(uid(), 2, day, 0, values));
        const QString notebookFile = notebookFileOf(notebook);
        QVERIFY(!notebookFile.isEmpty());
        const QString note = "5c0000000000000000000e01";
        QVERIFY(m_fixture->exec(notebookFile,
                                "insert into krecords (id, _id, ref_id, kbiid, del, ts, sync, question) "
                                "values (1, ?, ?, 1, 0, 1700000000, 0, 'mine')",
                                {note, QString(Krid1)}));
        CannedReplyServer server;
        const QString reply =
            "mem,ms2,notes,sync_ts&|" + QString(MemHeader) + "\n" + memLine(Krid2, 7, 1700000000)
            + QStringLiteral("&|_id,uid,ts0,time,new\n5c0000000000000000000d01,%1,%2,600,9").arg(uid()).arg(day - 86400)
            + "&|_id,ref_id,kbiid,question,del,ts\n5c0000000000000000000e02," + Krid2
            + ",1,theirs,0,1700000050&|1700000100{error:0}";
        server.answer("/sync3/dynamicData", reply.toUtf8());
        VokMemSync job;
        QCOMPARE(syncOnce(job).last(), QStringLiteral("finished 7"));
        QCOMPARE(memTs(), 1700000100u);
        QCOMPARE(scalar("select level from mems where krid = ?", {Krid2}).toInt(), 7);
        QCOMPARE(scalar("select sync from mems where krid = ?", {Krid1}).toInt(), 0);
        QCOMPARE(scalar("select new || ',' || sync from dailymemstats where ts0 = ?", {day}).toString(),
                 QString("3,0"));
        QCOMPARE(scalar("select new || ',' || sync from dailymemstats where ts0 = ?", {day - 86400}).toString(),
                 QString("9,1"));
        QCOMPARE(m_fixture->scalar(notebookFile, "select question || ',' || sync from krecords where _id = ?", {note})
                     .toString(),
                 QString("mine,0"));
        QCOMPARE(m_fixture->scalar(notebookFile, "select sync from krecords where question = 'theirs'").toInt(), 1);
    }

    // The reply's mems go to the user file, its notes to the notebook: a row
    // that cannot be written in either file leaves both as they were, also
    // the notes written before it in the same reply, and the next run with
    // a writable reply writes both.
    void aRowThatCannotBeWrittenChangesNeitherFile_data()
    {
        QTest::addColumn<bool>("inNotebook");
        QTest::newRow("a note") << true;
        QTest::newRow("a mem") << false;
    }
    void aRowThatCannotBeWrittenChangesNeitherFile()
    {
        QFETCH(bool, inNotebook);
        const QString notebook = m_fixture->addNotebookUser();
        QVERIFY(VokMem::instance()->updateLastCommitTime(uid(), 5, "mem_ts"));
        addMem(Krid2, 2);
        const QString notebookFile = notebookFileOf(notebook);
        QVERIFY(!notebookFile.isEmpty());
        const QString note = "5c0000000000000000000e01";
        // Notes of the reply before the refused one: written by the same
        // writer, rolled back with it.
        const QStringList before{"5c0000000000000000000e02", "5c0000000000000000000e03"};
        QString notes;
        for (int i = 0; i < before.size(); ++i) {
            QVERIFY(m_fixture->exec(notebookFile,
                                    "insert into krecords (id, _id, ref_id, kbiid, del, ts, sync, question) "
                                    "values (?, ?, ?, 1, 0, 1700000000, 1, 'mine')",
                                    {2 + i, before.at(i), QStringLiteral("5c00000000000000000000f%1").arg(i)}));
            notes += before.at(i) + ",5c00000000000000000000f" + QString::number(i) + ",1,theirs too,0,1700000050\n";
        }
        QVERIFY(m_fixture->exec(notebookFile,
                                "insert into krecords (id, _id, ref_id, kbiid, del, ts, sync, question) "
                                "values (1, ?, ?, 1, 0, 1700000000, 1, 'mine')",
                                {note, QString(Krid2)}));
        const QString refuse = "create trigger refuse before update on %1 when new.%2 begin "
                               "select raise(abort, 'refused'); end";
        if (inNotebook)
            QVERIFY(m_fixture->exec(notebookFile, refuse.arg("krecords", "question = 'theirs'")));
        else
            exec(refuse.arg("mems", "level = 7"));
        CannedReplyServer server;
        const QString reply = "mem,notes,sync_ts&|" + QString(MemHeader) + "\n" + memLine(Krid2, 7, 1700000000)
                              + "&|_id,ref_id,kbiid,question,del,ts\n" + notes + note + "," + Krid2
                              + ",1,theirs,0,1700000050&|1700000100{error:0}";
        server.answer("/sync3/dynamicData", reply.toUtf8());
        VokMemSync job;
        QCOMPARE(syncOnce(job).last(), QStringLiteral("failed 7"));
        QCOMPARE(memTs(), 5u);
        QCOMPARE(scalar("select level || ',' || sync from mems where krid = ?", {Krid2}).toString(), QString("2,0"));
        for (const QString& id : before + QStringList{note})
            QCOMPARE(m_fixture->scalar(notebookFile, "select question from krecords where _id = ?", {id}).toString(),
                     QString("mine"));
        QCOMPARE(VokDatabase::instance()->transactionDepth(), 0);

        if (inNotebook)
            QVERIFY(m_fixture->exec(notebookFile, "drop trigger refuse"));
        else
            exec("drop trigger refuse");
        QCOMPARE(syncOnce(job).last(), QStringLiteral("finished 7"));
        QCOMPARE(memTs(), 1700000100u);
        QCOMPARE(scalar("select level || ',' || sync from mems where krid = ?", {Krid2}).toString(), QString("7,1"));
        QCOMPARE(m_fixture->scalar(notebookFile, "select question from krecords where _id = ?", {note}).toString(),
                 QString("theirs"));
        QCOMPARE(
            m_fixture->scalar(notebookFile, "select question from krecords where _id = ?", {before.first()}).toString(),
            QString("theirs too"));
    }

    // An expired session is the controller's: no outcome, and the next run
    // starts from the request again.
    void anExpiredSessionLeavesTheRunToTheController()
    {
        CannedReplyServer server;
        server.answer("/sync3/dynamicData", R"({"error":-1,"errmsg":"login"})");
        VokMemSync job;
        SyncJobDriver driver(&job);
        QVERIFY(!driver.runToEnd());
        QCOMPARE(driver.events(), (QStringList{"started 7", "received 7"}));
        server.answer("/sync3/dynamicData", "mem&|{error:0}");
        SyncJobDriver again(&job);
        QVERIFY(again.runToEnd());
        QCOMPARE(again.events(), (QStringList{"started 7", "received 7", "finished 7"}));
    }

    // Another connection holds the user file's write lock: nothing is
    // applied, mem_ts stays, the job fails.
    void aLockedDatabaseFailsTheJob()
    {
        CannedReplyServer server;
        server.answer("/sync3/dynamicData",
                      ("mem,sync_ts&|" + QString(MemHeader) + "\n" + memLine(Krid2, 7, 1700000000) + "&|99{error:0}")
                          .toUtf8());
        QSqlDatabase other = m_fixture->open(userFile());
        QSqlQuery lock(other);
        QVERIFY(lock.exec("begin immediate"));
        VokMemSync job;
        SyncJobDriver driver(&job);
        QVERIFY(driver.runToEnd(60000));
        QVERIFY(lock.exec("rollback"));
        QCOMPARE(driver.events().last(), QStringLiteral("failed 7"));
        QCOMPARE(memTs(), 0u);
        QCOMPARE(scalar("select count(*) from mems where krid = ?", {Krid2}).toInt(), 0);
    }

    // The learning data goes plain up to 10 KiB and compressed above it,
    // and the server takes it whatever its size: bodies on both sides of an
    // HTTP server's usual 8 KiB form limit (as they go on the wire, "[" and
    // "]" escaped) and of the program's own switch to compression go up
    // through the sync controller; the server keeps the row whole and the
    // row comes back synced.
    void uploadsOfEverySizeReachTheServer_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("onTheWire");
        QTest::newRow("8,192 bytes on the wire") << 8192 << true;
        QTest::newRow("8,193 bytes on the wire") << 8193 << true;
        QTest::newRow("the largest plain body") << VokMemSync::PlainBodyLimit << false;
        QTest::newRow("the smallest compressed body") << VokMemSync::PlainBodyLimit + 1 << false;
    }
    void uploadsOfEverySizeReachTheServer()
    {
        QFETCH(int, bytes);
        QFETCH(bool, onTheWire);
        QVERIFY(VokTest::startDemoSession(m_fixture, m_standin));
        addMem(Krid1, 4);
        // The one row's memo fills the body to the size.
        const auto sizeWith = [&](int memoLength) {
            exec("update mems set memo = ? where krid = ?", {QString(memoLength, QLatin1Char('m')), Krid1});
            VokMemSync job;
            QByteArray body = job.requestBody(uid());
            if (onTheWire)
                body.replace('[', "%5B").replace(']', "%5D");
            return body.size();
        };
        const int memo = bytes - sizeWith(0);
        QCOMPARE(sizeWith(memo), bytes);
        VokDataSyncController* controller = VokDataSyncController::instance();
        QSignalSpy finished(controller, &VokDataSyncController::syncMemsFinished);
        QSignalSpy failed(controller, &VokDataSyncController::syncMemsFailed);
        QVERIFY(controller->syncMems());
        QVERIFY(QTest::qWaitFor([&] { return finished.count() + failed.count() > 0; }, 60000));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(scalar("select sync from mems where krid = ?", {Krid1}).toInt(), 1);
        const std::optional<StandinStore::Row> stored =
            m_standin->server().store().row(uid().toStdString(), "mem", Krid1);
        QVERIFY(stored);
        const QJsonObject row = QJsonDocument::fromJson(QByteArray::fromStdString(stored->json)).object();
        QCOMPARE(row.value("memo").toString(), QString(memo, QLatin1Char('m')));
    }

    // Up and back: the rows become synced, the server's time becomes
    // mem_ts, and a first sync on an empty file brings every row back with
    // its memo whole, compressed or not.
    void roundTrip_data()
    {
        QTest::addColumn<int>("extraMems");
        QTest::newRow("plain body") << 0;
        QTest::newRow("compressed body") << 300;
    }
    void roundTrip()
    {
        QFETCH(int, extraMems);
        QVERIFY(VokTest::startDemoSession(m_fixture, m_standin));
        const QString memo = QStringLiteral("he said \"hi\", a+b%c&d");
        addMem(Krid1, 4, memo);
        for (int i = 0; i < extraMems; ++i)
            addMem(QStringLiteral("5e0be10064656d6f0200%1").arg(i, 4, 10, QChar('0')), 1);
        addStudy(3);
        VokMemSync job;
        QCOMPARE(job.requestBody(AppPref::instance()->currentUserId()).size() > VokMemSync::PlainBodyLimit,
                 extraMems > 0);
        QCOMPARE(syncOnce(job).last(), QStringLiteral("finished 7"));
        QCOMPARE(scalar("select count(*) from mems where sync != 1").toInt(), 0);
        QCOMPARE(scalar("select count(*) from allmemstats where sync != 1").toInt(), 0);
        const uint first = VokMem::instance()->lastSyncTime("mem_ts", uid());
        QVERIFY(first > 0);

        // This computer loses its rows; a first sync brings them all back.
        exec("delete from mems");
        exec("delete from allmemstats");
        QVERIFY(VokMem::instance()->updateLastCommitTime(uid(), 0, "mem_ts"));
        QCOMPARE(syncOnce(job).last(), QStringLiteral("finished 7"));
        QCOMPARE(scalar("select count(*) from mems").toInt(), 1 + extraMems);
        QCOMPARE(scalar("select memo from mems where krid = ?", {Krid1}).toString(), memo);
        QCOMPARE(scalar("select level from mems where krid = ?", {Krid1}).toInt(), 4);
        QCOMPARE(scalar("select new from allmemstats where uid = ?", {uid()}).toInt(), 3);
        QCOMPARE(scalar("select count(*) from mems where sync != 1").toInt(), 0);
        QCOMPARE(scalar("select count(*) from allmemstats where sync != 1").toInt(), 0);
    }

    // The user's file renewed in use (damage found in it while the program
    // runs) with learning the server does not have yet: the take-over of
    // the kept copy brings it into the new file, the next sync sends it up
    // once, and another computer of the account gets it from the server.
    void whatARenewedFileHadNotSyncedReachesTheServerAndAnotherComputer()
    {
        QVERIFY(VokTest::startDemoSession(m_fixture, m_standin));
        addMem(Krid1, 4);
        VokMemSync job;
        QCOMPARE(syncOnce(job).last(), QStringLiteral("finished 7"));
        // Learned since the sync: a new item, and the synced one answered again.
        addMem(Krid2, 9);
        exec("update mems set level = 6, ts = ts + 100, sync = 0 where krid = ?", {QString(Krid1)});

        const QString file = userFile();
        QCOMPARE(m_fixture->scalar(file, "PRAGMA wal_checkpoint(TRUNCATE)").toInt(), 0);
        QString kept;
        QCOMPARE(VokFileRenewal::renew(file, VokDatabase::instance()->templateFile(QString()), &kept),
                 VokFileRenewal::Result::Renewed);
        QCOMPARE(scalar("select count(*) from mems").toInt(), 0);
        VokMemSave::instance()->takeKeptCopy(uid(), kept);
        QVERIFY(VokMemSave::instance()->waitUntilNotBusy(30000));
        QCOMPARE(scalar("select count(*) from mems where sync = 0").toInt(), 2);

        VokMemSync again;
        QCOMPARE(syncOnce(again).last(), QStringLiteral("finished 7"));
        QCOMPARE(scalar("select count(*) from mems where sync != 1").toInt(), 0);
        QCOMPARE(serverLevel(Krid1), 6);
        QCOMPARE(serverLevel(Krid2), 9);
        QCOMPARE(int(m_standin->server().store().rowsSince(uid().toStdString(), "mem", 0).size()), 2);

        // Another computer: a first sync on a file without the rows.
        exec("delete from mems");
        QVERIFY(VokMem::instance()->updateLastCommitTime(uid(), 0, "mem_ts"));
        VokMemSync first;
        QCOMPARE(syncOnce(first).last(), QStringLiteral("finished 7"));
        QCOMPARE(scalar("select count(*) from mems").toInt(), 2);
        QCOMPARE(scalar("select level from mems where krid = ?", {QString(Krid1)}).toInt(), 6);
        QCOMPARE(scalar("select level from mems where krid = ?", {QString(Krid2)}).toInt(), 9);
    }

    // The user's file found damaged at the next start (its header
    // overwritten): it is set aside, the sign-in succeeds on the new file
    // instead of calling the server's user information invalid, and the
    // first sync brings the learning data back from the server.
    void aDamagedUserFileIsFilledFromTheServer()
    {
        QVERIFY(VokTest::startDemoSession(m_fixture, m_standin));
        addMem(Krid1, 4);
        addMem(Krid2, 9);
        VokMemSync job;
        QCOMPARE(syncOnce(job).last(), QStringLiteral("finished 7"));
        const QString file = userFile();

        // The program ends; the file is damaged before it starts again.
        VokSessionController::instance()->reset();
        VokDatabase::instance()->close();
        QSqlDatabase::database("fixture:" + file).close();
        {
            QFile damaged(file);
            QVERIFY(damaged.open(QIODevice::ReadWrite));
            QCOMPARE(damaged.write(QByteArray(100, 'x')), qint64(100));
        }
        QVERIFY(VokDatabase::instance()->open());
        const QStringList kept = QDir(QFileInfo(file).path()).entryList({QFileInfo(file).fileName() + ".damaged-*"});
        QCOMPARE(kept.filter(QRegularExpression("damaged-[-0-9]+$")).size(), 1);
        QCOMPARE(scalar("select count(*) from mems").toInt(), 0);

        QSignalSpy failed(VokSessionController::instance(), &VokSessionController::loginFailed);
        QVERIFY2(VokTest::signInDemo(), qPrintable(failed.value(0).value(0).toString()));
        QCOMPARE(VokUsers::instance()->emailById(uid()), QStringLiteral("demo@example.com"));
        VokMemSync again;
        QCOMPARE(syncOnce(again).last(), QStringLiteral("finished 7"));
        QCOMPARE(scalar("select level from mems where krid = ?", {Krid1}).toInt(), 4);
        QCOMPARE(scalar("select level from mems where krid = ?", {Krid2}).toInt(), 9);
    }

    // A first sync's large reply read by a slow client: the server waits
    // for its reader, whose own limit decides, and every row arrives. A
    // reply cut short on the way is a transfer that failed: nothing is
    // written, mem_ts stays, the job fails as one without an answer (not
    // as a reply it could not read), and the next run brings every row.
    // The same item noted on this computer and on another: the reply brings
    // the other's note of it. The notebook keeps one note of the item, the
    // newer one (the later change, then the higher id) as every computer
    // does, and the other goes up as removed; the notes of other items stay.
    void theSameItemNotedOnTwoComputersKeepsTheNewerNote_data()
    {
        QTest::addColumn<QString>("mine");
        QTest::addColumn<uint>("mineTs");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<uint>("theirsTs");
        QTest::addColumn<bool>("theirsStays");
        QTest::newRow("theirs is newer, under a higher id")
            << "5c0000000000000000000e02" << 1700000000u << "5c0000000000000000000e09" << 1700000050u << true;
        QTest::newRow("theirs is newer, under a lower id")
            << "5c0000000000000000000e09" << 1700000000u << "5c0000000000000000000e02" << 1700000050u << true;
        QTest::newRow("mine is newer, under a lower id")
            << "5c0000000000000000000e02" << 1700000090u << "5c0000000000000000000e09" << 1700000050u << false;
        QTest::newRow("the same second, mine under the higher id")
            << "5c0000000000000000000e09" << 1700000050u << "5c0000000000000000000e02" << 1700000050u << false;
    }
    void theSameItemNotedOnTwoComputersKeepsTheNewerNote()
    {
        QFETCH(QString, mine);
        QFETCH(uint, mineTs);
        QFETCH(QString, theirs);
        QFETCH(uint, theirsTs);
        QFETCH(bool, theirsStays);
        const QString notebook = m_fixture->addNotebookUser();
        addMem(Krid1, 2);
        const QString notebookFile = notebookFileOf(notebook);
        QVERIFY(!notebookFile.isEmpty());
        const QString other = "5c0000000000000000000e05";
        QVERIFY(m_fixture->exec(notebookFile,
                                "insert into krecords (id, _id, link_id, ref_id, kbiid, del, ts, sync) values "
                                "(1, ?, ?, ?, 1, 0, ?, 1), (2, ?, ?, ?, 1, 0, 1700000000, 1)",
                                {mine, QString(Krid1), QString(Krid1), mineTs, other, QString(Krid2), QString(Krid2)}));
        CannedReplyServer server;
        const QString reply = "mem,notes,sync_ts&|" + QString(MemHeader) + "\n" + memLine(Krid1, 2, 1700000000)
                              + "&|_id,link_id,ref_id,kbiid,del,ts\n" + theirs + "," + Krid1 + "," + Krid1 + ",1,0,"
                              + QString::number(theirsTs) + "&|1700000100{error:0}";
        server.answer("/sync3/dynamicData", reply.toUtf8());
        VokMemSync job;
        QCOMPARE(syncOnce(job).last(), QStringLiteral("finished 7"));
        const auto note = [&](const QString& id) {
            return m_fixture->scalar(notebookFile, "select del || ',' || sync from krecords where _id = ?", {id})
                .toString();
        };
        QCOMPARE(note(theirsStays ? theirs : mine), QString("0,1"));
        QCOMPARE(note(theirsStays ? mine : theirs), QString("1,0"));
        QCOMPARE(note(other), QString("0,1"));
    }

    // A first sync fills the empty notebook with the server's notes as
    // synced rows: none of them goes up again with the next sync.
    void aFirstSyncsNotesArriveSynced()
    {
        const QString notebook = m_fixture->addNotebookUser();
        const QString notebookFile = notebookFileOf(notebook);
        QVERIFY(!notebookFile.isEmpty());
        QCOMPARE(memTs(), 0u);
        const QString note = "5c0000000000000000000e02";
        CannedReplyServer server;
        const QString reply = "mem,notes,sync_ts&|" + QString(MemHeader) + "\n" + memLine(Krid1, 2, 1700000000)
                              + "&|_id,link_id,ref_id,kbiid,del,ts\n" + note + "," + Krid1 + "," + Krid1
                              + ",1,0,1700000050&|1700000100{error:0}";
        server.answer("/sync3/dynamicData", reply.toUtf8());
        VokMemSync job;
        QCOMPARE(syncOnce(job).last(), QStringLiteral("finished 7"));
        QCOMPARE(
            m_fixture->scalar(notebookFile, "select del || ',' || sync from krecords where _id = ?", {note}).toString(),
            QString("0,1"));
        QVERIFY(VokKrecords::instance()->dataForSync(notebook).isEmpty());
    }

    void aFirstSyncReadSlowlyOrCutShort_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::newRow("read slowly") << false;
        QTest::newRow("cut short") << true;
    }
    void aFirstSyncReadSlowlyOrCutShort()
    {
        QFETCH(bool, cut);
        const int count = 8000;
        QVERIFY(VokTest::startDemoSession(m_fixture, m_standin));
        QVERIFY(VokTest::putServerMems(m_standin->server(), uid(), count));
        ThrottlingRelay relay(m_standin->server().port());
        QVERIFY(relay.started());
        // The server's writes back up behind a reader that stops for twelve
        // seconds, well within the program's idle limit.
        if (cut)
            relay.cutReplies(256 * 1024);
        else
            relay.pauseReplies(256 * 1024, 12000);
        VokMemSync job;
        SyncJobDriver driver(&job);
        QVERIFY(driver.runToEnd(60000));
        QVERIFY(relay.fired());
        if (cut) {
            QCOMPARE(driver.events().last(), QStringLiteral("failed 7"));
            QCOMPARE(job.state(), int(VokDataSyncBase::NoAnswer));
            QCOMPARE(scalar("select count(*) from mems").toInt(), 0);
            QCOMPARE(memTs(), 0u);
            // As the sync controller starts a run after a failed one.
            job.reset();
            QCOMPARE(syncOnce(job).last(), QStringLiteral("finished 7"));
        } else {
            QCOMPARE(driver.events().last(), QStringLiteral("finished 7"));
        }
        QCOMPARE(scalar("select count(*) from mems where sync = 1").toInt(), count);
        QVERIFY(memTs() > 0);
    }

    // The server takes the upload but its reply never arrives (cut short on
    // the way, or the program ends before reading it); the learner goes on
    // studying; the next sync sends the old offsets with the new ones. The
    // server counts each study once, and both ends agree.
    void aLostReplyCountsTheStudiesOnce()
    {
        QVERIFY(VokTest::startDemoSession(m_fixture, m_standin));
        addStudy(5);
        VokMemSync job;
        QCOMPARE(syncOnce(job).last(), QStringLiteral("finished 7"));
        addStudy(3);
        QVERIFY(m_standin->setSwitch("/sync3/dynamicData", "truncate", 1));
        QCOMPARE(syncOnce(job).last(), QStringLiteral("failed 7"));
        QCOMPARE(serverNew(), 8);
        QCOMPARE(scalar("select offset_new from allmemstats where uid = ?", {uid()}).toInt(), 3);

        addStudy(2);
        job.reset();
        QCOMPARE(syncOnce(job).last(), QStringLiteral("finished 7"));
        QCOMPARE(serverNew(), 10);
        QCOMPARE(scalar("select new from allmemstats where uid = ?", {uid()}).toInt(), 10);
        QCOMPARE(scalar("select sync from allmemstats where uid = ?", {uid()}).toInt(), 1);

        // The next studies go up under a new id and count in full.
        addStudy(1);
        QCOMPARE(syncOnce(job).last(), QStringLiteral("finished 7"));
        QCOMPARE(serverNew(), 11);
    }

    // The learner answers while the upload is in flight: the mem keeps its
    // new values and stays unsynced; the statistics row becomes the
    // server's plus what was added since, still unsynced; the next sync
    // takes both up.
    void aRowChangedDuringTheUploadIsKept()
    {
        QVERIFY(VokTest::startDemoSession(m_fixture, m_standin));
        addMem(Krid1, 2);
        addStudy(5);
        VokMemSync job;
        QCOMPARE(syncOnce(job).last(), QStringLiteral("finished 7"));
        exec("update mems set level = 3, sync = 0 where krid = ?", {Krid1});
        addStudy(1);

        QVERIFY(m_standin->setSwitch("/sync3/dynamicData", "stall:2000", 1));
        SyncJobDriver driver(&job);
        driver.start();
        // The body is built and posted; the server sits on it.
        QVERIFY(QTest::qWaitFor([&] { return driver.events().contains("started 7"); }, 5000));
        QVERIFY(QTest::qWaitFor([&] { return !m_standin->server().switches().contains("/sync3/dynamicData"); }, 5000));
        exec("update mems set level = 6, ts = ts + 10, sync = 0 where krid = ?", {Krid1});
        addStudy(2);
        QVERIFY(QTest::qWaitFor([&] { return driver.isFinished(); }, 20000));
        QCOMPARE(driver.events().last(), QStringLiteral("finished 7"));
        QCOMPARE(scalar("select level from mems where krid = ?", {Krid1}).toInt(), 6);
        QCOMPARE(scalar("select sync from mems where krid = ?", {Krid1}).toInt(), 0);
        // 5 + 1 on the server, 2 since.
        QCOMPARE(scalar("select new from allmemstats where uid = ?", {uid()}).toInt(), 8);
        QCOMPARE(scalar("select offset_new from allmemstats where uid = ?", {uid()}).toInt(), 2);
        QCOMPARE(scalar("select sync from allmemstats where uid = ?", {uid()}).toInt(), 0);

        QCOMPARE(syncOnce(job).last(), QStringLiteral("finished 7"));
        QCOMPARE(scalar("select level from mems where krid = ?", {Krid1}).toInt(), 6);
        QCOMPARE(scalar("select count(*) from mems where sync != 1").toInt(), 0);
        QCOMPARE(scalar("select new from allmemstats where uid = ?", {uid()}).toInt(), 8);
        QCOMPARE(scalar("select sync from allmemstats where uid = ?", {uid()}).toInt(), 1);
    }
};

VOK_TEST_MAIN(TestVokMemSync)
#include "tst_vokmemsync.moc"
