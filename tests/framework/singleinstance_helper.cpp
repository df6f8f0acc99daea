// The other process of the single-instance tests, and of the update tests.
//   serve <id>          become the running instance and print what arrives
//   send <id> [args...] start as a second instance; prints "client" when one ran
//   ending <id> <ms>    become the running instance, quit at once and take
//                       <ms> to end with events flowing, as the program's
//                       exit does while its workers stop
//   store <file> <key> <value> [<key> <value>...]
//                       write settings into a program's store file, as the
//                       updater does from its own process
#include <cstdio>

#include <QDeadlineTimer>
#include <QSettings>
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
    if (mode == QLatin1String("store")) {
        QSettings store(id, QSettings::IniFormat);
        for (int i = 3; i + 1 < args.size(); i += 2)
            store.setValue(QStringLiteral("Settings/") + args.at(i), args.at(i + 1));
        store.sync();
        return store.status() == QSettings::NoError ? 0 : 1;
    }

    QObject::connect(&app, &QtSingleApplication::messageCmd, [](const QString& m) { say("cmd:" + m); });
    QObject::connect(&app, &QtSingleApplication::messageReceived, [](const QString& m) { say("recv:" + m); });
    const bool client = app.notifyRunningInstance(id);
    say(client ? QStringLiteral("client") : QStringLiteral("server"));
    if (mode == QLatin1String("send"))
        return client ? 0 : 1;
    if (mode == QLatin1String("ending") && args.size() > 3) {
        QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { say(QStringLiteral("ending")); });
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        const int code = app.exec();
        QDeadlineTimer linger(args.at(3).toInt());
        while (!linger.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        say(QStringLiteral("ended"));
        return code;
    }
    // A running instance lives until its test ends it (or a minute passes).
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return app.exec();
}
