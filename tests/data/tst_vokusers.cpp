#include <sqlite3.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QtTest>

#include "apppref.h"
#include "fakeclock.h"
#include "fixturedata.h"
#include "vokbookapps.h"
#include "vokdatabase.h"
#include "vokdbprefs.h"
#include "vokneutraldatahost.h"
#include "vokschedules.h"
#include "voktest.h"
#include "vokuserinfos.h"
#include "vokuserprefs.h"
#include "vokusers.h"

using VokTest::DataFixture;

namespace {
const QString Other = QStringLiteral("5a0000000000000000000002");

QVariantMap idMap(const QString& id)
{
    return {{"$id", id}};
}

// Warnings logged while a check runs.
QStringList g_warnings;
void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << message;
}

int scalarInt(DataFixture& fixture, const QString& sql, const QVariantList& values = {})
{
    return fixture.scalar(fixture.userFile(), sql, values).toInt();
}
} // namespace

// The users table with its kept record, the user preferences and the merge
// of the server's user reply.
class TestVokUsers : public QObject
{
    Q_OBJECT

private slots:
    void localUserKeepsTheLastRecord()
    {
        DataFixture fixture;
        VokUsers* users = VokUsers::instance();
        const VokUser none = users->localUser(Other);
        QVERIFY(none.userId.isEmpty());
        QCOMPARE(none.grpid, 4);
        QCOMPARE(none.vip, -1);
        fixture.exec(fixture.coreFile(), "insert into groups (grpid, name) values (2, 'Teachers')");
        const QString notebook = fixture.addNotebookUser();
        fixture.exec(fixture.userFile(), "update users set grpid = 2, vip = 3");
        const VokUser user = users->localUser(DataFixture::defaultUid());
        QCOMPARE(user.userId, DataFixture::defaultUid());
        QCOMPARE(user.groupName, QString("Teachers"));
        QCOMPARE(user.notebkid, notebook);
        // The kept record answers without a query: a change behind the
        // store's back is not seen until the record is dropped.
        fixture.exec(fixture.userFile(), "update users set email = 'changed@example.org'");
        QVERIFY(users->localUser(DataFixture::defaultUid()).email != QString("changed@example.org"));
        // An unknown user gets the empty record, never the kept one.
        QVERIFY(users->localUser(Other).userId.isEmpty());
        users->clearCache();
        QCOMPARE(users->localUser(DataFixture::defaultUid()).email, QString("changed@example.org"));
    }

    // A user without a row is looked for once (the dictionary asks for the
    // notebook on every look-up); a row written behind the store's back is
    // seen once the record is dropped, as the program's own writes drop it.
    void aUserWithoutARowIsLookedForOnce()
    {
        DataFixture fixture;
        VokUsers* users = VokUsers::instance();
        AppPref::instance()->setCurrentUserId(Other);
        QVERIFY(users->currentNotebookId().isEmpty());
        fixture.exec(fixture.userFile(Other), "insert into users (id, _id, notebkid) values (9, ?, 'nb')", {Other});
        QVERIFY(users->currentNotebookId().isEmpty());
        users->clearCache();
        QCOMPARE(users->currentNotebookId(), QString("nb"));
    }

    void currentNotebookIsNeverAnotherUsers()
    {
        DataFixture fixture;
        const QString notebook = fixture.addNotebookUser();
        VokUsers* users = VokUsers::instance();
        QCOMPARE(users->currentNotebookId(), notebook);
        // Signed in as a user without a row: the kept record of the previous
        // user must not lend its notebook.
        fixture.exec(fixture.userFile(), "insert into users (id, _id) values (9, ?)", {Other});
        AppPref::instance()->setCurrentUserId("5a0000000000000000000003");
        QVERIFY(users->currentNotebookId().isEmpty());
    }

    // The visitor signed in after an account has no row of its own: its
    // record is the empty one, not the account's name and notebook.
    void aUserWithoutARowShowsNoneOfTheLastUser()
    {
        DataFixture fixture;
        fixture.addNotebookUser();
        fixture.exec(fixture.userFile(), "update users set username = 'demo' where _id = ?",
                     {DataFixture::defaultUid()});
        VokUsers* users = VokUsers::instance();
        QCOMPARE(users->localUser(DataFixture::defaultUid()).username, QString("demo"));
        for (int look = 0; look < 2; ++look) {
            const VokUser visitor = users->localUser(Other);
            QVERIFY(visitor.userId.isEmpty());
            QVERIFY(visitor.username.isEmpty());
            QVERIFY(visitor.notebkid.isEmpty());
        }
    }

    void rolesAndGrades()
    {
        DataFixture fixture;
        fixture.addUser(DataFixture::defaultUid());
        VokUsers* users = VokUsers::instance();
        fixture.exec(fixture.userFile(), "update users set grpid = 1, role = ''");
        QVERIFY(users->userRole(DataFixture::defaultUid()));
        fixture.exec(fixture.userFile(), "update users set grpid = 3, role = 'editor|MANAGER'");
        QVERIFY(users->userRole(DataFixture::defaultUid()));
        fixture.exec(fixture.userFile(), "update users set role = 'editor'");
        QVERIFY(!users->userRole(DataFixture::defaultUid()));
        QCOMPARE(users->vipNameByindex(0), QString("Normal User"));
        QVERIFY(users->vipNameByindex(3).isEmpty());
        const QString email = users->emailById(DataFixture::defaultUid());
        QCOMPARE(users->idByEmail(email), DataFixture::defaultUid());
        QVERIFY(users->idByEmail("x' or '1'='1").isEmpty());
    }

    void theHomePagesReadsWaitForTheFiles()
    {
        // Nobody signed in: the home page is built before the books and
        // reference databases are open. Its reads give empty answers and run
        // no statement on a closed database (each would log a warning).
        DataFixture fixture(QString(), false);
        g_warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
        VokUsers* users = VokUsers::instance();
        const QString normal = users->vipNameByindex(0);
        const QString gold = users->vipNameByindex(3);
        const QVector<QVariantMap> apps = VokBookapps::instance()->children(QStringLiteral("root"));
        const QVector<QString> books = VokBookapps::instance()->getRelatedBooks(QStringLiteral("set"));
        qInstallMessageHandler(previous);
        QCOMPARE(g_warnings, QStringList());
        QCOMPARE(normal, QString("Normal User"));
        QVERIFY(gold.isEmpty());
        QVERIFY(apps.isEmpty());
        QVERIFY(books.isEmpty());
    }

    void serverClockOffset_data()
    {
        QTest::addColumn<int>("requestTime");
        QTest::addColumn<int>("serverTime");
        QTest::addColumn<int>("offset");
        // Sent at 1000, answered at 1010: the server read its clock at 1005.
        QTest::newRow("half-way estimate") << 1000 << 2000 << 995;
        QTest::newRow("no request time") << 0 << 2000 << 7;
        QTest::newRow("no server time") << 1000 << 0 << 7;
    }
    void serverClockOffset()
    {
        QFETCH(int, requestTime);
        QFETCH(int, serverTime);
        QFETCH(int, offset);
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(1010, Qt::UTC));
        AppPref::instance()->setTimeOffset(7);
        struct SyncController : VokNeutralDataHost
        {
            QString md5s = "unset";
            void setMd5s(const QString& value) override { md5s = value; }
        } sync;
        VokDataHost::ScopedInstall installed(&sync);
        // An empty user map: false, yet the clock and the md5s are taken.
        const QVariantMap reply{{"user", QVariantMap()}, {"serverTime", serverTime}, {"md5smd5", "abc"}};
        QVERIFY(!VokUsers::instance()->saveFromServer(reply, requestTime));
        QCOMPARE(AppPref::instance()->timeOffset(), offset);
        QCOMPARE(sync.md5s, QString("abc"));
    }

    void md5sKey_data()
    {
        QTest::addColumn<QVariantMap>("reply");
        QTest::addColumn<QString>("md5s");
        QTest::newRow("both: md5s wins") << QVariantMap{{"md5s", "new"}, {"md5smd5", "old"}} << "new";
        QTest::newRow("md5s only") << QVariantMap{{"md5s", "new"}} << "new";
        QTest::newRow("md5smd5 only") << QVariantMap{{"md5smd5", "old"}} << "old";
        QTest::newRow("neither") << QVariantMap() << "";
    }
    void md5sKey()
    {
        QFETCH(QVariantMap, reply);
        QFETCH(QString, md5s);
        DataFixture fixture;
        struct SyncController : VokNeutralDataHost
        {
            QString taken = "unset";
            void setMd5s(const QString& value) override { taken = value; }
        } sync;
        VokDataHost::ScopedInstall installed(&sync);
        reply.insert("user", QVariantMap());
        VokUsers::instance()->saveFromServer(reply, 0);
        QCOMPARE(sync.taken, md5s);
    }

    void saveFromServerWritesTheUserAndItsGroups()
    {
        DataFixture fixture;
        const QString uid = DataFixture::defaultUid();
        AppPref::instance()->setValue(uid + "/study_order_new_item", -1);
        const QVariantMap user{
            {"_id", idMap(uid)},
            {"username", "Ann"},
            {"email", "ann@example.org"},
            {"grpid", 3},
            {"role", QVariantList{"editor", "manager"}},
            {"not_a_column", "ignored"},
            {"exts", QVariantMap{{"market_code", "m7"}, {"auto_renew", "true"}}},
            {"infos", QVariantMap{{"avatar", "a.png"}, {"gender", 2}}},
            {"schedules", QVariantList{QVariantMap{{"kbiid", 1}, {"count", 20}}}},
            {"prefs", QVariantMap{{"review_order", 1}, {"skin_id", 5},
                                  {"study_order", QVariantMap{{"otherapp", 2}}}, {"qtype", "5"}}}};
        {
            // The groups go to their own tables and the preferences kept
            // elsewhere to their own store: none is taken for a column of
            // users or userprefs that does not exist; a key the table lacks
            // still is.
            VokTest::WarningCollector warnings;
            QVERIFY(VokUsers::instance()->saveFromServer(QVariantMap{{"user", user}}, 0));
            const QStringList invalid = warnings.containing("invalid field");
            QVERIFY2(invalid.size() == 1 && invalid.first().contains("not_a_column"), qPrintable(invalid.join('\n')));
        }
        QCOMPARE(fixture.scalar(fixture.userFile(), "select role from users where _id = ?", {uid}).toString(),
                 QString("editor|manager"));
        QCOMPARE(VokUsers::instance()->localUser(uid).username, QString("Ann"));
        QCOMPARE(fixture.scalar(fixture.userFile(), "select market_code from userexts where uid = ?", {uid}).toString(),
                 QString("m7"));
        QCOMPARE(VokUserinfos::instance()->genderById(uid), 2);
        QCOMPARE(VokUserinfos::instance()->genderById(Other), 0);
        QCOMPARE(VokDbPrefs::instance()->value("avatar"), QString("a.png"));
        QCOMPARE(VokDbPrefs::instance()->value("market_code"), QString("m7"));
        // The schedules reach their table, owned by the user.
        QCOMPARE(VokSchedules::instance()->scheduleOf(1).count, 20);
        // No study order for this application: the server's own skin_id.
        const VokUserPref pref = VokUserPrefs::instance()->userPrefById(uid);
        QCOMPARE(pref.skin_id, 5);
        QCOMPARE(pref.review_order, 1);
        QCOMPARE(pref.def_qtype, 5);
        QCOMPARE(VokUsers::instance()->studyOrder(uid), 1);
    }

    void userPrefDefaultsAndQtypeOverride()
    {
        DataFixture fixture;
        VokUserPrefs* prefs = VokUserPrefs::instance();
        const VokUserPref none = prefs->userPrefById(Other);
        QCOMPARE(none.skin_id, -1);
        QCOMPARE(none.easyread, 19);
        QCOMPARE(none.pause_yes, 1000);
        QCOMPARE(none.pause_no, -1);
        QCOMPARE(none.extras.value("atoq"), QString("0"));
        // Columns left empty, as NULL or as the server's "", keep the
        // defaults: an empty pause is not a pause of 0 ms.
        fixture.exec(fixture.userFile(),
                     "insert into userprefs (id, uid, def_qtype, pause_yes, pause_no) values (1, ?, 2, NULL, '')",
                     {Other});
        const VokUserPref some = prefs->userPrefById(Other);
        QCOMPARE(some.def_qtype, 2);
        QCOMPARE(some.pause_yes, 1000);
        QCOMPARE(some.pause_no, -1);
        QCOMPARE(some.skin_id, -1);
        QCOMPARE(some.easyread, 19);
        VokDbPrefs::instance()->setValue("qtype", "5", 0);
        QCOMPARE(prefs->userPrefById(Other).def_qtype, 5);
    }

    // The learn page asks for the preferences on every card and answer: on
    // the connection's own thread they are read from the file once and then
    // only while something changed them, here or on another connection.
    void preferencesAreReadOnceWhileUnchanged()
    {
        DataFixture fixture;
        VokUserPrefs* prefs = VokUserPrefs::instance();
        prefs->setPause(true, 1500, Other);
        QCOMPARE(prefs->userPrefById(Other).pause_yes, 1500);

        const QVariant handle = VokDatabase::instance()->connection().driver()->handle();
        QVERIFY(handle.isValid());
        sqlite3* raw = *static_cast<sqlite3* const*>(handle.data());
        QStringList reads;
        sqlite3_trace_v2(
            raw, SQLITE_TRACE_STMT,
            [](unsigned, void* context, void* statement, void*) {
                const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
                if (sql.contains("prefs"))
                    *static_cast<QStringList*>(context) << sql;
                return 0;
            },
            &reads);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(prefs->userPrefById(Other).pause_yes, 1500);
        const QStringList readsWhileUnchanged = reads;
        sqlite3_trace_v2(raw, 0, nullptr, nullptr);
        QCOMPARE(readsWhileUnchanged, QStringList());

        prefs->setPause(true, 2500, Other);
        QCOMPARE(prefs->userPrefById(Other).pause_yes, 2500);
        QVERIFY(fixture.exec(fixture.userFile(), "update userprefs set pause_yes = 3500 where uid = ?", {Other}));
        QCOMPARE(prefs->userPrefById(Other).pause_yes, 3500);
        // A write on the program's own connection by code that does not go
        // through the class (moving a visitor's tables, say).
        QSqlQuery own(VokDatabase::instance()->connection());
        QVERIFY(own.exec("update userprefs set pause_yes = 4500 where uid = '" + Other + "'"));
        QCOMPARE(prefs->userPrefById(Other).pause_yes, 4500);
        QVERIFY(VokDbPrefs::instance()->setValue("qtype", "4", 0));
        QCOMPARE(prefs->userPrefById(Other).def_qtype, 4);
        QCOMPARE(prefs->userPrefById(DataFixture::defaultUid()).pause_yes, 1000);
    }

    void saveDataInsertsDefaultsThenUpdatesOneColumn()
    {
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        VokUserPrefs* prefs = VokUserPrefs::instance();
        prefs->setPause(true, 3000, Other);
        QCOMPARE(scalarInt(fixture, "select pause_yes from userprefs where uid = ?", {Other}), 3000);
        QCOMPARE(scalarInt(fixture, "select pause_no from userprefs where uid = ?", {Other}), -1);
        QCOMPARE(scalarInt(fixture, "select easyread from userprefs where uid = ?", {Other}), 19);
        QCOMPARE(scalarInt(fixture, "select ts from userprefs where uid = ?", {Other}), 1700000000);
        fixture.exec(fixture.userFile(), "update userprefs set sync = 1");
        clock.advanceSecs(60);
        prefs->setReviewOrder(2, Other);
        QCOMPARE(scalarInt(fixture, "select count(*) from userprefs where uid = ?", {Other}), 1);
        QCOMPARE(scalarInt(fixture, "select review_order from userprefs where uid = ?", {Other}), 2);
        QCOMPARE(scalarInt(fixture, "select pause_yes from userprefs where uid = ?", {Other}), 3000);
        QCOMPARE(scalarInt(fixture, "select sync from userprefs where uid = ?", {Other}), 0);
        QCOMPARE(scalarInt(fixture, "select ts from userprefs where uid = ?", {Other}), 1700000060);
        // A name that is no column is never written as SQL.
        QVERIFY(!prefs->saveData(Other, "review_order = 0; drop table mems; --", 1));
        QCOMPARE(scalarInt(fixture, "select count(*) from sqlite_master where name = 'mems'"), 1);
    }

    void dataForSyncSendsOnlyLocalChanges()
    {
        DataFixture fixture;
        const QString uid = DataFixture::defaultUid();
        VokUserPrefs* prefs = VokUserPrefs::instance();
        QVERIFY(prefs->dataForSync(uid).isEmpty());
        prefs->setSkinId(3, uid);
        VokDbPrefs::instance()->setValues({{"atoq", "1"}, {"qtype", "6"}}, 1);
        const QJsonArray list = QJsonDocument::fromJson(prefs->dataForSync(uid)).array();
        QCOMPARE(list.size(), 1);
        const QJsonObject object = list.at(0).toObject();
        QCOMPARE(object.value("skin_id").toInt(), 3);
        QCOMPARE(object.value("qtype").toInt(), 6);
        QVERIFY(object.contains("ts"));
        fixture.exec(fixture.userFile(), "update userprefs set sync = 1");
        QVERIFY(prefs->dataForSync(uid).isEmpty());
        // A local change of "qtype" alone sends the synced row again.
        VokDbPrefs::instance()->setValue("qtype", "4", 0);
        QCOMPARE(QJsonDocument::fromJson(prefs->dataForSync(uid)).array().size(), 1);
    }

    void serverPrefsMerge_data()
    {
        QTest::addColumn<QString>("skin");
        QTest::addColumn<int>("stored");
        QTest::newRow("\"00\" means automatic") << "00" << -1;
        QTest::newRow("\"0\" stays 0") << "0" << 0;
    }
    void serverPrefsMerge()
    {
        QFETCH(QString, skin);
        QFETCH(int, stored);
        DataFixture fixture;
        VokDbPrefs::instance()->setValue("atoq", "2", 0);
        QVariantMap prefs{{"uid", idMap(Other)}, {"skin_id", skin}, {"atoq", "1"}, {"qtype", "3"}};
        QCOMPARE(VokUserPrefs::instance()->saveFromServer(prefs, Other, QByteArray()), 0);
        QCOMPARE(scalarInt(fixture, "select skin_id from userprefs where uid = ?", {Other}), stored);
        QCOMPARE(scalarInt(fixture, "select sync from userprefs where uid = ?", {Other}), 1);
        // The local "atoq" stays; the server's "qtype" always wins.
        QCOMPARE(VokDbPrefs::instance()->value("atoq"), QString("2"));
        QCOMPARE(VokDbPrefs::instance()->value("qtype"), QString("3"));
    }

    // The server's preferences take the row only while it is as the request
    // sent it: a change made while the request was out stays, unsynced.
    void preferencesChangedDuringTheRequestStay_data()
    {
        QTest::addColumn<bool>("changedBefore");
        QTest::addColumn<bool>("changedDuring");
        QTest::addColumn<int>("reviewOrder");
        QTest::addColumn<int>("sync");
        QTest::newRow("nothing local") << false << false << 3 << 1;
        QTest::newRow("sent and unchanged") << true << false << 3 << 1;
        QTest::newRow("changed while the request was out") << true << true << 2 << 0;
        QTest::newRow("first changed while the request was out") << false << true << 2 << 0;
    }
    void preferencesChangedDuringTheRequestStay()
    {
        QFETCH(bool, changedBefore);
        QFETCH(bool, changedDuring);
        QFETCH(int, reviewOrder);
        QFETCH(int, sync);
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
        const QString uid = DataFixture::defaultUid();
        VokUserPrefs* prefs = VokUserPrefs::instance();
        prefs->setReviewOrder(1, uid);
        fixture.exec(fixture.userFile(), "update userprefs set sync = 1");
        if (changedBefore)
            prefs->setReviewOrder(0, uid);
        const QByteArray sent = prefs->dataForSync(uid);
        clock.advanceSecs(5);
        if (changedDuring)
            prefs->setReviewOrder(2, uid);
        QVariantMap server{{"review_order", 3}, {"ts", 1699999000}};
        QCOMPARE(prefs->saveFromServer(server, uid, sent), 0);
        QCOMPARE(scalarInt(fixture, "select review_order from userprefs where uid = ?", {uid}), reviewOrder);
        QCOMPARE(scalarInt(fixture, "select sync from userprefs where uid = ?", {uid}), sync);
    }

    void studyOrderMovesToTheTableOnce()
    {
        DataFixture fixture;
        const QString uid = DataFixture::defaultUid();
        AppPref::instance()->remove(uid + "/study_order_new_item");
        VokUserPrefs* prefs = VokUserPrefs::instance();
        prefs->migrateStudyOrder();
        QCOMPARE(scalarInt(fixture, "select skin_id from userprefs where uid = ?", {uid}), 4);
        QCOMPARE(AppPref::instance()->value(uid + "/study_order_new_item").toInt(), -1);
        prefs->setSkinId(1, uid);
        prefs->migrateStudyOrder();
        QCOMPARE(scalarInt(fixture, "select skin_id from userprefs where uid = ?", {uid}), 1);
    }
};

VOK_TEST_MAIN_CORE(TestVokUsers)
#include "tst_vokusers.moc"
