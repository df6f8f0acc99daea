#pragma once

#include <QString>

// What the data store tells the program of a database file it could not use
// as it is (VokDataHost::reportDatabaseProblem), for the user to learn what
// happened to the file and what to do.
struct VokDatabaseProblem
{
    enum class Kind {
        // SQLite or the checks found the file damaged.
        Damaged,
        // The file could not be opened or made: its disk has no room.
        NoRoom,
    };
    // What the file holds, which decides what the user can expect back.
    enum class Holds {
        // The user's learning data: what was synced comes back from the
        // server, answers not yet synced stay in a kept file.
        LearningData,
        // The user's notebook: the same for notes.
        Notes,
        // Data of the program (kbases, the book list): filled from the
        // server or the program's own copy.
        ProgramData,
    };

    Kind kind = Kind::Damaged;
    Holds holds = Holds::LearningData;
    // The file's name where the program keeps it.
    QString file;
    // Damaged: the name the damaged file (or an exact copy) was kept under;
    // empty when it could not be kept.
    QString keptAs;
    // Damaged: a new file from the template took its place.
    bool replaced = false;
    // The folder whose disk had no room: a NoRoom problem, or a damaged file
    // that could not be kept or replaced for want of room. Empty otherwise.
    QString fullFolder;
};
