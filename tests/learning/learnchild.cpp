// A learner that answers a study by a seeded script until it is killed;
// started by tst_learnkill with:
//   <program folder> <user id> <book id> <items> <seed>
//                                                  learn the whole book
//   <program folder> <user id> recover            open the user's file, let
//                                                  the writer take up what a
//                                                  killed run left, and end
// While learning it prints, one line each, flushed at once:
//   "ready"                          the study has started
//   "state <msecs> <ref id> <level>" what finishing the page now would write
//                                    for an item just answered (a level, or
//                                    "none" for no row); also for each item a
//                                    page end gives up or passes
//   "alive <msecs>"                  after every answer, and now and then
//                                    once the study is over
// (msecs: the wall clock in milliseconds since the epoch).

#include <cstdio>

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QThread>

#include "apppref.h"
#include "learnscript.h"
#include "vokdatabase.h"
#include "voklearncontroller.h"
#include "vokmemsave.h"
#include "vokrandom.h"
#include "vokutils.h"

namespace {
void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

bool waitForWriter()
{
    VokMemSave* writer = VokMemSave::instance();
    for (int waited = 0; waited < 60000; waited += 10) {
        if (writer->isIdle())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        writer->waitUntilNotBusy(10);
    }
    return false;
}

// What finishing the page now would write for item index of the page.
void sayState(VokLearnController* c, int index)
{
    if (index < 0 || index >= c->count())
        return;
    const VokLearnEntry entry = c->entryIfFinishedNow(index);
    const bool written = entry.answeredAt != 0 && entry.newLevel >= -1 && entry.newLevel <= 15;
    say(QStringLiteral("state %1 %2 %3")
            .arg(now())
            .arg(c->itemAt(index).ref_id, written ? QString::number(entry.newLevel) : QStringLiteral("none")));
}

// One answer of the script: Known, "don't know" (Forget) often enough that
// failed items wait on the page, a Skip now and then, a rank on the item or
// on a few items of the group. Each answered item's state is said after the
// answer while its page is on screen (a page end says its items itself).
void answerOnce(VokLearnController* c, QRandomGenerator& random)
{
    static const QList<int> ranks{1, 3, 4};
    const int roll = int(random.bounded(100));
    const int page = c->pageSerial();
    std::vector<int> answered{c->currentIndex()};
    if (roll < 50) {
        c->answer(1, 2);
    } else if (roll < 75) {
        c->answer(0, 2);
    } else if (roll < 83) {
        c->answer(-1, 0);
    } else if (roll < 93) {
        c->setMarkedLevel(ranks.at(int(random.bounded(ranks.size()))));
        c->answer(2, 1);
    } else {
        answered.clear();
        VokTest::markRankOnGroup(c, ranks.at(int(random.bounded(ranks.size()))),
                                 [&answered](int item) { answered.push_back(item); });
    }
    if (c->pageSerial() != page)
        return;
    for (int index : answered)
        sayState(c, index);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    Vok::setApplicationDirOverride(args.at(1));
    const QString uid = args.at(2);
    VokDatabase* database = VokDatabase::instance();
    // As the program does: what a killed run kept is written when its
    // user's file opens.
    QObject::connect(database, &VokDatabase::userFileOpened, VokMemSave::instance(), &VokMemSave::recover);
    AppPref::instance()->setCurrentUserId(uid);
    if (!database->open())
        return 3;
    if (args.at(3) == QLatin1String("recover")) {
        const bool written = waitForWriter();
        // End as the program does: the writer's thread has ended and the
        // user's file is closed before the process takes its statics down.
        VokMemSave::destroyInstance();
        VokDatabase::destroyInstance();
        return written ? 0 : 4;
    }
    if (args.size() < 6 || !waitForWriter())
        return 2;

    const quint32 seed = args.at(5).toUInt();
    VokRandom::setSeed(seed);
    QRandomGenerator random(seed);
    VokLearnController* c = VokLearnController::instance();
    // Passes, removals and the items a page end gives up change what the
    // page would write, also when the answer then ends the page.
    QObject::connect(c, &VokLearnController::passed, [c](uint index, int) { sayState(c, int(index)); });
    QObject::connect(c, &VokLearnController::removeKrecord, [c](int index) { sayState(c, index); });
    bool learned = false;
    QObject::connect(c, &VokLearnController::allLearned, [&learned] { learned = true; });
    const QString book = args.at(3);
    c->start(VokLearnController::All, book, 0, -100, args.at(4).toInt(), 0);
    say(QStringLiteral("ready"));
    while (!learned && c->next()) {
        answerOnce(c, random);
        say(QStringLiteral("alive %1").arg(now()));
        // A few moments between answers, as a quick learner takes them.
        const qint64 until = now() + 5 + random.bounded(20);
        while (now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // The study is over: wait to be killed, as a program at its last
    // dialog does.
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
        say(QStringLiteral("alive %1").arg(now()));
    }
}
