#pragma once

#include <QString>

struct sqlite3;

// A renewal of a damaged database file, written beside the file before
// anything of it is kept, and removed once the user has been told.
//
// A renewal takes steps that no single write covers: an exact copy kept
// beside the file (VokFileRenewal) or the file moved aside (at open), the
// template's content put in its place, the box that tells the user. A run
// that ends between two of them (killed, a crash, a power cut) leaves the
// note, and the next open of the file settles it (VokDatabase): a copy whose
// renewal never happened is removed, as the file still holds all it held; a
// file moved aside gets its new file; a renewal that happened is told. Which
// of these it was, the file's content itself says: the new content carries
// the note's mark (the file's application id), written in the transaction
// that puts it in place.
//
// In that same transaction a new user's file names the kept copy whose rows
// it is still to take over (a "kept_copy:<name>" row of its prefs), and the
// take-over removes the name in the transaction that brings the rows
// (VokMemSave): what the kept copy holds comes over once, whatever ends a
// run and whenever the file is opened again.
class VokRenewalNote
{
public:
    enum class How {
        // An exact copy was kept; the file takes new content in place.
        Copied,
        // The file was moved aside whole; a new file takes its name.
        Moved,
    };

    // The note's own file, beside file.
    static QString noteFile(const QString& file);
    // A mark no earlier renewal of the file gave it (never 0, a file's
    // application id until then).
    static quint32 newMark();

    QString keptAs;
    How how = How::Copied;
    quint32 mark = 0;

    // Puts the note of file on the disk before it returns. False when it
    // could not be written: nothing may then be kept or replaced.
    bool write(const QString& file) const;
    // The note of file; false when there is none (or it cannot be read).
    bool read(const QString& file);
    // Removes the note of file; with keptAs given, only a note that names
    // that copy (a renewal told, not a later one under way).
    static void remove(const QString& file, const QString& keptAs = QString());

    // Writes the mark into db (the new content, inside the caller's
    // transaction) and, where the content has prefs (a user's file), the
    // name of the kept copy to take over. False when a statement failed.
    bool writeMarks(sqlite3* db) const;
    // Whether file's content carries the mark. Read only; false when the
    // file cannot be read.
    bool isIn(const QString& file) const;

    // The prefs key that names a kept copy still to be taken over, and the
    // prefix of every such key. The value is the copy's file name, beside
    // the user's file.
    static QString keptCopyKey(const QString& keptName);
    static QString keptCopyPrefix() { return QStringLiteral("kept_copy:"); }
};
