#pragma once

#include <QString>

// The user's memory state of one krecord: one row of table mems. A mem id of
// 0 means the user never learned the item (there is no row).
struct VokMemRecord
{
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
