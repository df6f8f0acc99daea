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
    // The update window's web view shares its GL context with the widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The web engine's sandbox refuses to start for root (a container or a
    // live system): without this the update window would show no page.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QtSingleApplication app(QString(), argc, argv);
    VokStartup startup(&app);
    return startup.run();
}
