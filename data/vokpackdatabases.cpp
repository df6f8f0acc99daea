/*
 * Lends read-only connections on pack files from slots owned by threads, and attaches packs to the
 * user connection, while a pack's file can be swapped under both. database() finds the calling
 * thread's slot and reopens it when it stands on another pack; attachPack() keeps a list for each
 * user connection. Both raise a pack's use count, which release() lowers and removePack() waits
 * on. A swap raises the pack's generation and unmarks the slots on its path, so they are renewed
 * at a later request. m_mutex guards this shared state, and methods ending in Locked leave the
 * locking to their caller.
 */
#include "vokpackdatabases.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QThreadStorage>

#include "apppref.h"
#include "vokdatabase.h"
#include "vokdatahost.h"
#include "vokfileutil.h"
#include "vokpackfiles.h"
#include "vokstatementcache.h"
#include "vokthreadconnections.h"
#include "vokusers.h"

namespace {
// Numbers of attachments, for the whole run: the pool itself may be made
// anew, a user connection reopened under its name on another file.
quint64 nextAttachmentNumber()
{
    // The first number given is 1, which leaves 0 free for attachmentNumber() to mean not
    // attached.
    static std::atomic<quint64> last{0};
    return ++last;
}

// REGEXP serves the dictionary's expression search on the book's pack.
const char* const ReadOnlyOptions = "QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_ENABLE_REGEXP";

// Removes the pool slots of a worker thread when it ends.
struct ThreadSlotsCleanup
{
    ~ThreadSlotsCleanup()
    {
        VokPackDatabases::ifExists([](VokPackDatabases* pool) { pool->removeThreadSlots(); });
    }
};

bool isApplicationThread()
{
    // Without an application object any thread counts as the application's, so slot 0 can still be
    // made.
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void watchThreadEnd()
{
    // QThreadStorage deletes a thread's object when that thread ends, and the destructor then runs
    // in the thread that owns the connections. One object serves all slots of a thread.
    static QThreadStorage<ThreadSlotsCleanup*> storage;
    if (!storage.hasLocalData())
        storage.setLocalData(new ThreadSlotsCleanup);
}
} // namespace

// Calls addSlotLocked() without the lock, as nobody else can hold the pool yet. When a worker
// makes the pool, ownSlotLocked() adds slot 0 at the application thread's first request.
VokPackDatabases::VokPackDatabases()
{
    // Slot 0 belongs to the application's thread; a worker that happens to
    // make the pool first must not own it.
    if (isApplicationThread())
        addSlotLocked(0);
}

VokPackDatabases::~VokPackDatabases()
{
    for (const Slot& slot : qAsConst(m_pool)) {
        VokStatementCache::forget(slot.connectionName);
        QSqlDatabase::removeDatabase(slot.connectionName);
    }
}

// Pack 12 gives pack_12. Pack 0 and numbers below -2 give an empty name, which attachPack() takes
// as a refusal.
QString VokPackDatabases::attachName(int packId)
{
    if (packId >= 1)
        return QStringLiteral("pack_%1").arg(packId);
    if (packId == -1)
        return QStringLiteral("pack_notebook");
    if (packId == -2)
        return QStringLiteral("pack_cache");
    return QString();
}

QString VokPackDatabases::packsFile(int packId) const
{
    return AppPref::instance()->packsPath() + QStringLiteral("/pack_%1.rdb").arg(packId);
}

void VokPackDatabases::addSlotLocked(int slot)
{
    // The names have a counter of their own because slot keys can be negative. It starts at 1 and
    // only rises here, so the first extra slot is krecords1 and the name of a removed slot does
    // not come back.
    if (slot != 0 && m_connectionCount == 0)
        m_connectionCount = 1;
    const QString name = slot == 0 ? QStringLiteral("krecords") : QStringLiteral("krecords%1").arg(m_connectionCount);
    if (slot != 0)
        ++m_connectionCount;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setConnectOptions(ReadOnlyOptions);
    Slot entry;
    entry.connectionName = name;
    entry.owner = QThread::currentThread();
    m_pool.insert(slot, entry);
    if (slot != 0)
        watchThreadEnd();
}

// The calling thread becomes the owner of a new slot, so call this from the thread that will use
// it. A slot that exists keeps its owner.
void VokPackDatabases::addConnection(int slot)
{
    QMutexLocker lock(&m_mutex);
    if (!m_pool.contains(slot))
        addSlotLocked(slot);
}

// Tries the requested slot, then slot 0, then the slot made earlier for this thread, and makes one
// only when none of them is its own. A worker asking for slot 0 thus gets a slot of its own, and
// the same one at its next request.
int VokPackDatabases::ownSlotLocked(int slot)
{
    QThread* self = QThread::currentThread();
    if (!m_pool.contains(0) && isApplicationThread())
        addSlotLocked(0);
    for (int candidate : {slot, 0}) {
        const auto it = m_pool.constFind(candidate);
        if (it != m_pool.constEnd() && it->owner == self)
            return candidate;
    }
    // Never hand out another thread's connection: this thread gets its own.
    const auto own = m_threadSlots.constFind(self);
    if (own != m_threadSlots.constEnd())
        return own.value();
    const int key = m_nextAutoSlot--;
    addSlotLocked(key);
    m_threadSlots.insert(self, key);
    return key;
}

void VokPackDatabases::removeThreadSlots()
{
    QThread* self = QThread::currentThread();
    QStringList names;
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_pool.begin(); it != m_pool.end();) {
            if (it->owner == self) {
                // Only the names are gathered under the lock; the connections are closed after it
                // is given up, still in the thread that made them, as Qt requires.
                names << it->connectionName;
                it = m_pool.erase(it);
            } else {
                ++it;
            }
        }
        // A later thread may get the same QThread address, and would otherwise be led to a key
        // that is no longer in the pool.
        m_threadSlots.remove(self);
    }
    for (const QString& name : qAsConst(names)) {
        VokStatementCache::forget(name);
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

bool VokPackDatabases::database(QSqlDatabase& db, int packId, int slot)
{
    VokDatabase* database = VokDatabase::instance();
    bool existed = false;
    // The notebook and the cache use neither a slot nor a use count, so there is nothing to
    // release for them.
    if (packId == -1)
        return database->openNotebookDatabase(db, VokUsers::instance()->currentNotebookId(), existed);
    if (packId == -2)
        return database->openCacheDatabase(db, existed);

    if (packId >= 1) {
        // Waits at most 5 times 10 ms for a swap of this pack to end, then goes on in any case.
        for (int i = 0; i < 5 && m_busyPack == packId; ++i)
            QThread::msleep(10);
    }
    Slot entry;
    int key = 0;
    {
        QMutexLocker lock(&m_mutex);
        key = ownSlotLocked(slot);
        // A copy, so the file work below can run without the lock.
        entry = m_pool.value(key);
    }
    db = QSqlDatabase::database(entry.connectionName, false);
    // For pack 0 this only tells whether the slot's connection is open; no file is chosen and no
    // use is counted.
    if (packId < 1)
        return db.isOpen();

    // A slot on pack 7 asked for 7 again skips all this; asked for 9 it is closed and opened on
    // the file of 9. A swap sets openPack to 0, which leads here even while the connection is
    // open. If the open below fails, the slot's record stays on the old pack, but the closed
    // connection brings the next request here again.
    if (entry.openPack != packId || !db.isOpen()) {
        const QString file = entry.openPack == packId && !entry.file.isEmpty()
                                 ? entry.file
                                 : VokPackFiles::databasePath(packId);
        // A pack without a file is not opened at all: the connection would
        // otherwise stay on another pack's file and answer for the wrong pack.
        if (file.isEmpty() || !QFileInfo::exists(file))
            return false;
        if (db.isOpen()) {
            VokStatementCache::forget(entry.connectionName);
            db.close();
        }
        db.setDatabaseName(file);
        if (!db.open()) {
            qWarning() << "VokPackDatabases::database" << file << db.lastError().text();
            return false;
        }
        QMutexLocker lock(&m_mutex);
        auto it = m_pool.find(key);
        if (it != m_pool.end()) {
            it->openPack = packId;
            it->file = file;
        }
    }
    // Counted once for each successful call, also when the connection was already on the pack, so
    // each call needs its own release().
    acquire(packId);
    return true;
}

void VokPackDatabases::acquire(int packId)
{
    QMutexLocker lock(&m_mutex);
    ++m_useCounts[packId];
}

void VokPackDatabases::releaseLocked(int packId)
{
    auto it = m_useCounts.find(packId);
    if (it == m_useCounts.end())
        return;
    // Stops at 0, so a surplus release cannot make a later use look like none.
    it.value() = it.value() > 0 ? it.value() - 1 : 0;
}

void VokPackDatabases::release(int packId, bool lock)
{
    // With lock false the caller already holds m_mutex.
    if (!lock) {
        releaseLocked(packId);
        return;
    }
    QMutexLocker locker(&m_mutex);
    releaseLocked(packId);
}

bool VokPackDatabases::isInUse(int packId) const
{
    return useCount(packId) > 0;
}

int VokPackDatabases::useCount(int packId) const
{
    QMutexLocker lock(&m_mutex);
    return m_useCounts.value(packId);
}

QVector<int> VokPackDatabases::attachedPacks() const
{
    const QString name = VokDatabase::instance()->connection().connectionName();
    QMutexLocker lock(&m_mutex);
    QVector<int> ids;
    for (const Attachment& attachment : m_attached.value(name))
        ids << attachment.packId;
    return ids;
}

QVector<int> VokPackDatabases::attachedUnreplacedPacks() const
{
    const QString name = VokDatabase::instance()->connection().connectionName();
    QMutexLocker lock(&m_mutex);
    QVector<int> ids;
    for (const Attachment& attachment : m_attached.value(name)) {
        // A pack attached at generation 2 and swapped since stands at 3: it is still attached, but
        // to the old file, and is left out.
        if (attachment.generation == generationLocked(attachment.packId))
            ids << attachment.packId;
    }
    return ids;
}

// Attaching a pack again gives it a new number, so a caller that kept the old one can tell that
// the attachment changed.
quint64 VokPackDatabases::attachmentNumber(int packId) const
{
    const QString name = VokDatabase::instance()->connection().connectionName();
    QMutexLocker lock(&m_mutex);
    for (const Attachment& attachment : m_attached.value(name)) {
        if (attachment.packId == packId)
            return attachment.number;
    }
    return 0;
}

void VokPackDatabases::forgetConnection(const QString& connectionName)
{
    VokThreadConnections::noteClosed(connectionName);
    ifExists([&connectionName](VokPackDatabases* pool) {
        QMutexLocker lock(&pool->m_mutex);
        // Only the records go; no DETACH is run.
        pool->m_attached.remove(connectionName);
    });
}

bool VokPackDatabases::detachLocked(QSqlDatabase& user, int packId)
{
    QVector<Attachment>& list = m_attached[user.connectionName()];
    int at = -1;
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).packId == packId)
            at = i;
    }
    if (at < 0)
        return false;
    QSqlQuery query(user);
    const bool ok = query.exec(QStringLiteral("DETACH DATABASE %1").arg(attachName(packId)));
    if (ok) {
        // The record goes only when DETACH worked. After a failure it stays, so that a later call
        // finds the attachment and tries again.
        VokThreadConnections::noteClosed(user.connectionName(), list.at(at).file);
        list.remove(at);
    } else {
        qDebug() << "VokPackDatabases::detachPack:" << query.lastError();
    }
    releaseLocked(packId);
    return ok;
}

bool VokPackDatabases::attachPack(int packId)
{
    QSqlDatabase user = VokDatabase::instance()->connection();
    const QString alias = attachName(packId);
    if (!user.isOpen() || alias.isEmpty())
        return false;
    bool result = false;
    {
        // Held through the ATTACH, so that closePack() and replacePackIf() cannot swap the file
        // between the generation noted and the file opened.
        QMutexLocker lock(&m_mutex);
        QVector<Attachment>& list = m_attached[user.connectionName()];
        bool attached = false;
        for (const Attachment& attachment : qAsConst(list)) {
            if (attachment.packId == packId)
                attached = attachment.generation == generationLocked(packId);
        }
        if (attached) {
            result = true;
        } else {
            // An attachment of a replaced file goes first.
            for (const Attachment& attachment : QVector<Attachment>(list)) {
                // Gives up when the old file cannot be detached, because its alias is still taken.
                // The loop runs over a copy, as detachLocked() removes from the list itself.
                if (attachment.packId == packId && !detachLocked(user, packId))
                    return false;
            }
            // With five or more packs attached, the first one with no use is detached, at most one
            // per call. With 3, 5 and 8 in use and 9 and 12 idle, 9 goes; when all are in use,
            // none does and the list grows.
            if (list.size() > 4) {
                for (const Attachment& attachment : QVector<Attachment>(list)) {
                    if (m_useCounts.value(attachment.packId) == 0) {
                        detachLocked(user, attachment.packId);
                        break;
                    }
                }
            }
            const QString file = packId == -1 || packId == -2 || packId >= 1 ? VokPackFiles::databasePath(packId)
                                                                              : QString();
            if (!file.isEmpty() && QFileInfo::exists(file)) {
                // Noted before it is attached: a file about to be moved
                // away is then renewed in place instead.
                VokThreadConnections::noteOpening(user.connectionName(), file);
                QSqlQuery query(user);
                query.prepare(QStringLiteral("ATTACH DATABASE ? as %1").arg(alias));
                query.addBindValue(file);
                if (query.exec()) {
                    m_attached[user.connectionName()].append(
                        {packId, generationLocked(packId), nextAttachmentNumber(), file});
                    result = true;
                } else {
                    VokThreadConnections::noteClosed(user.connectionName(), file);
                    qDebug() << "VokPackDatabases::attachPack:" << query.lastError();
                }
            }
        }
    }
    // A pack that was already attached is counted again. This waits until the block has given up
    // m_mutex, which acquire() locks itself.
    if (result)
        acquire(packId);
    return result;
}

void VokPackDatabases::detachPack(int packId)
{
    QSqlDatabase user = VokDatabase::instance()->connection();
    QMutexLocker lock(&m_mutex);
    detachLocked(user, packId);
}

bool VokPackDatabases::removePack(int packId)
{
    // Looks at the count up to five times, 10 ms apart, and gives up with false, nothing changed,
    // when the pack is still in use after the last wait.
    for (int i = 0; i < 5; ++i) {
        if (useCount(packId) == 0)
            break;
        QThread::msleep(10);
        if (i == 4 && useCount(packId) > 0)
            return false;
    }
    detachPack(packId);
    {
        QMutexLocker lock(&m_mutex);
        ++m_generations[packId];
        for (Slot& slot : m_pool) {
            // The next request for this pack then looks up its path again and fails if there is no
            // file, instead of answering from the deleted one.
            if (slot.openPack == packId)
                slot.openPack = 0;
        }
    }
    return QFile::remove(packsFile(packId));
}

// Finds slots by path, not by pack number, and returns the names of the calling thread's own
// connections, the only ones it may close.
QStringList VokPackDatabases::markReplacedLocked(int packId, const QString& path)
{
    ++m_generations[packId];
    QThread* self = QThread::currentThread();
    QStringList ownToClose;
    for (Slot& slot : m_pool) {
        if (slot.file != path)
            continue;
        // Another thread's connection is only marked: its owner reopens
        // it on its next request. Open readers keep the old file.
        slot.openPack = 0;
        slot.file.clear();
        if (slot.owner == self)
            ownToClose << slot.connectionName;
    }
    return ownToClose;
}

void VokPackDatabases::closeOwnLocked(const QStringList& names)
{
    for (const QString& name : names) {
        VokStatementCache::forget(name);
        QSqlDatabase::database(name, false).close();
    }
}

bool VokPackDatabases::closePack(int packId, const QString& newFile)
{
    QSqlDatabase user = VokDatabase::instance()->connection();
    bool result = true;
    {
        QMutexLocker lock(&m_mutex);
        m_busyPack = packId;
        const QString path = packsFile(packId);
        // Read before markReplacedLocked() raises it. When newFile is already the pack's file, 3
        // goes to 4 and back to 3, so attachments still count as current while the slots reopen.
        // With another file it stays 4.
        const int generation = generationLocked(packId);
        closeOwnLocked(markReplacedLocked(packId, path));
        if (newFile == path) {
            m_generations[packId] = generation;
        } else {
            // An attachment in use is left alone; its older generation makes the next attachPack()
            // renew it.
            if (m_useCounts.value(packId) == 0)
                detachLocked(user, packId);
            // One rename over the old file: the pack is never missing, and a
            // failed rename leaves the old pack in place.
            result = VokFileUtil::replaceFile(newFile, path);
            if (!result)
                qWarning() << "VokPackDatabases::closePack: cannot install" << newFile << "as" << path;
        }
        m_busyPack = 0;
    }
    // A pack that could not be installed stays queued for the next attempt.
    if (result)
        VokDataHost::get().removeQueuedPack(packId, false);
    return result;
}

// Unlike closePack(), this takes the path from the caller, detaches nothing and does not tell the
// data host. unchanged() runs with m_mutex held, so it must keep away from pool methods that lock
// it.
bool VokPackDatabases::replacePackIf(int packId, const QString& path, const QString& newFile,
                                     const std::function<bool()>& unchanged)
{
    QMutexLocker lock(&m_mutex);
    // Under the lock nobody else swaps the pack: what unchanged() sees is
    // what the rename replaces.
    if (!unchanged())
        return false;
    m_busyPack = packId;
    // The marks stay when the rename fails: the slots then simply reopen the old file, which is
    // still in place.
    closeOwnLocked(markReplacedLocked(packId, path));
    const bool result = VokFileUtil::replaceFile(newFile, path);
    if (!result)
        qWarning() << "VokPackDatabases::replacePackIf: cannot install" << newFile << "as" << path;
    m_busyPack = 0;
    return result;
}
