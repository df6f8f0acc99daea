#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include "vokdatabaseproblem.h"
#include "vokhost.h"

// What the data store asks of the layers above it (the pack catalogue, the
// sync and account controllers and the question boxes). The store never
// includes a widget or a sync header: the program answers every question
// (app/programhosts.cpp), and VokNeutralDataHost holds the answers given
// while nothing is installed. Asked on worker threads too.
class VokDataHost : public VokHost<VokDataHost>
{
public:
    // Asked when the user file holds another user's sync rows. The program
    // shows a question box with no parent: title "Error" (not translated),
    // text "The database file is wrong, Are you sure to recreate it?"
    // translated in the context "VokDatabase", buttons Yes and No, default
    // No; true for Yes.
    virtual bool askRecreateWrongUserFile() = 0;

    // Told when a database file was found damaged (as it was opened, by the
    // whole check after the window showed, or after a statement reported
    // it), or could not be opened or made for want of room. The program
    // tells the user what became of the file without holding up the caller
    // (which may be inside a sign-in), and says VokDatabase::problemTold()
    // once the user sees it: until then a renewal is told again at the
    // next start, should the run end first. GUI thread.
    virtual void reportDatabaseProblem(const VokDatabaseProblem& problem) = 0;

    // Whether the pack catalogue holds a pack with this iid
    // (VokPacks::contains).
    virtual bool packInCatalogue(int packId) = 0;

    // The iids of the installed packs (VokPacks::installedPacks).
    virtual QVector<int> installedPackIds() = 0;

    // Queues the server fetch of linked content that no local place holds
    // (VokDataSyncController::syncLinkData).
    virtual void syncLinkData(const QStringList& bookIds, const QStringList& krecordIds) = 0;

    // True while the server session is lost after a sync error (login state
    // 3).
    virtual bool isSessionLost() = 0;

    // Drops a pack from the queue of packs waiting for installation
    // (VokPackSync::removeQueuedPack).
    virtual void removeQueuedPack(int packId, bool secondList) = 0;

    // Keeps the "md5s" value of the user-data reply for the sync controller
    // (VokDataSyncController::setMd5s).
    virtual void setMd5s(const QString& md5s) = 0;

    // The neutral answers (VokNeutralDataHost).
    static VokDataHost& neutral();
};
