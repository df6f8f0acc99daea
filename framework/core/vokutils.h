#pragma once

#include <QString>
#include <QStringList>

class VokPref;

// Free functions shared by the framework and the programs built on it.
// Functions that need a widget live in vokwidgetutils.h.
namespace Vok {

// The program's directory. Tests and the updater may point it elsewhere, so
// every lookup "beside the program" goes through here.
QString applicationDir();
void setApplicationDirOverride(const QString& dir);

// The settings object of the running program (AppPref in vok, VokPref in the
// updater); null before the program made one.
VokPref* settings();

// A folder only this user can enter, for files another local user must not
// pre-create or redirect (the single-instance lock and socket, the debug
// log): $XDG_RUNTIME_DIR when it is a real folder of this user's with mode
// 0700, else "vok-runtime" in the user's cache folder (under the home
// folder, never the shared temporary one), made with mode 0700 and accepted
// only when it is a real folder (not a link) owned by this user and closed
// to everyone else. Empty, with the reason in error, when neither is so.
QString privateRuntimeDir(QString* error = nullptr);
// A real folder (lstat: a link does not count) owned by this user, that no
// one else may read, write or enter; the reason in error when it is not.
bool isPrivateFolder(const QString& path, QString* error = nullptr);
// path made with mode 0700, or found so: a real folder of this user's that
// no one else may enter. Empty, with the reason in error, when it is not.
QString makePrivateFolder(const QString& path, QString* error = nullptr);
// Makes the folder path and any folder above it that is missing, each one
// made for this user alone from the start (the user's files and settings go
// there). Folders that exist already keep their mode. False when path is no
// folder afterwards.
bool makePrivatePath(const QString& path);
// The program's spool folder "name" in the temporary folder when it is this
// user's private folder there; when another user made or opened that one,
// "name" in the private runtime folder. Empty, with the reason in error,
// when neither can be had.
QString privateTempDir(const QString& name, QString* error = nullptr);

QString clientsDistPath(const QString& relativePath);
bool isCacheMode();
bool isValidEmail(const QString& text);
QString platformName();
QString osVersionName();
QString documentsDir();

// A file name part that stays inside its folder: not empty, "." or "..",
// and without "/", "\" or NUL.
bool isSafeFileName(const QString& name);
// The file name at the end of a download address: the text after its last
// "/" and, when that holds a "\", after the last "\". A query or fragment is
// not part of it.
QString urlFileName(const QString& url);
// The one organisation name the program's files are kept under: settings,
// data, cache and the updater's downloads.
extern const char* const OrganisationName;
// The organisation names the settings and data were kept under before,
// read once for files already there.
QStringList formerOrganisationNames();
// The per-user folder of an application's downloads: the user's data folder,
// the organisation name and the application key. It is made when missing,
// readable by its owner only; empty when the key could leave the data folder.
QString userAppDataDir(const QString& appKey);
bool openNewProcessWithNoJob(const QString& program, const QStringList& arguments,
                             const QString& workingDir);

// Starting another program is a seam: the update hand-off is tested by
// capturing what would have been started.
using ProcessStarter = bool (*)(const QString& program, const QStringList& arguments,
                                const QString& workingDir);
void setProcessStarter(ProcessStarter starter);

} // namespace Vok
