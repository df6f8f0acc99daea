// The other process of the single-instance tests.
//   serve <id>          become the running instance and print what arrives
//   send <id> [args...] start as a second instance; prints "client" when one ran
#include <cstdio>

#include <QTimer>

#include "qtsingleapplication.h"

namespace {
void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    QtSingleApplication app(QString(), argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3)
        return 2;
    const QString mode = args.at(1);
    const QString id = args.at(2);

    QObject::connect(&app, &QtSingleApplication::messageCmd, [](const QString& m) { say("cmd:" + m); });
    QObject::connect(&app, &QtSingleApplication::messageReceived, [](const QString& m) { say("recv:" + m); });
    const bool client = app.notifyRunningInstance(id);
    say(client ? QStringLiteral("client") : QStringLiteral("server"));
    if (mode == QLatin1String("send"))
        return client ? 0 : 1;
    // A running instance lives until its test ends it (or a minute passes).
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return app.exec();
}
