// A learner that answers a study by a seeded script until it is killed;
// started by tst_learnkill with:
//   <program folder> <user id> <book id> <items> <seed>
//                                                  learn the whole book
//   <program folder> <user id> recover            open the user's file, let
//                                                  the writer take up what a
//                                                  killed run left, and end
// While learning it prints, one line each, flushed at once:
//   "ready"                          the study has started
//   "final <msecs> <ref id> <level>" an item's result became final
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

// One answer of the script: mostly Known, some Forget, a Skip now and then,
// a rank on the item or on a few items of the group.
void answerOnce(VokLearnController* c, QRandomGenerator& random)
{
    static const QList<int> ranks{1, 3, 4};
    const int roll = int(random.bounded(100));
    if (roll < 55) {
        c->answer(1, 2);
    } else if (roll < 75) {
        c->answer(0, 2);
    } else if (roll < 80) {
        c->answer(-1, 0);
    } else if (roll < 92) {
        c->setMarkedLevel(ranks.at(int(random.bounded(ranks.size()))));
        c->answer(2, 1);
    } else {
        VokTest::markRankOnGroup(c, ranks.at(int(random.bounded(ranks.size()))));
    }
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
    QObject::connect(c, &VokLearnController::passed, [c](uint index, int) {
        if (int(index) >= c->count())
            return;
        say(QStringLiteral("final %1 %2 %3")
                .arg(now())
                .arg(c->itemAt(int(index)).ref_id)
                .arg(c->algorithm().entry(int(index)).newLevel));
    });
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
