#pragma once

#include <QString>

// File replacement that never leaves the target missing or half written: the
// new content goes to a temporary name in the target's folder and is renamed
// over the target in one step.
namespace VokFileUtil {

// Renames from over to (replacing an existing to). False when it failed;
// then to is as it was.
bool replaceFile(const QString& from, const QString& to);

// Copies from to a temporary file beside to, then renames it over to.
// False when from cannot be read or the copy failed; to is then unchanged.
bool copyOver(const QString& from, const QString& to);

// Deletes an SQLite file with its journal, WAL and shared-memory files, so
// that a new file of the same name never picks up the old one's log.
bool removeDatabaseFile(const QString& path);

} // namespace VokFileUtil
