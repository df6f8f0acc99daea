#include "reminderbench.h"

#include <cstdio>

#include <QDateTime>

#include "sqlitefloor.h"
#include "vokclock.h"
#include "vokdatautils.h"
#include "vokremindercontroller.h"
#include "vokreminderdata.h"

namespace {
constexpr int KbaseId = 1;
// The review times start here, one mem a second in id order.
constexpr qint64 FirstReview = 1700000000;

// The program's clock, moved by the benchmark.
class BenchClock : public VokClock
{
public:
    explicit BenchClock(qint64 secs)
        : m_msecs(secs * 1000)
    { }
    QDateTime utcNow() const override { return QDateTime::fromMSecsSinceEpoch(m_msecs, Qt::UTC); }
    qint64 msecsSinceEpoch() const override { return m_msecs; }
    void advanceSecs(qint64 secs) { m_msecs += secs * 1000; }

private:
    qint64 m_msecs;
};

bool sameTasks(const VokTaskMap& a, const VokTaskMap& b)
{
    if (a.keys() != b.keys())
        return false;
    for (auto it = a.constBegin(); it != a.constEnd(); ++it) {
        const VokMem::Task& other = b.value(it.key());
        if (it->newLeft != other.newLeft || it->secondsLeft != other.secondsLeft || it->due != other.due)
            return false;
    }
    return true;
}
} // namespace

QVector<Timing> reminderTimings(const QString& uid, const QString& userFile)
{
    constexpr int Spacing = VokReminderController::DueSpacingMs / 1000;
    QVector<Timing> timings;
    SqliteFloor floor(userFile);
    if (!floor.exec("UPDATE mems SET nrt = " + QString::number(FirstReview) + " + id")) {
        std::fprintf(stderr, "spreading the review times failed: %s\n", qPrintable(floor.error()));
        return timings;
    }
    const qint64 mems = floor.scalar("SELECT count(*) FROM mems WHERE uid = ?", {uid});
    // Half of the mems due, the other half falling due one a second.
    const qint64 start = FirstReview + mems / 2;
    BenchClock clock(start);
    VokClock::setInstance(&clock);
    const QString window = "SELECT count(*) FROM mems INDEXED BY mems_uid_kbiid_nrt WHERE uid = ? AND kbiid = ? "
                           "AND nrt > ? AND nrt <= ?";
    const QString due = "SELECT count(*) FROM mems INDEXED BY mems_uid_kbiid_nrt WHERE uid = ? AND kbiid = ? "
                        "AND nrt <= ?";
    std::printf("task line: the floors count the user's mems of kbase %d on mems_uid_kbiid_nrt (uid, kbiid, nrt); "
                "%lld mems, due one a second from %lld\n",
                KbaseId, mems, static_cast<long long>(FirstReview));

    VokReminderData reminder;
    qint64 check = reminder.taskInfo().tasks.value(KbaseId).due;
    const QString fellDue = QStringLiteral("task line: items fell due (%1 s)").arg(Spacing);
    {
        // What the kept count grew by when the clock moved on, beside the
        // floor's count of the mems that fell due meanwhile.
        const qint64 from = clock.msecsSinceEpoch() / 1000;
        const int before = reminder.taskInfo().tasks.value(KbaseId).due;
        clock.advanceSecs(Spacing);
        const int grown = reminder.taskInfo().tasks.value(KbaseId).due - before;
        printFloorRowsEqual(fellDue, grown > 0 && floor.scalar(window, {uid, KbaseId, from, from + Spacing}) == grown);
    }
    qint64 floorAt = clock.msecsSinceEpoch() / 1000;
    timings << measure(
        fellDue, 15, 5,
        [&](int) {
            clock.advanceSecs(Spacing);
            check += reminder.taskInfo().tasks.value(KbaseId).due;
        },
        [&](int) {
            check += floor.scalar(window, {uid, KbaseId, floorAt, floorAt + Spacing});
            floorAt += Spacing;
        });
    // Besides the count, the refresh asks whether anything was written, the
    // next review time, the day's plan and the user's notebook: a handful of
    // statements beside the floor's one, whatever the number of mems.
    timings.last().goal = 8.0;
    const QString whole = QStringLiteral("task line: whole count (after a change)");
    {
        const qint64 now = vokutils::serverNowSecs();
        const VokTaskMap kept = reminder.taskInfo().tasks;
        const VokTaskMap wholeCount = VokReminderData().taskInfo().tasks;
        std::printf("task line: counts kept up equal a whole count %s (%d due)\n",
                    sameTasks(kept, wholeCount) ? "yes" : "NO", kept.value(KbaseId).due);
        reminder.forgetCounts();
        printFloorRowsEqual(whole,
                            floor.scalar(due, {uid, KbaseId, now}) == reminder.taskInfo().tasks.value(KbaseId).due);
    }
    timings << measure(
        whole, 5, 1,
        [&](int) {
            reminder.forgetCounts();
            check += reminder.taskInfo().tasks.value(KbaseId).due;
        },
        [&](int) {
            check += floor.scalar(due, {uid, KbaseId, vokutils::serverNowSecs()});
        });
    VokClock::setInstance(nullptr);
    std::printf("(task line checksum %lld)\n", static_cast<long long>(check));
    return timings;
}
