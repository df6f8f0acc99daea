#pragma once

#include <QVariantMap>

#include "vokdatasync.h"

// The base-data sync (type 1): the application's reference data (kbases,
// difficulty grades, estimate books, the application list, and further
// tables of the core database) fetched whole and written in one
// transaction on the sync thread's core connection. Every value of the
// reply is checked first (ids, integers and their ranges, names that may
// not be empty); a reply that is wrong anywhere or cannot be applied whole
// changes nothing and fails the job.
class VokBaseDataSync : public VokDataSync
{
    Q_OBJECT
public:
    static constexpr int SyncType = 1;

    explicit VokBaseDataSync(QObject* parent = nullptr);

    void reset() override;
    void nextStep() override;

    // Hands each member of a server object to the owner of its table on the
    // core connection (kbases, hardranks, estvocabbooks, kalvo, or a table
    // of that name the core database holds); a key naming no table is
    // skipped and logged. False when an owner could not write its rows.
    static bool applyBaseTable(const QString& key, const QVariant& value);
    // Drops the kbase and grade catalogues kept in memory.
    static void forgetCatalogues();

private:
    bool checkReply(const QVariantMap& reply);
    bool applyReply(const QVariantMap& reply);

    int m_step = 0;
    // The last reply was sound but could not be written here.
    bool m_writeFailed = false;
};
