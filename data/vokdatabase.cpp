#include "vokdatabase.h"

#include <atomic>

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include "apppref.h"
#include "vokdatahost.h"
#include "vokdatautils.h"
#include "vokdebuglog.h"
#include "vokfilechecker.h"
#include "vokfilerenewal.h"
#include "vokfileutil.h"
#include "vokkbases.h"
#include "vokkrecorddbguard.h"
#include "vokpackcatalog.h"
#include "vokpackdatabases.h"
#include "vokrenewalnote.h"
#include "voksqlcondition.h"
#include "voksqlutil.h"
#include "vokstatementcache.h"
#include "vokstorespace.h"
#include "vokthreadconnections.h"
#include "vokusers.h"
#include "vokutils.h"

namespace {
const char* const Driver = VokThreadConnections::Driver;
const char* const ReadOnly = VokThreadConnections::ReadOnly;
const char* const BusyTimeout = VokThreadConnections::BusyTimeout;

// How often, and how long apart, a damaged file is tried again while
// another connection holds its write lock.
constexpr int MaxRenewAttempts = 50;
constexpr int RenewRetryMs = 200;
// At open the window waits: a worker's write under way (each try waits for
// it a moment) is waited out a few times, no longer.
constexpr int MaxRenewAttemptsAtOpen = 5;

VokDatabaseProblem::Holds holdsOf(VokFileCheck::Kind kind)
{
    switch (kind) {
    case VokFileCheck::Kind::User:
        return VokDatabaseProblem::Holds::LearningData;
    case VokFileCheck::Kind::Notebook:
        return VokDatabaseProblem::Holds::Notes;
    default:
        return VokDatabaseProblem::Holds::ProgramData;
    }
}

VokFileCheck::Kind kindOfName(const QString& name)
{
    if (name.isEmpty())
        return VokFileCheck::Kind::User;
    if (name == QLatin1String("books"))
        return VokFileCheck::Kind::Books;
    if (name == QLatin1String("notebook"))
        return VokFileCheck::Kind::Notebook;
    return VokFileCheck::Kind::Core;
}

// SQLite's log: a statement anywhere that came upon a damaged file. The
// program's own checks answer for what they read.
void sqliteLog(void*, int code, const char*)
{
    if (VokFileCheck::isDamageCode(code) && !VokFileCheck::isChecking())
        VokDatabase::noteDamageReport();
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

bool VokDatabase::configureSqlite()
{
    // By default SQLite counts every allocation under one process-wide lock.
    // The learn loader, the answer writer and the sync thread allocate beside
    // the GUI thread, which then waits on that lock whenever a holder is
    // descheduled. Nothing here reads the counts.
    const bool memory = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    // Every statement that finds a damaged file says so in SQLite's log,
    // whichever connection and thread ran it.
    const bool log = sqlite3_config(SQLITE_CONFIG_LOG, &sqliteLog, nullptr) == SQLITE_OK;
    return memory && log;
}

VokDatabase::~VokDatabase()
{
    close();
    for (const QString& name : VokThreadConnections::namedConnections())
        VokStatementCache::forget(VokThreadConnections::qtConnectionName(name));
    m_cache.close();
    m_voice.close();
    installBooksPack();
    for (const QString& name : VokThreadConnections::namedConnections())
        m_threads.setFile(name, QString());
    m_user = m_books = m_core = m_notebook = m_cache = m_voice = QSqlDatabase();
    for (const QString& name : VokThreadConnections::namedConnections()) {
        VokPackDatabases::forgetConnection(VokThreadConnections::qtConnectionName(name));
        QSqlDatabase::removeDatabase(VokThreadConnections::qtConnectionName(name));
    }
    // The packs read from this object's books database.
    VokPackCatalog::reset();
}

bool VokDatabase::isOwnerThread() const
{
    return QThread::currentThread() == thread();
}

VokDatabase::PinnedUser::PinnedUser(const QString& uid)
{
    VokThreadConnections::setPinnedUser(uid);
}

VokDatabase::PinnedUser::~PinnedUser()
{
    VokThreadConnections::setPinnedUser(QString());
}

QSqlDatabase VokDatabase::connection(const QString& name)
{
    if (name.isEmpty()) {
        const QString pinned = VokThreadConnections::pinnedUser();
        if (!pinned.isEmpty())
            return userFileConnection(pinned);
    }
    if (!isOwnerThread())
        return m_threads.connection(name, m_threads.fileOf(name));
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


QSqlDatabase VokDatabase::userFileConnection(const QString& uid)
{
    const QString file = databaseFile(QString(), uid);
    if (file.isEmpty())
        return QSqlDatabase();
    if (isOwnerThread())
        return file == m_threads.fileOf(QString()) ? m_user : QSqlDatabase();
    return m_threads.userFileConnection(uid, file);
}

bool VokDatabase::openNamed(QSqlDatabase& db, const QString& file)
{
    // The file name is always set, and a missing file is never opened: an
    // open on a stale name would let one user's data land in another's file.
    if (db.isOpen() && db.databaseName() != file) {
        VokStatementCache::forget(db.connectionName());
        VokPackDatabases::forgetConnection(db.connectionName());
        db.close();
        m_threads.clearLevels(db.connectionName());
    }
    db.setDatabaseName(file);
    const QString name = db.connectionName() == QLatin1String(QSqlDatabase::defaultConnection)
                             ? QString()
                             : db.connectionName();
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        m_threads.setFile(name, QString());
        return false;
    }
    if (!db.isOpen() && !db.open()) {
        qWarning() << "VokDatabase::openConnection" << file << db.lastError().text();
        m_threads.setFile(name, QString());
        return false;
    }
    // The first read needs the log's shared memory, which a full disk cannot
    // give: every statement would then fail with an I/O error.
    QSqlError error;
    bool usable = db.connectOptions().contains(QLatin1String(ReadOnly)) || VokThreadConnections::useWal(db, &error);
    if (usable) {
        QSqlQuery probe(db);
        usable = probe.exec(QStringLiteral("PRAGMA schema_version"));
        error = probe.lastError();
    }
    if (!usable && VokStoreSpace::failedForRoom(db, error.nativeErrorCode().toInt())) {
        qWarning() << "VokDatabase::openConnection: no room for" << file << error.text();
        m_noRoomFolder = QFileInfo(file).absolutePath();
        closeNamed(db);
        m_threads.setFile(name, QString());
        return false;
    }
    m_threads.setFile(name, file);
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



int VokDatabase::transactionDepth()
{
    return m_threads.depth(connection().connectionName());
}

bool VokDatabase::transaction()
{
    return transaction(connection());
}

bool VokDatabase::transaction(QSqlDatabase db)
{
    return m_threads.transaction(db);
}

bool VokDatabase::commit()
{
    return commit(connection());
}

bool VokDatabase::commit(QSqlDatabase db)
{
    return m_threads.commit(db);
}

bool VokDatabase::rollback()
{
    return rollback(connection());
}

bool VokDatabase::rollback(QSqlDatabase db)
{
    return m_threads.rollback(db);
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
    // The data folder comes first, and there the core and books files bear
    // the name of their template: a file is never its own template (a
    // damaged one renewed from itself would stay as it is).
    const QString ownFile = databaseFile(name, QString());
    const QString own = ownFile.isEmpty() ? QString() : QFileInfo(ownFile).absoluteFilePath();
    const QStringList dirs = pref->packDirs();
    for (const QString& candidate : candidates) {
        for (const QString& dir : qAsConst(dirs)) {
            const QString path = AppPref::findExistingFile({dir}, "/" + candidate);
            if (!path.isEmpty() && QFileInfo(path).absoluteFilePath() != own)
                return path;
        }
    }
    return QString();
}

bool VokDatabase::copyTemplate(const QString& name, const QString& file, const VokRenewalNote* marks)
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
    bool noRoom = false;
    if (!VokFileUtil::copyDatabaseTemplate(source, file, &noRoom, marks)) {
        qWarning() << "VokDatabase: cannot copy" << source << "to" << file << (noRoom ? "(no room)" : "");
        if (noRoom)
            m_noRoomFolder = QFileInfo(file).absolutePath();
        return false;
    }
    // Shipped templates may be read-only; the copy is the user's own file.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool VokDatabase::ensureDatabaseFiles(const QString& user, const QString& books, const QString& core)
{
    if (!user.isEmpty())
        Vok::makePrivatePath(QFileInfo(user).absolutePath());
    bool ok = copyTemplate(QString(), user);
    ok = copyTemplate(QStringLiteral("books"), books) && ok;
    refreshShippedPacks();
    ok = copyTemplate(QStringLiteral("core"), core) && ok;
    return ok;
}

bool VokDatabase::ensureCoreFile()
{
    const QString core = databaseFile(QStringLiteral("core"), QString());
    Vok::makePrivatePath(QFileInfo(core).absolutePath());
    settleRenewal(QStringLiteral("core"), core);
    copyTemplate(QStringLiteral("core"), core);
    if (m_core.isOpen() && m_core.databaseName() == core)
        return true;
    return openChecked(m_core, core, QStringLiteral("core"), VokFileCheck::Kind::Core);
}

void VokDatabase::closeNamed(QSqlDatabase& db)
{
    VokStatementCache::forget(db.connectionName());
    VokPackDatabases::forgetConnection(db.connectionName());
    if (db.isOpen())
        db.close();
    m_threads.clearLevels(db.connectionName());
}

bool VokDatabase::openChecked(QSqlDatabase& db, const QString& file, const QString& templateName,
                              VokFileCheck::Kind kind)
{
    VokDatabaseProblem problem;
    problem.holds = holdsOf(kind);
    problem.file = file;
    QString why;
    if (VokFileCheck::atOpen(file, kind, &why) != VokFileCheck::State::Damaged) {
        if (openConnection(db, file)) {
            queueWholeCheck(file);
            return true;
        }
        // A file that is missing because no template copy fit, or one whose
        // log cannot be made: the disk is full, and nothing is damaged.
        if (!m_noRoomFolder.isEmpty()) {
            problem.kind = VokDatabaseProblem::Kind::NoRoom;
            problem.fullFolder = m_noRoomFolder;
            report(problem);
        }
        return false;
    }
    const QString name = kind == VokFileCheck::Kind::User ? QString() : templateName;
    closeNamed(db);
    m_threads.setFile(name, QString());
    writeDebugLog("damaged database %s (%s) found at open", qPrintable(file), qPrintable(why));
    if (!setAsideAtOpen(name, file, problem)) {
        report(problem);
        return false;
    }
    if (kind == VokFileCheck::Kind::Books)
        forgetBooksListMd5();
    // The file holds the template's content already, moved aside or renewed.
    problem.replaced = problem.replaced && openConnection(db, file);
    if (problem.fullFolder.isEmpty())
        problem.fullFolder = m_noRoomFolder;
    report(problem);
    if (problem.replaced)
        emit fileRenewed(name, problem.keptAs);
    return problem.replaced;
}

bool VokDatabase::setAsideAtOpen(const QString& name, const QString& file, VokDatabaseProblem& problem)
{
    // A fresh start: nothing else has the file open, and it is moved away
    // whole, the name free for a new file. The note comes first, so that a
    // run that ends before the new file has the name leaves what the next
    // start needs to make it.
    VokRenewalNote note;
    note.how = VokRenewalNote::How::Moved;
    note.mark = VokRenewalNote::newMark();
    bool noteWritten = false;
    const bool moved = VokThreadConnections::unlessHeldOpen(file, [&file, &note, &noteWritten, &problem] {
        note.keptAs = VokFileUtil::asideName(file);
        noteWritten = note.write(file);
        if (noteWritten && VokFileUtil::moveAside(file, note.keptAs))
            problem.keptAs = note.keptAs;
        else if (noteWritten)
            VokRenewalNote::remove(file);
    });
    if (moved) {
        writeDebugLog("damaged database %s set aside as %s", qPrintable(file), qPrintable(problem.keptAs));
        if (!noteWritten && VokStoreSpace::isFolderFull(QFileInfo(file).absolutePath()))
            problem.fullFolder = QFileInfo(file).absolutePath();
        if (problem.keptAs.isEmpty())
            return false;
        // Workers' connections of this name open the new file, not the old
        // one they may still hold under its new name.
        m_threads.reopened(name);
        m_noRoomFolder.clear();
        // The new file carries the note's marks from the moment it has the
        // name: a user's file names the copy it is to take over.
        problem.replaced = copyTemplate(name, file, &note);
        problem.fullFolder = m_noRoomFolder;
        return true;
    }
    // Another user's sign-in left a worker's connection on the file (the
    // mems writer's, a clone, an attachment): a rename would leave it
    // writing into the kept file and, closing last, deleting the new file's
    // log. The file takes the template's content in place instead, beside
    // an exact copy, as one found damaged in use does. A file SQLite cannot
    // read as one (its header gone) cannot be renewed: it stays where it
    // is, unused, until the next start moves it away.
    VokFileRenewal::Result result = VokFileRenewal::Result::Busy;
    for (int attempt = 0; result == VokFileRenewal::Result::Busy && attempt < MaxRenewAttemptsAtOpen; ++attempt)
        result = VokFileRenewal::renew(file, templateFile(name), &problem.keptAs);
    writeDebugLog("damaged database %s in use %s %s", qPrintable(file),
                  result == VokFileRenewal::Result::Renewed ? "renewed, kept as" : "could not be renewed",
                  qPrintable(problem.keptAs));
    if (result == VokFileRenewal::Result::NoRoom)
        problem.fullFolder = QFileInfo(file).absolutePath();
    if (result != VokFileRenewal::Result::Renewed)
        return false;
    forgetColumnsOf(file);
    noteRenewed(file);
    problem.replaced = true;
    return true;
}

void VokDatabase::report(const VokDatabaseProblem& problem)
{
    VokDataHost::get().reportDatabaseProblem(problem);
}

void VokDatabase::problemTold(const VokDatabaseProblem& problem)
{
    // A file that has no new one yet keeps its note: the next start makes it.
    if (problem.kind == VokDatabaseProblem::Kind::Damaged && problem.replaced && !problem.keptAs.isEmpty())
        VokRenewalNote::remove(problem.file, problem.keptAs);
}

void VokDatabase::settleRenewal(const QString& name, const QString& file)
{
    VokRenewalNote note;
    if (!note.read(file))
        return;
    const bool kept = QFileInfo::exists(note.keptAs);
    if (note.how == VokRenewalNote::How::Copied && !(kept && note.isIn(file))) {
        // The run ended before the new content was in place: the file holds
        // all it held, and the copy of it is not needed.
        writeDebugLog("renewal of %s not done: its copy %s goes", qPrintable(file), qPrintable(note.keptAs));
        VokFileUtil::removeDatabaseFile(note.keptAs);
        VokRenewalNote::remove(file);
        return;
    }
    if (note.how == VokRenewalNote::How::Moved && !kept) {
        // The run ended before the file was moved: it is where it was.
        VokRenewalNote::remove(file);
        return;
    }
    VokDatabaseProblem problem;
    problem.holds = holdsOf(kindOfName(name));
    problem.file = file;
    problem.keptAs = note.keptAs;
    problem.replaced = note.how == VokRenewalNote::How::Copied || finishMove(name, file, note);
    if (!problem.replaced)
        problem.fullFolder = m_noRoomFolder;
    writeDebugLog("renewal of %s found: kept as %s%s", qPrintable(file), qPrintable(note.keptAs),
                  problem.replaced ? "" : ", no new file yet");
    if (problem.replaced && name == QLatin1String("books"))
        forgetBooksListMd5();
    // The run ended before its box: the user learns it now.
    report(problem);
}

bool VokDatabase::finishMove(const QString& name, const QString& file, const VokRenewalNote& note)
{
    if (!QFileInfo::exists(file)) {
        // The log still under the old name is the kept file's: played into
        // the new file it would spoil it.
        VokFileUtil::moveCompanions(file, note.keptAs);
        m_noRoomFolder.clear();
        return copyTemplate(name, file, &note);
    }
    if (note.isIn(file))
        return true;
    // A new file without the marks (made by a start that did not settle
    // the note): they go in now, in one transaction.
    return VokFileUtil::markDatabase(file, note);
}

void VokDatabase::forgetBooksListMd5()
{
    AppPref* pref = AppPref::instance();
    QFile::remove(pref->md5Path()
                  + QStringLiteral("/pack_%1_books_v%2.md5").arg(pref->appKey()).arg(pref->dataVersion()));
    QFile::remove(pref->md5Path() + QStringLiteral("/md5s.md5"));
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

bool VokDatabase::installDownloadedBooks()
{
    AppPref* pref = AppPref::instance();
    const QString pack =
        pref->dataDir() + QStringLiteral("/pack_%1_books_v%2.rdb").arg(pref->appKey()).arg(pref->dataVersion());
    if (!QFileInfo::exists(pack))
        return false;
    const bool wasOpen = m_books.isOpen();
    VokStatementCache::forget(m_books.connectionName());
    if (wasOpen)
        m_books.close();
    installBooksPack();
    m_threads.reopened(QStringLiteral("books"));
    // The packs read from the books database.
    VokPackCatalog::reset();
    if (!wasOpen)
        return true;
    return openConnection(m_books, databaseFile(QStringLiteral("books"), QString()));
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
    m_noRoomFolder.clear();
    const QString books = databaseFile(QStringLiteral("books"), uid);
    const QString core = databaseFile(QStringLiteral("core"), uid);
    // Before anything makes a missing file: a file moved aside by a run
    // that ended then gets its new file with the marks of its renewal.
    settleRenewal(QStringLiteral("books"), books);
    settleRenewal(QStringLiteral("core"), core);
    settleRenewal(QString(), path);
    ensureDatabaseFiles(path, books, core);
    m_currentUserFile = path;
    if (!m_books.isOpen() && !openChecked(m_books, books, QStringLiteral("books"), VokFileCheck::Kind::Books))
        return false;
    if (!m_core.isOpen() && !openChecked(m_core, core, QStringLiteral("core"), VokFileCheck::Kind::Core))
        return false;
    if (!openChecked(m_user, path, QString(), VokFileCheck::Kind::User))
        return false;
    // Once per file of an older version: its statements then find the
    // indexes this version plans them with.
    upgradeIndexes(m_user, templateFile(QString()));
    keepUserEmail(uid);
    checkNotebook(uid);
    emit userFileOpened(uid);
    return true;
}

void VokDatabase::keepUserEmail(const QString& uid)
{
    QSqlQuery query(m_user);
    query.prepare(QStringLiteral("select email from users where _id = ? and email != ''"));
    query.addBindValue(uid);
    if (query.exec() && query.next())
        AppPref::instance()->keepUserEmail(uid, query.value(0).toString());
}

void VokDatabase::checkNotebook(const QString& uid)
{
    m_notebookFile.clear();
    QSqlQuery query(m_user);
    query.prepare(QStringLiteral("select notebkid from users where _id = ?"));
    query.addBindValue(uid);
    const QString notebookId = query.exec() && query.next() ? query.value(0).toString() : QString();
    if (!vokutils::isObjectId(notebookId))
        return;
    const QString file = AppPref::instance()->dataDir() + "/pack_" + notebookId + ".rdb";
    m_notebookFile = file;
    settleRenewal(QStringLiteral("notebook"), file);
    // A notebook that does not exist yet is made from the template when it is
    // first opened, and the sync then asks for every note.
    if (!QFileInfo::exists(file))
        return;
    QString why;
    if (VokFileCheck::atOpen(file, VokFileCheck::Kind::Notebook, &why) != VokFileCheck::State::Damaged) {
        queueWholeCheck(file);
        return;
    }
    closeNamed(m_notebook);
    m_threads.setFile(QStringLiteral("notebook"), QString());
    VokDatabaseProblem problem;
    problem.holds = VokDatabaseProblem::Holds::Notes;
    problem.file = file;
    writeDebugLog("damaged notebook %s (%s) found at open", qPrintable(file), qPrintable(why));
    // Made empty, it asks the next sync for every note the server holds.
    setAsideAtOpen(QStringLiteral("notebook"), file, problem);
    m_noRoomFolder.clear();
    report(problem);
    if (problem.replaced)
        emit fileRenewed(QStringLiteral("notebook"), problem.keptAs);
}

void VokDatabase::close()
{
    m_notebookFile.clear();
    VokPackDatabases::forgetConnection(m_user.connectionName());
    for (QSqlDatabase* db : {&m_user, &m_books, &m_core, &m_notebook}) {
        VokStatementCache::forget(db->connectionName());
        if (db->isOpen())
            db->close();
        m_threads.clearLevels(db->connectionName());
    }
    for (const QString& name : {QString(), QStringLiteral("books"), QStringLiteral("core"), QStringLiteral("notebook")})
        m_threads.setFile(name, QString());
}

void VokDatabase::closeUserFile()
{
    m_notebookFile.clear();
    VokPackDatabases::forgetConnection(m_user.connectionName());
    for (QSqlDatabase* db : {&m_user, &m_notebook}) {
        VokStatementCache::forget(db->connectionName());
        if (db->isOpen())
            db->close();
        m_threads.clearLevels(db->connectionName());
    }
    m_threads.setFile(QString(), QString());
    m_threads.setFile(QStringLiteral("notebook"), QString());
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
        db = m_threads.connection(QStringLiteral("notebook"), file);
    } else {
        if (!(m_notebook.isOpen() && m_notebook.databaseName() == file))
            openConnection(m_notebook, file);
        db = m_notebook;
    }
    if (!db.isOpen())
        return false;
    if (existed)
        upgradeNotebookIndexes(db, file);
    return true;
}

void VokDatabase::upgradeNotebookIndexes(const QSqlDatabase& db, const QString& file)
{
    // A notebook made by an older version gets the indexes its lists are
    // planned with, once per file and run of the program, by whichever
    // thread opens it first.
    static QMutex mutex;
    static QSet<QString> upgraded;
    {
        QMutexLocker lock(&mutex);
        if (upgraded.contains(file))
            return;
        upgraded.insert(file);
    }
    upgradeIndexes(db, templateFile(QStringLiteral("notebook")));
}

QString VokDatabase::cacheFile() const
{
    AppPref* pref = AppPref::instance();
    return pref->dataDir() + "/" + pref->appKey() + "_cache_" + pref->serverName() + ".rdb";
}

bool VokDatabase::openCacheDatabase(QSqlDatabase& db, bool& existed)
{
    const QString file = cacheFile();
    existed = QFileInfo::exists(file);
    if (!existed) {
        Vok::makePrivatePath(QFileInfo(file).absolutePath());
        if (!copyTemplate(QStringLiteral("cache"), file))
            return false;
    }
    if (isOwnerThread()) {
        if (!(m_cache.isOpen() && m_cache.databaseName() == file))
            openConnection(m_cache, file);
        db = m_cache;
        return m_cache.isOpen();
    }
    db = m_threads.connection(QStringLiteral("cache"), file);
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
        db = m_threads.connection(QStringLiteral("voice"), path);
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
    QStringList names;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // A table of an attached database ("pack_notebook.krecords") is asked
    // of that database.
    const int dot = table.indexOf(QLatin1Char('.'));
    const QString schema = dot > 0 ? db.driver()->escapeIdentifier(table.left(dot), QSqlDriver::TableName) + '.'
                                   : QString();
    const QString name = db.driver()->escapeIdentifier(table.mid(dot + 1), QSqlDriver::TableName);
    if (!query.exec(QStringLiteral("PRAGMA %1table_info(%2)").arg(schema, name)))
        return QStringList();
    while (query.next())
        names << query.value(1).toString();
    // A read cut short (a look-up stopped on this connection while it ran)
    // lists only some columns: nothing of it is kept, or every later
    // statement of the table would select those alone.
    if (query.lastError().isValid())
        return QStringList();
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
    m_threads.setFile(QStringLiteral("notebook"), QString());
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
    // The users table of the file changed under the kept record.
    VokUsers::instance()->clearCache();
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
    const QString name = QStringLiteral("create_index%1").arg(VokThreadConnections::nextSerial());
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
    const QString name = QStringLiteral("index_template%1").arg(VokThreadConnections::nextSerial());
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

QStringList VokDatabase::openFiles() const
{
    QStringList files;
    for (const QString& name : {QString(), QStringLiteral("core"), QStringLiteral("books")}) {
        const QString file = m_threads.fileOf(name);
        if (!file.isEmpty())
            files << file;
    }
    if (!m_notebookFile.isEmpty() && QFileInfo::exists(m_notebookFile))
        files << m_notebookFile;
    return files;
}

bool VokDatabase::nameOfOpenFile(const QString& file, QString* name) const
{
    if (file.isEmpty())
        return false;
    for (const QString& named : {QString(), QStringLiteral("core"), QStringLiteral("books")}) {
        if (m_threads.fileOf(named) == file) {
            *name = named;
            return true;
        }
    }
    if (file != m_notebookFile)
        return false;
    *name = QStringLiteral("notebook");
    return true;
}

void VokDatabase::startWholeChecks()
{
    if (m_wholeChecks)
        return;
    m_wholeChecks = true;
    connect(VokFileChecker::instance(), &VokFileChecker::checked, this, &VokDatabase::onWholeChecked,
            Qt::QueuedConnection);
    for (const QString& file : openFiles())
        VokFileChecker::instance()->check(file);
    if (m_damageReportedEarly) {
        // Every open file was queued just now.
        m_damageReportedEarly = false;
        m_lastSweepMs = QDateTime::currentMSecsSinceEpoch();
    }
}

void VokDatabase::queueWholeCheck(const QString& file)
{
    if (m_wholeChecks)
        VokFileChecker::instance()->check(file);
}

void VokDatabase::noteDamageReport()
{
    // One call waits on the GUI thread at a time: a statement that fails on
    // every row reports as often.
    static std::atomic<bool> posted{false};
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || posted.exchange(true))
        return;
    QMetaObject::invokeMethod(
        app,
        [] {
            posted = false;
            if (hasInstance())
                instance()->onDamageReported();
        },
        Qt::QueuedConnection);
}

void VokDatabase::onDamageReported()
{
    if (!m_wholeChecks) {
        m_damageReportedEarly = true;
        return;
    }
    if (m_sweepPending)
        return;
    const qint64 since = QDateTime::currentMSecsSinceEpoch() - m_lastSweepMs;
    if (m_lastSweepMs > 0 && since >= 0 && since < DamageSweepSpacingMs) {
        m_sweepPending = true;
        QTimer::singleShot(int(DamageSweepSpacingMs - since), this, [this] {
            m_sweepPending = false;
            sweepOpenFiles();
        });
        return;
    }
    sweepOpenFiles();
}

void VokDatabase::sweepOpenFiles()
{
    m_lastSweepMs = QDateTime::currentMSecsSinceEpoch();
    writeDebugLog("a statement reported a damaged file: the open files are checked");
    for (const QString& file : openFiles())
        VokFileChecker::instance()->check(file);
}

void VokDatabase::onWholeChecked(const QString& file, int state, const QByteArray& identity, int renewals,
                                 const QString& why)
{
    if (VokFileCheck::State(state) != VokFileCheck::State::Damaged)
        return;
    // The file may have been closed, or another put under its name, since
    // the check read it, or renewed in place: then the damage found was the
    // old content's, and the new file is checked on its own when a
    // statement meets damage in it.
    QString name;
    if (!nameOfOpenFile(file, &name) || identity.isEmpty() || VokFileCheck::identity(file) != identity
        || renewals != VokFileChecker::instance()->renewals(file))
        return;
    if (m_renewing.contains(file))
        return;
    writeDebugLog("damaged database %s (%s) found while in use", qPrintable(file), qPrintable(why));
    m_renewing << file;
    renewDamaged(name, file, 0);
}

void VokDatabase::renewDamaged(const QString& name, const QString& file, int attempt)
{
    QString openName;
    if (!nameOfOpenFile(file, &openName) || openName != name) {
        m_renewing.removeAll(file);
        return;
    }
    const VokFileCheck::Kind kind = kindOfName(name);
    // The account's own row goes into the new file, as the sign-in wrote it:
    // the program goes on knowing who is signed in and where the notes are.
    const QVariantMap userRow = name.isEmpty() ? VokUsers::instance()->currentUserRow() : QVariantMap();
    QString keptAs;
    const VokFileRenewal::Result result =
        VokFileRenewal::renew(file, templateFile(kind == VokFileCheck::Kind::User ? QString() : name), &keptAs);
    if (result == VokFileRenewal::Result::Busy && attempt + 1 < MaxRenewAttempts) {
        QTimer::singleShot(RenewRetryMs, this, [this, name, file, attempt] { renewDamaged(name, file, attempt + 1); });
        return;
    }
    m_renewing.removeAll(file);
    VokDatabaseProblem problem;
    problem.holds = holdsOf(kind);
    problem.file = file;
    problem.keptAs = keptAs;
    problem.replaced = result == VokFileRenewal::Result::Renewed;
    if (result == VokFileRenewal::Result::NoRoom)
        problem.fullFolder = QFileInfo(file).absolutePath();
    writeDebugLog("damaged database %s %s %s", qPrintable(file), problem.replaced ? "kept as" : "could not be renewed",
                  qPrintable(keptAs));
    if (problem.replaced)
        afterRenewal(name, file, userRow);
    report(problem);
    if (problem.replaced)
        emit fileRenewed(name, keptAs);
}

void VokDatabase::noteRenewed(const QString& file)
{
    // A whole check queued or under way before the renewal read the old
    // content: its finding must not renew the new file again.
    if (m_wholeChecks)
        VokFileChecker::instance()->renewed(file);
}

void VokDatabase::forgetColumnsOf(const QString& file)
{
    // What was read of the old file's tables is not the new file's.
    const QString inKey = QLatin1Char('\n') + file + QLatin1Char('\n');
    QMutexLocker lock(&m_mutex);
    for (auto it = m_columns.begin(); it != m_columns.end();) {
        if (it.key().contains(inKey))
            it = m_columns.erase(it);
        else
            ++it;
    }
}

void VokDatabase::afterRenewal(const QString& name, const QString& file, const QVariantMap& userRow)
{
    forgetColumnsOf(file);
    noteRenewed(file);
    if (name.isEmpty()) {
        if (!userRow.isEmpty()
            && VokSqlUtil::updateRow(QStringLiteral("users"), userRow, VokSqlCondition(), m_user) < 0)
            qWarning() << "VokDatabase: the account's row did not go into the new file";
        VokUsers::instance()->clearCache();
    } else if (name == QLatin1String("books")) {
        forgetBooksListMd5();
        VokPackCatalog::reset();
    }
}
