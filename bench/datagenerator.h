#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

// Makes the benchmark's data: a pack with one book of many krecords, a user
// database with mems for part of them, and many books in the catalogue.
class DataGenerator
{
public:
    static QString bookId() { return QStringLiteral("5c0000000000000000bbbb01"); }
    // A second book of the same pack and kbase: otherItemCount() items, none
    // of them learned (no due item of the user is in it).
    static QString otherBookId() { return QStringLiteral("5c0000000000000000bbbb02"); }
    static int otherItemCount(int itemCount);
    // A third book in a pack of its own whose krecords have no "ord" column,
    // as older packs come: the benchmark book's items (and so its mems)
    // under another book id.
    static QString unorderedBookId() { return QStringLiteral("5c0000000000000000bbbb03"); }

    // Points HOME and the XDG folders at home before the application starts,
    // so a run reads and writes none of the settings of whoever runs it.
    static void useHome(const QString& home);
    // With VOKBENCH_KEEP set, the folder stays after the run (to look at the
    // generated files with the sqlite3 shell); its path is printed.
    static void keepWhenAsked(QTemporaryDir& home);

    // Makes a program folder of the templates, packs and schema files beside
    // the benchmark, points the program and the data store at it and signs
    // uid in. Returns what went wrong; empty when the user's data is open.
    static QString setUpProgram(const QString& program, const QString& uid);
    // Runs the statements of a schema file.
    static bool runScript(QSqlDatabase& db, const QString& path);
    // pack_<packId>.rdb in packsDir: one book of itemCount krecords.
    static bool makePack(const QString& packsDir, const QString& schemaDir, int packId, int itemCount);
    // memCount mem rows of uid for every second krecord of the book (refId(2n)).
    static bool addMems(const QString& userFile, const QString& uid, int memCount);
    // bookCount books of kbases 1 and 2, plus the benchmark book in packId.
    // The books carry their item counts, as the catalogue delivers them.
    static bool addBooks(const QString& booksFile, int bookCount, int packId, int itemCount);

    // The benchmark book (itemCount krecords in pack packId), memCount mems
    // of uid and bookCount catalogue books, in the program set up by
    // setUpProgram(); the pack catalogue is read again. False on a failure.
    static bool generate(const QString& program, const QString& uid, int packId, int itemCount, int memCount,
                         int bookCount);

    // Makes unorderedBookId() in pack packId of a copy of the generated
    // pack fromPackId, with its itemCount items, and lists it in the
    // catalogue. False on a failure.
    static bool addUnorderedBook(int fromPackId, int packId, int itemCount);

    // The shared item id (ref_id, a mem's krid) and the book's own item id
    // (_id, a mem's krid1) of the book's item n.
    static QString refId(int n);
    static QString itemId(int n);
};
