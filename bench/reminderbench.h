#pragma once

#include <QString>
#include <QVector>

#include "benchtiming.h"

// The home page's task line counted as the reminder thread counts it, on the
// benchmark user's mems (kbase 1) with their review times spread one a
// second around now: the count that comes when items fell due (30 s of them,
// the spacing of such counts) beside the plain count of those same rows, and
// the whole count after a change beside the plain count of every due row,
// each on the best index. Moves the program's clock; rewrites the review
// times of the user's mems.
QVector<Timing> reminderTimings(const QString& uid, const QString& userFile);
