#pragma once

#include <QMap>
#include <QMetaType>
#include <QPair>
#include <QString>

#include "vokmem.h"

// The payloads of the reminder thread, carried in a QVariant.
// "TASKMAP": kbase iid -> what is left of the day's plan and what is due.
using VokTaskMap = QMap<int, VokMem::Task>;
// "RANK_COUNT_MAP": rank key -> (count, rank name) of one book or kbase.
using VokRankCountMap = VokMem::RankCounts;

Q_DECLARE_METATYPE(VokMem::Task)

// What one pass of the reminder thread computes. Runs on the reminder
// thread: an implementation reads only through connections of the calling
// thread.
class VokReminderWork
{
public:
    struct TaskInfo
    {
        VokTaskMap tasks;
        // The notebook's items never studied and due for review.
        int notebookNew = 0;
        int notebookDue = 0;
        // The user's first review time after the count (server seconds),
        // when the due counts grow; 0 when none lies ahead.
        uint nextDue = 0;
    };

    virtual ~VokReminderWork() = default;

    // Whether the current user's learning data can be read at all: figures
    // read from data that cannot be read are unknown, not zero.
    virtual bool dataReadable() { return true; }

    virtual TaskInfo taskInfo() = 0;
    // The next taskInfo() counts every due item again, not only those
    // that fell due since the last count.
    virtual void forgetCounts() { }
    // Today's and all learning time of the current user, in seconds.
    virtual QPair<int, int> learnInfo() = 0;
    // False when there is no such book: nothing is reported for it.
    virtual bool bookRankCounts(const QString& bookId, VokRankCountMap& counts) = 0;
    virtual VokRankCountMap kbaseRankCounts(int kbiid) = 0;
};
