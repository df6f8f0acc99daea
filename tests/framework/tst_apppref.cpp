/*
 * Tests the program's settings class on a throwaway program folder: server lists, current user and
 * book, saved passwords, data version and search paths. Before each test init writes a servers.txt
 * into a new folder, and afterwards cleanup clears the keys, destroys the instance and drops the
 * folder. Tests reach the shared instance through pref() at each use, so after a destroyInstance
 * the next call works on a new one. Password tests put a store in memory behind the settings, and
 * one runs the desktop's store against a bus that can't be reached. Stores and hosts are installed
 * globally, so each test takes its own out before the object dies.
 */
#include <QSignalSpy>

#include "apppref.h"
#include "vokkeychainstore.h"
#include "vokneutralframeworkhost.h"
#include "voksecretstore.h"
#include "voktest.h"
#include "vokutils.h"

namespace {

// A secret service in memory: its entries, what it was asked, and whether
// it runs or refuses writes.
class FakeSecretStore : public VokSecretStore
{
public:
    QMap<QString, QString> entries;
    // Two different failures: with running off all three calls answer Unavailable, while
    // refuseWrites blocks only write and lets read still answer NotFound. The move of an old
    // password needs the second kind.
    bool running = true;
    bool refuseWrites = false;
    // Counts each call of read, including those that fail, because it goes up before the checks.
    int reads = 0;

    // value is written only on Ok. A missing entry and a missing service give different results,
    // so a caller can tell "no password" from "ask elsewhere".
    Result read(const QString& key, QString& value) override
    {
        ++reads;
        if (!running)
            return Result::Unavailable;
        if (!entries.contains(key))
            return Result::NotFound;
        value = entries.value(key);
        return Result::Ok;
    }
    Result write(const QString& key, const QString& value) override
    {
        if (!running || refuseWrites)
            return Result::Unavailable;
        entries.insert(key, value);
        return Result::Ok;
    }
    Result remove(const QString& key) override
    {
        if (!running)
            return Result::Unavailable;
        // QMap::remove returns how many entries went, so 0 becomes NotFound.
        return entries.remove(key) ? Result::Ok : Result::NotFound;
    }
};

const QString User = QStringLiteral("5a0000000000000000000001");
// This is "password_" followed by the id in User; the two constants must change together.
const QString PasswordKey = QStringLiteral("password_5a0000000000000000000001");

} // namespace

class TestAppPref : public QObject
{
    Q_OBJECT

    QScopedPointer<VokTest::ProgramDir> m_program;

    AppPref* pref() { return AppPref::instance(); }

private slots:
    // Qt Test calls this before each test function and each data row. The numbering has gaps on
    // purpose: static server 2 is empty, voice starts at 2, and image jumps from 1 to 5.
    void init()
    {
        m_program.reset(new VokTest::ProgramDir);
        m_program->writeFile("servers.txt",
                             "[loadbalance]\n"
                             "static_servers_1=http://s1/\nstatic_servers_2=\nstatic_servers_3=http://s3/\n"
                             "voice_servers_2=http://v2/\n"
                             "image_servers_1=http://i1/\nimage_servers_5=http://i5/\n"
                             "kalvo-pelmo-loadbalance=true\n");
    }
    void cleanup()
    {
        // The order matters: clearing the keys needs a live instance, and the folder goes last,
        // once no instance is left that could use it.
        pref()->remove(QString());
        AppPref::destroyInstance();
        m_program.reset();
    }

    void serverListsSkipGaps()
    {
        // The result is a dense list without the original numbers. The image servers show that
        // reading goes on past several absent numbers and does not stop at the first gap.
        QCOMPARE(pref()->staticServers(), (QStringList{"http://s1/", "http://s3/"}));
        QCOMPARE(pref()->voiceServers(), QStringList{"http://v2/"});
        QCOMPARE(pref()->imageServers(), (QStringList{"http://i1/", "http://i5/"}));
        QVERIFY(pref()->isLoadBalanceEnabled());
        // The pick is random, so only its membership in the list can be checked.
        QVERIFY(pref()->imageServers().contains(pref()->randomImageServer()));
        // The flag belongs to the server in use.
        pref()->setServerName(QStringLiteral("other"));
        // The file holds the flag under the server's name plus "-loadbalance", and only for one
        // server, so "other" finds no entry and counts as off.
        QVERIFY(!pref()->isLoadBalanceEnabled());
        pref()->setServerName(QStringLiteral("kalvo-pelmo"));
        QVERIFY(pref()->isLoadBalanceEnabled());
    }

    void serverChoiceHashesTheKey_data()
    {
        // The expected server is the sum of the character codes modulo the number of static
        // servers, here two. "a" is 97, and 97 % 2 = 1 picks the second; "bb" is 98 + 98 = 196,
        // remainder 0, the first. Adding a static server in init changes these rows.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("server");
        QTest::newRow("empty key picks the first") << "" << "http://s1/";
        QTest::newRow("sum 97 is odd") << "a" << "http://s3/";
        QTest::newRow("sum 195 is odd") << "ab" << "http://s3/";
        QTest::newRow("sum 196 is even") << "bb" << "http://s1/";
    }
    void serverChoiceHashesTheKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, server);
        QCOMPARE(pref()->staticServer(key), server);
        // Asked twice because the choice must depend on the key alone, not on a counter or on
        // chance.
        QCOMPARE(pref()->staticServer(key), server);
        // With a single voice server each key leads to it.
        QCOMPARE(pref()->voiceServer(key), QStringLiteral("http://v2/"));
    }

    void missingServerFileGivesEmptyChoices()
    {
        // The file is removed before the first pref() of this test, so the instance never sees it.
        // The picks below must then cope with a list of size zero.
        QFile::remove(m_program->path() + "/servers.txt");
        QVERIFY(pref()->staticServers().isEmpty());
        QVERIFY(pref()->staticServer("x").isEmpty());
        QVERIFY(pref()->randomImageServer().isEmpty());
        QVERIFY(!pref()->isLoadBalanceEnabled());
    }

    void currentUserChangeSignals()
    {
        const QString user = "5a0000000000000000000001";
        QSignalSpy userSpy(pref(), &AppPref::currentUserChanged);
        QSignalSpy bookSpy(pref(), &AppPref::currentBookChanged);
        pref()->setCurrentUserId(user);
        QCOMPARE(userSpy.count(), 1);
        // The current book belongs to the user, so a change of user announces a book change too.
        QCOMPARE(bookSpy.count(), 1);
        QVERIFY(pref()->value("login_user_changed").toBool());

        // The same user again is no change.
        pref()->setCurrentUserId(user);
        QCOMPARE(userSpy.count(), 1);
        // The flag describes the latest call and is written back to false; it does not stay set
        // after an earlier change.
        QVERIFY(!pref()->value("login_user_changed").toBool());

        // The visitor always counts as a change.
        pref()->setCurrentUserId(AppPref::visitorUserId());
        pref()->setCurrentUserId(AppPref::visitorUserId());
        // One signal from the first user and one from each of the two visitor calls make 3.
        QCOMPARE(userSpy.count(), 3);
        QVERIFY(pref()->value("login_user_changed").toBool());
        QCOMPARE(pref()->value("current_user_id").toString(), AppPref::visitorUserId());
    }

    void currentBookIsPerUser()
    {
        const QString a = "5a0000000000000000000001";
        const QString b = "5a0000000000000000000002";
        // The user and book tables, as the program answers for them.
        struct BookTables : VokNeutralFrameworkHost
        {
            // Keeps only the latest call, as "user:book".
            QString recorded;
            QString defaultBookId() override { return QStringLiteral("default-book"); }
            void recordCurrentBook(const QString& uid, const QString& book) override { recorded = uid + ":" + book; }
        } tables;
        // Declared after tables, so it is destroyed first and the host is uninstalled before the
        // object it points to goes.
        VokFrameworkHost::ScopedInstall installed(&tables);

        pref()->setCurrentUserId(a);
        // No book is stored yet, and currentBookId still answers with the host's default; only
        // this query tells the two cases apart.
        QVERIFY(pref()->isCurrentBookUnset());
        QCOMPARE(pref()->currentBookId(), QStringLiteral("default-book"));
        QSignalSpy bookSpy(pref(), &AppPref::currentBookChanged);
        pref()->setCurrentBookId("book-a");
        pref()->setCurrentBookId("book-a");
        // Unlike the user, setting the same book again does signal.
        QCOMPARE(bookSpy.count(), 2);
        QCOMPARE(tables.recorded, a + ":book-a");
        // The key carries the user id, which is why switching to user b below finds no book and
        // falls back to the default.
        QCOMPARE(pref()->value("current_book_id" + a).toString(), QStringLiteral("book-a"));
        QVERIFY(!pref()->isCurrentBookUnset());

        pref()->setCurrentUserId(b);
        QCOMPARE(pref()->currentBookId(), QStringLiteral("default-book"));
        pref()->setCurrentUserId(a);
        QCOMPARE(pref()->currentBookId(), QStringLiteral("book-a"));

        // A new process reads the current user's book back.
        AppPref::destroyInstance();
        // This pref() builds the new instance, which must find both the user and the book in the
        // stored settings. bookSpy watched the destroyed one and is of no use from here on.
        QCOMPARE(pref()->currentUserId(), a);
        QCOMPARE(pref()->currentBookId(), QStringLiteral("book-a"));
    }

    void scrambledPasswords_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("ascii") << "secret";
        QTest::newRow("non-ascii") << QString::fromUtf8("p\xc3\xa4sswörd");
        QTest::newRow("one byte") << "x";
        // The longest password that is kept whole; scrambledLengthLimits shows what happens beyond
        // it.
        QTest::newRow("max length") << QString(1023, 'k');
    }
    void scrambledPasswords()
    {
        QFETCH(QString, password);
        // The user comes first because the password is stored under a key that contains the id.
        pref()->setCurrentUserId("5a0000000000000000000001");
        pref()->setSavedPassword(password);
        const QString stored = pref()->value("password_5a0000000000000000000001").toString();
        // The stored text consists of hex digits only, so a new row should hold some other
        // character; a password such as "a" could turn up in it by chance.
        QVERIFY(!stored.contains(password));
        QVERIFY(QRegularExpression("^[0-9a-f]+$").match(stored).hasMatch());
        QCOMPARE(pref()->savedPassword(), password);
    }

    void scrambledFormatIsStable()
    {
        // The stored text must stay readable by earlier installations.
        pref()->setEncryptedValue("k", "secret");
        // Six characters become twelve hex digits, two for each byte. The comparison with a fixed
        // text also means that the same input gives the same output each time, with nothing random
        // mixed in.
        QCOMPARE(pref()->value("k").toString(), QStringLiteral("b77e50e5ac64"));
        QCOMPARE(pref()->decryptedValue("k"), QStringLiteral("secret"));
    }

    void scrambledLengthLimits()
    {
        pref()->setEncryptedValue("long", QString(1100, 'z'));
        // Of 1100 characters 1023 are kept, and 1023 * 2 = 2046 hex digits. The rest is cut off
        // without an error.
        QCOMPARE(pref()->value("long").toString().size(), 2046);
        QCOMPARE(pref()->decryptedValue("long"), QString(1023, 'z'));
        // 2048 digits stand for 1024 bytes, one more than the limit. On reading, such a value is
        // refused as a whole and not shortened, and the result is the same empty string as for an
        // absent key.
        pref()->setValue("toolong", QString(2048, 'a'));
        QVERIFY(pref()->decryptedValue("toolong").isEmpty());
        QVERIFY(pref()->decryptedValue("absent").isEmpty());
    }

    // With a secret service the password lives there, and the settings
    // file keeps no copy, scrambled or not.
    void savedPasswordGoesToTheSecretService()
    {
        FakeSecretStore store;
        VokSecretStore::install(&store);
        // Declared after the store, so it runs before the store is destroyed, also when a failing
        // QCOMPARE leaves the function early. Without it the next test would reach a dead object.
        auto uninstall = qScopeGuard([] { VokSecretStore::install(nullptr); });
        pref()->setCurrentUserId(User);
        pref()->setSavedPassword(QString::fromUtf8("p\xc3\xa4ss"));
        // The service gets the password unscrambled, under the same key the settings would use.
        QCOMPARE(store.entries.value(PasswordKey), QString::fromUtf8("p\xc3\xa4ss"));
        QVERIFY(!pref()->value(PasswordKey).isValid());
        QCOMPARE(pref()->savedPassword(), QString::fromUtf8("p\xc3\xa4ss"));
        // An empty password forgets it everywhere.
        pref()->setSavedPassword(QString());
        // The entry itself is removed; an empty password is not stored as an empty value.
        QVERIFY(store.entries.isEmpty());
        QVERIFY(pref()->savedPassword().isEmpty());
    }

    // A password an older version scrambled into the settings is read once
    // from there, moved into the secret service, and leaves the file; a
    // service that refuses the write leaves it where it was.
    void scrambledPasswordMovesIntoTheSecretServiceOnce_data()
    {
        QTest::addColumn<bool>("refuseWrites");
        QTest::newRow("moved") << false;
        QTest::newRow("the service refuses it") << true;
    }
    void scrambledPasswordMovesIntoTheSecretServiceOnce()
    {
        QFETCH(bool, refuseWrites);
        pref()->setCurrentUserId(User);
        // Sets up the state of an older installation before the store is installed.
        pref()->setEncryptedValue(PasswordKey, "old secret");
        FakeSecretStore store;
        store.refuseWrites = refuseWrites;
        VokSecretStore::install(&store);
        auto uninstall = qScopeGuard([] { VokSecretStore::install(nullptr); });
        QCOMPARE(pref()->savedPassword(), QStringLiteral("old secret"));
        // Exactly one place holds the password afterwards: the service when the write worked, the
        // settings when it was refused. It must not leave the file before the service has accepted
        // it.
        QCOMPARE(store.entries.contains(PasswordKey), !refuseWrites);
        QCOMPARE(pref()->value(PasswordKey).isValid(), refuseWrites);
        // Read again: the same password, from wherever it now is.
        QCOMPARE(pref()->savedPassword(), QStringLiteral("old secret"));
        // One read for each savedPassword call in both rows. When moved, the first finds nothing
        // and the second finds the entry; when refused, both find nothing and the settings answer.
        QCOMPARE(store.reads, 2);
    }

    // Without a secret service the password stays in the owner-only file,
    // scrambled as before.
    void withoutASecretServiceTheFileKeepsIt()
    {
        FakeSecretStore store;
        store.running = false;
        VokSecretStore::install(&store);
        auto uninstall = qScopeGuard([] { VokSecretStore::install(nullptr); });
        pref()->setCurrentUserId(User);
        pref()->setSavedPassword("secret");
        // Comparing with a fresh scramble works because the same text is scrambled the same way
        // each time.
        QCOMPARE(pref()->value(PasswordKey).toString(), AppPref::scramble("secret"));
        QCOMPARE(pref()->savedPassword(), QStringLiteral("secret"));
        QVERIFY(store.entries.isEmpty());
    }

    // The desktop's store where no secret service can be reached: it says
    // so within its wait, and the next request does not wait again.
    void keychainWithoutAServiceSaysSoInTime()
    {
        const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        // No socket exists at this path, so connecting fails. The variable is changed before the
        // store is created and put back by the guard, since it applies to the whole process.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vok-test-bus");
        auto restore = qScopeGuard([&] { qputenv("DBUS_SESSION_BUS_ADDRESS", saved); });
        VokKeychainStore store(QStringLiteral("vok-test"), 2000);
        QElapsedTimer clock;
        clock.start();
        QString value;
        // Unavailable, not NotFound: a service that can't be reached says nothing about whether a
        // password exists.
        QCOMPARE(store.read(PasswordKey, value), VokSecretStore::Result::Unavailable);
        // Bounded by the store's own wait, not by the bus's 25 s time-out;
        // the margin is for a busy machine.
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(store.write(PasswordKey, "x"), VokSecretStore::Result::Unavailable);
        QVERIFY(value.isEmpty());
    }

    void passwordsNeedAUser()
    {
        pref()->setCurrentUserId(QString());
        pref()->setSavedPassword("lost");
        // Without a user the key would be the bare prefix, shared by nobody in particular, so the
        // password is dropped and not stored.
        QVERIFY(!pref()->value("password_").isValid());
        // This password belongs to the server: its key starts with the server's domain, so it
        // works with no user set.
        pref()->setAuthPassword("server secret");
        QCOMPARE(pref()->authPassword(), QStringLiteral("server secret"));
        QVERIFY(pref()->value(pref()->serverDomain() + ":auth_password").isValid());
    }

    void dataVersion_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("version");
        // 1 is the lowest version: a missing entry and a stored 0 both give it, and larger numbers
        // pass unchanged.
        QTest::newRow("missing") << QByteArray("") << 1;
        QTest::newRow("zero") << QByteArray("data_version=0") << 1;
        QTest::newRow("five") << QByteArray("data_version=5") << 5;
    }
    void dataVersion()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, version);
        // appKey() already creates the instance before this file is written, so the values checked
        // below have to be read from the file after construction.
        m_program->writeFile("settings_" + pref()->appKey() + ".txt", line + "\nsimplifiedApp=true\n");
        QCOMPARE(pref()->dataVersion(), version);
        QVERIFY(pref()->isSimplifiedApp());
        // No book was set here, yet a simplified app does not report it as unset;
        // currentBookIsPerUser shows the opposite answer for the ordinary case.
        QVERIFY(!pref()->isCurrentBookUnset());
    }

    void paths()
    {
        const QString d = pref()->dataDir();
        const QString a = m_program->path();
        const QString s = pref()->serverName();
        QVERIFY(Vok::isCacheMode());
        QCOMPARE(pref()->booksPath(), d + "/cache/books");
        QCOMPARE(pref()->packsPath(), d + "/cache/packs");
        QCOMPARE(pref()->md5Path(), d + "/cache/" + s + "_md5");
        QCOMPARE(pref()->appDirMd5Path(), a + "/" + s + "_md5");
        // These lists are search orders, and QCOMPARE checks the order too: the cache comes first,
        // then the data folder, with the program folder last.
        QCOMPARE(pref()->packDirs(), (QStringList{d + "/cache", d, a}));
        QCOMPARE(pref()->packsDirs(), (QStringList{d + "/packs", d + "/cache", a + "/packs"}));
        QCOMPARE(pref()->bookDirs(), (QStringList{d + "/cache/books", d + "/books", a + "/packs/books", d + "/packs/books"}));

        // Storing an install path ends cache mode. The data folder is asked for again afterwards
        // because it can change with the mode, and the "/cache" part disappears from the paths.
        pref()->setValue("install_path", a);
        QVERIFY(!Vok::isCacheMode());
        const QString installed = pref()->dataDir();
        QCOMPARE(pref()->booksPath(), installed + "/books");
        QCOMPARE(pref()->packDirs(), (QStringList{installed, a}));
        QCOMPARE(pref()->appDirs(), (QStringList{installed + "/" + s + "_apps", a + "/" + s + "_apps"}));
    }

    void findExistingFileTakesTheFirst()
    {
        QTemporaryDir one, two;
        QDir(two.path()).mkpath("packs");
        QFile file(two.path() + "/packs/pack_1.rdb");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Only the second folder holds the file, so the search must pass over a miss before it
        // succeeds. The relative part begins with its own slash.
        QCOMPARE(AppPref::findExistingFile({one.path(), two.path()}, "/packs/pack_1.rdb"), two.path() + "/packs/pack_1.rdb");
        QVERIFY(AppPref::findExistingFile({one.path()}, "/packs/pack_1.rdb").isEmpty());
    }
};

VOK_TEST_MAIN_CORE(TestAppPref)
#include "tst_apppref.moc"
