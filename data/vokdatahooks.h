#pragma once

#include <functional>

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

// What the data store needs of the layers above it (the pack catalogue, the
// sync controller, the account controller and the question boxes). The
// program installs these at start-up; the store itself never includes a
// widget or a sync header. An unset hook gives the neutral answer written
// beside it.
struct VokDataHooks
{
    // Asked when the user file holds another user's sync rows. The program
    // installs a question box with no parent: title "Error" (not
    // translated), text "The database file is wrong, Are you sure to
    // recreate it?" translated in the context "VokDatabase", buttons Yes and
    // No, default No; it returns true for Yes. Unset: No.
    std::function<bool()> askRecreateWrongUserFile;

    // Whether the pack catalogue holds a pack with this iid
    // (VokPacks::contains). Unset: the "packs" table of the books database.
    std::function<bool(int packId)> packInCatalogue;

    // The iids of the installed packs (VokPacks::installedPacks). Unset:
    // the catalogue's packs that have a database file.
    std::function<QVector<int>()> installedPackIds;

    // Queues the server fetch of linked content that no local place holds
    // (VokDataSyncController::syncLinkData). Unset: nothing is fetched.
    std::function<void(const QStringList& bookIds, const QStringList& krecordIds)> syncLinkData;

    // True while the server session is lost after a sync error (login
    // state 3). Unset: false.
    std::function<bool()> isSessionLost;

    // Drops a pack from the queue of packs waiting for installation
    // (VokPackSync::removeQueuedPack). Unset: nothing.
    std::function<void(int packId, bool secondList)> removeQueuedPack;

    // Keeps the "md5s" value of the user-data reply for the sync controller
    // (VokDataSyncController::setMd5s). Unset: nothing.
    std::function<void(const QString& md5s)> setMd5s;

    static VokDataHooks& instance();
    // Back to the unset state (for tests).
    static void reset();
};
