#pragma once

#include <QVector>

// What the book catalogue asks of the pack catalogue. The program's pack
// catalogue answers through VokDataHost; without it the "packs" table of
// the books database is read (once, while it yields rows).
class VokPackCatalog
{
public:
    static bool contains(int packId);
    static QVector<int> installedPackIds();

    // The "packs" table of the books database, and those of its packs that
    // have a database file.
    static bool isListed(int packId);
    static QVector<int> listedWithDatabase();
    // Forgets the packs read so far (tests, a new books database).
    static void reset();
};
