#include "vokdatabase.h"

#include <atomic>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QThreadStorage>

#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include "apppref.h"
#include "vokdatahost.h"
#include "vokdatautils.h"
#include "vokdebuglog.h"
#include "vokfileutil.h"
#include "vokkbases.h"
#include "vokkrecorddbguard.h"
#include "vokpackcatalog.h"
#include "vokpackdatabases.h"
#include "voksqlutil.h"
#include "vokstatementcache.h"
#include "vokusers.h"
#include "vokutils.h"

namespace {
std::atomic<int> g_cloneSerial{0};

const char* const Driver = "QSQLITE";
const char* const ReadOnly = "QSQLITE_OPEN_READONLY";
const char* const BusyTimeout = "QSQLITE_BUSY_TIMEOUT=5000";

const QStringList& namedConnections()
{
    static const QStringList names{QString(), QStringLiteral("books"), QStringLiteral("core"),
                                   QStringLiteral("notebook"), QStringLiteral("cache"),
                                   QStringLiteral("voice")};
    return names;
}

QString qtConnectionName(const QString& name)
{
    return name.isEmpty() ? QLatin1String(QSqlDatabase::defaultConnection) : name;
}

bool isReadOnlyName(const QString& name)
{
    return name == QLatin1String("books") || name == QLatin1String("voice");
}

// Read-write files are used in WAL mode, so that a reader on one thread and
// a writer on another do not block each other.
void useWal(QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        qWarning() << "VokDatabase: WAL" << db.databaseName() << query.lastError().text();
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

// SQLITE_BUSY and SQLITE_LOCKED: another connection holds the lock.
bool isBusy(const QSqlError& error)
{
    return error.nativeErrorCode() == QLatin1String("5") || error.nativeErrorCode() == QLatin1String("6");
}

// The connections of one worker thread; removed when the thread ends.
struct ThreadConnections
{
    QHash<QString, QString> connectionNames;
    QHash<QString, QString> files;
    // The file a user connection opened, as the file system names it: a
    // file replaced or made again under the same name is opened again.
    QHash<QString, QByteArray> identities;

    ~ThreadConnections()
    {
        for (const QString& connectionName : qAsConst(connectionNames)) {
            VokStatementCache::forget(connectionName);
            {
                QSqlDatabase db = QSqlDatabase::database(connectionName, false);
                db.close();
            }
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
    struct stat info;
    if (::stat(QFile::encodeName(file).constData(), &info) != 0)
        return QByteArray();
    return QByteArray::number(quint64(info.st_dev)) + ':' + QByteArray::number(quint64(info.st_ino));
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

VokDatabase::VokDatabase()
{
    m_user = QSqlDatabase::addDatabase(Driver);
    m_books = QSqlDatabase::addDatabase(Driver, QStringLiteral("books"));
    m_books.setConnectOptions(ReadOnly);
    m_core = QSqlDatabase::addDatabase(Driver, QStringLiteral("core"));
    m_notebook = QSqlDatabase::addDatabase(Driver, QStringLiteral("notebook"));
    m_cache = QSqlDatabase::addDatabase(Driver, QStringLiteral("cache"));
    m_voice = QSqlDatabase::addDatabase(Driver, QStringLiteral("voice"));
    m_voice.setConnectOptions(ReadOnly);
    AppPref* pref = AppPref::instance();
    connect(pref, &AppPref::serverDomainChanged, this, &VokDatabase::open);
    connect(pref, &AppPref::currentUserChanged, this, &VokDatabase::onUserChanged);
    installBooksPack();
    upgradeDataVersion();
}

VokDatabase::~VokDatabase()
{
    close();
    for (const QString& name : namedConnections())
        VokStatementCache::forget(qtConnectionName(name));
    m_cache.close();
    m_voice.close();
    installBooksPack();
    for (const QString& name : namedConnections())
        setFile(name, QString());
    m_user = m_books = m_core = m_notebook = m_cache = m_voice = QSqlDatabase();
    for (const QString& name : namedConnections()) {
        VokPackDatabases::forgetConnection(qtConnectionName(name));
        QSqlDatabase::removeDatabase(qtConnectionName(name));
    }
    // The packs read from this object's books database.
    VokPackCatalog::reset();
}

bool VokDatabase::isOwnerThread() const
{
    return QThread::currentThread() == thread();
}

void VokDatabase::setFile(const QString& name, const QString& file)
{
    QMutexLocker lock(&m_mutex);
    m_files.insert(name, file);
}

QString VokDatabase::fileOf(const QString& name) const
{
    QMutexLocker lock(&m_mutex);
    return m_files.value(name);
}

QSqlDatabase VokDatabase::connection(const QString& name)
{
    if (!isOwnerThread())
        return threadConnection(name, fileOf(name));
    if (name.isEmpty())
        return m_user;
    if (name == QLatin1String("books"))
        return m_books;
    if (name == QLatin1String("core"))
        return m_core;
    if (name == QLatin1String("notebook"))
        return m_notebook;
    if (name == QLatin1String("cache"))
        return m_cache;
    if (name == QLatin1String("voice"))
        return m_voice;
    return QSqlDatabase();
}

QSqlDatabase VokDatabase::threadConnection(const QString& name, const QString& file)
{
    if (!namedConnections().contains(name))
        return QSqlDatabase();
    QThreadStorage<ThreadConnections*>& storage = threadConnections();
    if (!storage.hasLocalData())
        storage.setLocalData(new ThreadConnections);
    ThreadConnections* own = storage.localData();
    QString connectionName = own->connectionNames.value(name);
    if (connectionName.isEmpty()) {
        connectionName = QStringLiteral("%1@thread%2")
                             .arg(name.isEmpty() ? QStringLiteral("user") : name)
                             .arg(++g_cloneSerial);
        QSqlDatabase clone = QSqlDatabase::cloneDatabase(qtConnectionName(name), connectionName);
        clone.setConnectOptions(isReadOnlyName(name) ? QStringLiteral("%1;%2").arg(ReadOnly, BusyTimeout)
                                                     : QString::fromLatin1(BusyTimeout));
        own->connectionNames.insert(name, connectionName);
    }
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (own->files.value(name) == file && (db.isOpen() || file.isEmpty()))
        return db;
    // A transaction ends on the file it began on: closing the connection
    // under it would roll back what it wrote so far and send the rest, one
    // statement at a time, into the next user's file.
    if (db.isOpen() && !transactionLevels(connectionName).isEmpty())
        return db;
    // The GUI connection moved to another file or was closed: follow it, and
    // forget what was attached to the old one.
    if (db.isOpen()) {
        VokStatementCache::forget(connectionName);
        db.close();
        VokPackDatabases::forgetConnection(connectionName);
        setTransactionLevels(connectionName, {});
    }
    own->files.insert(name, file);
    if (!file.isEmpty() && QFileInfo::exists(file)) {
        db.setDatabaseName(file);
        if (db.open()) {
            if (!isReadOnlyName(name))
                useWal(db);
        } else {
            qWarning() << "VokDatabase::connection" << file << db.lastError().text();
        }
    }
    return db;
}

QSqlDatabase VokDatabase::userFileConnection(const QString& uid)
{
    const QString file = databaseFile(QString(), uid);
    if (file.isEmpty())
        return QSqlDatabase();
    if (isOwnerThread())
        return file == fileOf(QString()) ? m_user : QSqlDatabase();
    QThreadStorage<ThreadConnections*>& storage = threadConnections();
    if (!storage.hasLocalData())
        storage.setLocalData(new ThreadConnections);
    ThreadConnections* own = storage.localData();
    // Keyed by the user, not by the signed-in user's name: this connection
    // never follows a user change.
    const QString key = QStringLiteral("user:") + uid;
    QString connectionName = own->connectionNames.value(key);
    if (connectionName.isEmpty()) {
        connectionName = QStringLiteral("%1@thread%2").arg(key).arg(++g_cloneSerial);
        QSqlDatabase made = QSqlDatabase::addDatabase(QLatin1String(Driver), connectionName);
        made.setConnectOptions(QString::fromLatin1(BusyTimeout));
        own->connectionNames.insert(key, connectionName);
    }
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    // A long-lived thread (the mems writer) keeps this connection: when the
    // file was replaced or made again since it opened, writing on would
    // reach a file nobody reads any more. Never under an open transaction.
    const QByteArray identity = fileIdentity(file);
    if (db.isOpen() && own->identities.value(key) != identity && transactionLevels(connectionName).isEmpty()) {
        VokStatementCache::forget(connectionName);
        db.close();
        VokPackDatabases::forgetConnection(connectionName);
    }
    // A file that is gone is not made again, empty, by an open.
    if (!db.isOpen() && QFileInfo::exists(file)) {
        db.setDatabaseName(file);
        if (db.open())
            useWal(db);
        else
            qWarning() << "VokDatabase::userFileConnection" << file << db.lastError().text();
        own->identities.insert(key, identity);
    }
    return db;
}

bool VokDatabase::openNamed(QSqlDatabase& db, const QString& file)
{
    // The file name is always set, and a missing file is never opened: an
    // open on a stale name would let one user's data land in another's file.
    if (db.isOpen() && db.databaseName() != file) {
        VokStatementCache::forget(db.connectionName());
        db.close();
        setTransactionLevels(db.connectionName(), {});
    }
    db.setDatabaseName(file);
    const QString name = db.connectionName() == QLatin1String(QSqlDatabase::defaultConnection)
                             ? QString()
                             : db.connectionName();
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        setFile(name, QString());
        return false;
    }
    if (!db.isOpen() && !db.open()) {
        qWarning() << "VokDatabase::openConnection" << file << db.lastError().text();
        setFile(name, QString());
        return false;
    }
    if (!db.connectOptions().contains(QLatin1String(ReadOnly)))
        useWal(db);
    setFile(name, file);
    return true;
}

bool VokDatabase::openUserDatabase(const QString& file)
{
    return openNamed(m_user, file);
}

bool VokDatabase::openConnection(QSqlDatabase& db, const QString& file)
{
    return openNamed(db, file);
}

QVector<bool> VokDatabase::transactionLevels(const QString& connectionName) const
{
    QMutexLocker lock(&m_mutex);
    return m_transactions.value(connectionName);
}

void VokDatabase::setTransactionLevels(const QString& connectionName, const QVector<bool>& levels)
{
    QMutexLocker lock(&m_mutex);
    if (levels.isEmpty())
        m_transactions.remove(connectionName);
    else
        m_transactions.insert(connectionName, levels);
}

int VokDatabase::transactionDepth()
{
    return transactionLevels(connection().connectionName()).size();
}

bool VokDatabase::transaction()
{
    return transaction(connection());
}

bool VokDatabase::transaction(QSqlDatabase db)
{
    if (!db.isOpen())
        return false;
    QVector<bool> levels = transactionLevels(db.connectionName());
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
    levels.append(savepoint);
    setTransactionLevels(db.connectionName(), levels);
    return true;
}

bool VokDatabase::commit()
{
    return commit(connection());
}

bool VokDatabase::commit(QSqlDatabase db)
{
    QVector<bool> levels = transactionLevels(db.connectionName());
    if (levels.isEmpty())
        return db.isOpen() && db.commit();
    const bool ok = levels.last() ? execStatement(db, QStringLiteral("RELEASE vok_s%1").arg(levels.size()))
                                  : execStatement(db, QStringLiteral("COMMIT"));
    if (ok) {
        levels.removeLast();
        setTransactionLevels(db.connectionName(), levels);
    }
    return ok;
}

bool VokDatabase::rollback()
{
    return rollback(connection());
}

bool VokDatabase::rollback(QSqlDatabase db)
{
    QVector<bool> levels = transactionLevels(db.connectionName());
    if (levels.isEmpty())
        return db.isOpen() && db.rollback();
    const int depth = levels.size();
    bool ok = false;
    if (levels.last()) {
        ok = execStatement(db, QStringLiteral("ROLLBACK TO vok_s%1").arg(depth));
        ok = execStatement(db, QStringLiteral("RELEASE vok_s%1").arg(depth)) && ok;
    } else {
        ok = execStatement(db, QStringLiteral("ROLLBACK"));
    }
    // The level is gone either way: SQLite may have ended it already.
    levels.removeLast();
    setTransactionLevels(db.connectionName(), levels);
    return ok;
}

bool VokDatabase::inTransaction(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return false;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* raw = *static_cast<sqlite3* const*>(handle.constData());
    return raw && sqlite3_get_autocommit(raw) == 0;
}

QString VokDatabase::databaseFile(const QString& name, const QString& uid)
{
    AppPref* pref = AppPref::instance();
    const QString base = pref->dataDir() + "/" + pref->appKey();
    if (name == QLatin1String("books"))
        return base + "_books_" + pref->serverName() + ".rdb";
    if (name == QLatin1String("core"))
        return base + "_core_" + pref->serverName() + ".rdb";
    // A user id becomes part of a file name: only a real object id may.
    if (!vokutils::isObjectId(uid))
        return QString();
    return base + "_mems_" + uid + "_" + pref->serverName() + ".rdb";
}

QString VokDatabase::oldDatabaseFile(const QString& uid, int kind)
{
    if (kind != 1 || !vokutils::isObjectId(uid))
        return QString();
    AppPref* pref = AppPref::instance();
    return pref->dataDir() + "/" + pref->appKey() + "_" + uid + "_" + pref->serverName() + ".rdb";
}

QString VokDatabase::templateFile(const QString& name)
{
    AppPref* pref = AppPref::instance();
    const QString kind = name.isEmpty() ? QStringLiteral("mems") : name;
    const QString key = pref->appKey();
    const QStringList candidates{QStringLiteral("%1_%2_%3.rdb").arg(key, kind, pref->serverName()),
                                 QStringLiteral("%1_%2.rdb").arg(key, kind), kind + ".rdb"};
    const QStringList dirs = pref->packDirs();
    for (const QString& candidate : candidates) {
        const QString path = AppPref::findExistingFile(dirs, "/" + candidate);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

bool VokDatabase::copyTemplate(const QString& name, const QString& file)
{
    if (file.isEmpty())
        return false;
    if (QFileInfo::exists(file))
        return true;
    const QString source = templateFile(name);
    if (source.isEmpty()) {
        qWarning() << "VokDatabase: no template for" << (name.isEmpty() ? QStringLiteral("mems") : name);
        return false;
    }
    if (!VokFileUtil::copyOver(source, file)) {
        qWarning() << "VokDatabase: cannot copy" << source << "to" << file;
        return false;
    }
    // Shipped templates may be read-only; the copy is the user's own file.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool VokDatabase::ensureDatabaseFiles(const QString& user, const QString& books, const QString& core)
{
    if (!user.isEmpty())
        QDir().mkpath(QFileInfo(user).absolutePath());
    bool ok = copyTemplate(QString(), user);
    ok = copyTemplate(QStringLiteral("books"), books) && ok;
    refreshShippedPacks();
    ok = copyTemplate(QStringLiteral("core"), core) && ok;
    return ok;
}

bool VokDatabase::ensureCoreFile()
{
    const QString core = databaseFile(QStringLiteral("core"), QString());
    QDir().mkpath(QFileInfo(core).absolutePath());
    copyTemplate(QStringLiteral("core"), core);
    if (m_core.isOpen() && m_core.databaseName() == core)
        return true;
    return openConnection(m_core, core);
}

void VokDatabase::refreshShippedPacks()
{
    AppPref* pref = AppPref::instance();
    const QString marker = pref->md5Path()
                           + QStringLiteral("/pack_%1_books_v%2.md5").arg(pref->appKey()).arg(pref->dataVersion());
    if (QFileInfo::exists(marker))
        return;
    const QString markerDir = QFileInfo(marker).absolutePath();
    QDir().mkpath(markerDir);
    const QDir shippedMd5(pref->appDirMd5Path());
    for (const QString& name : shippedMd5.entryList({QStringLiteral("*.md5")}, QDir::Files))
        QFile::copy(shippedMd5.filePath(name), markerDir + "/" + name);
    // Packs shipped with the program take precedence over downloaded copies.
    const QDir packs(pref->packsPath());
    const QString shippedPacks = Vok::applicationDir() + "/packs/";
    for (const QString& name : packs.entryList({QStringLiteral("*.rdb")}, QDir::Files)) {
        if (QFileInfo::exists(shippedPacks + name))
            QFile::remove(packs.filePath(name));
    }
}

void VokDatabase::installBooksPack()
{
    AppPref* pref = AppPref::instance();
    const QString pack = pref->dataDir()
                         + QStringLiteral("/pack_%1_books_v%2.rdb").arg(pref->appKey()).arg(pref->dataVersion());
    if (!QFileInfo::exists(pack))
        return;
    const QString books = databaseFile(QStringLiteral("books"), QString());
    // One rename over the old file: the books database is never missing.
    if (!VokFileUtil::replaceFile(pack, books))
        qWarning() << "VokDatabase::installBooksPack: cannot replace" << books;
}

void VokDatabase::upgradeDataVersion()
{
    AppPref* pref = AppPref::instance();
    const int version = pref->dataVersion();
    if (pref->value(QStringLiteral("data_version"), 0).toInt() == version)
        return;
    pref->setValue(QStringLiteral("data_version"), version);
    const QDir dir(pref->dataDir());
    const QString key = pref->appKey();
    const QString server = pref->serverName();
    const QStringList filters{key + "_core_*" + server + ".rdb", key + "_books_*" + server + ".rdb"};
    for (const QString& name : dir.entryList(filters, QDir::Files))
        VokFileUtil::removeDatabaseFile(dir.filePath(name));
}

bool VokDatabase::open()
{
    AppPref* pref = AppPref::instance();
    const QString uid = pref->currentUserId();
    const QString path = databaseFile(QString(), uid);
    if (path.isEmpty()) {
        // Nobody with a file of their own is signed in (a logout, or an
        // account without a valid id): the previous user's file is closed,
        // so nothing meant for this user reaches it.
        closeUserFile();
        return false;
    }
    writeDebugLog("databaseFile=%s", qPrintable(path));
    if (path == m_currentUserFile && m_user.isOpen())
        return true;
    close();
    writeDebugLog("try to open database file:%s", qPrintable(path));
    const QString books = databaseFile(QStringLiteral("books"), uid);
    const QString core = databaseFile(QStringLiteral("core"), uid);
    ensureDatabaseFiles(path, books, core);
    m_currentUserFile = path;
    if (!m_books.isOpen() && !openConnection(m_books, books))
        return false;
    if (!m_core.isOpen() && !openConnection(m_core, core))
        return false;
    if (!openUserDatabase(path))
        return false;
    // Once per file of an older version: its statements then find the
    // indexes this version plans them with.
    upgradeIndexes(m_user, templateFile(QString()));
    emit userFileOpened(uid);
    return true;
}

void VokDatabase::close()
{
    VokPackDatabases::forgetConnection(m_user.connectionName());
    for (QSqlDatabase* db : {&m_user, &m_books, &m_core, &m_notebook}) {
        VokStatementCache::forget(db->connectionName());
        if (db->isOpen())
            db->close();
        setTransactionLevels(db->connectionName(), {});
    }
    for (const QString& name : {QString(), QStringLiteral("books"), QStringLiteral("core"), QStringLiteral("notebook")})
        setFile(name, QString());
}

void VokDatabase::closeUserFile()
{
    VokPackDatabases::forgetConnection(m_user.connectionName());
    for (QSqlDatabase* db : {&m_user, &m_notebook}) {
        VokStatementCache::forget(db->connectionName());
        if (db->isOpen())
            db->close();
        setTransactionLevels(db->connectionName(), {});
    }
    setFile(QString(), QString());
    setFile(QStringLiteral("notebook"), QString());
    m_currentUserFile.clear();
}

void VokDatabase::onUserChanged()
{
    const QString uid = AppPref::instance()->currentUserId();
    const QString path = databaseFile(QString(), uid);
    const bool firstLogin = !path.isEmpty() && !QFileInfo::exists(path) && uid != AppPref::visitorUserId();
    setProperty("firstLoginUserId", firstLogin ? uid : QString());
    // Only the file of the user now signed in is checked, and only it may be
    // recreated: without such a file nothing is asked and nothing deleted.
    if (!open() || path.isEmpty() || m_currentUserFile != path)
        return;
    if (isSingleUserFile(uid))
        return;
    if (!VokDataHost::get().askRecreateWrongUserFile())
        return;
    if (m_user.isOpen() && m_currentUserFile == path) {
        close();
        VokFileUtil::removeDatabaseFile(path);
        m_currentUserFile.clear();
    }
    open();
}

bool VokDatabase::openNotebookDatabase(QSqlDatabase& db, const QString& notebookId, bool& existed)
{
    existed = false;
    if (!vokutils::isObjectId(notebookId))
        return false;
    const QString file = AppPref::instance()->dataDir() + "/pack_" + notebookId + ".rdb";
    existed = QFileInfo::exists(file);
    if (!existed && !copyTemplate(QStringLiteral("notebook"), file))
        return false;
    if (!isOwnerThread()) {
        // A worker reads and writes the notebook through its own connection.
        db = threadConnection(QStringLiteral("notebook"), file);
        return db.isOpen();
    }
    if (!(m_notebook.isOpen() && m_notebook.databaseName() == file))
        openConnection(m_notebook, file);
    db = m_notebook;
    return m_notebook.isOpen();
}

bool VokDatabase::openCacheDatabase(QSqlDatabase& db, bool& existed)
{
    AppPref* pref = AppPref::instance();
    const QString file = pref->dataDir() + "/" + pref->appKey() + "_cache_" + pref->serverName() + ".rdb";
    existed = QFileInfo::exists(file);
    if (!existed) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (!copyTemplate(QStringLiteral("cache"), file))
            return false;
    }
    if (isOwnerThread()) {
        if (!(m_cache.isOpen() && m_cache.databaseName() == file))
            openConnection(m_cache, file);
        db = m_cache;
        return m_cache.isOpen();
    }
    db = threadConnection(QStringLiteral("cache"), file);
    return db.isOpen();
}

bool VokDatabase::openVoiceDatabase(QSqlDatabase& db, int kbiid)
{
    if (VokKbases::instance()->kbase(kbiid).voice_pkiid == 0)
        return false;
    AppPref* pref = AppPref::instance();
    const QString path = AppPref::findExistingFile(
        pref->packDirs(), QStringLiteral("/packs/pack_kbase_%1_voices.rdb").arg(kbiid));
    if (path.isEmpty())
        return false;
    if (!isOwnerThread()) {
        db = threadConnection(QStringLiteral("voice"), path);
        return db.isOpen();
    }
    if (m_voice.databaseName() != path || !m_voice.isOpen())
        openConnection(m_voice, path);
    if (m_voice.isOpen())
        db = m_voice;
    return m_voice.isOpen();
}

bool VokDatabase::hasVisitorData()
{
    return AppPref::instance()->value(QStringLiteral("hasVisitorData"), false).toBool();
}

void VokDatabase::setHasVisitorData(bool has)
{
    if (hasVisitorData() != has)
        AppPref::instance()->setValue(QStringLiteral("hasVisitorData"), has);
}

QString VokDatabase::firstLoginUserId()
{
    const QString uid = property("firstLoginUserId").toString();
    setProperty("firstLoginUserId", QString());
    return uid;
}

bool VokDatabase::isSingleUserFile(const QString& uid)
{
    QSqlDatabase db = connection();
    if (!db.isOpen())
        return true;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT id from last_sync where uid != ?"));
    query.addBindValue(uid);
    if (!query.exec())
        return true;
    return !query.next();
}

bool VokDatabase::isPlainIdentifier(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern.match(name).hasMatch();
}

QStringList VokDatabase::columns(const QString& table, const QSqlDatabase& db)
{
    if (!db.isOpen() || table.isEmpty())
        return QStringList();
    const QString key = db.connectionName() + '\n' + db.databaseName() + '\n' + table;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_columns.constFind(key);
        if (it != m_columns.constEnd())
            return it.value();
    }
    const QSqlRecord record = db.record(table);
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    // A table that does not exist yet is asked again next time.
    if (!names.isEmpty()) {
        QMutexLocker lock(&m_mutex);
        m_columns.insert(key, names);
    }
    return names;
}

bool VokDatabase::isValidField(const QString& table, const QString& field, const QSqlDatabase& db)
{
    const QStringList names = columns(table, db);
    const bool valid = names.isEmpty() ? isPlainIdentifier(field) : names.contains(field, Qt::CaseInsensitive);
    if (!valid)
        qWarning() << "VokDatabase::isValidField, invalid field:" << table << "," << field;
    return valid;
}

bool VokDatabase::isValidField(const QString& table, const QString& field)
{
    for (const QString& name : {QString(), QStringLiteral("books"), QStringLiteral("core")}) {
        const QStringList names = columns(table, connection(name));
        if (names.isEmpty())
            continue;
        const bool valid = names.contains(field, Qt::CaseInsensitive);
        if (!valid)
            qWarning() << "VokDatabase::isValidField, invalid field:" << table << "," << field;
        return valid;
    }
    return isPlainIdentifier(field);
}

void VokDatabase::moveUserRows(QSqlDatabase& db, const QString& fromUid, const QString& toUid)
{
    static const char* const tables[] = {
        "mems", "weeklymemstats", "weeklykbasememstats", "monthlymemstats", "monthlykbasememstats",
        "hourlymemstats", "hourlykbasememstats", "dailymemstats", "dailykbasememstats", "allmemstats",
        "allkbasememstats"};
    for (const char* table : tables) {
        QSqlQuery select(db);
        select.prepare(QStringLiteral("select id from %1 where uid = ?").arg(QLatin1String(table)));
        select.addBindValue(fromUid);
        if (!select.exec()) {
            qWarning() << "VokDatabase::copyUserData " << select.lastQuery() << select.lastError().text();
            continue;
        }
        QVector<int> ids;
        while (select.next())
            ids << select.value(0).toInt();
        QSqlQuery update(db);
        update.prepare(QStringLiteral("update %1 set _id = ?, uid = ? where id = ?").arg(QLatin1String(table)));
        for (int id : qAsConst(ids)) {
            update.addBindValue(vokutils::newObjectId());
            update.addBindValue(toUid);
            update.addBindValue(id);
            update.exec();
        }
    }
}

QString VokDatabase::moveUserTables(QSqlDatabase& db, const QString& fromUid, const QString& fromNotebookId,
                                    const QString& toUid, const QString& toNotebookId)
{
    static const char* const tables[] = {"userprefs", "favbooks", "usedbooks", "estvocabs", "exams",
                                         "current_books"};
    QString bookId;
    for (const char* table : tables) {
        if (QLatin1String(table) == QLatin1String("current_books")) {
            QSqlQuery select(db);
            select.prepare(QStringLiteral("select bkid from current_books where uid = ?"));
            select.addBindValue(fromUid);
            if (!select.exec())
                qWarning() << "VokDatabase::copyUserData " << select.lastQuery() << select.lastError().text();
            else if (select.next())
                bookId = select.value(0).toString();
            if (!bookId.isEmpty() && bookId == fromNotebookId)
                bookId = toNotebookId;
        }
        QSqlQuery update(db);
        update.prepare(QStringLiteral("update %1 set uid = ? where uid = ?").arg(QLatin1String(table)));
        update.addBindValue(toUid);
        update.addBindValue(fromUid);
        update.exec();
    }
    return bookId;
}

void VokDatabase::copyNotebook(const QString& fromNotebookId, const QString& toNotebookId)
{
    const QString dataDir = AppPref::instance()->dataDir();
    const QString source = dataDir + "/pack_" + fromNotebookId + ".rdb";
    if (!vokutils::isObjectId(fromNotebookId) || !vokutils::isObjectId(toNotebookId) || !QFileInfo::exists(source))
        return;
    VokStatementCache::forget(m_notebook.connectionName());
    m_notebook.close();
    setFile(QStringLiteral("notebook"), QString());
    if (!VokFileUtil::copyDatabase(source, dataDir + "/pack_" + toNotebookId + ".rdb"))
        return;
    QSqlDatabase db;
    bool existed = false;
    if (!openNotebookDatabase(db, toNotebookId, existed))
        return;
    QSqlQuery select(db);
    select.prepare(QStringLiteral("select id from krecords where bkid = ?"));
    select.addBindValue(fromNotebookId);
    if (!select.exec() || !db.transaction())
        return;
    QVector<int> ids;
    while (select.next())
        ids << select.value(0).toInt();
    // Every note keeps an object id of its own.
    QSqlQuery update(db);
    update.prepare(QStringLiteral("update krecords set _id = ?, bkid = ? where id = ?"));
    bool ok = true;
    for (int id : qAsConst(ids)) {
        update.addBindValue(vokutils::newObjectId());
        update.addBindValue(toNotebookId);
        update.addBindValue(id);
        ok = update.exec() && ok;
    }
    if (!ok || !db.commit()) {
        qWarning() << "VokDatabase::copyUserData notebook" << db.lastError().text();
        db.rollback();
    }
}

bool VokDatabase::copyUserData(const QString& fromUid, const QString& fromNotebookId, const QString& toUid)
{
    const QString source = databaseFile(QString(), fromUid);
    const QString target = databaseFile(QString(), toUid);
    if (source.isEmpty() || target.isEmpty() || !QFileInfo::exists(source))
        return false;
    const QVariantMap userRow = VokUsers::instance()->currentUserRow();
    // Only the user's own file is replaced: the books and reference
    // databases stay open for the pages and the sync that follow.
    closeUserFile();
    // Copied through SQLite: what other connections committed to the source
    // and still hold in its log comes along, and a failed copy leaves the
    // destination as it was, open again.
    const bool copied = VokFileUtil::copyDatabase(source, target);
    if (!openUserDatabase(target))
        return false;
    m_currentUserFile = target;
    if (!copied)
        return false;
    if (!m_user.transaction()) {
        qWarning() << "VokDatabase::copyUserData: no transaction" << m_user.lastError().text();
        return false;
    }
    moveUserRows(m_user, fromUid, toUid);
    // The copy does not hold the user's own row yet: the notebook id comes
    // from the row read before the copy.
    const QString toNotebookId = userRow.contains(QStringLiteral("notebkid"))
                                     ? userRow.value(QStringLiteral("notebkid")).toString()
                                     : VokUsers::instance()->currentNotebookId();
    const QString bookId = moveUserTables(m_user, fromUid, fromNotebookId, toUid, toNotebookId);
    bool ok = true;
    if (!userRow.isEmpty())
        ok = VokSqlUtil::updateRow(QStringLiteral("users"), userRow, VokSqlCondition(), m_user) >= 0;
    if (!ok || !m_user.commit()) {
        qWarning() << "VokDatabase::copyUserData: commit failed" << m_user.lastError().text();
        m_user.rollback();
        return false;
    }
    AppPref::instance()->setCurrentBookId(bookId);
    copyNotebook(fromNotebookId, toNotebookId);
    return true;
}

QStringList VokDatabase::userDatabaseFiles(int kind)
{
    AppPref* pref = AppPref::instance();
    const QDir dir(pref->dataDir());
    const QString key = pref->appKey();
    const QString server = pref->serverName();
    QStringList result;
    if (kind == 1) {
        static const QRegularExpression middle(QStringLiteral("^_[a-f0-9]{24}_$"));
        for (const QFileInfo& info : dir.entryInfoList({key + "_*.rdb"}, QDir::Files)) {
            const QString base = info.baseName();
            if (base.size() != key.size() + server.size() + 26 || !base.endsWith(server))
                continue;
            if (middle.match(base.mid(key.size(), 26)).hasMatch())
                result << info.absoluteFilePath();
        }
    } else if (kind == 2) {
        for (const QFileInfo& info : dir.entryInfoList({key + "_mems_*" + server + ".rdb"}, QDir::Files))
            result << info.absoluteFilePath();
    }
    return result;
}

bool VokDatabase::createKrecordsIndex()
{
    return createPackIndexes(1, {QStringLiteral("CREATE INDEX IF NOT EXISTS krecords_question ON krecords (question ASC)")});
}

bool VokDatabase::createPackIndexes(int packId, const QStringList& statements)
{
    QSqlDatabase pooled;
    VokKrecordDbGuard guard(packId, VokPackDatabases::instance()->database(pooled, packId, 0));
    if (!guard.obtained())
        return false;
    // The pooled connection stays read-only; the index is made through a
    // short read-write connection on the same file.
    const QString file = pooled.databaseName();
    const QString name = QStringLiteral("create_index%1").arg(++g_cloneSerial);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(Driver, name);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READWRITE;%1").arg(BusyTimeout));
        db.setDatabaseName(file);
        if (db.open()) {
            ok = true;
            for (const QString& statement : statements) {
                QSqlQuery query(db);
                if (!query.exec(statement)) {
                    qWarning() << "VokDatabase::createPackIndexes" << query.lastError().text() << statement;
                    ok = false;
                    break;
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

namespace {
// Index name -> its CREATE statement, spaces folded.
QHash<QString, QString> indexDefinitions(const QSqlDatabase& db)
{
    QHash<QString, QString> definitions;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("select name, sql from sqlite_master where type = 'index' and sql is not null")))
        return definitions;
    while (query.next())
        definitions.insert(query.value(0).toString(), query.value(1).toString().simplified());
    return definitions;
}
} // namespace

bool VokDatabase::upgradeIndexes(const QSqlDatabase& db, const QString& templatePath)
{
    if (!db.isOpen() || templatePath.isEmpty() || !QFileInfo::exists(templatePath))
        return false;
    QHash<QString, QString> wanted;
    const QString name = QStringLiteral("index_template%1").arg(++g_cloneSerial);
    {
        QSqlDatabase shipped = QSqlDatabase::addDatabase(Driver, name);
        shipped.setConnectOptions(QLatin1String(ReadOnly));
        shipped.setDatabaseName(templatePath);
        if (shipped.open())
            wanted = indexDefinitions(shipped);
        shipped.close();
    }
    QSqlDatabase::removeDatabase(name);
    const QHash<QString, QString> present = indexDefinitions(db);
    QStringList statements;
    for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it) {
        if (present.value(it.key()) == it.value())
            continue;
        statements << QStringLiteral("DROP INDEX IF EXISTS %1").arg(VokSqlUtil::quoted(it.key())) << it.value();
    }
    if (statements.isEmpty())
        return true;
    QSqlQuery query(db);
    bool ok = query.exec(QStringLiteral("BEGIN IMMEDIATE"));
    for (int i = 0; i < statements.size() && ok; ++i) {
        ok = query.exec(statements.at(i));
        if (!ok)
            qWarning() << "VokDatabase::upgradeIndexes" << query.lastError().text() << statements.at(i);
    }
    if (ok && query.exec(QStringLiteral("COMMIT")))
        return true;
    query.exec(QStringLiteral("ROLLBACK"));
    return false;
}
