#pragma once

#include <QString>
#include <QVector>

#include "benchtiming.h"

// The learning data against plain SQLite on the benchmark's book: selecting
// a learning page (new, due, mixed), the level and rank counts of the book
// and of its kbase, and saving a page of 100 results. Prints how many
// commits a saved page took.
QVector<Timing> learningTimings(const QString& bookId, const QString& uid, int packId, const QString& packFile,
                                const QString& userFile);
