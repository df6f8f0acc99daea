#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include "fixturedata.h"
#include "vokdatabase.h"
#include "vokfileutil.h"
#include "vokmemstat.h"
#include "voktest.h"

using VokTest::DataFixture;

namespace {
const QString Uid = DataFixture::defaultUid();
constexpr uint Now = 1700000000;
constexpr int Unsynced = 4000;

QString childProgram()
{
    return QCoreApplication::applicationDirPath() + "/data_renewalchild";
}

// The rows of a query on a connection of its own, each row's columns
// joined: the files are renamed and renewed behind any connection kept.
QStringList rowsOf(const QString& file, const QString& sql, const QVariantList& values = QVariantList())
{
    static int opened = 0;
    const QString name = QStringLiteral("renewalkill:%1").arg(++opened);
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(sql);
            for (const QVariant& value : values)
                query.addBindValue(value);
            if (query.exec()) {
                while (query.next()) {
                    QStringList columns;
                    for (int c = 0; c < query.record().count(); ++c)
                        columns << query.value(c).toString();
                    rows << columns.join(QLatin1Char('|'));
                }
            } else {
                rows << "failed: " + query.lastError().text();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// What the server does not have yet of the user's learning: every mems row
// not synced with its values, and the offsets of every statistics row not
// synced, with the id a sync sent them under; and every item's row once.
QStringList learningState(const QString& file)
{
    QStringList state = rowsOf(file,
                               "select krid, level, ts, df, failed, kbiid, bkid from mems "
                               "where uid = ? and sync != 1 order by krid",
                               {Uid});
    state << rowsOf(file, "select 'twice ' || krid from mems group by uid, krid having count(*) > 1");
    for (int kind = 0; kind <= 4; ++kind) {
        for (const bool perKbase : {false, true}) {
            const QString table = VokMemStat::tableName(kind, perKbase);
            state << rowsOf(file,
                            QStringLiteral("select '%1', %2, ts0, offset_time, offset_new, offset_rvw, offset_fin, "
                                           "offset_score from %1 where uid = ? and sync != 1 and (offset_time != 0 or "
                                           "offset_new != 0 or offset_rvw != 0 or offset_fin != 0 or "
                                           "offset_score != 0) order by ts0")
                                .arg(table, perKbase ? "kbiid" : "0"),
                            {Uid});
        }
    }
    state << rowsOf(file, "select 'upload ' || val from prefs where key = 'stat_upload'");
    state << rowsOf(file, "select 'still to take over ' || val from prefs where key like 'kept_copy:%'");
    return state;
}

// A user's file with a backlog not synced: mems, statistics offsets sent
// up once without a reply, and rows the server has.
void fillUserFile(DataFixture& fixture, const QString& file)
{
    QVERIFY(VokFileUtil::copyDatabaseTemplate(VokDatabase::instance()->templateFile(QString()), file));
    QVERIFY(fixture.addUnsyncedMems(file, Uid, Unsynced, Now - 5000, Now + 5000));
    // Past the backlog's ids, however large it is.
    QVERIFY(fixture.exec(file,
                         "insert into mems (id, _id, uid, krid, kbiid, level, df, ts, nrt, sync) values "
                         "(?, '5d0000000000000000001001', ?, 'old1', 1, 3, 1, ?, ?, 0), "
                         "(?, '5d0000000000000000001002', ?, 'synced', 1, 6, 0, ?, ?, 1)",
                         {Unsynced + 1, Uid, Now - 9000, Now - 100, Unsynced + 2, Uid, Now - 9000, Now + 9000}));
    for (int kind = 0; kind <= 4; ++kind) {
        for (const bool perKbase : {false, true}) {
            const QString table = VokMemStat::tableName(kind, perKbase);
            const QString columns = perKbase ? "kbiid, " : "";
            const QString kbase = perKbase ? "1, " : "";
            // A period synced, and one whose offsets went up without a
            // reply; the totals' one row holds both.
            const QString insert =
                QStringLiteral("insert into %1 (id, uid, %2ts0, time, new, rvw, offset_time, "
                               "offset_new, offset_rvw, sync) values (?, ?, %3?, ?, ?, ?, ?, ?, ?, ?)")
                    .arg(table, columns, kbase);
            if (kind != 0)
                QVERIFY(fixture.exec(file, insert, {1, Uid, Now - 86400 * 40, 100, 4, 5, 0, 0, 0, 1}));
            QVERIFY(fixture.exec(file, insert,
                                 {2, Uid, kind == 0 ? 0 : Now - 86400 * 20, kind == 0 ? 170 : 70, kind == 0 ? 6 : 2,
                                  kind == 0 ? 6 : 1, 70, 2, 1, 0}));
        }
    }
    QVERIFY(fixture.exec(file, "insert or replace into prefs (key, val, sync) values ('stat_upload', ?, 1)",
                         {QStringLiteral("5b00000000000000000000a1")}));
    VokTest::closeFixtureFile(file);
}

struct Run
{
    int exitCode = -1;
    bool killed = false;
    QStringList told;
};

Run runChild(const DataFixture& fixture, const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(childProgram(), QStringList{fixture.programDir(), Uid} + arguments);
    Run run;
    if (!child.waitForStarted(10000) || !child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished(5000);
        return run;
    }
    run.killed = child.exitStatus() == QProcess::CrashExit;
    run.exitCode = child.exitCode();
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("told "))
            run.told << QString::fromUtf8(line.mid(5));
    }
    return run;
}

QStringList filesIn(const QString& dir, const QString& pattern)
{
    QStringList found;
    for (const QString& name : QDir(dir).entryList({pattern}, QDir::Files)) {
        if (!name.endsWith("-wal") && !name.endsWith("-shm") && !name.endsWith("-journal"))
            found << name;
    }
    return found;
}
} // namespace

// A run that renews the user's file is killed (SIGKILL: nothing of it ends
// well) at each step of the renewal and of the take-over of its kept copy,
// and the program is started again. Whatever the moment, that start has
// every answer, mems row and statistics offset the server does not have
// yet once, as a run that was never renewed has them; one kept copy stays
// when the file was renewed and none when it was not; the user is told of
// a renewal once, by the run or by the start after it.
class TestVokRenewalKill : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(childProgram()), qPrintable(childProgram()));
        // What a run that learned the same and was never renewed leaves.
        DataFixture fixture(Uid, false);
        fillUserFile(fixture, fixture.userFile());
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(runChild(fixture, {"learn"}).exitCode, 0);
        QCOMPARE(runChild(fixture, {"start"}).exitCode, 0);
        m_expected = learningState(fixture.userFile());
        // The backlog, the page written and the page kept in the journal.
        QVERIFY(m_expected.size() > Unsynced + 4);
        QVERIFY(m_expected.filter(QRegularExpression("^live1\\|2\\|")).size() == 1);
        QVERIFY(m_expected.filter(QRegularExpression("^old1\\|5\\|")).size() == 1);
        QVERIFY(m_expected.filter(QRegularExpression("^page2\\|1\\|")).size() == 1);
        QVERIFY(m_expected.filter("twice").isEmpty());
        QVERIFY(m_expected.filter("still to take over").isEmpty());
    }

    void aKilledRenewalLosesNothingAndIsToldOnce_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<QStringList>("moment");
        QTest::addColumn<bool>("renewed");
        const QString insertMems = QStringLiteral("insert into mems (id, _id, ts, uid, krid");
        const QString namesLeft = QStringLiteral("select val from prefs where substr(key");
        QTest::newRow("in use: the write lock taken") << "in-use" << QStringList{"locked"} << false;
        QTest::newRow("in use: the note written") << "in-use" << QStringList{"note"} << false;
        QTest::newRow("in use: half of the copy made") << "in-use" << QStringList{"half-copy"} << false;
        QTest::newRow("in use: the copy kept") << "in-use" << QStringList{"copied"} << false;
        QTest::newRow("in use: renewed, before its box") << "in-use" << QStringList{"renewed"} << true;
        QTest::newRow("in use: told, before the take-over") << "in-use" << QStringList{"told"} << true;
        QTest::newRow("in use: reading the kept copy")
            << "in-use" << QStringList{"statement", "from \"mems\" where rowid >=", "0"} << true;
        QTest::newRow("in use: writing the kept rows")
            << "in-use" << QStringList{"statement", insertMems, "100"} << true;
        QTest::newRow("in use: the kept rows committed, the journal not written")
            << "in-use" << QStringList{"statement", namesLeft, "1"} << true;
        QTest::newRow("in use: not killed") << "in-use" << QStringList() << true;
        QTest::newRow("at open: moved aside, no new file yet")
            << "start" << QStringList{"statement", "PRAGMA application_id =", "0"} << true;
        QTest::newRow("at open: the new file in place, before its box") << "start" << QStringList{"opened"} << true;
        QTest::newRow("at open: writing the kept rows")
            << "start" << QStringList{"statement", insertMems, "100"} << true;
        QTest::newRow("at open: not killed") << "start" << QStringList() << true;
    }
    void aKilledRenewalLosesNothingAndIsToldOnce()
    {
        QFETCH(QString, run);
        QFETCH(QStringList, moment);
        QFETCH(bool, renewed);
        DataFixture fixture(Uid, false);
        const QString file = fixture.userFile();
        fillUserFile(fixture, file);
        if (QTest::currentTestFailed())
            return;
        if (run == "start") {
            // The same learning, then the file is found damaged as it is
            // opened: a table the program reads is gone.
            QCOMPARE(runChild(fixture, {"learn"}).exitCode, 0);
            QVERIFY(fixture.exec(file, "drop table userinfos"));
            VokTest::closeFixtureFile(file);
        }
        const Run killed = runChild(fixture, QStringList{run} + moment);
        QCOMPARE(killed.killed, !moment.isEmpty());
        if (moment.isEmpty())
            QCOMPARE(killed.exitCode, 0);
        const Run next = runChild(fixture, {"start"});
        QCOMPARE(next.exitCode, 0);
        // Opened again: nothing more to settle or to tell.
        const Run after = runChild(fixture, {"start"});
        QCOMPARE(after.exitCode, 0);

        const QStringList kept = filesIn(fixture.dataDir(), "*.damaged-*");
        QCOMPARE(kept.size(), renewed ? 1 : 0);
        QCOMPARE(killed.told + next.told + after.told, kept);
        QCOMPARE(filesIn(fixture.dataDir(), "*.renewing*"), QStringList());
        const QStringList state = learningState(file);
        // Every row that differs, not only the first.
        for (const QString& row : qAsConst(m_expected)) {
            if (!state.contains(row))
                qWarning() << "missing:" << row;
        }
        for (const QString& row : state) {
            if (!m_expected.contains(row))
                qWarning() << "not expected:" << row;
        }
        QCOMPARE(state, m_expected);
    }

private:
    QStringList m_expected;
};

VOK_TEST_MAIN_CORE(TestVokRenewalKill)
#include "tst_vokrenewalkill.moc"
