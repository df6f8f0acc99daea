#pragma once

#include <QString>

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
// failed; to is then unchanged.
bool copyDatabaseTemplate(const QString& from, const QString& to);

// Copies the SQLite database from into to through SQLite itself: what other
// connections committed to from and still hold in its write-ahead log is
// copied too, and to is written in one transaction of its own, so that its
// other connections and its log stay consistent and a failed copy leaves it
// as it was. to is made when missing. False when the copy failed.
bool copyDatabase(const QString& from, const QString& to);

// Deletes an SQLite file with its journal, WAL and shared-memory files, so
// that a new file of the same name never picks up the old one's log.
bool removeDatabaseFile(const QString& path);

// Moves a damaged SQLite file (or whatever stands under its name, a folder
// too) with its journal, WAL and shared-memory files to a new name beside
// it, path + ".damaged-" + the local time, never over an existing file: the
// user's data in it stays for a later rescue, and a new file made under the
// old name cannot pick up the old log. The new name ends not in ".rdb", so
// no listing of user files takes it up. Returns the new name; empty when
// the file could not be moved (then nothing was moved).
QString setAsideDatabaseFile(const QString& path);

} // namespace VokFileUtil
