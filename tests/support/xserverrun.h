#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace VokTest {

// The offscreen platform of the tests makes every window it shows the active
// one, whatever the program asked for. What a window that shows without
// taking the keyboard does is seen on an X server only: these run one test
// function of this test program again there, in a process of its own.
namespace XServerRun {

// Whether this process runs on a real window system (the run on the X
// server), not on the offscreen platform.
inline bool onWindowSystem()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Whether an X server can be started here.
inline bool available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

// Starts an X server of its own (Xvfb picks a free display and names it),
// runs testFunction of this program on it and stops the server. True when
// the function passed; output holds what the run printed.
inline bool runTestFunction(const char* testFunction, QString* output)
{
    QProcess server;
    server.setProgram(QStandardPaths::findExecutable(QStringLiteral("Xvfb")));
    server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("1280x800x24")});
    server.start();
    QByteArray display;
    const bool named = QTest::qWaitFor(
        [&] {
            display += server.readAllStandardOutput();
            return display.contains('\n') || server.state() == QProcess::NotRunning;
        },
        30000);
    display = display.trimmed();
    if (!named || display.isEmpty()) {
        *output = QStringLiteral("Xvfb named no display: ") + QString::fromLocal8Bit(server.readAllStandardError());
        server.kill();
        server.waitForFinished(5000);
        return false;
    }
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(display));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(testFunction)});
    const bool ended = run.waitForFinished(120000);
    if (!ended)
        run.kill();
    run.waitForFinished(5000);
    *output = QString::fromLocal8Bit(run.readAll());
    server.terminate();
    if (!server.waitForFinished(5000)) {
        server.kill();
        server.waitForFinished(5000);
    }
    return ended && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
}

} // namespace XServerRun
} // namespace VokTest
