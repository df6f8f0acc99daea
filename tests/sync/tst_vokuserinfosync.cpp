#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

#include "apppref.h"
#include "cannedreplyserver.h"
#include "fixturedata.h"
#include "standinfixture.h"
#include "standinstore.h"
#include "syncjobdriver.h"
#include "synctestdata.h"
#include "vokbasedatasync.h"
#include "vokhardrank.h"
#include "vokmem.h"
#include "voksessioncontroller.h"
#include "voktest.h"
#include "vokusercurrentbook.h"
#include "vokuserinfosync.h"

using VokTest::CannedReplyServer;
using VokTest::DataFixture;
using VokTest::StandinFixture;
using VokTest::SyncJobDriver;
using VokTest::formOf;

namespace {
// One difficulty grade as the server sends it.
const QByteArray Grade = R"({"_id":{"$id":"5e0be10064656d6f08000001"},"id":1,"hours":24,"ord":1,"ts":1600000000})";
} // namespace

// The base data and user information jobs: which replies count as success,
// that server keys name only real tables, the extended information's
// merge of exams with the server's sync time, and the request bodies.
class TestVokUserInfoSync : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<StandinFixture> m_standin;

    QString uid() { return AppPref::instance()->currentUserId(); }
    // The user's file is looked up by the current user id at each call, so after a change of user
    // the same query reads the new user's file.
    QVariant userScalar(const QString& sql, const QVariantList& values = QVariantList())
    {
        return m_fixture->scalar(m_fixture->userFile(uid()), sql, values);
    }
    QVariant coreScalar(const QString& sql) { return m_fixture->scalar(m_fixture->coreFile(), sql); }

private slots:
    // QtTest calls this before every data row as well as before every plain test, so rows written
    // for one reply do not count in the next.
    void init() { m_fixture.reset(new DataFixture); }
    void cleanup()
    {
        VokSessionController::destroyInstance();
        m_standin.reset();
        m_fixture.reset();
    }

    // The outcome is the last event of the run, and hardranks is the number of rows the reply
    // adds, not the total in the table.
    void baseDataReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("hardranks");
        // The error member alone is enough for success; a reply need not carry any table.
        QTest::newRow("only error 0") << QByteArray(R"({"error":0})") << "finished 1" << 0;
        QTest::newRow("rows of a table") << QByteArray(R"({"error":0,"hardranks":[)" + Grade + "]}") << "finished 1"
                                         << 1;
        // A key that names no table of the core database is skipped.
        QTest::newRow("an unknown key") << QByteArray(R"({"error":0,"foo":[{"a":1}],"hardranks":[)" + Grade + "]}")
                                        << "finished 1" << 1;
        // The key holds SQL text. It has to be passed over like any unknown name, and the run
        // still finishes.
        QTest::newRow("a key that is no name")
            << QByteArray(R"({"error":0,"kalvo; drop table kbases":[{"a":1}]})") << "finished 1" << 0;
        // The grade is the same good row as above, but without the error member the reply counts
        // as failed and the row is not stored.
        QTest::newRow("no error member") << QByteArray(R"({"hardranks":[)" + Grade + "]}") << "failed 1" << 0;
        QTest::newRow("error 3") << QByteArray(R"({"error":3,"errmsg":"no"})") << "failed 1" << 0;
        QTest::newRow("not JSON") << QByteArray("<html>") << "failed 1" << 0;
    }
    void baseDataReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, outcome);
        QFETCH(int, hardranks);
        // The table may already hold rows, so the test compares the difference: with one grade in
        // the reply the count must go from n to n + 1.
        const int before = coreScalar("select count(*) from hardranks").toInt();
        CannedReplyServer server;
        server.answer("/sync3/baseData", reply, "application/json");
        VokBaseDataSync job;
        SyncJobDriver driver(&job);
        // True here means only that the job came to an end. The replies that end in failed 1 pass
        // this check too; the outcome is compared below.
        QVERIFY(driver.runToEnd());
        QCOMPARE(driver.events().first(), QStringLiteral("started 1"));
        QCOMPARE(driver.events().last(), outcome);
        QCOMPARE(coreScalar("select count(*) from hardranks").toInt(), before + hardranks);
        // Exactly one request is expected for every row, so a failed reply must not lead to a
        // second try within the run.
        QCOMPARE(server.requests(), QStringList{"/sync3/baseData"});
    }

    // One wrong value anywhere in the base data fails the whole reply: the
    // good rows beside it are not written either.
    void baseDataValuesAreChecked_data()
    {
        // The text is put into the kbases array as it stands, which lets a row supply something
        // that is not an object at all.
        QTest::addColumn<QByteArray>("kbase");
        QTest::addColumn<bool>("accepted");
        // The other object rows copy this one and change a single member, so a refusal can only
        // come from that member.
        const QByteArray good =
            R"({"_id":{"$id":"5e0be10064656d6f01000009"},"iid":9,"name":"Ninth","type":1,"ts":1600000000})";
        QTest::newRow("a good kbase") << good << true;
        QTest::newRow("a negative id") << QByteArray(good).replace(R"("iid":9)", R"("iid":-9)") << false;
        // 1e+23 is a valid JSON number but lies beyond the 64-bit integer range, which ends near
        // 9.2e18.
        QTest::newRow("a huge id") << QByteArray(good).replace(R"("iid":9)", R"("iid":1e+23)") << false;
        // The text begins with a digit, so a conversion that stops at the first other character
        // would wrongly give 9.
        QTest::newRow("an id as text") << QByteArray(good).replace(R"("iid":9)", R"("iid":"9x")") << false;
        QTest::newRow("no name") << QByteArray(good).replace(R"("name":"Ninth")", R"("name":"")") << false;
        QTest::newRow("an object id of no form")
            << QByteArray(good).replace("5e0be10064656d6f01000009", "../../x") << false;
        // 4000000000 seconds is a time in 2096. It still fits an unsigned 32-bit number, so the
        // width of the type alone would not keep it out.
        QTest::newRow("a time far ahead") << QByteArray(good).replace("1600000000", "4000000000") << false;
        QTest::newRow("a row that is no object") << QByteArray("7") << false;
    }
    void baseDataValuesAreChecked()
    {
        QFETCH(QByteArray, kbase);
        QFETCH(bool, accepted);
        const int grades = coreScalar("select count(*) from hardranks").toInt();
        const int kbases = coreScalar("select count(*) from kbases").toInt();
        CannedReplyServer server;
        // The good grade comes before the kbase under test. If rows were written while the reply
        // was still being checked, the grade would remain after a refusal and the hardranks count
        // below would show it.
        server.answer("/sync3/baseData", R"({"error":0,"hardranks":[)" + Grade + R"(],"kbases":[)" + kbase + "]}",
                      "application/json");
        VokBaseDataSync job;
        SyncJobDriver driver(&job);
        QVERIFY(driver.runToEnd());
        QCOMPARE(driver.events().last(), QString(accepted ? "finished 1" : "failed 1"));
        // Both tables move together: an accepted reply adds one row to each, a refused one adds
        // none to either.
        QCOMPARE(coreScalar("select count(*) from hardranks").toInt(), grades + (accepted ? 1 : 0));
        QCOMPARE(coreScalar("select count(*) from kbases").toInt(), kbases + (accepted ? 1 : 0));
    }

    // Type 9 goes straight to the extended information, without
    // syncStarted, and a server error object still ends the run.
    void extendedInfoReplies_data()
    {
        // The events column is the full list in order, and extTs is the time stored after the run,
        // where 0 means that none was stored.
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<uint>("extTs");
        QTest::newRow("type 9") << 9 << QByteArray(R"({"error":0,"sync_ts":1700000200})")
                                << QStringList{"received 9", "finished 9"} << 1700000200u;
        // A missing sync_ts does not make the reply fail; the run finishes and the stored time
        // stays at 0.
        QTest::newRow("type 9 without sync_ts") << 9 << QByteArray(R"({"error":0})")
                                                << QStringList{"received 9", "finished 9"} << 0u;
        // Type 8 asks for the user record and then for the extended information, so received 8
        // comes twice, once for each reply, while finished 8 comes once.
        QTest::newRow("type 8") << 8 << QByteArray(R"({"error":0,"sync_ts":1700000200})")
                                << QStringList{"started 8", "received 8", "received 8", "finished 8"} << 1700000200u;
        // The error event carries the number and the errmsg of the reply and comes before the
        // failed event.
        QTest::newRow("plain error") << 9 << QByteArray(R"({"error":7,"errmsg":"later"})")
                                     << QStringList{"received 9", "error 7 later", "failed 9"} << 0u;
        // With no error member there is no number to report, so only failed 9 follows. The sync_ts
        // in the reply must not be stored, or the next run would start from a time whose data
        // never arrived.
        QTest::newRow("no error member") << 9 << QByteArray(R"({"sync_ts":1700000200})")
                                         << QStringList{"received 9", "failed 9"} << 0u;
    }
    void extendedInfoReplies()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, events);
        QFETCH(uint, extTs);
        CannedReplyServer server;
        // The user record of type 8: the stored user stays who it is.
        server.answer("/sync3/userInfo",
                      QStringLiteral(R"({"error":0,"user":{"_id":{"$id":"%1"},"email":"a@b.c","username":"a"}})")
                          .arg(uid())
                          .toUtf8(),
                      "application/json");
        server.answer("/sync3/userExtendInfo", reply, "application/json");
        VokUserInfoSync job(type);
        SyncJobDriver driver(&job);
        QVERIFY(driver.runToEnd());
        // The whole list is compared, so an extra, missing or misplaced event fails the test as
        // well as a wrong ending.
        QCOMPARE(driver.events(), events);
        QCOMPARE(VokMem::instance()->lastSyncTime("ext_info_ts", uid()), extTs);
    }

    void studyOrderIsSentOnlyForMinusOne_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<bool>("sent");
        QTest::newRow("-1") << QVariant(-1) << true;
        // An invalid QVariant stands for a setting that does not exist; the test then removes the
        // key instead of writing a value.
        QTest::newRow("unset") << QVariant() << false;
        QTest::newRow("0") << QVariant(0) << false;
        QTest::newRow("1") << QVariant(1) << false;
    }
    void studyOrderIsSentOnlyForMinusOne()
    {
        QFETCH(QVariant, setting);
        QFETCH(bool, sent);
        AppPref* pref = AppPref::instance();
        // The setting is kept per user, with the user id as the first part of the key.
        const QString key = uid() + "/study_order_new_item";
        if (setting.isValid())
            pref->setValue(key, setting);
        else
            pref->remove(key);
        // The job is never started here; only its request body is built and read back as a form.
        VokUserInfoSync job(VokUserInfoSync::UserInfoType);
        const QUrlQuery form = formOf(job.userInfoBody(AppPref::instance()->currentUserId()));
        QCOMPARE(form.hasQueryItem("support_study_order"), sent);
        QCOMPARE(form.queryItemValue("data_version"), QString::number(pref->dataVersion()));
        QVERIFY(form.hasQueryItem("userpref"));
    }

    // Against the stand-in: an exam taken here goes up and comes back as
    // the server's row; the values of the body arrive unchanged however
    // odd they are, and a reply naming a book by no id is refused whole.
    void examsComeBackAsTheServersRows()
    {
        QVERIFY(VokTest::startDemoSession(m_fixture, m_standin));
        const QString book = DataFixture::demoBookId();
        // The row starts with sync 0, meaning not yet sent; the run has to turn it into 1.
        QVERIFY(m_fixture->exec(m_fixture->userFile(uid()),
                                "insert into exams (id, uid, kbiid, bkid, count, score, elapsed, ts, sync) "
                                "values (1, ?, 1, ?, 20, 17, 300, 1700000000, 0)",
                                {uid(), book}));
        VokUserInfoSync job(VokUserInfoSync::ExtendedInfoType);
        SyncJobDriver driver(&job);
        QVERIFY(driver.runToEnd());
        QCOMPARE(driver.events().last(), QStringLiteral("finished 9"));
        // One row, not two: the server's row takes the place of the local one instead of standing
        // beside it.
        QCOMPARE(userScalar("select count(*) from exams where uid = ?", {uid()}).toInt(), 1);
        QCOMPARE(userScalar("select sync from exams where uid = ?", {uid()}).toInt(), 1);
        QCOMPARE(userScalar("select bkid from exams where uid = ?", {uid()}).toString(), book);
        QCOMPARE(userScalar("select score from exams where uid = ?", {uid()}).toInt(), 17);
        // Kept for the end of the test, where a refused reply must leave this time as it is.
        const uint extTs = VokMem::instance()->lastSyncTime("ext_info_ts", uid());
        QVERIFY(extTs > 0);

        // The plus, percent, ampersand and equals signs all have a meaning in a form body, and the
        // quotes have one in JSON, so a missing step of either encoding would change the value.
        const QString odd = "a+b%c&d=\"e\"";
        QVERIFY(m_fixture->exec(m_fixture->userFile(uid()),
                                "insert into exams (id, uid, kbiid, bkid, count, score, elapsed, ts, sync) "
                                "values (2, ?, 1, ?, 20, 18, 300, 1700000100, 0)",
                                {uid(), odd}));
        const QUrlQuery form = formOf(job.extendedInfoBody(AppPref::instance()->currentUserId()));
        // Full decoding takes away only the form's percent encoding. The exams value is still JSON
        // text, so each quote keeps its backslash.
        QVERIFY2(form.queryItemValue("exams", QUrl::FullyDecoded).contains("a+b%c&d=\\\"e\\\""),
                 qPrintable(form.queryItemValue("exams", QUrl::FullyDecoded)));
        // The same job object runs a second time with a new driver, so a job must be able to start
        // again after it has finished.
        SyncJobDriver again(&job);
        QVERIFY(again.runToEnd());
        QCOMPARE(again.events().last(), QStringLiteral("failed 9"));
        // The refused reply leaves the second exam marked as unsent, and the sync time below stays
        // that of the first run.
        QCOMPARE(userScalar("select sync from exams where id = 2").toInt(), 0);
        QCOMPARE(VokMem::instance()->lastSyncTime("ext_info_ts", uid()), extTs);
    }

    // The book chosen on another computer reaches this one, which has not
    // chosen any yet, also when it is the book this computer falls back to:
    // the page shows it as chosen instead of asking for a book.
    void theBookChosenOnAnotherComputerIsChosenHere()
    {
        QVERIFY(VokTest::startDemoSession(m_fixture, m_standin));
        AppPref* pref = AppPref::instance();
        // The preference names a fallback book even while no choice has been made, which is why a
        // filled id and the unset state hold together here.
        const QString book = pref->currentBookId();
        QVERIFY(!book.isEmpty());
        QVERIFY(pref->isCurrentBookUnset());
        const QString app = VokUserCurrentBook::instance()->appId();
        // The row names the very book that is already the fallback, so a comparison of ids alone
        // would see no change. The three-value arg() fills all places in one pass and does not
        // look for markers inside the values.
        const QString row =
            QStringLiteral(R"({"uid":"%1","vokid":"%2","bkid":"%3","ts":1700000000})").arg(uid(), app, book);
        QVERIFY(m_standin->server().store().putRow(uid().toStdString(), "currentbook",
                                                   {app.toStdString(), row.toStdString(), 1700000000}));
        VokUserInfoSync job(VokUserInfoSync::ExtendedInfoType);
        SyncJobDriver driver(&job);
        QVERIFY(driver.runToEnd());
        QCOMPARE(driver.events().last(), QStringLiteral("finished 9"));
        // Polled rather than checked once, so the choice may also be taken over shortly after the
        // job reports its end.
        QTRY_VERIFY(!pref->isCurrentBookUnset());
        // The id is the same as before the run; only the unset state tells that the choice has
        // arrived.
        QCOMPARE(pref->currentBookId(), book);
    }
};

VOK_TEST_MAIN(TestVokUserInfoSync)
#include "tst_vokuserinfosync.moc"
