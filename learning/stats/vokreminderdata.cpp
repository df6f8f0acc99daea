#include "vokreminderdata.h"

#include "apppref.h"
#include "vokbooks.h"
#include "vokdatautils.h"
#include "vokkrecords.h"
#include "vokmemstat.h"
#include "vokuser.h"
#include "vokusers.h"

bool VokReminderData::dataReadable()
{
    return VokMem::instance()->isReadable(AppPref::instance()->currentUserId());
}

VokReminderWork::TaskInfo VokReminderData::taskInfo()
{
    // Taken first: an item that falls due while the counts run is counted
    // again at its time.
    const uint nextDue = VokMem::instance()->nextDueTime(vokutils::serverNowSecs());
    TaskInfo info = countTasks();
    info.nextDue = nextDue;
    return info;
}

VokReminderWork::TaskInfo VokReminderData::countTasks()
{
    AppPref* pref = AppPref::instance();
    if (pref->isSimplifiedApp())
        return currentBookTask();
    TaskInfo info;
    info.tasks = VokMem::instance()->todayTasks();
    const QString notebook = VokUsers::instance()->localUser(pref->currentUserId()).notebkid;
    if (!notebook.isEmpty()) {
        const QPair<int, int> counts = VokKrecords::instance()->krecordsLearnCount(notebook, 0, -100);
        info.notebookNew = counts.first;
        info.notebookDue = counts.second;
    }
    return info;
}

VokReminderWork::TaskInfo VokReminderData::currentBookTask()
{
    TaskInfo info;
    const QString bookId = AppPref::instance()->currentBookId();
    VokMem::Task task;
    task.due = VokKrecords::instance()->krecordsLearnCount(bookId, 0, -100).second;
    info.tasks.insert(VokBooks::instance()->bookById(bookId).kbiid, task);
    return info;
}

QPair<int, int> VokReminderData::learnInfo()
{
    const QString uid = AppPref::instance()->currentUserId();
    VokMemStat* stats = VokMemStat::instance();
    return {int(stats->todayTime(uid)), int(stats->totalTime(uid))};
}

bool VokReminderData::bookRankCounts(const QString& bookId, VokRankCountMap& counts)
{
    const VokBook book = VokBooks::instance()->bookById(bookId);
    if (book._id.isEmpty())
        return false;
    counts = VokMem::instance()->bookRankCounts(book.kbiid, bookId);
    return true;
}

VokRankCountMap VokReminderData::kbaseRankCounts(int kbiid)
{
    return VokMem::instance()->kbaseRankCounts(AppPref::instance()->currentUserId(), kbiid);
}
