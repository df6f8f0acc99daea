/*
 * Reads the current user's figures for one pass of the reminder thread from the shared stores:
 * open tasks, learning times and counts per rank. taskInfo() fixes one time and hands it to every
 * count of the pass, so the figures agree with each other. The due counts stay in m_due from pass
 * to pass until forgetCounts() drops them.
 */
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
    // One time for the counts and the next review time after them: an item
    // whose time comes while they run is counted at its time.
    const uint now = vokutils::serverNowSecs();
    const uint nextDue = VokMem::instance()->nextDueTime(now);
    TaskInfo info = countTasks(now);
    info.nextDue = nextDue;
    return info;
}

void VokReminderData::forgetCounts()
{
    m_due.forget();
}

VokReminderWork::TaskInfo VokReminderData::countTasks(uint now)
{
    AppPref* pref = AppPref::instance();
    if (pref->isSimplifiedApp())
        return currentBookTask(now);
    TaskInfo info;
    info.tasks = VokMem::instance()->todayTasks(m_due.byKbase(now));
    const QString notebook = VokUsers::instance()->localUser(pref->currentUserId()).notebkid;
    // Without a notebook both notebook counts keep the 0 that TaskInfo starts with.
    if (!notebook.isEmpty()) {
        const QPair<int, int> counts = m_due.ofBook(notebook, now);
        info.notebookNew = counts.first;
        info.notebookDue = counts.second;
    }
    return info;
}

VokReminderWork::TaskInfo VokReminderData::currentBookTask(uint now)
{
    TaskInfo info;
    const QString bookId = AppPref::instance()->currentBookId();
    VokMem::Task task;
    // ofBook() returns (new, due); only the due half goes into the task.
    task.due = m_due.ofBook(bookId, now).second;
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
    // An empty _id means the book was not found; counts is then left as the caller passed it.
    if (book._id.isEmpty())
        return false;
    counts = VokMem::instance()->bookRankCounts(book.kbiid, bookId);
    return true;
}

VokRankCountMap VokReminderData::kbaseRankCounts(int kbiid)
{
    return VokMem::instance()->kbaseRankCounts(AppPref::instance()->currentUserId(), kbiid);
}
