#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include "vokhost.h"

// What the data store asks of the layers above it (the pack catalogue, the
// sync and account controllers and the question boxes). The
// store never includes a widget or a sync header: the program answers these,
// and each body here is the answer given when nothing is installed. Asked on
// worker threads too.
class VokDataHost : public VokHost<VokDataHost>
{
public:
    // Asked when the user file holds another user's sync rows. The program
    // shows a question box with no parent: title "Error" (not translated),
    // text "The database file is wrong, Are you sure to recreate it?"
    // translated in the context "VokDatabase", buttons Yes and No, default
    // No; true for Yes. Neutral: No.
    virtual bool askRecreateWrongUserFile();

    // Whether the pack catalogue holds a pack with this iid
    // (VokPacks::contains). Neutral: the "packs" table of the books database.
    virtual bool packInCatalogue(int packId);

    // The iids of the installed packs (VokPacks::installedPacks). Neutral: the
    // packs of that table that have a database file.
    virtual QVector<int> installedPackIds();

    // Queues the server fetch of linked content that no local place holds
    // (VokDataSyncController::syncLinkData). Neutral: nothing is fetched.
    virtual void syncLinkData(const QStringList& bookIds, const QStringList& krecordIds);

    // True while the server session is lost after a sync error (login state
    // 3). Neutral: false.
    virtual bool isSessionLost();

    // Drops a pack from the queue of packs waiting for installation
    // (VokPackSync::removeQueuedPack). Neutral: nothing.
    virtual void removeQueuedPack(int packId, bool secondList);

    // Keeps the "md5s" value of the user-data reply for the sync controller
    // (VokDataSyncController::setMd5s). Neutral: nothing.
    virtual void setMd5s(const QString& md5s);
};
