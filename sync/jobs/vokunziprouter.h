#pragma once

#include <functional>

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;
class QuaZip;
class QuaZipFile;

// Places the entries of a downloaded zip: data entries (app rows, krecord
// and book lists) are handed back in archive order, files go to the data
// folders by their names, and a pack database takes its pack's place
// (through the pack pool when it replaces an installed one) only once it
// has passed its check: a file that is no usable pack database (damaged,
// cut, another database) is refused, the installed pack stays and the
// install fails. The books list ("pack_<key>_books_v<n>.rdb", placed in
// the data folder, where the program takes it as its catalogue) is checked
// the same way: a list that is no usable one is refused, the list before
// it stays where it was and the install fails.
//
// A name that could leave its folder (empty, "..", absolute, a drive
// letter, a backslash or NUL) is skipped and logged. Files are written under
// a temporary name in their folder and renamed over the old file, so a
// failed write leaves the old file whole.
//
// An archive is judged before anything is written: one whose declared
// sizes, entry count or compression ratio are beyond what a pack can be is
// refused whole and leaves nothing behind. An entry that gives more bytes
// than it declared stops the install, and data entries are read up to a
// cap each and another on all of them together, since they are handed back
// together. A cancel asked for is seen between entries and within a large one;
// the entry being written then goes, the old file stays.
class VokUnzipRouter
{
public:
    // Asked between entries and steps: true stops the install.
    using Cancel = std::function<bool()>;

    // What an archive may hold at most.
    static constexpr qint64 MaxTotalBytes = qint64(1) << 30;
    static constexpr int MaxEntries = 10000;
    // Uncompressed to compressed, judged for entries (and archives) above
    // RatioFloorBytes: small ones compress as they like.
    static constexpr qint64 MaxRatio = 100;
    static constexpr qint64 RatioFloorBytes = qint64(1) << 20;
    static constexpr qint64 MaxDataEntryBytes = qint64(128) << 20;
    // What the data entries of one archive may hold together.
    static constexpr qint64 MaxDataBytes = qint64(128) << 20;

    // False when the zip cannot be opened, is refused, was cancelled, or an
    // entry could not be read or installed; what was installed before stays.
    static bool unzip(const QString& zipFile, QList<QByteArray>& dataEntries, const Cancel& cancelled = Cancel());
    // The same from an open device (the handle whose bytes were checked):
    // the archive is read from it alone.
    static bool unzip(QIODevice* zipDevice, QList<QByteArray>& dataEntries, const Cancel& cancelled = Cancel());

    // Whether an open archive of archiveBytes bytes is what a pack can be:
    // entry count, declared total, and ratios within the bounds above.
    static bool isPlausibleArchive(QuaZip& zip, qint64 archiveBytes, QString* why = nullptr);
    // Copies the open entry to out; false when the entry gives more than it
    // declared, fails its check, cannot be written, or a cancel came.
    static bool copyEntry(QuaZipFile& entry, QIODevice& out, const Cancel& cancelled = Cancel());

    // Whether the name stays below the folder it is written to.
    static bool isSafeEntryName(const QString& name);
    static bool isDataEntry(const QString& name);
    // The file an entry is written to; empty for a data entry or an unsafe
    // name. packId is set for a pack database that replaces an installed
    // pack (the destination then ends in ".bak" when the data folder holds
    // the pack).
    static QString destination(const QString& name, int& packId);
    // Whether an entry is a pack's database ("pack_<n>.rdb"), which is
    // checked (VokPackCheck) before it takes the pack's place.
    static bool isPackDatabase(const QString& name);
    // Whether an entry is the application's books list, which is checked
    // (VokPackCheck::isUsableBookList) before it takes the old list's place.
    static bool isBookList(const QString& name);

private:
    enum PackOutcome { Installed, NotSwapped, Refused };
    // What the folder an entry goes to makes of it.
    enum class Route { File, PackDatabase, BookList };

    // The folder an entry's name routes it to, and what it is there.
    static QString folderFor(const QString& name, Route& route);
    // Writes a pack database beside its place, checks it, gives it the
    // schema's indexes and swaps it in. Refused: it was cut, is no usable
    // pack or a cancel came; the installed pack stays and the new file goes.
    static PackOutcome installPackDatabase(QuaZipFile& entry, const QString& path, int packId, const Cancel& cancelled);
    // Writes the books list beside its place, checks it and renames it over
    // the list waiting there; false (and nothing changed) when it was cut,
    // is no usable list, or a cancel came.
    static bool installBookList(QuaZipFile& entry, const QString& path, const Cancel& cancelled);
};
