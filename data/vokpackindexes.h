#pragma once

#include <QString>
#include <QStringList>

class VokSqlStop;

// The indexes a pack should have: those schema/pack.sql declares, compiled
// in from that file. Packs made before an index was declared (shipped with
// an older program, or downloaded from a server that builds them with an
// older schema) lack some, and a large book's lists and counts then walk the
// whole book. These helpers give a pack file the indexes it lacks, for the
// start-up upgrade of installed packs (VokPackUpgrade) and for a downloaded
// pack before it is installed.
//
// A pack's own indexes (the question index, the dictionary's) stay; an index
// of the schema the pack has under its name with other columns is made
// again; one whose table or columns the pack lacks is left out, so an old
// pack gets every index it can hold. Any thread: each call opens its own
// connection.
class VokPackIndexes
{
public:
    // The "CREATE INDEX" statements of the pack schema, in its order.
    static QStringList schemaStatements();
    // The statements (drops of outdated definitions, creations) that give
    // the pack file the schema's indexes it lacks; empty when it has them.
    // False when the file cannot be read as a database.
    static bool missingStatements(const QString& file, QStringList& statements);
    // Gives the file the missing indexes in one transaction, then checks the
    // file's structure. True when the file has them afterwards (or had them
    // already); false leaves the file as it was. A stop, raised by another
    // thread, interrupts the work (false).
    static bool addMissing(const QString& file, VokSqlStop* stop = nullptr);
};
