#include <cstdio>

#include <unistd.h>

#include "qtsingleapplication.h"
#include "vokdatabase.h"
#include "vokdebuglog.h"
#include "voklog.h"
#include "vokstartup.h"

int main(int argc, char** argv)
{
    VokDatabase::configureSqlite();
    // Both lines and errors go to the in-program log.
    VokLog::instance()->setLevel(2);
    VokStartup::setApplicationAttributes();
    QtSingleApplication app(QString(), argc, argv);
    // Debug lines go to the debug log, not to the terminal.
    installDebugLineHandler();
    VokStartup startup(&app);
    const int code = startup.run();
    // A worker that did not stop in time (one that only reads, or one that
    // hangs) must not meet the teardown of the application object and the
    // libraries: shutdown() tore nothing down, wrote the settings, and a
    // page not yet written waits in the journal of the user's file.
    if (startup.workersLeftRunning()) {
        std::fflush(nullptr);
        ::_exit(code);
    }
    return code;
}
