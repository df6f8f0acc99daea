#include <QProcess>
#include <QtTest>

#include "voktest.h"

// After the program's own shutdown, the teardown of the libraries still
// waits on threads and connections without a limit of its own (the global
// thread pool's tasks, the host name look-ups, a bus connection's answer):
// an exit once took a minute there after its shutdown had ended. The exit's
// watchdog ends the process with its exit code all the same.
class TestExitWatchdog : public QObject
{
    Q_OBJECT

private slots:
    void aTeardownThatWaitsForEverEndsWithTheExitCode();
};

void TestExitWatchdog::aTeardownThatWaitsForEverEndsWithTheExitCode()
{
    QProcess child;
    child.start(QStringLiteral(VOK_EXIT_CHILD), {QStringLiteral("200"), QStringLiteral("7")});
    QVERIFY(child.waitForStarted());
    // A bound for a child that hangs, far above the watchdog's limit.
    const bool ended = child.waitForFinished(60000);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    QVERIFY2(ended, "the process's teardown held its end");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 7);
}

VOK_TEST_MAIN_CORE(TestExitWatchdog)
#include "tst_exitwatchdog.moc"
