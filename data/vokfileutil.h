#pragma once

#include <QString>

class VokRenewalNote;
class VokSqlStop;

// File replacement that never leaves the target missing or half written: the
// new content goes to a temporary name in the target's folder and is renamed
// over the target in one step.
namespace VokFileUtil {

// Renames from over to (replacing an existing to). False when it failed;
// then to is as it was. Only for files no connection writes in WAL mode: a
// log beside the target belongs to whoever has it open and is left alone.
bool replaceFile(const QString& from, const QString& to);

// Makes the database to from the template from (a file nobody has open; live
// databases go through copyDatabase): copies it to a temporary file beside
// to, switches the copy to write-ahead logging, puts it on the disk and only
// then renames it over to. The first open of to writes nothing: it is in the
// mode every connection asks for. False when from cannot be read or the copy
// failed; to is then unchanged, and noRoom tells whether its disk had no
// room for the copy. With marks, the new file carries a renewal's marks
// from the moment it has its name (VokRenewalNote::writeMarks).
bool copyDatabaseTemplate(const QString& from, const QString& to, bool* noRoom = nullptr,
                          const VokRenewalNote* marks = nullptr);

// Copies the SQLite database from into to through SQLite itself: what other
// connections committed to from and still hold in its write-ahead log is
// copied too, and to is written in one transaction of its own, so that its
// other connections and its log stay consistent and a failed copy leaves it
// as it was. to is made when missing, readable by this user alone from the
// start (its log and index files take its mode). False when the copy failed.
//
// With a stop, the copy goes in steps of CopyStepPages pages and ends at the
// first step after stop() (false; a target it made is removed). Another
// connection's write to from between two steps makes the copy begin again:
// a stoppable copy is for a file nobody writes meanwhile (a pack).
bool copyDatabase(const QString& from, const QString& to, const VokSqlStop* stop = nullptr);
// On the weakest share of a busy core a worker gets a few milliseconds now
// and then: a step of a few hundred pages fits in one such turn, so a stop
// between two steps is seen at once, where a copy of a large pack in one
// step went on for a minute.
constexpr int CopyStepPages = 256;

// Deletes an SQLite file with its journal, WAL and shared-memory files, so
// that a new file of the same name never picks up the old one's log.
bool removeDatabaseFile(const QString& path);

// Moves a damaged SQLite file (or whatever stands under its name, a folder
// too) with its journal, WAL and shared-memory files to aside, a name from
// asideName(): the user's data in it stays for a later rescue, and a new
// file made under the old name cannot pick up the old log. False when the
// file could not be moved (then nothing was moved).
bool moveAside(const QString& path, const QString& aside);

// Moves the journal, WAL and shared-memory files still under path to aside
// where aside has none: the end of a move that stopped half-way.
void moveCompanions(const QString& path, const QString& aside);

// Writes a renewal's marks into the database path, in one transaction of
// its own (VokRenewalNote::writeMarks). False when they were not written.
bool markDatabase(const QString& path, const VokRenewalNote& marks);

// A name for a damaged file beside path, path + ".damaged-" + the local
// time, taken by no file and no log. It ends not in ".rdb", so no listing
// of user files takes it up.
QString asideName(const QString& path);

// Copies the SQLite file path and its write-ahead log, byte for byte, to
// aside (a name of asideName()), for a file that stays in use: the caller
// holds the file's write lock, so the two copies are one state of it. The
// copies hold the user's data and are made for this user alone.
// False when a copy failed, and then no copy is left; noRoom tells whether
// the disk had no room for it.
bool copyAside(const QString& path, const QString& aside, bool* noRoom = nullptr);

} // namespace VokFileUtil
