/*
 * Works out what the day's reminder says and which book a study should open, without keeping any
 * state of its own. sums() condenses the tasks into totals and a state, while rows() and
 * infoText() prepare the lines of the dialog. studyChoice() turns a clicked row into mode, book
 * and count; for a kbase it relies on bookWithNewItems(), which tries the scheduled book, then the
 * kbase's usable books, then a fallback list.
 */
#include "vokremindplan.h"

#include <QCoreApplication>

#include "vokbook.h"
#include "vokbooks.h"
#include "vokestvocabbooks.h"
#include "vokkbases.h"
#include "vokkrecords.h"
#include "vokschedules.h"
#include "vokunits.h"
#include "vokuserinfostat.h"
#include "vokusers.h"

namespace VokRemindPlan {

namespace {
// Limits how many books of the kbase are counted for new items, since each one costs a call to
// krecordsLearnCount().
constexpr int CandidateBooks = 5;
constexpr int NeverStudied = -101;
// VokBooks::bookList()'s list of every book of the kbase.
constexpr int AllBooksOfKbase = 1;

// The texts belong to the VokRemindDialog context at run time; each call names it
// through QT_TRANSLATE_NOOP so lupdate files them there as well.
QString translated(const char* text)
{
    return QCoreApplication::translate("VokRemindDialog", text);
}

int newItemsOf(const QString& bookId, int kbiid)
{
    return VokKrecords::instance()->krecordsLearnCount(bookId, kbiid, NeverStudied).first;
}

// The first book of the list with never-studied items of the kbase.
QString firstWithNew(const QStringList& bookIds, int kbiid, int& newCount)
{
    for (const QString& id : bookIds) {
        if (id.isEmpty())
            continue;
        const int count = newItemsOf(id, kbiid);
        // Stops at the first match, so later books are not counted. Without a match newCount stays
        // as the caller set it.
        if (count != 0) {
            newCount = count;
            return id;
        }
    }
    return QString();
}
} // namespace

Sums sums(const VokTaskMap& tasks, int notebookNew, bool hasMems)
{
    Sums result;
    result.newSum = notebookNew;
    int seconds = 0;
    for (const VokMem::Task& task : tasks) {
        // Negative values count as 0, so one kbase cannot cancel another's work: -2 and 5 due add
        // up to 5.
        result.dueSum += qMax(0, task.due);
        result.newSum += qMax(0, task.newLeft);
        seconds += qMax(0, task.secondsLeft);
    }
    // Due items win over new ones: 3 due and 10 new give state 1. Without due items, remaining
    // study time alone is enough for state 2.
    if (result.dueSum > 0)
        result.state = 1;
    else if (result.newSum > 0 || seconds > 0)
        result.state = 2;
    else
        result.state = hasMems ? -1 : 0;
    return result;
}

QVector<Row> rows(const VokTaskMap& tasks, int notebookNew, int notebookDue, int appKbase)
{
    QVector<Row> list;
    if (notebookNew != 0 || notebookDue != 0)
        list.append({0, notebookNew, 0, notebookDue});
    auto rowOf = [](int kbiid, const VokMem::Task& task) {
        return Row{kbiid, task.newLeft, task.secondsLeft, task.due};
    };
    // The test avoids a row of default values for an absent kbase.
    if (tasks.contains(appKbase))
        list.append(rowOf(appKbase, tasks.value(appKbase)));
    for (auto it = tasks.constBegin(); it != tasks.constEnd(); ++it) {
        // The app's kbase already has its row further up: with tasks for 1, 3 and 5 and appKbase
        // 3, row 3 precedes the other two.
        if (it.key() != appKbase)
            list.append(rowOf(it.key(), it.value()));
    }
    return list;
}

QString infoText(const Row& row)
{
    QStringList counts;
    if (row.newLeft > 0)
        counts << translated(QT_TRANSLATE_NOOP("VokRemindDialog", "need to study %1")).arg(row.newLeft);
    if (row.dueCount > 0)
        counts << translated(QT_TRANSLATE_NOOP("VokRemindDialog", "need to review %1")).arg(row.dueCount);
    QString text = VokUnits::list(counts);
    if (row.secondsLeft > 0) {
        // The time gets a line of its own, but no empty line comes first when there are no counts.
        if (!text.isEmpty())
            text += QStringLiteral("\n");
        text += translated(QT_TRANSLATE_NOOP("VokRemindDialog", "need to study today %1"))
                    .arg(VokUserinfoStat::formatStudyTime(uint(row.secondsLeft), 2));
    }
    return text;
}

QString bookWithNewItems(int kbiid, int& newCount)
{
    // firstWithNew() writes the count just on success, so this is what makes it 0 when no book is
    // found.
    newCount = 0;
    VokBooks* books = VokBooks::instance();
    const VokSchedule plan = VokSchedules::instance()->scheduleOf(kbiid);
    if (!plan.bkid.isEmpty() && plan.bkid != VokKbases::instance()->dictBookId(kbiid)
        && books->isBookUsable(plan.bkid)) {
        // A scheduled book without new items does not end the search; the lists below are tried
        // next.
        const QString id = firstWithNew({plan.bkid}, kbiid, newCount);
        if (!id.isEmpty())
            return id;
    }
    QVector<VokBook> list;
    books->bookList(list, kbiid, AllBooksOfKbase);
    // The kbase's dictionary is looked things up in, not studied.
    const QString dictionary = VokKbases::instance()->dictBookId(kbiid);
    QStringList usable;
    for (const VokBook& book : qAsConst(list)) {
        // The limit applies to the books accepted, so the dictionary and unusable books do not use
        // up places.
        if (usable.size() == CandidateBooks)
            break;
        if (book._id != dictionary && books->isBookUsable(book._id))
            usable << book._id;
    }
    QString id = firstWithNew(usable, kbiid, newCount);
    if (!id.isEmpty())
        return id;
    QStringList estimate;
    for (const QString& bookId : VokEstvocabBooks::instance()->estvocabBookIdsByKbaseId(kbiid))
        estimate << bookId;
    // Used when the kbase has no estvocab books at all, not when those books have no new items.
    if (estimate.isEmpty())
        estimate = books->bookIdList(kbiid, {}, false, CandidateBooks);
    // May return an empty id, with newCount still 0; studyChoice() passes that on.
    return firstWithNew(estimate, kbiid, newCount);
}

StudyChoice studyChoice(int kbiid, int quota)
{
    StudyChoice choice;
    if (quota == 0)
        quota = DefaultQuota;
    const QString notebook = VokUsers::instance()->currentNotebookId();
    if (kbiid == 0) {
        choice.bookId = notebook;
        choice.count = quota;
    } else {
        choice.bookId = bookWithNewItems(kbiid, choice.bookNewCount);
        // Never more than the book holds: a quota of 20 and 8 new items give 8.
        choice.count = qMin(quota, choice.bookNewCount);
        choice.mode = choice.bookId == notebook ? 5 : 0;
    }
    // Reached with 0 when no book had new items; the request then carries the default count and an
    // empty book id.
    if (choice.count == 0)
        choice.count = DefaultQuota;
    return choice;
}

} // namespace VokRemindPlan
