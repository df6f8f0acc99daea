#pragma once

#include <QString>

// The user's memory state of one krecord: one row of table mems. A mem id of
// 0 means the user never learned the item (there is no row).
struct VokMemRecord
{
    // Levels: -1 ignored, 0 new, 1 to 14 learning, 15 finished.
    static constexpr int IgnoredLevel = -1;
    static constexpr int TopLevel = 15;

    int id = 0;
    int level = 0;
    int df = 0;
    QString memo;
    uint ts = 0;
    uint nrt = 0;
    QString krid;
    QString krid1;
    QString bkid;
    QString bkid1;
};
