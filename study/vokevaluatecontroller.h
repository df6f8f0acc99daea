#pragma once

#include <QString>
#include <QVector>

#include "voklearnitemcontroller.h"
#include "voksingleton.h"

// The vocabulary estimate of a kbase, without widgets: a sample of N items
// drawn from the kbase's four graded books in fixed shares, shuffled into one
// list, the answers the page counts, a running estimate that grows with
// every passed item, and the one saving of the result into the estimate
// history. The estimate page drives it and shows its numbers.
class VokEvaluateController : public VokLearnItemController, public VokSingleton<VokEvaluateController>
{
    Q_OBJECT
    friend class VokSingleton<VokEvaluateController>;

public:
    // The graded books every evaluable kbase has.
    static constexpr int BookCount = 4;

    // Whether a run on the kbase can start: a word kbase whose estimate row
    // names its four books, each of them a book this computer knows.
    static bool canEstimate(int kbiid);

    // Resets, then draws sampleCount items of the kbase's books; the current
    // index stays -1 until the first next().
    void start(int kbiid, int sampleCount);
    void reset();

    // Moves to the next item; after the last one emits allEvaluated() and
    // returns false, leaving the index where it was.
    bool next();
    bool isLast() const { return m_current + 1 == m_itemCount; }
    int itemCount() const { return m_itemCount; }
    int sampleCount() const { return m_sampleCount; }
    int passedCount() const { return m_passedCount; }
    void setPassedCount(int count) { m_passedCount = count; }
    int unpassedCount() const { return m_unpassedCount; }
    void setUnpassedCount(int count) { m_unpassedCount = count; }
    // Items not answered at all; "don't know" (Forget, or Space) counts as
    // not passed.
    int unansweredCount() const { return qMax(0, m_itemCount - m_passedCount - m_unpassedCount); }
    int estimate() const { return m_estimate; }

    // Adds the weight of the current item (the number of its book's items
    // one passed sample item stands for) and returns the new estimate.
    int addToEstimate();

    // Writes this run into the estimate history, once: false when the
    // write failed, the run was saved already or it had no items (a kbase
    // whose estimate books are not there cannot be estimated).
    bool saveHistory(int elapsedSeconds);
    bool isHistorySaved() const { return m_historySaved; }

    // What the draw worked with, for the page and for tests.
    QVector<QString> bookIds() const { return m_bookIds; }
    QVector<int> quotas() const { return m_quotas; }
    QVector<int> bookSizes() const { return m_bookSizes; }

    // The share of each of the four books in a sample of n items.
    static QVector<int> quotasFor(int n);
    // The weight of one passed item of book i (0 for a quota of 0 or a
    // book outside the list).
    static int weightOf(int bookIndex, const QVector<int>& sizes, const QVector<int>& quotas);

signals:
    void allEvaluated();

private:
    VokEvaluateController() = default;
    void draw();
    static int namedBooks(const QVector<QString>& bookIds);

    int m_passedCount = 0;
    int m_unpassedCount = 0;
    int m_itemCount = 0;
    int m_sampleCount = 0;
    int m_estimate = 0;
    QVector<QString> m_bookIds;
    QVector<int> m_quotas;
    QVector<int> m_bookSizes;
    bool m_historySaved = false;
};
