#pragma once

#include <QString>
#include <QVector>

#include "vokreminderwork.h"

// What the task panel and the remind dialog make of the day's tasks, apart
// from their widgets.
namespace VokRemindPlan {

// The task panel's figures.
struct Sums
{
    int dueSum = 0;
    int newSum = 0;
    // 1 items due now, 2 study left today, -1 nothing left (the user has
    // studied before), 0 never studied.
    int state = 0;
};
Sums sums(const VokTaskMap& tasks, int notebookNew, bool hasMems);

// One row of the remind dialog; kbiid 0 is the notebook.
struct Row
{
    int kbiid = 0;
    int newLeft = 0;
    int secondsLeft = 0;
    int dueCount = 0;

    bool operator==(const Row& other) const
    {
        return kbiid == other.kbiid && newLeft == other.newLeft && secondsLeft == other.secondsLeft &&
               dueCount == other.dueCount;
    }
};
// The notebook first (when it has anything), then the application's own
// kbase, then the others in key order.
QVector<Row> rows(const VokTaskMap& tasks, int notebookNew, int notebookDue, int appKbase);
// The row's line under its name: what is left to study and review today.
QString infoText(const Row& row);

// What a Study button starts.
struct StudyChoice
{
    // 0 learn new items, 5 learn from the notebook.
    int mode = 0;
    int count = 0;
    // Empty when no book of the kbase has new items.
    QString bookId;
    // Never-studied items of the chosen book.
    int bookNewCount = 0;
};
// The default number of new items of a study without a plan.
constexpr int DefaultQuota = 10;
// quota: the row's new items left today, 0 when it has none.
StudyChoice studyChoice(int kbiid, int quota);
// The book a study of the kbase starts from: the first of the candidates
// with never-studied items (the plan's book unless it is the dictionary,
// the kbase's first five usable books, its estimate books or five of its
// book ids); newCount gets its never-studied count.
QString bookWithNewItems(int kbiid, int& newCount);

} // namespace VokRemindPlan
