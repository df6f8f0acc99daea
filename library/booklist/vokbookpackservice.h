#pragma once

#include <QObject>
#include <QVector>

// What the book and pack lists ask of the pack downloads: whether a pack's
// database is installed, which installed pack of a list is up to date, and
// the progress signals of the downloads (voice packs as negative ids).
//
// The sync controller owns the downloads; the program connects its pack
// signals to the service's signals of the same names, and a subclass may
// answer the two questions from the download layer. Without that, the
// answers come from the pack files and the outdated-pack lists. Tests
// install a fake for their scope.
class VokBookPackService : public QObject
{
    Q_OBJECT
public:
    // The installed service, or the default one.
    static VokBookPackService* instance();
    // Installs a service (not owned); null restores the default.
    static void install(VokBookPackService* service);

    using QObject::QObject;

    // Whether the database of the pack (id above 0) is on disk.
    virtual bool isInstalled(int packId) const;
    // The first id of the list that is installed and not waiting for an
    // update; 0 when none.
    virtual int firstAvailablePack(const QVector<int>& packIds) const;

signals:
    void packDownloadSyncStarted(int packId);
    void packDownloadSyncFinished(int packId);
    void packDownloadSyncCanceled(int packId);
    void packDonwloadProgress(int packId, int percent);
};
