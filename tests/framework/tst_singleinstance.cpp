#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <QDataStream>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "qtlocalpeer.h"
#include "voktest.h"
#include "vokutils.h"

// Two processes of one user: the first holds the lock and listens, a later one
// hands over its command line and ends.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    QProcess* startHelper(const QStringList& args)
    {
        auto* process = new QProcess(this);
        process->setProgram(QStringLiteral(FW_HELPER_PATH));
        process->setArguments(args);
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start();
        return process;
    }

    // Waits until the process printed a line starting with the prefix.
    static QString waitForLine(QProcess* process, const QString& prefix, int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        QString seen;
        while (timer.elapsed() < timeoutMs) {
            if (process->canReadLine()) {
                const QString line = QString::fromUtf8(process->readLine()).trimmed();
                if (line.startsWith(prefix))
                    return line;
                continue;
            }
            process->waitForReadyRead(100);
        }
        return QString();
    }

    QString runSender(const QString& id, const QStringList& extra, int* exitCode)
    {
        QProcess* sender = startHelper(QStringList{QStringLiteral("send"), id} + extra);
        const bool finished = sender->waitForFinished(15000);
        *exitCode = finished ? sender->exitCode() : -1;
        return QString::fromUtf8(sender->readAllStandardOutput()).trimmed();
    }

    void stopServer(QProcess* server)
    {
        server->kill();
        server->waitForFinished(5000);
    }

private slots:
    void secondStartHandsOverItsCommandLine();
    void instancesOfOtherIdsRunSideBySide();
    void lockOfAKilledInstanceIsTakenOver();
    void silentClientsDoNotHoldTheInstance();
    void aStartWhileTheInstanceEndsRunsInItsPlace();
    void aMessageReadAfterTheEndBeganIsNotTaken();
    void locksOfTwoOpenFilesMeetAsReadersAndWriters_data();
    void locksOfTwoOpenFilesMeetAsReadersAndWriters();
    void socketNameIsPerUserAndMadeOfLetters_data();
    void socketNameIsPerUserAndMadeOfLetters();
    void filesOfOthersInTheSharedTempFolderChangeNothing();
    void aLockThatCannotBeOpenedIsAnErrorNotAnotherInstance();
    void privateFolderIsARealFolderOfThisUserOnly_data();
    void privateFolderIsARealFolderOfThisUserOnly();
};

void TestSingleInstance::secondStartHandsOverItsCommandLine()
{
    QProcess* server = startHelper({QStringLiteral("serve"), QStringLiteral("vokhandoff")});
    QCOMPARE(waitForLine(server, QStringLiteral("server")), QStringLiteral("server"));

    int exitCode = 0;
    const QString output = runSender(QStringLiteral("vokhandoff"),
                                     {QStringLiteral("alpha"), QStringLiteral("two words")}, &exitCode);
    QCOMPARE(output, QStringLiteral("client"));
    QCOMPARE(exitCode, 0);

    // The running one announces the message on messageCmd first, then on
    // messageReceived, with the same text.
    const QString cmd = waitForLine(server, QStringLiteral("cmd:"));
    const QString received = waitForLine(server, QStringLiteral("recv:"));
    const QString expected = "vokhandoff---" + QStringLiteral(FW_HELPER_PATH)
                             + ",send,vokhandoff,alpha,two words";
    QCOMPARE(cmd, "cmd:" + expected);
    QCOMPARE(received, "recv:" + expected);
    stopServer(server);
}

void TestSingleInstance::instancesOfOtherIdsRunSideBySide()
{
    QProcess* server = startHelper({QStringLiteral("serve"), QStringLiteral("vokfirst")});
    QCOMPARE(waitForLine(server, QStringLiteral("server")), QStringLiteral("server"));
    int exitCode = 0;
    QCOMPARE(runSender(QStringLiteral("voksecond"), {}, &exitCode), QStringLiteral("server"));
    QCOMPARE(exitCode, 1);
    stopServer(server);
}

void TestSingleInstance::aStartWhileTheInstanceEndsRunsInItsPlace()
{
    // The running instance has begun to quit and takes a while to end (its
    // workers stop, events still flow): a start meanwhile must not hand
    // itself to it, which would end both with no window, but wait for it.
    QProcess* first = startHelper({QStringLiteral("ending"), QStringLiteral("vokending"), QStringLiteral("2000")});
    const auto cleanup = qScopeGuard([&] { stopServer(first); });
    QCOMPARE(waitForLine(first, QStringLiteral("server")), QStringLiteral("server"));
    QCOMPARE(waitForLine(first, QStringLiteral("ending")), QStringLiteral("ending"));

    int exitCode = 0;
    QCOMPARE(runSender(QStringLiteral("vokending"), {QStringLiteral("late")}, &exitCode), QStringLiteral("server"));
    QVERIFY(first->waitForFinished(10000));
    const QString rest = QString::fromUtf8(first->readAllStandardOutput());
    QVERIFY2(!rest.contains(QStringLiteral("recv:")), qPrintable("the ending instance took the start: " + rest));
    QVERIFY2(rest.contains(QStringLiteral("ended")), qPrintable(rest));
}

// A start that connected as the instance was asked to end (a signal seen in
// the same pass of the event loop as the start's connection) was answered
// and handed itself over to the ending instance: it ended, and no window
// came. A message read once the instance has begun to end is not taken, so
// the start waits for the lock and runs in its place.
void TestSingleInstance::aMessageReadAfterTheEndBeganIsNotTaken()
{
    QtLocalPeer peer(nullptr, QStringLiteral("vokendbegan"));
    QVERIFY(!peer.isClient());
    QSignalSpy received(&peer, &QtLocalPeer::messageReceived);
    QLocalSocket start;
    start.connectToServer(peer.socketPath());
    QVERIFY(start.waitForConnected(5000));
    // The instance has taken the connection as the end begins.
    QTRY_VERIFY(!peer.findChildren<QLocalSocket*>().isEmpty());
    peer.stopListening();

    const QByteArray message = QByteArrayLiteral("vokendbegan---late");
    QDataStream out(&start);
    out.writeBytes(message.constData(), uint(message.size()));
    QVERIFY(start.waitForBytesWritten(5000));
    QTRY_VERIFY(start.state() == QLocalSocket::UnconnectedState || start.bytesAvailable() > 0);
    QCOMPARE(start.readAll(), QByteArray());
    QCOMPARE(received.count(), 0);
}

void TestSingleInstance::lockOfAKilledInstanceIsTakenOver()
{
    QProcess* first = startHelper({QStringLiteral("serve"), QStringLiteral("vokstale")});
    QCOMPARE(waitForLine(first, QStringLiteral("server")), QStringLiteral("server"));
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    first->waitForFinished(5000);

    // The lock file and the socket file of the dead process are still there;
    // the next start takes them over instead of ending as a client.
    const QtLocalPeer peer(nullptr, QStringLiteral("vokstale"));
    QVERIFY2(QFileInfo::exists(peer.lockFileName()), "the killed instance left no lock file behind");
    QVERIFY2(QFileInfo::exists(peer.socketPath()), "the killed instance left no socket file behind");

    QProcess* second = startHelper({QStringLiteral("serve"), QStringLiteral("vokstale")});
    QCOMPARE(waitForLine(second, QStringLiteral("server")), QStringLiteral("server"));
    int exitCode = 0;
    QCOMPARE(runSender(QStringLiteral("vokstale"), {QStringLiteral("again")}, &exitCode),
             QStringLiteral("client"));
    QVERIFY2(waitForLine(second, QStringLiteral("recv:")).endsWith(QStringLiteral(",again")),
             "the new instance did not get the message");
    stopServer(second);
}

void TestSingleInstance::silentClientsDoNotHoldTheInstance()
{
    QProcess* server = startHelper({QStringLiteral("serve"), QStringLiteral("voksilent")});
    QCOMPARE(waitForLine(server, QStringLiteral("server")), QStringLiteral("server"));
    const QString socketName = QtLocalPeer(nullptr, QStringLiteral("voksilent")).socketPath();

    // One client closes at once, another sends half a length and goes quiet.
    QLocalSocket closer;
    closer.connectToServer(socketName);
    QVERIFY(closer.waitForConnected(3000));
    closer.disconnectFromServer();
    QLocalSocket silent;
    silent.connectToServer(socketName);
    QVERIFY(silent.waitForConnected(3000));
    silent.write("\0\0", 2);
    QVERIFY(silent.waitForBytesWritten(3000));

    QElapsedTimer timer;
    timer.start();
    int exitCode = 0;
    QCOMPARE(runSender(QStringLiteral("voksilent"), {QStringLiteral("hello")}, &exitCode),
             QStringLiteral("client"));
    const QString received = waitForLine(server, QStringLiteral("recv:"), 3000);
    QVERIFY2(received.endsWith(QStringLiteral(",hello")),
             "a silent client kept the running instance from answering");
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString("answered after %1 ms").arg(timer.elapsed())));

    // The silent one is given up after its quiet spell.
    QTRY_COMPARE_WITH_TIMEOUT(silent.state(), QLocalSocket::UnconnectedState, 5000);
    stopServer(server);
}

// Two opens of one path stand for two processes: the lock belongs to the open
// file, so a second open in the same process meets it as another would.
void TestSingleInstance::locksOfTwoOpenFilesMeetAsReadersAndWriters_data()
{
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("granted");
    using L = QtLP_Private::QtLockedFile;
    QTest::newRow("readers share") << int(L::ReadLock) << int(L::ReadLock) << true;
    QTest::newRow("a writer waits for a reader") << int(L::ReadLock) << int(L::WriteLock) << false;
    QTest::newRow("a reader waits for a writer") << int(L::WriteLock) << int(L::ReadLock) << false;
    QTest::newRow("one writer at a time") << int(L::WriteLock) << int(L::WriteLock) << false;
}

void TestSingleInstance::locksOfTwoOpenFilesMeetAsReadersAndWriters()
{
    QFETCH(int, held);
    QFETCH(int, asked);
    QFETCH(bool, granted);
    using L = QtLP_Private::QtLockedFile;
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("lock"));
    L holder(name);
    L other(name);
    QVERIFY(holder.open(QIODevice::ReadWrite));
    QVERIFY(other.open(QIODevice::ReadWrite));
    QVERIFY(holder.lock(L::LockMode(held), false));

    QCOMPARE(other.lock(L::LockMode(asked), false), granted);
    QCOMPARE(other.isLocked(), granted);
    if (!granted)
        QCOMPARE(other.lockError(), QLockFile::LockFailedError);
    // Let go, the lock is free for the other at once.
    QVERIFY(holder.unlock());
    QVERIFY(other.lock(L::WriteLock, false));
}

void TestSingleInstance::socketNameIsPerUserAndMadeOfLetters_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("plain app key") << "vok" << "vok";
    QTest::newRow("only the first six letters") << "vocabulary" << "vocabu";
    QTest::newRow("digits and signs dropped") << "v-o_k 2 x" << "vokx";
}

void TestSingleInstance::socketNameIsPerUserAndMadeOfLetters()
{
    QFETCH(QString, id);
    QFETCH(QString, prefix);
    const QtLocalPeer peer(nullptr, id);
    const QByteArray bytes = id.toUtf8();
    const QString checksum = QString::number(qChecksum(bytes.constData(), uint(bytes.size())), 16);
    const QString expected = "qtsingleapp-" + prefix + "-" + checksum + "-" + QString::number(getuid(), 16);
    QCOMPARE(peer.socketName(), expected);
    QCOMPARE(peer.applicationId(), id);
    QVERIFY(peer.lockFileName().endsWith(expected + "-lockfile"));
    // Both live in the user's private folder.
    QCOMPARE(peer.socketPath(), Vok::privateRuntimeDir() + "/" + expected);
    QCOMPARE(QFileInfo(peer.lockFileName()).absolutePath(), Vok::privateRuntimeDir());
}

// Another local user can create anything in the shared temporary folder:
// what lies at the names the lock and socket had there changes nothing.
void TestSingleInstance::filesOfOthersInTheSharedTempFolderChangeNothing()
{
    const QString id = QStringLiteral("vokshared");
    const QString shared = QDir::tempPath() + "/" + QtLocalPeer(nullptr, id).socketName();
    QVERIFY(QDir().mkpath(shared + "-lockfile"));
    QVERIFY(VokTest::writeFile(shared + "-lockfile-mutex", QByteArray::number(getppid()) + "\nvok\nhost\n"));
    QVERIFY(QDir().mkpath(shared));

    QProcess* server = startHelper({QStringLiteral("serve"), id});
    QCOMPARE(waitForLine(server, QStringLiteral("server")), QStringLiteral("server"));
    int exitCode = 0;
    QCOMPARE(runSender(id, {QStringLiteral("hi")}, &exitCode), QStringLiteral("client"));
    QVERIFY(waitForLine(server, QStringLiteral("recv:")).endsWith(QStringLiteral(",hi")));
    stopServer(server);
}

// A lock file that cannot be opened is reported; the start goes on as the
// only instance instead of ending as if another one ran.
void TestSingleInstance::aLockThatCannotBeOpenedIsAnErrorNotAnotherInstance()
{
    const QString id = QStringLiteral("vokblocked");
    const QString lockName = QtLocalPeer(nullptr, id).lockFileName();
    QFile::remove(lockName);
    QVERIFY(QDir().mkpath(lockName));
    QtLocalPeer peer(nullptr, id);
    QVERIFY2(!peer.errorString().isEmpty(), "an unusable lock file went unreported");
    QVERIFY(!peer.isClient());
    QDir(lockName).removeRecursively();
}

void TestSingleInstance::privateFolderIsARealFolderOfThisUserOnly_data()
{
    QTest::addColumn<QString>("runtimeMode");
    QTest::addColumn<QString>("sharedMode");
    QTest::addColumn<QString>("homeMode");
    QTest::addColumn<QString>("expected");
    // runtimeMode: "private", "open" (0755), "link" (to a private folder),
    // "unset"; sharedMode: what lies at "<temp>/vok-<uid>" ("none",
    // "foreign" another owner's, "link"); homeMode: the fallback in the
    // user's cache folder ("none" made here, "private", "open", "link");
    // expected: "runtime", "home" or "".
    QTest::newRow("runtime folder") << "private" << "none" << "none" << "runtime";
    QTest::newRow("runtime folder open to others") << "open" << "none" << "none" << "home";
    QTest::newRow("runtime folder is a link") << "link" << "none" << "none" << "home";
    QTest::newRow("no runtime folder") << "unset" << "none" << "none" << "home";
    QTest::newRow("own fallback already there") << "unset" << "none" << "private" << "home";
    // Whatever another user put into the shared temporary folder.
    QTest::newRow("another user's folder in the temp folder") << "unset" << "foreign" << "none" << "home";
    QTest::newRow("a link in the temp folder") << "unset" << "link" << "none" << "home";
    QTest::newRow("fallback open to others") << "unset" << "none" << "open" << "";
    QTest::newRow("fallback is a link") << "unset" << "none" << "link" << "";
}

void TestSingleInstance::privateFolderIsARealFolderOfThisUserOnly()
{
    QFETCH(QString, runtimeMode);
    QFETCH(QString, sharedMode);
    QFETCH(QString, homeMode);
    QFETCH(QString, expected);
    if (sharedMode == QLatin1String("foreign") && ::geteuid() != 0)
        QSKIP("giving a folder to another user needs root");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    auto restore = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        qputenv("TMPDIR", savedTemp);
        qputenv("XDG_CACHE_HOME", savedCache);
    });
    QTemporaryDir root;
    const QString runtime = root.filePath("runtime");
    const QString target = root.filePath("target");
    const QString temp = root.filePath("tmp");
    const QString cache = root.filePath("cache");
    QVERIFY(QDir().mkpath(temp));
    QVERIFY(QDir().mkpath(target));
    QVERIFY(QDir().mkpath(cache));
    ::chmod(QFile::encodeName(target).constData(), 0700);
    if (runtimeMode == QLatin1String("link")) {
        QVERIFY(QFile::link(target, runtime));
    } else if (runtimeMode != QLatin1String("unset")) {
        QVERIFY(QDir().mkpath(runtime));
        ::chmod(QFile::encodeName(runtime).constData(), runtimeMode == QLatin1String("open") ? 0755 : 0700);
    }
    const QString shared = temp + QStringLiteral("/vok-%1").arg(::geteuid());
    if (sharedMode == QLatin1String("link")) {
        QVERIFY(QFile::link(target, shared));
    } else if (sharedMode == QLatin1String("foreign")) {
        QVERIFY(QDir().mkpath(shared));
        ::chmod(QFile::encodeName(shared).constData(), 0700);
        QCOMPARE(::chown(QFile::encodeName(shared).constData(), 65534, 65534), 0);
    }
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/vok-runtime";
    if (homeMode == QLatin1String("link")) {
        QVERIFY(QDir().mkpath(QFileInfo(home).absolutePath()));
        QVERIFY(QFile::link(target, home));
    } else if (homeMode != QLatin1String("none")) {
        QVERIFY(QDir().mkpath(home));
        ::chmod(QFile::encodeName(home).constData(), homeMode == QLatin1String("open") ? 0777 : 0700);
    }
    if (runtimeMode == QLatin1String("unset"))
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("TMPDIR", QFile::encodeName(temp));

    QString error;
    const QString folder = Vok::privateRuntimeDir(&error);
    if (expected == QLatin1String("runtime"))
        QCOMPARE(folder, runtime);
    else if (expected == QLatin1String("home"))
        QCOMPARE(folder, QDir::cleanPath(home));
    else
        QVERIFY2(folder.isEmpty() && !error.isEmpty(), qPrintable(folder));
    // Never anything in the shared temporary folder.
    QVERIFY(!folder.startsWith(temp));
    if (!folder.isEmpty()) {
        struct stat info = {};
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0700);
    }
}

VOK_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
