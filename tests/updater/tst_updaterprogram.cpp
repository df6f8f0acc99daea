/*
 * Runs the built updater as separate processes against a local update server and judges them from
 * outside: by exit state, by the requests the server received, by the downloaded files and by the
 * debug log. The server and its files are set up once for all the tests. startUpdater() records
 * each process, and cleanup() ends them and clears the request list, so every test counts requests
 * from zero.
 */
#include <memory>

#include <QProcess>

#include "standinserver.h"
#include "standinupdates.h"
#include "voktest.h"
#include "vokutils.h"

namespace {
// Version 1.0.2 is above the 1.0.1 that startUpdater() passes, so the updater has something to
// fetch. The path has to match the package file written in initTestCase().
const QByteArray Offer = R"({"number": "1", "version": "1.0.2", "importance": "2",
                             "url": "{server}/updates/vok-setup-1.0.2.sh"})";
} // namespace

// The built updater program: its start with the main program's arguments,
// and one updater per application key.
class TestUpdaterProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void tooFewArgumentsEndAtOnce_data();
    void tooFewArgumentsEndAtOnce();
    void secondStartForTheSameKeyHandsOverAndEnds();
    void differentKeysRunSideBySide();

private:
    QProcess* startUpdater(const QString& appKey, int argumentCount = 7);
    int packageRequests() const;
    // The process id keeps test runs going on at the same time from sharing a key, and the suffix
    // keeps the tests within a run apart.
    QString key(const char* suffix) const
    {
        return QStringLiteral("vokt%1%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(suffix));
    }

    // Declared before the server, so the folder outlives the server that serves from it.
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<StandinServer> m_server;
    QList<QProcess*> m_processes;
};

void TestUpdaterProgram::initTestCase()
{
    m_root = std::make_unique<QTemporaryDir>();
    // A script that would do nothing if started, padded to about 150 kB to give the download some
    // length. Its digest lies beside it as hex text in the .md5 file.
    QByteArray package("#!/bin/sh\nexit 0\n");
    package.append(QByteArray(150000, '#'));
    QVERIFY(VokTest::writeFile(m_root->path() + "/updates/offer.json", Offer));
    QVERIFY(VokTest::writeFile(m_root->path() + "/updates/vok-setup-1.0.2.sh", package));
    QVERIFY(VokTest::writeFile(m_root->path() + "/updates/vok-setup-1.0.2.sh.md5",
                               QCryptographicHash::hash(package, QCryptographicHash::Md5).toHex()));
    m_server = std::make_unique<StandinServer>(m_root->path().toStdString());
    StandinUpdateSwitches switches;
    switches.offer = true;
    m_server->updates().setSwitches(switches);
    // Port 0 lets the system choose a free one; startUpdater() asks the server which it was.
    QVERIFY(m_server->start(0));
}

void TestUpdaterProgram::cleanup()
{
    // A process that ignores terminate() for five seconds is killed. The second wait returns at
    // once if it has already ended, and otherwise lets the kill take effect before the object is
    // deleted.
    for (QProcess* process : qAsConst(m_processes)) {
        process->terminate();
        if (!process->waitForFinished(5000))
            process->kill();
        process->waitForFinished(5000);
        delete process;
    }
    m_processes.clear();
    m_server->updates().clearRequests();
}

QProcess* TestUpdaterProgram::startUpdater(const QString& appKey, int argumentCount)
{
    const QString service = QStringLiteral("http://127.0.0.1:%1/ols/update").arg(m_server->port());
    // Seven arguments make a full start. The count cuts from the end, so 6 drops only the empty
    // last one and 0 passes none.
    const QStringList arguments{QString(), "zh", appKey, "1.0.1", "Vok", service, QString()};
    auto* process = new QProcess;
    // Merged, so that readAll() also sees what the program writes to standard error.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(QStringLiteral(UPDATE_PROGRAM), arguments.mid(0, argumentCount));
    m_processes << process;
    return process;
}

int TestUpdaterProgram::packageRequests() const
{
    int count = 0;
    for (const std::string& request : m_server->updates().requests()) {
        // Counts the package alone: the request for its digest ends in .md5 and the check for an
        // offer has another path.
        if (QString::fromStdString(request).endsWith(QLatin1String(".sh")))
            ++count;
    }
    return count;
}

void TestUpdaterProgram::tooFewArgumentsEndAtOnce_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("none") << 0;
    QTest::newRow("six") << 6;
}

void TestUpdaterProgram::tooFewArgumentsEndAtOnce()
{
    QFETCH(int, count);
    QProcess* process = startUpdater(key("few"), count);
    QVERIFY(process->waitForFinished(10000));
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    // Nothing was asked: no check, no download.
    QVERIFY(!process->readAll().contains("orviupdate-argv"));
    QCOMPARE(packageRequests(), 0);
}

void TestUpdaterProgram::secondStartForTheSameKeyHandsOverAndEnds()
{
    const QString appKey = key("same");
    QProcess* first = startUpdater(appKey);
    // Once the package is asked for, the first updater is surely up, so the second start meets a
    // running one.
    QTRY_COMPARE_WITH_TIMEOUT(packageRequests(), 1, 20000);
    QCOMPARE(first->state(), QProcess::Running);

    QProcess* second = startUpdater(appKey);
    QVERIFY(second->waitForFinished(15000));
    QCOMPARE(second->exitCode(), 0);
    // The running updater heard of the second start (and came to the front),
    // as its debug log says; the second one asked nothing.
    const auto debugLog = [] {
        // A log that cannot be opened reads as empty, so the polling below goes on until it
        // appears.
        QFile log(Vok::privateRuntimeDir() + "/update.1.log");
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    };
    QTRY_VERIFY_WITH_TIMEOUT(debugLog().contains(qPrintable(appKey + "_update---")), 10000);
    QVERIFY(!first->readAll().contains(qPrintable(appKey + "_update---")));
    // Leaves time for a second download to show, if one had been started.
    QTest::qWait(500);
    QCOMPARE(packageRequests(), 1);
    QCOMPARE(first->state(), QProcess::Running);
}

void TestUpdaterProgram::differentKeysRunSideBySide()
{
    QProcess* first = startUpdater(key("one"));
    QProcess* second = startUpdater(key("two"));
    // One package request for each key: neither process handed over to the other.
    QTRY_COMPARE_WITH_TIMEOUT(packageRequests(), 2, 20000);
    // Each downloaded into a folder of its own key and waits for its user.
    const QString base = VokTest::homeDir() + "/data/Quillon/";
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(base + key("one") + "/vok-setup-1.0.2.sh"), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(base + key("two") + "/vok-setup-1.0.2.sh"), 20000);
    // A process that ended by itself after its download would be gone by now.
    QTest::qWait(300);
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(second->state(), QProcess::Running);
}

VOK_TEST_MAIN_CORE(TestUpdaterProgram)
#include "tst_updaterprogram.moc"
