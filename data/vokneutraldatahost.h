#pragma once

#include "vokdatahost.h"

// The data store's answers while the program installed none, each written
// down beside its question; the first time each is given, it names itself in
// the log (Vok::logUnanswered). Tests derive their fakes from it and override
// what they need.
class VokNeutralDataHost : public VokDataHost
{
public:
    // No.
    bool askRecreateWrongUserFile() override;
    // Nothing shown (the file is named in the log).
    void reportDatabaseProblem(const VokDatabaseProblem& problem) override;
    // The "packs" table of the books database.
    bool packInCatalogue(int packId) override;
    // The packs of that table that have a database file.
    QVector<int> installedPackIds() override;
    // Nothing fetched.
    void syncLinkData(const QStringList& bookIds, const QStringList& krecordIds) override;
    // False.
    bool isSessionLost() override;
    // Nothing.
    void removeQueuedPack(int packId, bool secondList) override;
    void setMd5s(const QString& md5s) override;
};
