// The program's exit on a busy machine while it reads a large user's file
// whole in the background, and a start right after it.
//
// The program runs pinned to two cores (taskset), a CPU hog pinned on each,
// with a signed-in user's file of many learned items (VOKBENCH_USER_ITEMS,
// 100,000 by default). Rounds, each in a fresh process pair:
//  - exit: SIGTERM while the background check reads the user's file (its
//    thread seen runnable), timed to the process's end; floor: the same exit
//    with an empty user file, whose check had ended;
//  - a start right after the SIGTERM, on the same cores, timed to its first
//    paint; it must show its window, not hand itself to the ending one;
//    floor: the same start with nothing ending.
// Then the whole check of the file beside the hogs, from its thread's start
// to its wait for more work, beside its floor: SQLite's quick check of the
// same file by the plain C API, in a process of the same weakest share
// (nice 19) on the same core beside the same hog.
// It needs a display:
//   cmake --build <build> --target vokbench_exit
//   xvfb-run -a -s "-screen 0 1280x800x24" <build>/bin/vokbench_exit [rounds] [program]
#include <csignal>
#include <cstdio>
#include <cstring>

#include <sqlite3.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QVector>

#include <algorithm>
#include <memory>

#include "benchhome.h"

namespace {

const char MarkLine[] = "first-paint";
const char CheckerThread[] = "VokFileChecker";
// The exit the program promises on any machine.
constexpr qint64 ExitGoalMs = 2000;
constexpr qint64 CheckGoalMs = 120000;

double medianMs(QVector<qint64> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

qint64 longest(const QVector<qint64>& values)
{
    return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
}

// Spins until its time is up: the hog beside the program.
int runHog(int seconds)
{
    QElapsedTimer timer;
    timer.start();
    volatile quint64 spin = 0;
    while (timer.elapsed() < seconds * 1000LL) {
        for (int i = 0; i < 1000000; ++i)
            spin = spin + 1;
    }
    return 0;
}

// The floor of the check: the same read by the plain C API, at the weakest
// share of the normal scheduler. Prints the milliseconds it took.
int runQuickCheck(const char* file)
{
    ::setpriority(PRIO_PROCESS, 0, 19);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 1;
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
    QByteArray result;
    while (sqlite3_step(statement) == SQLITE_ROW)
        result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    printf("%lld %s\n", timer.elapsed(), result.constData());
    return result == "ok" ? 0 : 1;
}

// One hog per core, for the life of the object.
class Hogs
{
public:
    Hogs(const QString& self, const QStringList& cores)
    {
        for (const QString& core : cores) {
            auto hog = std::make_unique<QProcess>();
            hog->start(QStringLiteral("taskset"), {QStringLiteral("-c"), core, self, QStringLiteral("--hog"),
                                                   QStringLiteral("1800")});
            hog->waitForStarted();
            m_hogs.push_back(std::move(hog));
        }
    }
    ~Hogs()
    {
        for (auto& hog : m_hogs) {
            hog->kill();
            hog->waitForFinished(5000);
        }
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_hogs;
};

// The state letter of the process's thread of that name ('R' runnable,
// 'S' waiting); 0 when it has none.
char threadState(qint64 pid, const char* name)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + "/" + tid + "/comm");
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        QFile stat(tasks + "/" + tid + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        return close > 0 && close + 2 < line.size() ? line.at(close + 2) : 0;
    }
    return 0;
}

// Waits until the thread's state is one of states; false after limitMs.
bool waitForThread(qint64 pid, const char* states, qint64 limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < limitMs) {
        const char state = threadState(pid, CheckerThread);
        if (state && std::strchr(states, state))
            return true;
        QThread::msleep(20);
    }
    return false;
}

struct Pinned
{
    QString program;
    QString cores;
    QProcessEnvironment environment;

    void start(QProcess& process, bool mark) const
    {
        QProcessEnvironment env = environment;
        if (mark)
            env.insert(QStringLiteral("VOK_FIRST_PAINT_MARK"), QStringLiteral("1"));
        else
            env.remove(QStringLiteral("VOK_FIRST_PAINT_MARK"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral("taskset"), {QStringLiteral("-c"), cores, program});
    }
};

// Milliseconds from the process's start to its mark; -1 without one.
qint64 waitForMark(QProcess& process, const QElapsedTimer& since, qint64 limitMs)
{
    QByteArray out;
    while (since.elapsed() < limitMs) {
        if (!process.waitForReadyRead(50) && process.state() == QProcess::NotRunning)
            break;
        out += process.readAllStandardOutput();
        if (out.contains(MarkLine))
            return since.elapsed();
    }
    return -1;
}

void end(QProcess& process)
{
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

struct Round
{
    qint64 exitMs = -1;
    qint64 startMs = -1;
    bool checking = false;
};

// One exit and the start right after it. busy: the user's file is still
// being read when the stop comes (otherwise its check has ended).
Round exitRound(const Pinned& pinned, bool busy)
{
    Round round;
    QProcess first;
    pinned.start(first, false);
    if (!first.waitForStarted() || !waitForThread(first.processId(), busy ? "R" : "S", 120000)) {
        fprintf(stderr, "the background check did not %s\n", busy ? "start" : "end");
        first.kill();
        first.waitForFinished(5000);
        return round;
    }
    // Well inside the read, not at its first page.
    QThread::msleep(busy ? 500 : 0);
    round.checking = threadState(first.processId(), CheckerThread) == 'R';
    QElapsedTimer stopped;
    stopped.start();
    ::kill(pid_t(first.processId()), SIGTERM);
    QProcess second;
    QElapsedTimer started;
    started.start();
    pinned.start(second, true);
    if (first.waitForFinished(120000))
        round.exitMs = stopped.elapsed();
    round.startMs = waitForMark(second, started, 120000);
    end(first);
    end(second);
    return round;
}

// The whole check of the files the program opens, from its thread's start
// to its wait for more.
qint64 checkRound(const Pinned& pinned)
{
    QProcess process;
    pinned.start(process, false);
    qint64 elapsed = -1;
    if (process.waitForStarted() && waitForThread(process.processId(), "RS", 120000)) {
        QElapsedTimer timer;
        timer.start();
        if (waitForThread(process.processId(), "S", 300000))
            elapsed = timer.elapsed();
    }
    ::kill(pid_t(process.processId()), SIGTERM);
    end(process);
    return elapsed;
}

qint64 quickCheckFloor(const QString& self, const QString& core, const QString& file)
{
    QProcess floor;
    floor.start(QStringLiteral("taskset"), {QStringLiteral("-c"), core, self, QStringLiteral("--quick-check"), file});
    if (!floor.waitForFinished(600000) || floor.exitCode() != 0)
        return -1;
    return QString::fromLatin1(floor.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0).toLongLong();
}

struct Series
{
    QVector<qint64> exits;
    QVector<qint64> starts;
    int checking = 0;
    int failed = 0;

    void add(const Round& round)
    {
        if (round.exitMs < 0 || round.startMs < 0) {
            ++failed;
            return;
        }
        exits << round.exitMs;
        starts << round.startMs;
        checking += round.checking ? 1 : 0;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && qstrcmp(argv[1], "--hog") == 0)
        return runHog(QByteArray(argv[2]).toInt());
    if (argc > 2 && qstrcmp(argv[1], "--quick-check") == 0)
        return runQuickCheck(argv[2]);

    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        fprintf(stderr, "vokbench_exit needs a display: run it under xvfb-run.\n");
        return 2;
    }
    const int rounds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 5;
    const QString self = QCoreApplication::applicationFilePath();
    const QString program =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QCoreApplication::applicationDirPath() + QStringLiteral("/vok");
    const int items = qEnvironmentVariableIsSet("VOKBENCH_USER_ITEMS")
                          ? qEnvironmentVariableIntValue("VOKBENCH_USER_ITEMS")
                          : 100000;
    const QStringList cores = QThread::idealThreadCount() > 1 ? QStringList{"0", "1"} : QStringList{"0"};

    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    base.insert(QStringLiteral("VOK_NO_SECRET_SERVICE"), QStringLiteral("1"));
    QTemporaryDir emptyHome;
    QTemporaryDir largeHome;
    const QString programDir = QFileInfo(program).absolutePath();
    const Pinned empty{program, cores.join(','), BenchHome::freshHome(base, emptyHome.path(), false)};
    const Pinned large{program, cores.join(','), BenchHome::freshHome(base, largeHome.path(), false)};
    if (!BenchHome::makeSignedInHome(empty.environment, emptyHome.path(), programDir, 0)
        || !BenchHome::makeSignedInHome(large.environment, largeHome.path(), programDir, items)) {
        fprintf(stderr, "the signed-in homes could not be made\n");
        return 1;
    }
    const QString userFile = BenchHome::userFileOf(BenchHome::dataDirOf(largeHome.path()));
    printf("A user file of %d learned items (%.0f MB); the program on cores %s, a CPU hog on each\n", items,
           QFileInfo(userFile).size() / 1048576.0, qPrintable(cores.join(',')));

    const Hogs hogs(self, cores);
    Series quiet;
    Series busy;
    for (int round = 0; round < rounds; ++round) {
        quiet.add(exitRound(empty, false));
        busy.add(exitRound(large, true));
    }
    printf("Exit after SIGTERM, and a start right after it, median of %d rounds\n", rounds);
    printf("  exit with its check ended (floor):        %8.0f ms\n", medianMs(quiet.exits));
    printf("  exit during the check of the user file:   %8.0f ms, longest %lld ms (goal: within %lld ms): %s\n",
           medianMs(busy.exits), longest(busy.exits), ExitGoalMs,
           !busy.exits.isEmpty() && longest(busy.exits) <= ExitGoalMs && !busy.failed ? "yes" : "NO");
    printf("  the check was under way at the stop in %d of %d rounds\n", busy.checking, rounds);
    printf("  ratio: %.2f x the floor\n", medianMs(quiet.exits) > 0 ? medianMs(busy.exits) / medianMs(quiet.exits) : 0);
    printf("  start right after an exit with its check ended (floor): %8.0f ms to its first paint\n",
           medianMs(quiet.starts));
    printf("  start right after an exit during the check:             %8.0f ms to its first paint, longest %lld ms\n",
           medianMs(busy.starts), longest(busy.starts));
    printf("  starts that showed their window: %d of %d (goal: all)\n", rounds - busy.failed, rounds);
    printf("  ratio: %.2f x the floor\n",
           medianMs(quiet.starts) > 0 ? medianMs(busy.starts) / medianMs(quiet.starts) : 0);

    const qint64 floorMs = quickCheckFloor(self, cores.first(), userFile);
    const qint64 checkMs = checkRound(large);
    printf("Whole check of the user file beside the hogs\n");
    printf("  plain quick check at the weakest share (floor): %8.1f s\n", floorMs / 1000.0);
    printf("  the program's check of its open files:           %8.1f s (goal: within %lld s): %s\n",
           checkMs / 1000.0, CheckGoalMs / 1000, checkMs >= 0 && checkMs <= CheckGoalMs ? "yes" : "NO");
    printf("  ratio: %.2f x the floor\n", floorMs > 0 && checkMs > 0 ? double(checkMs) / floorMs : 0);
    return quiet.failed || busy.failed || floorMs < 0 || checkMs < 0 ? 1 : 0;
}
