#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Places the entries of a downloaded zip: data entries (app rows, krecord
// and book lists) are handed back in archive order, files go to the data
// folders by their names, and a pack database is swapped in through the
// pack pool.
//
// A name that could leave its folder (empty, "..", absolute, a drive
// letter, a backslash or NUL) is skipped and logged. Files are written under
// a temporary name in their folder and renamed over the old file, so a
// failed write leaves the old file whole.
class VokUnzipRouter
{
public:
    // False when the zip cannot be opened, or an entry could not be read or
    // installed; what was installed before stays.
    static bool unzip(const QString& zipFile, QList<QByteArray>& dataEntries);

    // Whether the name stays below the folder it is written to.
    static bool isSafeEntryName(const QString& name);
    static bool isDataEntry(const QString& name);
    // The file an entry is written to; empty for a data entry or an unsafe
    // name. packId is set for a pack database that replaces an installed
    // pack (the destination then ends in ".bak").
    static QString destination(const QString& name, int& packId);
};
