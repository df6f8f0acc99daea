// The program's exit on a busy machine while a worker is at its work, and a
// start right after it.
//
// The program runs pinned to two cores (taskset), a CPU hog pinned on each.
// Rounds, each in a fresh process pair:
//  - exit: SIGTERM while the worker is at its work (its thread seen
//    runnable), timed to the process's end; floor: the same exit with an
//    empty user file, whose background check had ended;
//  - a start right after the SIGTERM, on the same cores, timed to its first
//    paint; it must show its window, not hand itself to the ending one;
//    floor: the same start with nothing ending.
// The work: the background check of a signed-in user's file of many learned
// items (VOKBENCH_USER_ITEMS, 100,000 by default); the pack indexer's copy of
// a pack of VOKBENCH_PACK_ITEMS items (1,000,000 by default) that lacks an
// index; the book apps' count of a book of as many items whose item count is
// not stored, for an account signed in on its local data; the mems writer's
// write of a page of VOKBENCH_PAGE_ITEMS kept answers (200 by default, ten
// pages of the usual size) that a run before left unwritten; a sync of the stand-in server's demo account
// whose learning data the server holds back.
// Then the whole check of the user file beside the hogs, from its thread's
// start to its wait for more work, beside its floor: SQLite's quick check of
// the same file by the plain C API, in a process of the same weakest share
// (nice 19) on the same core beside the same hog.
//
// Run it also as a user who cannot raise a thread's share again, as an
// ordinary user cannot: setpriv --inh-caps=-sys_nice --bounding-set=-sys_nice.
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
#include <functional>
#include <memory>

#include "benchhome.h"
#include "exithomes.h"
#include "vokexitlimits.h"

namespace {

const char MarkLine[] = "first-paint";
// The workers' threads, as the system names them (at most 15 characters).
const char CheckerThread[] = "VokFileChecker";
const char IndexerThread[] = "VokPackIndexer";
const char CountThread[] = "VokAppMemStat";
const char WriterThread[] = "mems writer";
const char SyncThread[] = "VokDataSyncCont";
// The exit the program promises on any machine.
constexpr qint64 ExitGoalMs = VokExit::GoalMs;
constexpr qint64 CheckGoalMs = 120000;
// The book of the large pack, and the packs: numbers no shipped pack has.
const char BenchBook[] = "5c0000000000000000cccc01";
constexpr int CountPack = 900;
constexpr int IndexedPack = 901;
// The stand-in server's demo account.
const char DemoUid[] = "5ded00000000000000000001";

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

int environmentNumber(const char* name, int fallback)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariableIntValue(name) : fallback;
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
            hog->start(QStringLiteral("taskset"),
                       {QStringLiteral("-c"), core, self, QStringLiteral("--hog"), QStringLiteral("3600")});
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

// Waits until the named thread's state is one of states and ready() holds;
// false after limitMs or when the process ended.
bool waitForThread(const QProcess& process, const char* name, const char* states, qint64 limitMs,
                   const std::function<bool()>& ready = {})
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < limitMs && process.state() != QProcess::NotRunning) {
        const char state = threadState(process.processId(), name);
        if (state && std::strchr(states, state) && (!ready || ready()))
            return true;
        QThread::msleep(5);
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

// A worker's work in a start of the program: what shows that it is under
// way when the stop comes, and what its exit must leave behind.
struct Work
{
    QString title;
    Pinned pinned;
    const char* thread = nullptr;
    // The thread's states that show the work under way ("R": runnable).
    const char* states = "R";
    // Besides the thread's state; none: the state alone.
    std::function<bool()> ready;
    // How long after it was seen under way the stop comes.
    int settleMs = 500;
    // Before each round (a fresh kept page); none: nothing.
    std::function<bool()> prepare;
    // A file of the work that must be gone after the exit; empty: none.
    QString leftover;
};

struct Round
{
    qint64 exitMs = -1;
    qint64 startMs = -1;
    bool underWay = false;
    bool leftoverGone = true;
};

// Whether file, or any log beside it, is still on the disk.
bool anyOf(const QString& file)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        if (QFileInfo::exists(file + QLatin1String(suffix)))
            return true;
    }
    return false;
}

// One exit during the work and the start right after it.
Round workRound(const Work& work)
{
    Round round;
    if (work.prepare && !work.prepare()) {
        fprintf(stderr, "%s: the home could not be prepared\n", qPrintable(work.title));
        return round;
    }
    QProcess first;
    work.pinned.start(first, false);
    if (!first.waitForStarted() || !waitForThread(first, work.thread, work.states, 300000, work.ready)) {
        fprintf(stderr, "%s: the work was not seen under way\n", qPrintable(work.title));
        first.kill();
        first.waitForFinished(5000);
        return round;
    }
    QThread::msleep(work.settleMs);
    const char state = threadState(first.processId(), work.thread);
    round.underWay = state && std::strchr(work.states, state) && (!work.ready || work.ready());
    QElapsedTimer stopped;
    stopped.start();
    ::kill(pid_t(first.processId()), SIGTERM);
    QProcess second;
    QElapsedTimer started;
    started.start();
    work.pinned.start(second, true);
    if (first.waitForFinished(120000))
        round.exitMs = stopped.elapsed();
    if (!work.leftover.isEmpty())
        round.leftoverGone = !anyOf(work.leftover);
    round.startMs = waitForMark(second, started, 120000);
    end(first);
    end(second);
    return round;
}

// One exit and the start right after it. busy: the user's file is still
// being read when the stop comes (otherwise its check has ended).
Round checkExitRound(const Pinned& pinned, bool busy)
{
    Work check;
    check.title = QStringLiteral("the check of the user file");
    check.pinned = pinned;
    check.thread = CheckerThread;
    check.states = busy ? "R" : "S";
    // Well inside the read, not at its first page.
    check.settleMs = busy ? 500 : 0;
    return workRound(check);
}

// The whole check of the files the program opens, from its thread's start
// to its wait for more.
qint64 checkRound(const Pinned& pinned)
{
    QProcess process;
    pinned.start(process, false);
    qint64 elapsed = -1;
    if (process.waitForStarted() && waitForThread(process, CheckerThread, "RS", 120000)) {
        QElapsedTimer timer;
        timer.start();
        if (waitForThread(process, CheckerThread, "S", 300000))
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
    // Of the starts that showed their window.
    QVector<qint64> starts;
    int rounds = 0;
    int underWay = 0;
    int leftoversGone = 0;
    // Rounds whose work was not seen, or whose exit did not end.
    int failed = 0;

    void add(const Round& round)
    {
        ++rounds;
        leftoversGone += round.leftoverGone ? 1 : 0;
        underWay += round.underWay ? 1 : 0;
        if (round.exitMs < 0) {
            ++failed;
            return;
        }
        exits << round.exitMs;
        if (round.startMs >= 0)
            starts << round.startMs;
    }
    int windows() const { return starts.size(); }
    bool exitsMet() const { return !exits.isEmpty() && !failed && longest(exits) <= ExitGoalMs; }
    bool metGoals() const { return exitsMet() && windows() == rounds; }
};

// The stand-in server as its own process, on a free port; its learning-data
// answer held back far longer than any round, so that a sync is under way
// whenever the stop comes.
class Server
{
public:
    Server(const QString& binDir, const QString& dataDir)
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(binDir + QStringLiteral("/vokserver"),
                        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--root"),
                         binDir + QStringLiteral("/standin"), QStringLiteral("--data"), dataDir,
                         QStringLiteral("--switch"), QStringLiteral("/sync3/dynamicData=stall:600000"),
                         QStringLiteral("--announce-faults")});
        QByteArray out;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000 && !out.contains('\n') && m_process.waitForReadyRead(1000))
            out += m_process.readAllStandardOutput();
        // "vokserver: serving <root> on http://127.0.0.1:<port>/"
        const int at = out.indexOf("http://");
        if (at >= 0)
            m_url = QString::fromLatin1(out.mid(at).trimmed());
    }
    ~Server()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    QString url() const { return m_url; }
    // How many held-back answers the server has begun so far.
    int held()
    {
        m_process.waitForReadyRead(0);
        m_held += m_process.readAllStandardOutput().count("fault: ");
        return m_held;
    }

private:
    QProcess m_process;
    QString m_url;
    int m_held = 0;
};

// The homes of the workers' rows and what they share: the large pack made
// once, the program folder whose edition counts the book apps' progress.
struct Homes
{
    QString binDir;
    QString cores;
    QProcessEnvironment base;
    QTemporaryDir root;

    QString path(const QString& name) const { return root.filePath(name); }
    Pinned pinned(const QString& program, const QProcessEnvironment& environment) const
    {
        return Pinned{program, cores, environment};
    }
};

bool makeLargePack(const Homes& homes, int items)
{
    QElapsedTimer timer;
    timer.start();
    const bool made = ExitHomes::makePack(homes.binDir, homes.path("pack.rdb"), QLatin1String(BenchBook), items);
    if (made)
        printf("A pack of %d items (%.0f MB), made in %.0f s\n", items,
               QFileInfo(homes.path("pack.rdb")).size() / 1048576.0, timer.elapsed() / 1000.0);
    return made;
}

// An installed pack the indexer copies at the start: it lacks an index.
bool indexerWork(const Homes& homes, Work& work)
{
    const QProcessEnvironment env = BenchHome::freshHome(homes.base, homes.path("indexer"), false);
    const QString packs = ExitHomes::packsDirOf(BenchHome::dataDirOf(homes.path("indexer")));
    const QString pack = packs + QStringLiteral("/pack_%1.rdb").arg(IndexedPack);
    if (!BenchHome::makeSignedInHome(env, homes.path("indexer"), homes.binDir, 0) || !QDir().mkpath(packs)
        || !QFile::copy(homes.path("pack.rdb"), pack) || !ExitHomes::dropAnIndex(pack))
        return false;
    work.title = QStringLiteral("the indexer's copy of the pack");
    work.pinned = homes.pinned(homes.binDir + QStringLiteral("/vok"), env);
    work.thread = IndexerThread;
    work.leftover = pack + QStringLiteral(".indexing");
    // Some way into the copy.
    const QString copy = work.leftover;
    work.ready = [copy] { return QFileInfo(copy).size() > 0; };
    return true;
}

// The book of the large pack is the first book set of the book apps, its
// item count not stored; the account signs in on its local data.
bool countWork(const Homes& homes, Work& work)
{
    const QString program = homes.path("program");
    const QString home = homes.path("count");
    const QProcessEnvironment env = BenchHome::freshHome(homes.base, home, false);
    const QString dataDir = BenchHome::dataDirOf(home);
    const QString packs = ExitHomes::packsDirOf(dataDir);
    if (!ExitHomes::makeProgramFolder(homes.binDir, program)
        || !ExitHomes::setEditionValue(program, QStringLiteral("app_learn_info"), QStringLiteral("true"))
        || !BenchHome::makeSignedInHome(env, home, program, environmentNumber("VOKBENCH_USER_ITEMS", 100000))
        || !QDir().mkpath(packs)
        || !QFile::copy(homes.path("pack.rdb"), packs + QStringLiteral("/pack_%1.rdb").arg(CountPack))
        || !ExitHomes::addBookApp(env, program, dataDir, QLatin1String(BenchBook), CountPack)
        || !ExitHomes::signInAutomatically(env, QLatin1String(BenchHome::SignedInUid),
                                           QStringLiteral("bench@example.org"), QStringLiteral("bench"),
                                           QStringLiteral("http://127.0.0.1:1/")))
        return false;
    work.title = QStringLiteral("the book apps' count of the book");
    work.pinned = homes.pinned(program + QStringLiteral("/vok"), env);
    work.thread = CountThread;
    return true;
}

// A page of kept answers a run before left unwritten: the start writes it.
// Each round gets the page anew.
bool pageWork(const Homes& homes, Work& work, int items)
{
    const QString home = homes.path("page");
    const QProcessEnvironment env = BenchHome::freshHome(homes.base, home, false);
    const QString userFile = BenchHome::userFileOf(BenchHome::dataDirOf(home));
    const QString kept = homes.path("page-user.rdb");
    if (!BenchHome::makeSignedInHome(env, home, homes.binDir, environmentNumber("VOKBENCH_USER_ITEMS", 100000))
        || !ExitHomes::addKeptPage(userFile, QLatin1String(BenchHome::SignedInUid), QLatin1String(BenchBook), items)
        || !QFile::copy(userFile, kept))
        return false;
    work.title = QStringLiteral("a page save");
    work.pinned = homes.pinned(homes.binDir + QStringLiteral("/vok"), env);
    work.thread = WriterThread;
    // The writer's thread waits for work between pages; the page is being
    // written while its kept answers are still in the journal (they leave
    // it with the page's commit). The stop comes as soon as that is seen.
    work.states = "RSD";
    work.ready = [userFile] { return ExitHomes::keptAnswers(userFile) > 0; };
    work.settleMs = 0;
    work.prepare = [userFile, kept] {
        for (const char* log : {"-wal", "-shm"})
            QFile::remove(userFile + QLatin1String(log));
        QFile::remove(userFile);
        return QFile::copy(kept, userFile)
               && QFile::setPermissions(userFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    };
    return true;
}

// The demo account signs in by itself and syncs; the server holds its
// learning data back.
bool syncWork(const Homes& homes, Server& server, Work& work)
{
    const QProcessEnvironment env = BenchHome::freshHome(homes.base, homes.path("sync"), false);
    if (server.url().isEmpty()
        || !ExitHomes::signInAutomatically(env, QLatin1String(DemoUid), QStringLiteral("demo@example.com"),
                                           QStringLiteral("demo1234"), server.url()))
        return false;
    work.title = QStringLiteral("a sync");
    work.pinned = homes.pinned(homes.binDir + QStringLiteral("/vok"), env);
    work.thread = SyncThread;
    // The sync's thread waits for the learning data's answer, which the
    // server has begun to hold back.
    work.states = "RS";
    auto before = std::make_shared<int>(0);
    work.prepare = [&server, before] {
        *before = server.held();
        return true;
    };
    work.ready = [&server, before] { return server.held() > *before; };
    return true;
}

void printWork(const Series& series, const Series& floor, const QString& title, int rounds, bool leftover)
{
    printf("Exit during %s, beside a CPU hog per core, median of %d rounds\n", qPrintable(title), rounds);
    printf("  exit: %8.0f ms, longest %lld ms (goal: within %lld ms): %s\n", medianMs(series.exits),
           longest(series.exits), ExitGoalMs, series.exitsMet() ? "yes" : "NO");
    printf("  ratio: %.2f x the floor (the exit with its check ended)\n",
           medianMs(floor.exits) > 0 ? medianMs(series.exits) / medianMs(floor.exits) : 0);
    printf("  the work was under way at the stop in %d of %d rounds\n", series.underWay, rounds);
    if (leftover)
        printf("  its partial copy was gone after the exit in %d of %d rounds (goal: all)\n", series.leftoversGone,
               rounds);
    printf("  a second start right after it showed its window in %d of %d rounds (goal: all), %.0f ms to its first "
           "paint\n",
           series.windows(), rounds, medianMs(series.starts));
}

// The workers' rows; false when one could not be run or missed a goal.
bool runWorkRows(Homes& homes, const Series& floor, int rounds)
{
    const int packItems = environmentNumber("VOKBENCH_PACK_ITEMS", 1000000);
    const int pageItems = environmentNumber("VOKBENCH_PAGE_ITEMS", 200);
    if (!makeLargePack(homes, packItems))
        return false;
    QTemporaryDir serverData;
    Server server(homes.binDir, serverData.path());
    Work indexer;
    Work count;
    Work page;
    Work sync;
    if (!indexerWork(homes, indexer) || !countWork(homes, count) || !pageWork(homes, page, pageItems)
        || !syncWork(homes, server, sync)) {
        fprintf(stderr, "the homes of the workers' rows could not be made\n");
        return false;
    }
    indexer.title += QStringLiteral(" of %1 items").arg(packItems);
    count.title += QStringLiteral(" of %1 items").arg(packItems);
    page.title += QStringLiteral(" of %1 kept answers").arg(pageItems);
    bool ok = true;
    for (const Work* work : {&indexer, &count, &page, &sync}) {
        Series series;
        for (int round = 0; round < rounds; ++round)
            series.add(workRound(*work));
        printWork(series, floor, work->title, rounds, !work->leftover.isEmpty());
        ok = ok && series.metGoals() && series.leftoversGone == rounds;
    }
    return ok;
}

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
    const int items = environmentNumber("VOKBENCH_USER_ITEMS", 100000);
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
        quiet.add(checkExitRound(empty, false));
        busy.add(checkExitRound(large, true));
    }
    printf("Exit after SIGTERM, and a start right after it, median of %d rounds\n", rounds);
    printf("  exit with its check ended (floor):        %8.0f ms\n", medianMs(quiet.exits));
    printf("  exit during the check of the user file:   %8.0f ms, longest %lld ms (goal: within %lld ms): %s\n",
           medianMs(busy.exits), longest(busy.exits), ExitGoalMs, busy.exitsMet() ? "yes" : "NO");
    printf("  the check was under way at the stop in %d of %d rounds\n", busy.underWay, rounds);
    printf("  ratio: %.2f x the floor\n", medianMs(quiet.exits) > 0 ? medianMs(busy.exits) / medianMs(quiet.exits) : 0);
    printf("  start right after an exit with its check ended (floor): %8.0f ms to its first paint\n",
           medianMs(quiet.starts));
    printf("  start right after an exit during the check:             %8.0f ms to its first paint, longest %lld ms\n",
           medianMs(busy.starts), longest(busy.starts));
    printf("  starts that showed their window: %d of %d (goal: all)\n", busy.windows(), rounds);
    printf("  ratio: %.2f x the floor\n",
           medianMs(quiet.starts) > 0 ? medianMs(busy.starts) / medianMs(quiet.starts) : 0);
    fflush(stdout);

    Homes homes{programDir, cores.join(','), base, {}};
    const bool workersMet = runWorkRows(homes, quiet, rounds);
    fflush(stdout);

    const qint64 floorMs = quickCheckFloor(self, cores.first(), userFile);
    const qint64 checkMs = checkRound(large);
    printf("Whole check of the user file beside the hogs\n");
    printf("  plain quick check at the weakest share (floor): %8.1f s\n", floorMs / 1000.0);
    printf("  the program's check of its open files:           %8.1f s (goal: within %lld s): %s\n",
           checkMs / 1000.0, CheckGoalMs / 1000, checkMs >= 0 && checkMs <= CheckGoalMs ? "yes" : "NO");
    printf("  ratio: %.2f x the floor\n", floorMs > 0 && checkMs > 0 ? double(checkMs) / floorMs : 0);
    const bool checksMet = !quiet.failed && quiet.windows() == rounds && busy.metGoals();
    return !checksMet || !workersMet || floorMs < 0 || checkMs < 0 ? 1 : 0;
}
