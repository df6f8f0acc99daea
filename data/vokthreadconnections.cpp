#include "vokthreadconnections.h"

#include <atomic>

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThreadStorage>

#include <sqlite3.h>

#include "vokfilecheck.h"
#include "vokpackdatabases.h"
#include "vokstatementcache.h"

namespace {
std::atomic<int> g_cloneSerial{0};

const char* const ReadOnly = VokThreadConnections::ReadOnly;
const char* const BusyTimeout = VokThreadConnections::BusyTimeout;
const char* const Driver = VokThreadConnections::Driver;

bool isReadOnlyName(const QString& name)
{
    return name == QLatin1String("books") || name == QLatin1String("voice");
}

bool execStatement(QSqlDatabase& db, const QString& sql, QSqlError* error = nullptr)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    qWarning() << "VokDatabase:" << sql << query.lastError().text();
    if (error)
        *error = query.lastError();
    return false;
}

// While a transaction of ours is open on a connection, nothing is committed
// on it but by our own COMMIT. SQLite gives a transaction up by itself on
// some errors (a full disk, an I/O error): the statements that follow would
// each commit on their own, half of a write that was to be whole. They fail
// instead, and the caller's rollback finds the old data.
thread_local bool t_ownCommit = false;

int refuseStrayCommit(void*)
{
    return t_ownCommit ? 0 : 1;
}

void guardCommits(const QSqlDatabase& db, bool on)
{
    if (!db.isOpen() || !db.driver())
        return;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    if (sqlite3* raw = *static_cast<sqlite3* const*>(handle.constData()))
        sqlite3_commit_hook(raw, on ? &refuseStrayCommit : nullptr, nullptr);
}

// SQLITE_BUSY and SQLITE_LOCKED: another connection holds the lock.
bool isBusy(const QSqlError& error)
{
    return error.nativeErrorCode() == QLatin1String("5") || error.nativeErrorCode() == QLatin1String("6");
}

// The files held open by connections (VokThreadConnections::unlessHeldOpen),
// by connection name: its own file and its attachments, a name once for
// every hold.
struct HeldFiles
{
    QMutex mutex;
    QHash<QString, QStringList> byConnection;
};

HeldFiles& heldFiles()
{
    static HeldFiles held;
    return held;
}

// One spelling per file, whoever names it.
QString heldKey(const QString& file)
{
    return QFileInfo(file).absoluteFilePath();
}

// The connections of one worker thread; removed when the thread ends.
struct ThreadConnections
{
    QHash<QString, QString> connectionNames;
    QHash<QString, QString> files;
    // The owner's opening each clone follows (VokThreadConnections::openingOf).
    QHash<QString, int> openings;
    // The file a user connection opened, as the file system names it: a
    // file replaced or made again under the same name is opened again.
    QHash<QString, QByteArray> identities;
    // The user whose file stands for this thread's user connection.
    QString pinnedUid;

    ~ThreadConnections()
    {
        for (const QString& connectionName : qAsConst(connectionNames)) {
            VokStatementCache::forget(connectionName);
            {
                QSqlDatabase db = QSqlDatabase::database(connectionName, false);
                db.close();
            }
            VokThreadConnections::noteClosed(connectionName);
            VokPackDatabases::forgetConnection(connectionName);
            QSqlDatabase::removeDatabase(connectionName);
        }
    }
};

// Device and inode of a file (empty where the platform does not lock open
// files against being replaced, and for a missing file).
QByteArray fileIdentity(const QString& file)
{
#ifdef Q_OS_UNIX
    return VokFileCheck::identity(file);
#else
    Q_UNUSED(file);
    return QByteArray();
#endif
}

QThreadStorage<ThreadConnections*>& threadConnections()
{
    static QThreadStorage<ThreadConnections*> storage;
    return storage;
}
} // namespace

const QStringList& VokThreadConnections::namedConnections()
{
    static const QStringList names{QString(),
                                   QStringLiteral("books"),
                                   QStringLiteral("core"),
                                   QStringLiteral("notebook"),
                                   QStringLiteral("cache"),
                                   QStringLiteral("voice")};
    return names;
}

QString VokThreadConnections::qtConnectionName(const QString& name)
{
    return name.isEmpty() ? QLatin1String(QSqlDatabase::defaultConnection) : name;
}

bool VokThreadConnections::useWal(QSqlDatabase& db, QSqlError* error)
{
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        return true;
    qWarning() << "VokDatabase: WAL" << db.databaseName() << query.lastError().text();
    if (error)
        *error = query.lastError();
    return false;
}

int VokThreadConnections::nextSerial()
{
    return ++g_cloneSerial;
}

bool VokThreadConnections::unlessHeldOpen(const QString& file, const std::function<void()>& action)
{
    const QString key = heldKey(file);
    HeldFiles& held = heldFiles();
    QMutexLocker lock(&held.mutex);
    for (const QStringList& files : qAsConst(held.byConnection)) {
        if (files.contains(key))
            return false;
    }
    action();
    return true;
}

void VokThreadConnections::noteOpening(const QString& connectionName, const QString& file)
{
    HeldFiles& held = heldFiles();
    QMutexLocker lock(&held.mutex);
    held.byConnection[connectionName].append(heldKey(file));
}

void VokThreadConnections::noteClosed(const QString& connectionName, const QString& file)
{
    HeldFiles& held = heldFiles();
    QMutexLocker lock(&held.mutex);
    const auto it = held.byConnection.find(connectionName);
    if (it == held.byConnection.end())
        return;
    if (!file.isEmpty())
        it->removeOne(heldKey(file));
    if (file.isEmpty() || it->isEmpty())
        held.byConnection.erase(it);
}

void VokThreadConnections::setFile(const QString& name, const QString& file)
{
    QMutexLocker lock(&m_mutex);
    m_files.insert(name, file);
}

void VokThreadConnections::reopened(const QString& name)
{
    QMutexLocker lock(&m_mutex);
    ++m_openings[name];
}

int VokThreadConnections::openingOf(const QString& name) const
{
    QMutexLocker lock(&m_mutex);
    return m_openings.value(name);
}

QString VokThreadConnections::fileOf(const QString& name) const
{
    QMutexLocker lock(&m_mutex);
    return m_files.value(name);
}

QSqlDatabase VokThreadConnections::connection(const QString& name, const QString& file)
{
    if (!namedConnections().contains(name))
        return QSqlDatabase();
    QThreadStorage<ThreadConnections*>& storage = threadConnections();
    if (!storage.hasLocalData())
        storage.setLocalData(new ThreadConnections);
    ThreadConnections* own = storage.localData();
    QString connectionName = own->connectionNames.value(name);
    if (connectionName.isEmpty()) {
        connectionName =
            QStringLiteral("%1@thread%2").arg(name.isEmpty() ? QStringLiteral("user") : name).arg(nextSerial());
        QSqlDatabase clone = QSqlDatabase::cloneDatabase(qtConnectionName(name), connectionName);
        clone.setConnectOptions(isReadOnlyName(name) ? QStringLiteral("%1;%2").arg(ReadOnly, BusyTimeout)
                                                     : QString::fromLatin1(BusyTimeout));
        own->connectionNames.insert(name, connectionName);
    }
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    const int opening = openingOf(name);
    if (own->files.value(name) == file && own->openings.value(name) == opening && (db.isOpen() || file.isEmpty()))
        return db;
    // A transaction ends on the file it began on: closing the connection
    // under it would roll back what it wrote so far and send the rest, one
    // statement at a time, into the next user's file.
    if (db.isOpen() && !levelsOf(connectionName).isEmpty())
        return db;
    // The GUI connection moved to another file or was closed: follow it, and
    // forget what was attached to the old one.
    if (db.isOpen()) {
        VokStatementCache::forget(connectionName);
        db.close();
        noteClosed(connectionName);
        VokPackDatabases::forgetConnection(connectionName);
        setLevels(connectionName, {});
    }
    own->files.insert(name, file);
    own->openings.insert(name, opening);
    if (!file.isEmpty() && QFileInfo::exists(file)) {
        noteOpening(connectionName, file);
        db.setDatabaseName(file);
        if (db.open()) {
            if (!isReadOnlyName(name))
                useWal(db);
        } else {
            noteClosed(connectionName);
            qWarning() << "VokDatabase::connection" << file << db.lastError().text();
        }
    }
    return db;
}

QSqlDatabase VokThreadConnections::userFileConnection(const QString& uid, const QString& file)
{
    QThreadStorage<ThreadConnections*>& storage = threadConnections();
    if (!storage.hasLocalData())
        storage.setLocalData(new ThreadConnections);
    ThreadConnections* own = storage.localData();
    // Keyed by the user, not by the signed-in user's name: this connection
    // never follows a user change.
    const QString key = QStringLiteral("user:") + uid;
    QString connectionName = own->connectionNames.value(key);
    if (connectionName.isEmpty()) {
        connectionName = QStringLiteral("%1@thread%2").arg(key).arg(nextSerial());
        QSqlDatabase made = QSqlDatabase::addDatabase(QLatin1String(Driver), connectionName);
        made.setConnectOptions(QString::fromLatin1(BusyTimeout));
        own->connectionNames.insert(key, connectionName);
    }
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    // A long-lived thread (the mems writer) keeps this connection: when the
    // file was replaced or made again since it opened, writing on would
    // reach a file nobody reads any more. Never under an open transaction.
    const QByteArray identity = fileIdentity(file);
    if (db.isOpen() && own->identities.value(key) != identity && levelsOf(connectionName).isEmpty()) {
        VokStatementCache::forget(connectionName);
        db.close();
        noteClosed(connectionName);
        VokPackDatabases::forgetConnection(connectionName);
    }
    // A file that is gone is not made again, empty, by an open.
    if (!db.isOpen() && QFileInfo::exists(file)) {
        noteOpening(connectionName, file);
        db.setDatabaseName(file);
        if (db.open()) {
            useWal(db);
        } else {
            noteClosed(connectionName);
            qWarning() << "VokDatabase::userFileConnection" << file << db.lastError().text();
        }
        own->identities.insert(key, identity);
    }
    return db;
}

void VokThreadConnections::setPinnedUser(const QString& uid)
{
    QThreadStorage<ThreadConnections*>& storage = threadConnections();
    if (!storage.hasLocalData())
        storage.setLocalData(new ThreadConnections);
    storage.localData()->pinnedUid = uid;
}

QString VokThreadConnections::pinnedUser()
{
    QThreadStorage<ThreadConnections*>& storage = threadConnections();
    return storage.hasLocalData() ? storage.localData()->pinnedUid : QString();
}

QVector<bool> VokThreadConnections::levelsOf(const QString& connectionName) const
{
    QMutexLocker lock(&m_mutex);
    return m_transactions.value(connectionName);
}

void VokThreadConnections::setLevels(const QString& connectionName, const QVector<bool>& levels)
{
    QMutexLocker lock(&m_mutex);
    if (levels.isEmpty())
        m_transactions.remove(connectionName);
    else
        m_transactions.insert(connectionName, levels);
}

void VokThreadConnections::clearLevels(const QString& connectionName)
{
    setLevels(connectionName, {});
}

int VokThreadConnections::depth(const QString& connectionName) const
{
    return levelsOf(connectionName).size();
}

bool VokThreadConnections::transaction(QSqlDatabase db)
{
    if (!db.isOpen())
        return false;
    QVector<bool> levels = levelsOf(db.connectionName());
    // The outermost level takes the write lock at once: a writer that only
    // read so far would otherwise fail on its first write when another
    // connection wrote in between (WAL snapshots), and the busy time-out
    // could not help it.
    bool savepoint = !levels.isEmpty();
    QSqlError error;
    bool ok = !savepoint && execStatement(db, QStringLiteral("BEGIN IMMEDIATE"), &error);
    if (!ok && isBusy(error))
        return false;
    // A transaction that someone opened without counting it: nest inside it.
    if (!ok) {
        savepoint = true;
        ok = execStatement(db, QStringLiteral("SAVEPOINT vok_s%1").arg(levels.size() + 1));
    }
    if (!ok)
        return false;
    if (!savepoint)
        guardCommits(db, true);
    levels.append(savepoint);
    setLevels(db.connectionName(), levels);
    return true;
}

bool VokThreadConnections::commit(QSqlDatabase db)
{
    QVector<bool> levels = levelsOf(db.connectionName());
    if (levels.isEmpty())
        return db.isOpen() && db.commit();
    bool ok = false;
    if (levels.last()) {
        ok = execStatement(db, QStringLiteral("RELEASE vok_s%1").arg(levels.size()));
    } else {
        t_ownCommit = true;
        ok = execStatement(db, QStringLiteral("COMMIT"));
        t_ownCommit = false;
        if (ok)
            guardCommits(db, false);
    }
    if (ok) {
        levels.removeLast();
        setLevels(db.connectionName(), levels);
    }
    return ok;
}

bool VokThreadConnections::rollback(QSqlDatabase db)
{
    QVector<bool> levels = levelsOf(db.connectionName());
    if (levels.isEmpty())
        return db.isOpen() && db.rollback();
    const int depth = levels.size();
    bool ok = false;
    if (levels.last()) {
        ok = execStatement(db, QStringLiteral("ROLLBACK TO vok_s%1").arg(depth));
        ok = execStatement(db, QStringLiteral("RELEASE vok_s%1").arg(depth)) && ok;
    } else {
        ok = execStatement(db, QStringLiteral("ROLLBACK"));
        guardCommits(db, false);
    }
    // The level is gone either way: SQLite may have ended it already.
    levels.removeLast();
    setLevels(db.connectionName(), levels);
    return ok;
}
