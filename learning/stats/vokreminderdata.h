#pragma once

#include "vokreminderwork.h"

// The reminder thread's figures from the data store: the day's tasks by the
// user's schedules and due items, the notebook's counts, learning times and
// the per-rank counts of a book or kbase, all of the current user.
class VokReminderData : public VokReminderWork
{
public:
    bool dataReadable() override;
    TaskInfo taskInfo() override;
    QPair<int, int> learnInfo() override;
    bool bookRankCounts(const QString& bookId, VokRankCountMap& counts) override;
    VokRankCountMap kbaseRankCounts(int kbiid) override;

private:
    TaskInfo countTasks();
    // The simplified edition plans nothing: one entry with the current
    // book's due items.
    TaskInfo currentBookTask();
};
