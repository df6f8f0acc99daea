#include "vokdatahost.h"

#include "vokpackcatalog.h"

bool VokDataHost::askRecreateWrongUserFile()
{
    Vok::logUnanswered("VokDataHost::askRecreateWrongUserFile", "No");
    return false;
}

bool VokDataHost::packInCatalogue(int packId)
{
    Vok::logUnanswered("VokDataHost::packInCatalogue", "the packs table of the books database");
    return VokPackCatalog::isListed(packId);
}

QVector<int> VokDataHost::installedPackIds()
{
    Vok::logUnanswered("VokDataHost::installedPackIds", "the listed packs with a database file");
    return VokPackCatalog::listedWithDatabase();
}

void VokDataHost::syncLinkData(const QStringList&, const QStringList&)
{
    Vok::logUnanswered("VokDataHost::syncLinkData", "nothing fetched");
}

bool VokDataHost::isSessionLost()
{
    Vok::logUnanswered("VokDataHost::isSessionLost", "false");
    return false;
}

void VokDataHost::removeQueuedPack(int, bool)
{
    Vok::logUnanswered("VokDataHost::removeQueuedPack", "nothing");
}

void VokDataHost::setMd5s(const QString&)
{
    Vok::logUnanswered("VokDataHost::setMd5s", "nothing");
}
