#pragma once

#include <QString>

// Puts a fresh database, made from its template, in place of a damaged file
// that the program has open while it runs, and keeps an exact copy of the
// damaged one beside it first.
//
// The file is not renamed: every thread has its own connections to it, and
// a connection left open on a renamed file writes on into the kept copy and,
// as the last one to close, deletes the log of the new file by its name.
// Instead the new content goes into the same file through SQLite (its
// backup, page by page, which reads no damaged tree), in one write
// transaction: every connection stays open and sees the new file at its next
// statement, and a worker's transaction lands wholly before the copy is
// taken or wholly in the new file, never in neither. The copy is taken while
// that write lock is held, so nothing changes the file under it.
//
// GUI thread (it takes moments: one copy of the file and of the template).
class VokFileRenewal
{
public:
    enum class Result {
        Renewed,
        // Another connection is writing: try again in a moment.
        Busy,
        // No room for the copy: the file is as it was, no copy is left.
        NoRoom,
        // The file could not be written or the template read: the file is as
        // it was, no copy is left.
        Failed,
    };

    // keptAs gets the copy's name (VokFileUtil::asideName) when renewed.
    static Result renew(const QString& file, const QString& templateFile, QString* keptAs);
};
