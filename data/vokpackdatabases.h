#pragma once

#include <atomic>
#include <functional>

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

#include "voksingleton.h"

class QThread;

// Pack databases (one read-only SQLite file per pack): a pool of read-only
// connections, one slot per thread, and attachment of packs to a user
// connection so that one statement can join a pack's krecords with the
// user's mems. Counts how many callers use each pack, so that a pack is not
// detached or removed while a query runs on it, and replaces pack files for
// the pack download.
//
// A connection belongs to the thread that made it. A thread that asks for a
// slot it does not own (slot 0 belongs to the thread that built the pool)
// gets a slot of its own, removed when the thread ends. Attachments belong to
// the calling thread's user connection.
class VokPackDatabases : public VokSingleton<VokPackDatabases>
{
    friend class VokSingleton<VokPackDatabases>;

public:
    static QString attachName(int packId);

    void addConnection(int slot);
    bool database(QSqlDatabase& db, int packId, int slot);
    void acquire(int packId);
    void release(int packId, bool lock);
    bool isInUse(int packId) const;
    int useCount(int packId) const;

    bool attachPack(int packId);
    void detachPack(int packId);
    bool removePack(int packId);
    bool closePack(int packId, const QString& newFile);
    // Renames newFile over the pack's file at path, like closePack(), but
    // only when unchanged() still holds under the pool's lock, so that no
    // other replacement of the pack slips in between. Connections of other
    // threads reopen the pack on their next use and attachments are made
    // again; queries running on the old file finish on it. The calling
    // thread's user connection is not touched. False: the pack as it was.
    bool replacePackIf(int packId, const QString& path, const QString& newFile,
                       const std::function<bool()>& unchanged);

    // The packs attached to the calling thread's user connection, oldest first.
    QVector<int> attachedPacks() const;
    // The same, less those whose file was replaced or removed since they
    // were attached: each one's file was there when it was attached, and
    // only a replacement or removal (which count as such here) takes it.
    QVector<int> attachedUnreplacedPacks() const;
    // The number of the calling thread's attachment of a pack, 0 when it is
    // not attached. Every attachment gets a number of its own, never given
    // again while the program runs: what was read of an attached file under
    // its number is read of that very file.
    quint64 attachmentNumber(int packId) const;
    // A connection was closed or removed: whatever was attached to it is gone.
    static void forgetConnection(const QString& connectionName);
    // Removes the pool slots made by the calling thread (it is ending).
    void removeThreadSlots();

private:
    VokPackDatabases();
    ~VokPackDatabases();

    struct Slot
    {
        QString connectionName;
        QThread* owner = nullptr;
        // -1: nothing opened yet; 0: closed by closePack; else the pack iid.
        int openPack = -1;
        QString file;
    };
    struct Attachment
    {
        int packId = 0;
        int generation = 0;
        quint64 number = 0;
        QString file;
    };

    void addSlotLocked(int slot);
    int ownSlotLocked(int slot);
    void releaseLocked(int packId);
    // Marks the slots open on path for reopening and bumps the pack's
    // generation; returns the calling thread's own connections to close.
    QStringList markReplacedLocked(int packId, const QString& path);
    static void closeOwnLocked(const QStringList& names);
    bool detachLocked(QSqlDatabase& user, int packId);
    int generationLocked(int packId) const { return m_generations.value(packId); }

public:
    // Counts the replacements of a pack's file: what was read of the file
    // under an older number is stale.
    int generation(int packId) const
    {
        QMutexLocker lock(&m_mutex);
        return generationLocked(packId);
    }

private:
    QString packsFile(int packId) const;

    QMap<int, int> m_useCounts;
    QMap<int, Slot> m_pool;
    QHash<QString, QVector<Attachment>> m_attached;
    // Bumped when a pack file is replaced or removed: attachments and open
    // slots of an older generation are reopened on their next use.
    QHash<int, int> m_generations;
    QHash<QThread*, int> m_threadSlots;
    int m_nextAutoSlot = -1000000;
    int m_connectionCount = 0;
    mutable QMutex m_mutex;
    std::atomic<int> m_busyPack{0};
};
