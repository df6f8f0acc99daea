/*
 * Checks the launcher signals of the progress object by listening on a real D-Bus daemon started
 * for this run. initTestCase() starts the daemon and opens one named connection, which serves both
 * the object under test and the listening slot. Received signals gather in m_updates, which is
 * emptied before each test, so sizes and positions in it are exact. The last test uses a
 * connection that fails to open and looks at the object's own state and the debug log.
 */
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>

#include "tovtaskbarshowproaction.h"
#include "vokdebuglog.h"
#include "voktest.h"

namespace {
const char* const BusName = "taskbarprogress-test";
} // namespace

// The download progress on the launcher entry: the signals a dock receives
// on the session bus (a private bus of the test's own).
class TestTaskbarProgress : public QObject
{
    Q_OBJECT

public slots:
    // Public, since Qt Test runs private slots as tests. A property absent from the map reads as
    // 0.0 or false.
    void onUpdate(const QString& appUri, const QVariantMap& properties)
    {
        m_updates.append({appUri, properties.value("progress").toDouble(),
                          properties.value("progress-visible").toBool()});
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { m_updates.clear(); }

    void progressReachesTheLauncherEntry();
    void completeProgressGoesAwayAfterASecondWithoutBlocking();
    void newProgressBeforeTheResetKeepsTheBar();
    void withoutABusNothingIsSent();

private:
    struct Update
    {
        QString appUri;
        double progress;
        bool visible;
    };

    // Looks up the connection opened under this name in initTestCase(); it does not open another.
    QDBusConnection bus() const { return QDBusConnection(QLatin1String(BusName)); }

    QProcess m_daemon;
    QList<Update> m_updates;
};

void TestTaskbarProgress::initTestCase()
{
    // The daemon prints its address on standard output, from where it is read below. Without
    // forking it stays a child of this process, so cleanupTestCase() can end it.
    m_daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    // Skipping here skips all the tests of the class.
    if (!m_daemon.waitForStarted(5000))
        QSKIP("dbus-daemon is not installed");
    QVERIFY(m_daemon.waitForReadyRead(5000));
    const QString address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    QDBusConnection connection = QDBusConnection::connectToBus(address, QLatin1String(BusName));
    QVERIFY2(connection.isConnected(), qPrintable(connection.lastError().message()));
    // Empty service and path match any sender, so only the interface and the signal name filter.
    QVERIFY(connection.connect(QString(), QString(), "com.canonical.Unity.LauncherEntry", "Update", this,
                               SLOT(onUpdate(QString, QVariantMap))));
}

void TestTaskbarProgress::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QLatin1String(BusName));
    m_daemon.terminate();
    m_daemon.waitForFinished(5000);
}

void TestTaskbarProgress::progressReachesTheLauncherEntry()
{
    Vok::CWinTaskbarShowProAction taskbar(QStringLiteral("vok.desktop"), 100, bus());
    QVERIFY(taskbar.InitTaskbarListInterface());
    taskbar.setProgress(37);
    // The signal travels through the daemon and arrives by the event loop, hence the waiting
    // comparison.
    QTRY_COMPARE(m_updates.size(), 1);
    QCOMPARE(m_updates.at(0).appUri, QStringLiteral("application://vok.desktop"));
    // 37 of a total of 100 is sent as the fraction 0.37.
    QCOMPARE(m_updates.at(0).progress, 0.37);
    QVERIFY(m_updates.at(0).visible);

    taskbar.reset();
    QTRY_COMPARE(m_updates.size(), 2);
    QVERIFY(!m_updates.at(1).visible);
}

void TestTaskbarProgress::completeProgressGoesAwayAfterASecondWithoutBlocking()
{
    Vok::CWinTaskbarShowProAction taskbar(QStringLiteral("vok.desktop"), 100, bus());
    QVERIFY(taskbar.InitTaskbarListInterface());
    QElapsedTimer clock;
    clock.start();
    taskbar.setProgress(100);
    // The caller goes on at once: the bar is still shown when it returns.
    QVERIFY(taskbar.isProgressShown());
    QVERIFY(clock.elapsed() < Vok::CWinTaskbarShowProAction::ResetDelayMs);
    QTRY_COMPARE(m_updates.size(), 1);
    QCOMPARE(m_updates.at(0).progress, 1.0);
    QVERIFY(m_updates.at(0).visible);

    QTRY_COMPARE_WITH_TIMEOUT(m_updates.size(), 2, 5000);
    QVERIFY(!m_updates.at(1).visible);
    // The 50 ms of slack allow for a timer that fires slightly early.
    QVERIFY(clock.elapsed() >= Vok::CWinTaskbarShowProAction::ResetDelayMs - 50);
    QVERIFY(!taskbar.isProgressShown());
}

void TestTaskbarProgress::newProgressBeforeTheResetKeepsTheBar()
{
    // A download started again right after one finished: the pending reset
    // of the old one must not take the new bar away.
    Vok::CWinTaskbarShowProAction taskbar(QStringLiteral("vok.desktop"), 100, bus());
    QVERIFY(taskbar.InitTaskbarListInterface());
    taskbar.setProgress(100);
    taskbar.setProgress(5);
    // Waits past the moment when the reset of the first progress would have fired. Two updates,
    // 1.0 and 0.05, are then right; a third would be that reset.
    QTest::qWait(Vok::CWinTaskbarShowProAction::ResetDelayMs + 300);
    QCOMPARE(m_updates.size(), 2);
    QVERIFY(m_updates.at(1).visible);
    QVERIFY(taskbar.isProgressShown());
}

void TestTaskbarProgress::withoutABusNothingIsSent()
{
    // Nothing listens at this address, so the connection comes back unconnected and the interface
    // cannot be initialised.
    const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                               QStringLiteral("no-bus"));
    {
        // The block ends the object before its connection is dropped by name.
        Vok::CWinTaskbarShowProAction taskbar(QStringLiteral("vok.desktop"), 100, none);
        QVERIFY(!taskbar.InitTaskbarListInterface());
        // The progress is still kept for the window; the timer still ends it.
        taskbar.setProgress(100);
        QVERIFY(taskbar.isProgressShown());
        QTRY_VERIFY_WITH_TIMEOUT(!taskbar.isProgressShown(), 5000);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
    QFile log(debugLogFilePath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The failed initialisation has to leave a trace in the log under its function's name.
    QVERIFY(log.readAll().contains("Vok::CWinTaskbarShowProAction::InitTaskbarListInterface"));
}

VOK_TEST_MAIN_CORE(TestTaskbarProgress)
#include "tst_taskbarprogress.moc"
