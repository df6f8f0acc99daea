#include <csignal>

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>

#include "qtlocalpeer.h"
#include "voktest.h"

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
    void socketNameIsPerUserAndMadeOfLetters_data();
    void socketNameIsPerUserAndMadeOfLetters();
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

void TestSingleInstance::lockOfAKilledInstanceIsTakenOver()
{
    QProcess* first = startHelper({QStringLiteral("serve"), QStringLiteral("vokstale")});
    QCOMPARE(waitForLine(first, QStringLiteral("server")), QStringLiteral("server"));
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    first->waitForFinished(5000);

    // The lock and the socket file of the dead process are still there; the
    // next start takes them over instead of ending as a client.
    const QtLocalPeer peer(nullptr, QStringLiteral("vokstale"));
    QVERIFY2(QFileInfo::exists(peer.lockFileName() + "-mutex"), "the killed instance left no lock behind");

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
    const QString socketName = QtLocalPeer(nullptr, QStringLiteral("voksilent")).socketName();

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
}

VOK_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
