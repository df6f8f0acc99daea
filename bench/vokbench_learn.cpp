// Times the learn page itself, offscreen, on the generated book (100,000
// items by default, --items N) with a mem for every second item: the study
// options opened, the first card of "learn new", "review" and "learn new
// and review", an answer to the next card (no pause after a known answer),
// a page end to the next page's first card, and over a scripted session of
// 300 answers the longest time the event loop did not turn (the largest gap
// between the ticks of a 5 ms timer), then the next card beside the whole
// check of the open files and without it, blocks of answers taking turns
// (on one core: taskset -c 0 <build>/bin/vokbench_learn). Each figure is
// printed with its goal and beside its floor measured in the same run (a
// floor that read other rows fails the run): the plain SQLite reads of
// the same rows (C interface, fastest statement) plus a bare Qt widget of
// the same kind shown and painted. A probe names every SQL statement that
// took more than 16 ms on the GUI thread meanwhile, and every span in which
// the GUI thread's event loop could not turn for that long, with the code
// that ran. Then auto-play of the learned items, from a rank's item list and
// from the study options (in list and in random order), the item detail
// page opened from a rank's list and from the picture wall: the time to its
// first item, and the page kept on its item when the list is read again; a
// whole book's detail page on its last item and a step back from there,
// beside that item read by its offset; and the ids the learn loader read for
// each play beside the rank's size.
// At 1,000,000 items: --items 1000000. Run it from the build's
// program folder:
//   cmake --build <build> --target vokbench_learn && <build>/bin/vokbench_learn [--items N]

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QVector>

#include "apppref.h"
#include "benchtiming.h"
#include "datagenerator.h"
#include "detailkrecordsheet.h"
#include "learnsheet.h"
#include "questionbase.h"
#include "revieworders.h"
#include "sqlitefloor.h"
#include "stallprobe.h"
#include "studyoptionsheet.h"
#include "tovskinitemmodel.h"
#include "vokdatabase.h"
#include "vokdatautils.h"
#include "vokfilechecker.h"
#include "vokkrecordmodel.h"
#include "vokkrecords.h"
#include "voklearncontroller.h"
#include "voklearnloader.h"
#include "vokneutrallearninghost.h"
#include "vokplaycontroller.h"
#include "vokrandom.h"
#include "voksingleton.h"
#include "vokuserprefs.h"

namespace {
constexpr int PackId = 2;
constexpr int BookCount = 20;
constexpr int Kbase = 1;
constexpr int ScriptedAnswers = 300;
// The level selector of every learned item.
constexpr int LearnedItems = -102;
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

// A bare widget of the page's size with a label, its text set and painted:
// what showing a card costs at least.
class BarePage
{
public:
    BarePage()
    {
        m_window.resize(900, 700);
        auto* layout = new QVBoxLayout(&m_window);
        m_label = new QLabel(&m_window);
        layout->addWidget(m_label);
        m_window.show();
        QCoreApplication::processEvents();
    }
    void show(const QString& text)
    {
        m_label->setText(text);
        m_window.repaint();
        QCoreApplication::processEvents();
    }

private:
    QWidget m_window;
    QLabel* m_label = nullptr;
};

// A bare dialog with five buttons shown and painted: what the study
// options' window costs at least.
double bareDialog(const QStringList& texts)
{
    QElapsedTimer timer;
    timer.start();
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    for (const QString& text : texts)
        layout->addWidget(new QPushButton(text, &dialog));
    dialog.show();
    dialog.repaint();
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
    double floorMs;
};

// The plain SQLite reads behind each figure, on the same files.
class LearnFloor
{
public:
    LearnFloor(const QString& userFile, const QString& packFile, const QString& uid)
        : m_db(userFile)
        , m_uid(uid)
    {
        m_db.attach(packFile, QStringLiteral("pack_floor"));
    }
    // The learn counts of the book in one pass over covering indexes.
    int counts()
    {
        return m_db.run("SELECT sum(m.krid IS NULL AND k.kbiid = 1), sum(m.nrt <= ?) FROM pack_floor.krecords k "
                        "LEFT JOIN mems m ON (k.ref_id = m.krid AND m.uid = ?) WHERE k.bkid = ? AND k.decoration = 0",
                        {vokutils::serverNowSecs(), m_uid, DataGenerator::bookId()});
    }
    // The first n new items in book order, with their rows; ids (when
    // given) gets their item ids.
    QString newItems(int n, QVector<qint64>* ids = nullptr)
    {
        QString first;
        m_db.run("SELECT k.id, k._id, k.ref_id, k.kbiid, k.bkid, k.qtype, k.question, k.answer, k.notes, k.notes1, "
                 "k.ord FROM pack_floor.krecords k LEFT JOIN mems m ON (k.ref_id = m.krid AND m.uid = ?) WHERE "
                 "k.bkid = ? AND k.decoration = 0 AND m.krid IS NULL ORDER BY k.ord LIMIT ?",
                 {m_uid, DataGenerator::bookId(), n}, [&first, ids](sqlite3_stmt* row) {
                     if (first.isEmpty())
                         first = SqliteFloor::text(row, 6);
                     if (ids)
                         *ids << SqliteFloor::integer(row, 0);
                 });
        return first;
    }
    // A due page in the review order from the covering index made for it;
    // ids (when given) gets the item ids in the page's order.
    QString dueItems(int n, ReviewOrders::Order order, QVector<qint64>* ids = nullptr)
    {
        QString first;
        m_db.run(QStringLiteral("SELECT k.id, k._id, k.ref_id, k.kbiid, k.bkid, k.qtype, k.question, k.answer, "
                                "k.notes, k.notes1, k.ord, m.id, m.level, m.df, m.ts, m.nrt FROM mems m INDEXED BY %1 "
                                "CROSS JOIN pack_floor.krecords k ON (k.ref_id = m.krid AND m.uid = ?) WHERE k.bkid = "
                                "? AND k.decoration = 0 AND m.nrt <= ? ORDER BY %2 LIMIT ?")
                     .arg(ReviewOrders::index(order), ReviewOrders::orderBy(order, QStringLiteral("m"))),
                 {m_uid, DataGenerator::bookId(), vokutils::serverNowSecs(), n}, [&first, ids](sqlite3_stmt* row) {
                     if (first.isEmpty())
                         first = SqliteFloor::text(row, 6);
                     if (ids)
                         *ids << SqliteFloor::integer(row, 0);
                 });
        return first;
    }
    // The first n learned items in book order, with their rows: the first
    // page of a rank's list.
    QString learnedItems(int n)
    {
        QString first;
        m_db.run("SELECT k.id, k._id, k.ref_id, k.kbiid, k.bkid, k.qtype, k.question, k.answer, k.notes, k.notes1, "
                 "k.ord, m.id, m.level FROM pack_floor.krecords k JOIN mems m ON (k.ref_id = m.krid AND m.uid = ?) "
                 "WHERE k.bkid = ? AND k.decoration = 0 AND m.level >= 0 AND m.level <= 15 ORDER BY k.ord LIMIT ?",
                 {m_uid, DataGenerator::bookId(), n}, [&first](sqlite3_stmt* row) {
                     if (first.isEmpty())
                         first = SqliteFloor::text(row, 6);
                 });
        return first;
    }
    // The place of a plain item in book order (ord, ties by id): the book's
    // items before it on the narrow (bkid, ord) index, less those that are
    // not plain, with the plain ones sharing its ord.
    qint64 placeOf(int id)
    {
        const qint64 ord = m_db.scalar("SELECT ord FROM pack_floor.krecords WHERE id = ?", {id});
        return m_db.scalar(
            "SELECT (SELECT count(*) FROM pack_floor.krecords WHERE bkid = ?1 AND ord < ?2) - (SELECT count(*) FROM "
            "pack_floor.krecords WHERE bkid = ?1 AND decoration IS NULL AND ord < ?2) - (SELECT count(*) FROM "
            "pack_floor.krecords WHERE bkid = ?1 AND decoration < 0 AND ord < ?2) - (SELECT count(*) FROM "
            "pack_floor.krecords WHERE bkid = ?1 AND decoration > 0 AND ord < ?2) + (SELECT count(*) FROM "
            "pack_floor.krecords WHERE bkid = ?1 AND decoration = 0 AND ord = ?2 AND id < ?3)",
            {DataGenerator::bookId(), ord, id});
    }
    // n results written in one transaction, each mem updated by its row.
    void save(int n)
    {
        m_db.exec("BEGIN IMMEDIATE");
        for (int i = 0; i < n; ++i)
            m_db.run("UPDATE mems SET ts = ts, level = level, nrt = nrt, sync = 0 WHERE id = ?", {1 + i});
        m_db.exec("COMMIT");
    }

private:
    SqliteFloor m_db;
    QString m_uid;
};

// Runs work and returns its time in milliseconds, the best of three.
double bestOf(const std::function<void()>& work)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, msSince(timer));
    }
    return best;
}

class LearnBench
{
public:
    explicit LearnBench(LearnSheet* page) : m_page(page) {}

    QString question() const
    {
        return m_page->currentCard() ? m_page->currentCard()->krecord.question : QString();
    }

    // To the dialog shown; countsMs (when given) gets the time until its
    // counts are shown too.
    double openOptions(double* countsMs = nullptr)
    {
        QElapsedTimer timer;
        timer.start();
        StudyOptionSheet* options = StudyOptionSheet::instance();
        options->setup(DataGenerator::bookId(), Kbase, -100, 0, false);
        if (!waitFor([options] { return options->isVisible(); }))
            return -1;
        QCoreApplication::processEvents();
        const double shown = msSince(timer);
        QAbstractButton* learnNew = options->button(StudyOptionSheet::LearnNew);
        waitFor([learnNew] { return learnNew->isEnabled(); });
        if (countsMs)
            *countsMs = msSince(timer);
        return shown;
    }

    // From the option's button to the first card shown; justBefore (when
    // given) runs before the click, outside the time.
    double firstCard(int code, const std::function<void()>& justBefore = nullptr)
    {
        StudyOptionSheet* options = StudyOptionSheet::instance();
        if (!options->isVisible() && openOptions() < 0)
            return -1;
        QAbstractButton* button = options->button(code);
        if (!button || !button->isEnabled())
            return -1;
        const QuestionBase* before = m_page->currentCard();
        const QString beforeQuestion = question();
        if (justBefore)
            justBefore();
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

// The item ids of a page of the store.
QVector<qint64> idsOf(const QVector<VokKrecord>& page)
{
    QVector<qint64> ids;
    for (const VokKrecord& item : page)
        ids << item.id;
    return ids;
}

QVector<qint64> sorted(QVector<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

double median(QVector<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The next card without and beside the whole check of the open files that
// runs once the window has shown, each side with the event loop's pauses
// over 16 ms (a 1 ms timer's ticks further apart) and the answers timed.
struct BesideCheck
{
    QVector<double> answers[2];
    int pauses[2] = {0, 0};
    int checks = 0;
};

// Blocks of answers taking turns: without a check, and with the checker
// kept reading the files (each queued again as soon as it is idle), so that
// both sides see the same machine. Run on one core (taskset -c 0), it
// shows what the check takes from the page when the two share a core.
BesideCheck answersBesideACheck(LearnBench& bench, const QStringList& files)
{
    constexpr int Rounds = 8;
    constexpr int PerBlock = 20;
    BesideCheck out;
    VokFileChecker* checker = VokFileChecker::instance();
    std::atomic<int> checks{0};
    const QMetaObject::Connection counting = QObject::connect(
        checker, &VokFileChecker::checked, checker, [&checks] { ++checks; }, Qt::DirectConnection);
    bool checking = false;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    auto keepChecking = [&] {
        if (checking && checker->isIdle()) {
            for (const QString& file : files)
                checker->check(file);
        }
    };
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        out.pauses[checking] += msSince(sinceTick) > 16;
        sinceTick.start();
        keepChecking();
    });
    for (int block = 0; block < 2 * Rounds; ++block) {
        // Before a block of either kind the check under way ends (the
        // bench sleeps, so that the checker has the core whatever its
        // priority) and the page's own work in the background (a page
        // saved) settles, so that no block starts with another's leftovers.
        checking = false;
        for (int waited = 0; !checker->isIdle() && waited < 60000; waited += 5)
            QThread::msleep(5);
        QEventLoop settle;
        QTimer::singleShot(300, &settle, &QEventLoop::quit);
        settle.exec();
        // Without, beside, beside, without, ...: a drift of the machine over
        // the run weighs on both sides alike.
        checking = block % 4 == 1 || block % 4 == 2;
        keepChecking();
        sinceTick.start();
        ticker.start();
        for (int i = 0; i < PerBlock; ++i) {
            const double ms = bench.answer();
            if (ms >= 0)
                out.answers[checking] << ms;
        }
        ticker.stop();
    }
    QObject::disconnect(counting);
    out.checks = checks;
    return out;
}
} // namespace

int main(int argc, char** argv)
{
    // As the program does, before SQLite is first used.
    VokDatabase::configureSqlite();
    const int ItemCount = itemCountArgument(argc, argv, 100000);
    const int MemCount = ItemCount / 2;
    // Before any connection is opened: every one reports to the probe.
    StallProbe::install(16.0);
    QTemporaryDir home(QDir::tempPath() + "/vokbench-XXXXXX");
    DataGenerator::useHome(home.path());
    DataGenerator::keepWhenAsked(home);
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

    // The floors: the same rows read by plain SQLite, beside a bare widget
    // of the same kind shown and painted.
    LearnFloor plain(VokDatabase::instance()->currentUserFile(), pref->packsPath() + "/pack_2.rdb", Uid);
    // The store draws one of two review orders for each due page: the first
    // cards of a review are made to draw one, taken at random for the run,
    // and their floors read that one.
    ReviewOrders orders;
    if (!orders.find())
        floorRowsEqual(false);
    const ReviewOrders::Order reviewOrder = ReviewOrders::ofCall(int(QRandomGenerator::global()->bounded(2)));
    std::printf("first cards of a review in the order: %s\n", ReviewOrders::name(reviewOrder));
    BarePage bare;
    const double optionsFloor = bestOf([&] {
        plain.counts();
        bareDialog(
            {"learn new items(1)", "review the items (1)", "learn new and review(1)", "learn all items(1)", "Cancel"});
    });
    const double newFloor = bestOf([&] { bare.show(plain.newItems(10)); });
    const double dueFloor = bestOf([&] { bare.show(plain.dueItems(100, reviewOrder)); });
    const double mixedFloor = bestOf([&] {
        plain.newItems(10);
        bare.show(plain.dueItems(90, reviewOrder));
    });
    const double nextFloor = bestOf([&] { bare.show(QStringLiteral("next")); });
    const double pageFloor = bestOf([&] {
        plain.save(10);
        bare.show(plain.newItems(10));
    });

    QVector<Figure> figures;
    QVector<StallProbe::Stall> stalls;
    {
        LearnSheet page;
        page.resize(900, 700);
        page.show();
        QCoreApplication::processEvents();
        LearnBench bench(&page);
        QObject::connect(page.controller(), &VokLearnController::allLearned, [&bench] { bench.pageDone(); });
        StallProbe::take();

        StallProbe::setSection("study options open");
        double countsMs = -1;
        figures << Figure{"study options open (first time)", bench.openOptions(&countsMs), 100, optionsFloor};
        // Read in the background: within twice the plain count and dialog.
        figures << Figure{"study options counts shown (first time)", countsMs, 2 * optionsFloor, optionsFloor};
        QVector<double> opens;
        for (int i = 0; i < 5; ++i) {
            StudyOptionSheet::instance()->hide();
            QCoreApplication::processEvents();
            opens << bench.openOptions();
        }
        figures << Figure{"study options open (again)", median(opens), 100, optionsFloor};
        StudyOptionSheet::instance()->hide();
        StallProbe::setSection("first card: learn new");
        figures << Figure{"first card: learn new", bench.firstCard(StudyOptionSheet::LearnNew), 300, newFloor};
        // The due pages the loader read for the page: the store's rows.
        QVector<VokKrecord> duePage;
        QObject::connect(VokLearnLoader::instance(), &VokLearnLoader::duePageRead, &page,
                         [&duePage](int, const QVector<VokKrecord>& items) { duePage = items; });
        auto drawReviewOrder = [&orders, reviewOrder] { orders.drawNext(reviewOrder); };
        StallProbe::setSection("first card: review");
        duePage.clear();
        figures << Figure{"first card: review", bench.firstCard(StudyOptionSheet::Review, drawReviewOrder), 300,
                          dueFloor};
        // The bench's own read: neither a stall nor a span of the page.
        stalls += StallProbe::take();
        StallProbe::pause();
        {
            QVector<qint64> floorDue;
            plain.dueItems(100, reviewOrder, &floorDue);
            printFloorRowsEqual(figures.last().name, !duePage.isEmpty() && idsOf(duePage) == floorDue);
        }
        StallProbe::take();
        StallProbe::setSection("first card: learn new and review");
        duePage.clear();
        figures << Figure{"first card: learn new and review",
                          bench.firstCard(StudyOptionSheet::LearnAndReview, drawReviewOrder), 300, mixedFloor};
        stalls += StallProbe::take();
        StallProbe::pause();
        {
            // The page's new items are those the due page did not bring.
            QVector<qint64> storeNew;
            const QVector<qint64> storeDue = idsOf(duePage);
            for (int i = 0; i < page.controller()->count(); ++i) {
                const qint64 id = page.controller()->itemAt(i).id;
                if (!storeDue.contains(id))
                    storeNew << id;
            }
            QVector<qint64> floorNew;
            QVector<qint64> floorDue;
            plain.newItems(10, &floorNew);
            plain.dueItems(90, reviewOrder, &floorDue);
            printFloorRowsEqual(figures.last().name,
                                !storeDue.isEmpty() && storeDue == floorDue && sorted(storeNew) == sorted(floorNew));
        }
        StallProbe::take();
        // The session's draws are the program's own again.
        VokRandom::reseed();

        // The scripted session: a 5 ms timer's largest gap over 300 answers.
        StallProbe::setSection("learn session");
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
        figures << Figure{"next card", median(answers), 50, nextFloor};
        figures << Figure{"next page", pages.isEmpty() ? -1 : median(pages), 100, pageFloor};
        figures << Figure{"longest event-loop gap (300 answers)", longestGap, 100, 0};
        std::printf("answers timed: %d (not reaching a next card: %d), pages started: %d\n", int(answers.size()),
                    failed, int(pages.size()));

        StallProbe::setSection("next card beside a whole file check");
        VokDatabase* database = VokDatabase::instance();
        const BesideCheck beside = answersBesideACheck(
            bench, {database->currentUserFile(), database->databaseFile(QStringLiteral("core"), QString()),
                    database->databaseFile(QStringLiteral("books"), QString())});
        const double alone = median(beside.answers[0]);
        const double checked = median(beside.answers[1]);
        figures << Figure{"next card (beside a whole file check)", checked, 50, nextFloor};
        std::printf("next card beside a whole file check: %.2f ms, without: %.2f ms, ratio %.2f; event-loop pauses "
                    "over 16 ms: %d beside, %d without (%d and %d answers); whole checks ended meanwhile: %d\n",
                    checked, alone, alone > 0 ? checked / alone : 0.0, beside.pauses[1], beside.pauses[0],
                    int(beside.answers[1].size()), int(beside.answers[0].size()), beside.checks);
        StallProbe::setSection("study options open after the session");
        StudyOptionSheet::instance()->hide();
        QCoreApplication::processEvents();
        figures << Figure{"study options open (after saved pages)", bench.openOptions(), 100, optionsFloor};
        StallProbe::pause();
        stalls += StallProbe::take();
        StudyOptionSheet::destroyInstance();
    }

    // Auto-play of a rank's learned items, from the rank's item list (the
    // ids it holds handed over) and from the study options: from the start
    // to its first item read; the rest of the rank is read while it plays
    // and is waited for after the figure.
    const double playFloor = bestOf([&] { plain.learnedItems(100); });
    // The rank's ids as the plays below list them; read here, where the
    // probe does not count the benchmark's own read.
    QVector<int> rank;
    VokKrecords::instance()->reviewCount(DataGenerator::bookId(), Kbase, rank, 0, LearnedItems, false, false);
    {
        StallProbe::take();
        VokPlayController* player = VokPlayController::instance();
        const QString book = DataGenerator::bookId();
        // The list as just opened: its first page read.
        std::unique_ptr<VokKrecordModel> list;
        auto openList = [&] {
            list.reset(new VokKrecordModel);
            list->setSource(book, Kbase, LearnedItems, 0);
        };
        // The ids the learn loader read for the plays of one figure, per
        // play, beside the ids the rank holds (the generated mems and the
        // items the session learned).
        VokLearnLoader* loader = VokLearnLoader::instance();
        auto printIdsRead = [&](const char* name, qint64 before) {
            std::printf("ids read by the learn loader: %s: %lld per play (the rank holds %d)\n", name,
                        (loader->idsReadCount() - before) / 5, int(rank.size()));
        };
        // The median of five runs of one timed action (-1 for a run that
        // failed); the event loop turns between them.
        auto medianOfFive = [](const std::function<double(int run)>& timedRun) {
            QVector<double> times;
            for (int i = 0; i < 5; ++i) {
                times << timedRun(i);
                QCoreApplication::processEvents();
            }
            return median(times);
        };
        auto firstItem = [&](const std::function<void()>& start) {
            return medianOfFive([&](int) {
                openList();
                player->changePending(1);
                QElapsedTimer timer;
                timer.start();
                start();
                const double ms = !player->krecordAt(0, true).isEmpty() ? msSince(timer) : -1;
                player->waitForIds(INT_MAX);
                player->changePending(-1);
                return ms;
            });
        };
        StallProbe::setSection("play from a rank's list");
        qint64 idsBefore = loader->idsReadCount();
        figures << Figure{"first item: play from a rank's list", firstItem([&] {
                              const QVector<int> ids = list->idsRead();
                              player->setItems(ids, list->idCursor());
                              player->setTotal(MemCount);
                              player->setSource(VokPlayController::AllItemsMode, book, Kbase, LearnedItems);
                          }),
                          100, playFloor};
        printIdsRead("play from a rank's list", idsBefore);
        StallProbe::setSection("play from the study options");
        idsBefore = loader->idsReadCount();
        figures << Figure{"first item: play learned items (options)", firstItem([&] {
                              player->setItems(QVector<int>());
                              player->setTotal(ItemCount);
                              player->setSource(StudyOptionSheet::PlayLearned, book, Kbase, LearnedItems);
                          }),
                          100, playFloor};
        printIdsRead("play learned items (options)", idsBefore);
        // In random order: the whole rank is shuffled, each position drawn
        // from all of it.
        StallProbe::setSection("play in random order from the study options");
        figures << Figure{"first item: play in random order (options)", firstItem([&] {
                              player->setOrder(VokPlayController::RandomOrder);
                              player->setItems(QVector<int>());
                              player->setTotal(ItemCount);
                              player->setSource(StudyOptionSheet::PlayLearned, book, Kbase, LearnedItems);
                          }),
                          100, playFloor};
        // The item detail page opened on a rank's list's first item: from
        // the click to its card on show; the rest of the rank's ids come
        // behind in the background and are waited for after the figure.
        StallProbe::setSection("detail page from a rank's list");
        {
            DetailKrecordSheet detail;
            detail.resize(800, 600);
            const double fromList = medianOfFive([&](int) {
                openList();
                QElapsedTimer timer;
                timer.start();
                detail.showForModel(book, Kbase, LearnedItems, list->index(0, 1));
                const double ms = detail.currentIndex() == 0 ? msSince(timer) : -1;
                player->waitForIds(INT_MAX);
                detail.closeSheet();
                return ms;
            });
            figures << Figure{"first item: detail page from a rank's list", fromList, 100, playFloor};

            // The list read again (a sync) with the page on its last item:
            // from the change to the page knowing it still holds its item.
            StallProbe::setSection("list read again under the detail page");
            const double readAgain = medianOfFive([&](int) {
                openList();
                detail.showForModel(book, Kbase, LearnedItems, list->index(0, 1));
                detail.onCurrentChanged(DetailKrecordSheet::Last);
                const int last = detail.currentIndex();
                QElapsedTimer timer;
                timer.start();
                emit VokKrecords::instance()->krecordChanged(book);
                const double ms = detail.currentIndex() == last ? msSince(timer) : -1;
                detail.closeSheet();
                return ms;
            });
            figures << Figure{"list read again: detail page keeps its item", readAgain, 100, playFloor};

            // Opened from the home page's picture wall on an item in the
            // middle of the book: from the click to its card on show.
            StallProbe::setSection("detail page from the picture wall");
            QVector<double> wholeReads;
            const double fromWall = medianOfFive([&](int run) {
                QElapsedTimer timer;
                timer.start();
                detail.showForBook(book, ItemCount / 2 + run);
                const double ms = detail.currentIndex() == ItemCount / 2 + run - 1 ? msSince(timer) : -1;
                player->waitForIds(INT_MAX);
                wholeReads << msSince(timer);
                detail.closeSheet();
                return ms;
            });
            figures << Figure{"first item: detail page from the picture wall", fromWall, 100, playFloor};
            // Until the read of every id ended: what the item waited for
            // when the ids came in one answer.
            std::printf("detail page from the picture wall: the book's ids all read after %.1f ms\n",
                        median(wholeReads));
            // What the page waits for at least: its item's place counted by
            // plain SQLite, checked equal to the place it opened at. The
            // bench's own read: neither a stall nor a span of the page.
            stalls += StallProbe::take();
            StallProbe::pause();
            qint64 plainPlace = -1;
            const double placeFloor = bestOf([&] { plainPlace = plain.placeOf(ItemCount / 2); });
            std::printf("detail page from the picture wall: its place counted by plain SQLite in %.1f ms; "
                        "the floor's place equals the page's: %s\n",
                        placeFloor, floorRowsEqual(plainPlace == ItemCount / 2 - 1));
            StallProbe::take();

            // The whole book's detail page opened from the book's list on its
            // first item: from the click on "last" to its card, and from the
            // click on "previous" there, deep in the book, to the card of
            // the step. Beside them the step's item read by its offset, as
            // it was read before.
            StallProbe::setSection("whole-book detail page deep in the book");
            VokKrecordModel whole;
            whole.setSource(book, Kbase, VokKrecordModel::AllItems, ItemCount);
            QVector<double> lasts;
            const double stepBack = medianOfFive([&](int) {
                detail.showForModel(book, Kbase, VokKrecordModel::AllItems, whole.index(0, 1));
                QElapsedTimer timer;
                timer.start();
                detail.onCurrentChanged(DetailKrecordSheet::Last);
                lasts << msSince(timer);
                const int last = detail.currentIndex();
                timer.restart();
                detail.onCurrentChanged(DetailKrecordSheet::Previous);
                const double ms = detail.currentIndex() == last - 1 && last > 0 ? msSince(timer) : -1;
                detail.closeSheet();
                return ms;
            });
            figures << Figure{"whole book: last item", median(lasts), 100, playFloor};
            figures << Figure{"whole book: a step back from the last item", stepBack, 50, playFloor};
            // The bench's own read: neither a stall nor a span of the page.
            stalls += StallProbe::take();
            StallProbe::pause();
            const int total = whole.totalCount();
            const double byOffset = bestOf([&] {
                QVector<VokKrecord> found;
                VokKrecords::instance()->bookItems(book, found, total - 2, 1);
            });
            std::printf("whole book: the item before the last read by its offset %d: %.1f ms\n", total - 2, byOffset);
            StallProbe::take();
        }
        list.reset();
        StallProbe::pause();
        const QVector<StallProbe::Stall> playStalls = StallProbe::take();
        stalls += playStalls;
    }

    std::printf("%d items, %d mems\n", ItemCount, MemCount);
    if (!floorsReadTheStoresRows()) {
        VokLearningHost::install(nullptr);
        VokSingletons::destroyAll();
        return 1;
    }
    std::printf("%-42s %10s %10s %10s %8s\n", "", "page (ms)", "goal (ms)", "floor (ms)", "ratio");
    for (const Figure& f : qAsConst(figures)) {
        std::printf("%-42s %10.1f %10.1f %10.2f %8.1f %s\n", f.name, f.ms, f.goalMs, f.floorMs,
                    f.floorMs > 0 ? f.ms / f.floorMs : 0,
                    f.ms < 0 ? "(not reached)" : (f.ms <= f.goalMs ? "met" : "MISSED"));
    }
    StallProbe::print(stalls);
    StallProbe::print(StallProbe::takeSpans());
    VokLearningHost::install(nullptr);
    VokSingletons::destroyAll();
    return 0;
}
