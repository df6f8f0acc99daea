/*
 * Checks the settings object against real files: a test builds a program folder with a
 * distribution file, makes a VokPref for it and compares the resulting values, paths and
 * permissions. The folder is created before the VokPref, which reads it, and outlives it. Tests
 * that store settings each use an app_key of their own, so that one test's values do not turn up
 * in another's. Several create a second VokPref or a plain QSettings on the same store to see what
 * was really kept.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>

#include "vokpref.h"
#include "voktest.h"
#include "vokutils.h"

class TestVokPref : public QObject
{
    Q_OBJECT

    // A program folder whose distribution file holds the given lines.
    static VokTest::ProgramDir* programWith(const QByteArray& distribution)
    {
        // The caller owns the returned folder; the tests hold it in a QScopedPointer.
        auto* dir = new VokTest::ProgramDir;
        // Clears a settings.txt that may already be there, so that a null argument really means a
        // program without a distribution file.
        QFile::remove(dir->path() + "/settings.txt");
        // Null and empty differ here: a null array leaves the file out, an empty one that is not
        // null writes an empty file.
        if (!distribution.isNull())
            dir->writeFile("settings.txt", distribution);
        return dir;
    }

private slots:
    void distributionFileSearch_data()
    {
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        // There is no underscore to cut at, so settings_vok.txt is passed over although it exists.
        QTest::newRow("no underscore") << "vok" << QStringList{"settings_vok.txt"} << "settings.txt";
        // The name is shortened at its underscores from the right: vok_beta_x leads to
        // settings_vok_beta.txt, then settings_vok.txt, and at last settings.txt. Both longer
        // names exist here, and the longest wins.
        QTest::newRow("last underscore first") << "vok_beta_x" << QStringList{"settings_vok.txt", "settings_vok_beta.txt"}
                                               << "settings_vok_beta.txt";
        QTest::newRow("then the earlier one") << "vok_beta_x" << QStringList{"settings_vok.txt"} << "settings_vok.txt";
        // The last part is cut off before the first try, so vok_beta can lead to settings_vok.txt
        // but not to settings_vok_beta.txt.
        QTest::newRow("full name never tried") << "vok_beta" << QStringList{"settings_vok_beta.txt"} << "settings.txt";
        // Cutting at the leading underscore leaves an empty name, and settings_.txt must not be
        // taken for it.
        QTest::newRow("leading underscore") << "_vok" << QStringList{"settings_.txt"} << "settings.txt";
    }
    void distributionFileSearch()
    {
        QFETCH(QString, baseName);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const QString& name : existing) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The rows that expect settings.txt do not create it: the search returns that path as its
        // last resort, whether or not the file is there.
        QCOMPARE(VokPref::findDistributionFile(dir.path(), baseName), dir.path() + "/" + expected);
    }

    void distributionValues()
    {
        QScopedPointer<VokTest::ProgramDir> program(programWith(
            "app_key=vok-jp\nclient_id=12\napp_name=Demo Vok\napp_version=2.1.4.7\n"
            "update_url=http://127.0.0.1:1/u\ncustomize_code=abc\n"));
        VokPref pref;
        QCOMPARE(pref.appKey(), QStringLiteral("vok-jp"));
        QCOMPARE(pref.iniAppKey(), QStringLiteral("vok-jp"));
        QCOMPARE(pref.clientId(), 12);
        QCOMPARE(pref.appName(), QStringLiteral("Demo Vok"));
        QCOMPARE(pref.updateUrl(), QStringLiteral("http://127.0.0.1:1/u"));
        QCOMPARE(pref.customizeCode(), QStringLiteral("abc"));
        QVERIFY(pref.isJapaneseEdition());
        // One organisation for every edition, every file of the program.
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Quillon"));
        QCOMPARE(pref.displayVersion(), QStringLiteral("2.1.4"));
    }

    void missingDistributionFile()
    {
        QScopedPointer<VokTest::ProgramDir> program(programWith(QByteArray()));
        VokPref pref;
        QVERIFY(pref.appKey().isEmpty());
        QVERIFY(!pref.isJapaneseEdition());
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Quillon"));
        // Unlike the key, which stays empty, the update address has a default.
        QVERIFY(!pref.updateUrl().isEmpty());
        // The display name falls back to the program's own name.
        QCOMPARE(pref.appName(), pref.programBaseName());
        QVERIFY(!pref.appName().isEmpty());
    }

    void versions_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("beta");
        QTest::newRow("two parts") << "2.0" << "2.0" << false;
        // An even third part marks a beta, an odd one does not; with two parts there is nothing to
        // judge and the answer is no.
        QTest::newRow("even third part") << "2.0.4" << "2.0.4" << true;
        QTest::newRow("odd third part") << "2.0.5" << "2.0.5" << false;
        QTest::newRow("four parts") << "1.2.3.4" << "1.2.3" << false;
        // The two answers split the text differently. The display keeps the first three pieces,
        // the empty one included, which gives 1..2; the beta check drops empty pieces, so its
        // third number is 8, which is even.
        QTest::newRow("empty parts skipped") << "1..2.8" << "1..2" << true;
    }
    void versions()
    {
        QFETCH(QString, version);
        QFETCH(QString, display);
        QFETCH(bool, beta);
        QScopedPointer<VokTest::ProgramDir> program(programWith("app_key=vok\napp_version=" + version.toUtf8() + "\n"));
        VokPref pref;
        QCOMPARE(pref.displayVersion(), display);
        QCOMPARE(pref.isBetaVersion(), beta);
    }

    void storeRoundTripAndRemove()
    {
        QScopedPointer<VokTest::ProgramDir> program(programWith("app_key=roundtrip\n"));
        {
            // This object is gone at the end of the scope, so the checks below go through a newly
            // made one.
            VokPref pref;
            QVERIFY(pref.setValue("plain", 42));
            QVERIFY(pref.setValue("4c2d480e7e021e3340000008/last_skin", "blue"));
            // QSettings treats slashes as group separators, and an INI file has to escape special
            // characters, so a key holding an address must still be found under its exact text.
            QVERIFY(pref.setValue("http://host:80/a:auth_username", "me"));
            QVERIFY(pref.setValue("group/child", "x"));
            // The same name is now both a value and a group with a child. The third argument asks
            // for the write at once rather than a moment later, so the file exists for the
            // permission check.
            QVERIFY(pref.setValue("group", "y", true));
            QVERIFY(pref.storeFileName().contains("Quillon"));
            // The mask 0x0077 picks the read, write and execute bits of group and others in Qt's
            // permission flags; none may be set.
            QCOMPARE(QFile::permissions(pref.storeFileName()) & 0x0077, QFileDevice::Permissions());
        }
        VokPref again;
        QCOMPARE(again.value("plain").toInt(), 42);
        QCOMPARE(again.value("4c2d480e7e021e3340000008/last_skin").toString(), QStringLiteral("blue"));
        QCOMPARE(again.value("http://host:80/a:auth_username").toString(), QStringLiteral("me"));
        QCOMPARE(again.value("missing", "default").toString(), QStringLiteral("default"));
        // One call has to take the value and everything below it, while keys outside the group
        // stay.
        again.remove("group");
        QVERIFY(!again.value("group").isValid());
        QVERIFY(!again.value("group/child").isValid());
        QCOMPARE(again.value("plain").toInt(), 42);
        // Values live under "Settings/" in the store.
        QSettings raw(again.storeFileName(), QSettings::IniFormat);
        QCOMPARE(raw.value("Settings/plain").toInt(), 42);
    }

    // The file is written anew only when a value changes: a value set to
    // what it already is leaves the very same file in place.
    void unchangedValueLeavesTheFile()
    {
        QScopedPointer<VokTest::ProgramDir> program(programWith("app_key=unchanged\n"));
        VokPref pref;
        QVERIFY(pref.setValue("last_skin", "blue"));
        QVERIFY(pref.setValue("plain", 42, true));
        // The inode number shows whether the file was replaced: a write puts a new file in place
        // of the old one. Zero stands for a failed stat and is ruled out before the comparisons.
        const auto inode = [&pref] {
            struct stat info;
            return ::stat(QFile::encodeName(pref.storeFileName()).constData(), &info) == 0 ? info.st_ino : ino_t(0);
        };
        const ino_t written = inode();
        QVERIFY(written != 0);
        QVERIFY(pref.setValue("last_skin", "blue", true));
        // The text 42 counts as equal to the number 42 stored before, so a change of type alone
        // causes no write.
        QVERIFY(pref.setValue("plain", "42", true));
        QCOMPARE(inode(), written);
        // The counterpart to the two calls above: a real change must give a new inode, or the
        // comparison before it would prove nothing.
        QVERIFY(pref.setValue("last_skin", "green", true));
        QVERIFY(inode() != written);
        QCOMPARE(VokPref().value("last_skin").toString(), QStringLiteral("green"));
    }

    // A value set without asking for a write is not written by the next
    // turn of the event loop (a start's first page comes first), but within
    // a second, and the file it makes is the user's alone.
    void valueSetLaterReachesItsFile()
    {
        QScopedPointer<VokTest::ProgramDir> program(programWith("app_key=later\n"));
        VokPref pref;
        const QString file = pref.storeFileName();
        // Making a VokPref writes nothing by itself, so the file's later appearance can be put
        // down to the values set here.
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(pref.setValue("last_skin", "blue"));
        QVERIFY(pref.setValue("data_version", 3));
        // One pass of the event loop would already run a write queued without delay; the file must
        // still be missing after it.
        QCoreApplication::processEvents();
        QVERIFY2(!QFileInfo::exists(file), "written at once");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file), 1000);
        // The write is done off this thread; the file is made the user's
        // alone right behind it.
        QTRY_COMPARE_WITH_TIMEOUT(QFile::permissions(file) & 0x0077, QFileDevice::Permissions(), 1000);
        // Both values were set before the delayed write, so that one write has to carry both. A
        // plain QSettings reads them without going through VokPref.
        QSettings raw(file, QSettings::IniFormat);
        QCOMPARE(raw.value("Settings/last_skin").toString(), QStringLiteral("blue"));
        QCOMPARE(raw.value("Settings/data_version").toInt(), 3);
    }

    // The folder of the settings is the user's alone, as the file in it is
    // (it holds the saved sign-ins): made so, and closed where an earlier
    // version left it open to everyone.
    void storeFolderIsTheUsersAlone_data()
    {
        QTest::addColumn<bool>("leftOpen");
        QTest::newRow("made by the store") << false;
        QTest::newRow("left open before") << true;
    }
    void storeFolderIsTheUsersAlone()
    {
        QFETCH(bool, leftOpen);
        QScopedPointer<VokTest::ProgramDir> program(programWith("app_key=privatefolder\n"));
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Quillon");
        // Each row starts without the folder, so that in the first row the store has to create it.
        QVERIFY(QDir(folder).removeRecursively());
        if (leftOpen) {
            QVERIFY(QDir().mkpath(folder));
            // Sets mode 0755 explicitly, because what mkpath gives depends on the process's umask.
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                      | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                      | QFileDevice::ExeOther));
        }
        VokPref pref;
        QVERIFY(pref.setValue("plain", 42, true));
        QCOMPARE(QFileInfo(pref.storeFileName()).absolutePath(), folder);
        QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());
        // Closing the folder must not go too far: without the owner's execute bit the mask check
        // above would still pass, but the settings inside could not be reached.
        QVERIFY(QFileInfo(folder).permissions() & QFileDevice::ExeOwner);
        QFile::remove(pref.storeFileName());
    }

    // Settings an installer recorded under a former organisation name are
    // read once into the one store; later starts read the one store only.
    void formerStoreIsReadOnce()
    {
        QScopedPointer<VokTest::ProgramDir> program(programWith("app_key=orgstore\n"));
        {
            // QSettings writes out its values at the latest when it is destroyed, so this scope
            // ends before a VokPref looks for the former store.
            QSettings organisation(QSettings::IniFormat, QSettings::UserScope, "pelmo", "orgstore");
            organisation.setValue("Settings/appdatadir", VokTest::homeDir() + "/installed");
        }
        {
            VokPref pref;
            QVERIFY2(pref.storeFileName().contains("/Quillon/"), qPrintable(pref.storeFileName()));
            QCOMPARE(pref.value("appdatadir").toString(), VokTest::homeDir() + "/installed");
            // With an install record for this folder the program is not in
            // cache mode, and the recorded data directory is used.
            pref.setValue("install_path", program->path());
            QVERIFY(!Vok::isCacheMode());
            QCOMPARE(pref.dataDir(), VokTest::homeDir() + "/installed");
            // Now the two stores can disagree: the former one was given installed, the new one
            // says moved. The next object must answer moved, which shows that the former store is
            // not read over it again.
            pref.setValue("appdatadir", VokTest::homeDir() + "/moved", true);
        }
        VokPref again;
        QCOMPARE(again.value("appdatadir").toString(), VokTest::homeDir() + "/moved");
        QFile::remove(again.storeFileName());
    }

    // The user's files and the updater's downloads lie under one name; the
    // data a former organisation name kept moves there once.
    void oneFolderForDataAndDownloads()
    {
        QScopedPointer<VokTest::ProgramDir> program(
            programWith("app_key=onefolder\napp_name=One Folder\nupdate_url=http://127.0.0.1:1/u\n"));
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        // The former folder carries the display name, One Folder, while the new one is named after
        // the key, onefolder; the move has to bridge both differences.
        const QString former = data + "/pelmo/One Folder";
        QVERIFY(VokTest::writeFile(former + "/mems.rdb", "user data"));
        // A file in a subfolder shows that the whole tree moves, not just the top level.
        QVERIFY(VokTest::writeFile(former + "/books/b.rdb", "book"));
        VokPref pref;
        // An empty install path counts as no install record, so the data folder is the standard
        // one and not a recorded one.
        pref.setValue("install_path", QString());
        const QString dir = pref.dataDir();
        QCOMPARE(dir, data + "/Quillon/onefolder");
        QCOMPARE(Vok::userAppDataDir(pref.appKey()), dir);
        // QStandardPaths builds this path from the application's organisation and program names,
        // so the check shows that both were set to match the data folder.
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::CacheLocation),
                 QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/Quillon/onefolder");
        QVERIFY(QFileInfo::exists(dir + "/mems.rdb"));
        QVERIFY(QFileInfo::exists(dir + "/books/b.rdb"));
        // The data is moved, not copied: nothing may stay behind under the former name.
        QVERIFY(!QFileInfo::exists(former));
        // The display name stays the distribution's.
        QCOMPARE(pref.appName(), QStringLiteral("One Folder"));
        QDir(dir).removeRecursively();
    }

    void dataDirInCacheMode()
    {
        QScopedPointer<VokTest::ProgramDir> program(programWith("app_key=cachemode\n"));
        VokPref pref;
        // Nothing has recorded an install path under this key, which is what puts the program in
        // cache mode.
        QVERIFY(Vok::isCacheMode());
        QCOMPARE(pref.dataDir(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        // A clients.dist folder beside the program takes precedence over the standard location,
        // with a subfolder named after the key. The same VokPref changes its answer, so the folder
        // is looked for anew and not just at construction.
        QDir(program->path()).mkpath("clients.dist");
        QCOMPARE(pref.dataDir(), program->path() + "/clients.dist/cachemode");
    }

    // The data folder and the cache mode follow a change of the settings
    // behind them at once, however often they were asked before: the data
    // folder decides where the user's learning data is written. A write of
    // another copy of the program is seen at the next sync, as the store
    // itself sees it.
    void dataFolderFollowsItsSettingsAtOnce()
    {
        QScopedPointer<VokTest::ProgramDir> program(programWith("app_key=followsettings\n"));
        VokPref pref;
        // Runs on every way out, including a failed check, which returns early. It uses pref for
        // the path, so it must be declared after it.
        const auto removeStore = qScopeGuard([&pref] { QFile::remove(pref.storeFileName()); });
        const QString home = VokTest::homeDir();
        pref.setValue("install_path", program->path());
        pref.setValue("appdatadir", home + "/first");
        // Asking repeatedly gives any remembered answer time to settle, so the change that follows
        // would expose a stale one.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!Vok::isCacheMode());
            QCOMPARE(pref.dataDir(), home + "/first");
        }
        pref.setValue("appdatadir", home + "/second");
        QCOMPARE(pref.dataDir(), home + "/second");
        // Brings the file up to date with second before the other writer starts, so no pending
        // value is left to compete with third.
        pref.sync();
        {
            // Plays the part of another running copy: it writes to the same file behind pref's
            // back, at the latest when its scope ends.
            QSettings other(pref.storeFileName(), QSettings::IniFormat);
            other.setValue("Settings/appdatadir", home + "/third");
        }
        pref.sync();
        QCOMPARE(pref.dataDir(), home + "/third");
        // The install path still names the program folder, so this is not cache mode; without a
        // recorded data folder the standard location is used all the same.
        pref.remove("appdatadir");
        QCOMPARE(pref.dataDir(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        // An empty install path and a removed one must give the same answer, cache mode, while
        // naming the program folder turns it off.
        pref.setValue("install_path", QString());
        QVERIFY(Vok::isCacheMode());
        pref.setValue("install_path", program->path());
        QVERIFY(!Vok::isCacheMode());
        pref.remove("install_path");
        QVERIFY(Vok::isCacheMode());
    }

    void tempDirStaysInsideTheSystemTemp_data()
    {
        QTest::addColumn<QByteArray>("appName");
        QTest::newRow("empty") << QByteArray("");
        // The display name becomes part of a folder name, and taken literally this one would lead
        // to the parent folder.
        QTest::newRow("dot dot") << QByteArray("..");
        // Joined to /tmp as it stands, this would resolve to /x, outside the temporary folder.
        QTest::newRow("climbing") << QByteArray("a/../../x");
        QTest::newRow("ordinary") << QByteArray("Vok");
    }
    void tempDirStaysInsideTheSystemTemp()
    {
        QFETCH(QByteArray, appName);
        QScopedPointer<VokTest::ProgramDir> program(programWith("app_key=t\napp_name=" + appName + "\n"));
        VokPref pref;
        // Canonical paths have links and dot-dot steps resolved, so a path that merely begins with
        // the temp folder's name cannot pass. A missing folder gives an empty path and fails as
        // well.
        const QString temp = QDir(QDir::tempPath()).canonicalPath();
        const QString dir = QDir(pref.tempDir()).canonicalPath();
        const QString shared = QFileInfo(dir).dir().canonicalPath();
        // The depth is fixed at two levels: the parent of the returned folder must itself lie
        // directly in the system's temporary folder.
        QVERIFY2(dir.startsWith(temp + "/") && QFileInfo(shared).dir().canonicalPath() == temp, qPrintable(dir));
        QVERIFY(QFileInfo(pref.skinTempDir()).isDir());
    }

    // The spool holds the server's replies: a folder that another user made
    // first, or that is open to others, or a link, is never used; the spool
    // is then a private folder of this user's elsewhere.
    void spoolIsAFolderOfThisUserAlone_data()
    {
        QTest::addColumn<QString>("premade");
        QTest::addColumn<bool>("used");
        QTest::newRow("none yet") << "none" << true;
        QTest::newRow("this user's, private") << "private" << true;
        QTest::newRow("open to others") << "open" << false;
        QTest::newRow("a link to a private folder") << "link" << false;
        QTest::newRow("another user's") << "foreign" << false;
    }
    void spoolIsAFolderOfThisUserAlone()
    {
        QFETCH(QString, premade);
        QFETCH(bool, used);
        if (premade == QLatin1String("foreign") && ::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        QScopedPointer<VokTest::ProgramDir> program(programWith("app_key=t\napp_name=Vok\n"));
        // The name VokPref tries first, made of the display name and the user's number; the test
        // occupies it beforehand in different ways.
        const QString shared = QDir::tempPath() + QStringLiteral("/Vok-%1").arg(::getuid());
        // The order matters: remove takes away a link without touching its target, whereas
        // removeRecursively on a link would empty the folder behind it.
        QFile::remove(shared);
        QDir(shared).removeRecursively();
        QTemporaryDir elsewhere;
        // Clears the name again even when a check returns early, so a folder or link of one row
        // does not decide the next.
        auto cleanUp = qScopeGuard([&] {
            QFile::remove(shared);
            QDir(shared).removeRecursively();
        });
        // The target is private and belongs to this user, so being reached through a link is the
        // one reason left to refuse it.
        if (premade == QLatin1String("link")) {
            ::chmod(QFile::encodeName(elsewhere.path()).constData(), 0700);
            QVERIFY(QFile::link(elsewhere.path(), shared));
        } else if (premade != QLatin1String("none")) {
            // The mode is set by chmod afterwards, since mkpath's result depends on the umask:
            // 0755 for the open row, 0700 for the others.
            QVERIFY(QDir().mkpath(shared));
            ::chmod(QFile::encodeName(shared).constData(), premade == QLatin1String("open") ? 0755 : 0700);
            // The folder keeps mode 0700 but changes hands, so the owner alone has to rule it out.
            if (premade == QLatin1String("foreign"))
                QCOMPARE(::chown(QFile::encodeName(shared).constData(), 65534, 65534), 0);
        }
        VokPref pref;
        const QString dir = pref.tempDir();
        QVERIFY(!dir.isEmpty());
        // This copy's own folder inside the shared one.
        QCOMPARE(QFileInfo(dir).fileName(), QStringLiteral("run-%1").arg(QCoreApplication::applicationPid()));
        // A refused folder must be avoided altogether: the replacement may lie neither under the
        // shared name nor in the link's target.
        if (used)
            QCOMPARE(QFileInfo(dir).path(), shared);
        else
            QVERIFY2(!dir.startsWith(shared) && !dir.startsWith(elsewhere.path()), qPrintable(dir));
        // Both levels are checked, for a premade folder as well as a replacement: a private inner
        // folder is little use if others can rename or swap it from the outer one.
        for (const QString& folder : {dir, QFileInfo(dir).path()}) {
            struct stat info = {};
            // Unlike stat, lstat describes a link itself, so a link in place of a folder fails the
            // directory check below.
            QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &info), 0);
            QVERIFY(S_ISDIR(info.st_mode));
            QCOMPARE(info.st_uid, ::geteuid());
            QCOMPARE(int(info.st_mode & 0777), 0700);
        }
    }

    void removeDirKeepsLinkedFolders()
    {
        QTemporaryDir outside;
        QFile keep(outside.filePath("keep.txt"));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.close();
        QTemporaryDir doomed;
        // The link leads to a folder that holds a file, so a removal that followed it would delete
        // keep.txt.
        QVERIFY(QFile::link(outside.path(), doomed.filePath("link")));
        QDir(doomed.path()).mkpath("sub/deeper");
        // Has to go down into real subfolders, here two levels deep, but take away a link as a
        // single entry; the folder itself goes last.
        QVERIFY(VokPref::removeDir(doomed.path()));
        QVERIFY(!QFileInfo::exists(doomed.path()));
        QVERIFY(QFile::exists(outside.filePath("keep.txt")));
    }
};

VOK_TEST_MAIN_CORE(TestVokPref)
#include "tst_vokpref.moc"
