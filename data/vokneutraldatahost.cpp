/*
 * Answers the data store's questions when no program is there to do so: each method logs its
 * question with the answer through Vok::logUnanswered, then gives a fixed reply or does nothing.
 * Only the two pack questions look anything up, in VokPackCatalog.
 */
#include "vokneutraldatahost.h"

#include "vokpackcatalog.h"

bool VokNeutralDataHost::askRecreateWrongUserFile()
{
    Vok::logUnanswered("VokDataHost::askRecreateWrongUserFile", "No");
    return false;
}

void VokNeutralDataHost::reportDatabaseProblem(const VokDatabaseProblem&)
{
    Vok::logUnanswered("VokDataHost::reportDatabaseProblem", "nothing shown");
}

bool VokNeutralDataHost::packInCatalogue(int packId)
{
    Vok::logUnanswered("VokDataHost::packInCatalogue", "the packs table of the books database");
    // Has to be isListed(): VokPackCatalog::contains() asks the data host, so with this host
    // installed the two would call each other without end.
    return VokPackCatalog::isListed(packId);
}

QVector<int> VokNeutralDataHost::installedPackIds()
{
    Vok::logUnanswered("VokDataHost::installedPackIds", "the listed packs with a database file");
    return VokPackCatalog::listedWithDatabase();
}

void VokNeutralDataHost::syncLinkData(const QStringList&, const QStringList&)
{
    Vok::logUnanswered("VokDataHost::syncLinkData", "nothing fetched");
}

bool VokNeutralDataHost::isSessionLost()
{
    Vok::logUnanswered("VokDataHost::isSessionLost", "false");
    return false;
}

void VokNeutralDataHost::removeQueuedPack(int, bool)
{
    Vok::logUnanswered("VokDataHost::removeQueuedPack", "nothing");
}

void VokNeutralDataHost::setMd5s(const QString&)
{
    Vok::logUnanswered("VokDataHost::setMd5s", "nothing");
}
