#pragma once

#include <QByteArray>
#include <QString>

class VokPref;

// The update package the updater downloaded and verified earlier, as the
// main program finds it again: named by the settings "update_version" and
// "update_localpath", kept in the user's update folder beside its ".md5".
// Before it is offered it must lie in that folder; before it is started its
// bytes must match the digest again, for the file may have changed since.
class VokUpdatePackage
{
public:
    // The folder the updater downloads into for this application key.
    static QString folder(const QString& appKey);
    // A real file (not a link) directly in the update folder.
    static bool isInFolder(const QString& path, const QString& appKey);
    // The package's MD5 equals the 32 lower-case hex digits of its ".md5"
    // file. Reads the whole package: run it off the GUI thread.
    static bool matchesDigest(const QString& path);
    // Removes the package and its digest and clears both settings, so the
    // package is never offered again.
    static void discard(const QString& path, VokPref* pref);
    // Starts the package as a program of its own. The updater keeps it as a
    // plain file and makes it runnable only when it installs it itself, so
    // it is made runnable by its owner first. False when it did not start.
    static bool start(const QString& path);
};
