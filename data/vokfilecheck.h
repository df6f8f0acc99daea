#pragma once

#include <QByteArray>
#include <QString>

#include "voksqlstop.h"

// Whether one of the program's database files can be used, in two depths.
//
// atOpen() is what a file must pass before a connection is opened on it, and
// costs the same for an empty file and one of a million items: the header
// (SQLite's mark and a page size that fits the file), the schema, and the
// tables and columns the program reads in a file of its kind, each read
// through one row. It is asked on the GUI thread at every open.
//
// whole() reads every page (SQLite's quick check). It takes seconds on a
// large file that is not in the disk cache, so it runs on a worker once the
// window has shown (VokFileChecker).
//
// Both read through a connection of their own that cannot write: a damaged
// file is found exactly as it was. Any thread.
class VokFileCheck
{
public:
    enum class State {
        Sound,
        // SQLite says the file is no database or a broken one, or it lacks
        // what the program reads.
        Damaged,
        // The check could not say (busy, no memory, no room for the log, a
        // stop): nothing is known against the file.
        Unchecked,
    };

    // What the file holds, and so which tables and columns it must have.
    enum class Kind { User, Core, Books, Notebook };

    // Ends a whole() under way from another thread, at the check's next
    // page: VokSqlStop interrupts the step of the quick check, which reads
    // most of a file between two progress calls.
    using Stop = VokSqlStop;

    static State atOpen(const QString& file, Kind kind, QString* why = nullptr);
    // stop, when set, ends the check early (Unchecked).
    static State whole(const QString& file, Stop* stop = nullptr, QString* why = nullptr);

    // The file's device and inode: the same name may stand for a new file
    // later. Empty for a missing file.
    static QByteArray identity(const QString& file);

    // Whether the calling thread is inside one of these checks, or inside a
    // Reading: what SQLite reports of the damage a check comes upon is the
    // check's to answer.
    static bool isChecking();

    // While one lives, the calling thread reads a file known to be damaged
    // (a kept copy): the damage SQLite reports meanwhile is the reader's to
    // answer, not a sign that a file in use is damaged.
    class Reading
    {
    public:
        Reading();
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;
    };

    // SQLite's result codes that speak of the file itself: SQLITE_CORRUPT
    // and SQLITE_NOTADB, in any extended form.
    static bool isDamageCode(int code);
};
