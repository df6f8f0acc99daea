#pragma once

#include <functional>
#include <vector>

#include "voklearncontroller.h"

// ---- Answer scripts shared by the controller tests and the killed learner ----
namespace VokTest {

// A rank marked on the current item and up to two more of its group, as the
// learn page marks several items in the word cloud: one answer each, the
// last one flagged, and the current item back in place unless the last
// answer ended the page. marked hears each item as it is marked.
inline void markRankOnGroup(VokLearnController* c, int rank, const std::function<void(int)>& marked = {})
{
    const int current = c->currentIndex();
    std::vector<int> batch{current};
    for (int item : c->algorithm().waitingItems()) {
        if (batch.size() < 3 && item != current)
            batch.push_back(item);
    }
    const int page = c->pageSerial();
    for (size_t i = 0; i < batch.size(); ++i) {
        if (marked)
            marked(batch.at(i));
        c->setIndex(batch.at(i));
        c->setMarkedLevel(rank);
        c->setLastOfBatch(i + 1 == batch.size());
        c->answer(2, 0);
    }
    if (c->pageSerial() == page)
        c->setIndex(current);
}

} // namespace VokTest
