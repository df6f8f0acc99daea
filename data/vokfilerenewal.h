#pragma once

#include <QString>

#include "vokrenewalnote.h"

struct sqlite3;
struct sqlite3_backup;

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
// Before the copy a note beside the file names it (VokRenewalNote), and the
// new content carries the note's mark: a run that ends at any step leaves
// what the next open needs to settle the renewal. The note stays until the
// user has been told (VokDatabase).
//
// The steps are lock(), writeNote(), keepCopy() and replace(), in this
// order, each Renewed when it succeeded; renew() takes them all. A renewal
// that ends before replace() succeeded leaves the file as it was and no
// copy or note of its own.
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

    VokFileRenewal(const QString& file, const QString& templateFile);
    ~VokFileRenewal();
    VokFileRenewal(const VokFileRenewal&) = delete;
    VokFileRenewal& operator=(const VokFileRenewal&) = delete;

    // Takes the file's write lock, held until the renewal ends, so that
    // nothing is committed between the copy and the new content.
    Result lock();
    // Puts the note on the disk: a copy is never kept without one.
    Result writeNote();
    // The exact copy of the file and its log.
    Result keepCopy();
    // The template's content, with the note's marks, in place of the file's,
    // in one transaction.
    Result replace();
    // The copy's name (VokFileUtil::asideName) once it is kept.
    QString keptAs() const { return m_note.keptAs; }

    // All the steps; keptAs gets the copy's name when renewed.
    static Result renew(const QString& file, const QString& templateFile, QString* keptAs);

private:
    // Ends the renewal: one that did not replace the file leaves no copy
    // and no note.
    void end(bool renewed);

    QString m_file;
    QString m_template;
    VokRenewalNote m_note;
    sqlite3* m_target = nullptr;
    sqlite3* m_source = nullptr;
    sqlite3_backup* m_backup = nullptr;
    bool m_noteWritten = false;
    bool m_copyKept = false;
    bool m_renewed = false;
};
