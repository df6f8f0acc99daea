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
    return startup.run();
}
