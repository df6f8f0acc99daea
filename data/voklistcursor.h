#pragma once

#include <QMetaType>
#include <QtGlobal>

// Where a list read in limited pages stopped: the sort key and the row of
// the last id handed out. The next page starts strictly past it, so a page
// costs the same at the start of a long list as deep inside it, and rows
// removed from what is already shown do not shift what comes next.
struct VokListCursor
{
    qint64 key = 0;
    qint64 row = 0;
    bool started = false;
    // Set once a page came back shorter than asked: nothing is left.
    bool done = false;

    // The cursor of a list read to its end.
    static VokListCursor ended()
    {
        VokListCursor cursor;
        cursor.done = true;
        return cursor;
    }
};

// Handed across threads with a page of ids (VokLearnLoader).
Q_DECLARE_METATYPE(VokListCursor)
