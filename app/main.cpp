#include <unistd.h>

#include <QCoreApplication>

#include "qtsingleapplication.h"
#include "voklog.h"
#include "vokstartup.h"

int main(int argc, char** argv)
{
    // Both lines and errors go to the in-program log.
    VokLog::instance()->setLevel(2);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // No Qt::AA_ShareOpenGLContexts: it makes a GL context before the first
    // window, which costs more than the window. The web engine, loaded when a
    // page first shows (VokWebEngineLoader), draws its pages without it.
    // The web engine's sandbox refuses to start for root (a container or a
    // live system): without this the web pages would stay empty.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QtSingleApplication app(QString(), argc, argv);
    VokStartup startup(&app);
    return startup.run();
}
