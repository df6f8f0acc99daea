#pragma once

#include <vector>

#include <QObject>

#include "voklearnentry.h"

// Decides, inside one page of items, which item is shown next and when an
// item counts as learnt. New items enter a working group of at most 20; a
// failed item comes back after 5 seconds and must then be answered right
// three times in a row, 15 and 30 seconds apart. Works on item indices only.
class VokLearnAlgorithm : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxGroupSize = 20;

    // How an item was answered.
    enum Answer {
        Removed = -1,
        Forgotten = 0,
        Known = 1,
        // Known, and its level set by the user: it leaves the review.
        Mastered = 2,
    };

    explicit VokLearnAlgorithm(QObject* parent = nullptr);

    void setCount(int n);
    void reset();
    void start();
    void setCurrent(int i);
    int nextItem();
    // An Answer.
    void answer(int result);
    void giveUp();
    int handOut(int i);

    void setHoldFinish(bool hold) { m_holdFinish = hold; }
    bool isHoldingFinish() const { return m_holdFinish; }
    int currentItem() const { return m_current; }
    int count() const { return m_total; }
    int nextIndex() const { return m_nextIndex; }
    bool isSettled() const;

    VokLearnEntry& entry(int i) { return m_entries[static_cast<size_t>(i)]; }
    const VokLearnEntry& entry(int i) const { return m_entries[static_cast<size_t>(i)]; }
    const std::vector<VokLearnEntry>& entries() const { return m_entries; }
    const std::vector<int>& waitingItems() const { return m_waiting; }
    const std::vector<int>& activeItems() const { return m_active; }
    const std::vector<int>& passedItems() const { return m_passed; }
    const std::vector<int>& removedItems() const { return m_removed; }

signals:
    void finishStudy();
    void removeItem(int item);
    void passed(uint item, int result, int failCount);
    void addItem(int first, int count);

private:
    void fail();
    void know(int result);
    void remove();
    void afterPassOrRemoval(int result);
    void endPageEarly();
    int answeredCount() const;
    static qint64 now();

    // Index = item index of the page.
    std::vector<VokLearnEntry> m_entries;
    // Handed out and not yet shown, in showing order; the front may be on screen.
    std::vector<int> m_waiting;
    // Failed items waiting to be shown again, in order of their first failure.
    std::vector<int> m_active;
    std::vector<int> m_passed;
    std::vector<int> m_removed;
    // Lowest item index not yet handed out; -1 before the first start.
    int m_nextIndex = -1;
    int m_current = -1;
    int m_total = 0;
    int m_groupSize = 0;
    // Set during a batch of answers: the page does not end by itself.
    bool m_holdFinish = false;
};
