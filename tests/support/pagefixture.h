#pragma once

#include <QString>

#include "vokkrecord.h"
#include "voklearnentry.h"

// The items and answers of a learned page, as the learning engine hands
// them to the mems writer: for the child programs that learn and are killed.
namespace VokTest {

// Item ref of book (kbase 1), its own id "id-<ref>".
inline VokKrecord pageItem(const QString& ref, const QString& book)
{
    VokKrecord record;
    record._id = "id-" + ref;
    record.ref_id = ref;
    record.kbiid = 1;
    record.bkid = book;
    return record;
}

// An answer at at that took the item from oldLevel to newLevel (kbase 1,
// the third stage), after failures failed tries and seconds seconds.
inline VokLearnEntry pageAnswer(int oldLevel, int newLevel, uint at, int failures = 0, int seconds = 12)
{
    VokLearnEntry entry;
    entry.oldLevel = oldLevel;
    entry.newLevel = newLevel;
    entry.failCount = failures;
    entry.stage = 3;
    entry.seconds = seconds;
    entry.kbiid = 1;
    entry.answeredAt = at;
    return entry;
}

} // namespace VokTest
