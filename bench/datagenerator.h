#pragma once

#include <QSqlDatabase>
#include <QString>

// Makes the benchmark's data: a pack with one book of many krecords, a user
// database with mems for part of them, and many books in the catalogue.
class DataGenerator
{
public:
    static QString bookId() { return QStringLiteral("5c0000000000000000bbbb01"); }

    // Points HOME and the XDG folders at home before the application starts,
    // so a run reads and writes none of the settings of whoever runs it.
    static void useHome(const QString& home);

    // Makes a program folder of the templates, packs and schema files beside
    // the benchmark, points the program and the data store at it and signs
    // uid in. Returns what went wrong; empty when the user's data is open.
    static QString setUpProgram(const QString& program, const QString& uid);
    // Runs the statements of a schema file.
    static bool runScript(QSqlDatabase& db, const QString& path);
    // pack_<packId>.rdb in packsDir: one book of itemCount krecords.
    static bool makePack(const QString& packsDir, const QString& schemaDir, int packId, int itemCount);
    // memCount mem rows of uid for every second krecord of the pack.
    static bool addMems(const QString& userFile, const QString& uid, int memCount);
    // bookCount books of kbases 1 and 2, plus the benchmark book in packId.
    static bool addBooks(const QString& booksFile, int bookCount, int packId);

    // The benchmark book (itemCount krecords in pack packId), memCount mems
    // of uid and bookCount catalogue books, in the program set up by
    // setUpProgram(); the pack catalogue is read again. False on a failure.
    static bool generate(const QString& program, const QString& uid, int packId, int itemCount, int memCount,
                         int bookCount);

    static QString refId(int n);
};
