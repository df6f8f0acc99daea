// The program's cold start beside a bare Qt window's, and the memory each
// holds at its first paint (the resident set read from /proc as the mark
// arrives). Fresh processes are
// timed alternately from their start to their first paint: the program with
// a fresh home folder (nothing installed, nobody signed in) to its home
// page, and this binary with --bare (a QApplication with one shown
// QMainWindow). Both medians and their ratio are printed. The program keeps
// its widgets off OpenGL, which spares it the GL stack a bare window loads;
// a second floor, --bare-raster, is the bare window with the same attribute,
// so the ratio against it shows what the program's own start costs. It
// needs a display:
//   cmake --build <build> --target vokbench_startup
//   xvfb-run -a -s "-screen 0 1280x800x24" <build>/bin/vokbench_startup [rounds]
#include <cstdio>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QVector>

#include "benchtiming.h"

namespace {

const char MarkLine[] = "first-paint";

// Prints the mark on the first paint of the bare window and ends.
class BarePaint : public QObject
{
public:
    explicit BarePaint(QWidget* watched)
        : m_watched(watched)
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_watched && event->type() == QEvent::Paint) {
            m_watched->removeEventFilter(this);
            fprintf(stdout, "%s\n", MarkLine);
            fflush(stdout);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_watched;
};

int runBareWindow(int argc, char** argv, bool raster)
{
    if (raster)
        QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication app(argc, argv);
    QMainWindow window;
    auto* centre = new QLabel(QStringLiteral("Bare window"), &window);
    window.setCentralWidget(centre);
    BarePaint mark(centre);
    window.resize(550, 605);
    window.show();
    return app.exec();
}

// A running process's resident set in kilobytes, and the part of it that is
// pages of files (libraries, fonts), which other processes share; -1 when
// unknown.
struct Resident
{
    qint64 totalKb = -1;
    qint64 fileKb = -1;
};

Resident residentOf(qint64 pid)
{
    Resident resident;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return resident;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const qint64 kb = line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
        if (line.startsWith("VmRSS:"))
            resident.totalKb = kb;
        else if (line.startsWith("RssFile:"))
            resident.fileKb = kb;
    }
    return resident;
}

// The processor time all threads of a running process have spent, in
// nanoseconds (the scheduler's own count, which a busy machine disturbs far
// less than the wall clock); -1 when unknown.
qint64 cpuNs(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList ids = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (ids.isEmpty())
        return -1;
    qint64 total = 0;
    for (const QString& id : ids) {
        QFile stat(tasks.filePath(id + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').value(0).toLongLong();
    }
    return total;
}

// Nanoseconds from the start of the process to its mark; -1 when it never
// printed one. memory gets its resident set at the mark, cpu its processor
// time.
qint64 timeToMark(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                  Resident* memory = nullptr, qint64* cpu = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    QByteArray out;
    qint64 elapsed = -1;
    while (timer.elapsed() < 60000) {
        if (!process.waitForReadyRead(100) && process.state() == QProcess::NotRunning)
            break;
        out += process.readAllStandardOutput();
        if (out.contains(MarkLine)) {
            elapsed = timer.nsecsElapsed();
            if (memory)
                *memory = residentOf(process.processId());
            if (cpu)
                *cpu = cpuNs(process.processId());
            break;
        }
    }
    // The next round starts on a quiet machine, and the program's single
    // instance is gone.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--bare") == 0)
        return runBareWindow(argc, argv, false);
    if (argc > 1 && qstrcmp(argv[1], "--bare-raster") == 0)
        return runBareWindow(argc, argv, true);

    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        fprintf(stderr, "vokbench_startup needs a display: run it under xvfb-run.\n");
        return 2;
    }
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 11;
    const QString dir = QCoreApplication::applicationDirPath();
    const QString self = QCoreApplication::applicationFilePath();
    const QString program = dir + QStringLiteral("/vok");

    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QVector<qint64> programTimes;
    QVector<qint64> bareTimes;
    QVector<qint64> rasterTimes;
    QVector<qint64> programMemory;
    QVector<qint64> rasterMemory;
    QVector<qint64> programFiles;
    QVector<qint64> rasterFiles;
    QVector<qint64> programCpu;
    QVector<qint64> rasterCpu;
    // Round -1 warms the disk cache and is not counted.
    for (int round = -1; round < rounds; ++round) {
        const qint64 bare = timeToMark(self, {QStringLiteral("--bare")}, base);
        Resident rasterKb;
        qint64 rasterNs = -1;
        const qint64 raster = timeToMark(self, {QStringLiteral("--bare-raster")}, base, &rasterKb, &rasterNs);
        QTemporaryDir home;
        QProcessEnvironment fresh = base;
        fresh.insert(QStringLiteral("HOME"), home.path());
        fresh.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
        fresh.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
        fresh.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
        // A runtime folder of its own: the single-instance lock lives there,
        // and a copy of the program already running (the user's, another
        // checkout's) would otherwise take the start over and no page shows.
        const QString runtime = home.path() + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        fresh.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        fresh.insert(QStringLiteral("VOK_FIRST_PAINT_MARK"), QStringLiteral("1"));
        Resident programKb;
        qint64 programNs = -1;
        const qint64 started = timeToMark(program, {}, fresh, &programKb, &programNs);
        if (bare < 0 || raster < 0 || started < 0) {
            fprintf(stderr, "round %d: no first paint (%s)\n", round, started < 0 ? "program" : "bare window");
            return 1;
        }
        if (round >= 0) {
            bareTimes << bare;
            rasterTimes << raster;
            programTimes << started;
            programMemory << programKb.totalKb;
            rasterMemory << rasterKb.totalKb;
            programFiles << programKb.fileKb;
            rasterFiles << rasterKb.fileKb;
            programCpu << programNs;
            rasterCpu << rasterNs;
        }
    }
    const double programMs = medianOf(programTimes) / 1e6;
    const double bareMs = medianOf(bareTimes) / 1e6;
    const double rasterMs = medianOf(rasterTimes) / 1e6;
    printf("Cold start to the first paint, median of %d fresh processes each\n", rounds);
    printf("  program, fresh home folder, home page: %8.1f ms\n", programMs);
    printf("  bare QMainWindow (floor):              %8.1f ms\n", bareMs);
    printf("  bare QMainWindow without GL:           %8.1f ms\n", rasterMs);
    printf("  ratio: %.2f x the bare window (goal: within 1.5 x)\n", bareMs > 0 ? programMs / bareMs : 0.0);
    printf("  ratio: %.2f x the bare window without GL (goal: within 1.3 x)\n",
           rasterMs > 0 ? programMs / rasterMs : 0.0);
    const double programCpuMs = medianOf(programCpu) / 1e6;
    const double rasterCpuMs = medianOf(rasterCpu) / 1e6;
    printf("Processor time to the first paint (all threads), median\n");
    printf("  program, home page:                    %8.1f ms\n", programCpuMs);
    printf("  bare QMainWindow without GL:           %8.1f ms\n", rasterCpuMs);
    printf("  ratio: %.2f x the bare window without GL\n", rasterCpuMs > 0 ? programCpuMs / rasterCpuMs : 0.0);
    const double programMb = medianOf(programMemory) / 1024.0;
    const double rasterMb = medianOf(rasterMemory) / 1024.0;
    printf("Resident memory at the first paint, median\n");
    printf("  program, home page:                    %8.1f MB\n", programMb);
    printf("  bare QMainWindow without GL:           %8.1f MB\n", rasterMb);
    printf("  ratio: %.2f x the bare window without GL (goal: within 1.3 x)\n",
           rasterMb > 0 ? programMb / rasterMb : 0.0);
    // Pages of libraries and fonts are shared with every other process that
    // maps them; the rest (heap, stacks, written data) is the process's own.
    printf("  of which pages of files (libraries, fonts): program %.1f MB, bare window %.1f MB\n",
           medianOf(programFiles) / 1024.0, medianOf(rasterFiles) / 1024.0);
    return 0;
}
