#pragma once

#include <QObject>
#include <QVector>

// What the book and pack lists ask of the packs on disk: whether a pack's
// database is installed, and which installed pack of a list is up to date.
// The answers come from the pack files and the outdated-pack lists; a test
// installs a fake for its scope (FakePackService) to play the disk. The
// progress of the downloads the lists hear from the sync controller itself.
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
};
