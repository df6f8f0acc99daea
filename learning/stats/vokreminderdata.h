#pragma once

#include "vokduecounts.h"
#include "vokreminderwork.h"

// The reminder thread's figures from the data store: the day's tasks by the
// user's schedules and due items, the notebook's counts, learning times and
// the per-rank counts of a book or kbase, all of the current user.
//
// The due counts are kept between passes (VokDueCounts): a pass that comes
// because items fell due counts only those, while nothing else changed.
class VokReminderData : public VokReminderWork
{
public:
    bool dataReadable() override;
    TaskInfo taskInfo() override;
    void forgetCounts() override;
    QPair<int, int> learnInfo() override;
    bool bookRankCounts(const QString& bookId, VokRankCountMap& counts) override;
    VokRankCountMap kbaseRankCounts(int kbiid) override;

private:
    TaskInfo countTasks(uint now);
    // The simplified edition plans nothing: one entry with the current
    // book's due items.
    TaskInfo currentBookTask(uint now);

    VokDueCounts m_due;
};
