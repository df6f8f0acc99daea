// The end of a process whose teardown waits without a limit, as a library's
// does: a task of the global thread pool that never ends, which the
// application object's destructor waits for. Started with
//   <limit ms> <exit code>
// it arms the exit's watchdog with the limit and the code and returns from
// main() at once.

#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>

#include "vokexitwatchdog.h"

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const int limitMs = QByteArray(argv[1]).toInt();
    const int code = QByteArray(argv[2]).toInt();
    QCoreApplication app(argc, argv);
    // Never released: the pool's end waits for the task for ever.
    static QSemaphore never;
    QThreadPool::globalInstance()->start([] { never.acquire(); });
    VokExitWatchdog::arm(limitMs, code);
    return 0;
}
