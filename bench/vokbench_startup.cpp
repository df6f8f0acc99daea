// The program's cold start beside a bare Qt window's, and the memory each
// holds at its first paint (the resident set read from /proc as the mark
// arrives). Fresh processes are
// timed alternately from their start to their first paint: the program with
// a fresh home folder (nothing installed, nobody signed in) to its home
// page, and this binary with --bare (a QApplication with one shown
// QMainWindow). Both medians and their ratio are printed. The program keeps
// its widgets off OpenGL, which spares it the GL stack a bare window loads;
// a second floor, --bare-raster, is the bare window with the same attribute,
// so the ratio against it shows what the program's own start costs. The
// program's first page is in the edition's language, drawn in the fonts the
// program chooses for it (a script family of several megabytes, in the sizes
// and weights the page draws): a third floor, --bare-edition, is the raster
// window drawing that page's texts in those fonts, the fastest way to show
// what the program shows. Ratios against both raster floors are printed,
// each with its goal.
// A second table times the start of a signed-in user: the program with a
// user's file of many learned items (VOKBENCH_USER_ITEMS, 1,000,000 by
// default; 0 leaves the table out) against the same start with an empty
// user file, its floor. Both homes are made once and started alternately;
// the file is in the disk cache (round -1 reads it).
// It needs a display:
//   cmake --build <build> --target vokbench_startup
//   xvfb-run -a -s "-screen 0 1280x800x24" <build>/bin/vokbench_startup [rounds] [program] [baseline]
// program: the vok to time, by default the one beside this benchmark;
// baseline: another build's vok timed in the same rounds (before and after).
#include <cstdio>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QVector>

#include "benchhome.h"
#include "benchtiming.h"
#include "vokfontfallback.h"

namespace {

using namespace BenchHome;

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

// The texts of the login page, the first page of a fresh start, as the
// Chinese edition shows them, in the variants of the edition's font the page
// draws them in: the window's title in the title bar (13 px), the page's
// title (bold, one level above the body text), the sign-in button (bold) and
// the rest in the skin's body text.
const char EditionWindowTitle[] = "Vok";
const int EditionWindowTitlePixelSize = 13;
const char EditionTitle[] = "Vok";
const int EditionTitlePixelSize = 16;
const char EditionBoldTexts[] = "\u767b\u5f55";
const char EditionTexts[] = "\u6ce8\u518c \u90ae\u7bb1 \u5bc6\u7801 \u81ea\u52a8\u767b\u5f55 "
                            "\u627e\u56de\u5bc6\u7801 \u6e38\u5ba2\u767b\u5f55 \u5e2e\u52a9\n"
                            "\u5173\u4e8e\u6211\u4eec \u00b7 \u5e2e\u52a9\u4e2d\u5fc3 \u00b7 "
                            "\u6cd5\u5f8b\u58f0\u660e \u00b7 \u8054\u7cfb\u6211\u4eec";
// The size of the skin's body text (its middle level).
const int EditionPixelSize = 14;

QLabel* editionLabel(const char* text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setFont(font);
    return label;
}

QFont editionFont(const QString& family, int pixelSize, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The raster window drawing the first page's texts in the fonts the program
// sets up for the Chinese edition: its application font and the family of a
// skin that names none, each covered with the edition's script family.
int runEditionWindow(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication app(argc, argv);
    VokFontFallback::setLanguage(QStringLiteral("zh"));
    VokFontFallback::setApplicationFont();
    const QString family = VokFontFallback::desktopFamily();
    VokFontFallback::cover(family);

    QMainWindow window;
    auto* centre = new QWidget(&window);
    auto* layout = new QVBoxLayout(centre);
    layout->addWidget(
        editionLabel(EditionWindowTitle, editionFont(family, EditionWindowTitlePixelSize, false), centre));
    layout->addWidget(editionLabel(EditionTitle, editionFont(family, EditionTitlePixelSize, true), centre));
    layout->addWidget(editionLabel(EditionBoldTexts, editionFont(family, EditionPixelSize, true), centre));
    layout->addWidget(editionLabel(EditionTexts, editionFont(family, EditionPixelSize, false), centre));
    layout->addStretch();
    window.setCentralWidget(centre);
    // The labels are painted in the same pass as the centre, before the
    // queued quit runs.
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

// How long a process may take to end after its mark.
const int EndAfterMarkMs = 30000;

// Nanoseconds from the start of the process to its mark; -1 when it never
// printed one, or did not end after it (it lost the quit its mark asked
// for). memory gets its resident set at the mark, cpu its processor time.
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
    if (elapsed < 0)
        fprintf(stderr, "%s: no first paint\n", qPrintable(program));
    // The next round starts on a quiet machine, and the program's single
    // instance is gone.
    if (!process.waitForFinished(EndAfterMarkMs)) {
        process.kill();
        process.waitForFinished(5000);
        if (elapsed >= 0) {
            fprintf(stderr, "%s: did not end within %d s of its first paint\n", qPrintable(program),
                    EndAfterMarkMs / 1000);
            return -1;
        }
    }
    return elapsed;
}

// What one kind of process measured over the rounds.
struct Series
{
    QVector<qint64> times;
    QVector<qint64> memory;
    QVector<qint64> files;
    QVector<qint64> cpu;

    void add(qint64 elapsed, const Resident& resident, qint64 cpuTime)
    {
        times << elapsed;
        memory << resident.totalKb;
        files << resident.fileKb;
        cpu << cpuTime;
    }
    double ms() const { return medianOf(times) / 1e6; }
    double cpuMs() const { return medianOf(cpu) / 1e6; }
    double mb() const { return medianOf(memory) / 1024.0; }
    double filesMb() const { return medianOf(files) / 1024.0; }
};

double ratio(double value, double floor)
{
    return floor > 0 ? value / floor : 0.0;
}

void printAgainstFloors(double program, const Series& raster, const Series& edition, double (Series::*value)() const,
                        const char* goal)
{
    printf("  ratio: %.2f x the bare window without GL%s\n", ratio(program, (raster.*value)()), goal);
    printf("  ratio: %.2f x the bare window drawing the edition's page%s\n", ratio(program, (edition.*value)()), goal);
}

void printProgram(const QString& program, const Series& started, const Series& raster, const Series& edition,
                  double bareMs)
{
    printf("  program %s, fresh home folder, first page: %.1f ms\n", qPrintable(program), started.ms());
    printf("  ratio: %.2f x the bare window (goal: within 1.5 x)\n", ratio(started.ms(), bareMs));
    printAgainstFloors(started.ms(), raster, edition, &Series::ms, " (goal: within 1.3 x)");
}

void printProgramCpu(const QString& program, const Series& started, const Series& raster, const Series& edition)
{
    printf("  program %s: %.1f ms\n", qPrintable(program), started.cpuMs());
    printAgainstFloors(started.cpuMs(), raster, edition, &Series::cpuMs, "");
}

void printProgramMemory(const QString& program, const Series& started, const Series& raster, const Series& edition)
{
    printf("  program %s: %.1f MB, of which pages of files %.1f MB\n", qPrintable(program), started.mb(),
           started.filesMb());
    printAgainstFloors(started.mb(), raster, edition, &Series::mb, " (goal: within 1.3 x)");
}

// Whether the program's last start in home opened the signed-in user's file.
bool openedUserFile(const QString& home)
{
    QFile log(home + QStringLiteral("/runtime/vok.1.log"));
    return log.open(QIODevice::ReadOnly)
           && log.readAll().contains(QByteArray("databaseFile=")
                                     + QFile::encodeName(userFileOf(dataDirOf(home))));
}

// The signed-in start with a large user file against the same start with
// an empty one.
int timeSignedInStarts(const QString& program, const QProcessEnvironment& base, int rounds, int items)
{
    QTemporaryDir emptyHome;
    QTemporaryDir largeHome;
    const QProcessEnvironment emptyEnvironment = freshHome(base, emptyHome.path());
    const QProcessEnvironment largeEnvironment = freshHome(base, largeHome.path());
    const QString programDir = QFileInfo(program).absolutePath();
    QElapsedTimer making;
    making.start();
    if (!makeSignedInHome(emptyEnvironment, emptyHome.path(), programDir, 0)
        || !makeSignedInHome(largeEnvironment, largeHome.path(), programDir, items)) {
        fprintf(stderr, "the signed-in homes could not be made\n");
        return 1;
    }
    printf("Made a user file of %d learned items in %.1f s (%.0f MB)\n", items, making.elapsed() / 1000.0,
           QFileInfo(userFileOf(dataDirOf(largeHome.path()))).size() / 1048576.0);
    Series empty;
    Series large;
    // Round -1 puts both files in the disk cache and is not counted.
    for (int round = -1; round < rounds; ++round) {
        Resident emptyKb;
        Resident largeKb;
        qint64 emptyNs = -1;
        qint64 largeNs = -1;
        qint64 emptyTime = -1;
        qint64 largeTime = -1;
        auto timeEmpty = [&] { emptyTime = timeToMark(program, {}, emptyEnvironment, &emptyKb, &emptyNs); };
        auto timeLarge = [&] { largeTime = timeToMark(program, {}, largeEnvironment, &largeKb, &largeNs); };
        if (round % 2 == 0) {
            timeEmpty();
            timeLarge();
        } else {
            timeLarge();
            timeEmpty();
        }
        if (emptyTime < 0 || largeTime < 0) {
            fprintf(stderr, "round %d: a signed-in start failed\n", round);
            return 1;
        }
        if (round < 0 && (!openedUserFile(emptyHome.path()) || !openedUserFile(largeHome.path()))) {
            fprintf(stderr, "the signed-in starts did not open the user's file\n");
            return 1;
        }
        if (round >= 0) {
            empty.add(emptyTime, emptyKb, emptyNs);
            large.add(largeTime, largeKb, largeNs);
        }
    }
    printf("First paint of a signed-in user's start, program %s, median of %d starts each\n", qPrintable(program),
           rounds);
    printf("  empty user file (floor):               %8.1f ms, processor %8.1f ms\n", empty.ms(), empty.cpuMs());
    printf("  user file of %7d learned items:     %8.1f ms, processor %8.1f ms\n", items, large.ms(), large.cpuMs());
    printf("  ratio: %.2f x the empty file (goal: within 1.2 x); processor time: %.2f x\n",
           ratio(large.ms(), empty.ms()), ratio(large.cpuMs(), empty.cpuMs()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--bare") == 0)
        return runBareWindow(argc, argv, false);
    if (argc > 1 && qstrcmp(argv[1], "--bare-raster") == 0)
        return runBareWindow(argc, argv, true);
    if (argc > 1 && qstrcmp(argv[1], "--bare-edition") == 0)
        return runEditionWindow(argc, argv);

    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        fprintf(stderr, "vokbench_startup needs a display: run it under xvfb-run.\n");
        return 2;
    }
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 11;
    const QString dir = QCoreApplication::applicationDirPath();
    const QString self = QCoreApplication::applicationFilePath();
    const QString program = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir + QStringLiteral("/vok");
    // A second build's program timed in the same rounds, for a before and
    // after on the same machine in the same minutes.
    const QString baseline = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();

    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QVector<qint64> bareTimes;
    Series raster;
    Series edition;
    Series started;
    Series baselineStarted;
    // Round -1 warms the disk cache and is not counted.
    for (int round = -1; round < rounds; ++round) {
        const qint64 bare = timeToMark(self, {QStringLiteral("--bare")}, base);
        Resident rasterKb;
        qint64 rasterNs = -1;
        const qint64 rasterTime = timeToMark(self, {QStringLiteral("--bare-raster")}, base, &rasterKb, &rasterNs);
        Resident editionKb;
        qint64 editionNs = -1;
        const qint64 editionTime = timeToMark(self, {QStringLiteral("--bare-edition")}, base, &editionKb, &editionNs);
        Resident programKb;
        qint64 programNs = -1;
        qint64 programTime = 0;
        Resident baselineKb;
        qint64 baselineNs = -1;
        qint64 baselineTime = 0;
        auto timeProgram = [&] {
            QTemporaryDir home;
            programTime = timeToMark(program, {}, freshHome(base, home.path()), &programKb, &programNs);
        };
        auto timeBaseline = [&] {
            QTemporaryDir home;
            baselineTime = timeToMark(baseline, {}, freshHome(base, home.path()), &baselineKb, &baselineNs);
        };
        // The two programs take turns at going first: the one that starts
        // right after the floors runs on a different machine state.
        if (baseline.isEmpty()) {
            timeProgram();
        } else if (round % 2 == 0) {
            timeProgram();
            timeBaseline();
        } else {
            timeBaseline();
            timeProgram();
        }
        if (bare < 0 || rasterTime < 0 || editionTime < 0 || programTime < 0 || baselineTime < 0) {
            fprintf(stderr, "round %d: a start failed (%s)\n", round,
                    programTime < 0 || baselineTime < 0 ? "program" : "bare window");
            return 1;
        }
        if (round >= 0) {
            bareTimes << bare;
            raster.add(rasterTime, rasterKb, rasterNs);
            edition.add(editionTime, editionKb, editionNs);
            started.add(programTime, programKb, programNs);
            if (!baseline.isEmpty())
                baselineStarted.add(baselineTime, baselineKb, baselineNs);
        }
    }
    const double bareMs = medianOf(bareTimes) / 1e6;
    printf("Cold start to the first paint, median of %d fresh processes each\n", rounds);
    printf("  bare QMainWindow (floor):              %8.1f ms\n", bareMs);
    printf("  bare QMainWindow without GL:           %8.1f ms\n", raster.ms());
    printf("  bare window drawing the edition's page:%8.1f ms\n", edition.ms());
    printProgram(program, started, raster, edition, bareMs);
    if (!baseline.isEmpty())
        printProgram(baseline, baselineStarted, raster, edition, bareMs);
    printf("Processor time to the first paint (all threads), median\n");
    printf("  bare QMainWindow without GL:           %8.1f ms\n", raster.cpuMs());
    printf("  bare window drawing the edition's page:%8.1f ms\n", edition.cpuMs());
    printProgramCpu(program, started, raster, edition);
    if (!baseline.isEmpty())
        printProgramCpu(baseline, baselineStarted, raster, edition);
    printf("Resident memory at the first paint, median\n");
    printf("  bare QMainWindow without GL:           %8.1f MB\n", raster.mb());
    printf("  bare window drawing the edition's page:%8.1f MB\n", edition.mb());
    // Pages of libraries and fonts are shared with every other process that
    // maps them; the rest (heap, stacks, written data) is the process's own.
    printf("  of which pages of files (libraries, fonts): bare window %.1f MB, edition's page %.1f MB\n",
           raster.filesMb(), edition.filesMb());
    printProgramMemory(program, started, raster, edition);
    if (!baseline.isEmpty())
        printProgramMemory(baseline, baselineStarted, raster, edition);
    const int userItems = qEnvironmentVariableIsSet("VOKBENCH_USER_ITEMS")
                              ? qEnvironmentVariableIntValue("VOKBENCH_USER_ITEMS")
                              : 1000000;
    if (userItems <= 0)
        return 0;
    const int failed = timeSignedInStarts(program, base, rounds, userItems);
    if (failed || baseline.isEmpty())
        return failed;
    return timeSignedInStarts(baseline, base, rounds, userItems);
}
