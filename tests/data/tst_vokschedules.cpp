#include <QSqlQuery>
#include <QtTest>

#include "apppref.h"
#include "fixturedata.h"
#include "vokdatabase.h"
#include "vokschedules.h"
#include "voktest.h"

using VokTest::DataFixture;

namespace {
const QString Uid = DataFixture::defaultUid();
const QString Other = QStringLiteral("5a0000000000000000000002");

void addRow(DataFixture& fixture, int id, const QString& uid, int kbiid, int count, double time,
            const QString& bkid = QString())
{
    QVERIFY(fixture.exec(fixture.userFile(), "insert into schedules (id, uid, kbiid, bkid, count, time) "
                                             "values (?, ?, ?, ?, ?, ?)",
                         {id, uid, kbiid, bkid, count, time}));
}

// kbase:count:time of the current user's plans, in row order.
QStringList plans()
{
    QStringList rows;
    for (const VokSchedule& s : VokSchedules::instance()->schedules())
        rows << QStringLiteral("%1:%2:%3:%4").arg(s.kbiid).arg(s.count).arg(s.time).arg(s.bkid);
    return rows;
}

int rows(DataFixture& fixture, const QString& uid)
{
    return fixture.scalar(fixture.userFile(), "select count(*) from schedules where uid = ?", {uid}).toInt();
}

// Refuses to write a plan of kbase 99, as a full disk or a broken file would.
void refuseKbase99(DataFixture& fixture)
{
    QVERIFY(fixture.exec(fixture.userFile(), "create trigger refuse before insert on schedules when new.kbiid = 99 "
                                             "begin select raise(abort, 'refused'); end"));
}
} // namespace

// The user's study plans: what is read back, and the server's rows written
// all or nothing.
class TestVokSchedules : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheUsersPlansWithSomethingToDo()
    {
        DataFixture fixture;
        addRow(fixture, 1, Uid, 1, 20, 0.0, "b1");
        addRow(fixture, 2, Uid, 2, 0, 0.0);
        addRow(fixture, 3, Other, 3, 30, 1.0);
        addRow(fixture, 4, Uid, 4, 0, 0.5);
        QCOMPARE(plans(), (QStringList{"1:20:0:b1", "4:0:0.5:"}));
        QCOMPARE(VokSchedules::instance()->scheduleOf(4).time, 0.5);
        // No plan of the kbase: a default record.
        const VokSchedule none = VokSchedules::instance()->scheduleOf(3);
        QCOMPARE(none.kbiid, 0);
        QVERIFY(none.bkid.isEmpty());
        QCOMPARE(none.count, 0);
        QCOMPARE(none.time, 0.0);
    }

    void serverRowsReplaceTheUsersPlans()
    {
        DataFixture fixture;
        addRow(fixture, 1, Uid, 1, 20, 0.0);
        addRow(fixture, 2, Other, 1, 30, 0.0);
        // The server's uid and local id are not taken over; a quote stays text.
        const QVariantList server{
            QVariantMap{{"uid", Other}, {"id", 77}, {"kbiid", 2}, {"bkid", "x'); drop table mems; --"},
                        {"count", 10}, {"time", 1.5}},
            QVariantMap{{"kbiid", 3}, {"count", 5}, {"time", 0}}};
        QVERIFY(VokSchedules::instance()->saveFromServer(server));
        QCOMPARE(plans(), (QStringList{"2:10:1.5:x'); drop table mems; --", "3:5:0:"}));
        QCOMPARE(rows(fixture, Other), 1);
        QCOMPARE(fixture.scalar(fixture.userFile(), "select count(*) from mems").toInt(), 0);
        // An empty list leaves the user without plans.
        QVERIFY(VokSchedules::instance()->saveFromServer(QVariantList()));
        QVERIFY(plans().isEmpty());
        QCOMPARE(rows(fixture, Other), 1);
    }

    void aRowThatCannotBeWrittenKeepsTheOldPlans()
    {
        DataFixture fixture;
        addRow(fixture, 1, Uid, 1, 20, 0.0);
        refuseKbase99(fixture);
        const QVariantList server{QVariantMap{{"kbiid", 2}, {"count", 10}}, QVariantMap{{"kbiid", 99}, {"count", 1}}};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("VokSqlUtil::insertRows"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveFromServer the old schedules are kept"));
        QVERIFY(!VokSchedules::instance()->saveFromServer(server));
        QCOMPARE(plans(), QStringList{"1:20:0:"});
        QCOMPARE(VokDatabase::instance()->transactionDepth(), 0);
    }

    void insideTheUserSaveOnlyThePlansRollBack()
    {
        // The user information is saved in one transaction; a failing plan
        // row undoes the plans only, not what the caller wrote before.
        DataFixture fixture;
        addRow(fixture, 1, Uid, 1, 20, 0.0);
        refuseKbase99(fixture);
        VokDatabase* database = VokDatabase::instance();
        QVERIFY(database->transaction());
        QSqlQuery outer(database->connection());
        QVERIFY(outer.exec(QStringLiteral("insert into prefs (key, val) values ('outer', 'kept')")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("VokSqlUtil::insertRows"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saveFromServer the old schedules are kept"));
        QVERIFY(!VokSchedules::instance()->saveFromServer(QVariantList{QVariantMap{{"kbiid", 99}, {"count", 1}}}));
        QCOMPARE(database->transactionDepth(), 1);
        QVERIFY(database->commit());
        QCOMPARE(fixture.scalar(fixture.userFile(), "select val from prefs where key = 'outer'").toString(),
                 QString("kept"));
        QCOMPARE(plans(), QStringList{"1:20:0:"});
    }
};

VOK_TEST_MAIN_CORE(TestVokSchedules)
#include "tst_vokschedules.moc"
