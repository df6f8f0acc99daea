// Times the learn page itself, offscreen, on the generated book of 100,000
// items with 50,000 mems: the study options opened, the first card of "learn
// new", "review" and "learn new and review", an answer to the next card (no
// pause after a known answer), a page end to the next page's first card, and
// over a scripted session of 300 answers the longest time the event loop did
// not turn (the largest gap between the ticks of a 5 ms timer). Each figure
// is printed with its goal and beside the floor measured in the same run: a
// bare Qt window shown and painted. Run it from the build's program folder:
//   make -C <build> vokbench_learn && <build>/bin/vokbench_learn

#include <algorithm>
#include <cstdio>
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QVector>

#include "apppref.h"
#include "benchtiming.h"
#include "datagenerator.h"
#include "learnsheet.h"
#include "questionbase.h"
#include "studyoptionsheet.h"
#include "tovskinitemmodel.h"
#include "vokkrecords.h"
#include "voklearncontroller.h"
#include "vokneutrallearninghost.h"
#include "voksingleton.h"
#include "vokuserprefs.h"

namespace {
constexpr int PackId = 2;
constexpr int ItemCount = 100000;
constexpr int MemCount = 50000;
constexpr int BookCount = 20;
constexpr int Kbase = 1;
constexpr int ScriptedAnswers = 300;
const QString Uid = QStringLiteral("5a00000000000000000000be");

// No server here: nothing is downloaded, a missing sound is no wait.
struct Offline : VokNeutralLearningHost
{
    bool isOffline() override { return true; }
};

double msSince(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// Runs the event loop until done() or a time-out; false on the time-out.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The floor: a bare window of the page's size shown and painted.
double bareWindow()
{
    QElapsedTimer timer;
    timer.start();
    QWidget window;
    window.resize(900, 700);
    window.show();
    window.repaint();
    QCoreApplication::processEvents();
    return msSince(timer);
}

void copyCardPages(const QString& program)
{
    const QString from = QCoreApplication::applicationDirPath() + "/htmls";
    QDirIterator pages(from, QDir::Files);
    QDir().mkpath(program + "/htmls");
    while (pages.hasNext()) {
        const QString file = pages.next();
        QFile::copy(file, program + "/htmls/" + QFileInfo(file).fileName());
    }
}

struct Figure
{
    const char* name;
    double ms;
    double goalMs;
};

class LearnBench
{
public:
    explicit LearnBench(LearnSheet* page) : m_page(page) {}

    QString question() const
    {
        return m_page->currentCard() ? m_page->currentCard()->krecord.question : QString();
    }

    double openOptions()
    {
        QElapsedTimer timer;
        timer.start();
        StudyOptionSheet* options = StudyOptionSheet::instance();
        options->setup(DataGenerator::bookId(), Kbase, -100, 0, false);
        if (!waitFor([options] { return options->isVisible(); }))
            return -1;
        QCoreApplication::processEvents();
        return msSince(timer);
    }

    // From the option's button to the first card shown.
    double firstCard(int code)
    {
        StudyOptionSheet* options = StudyOptionSheet::instance();
        if (!options->isVisible() && openOptions() < 0)
            return -1;
        QAbstractButton* button = options->button(code);
        if (!button || !button->isEnabled())
            return -1;
        const QuestionBase* before = m_page->currentCard();
        const QString beforeQuestion = question();
        QElapsedTimer timer;
        timer.start();
        button->click();
        if (!waitFor([&] { return m_page->currentCard() && (m_page->currentCard() != before || question() != beforeQuestion); }))
            return -1;
        QCoreApplication::processEvents();
        return msSince(timer);
    }

    // One known answer to the next card shown; at a page end the next page
    // is started first (timed apart, as pageMs).
    double answer(double* pageMs = nullptr)
    {
        if (m_pageDone) {
            m_pageDone = false;
            QElapsedTimer timer;
            timer.start();
            m_page->onFinish(1);
            waitFor([this] { return m_page->currentCard() != nullptr && !m_page->isWaitingNext(); });
            QCoreApplication::processEvents();
            if (pageMs)
                *pageMs = msSince(timer);
        }
        const QString before = question();
        const int learned = m_page->controller()->learnedCount();
        QElapsedTimer timer;
        timer.start();
        m_page->onHotKey(LearnSheet::Known);
        if (!waitFor([&] {
                return m_pageDone
                       || (!m_page->isWaitingNext() && m_page->controller()->learnedCount() != learned
                           && question() != before);
            }))
            return -1;
        QCoreApplication::processEvents();
        return msSince(timer);
    }

    void pageDone() { m_pageDone = true; }

private:
    LearnSheet* m_page;
    bool m_pageDone = false;
};

double median(QVector<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}
} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + "/vokbench-XXXXXX");
    DataGenerator::useHome(home.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString program = home.path() + "/program";
    const QString fault = DataGenerator::setUpProgram(program, Uid);
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(fault));
        return 1;
    }
    std::printf("generating: a book of %d krecords, %d mems\n", ItemCount, MemCount);
    if (!DataGenerator::generate(program, Uid, PackId, ItemCount, MemCount, BookCount)) {
        std::fprintf(stderr, "generating the data failed\n");
        return 1;
    }
    copyCardPages(program);
    Offline offline;
    VokLearningHost::install(&offline);
    TovSkinItemModel* skins = TovSkinItemModel::instance();
    skins->loadSkins(QCoreApplication::applicationDirPath() + "/skin");
    skins->setCurrentSkin(QCoreApplication::applicationDirPath() + "/skin/default");
    AppPref* pref = AppPref::instance();
    pref->setValue(QStringLiteral("%1/autoread").arg(Uid), false);
    pref->setValue(QStringLiteral("%1/learn_tip_shown_0").arg(Uid), true);
    pref->setValue(QStringLiteral("%1/learn_tip_shown_1").arg(Uid), true);
    // The shortest pause after a known answer (0 is the default pause): the
    // next card is the page's own work.
    VokUserPrefs::instance()->setPause(true, 1, Uid);
    VokUserPrefs::instance()->setPause(false, -1, Uid);

    QVector<double> floors;
    for (int i = 0; i < 5; ++i)
        floors << bareWindow();
    const double floor = median(floors);

    QVector<Figure> figures;
    {
        LearnSheet page;
        page.resize(900, 700);
        page.show();
        QCoreApplication::processEvents();
        LearnBench bench(&page);
        QObject::connect(page.controller(), &VokLearnController::allLearned, [&bench] { bench.pageDone(); });

        figures << Figure{"study options open (first time)", bench.openOptions(), 100};
        // The same counts read again from nothing kept, with the pack's
        // pages now cached: what the counts cost apart from the first read.
        QElapsedTimer counted;
        counted.start();
        VokKrecords::instance()->invalidateCounts(DataGenerator::bookId());
        VokKrecords::instance()->krecordsLearnCount(DataGenerator::bookId(), Kbase, -100);
        std::printf("study options: the learn counts read again from nothing kept: %.1f ms\n", msSince(counted));
        QVector<double> opens;
        for (int i = 0; i < 5; ++i) {
            StudyOptionSheet::instance()->hide();
            QCoreApplication::processEvents();
            opens << bench.openOptions();
        }
        figures << Figure{"study options open (again)", median(opens), 100};
        StudyOptionSheet::instance()->hide();
        figures << Figure{"first card: learn new", bench.firstCard(StudyOptionSheet::LearnNew), 300};
        figures << Figure{"first card: review", bench.firstCard(StudyOptionSheet::Review), 300};
        figures << Figure{"first card: learn new and review", bench.firstCard(StudyOptionSheet::LearnAndReview), 300};

        // The scripted session: a 5 ms timer's largest gap over 300 answers.
        bench.firstCard(StudyOptionSheet::LearnNew);
        QElapsedTimer sinceTick;
        double longestGap = 0;
        QTimer ticker;
        ticker.setInterval(5);
        int answerIndex = 0;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const double gap = msSince(sinceTick);
            if (gap > 50)
                std::printf("gap of %.1f ms at answer %d\n", gap, answerIndex);
            longestGap = std::max(longestGap, gap);
            sinceTick.start();
        });
        QVector<double> answers;
        QVector<double> pages;
        int failed = 0;
        sinceTick.start();
        ticker.start();
        for (int i = 0; i < ScriptedAnswers; ++i) {
            answerIndex = i;
            double pageMs = -1;
            const double ms = bench.answer(&pageMs);
            if (ms < 0)
                ++failed;
            else
                answers << ms;
            if (pageMs >= 0)
                pages << pageMs;
        }
        ticker.stop();
        figures << Figure{"next card", median(answers), 50};
        figures << Figure{"next page", pages.isEmpty() ? -1 : median(pages), 100};
        figures << Figure{"longest event-loop gap (300 answers)", longestGap, 100};
        std::printf("answers timed: %d (not reaching a next card: %d), pages started: %d\n", int(answers.size()),
                    failed, int(pages.size()));
        StudyOptionSheet::destroyInstance();
    }

    std::printf("%-40s %10s %10s %10s %8s\n", "", "page (ms)", "goal (ms)", "floor (ms)", "ratio");
    for (const Figure& f : qAsConst(figures)) {
        std::printf("%-40s %10.1f %10.1f %10.1f %8.1f %s\n", f.name, f.ms, f.goalMs, floor, floor > 0 ? f.ms / floor : 0,
                    f.ms < 0 ? "(not reached)" : (f.ms <= f.goalMs ? "met" : "MISSED"));
    }
    VokLearningHost::install(nullptr);
    VokSingletons::destroyAll();
    return 0;
}
