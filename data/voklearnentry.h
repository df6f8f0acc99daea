#pragma once

#include <QMetaType>
#include <QVector>

// The learning algorithm's outcome for one item of a page. The data store
// reads and writes it (the mems writer and the statistics), so it lives here
// where no layer has to link upward to reach it. A default entry is "nothing
// happened yet": every field 0 except newLevel, -2 meaning "not set".
struct VokLearnEntry
{
    // When a failed item may be shown again (seconds since 1970); 0 = not
    // scheduled; -1 = the user set the item's level explicitly (mastered).
    int due = 0;
    // Failures of the item in this page.
    int failCount = 0;
    // Correct answers in a row since the last failure; 3 = done; -1 = given
    // up at the end of the page.
    int stage = 0;
    // Learning seconds spent on the item.
    int seconds = 0;
    int oldLevel = 0;
    // -2 = not set.
    int newLevel = -2;
    int kbiid = 0;
    // Server-corrected time of the last answer; 0 = not answered in this page.
    uint answeredAt = 0;
};

Q_DECLARE_METATYPE(VokLearnEntry)
Q_DECLARE_METATYPE(QVector<VokLearnEntry>)
