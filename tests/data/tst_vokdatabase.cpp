#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include "apppref.h"
#include "vokbackgroundpriority.h"
#include "fixturedata.h"
#include "fulldisk.h"
#include "vokdatabase.h"
#include "vokfilechecker.h"
#include "vokfilerenewal.h"
#include "vokfileutil.h"
#include "vokkbases.h"
#include "vokkeptcopy.h"
#include "vokneutraldatahost.h"
#include "vokpackdatabases.h"
#include "vokquerywatch.h"
#include "voktest.h"

using VokTest::DataFixture;

namespace {
QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5);
}

// The process's umask lets others read what it makes, as a user's often
// does, for the scope.
class UmaskOpenToOthers
{
public:
    UmaskOpenToOthers()
        : m_before(::umask(S_IWGRP | S_IWOTH))
    { }
    ~UmaskOpenToOthers() { ::umask(m_before); }
    UmaskOpenToOthers(const UmaskOpenToOthers&) = delete;
    UmaskOpenToOthers& operator=(const UmaskOpenToOthers&) = delete;

private:
    mode_t m_before;
};

// The file or folder is there, and no one but its owner may read, write or
// enter it.
bool onlyTheOwners(const QString& path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// How a user file is damaged before the program opens it.
enum class Damage { None, Cut, Header, Pages, WrongSchema, Text, Folder };

// A user file as a learner's would be: the template with a few thousand
// mems, all in the main file (no log beside it).
void writeUserFile(DataFixture& fixture, const QString& file)
{
    QVERIFY(VokTest::copyFile(fixture.programDir() + "/mems.rdb", file));
    QVERIFY(fixture.exec(file,
                         "insert into mems (id, _id, uid, krid, kbiid, level, nrt) "
                         "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                         "select i, printf('5c%022d', i), ?, printf('kr%06d', i), 1, 1 + i % 14, 100 from n",
                         {DataFixture::defaultUid()}));
    QVERIFY(fixture.exec(file, "PRAGMA wal_checkpoint(TRUNCATE)"));
    QSqlDatabase::database("fixture:" + file).close();
}

void overwrite(QFile& file, qint64 at, qint64 length, char byte)
{
    QVERIFY(file.seek(at));
    QCOMPARE(file.write(QByteArray(int(length), byte)), length);
}

void damage(const QString& path, Damage kind)
{
    if (kind == Damage::Text || kind == Damage::Folder) {
        QVERIFY(QFile::remove(path));
        if (kind == Damage::Folder)
            QVERIFY(QDir().mkpath(path + "/inside"));
        else
            QVERIFY(VokTest::writeFile(path, "mems of the user\nlevel 3, due tomorrow\n"));
        return;
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    constexpr qint64 Page = 4096;
    QVERIFY(size > 20 * Page);
    switch (kind) {
    case Damage::Cut:
        QVERIFY(file.resize(size / 2));
        break;
    case Damage::Header:
        overwrite(file, 0, 100, 'x');
        break;
    case Damage::Pages:
        // Three pages in the middle of the rows.
        overwrite(file, (size / Page / 2) * Page, 3 * Page, char(0xa5));
        break;
    default:
        break;
    }
}

// A worker with a connection of its own to the user's file, open while it
// waits; let go, it writes one mems row through that same connection.
class IdleWorker : public QThread
{
public:
    QSemaphore opened;
    QSemaphore go;
    bool wrote = false;
    QString error;

protected:
    void run() override
    {
        VokDatabase* database = VokDatabase::instance();
        QSqlDatabase db = database->connection();
        {
            QSqlQuery read(db);
            read.exec("select count(*) from users");
        }
        opened.release();
        go.acquire();
        QSqlQuery insert(db);
        wrote = database->transaction(db)
                && insert.exec("insert into mems (id, _id, uid, krid, level, nrt) "
                               "values (9001, '5c0000000000000000009001', 'someone', 'kr9001', 3, 100)")
                && database->commit(db);
        if (!wrote)
            error = insert.lastError().text() + db.lastError().text();
    }
};

// Overwrites the root page of a table, which the checks at open read, with
// noise. The log is written into the main file first (the other
// connections are idle), so that no newer copy of the page waits in it.
void damageRootPage(DataFixture& fixture, const QString& file, const QString& table)
{
    const int root = fixture.scalar(file, "select rootpage from sqlite_master where name = ?", {table}).toInt();
    const int pageSize = fixture.scalar(file, "PRAGMA page_size").toInt();
    QCOMPARE(fixture.scalar(file, "PRAGMA wal_checkpoint(TRUNCATE)").toInt(), 0);
    VokTest::closeFixtureFile(file);
    QVERIFY(root > 1 && pageSize >= 512);
    QFile data(file);
    QVERIFY(data.open(QIODevice::ReadWrite));
    overwrite(data, qint64(root - 1) * pageSize, pageSize, char(0xa5));
}

// Runs one statement; the error's text, empty when it ran.
QString execOn(QSqlDatabase db, const QString& sql)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return QString();
    return db.connectionName() + ": " + query.lastError().text();
}

// A worker that keeps the connections it made earlier in the run, as the
// mems writer, the loaders and the sync do: it uses them once, waits, and
// let go writes through them once more. They close when it ends, after
// everything else.
class KeepingWorker : public QThread
{
public:
    KeepingWorker(std::function<QString()> touch, std::function<QString()> write)
        : m_touch(std::move(touch))
        , m_write(std::move(write))
    { }
    QSemaphore touched;
    QSemaphore go;
    QSemaphore wrote;
    QSemaphore end;
    QString touchError;
    QString writeError;

protected:
    void run() override
    {
        touchError = m_touch();
        touched.release();
        go.acquire();
        writeError = m_write();
        wrote.release();
        end.acquire();
    }

private:
    std::function<QString()> m_touch;
    std::function<QString()> m_write;
};

// The data store's reports, as the program would be told them and tell
// the user at once.
struct Reports : VokNeutralDataHost
{
    QVector<VokDatabaseProblem> problems;
    void reportDatabaseProblem(const VokDatabaseProblem& problem) override
    {
        problems << problem;
        VokDatabase::instance()->problemTold(problem);
    }
};

// A file that holds noise from its first byte.
QByteArray noise(int size)
{
    QByteArray bytes(size, '\0');
    quint32 seed = 11;
    for (char& byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = char(seed >> 16);
    }
    return bytes;
}

int rowCount(QSqlDatabase db, const QString& table)
{
    QSqlQuery query(db);
    if (!query.exec("select count(*) from " + table) || !query.next())
        return -1;
    return query.value(0).toInt();
}

bool hasTable(QSqlDatabase db, const QString& table)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select count(*) from sqlite_master where name = ?"));
    query.addBindValue(table);
    return query.exec() && query.next() && query.value(0).toInt() > 0;
}
} // namespace

class TestVokDatabase : public QObject
{
    Q_OBJECT

private slots:
    // What main() does first: SQLite's log tells the data store of every
    // statement that finds a damaged file.
    void initTestCase() { QVERIFY(VokDatabase::configureSqlite()); }

    void withoutUserOpenOpensNothing()
    {
        DataFixture fixture(QString(), false);
        VokDatabase* db = VokDatabase::instance();
        QVERIFY(!db->open());
        QVERIFY(!db->connection().isOpen());
        QVERIFY(!db->connection(QStringLiteral("books")).isOpen());
        QVERIFY2(QDir(fixture.dataDir()).entryList({"*.rdb"}, QDir::Files).isEmpty(), "no file may be made");
    }

    void secondOpenKeepsTheConnections()
    {
        DataFixture fixture;
        VokDatabase* db = VokDatabase::instance();
        QVERIFY(db->connection().isOpen());
        // A temporary table lives only as long as its connection.
        QVERIFY(QSqlQuery(db->connection()).exec("create temp table marker(x)"));
        QVERIFY(db->open());
        QVERIFY2(hasTable(db->connection(), "marker") || QSqlQuery(db->connection()).exec("select * from temp.marker"),
                 "open() for the same user reopened the user connection");
        QVERIFY(db->connection(QStringLiteral("books")).isOpen());
        QVERIFY(db->connection(QStringLiteral("core")).isOpen());
    }

    void dataVersion_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::newRow("a new data version deletes books and core once") << true;
        QTest::newRow("an unchanged version deletes nothing") << false;
    }
    void dataVersion()
    {
        QFETCH(bool, changed);
        DataFixture fixture;
        QVERIFY(fixture.exec(fixture.coreFile(), "create table marker(x)"));
        const QString user = fixture.userFile();
        QVERIFY(fixture.exec(user, "create table marker(x)"));
        VokDatabase::destroyInstance();
        AppPref* pref = AppPref::instance();
        pref->setValue("data_version", changed ? 0 : pref->dataVersion());
        VokDatabase::instance();
        QCOMPARE(QFile::exists(fixture.coreFile()), !changed);
        QCOMPARE(QFile::exists(fixture.booksFile()), !changed);
        QVERIFY2(QFile::exists(user), "user files are never deleted by an upgrade");
        QCOMPARE(pref->value("data_version").toInt(), pref->dataVersion());
        QVERIFY(VokDatabase::instance()->open());
        QVERIFY(QFile::exists(fixture.coreFile()));
        QCOMPARE(hasTable(VokDatabase::instance()->connection("core"), "marker"), !changed);
        QVERIFY(hasTable(VokDatabase::instance()->connection("core"), "kbases"));
    }

    void firstLoginUserId_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<bool>("expected");
        QTest::newRow("new user") << QString("5a00000000000000000000aa") << false << true;
        QTest::newRow("visitor account") << AppPref::visitorUserId() << false << false;
        QTest::newRow("user with a file") << QString("5a00000000000000000000bb") << true << false;
    }
    void firstLoginUserId()
    {
        QFETCH(QString, uid);
        QFETCH(bool, fileExists);
        QFETCH(bool, expected);
        DataFixture fixture(QString(), false);
        if (fileExists)
            QVERIFY(VokTest::copyFile(fixture.programDir() + "/mems.rdb", fixture.userFile(uid)));
        AppPref::instance()->setCurrentUserId(uid);
        VokDatabase* db = VokDatabase::instance();
        QCOMPARE(db->firstLoginUserId(), expected ? uid : QString());
        QCOMPARE(db->firstLoginUserId(), QString());
    }

    void olderUserFiles_data()
    {
        QTest::addColumn<QString>("middle");
        QTest::addColumn<bool>("listed");
        QTest::newRow("24 lower-case hex digits") << "_5a0000000000000000000abc_" << true;
        QTest::newRow("upper-case digits") << "_5A0000000000000000000ABC_" << false;
        QTest::newRow("23 digits") << "_5a000000000000000000abc_" << false;
        QTest::newRow("not hex") << "_5a000000000000000000zzzz_" << false;
        QTest::newRow("mems file of the current naming") << "_mems_5a000000000000000000_" << false;
    }
    void olderUserFiles()
    {
        QFETCH(QString, middle);
        QFETCH(bool, listed);
        DataFixture fixture;
        AppPref* pref = AppPref::instance();
        const QString file = fixture.dataDir() + "/" + pref->appKey() + middle + pref->serverName() + ".rdb";
        QVERIFY(VokTest::copyFile(fixture.programDir() + "/mems.rdb", file));
        QCOMPARE(VokDatabase::instance()->userDatabaseFiles(1).contains(QFileInfo(file).absoluteFilePath()), listed);
        QVERIFY(VokDatabase::instance()->userDatabaseFiles(2).contains(QFileInfo(fixture.userFile()).absoluteFilePath()));
        QCOMPARE(VokDatabase::instance()->userDatabaseFiles(3), QStringList());
    }

    void validField_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("valid");
        QTest::newRow("a column of the user database") << "mems" << "krid" << true;
        QTest::newRow("not a column") << "mems" << "colour" << false;
        QTest::newRow("a column of the books database") << "books_ref" << "bkid1" << true;
        QTest::newRow("a column of the core database") << "kbases" << "voice_pkiid" << true;
        QTest::newRow("krecords: a plain name where no connection has the table") << "krecords" << "anything" << true;
        QTest::newRow("krecords: SQL in a key") << "krecords" << "x\"; drop table mems; --" << false;
        QTest::newRow("unknown table: a name with a blank") << "nosuch" << "a b" << false;
        QTest::newRow("SQL in a key of a known table") << "users" << "email = 'x' --" << false;
    }
    void validField()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(bool, valid);
        DataFixture fixture;
        QCOMPARE(VokDatabase::instance()->isValidField(table, field), valid);
    }

    // A statement stopped on a connection (a look-up the user left) may cut
    // the read of a table's columns short: the few read are not remembered
    // as the table's columns, or every later statement would select those.
    void aColumnReadCutShortIsNotRemembered()
    {
        DataFixture fixture;
        const QSqlDatabase db = VokDatabase::instance()->connection();
        const std::atomic<bool> stop(true);
        {
            VokQueryWatch watch(db, &stop, QDeadlineTimer::Forever);
            QVERIFY(VokDatabase::instance()->columns(QStringLiteral("mems"), db).isEmpty());
        }
        const QStringList columns = VokDatabase::instance()->columns(QStringLiteral("mems"), db);
        QVERIFY(columns.contains(QStringLiteral("krid")));
        QVERIFY(columns.contains(QStringLiteral("sync")));
        // A table of an attached database is read from that database.
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("ATTACH ':memory:' AS extra")));
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE extra.notes (word, meaning)")));
        QCOMPARE(VokDatabase::instance()->columns(QStringLiteral("extra.notes"), db),
                 (QStringList{"word", "meaning"}));
        QVERIFY(query.exec(QStringLiteral("DETACH extra")));
    }

    void missingTemplateLeavesTheOtherUsersFileAlone()
    {
        DataFixture fixture;
        const QString first = fixture.userFile();
        QVERIFY(QFile::exists(first));
        const QByteArray before = fileHash(first);
        QVERIFY(QFile::remove(fixture.programDir() + "/mems.rdb"));
        const QString second = "5a00000000000000000000cc";
        AppPref::instance()->setCurrentUserId(second);
        VokDatabase* db = VokDatabase::instance();
        QVERIFY(!db->open());
        QVERIFY2(!db->connection().isOpen(), "the user connection stayed open on the previous user's file");
        QVERIFY(!QFile::exists(fixture.userFile(second)));
        QSqlQuery write(db->connection());
        QVERIFY(!write.exec("insert into mems (id, uid) values (1, '5a00000000000000000000cc')"));
        QCOMPARE(fileHash(first), before);
    }

    void copyUserDataKeepsTheTargetWhenTheSourceCannotBeRead()
    {
        DataFixture fixture;
        const QString visitor = AppPref::visitorUserId();
        // A folder in place of the source file: it exists but cannot be copied.
        QVERIFY(QDir().mkpath(fixture.userFile(visitor)));
        const QByteArray before = fileHash(fixture.userFile());
        QVERIFY(!VokDatabase::instance()->copyUserData(visitor, QString(), DataFixture::defaultUid()));
        QCOMPARE(fileHash(fixture.userFile()), before);
        // The user works on with the old file.
        QVERIFY(VokDatabase::instance()->connection().isOpen());
    }

    void copyUserDataMovesRowsAndGivesEveryNoteItsOwnId()
    {
        DataFixture fixture;
        const QString visitor = AppPref::visitorUserId();
        const QString user = DataFixture::defaultUid();
        const QString visitorNotebook = DataFixture::newId();
        const QString userNotebook = DataFixture::newId();
        fixture.addUser(user, userNotebook);
        QVERIFY(VokTest::copyFile(fixture.programDir() + "/mems.rdb", fixture.userFile(visitor)));
        for (const QString& krid : {DataFixture::newId(), DataFixture::newId()})
            fixture.addMem(visitor, krid, 3);
        QVERIFY(fixture.exec(fixture.userFile(visitor),
                             "insert into current_books (id, uid, bkid) values (1, ?, ?)", {visitor, visitorNotebook}));
        const QString notes = fixture.dataDir() + "/pack_" + visitorNotebook + ".rdb";
        QVERIFY(VokTest::copyFile(fixture.programDir() + "/notebook.rdb", notes));
        for (int i = 1; i <= 3; ++i)
            QVERIFY(fixture.exec(notes, "insert into krecords (id, _id, bkid) values (?, ?, ?)",
                                 {i, "5b000000000000000000000" + QString::number(i), visitorNotebook}));
        QSqlDatabase::database("fixture:" + notes).close();
        QSqlDatabase::database("fixture:" + fixture.userFile(visitor)).close();

        QVERIFY(VokDatabase::instance()->copyUserData(visitor, visitorNotebook, user));
        // Only the user's file was replaced: the books and reference
        // databases the home page and the sync read stay open.
        for (const QString& name : {QString(), QStringLiteral("books"), QStringLiteral("core")})
            QVERIFY2(VokDatabase::instance()->connection(name).isOpen(), qPrintable(name));

        QSqlQuery mems(VokDatabase::instance()->connection());
        QVERIFY(mems.exec("select count(*), count(distinct _id) from mems where uid = '" + user + "'"));
        QVERIFY(mems.next());
        QCOMPARE(mems.value(0).toInt(), 2);
        QCOMPARE(mems.value(1).toInt(), 2);
        QCOMPARE(AppPref::instance()->currentBookId(), userNotebook);
        const QString target = fixture.dataDir() + "/pack_" + userNotebook + ".rdb";
        QCOMPARE(fixture.scalar(target, "select count(distinct _id) from krecords where bkid = ?", {userNotebook}).toInt(), 3);
        QCOMPARE(fixture.scalar(target, "select count(*) from krecords where _id like '5b0000%'").toInt(), 0);
    }

    // A damaged user file is found when it is opened: it is set aside
    // untouched under a new name beside it, the user is told where, and a
    // new file from the template takes its place (the sign-in's sync fills
    // it). A sound file is used as it is.
    void damagedUserFileIsSetAside_data()
    {
        QTest::addColumn<int>("kindCode");
        QTest::newRow("sound file") << int(Damage::None);
        QTest::newRow("cut to half") << int(Damage::Cut);
        QTest::newRow("header overwritten") << int(Damage::Header);
        QTest::newRow("SQLite file without the mems table") << int(Damage::WrongSchema);
        QTest::newRow("a text file") << int(Damage::Text);
        QTest::newRow("a folder") << int(Damage::Folder);
    }
    void damagedUserFileIsSetAside()
    {
        QFETCH(int, kindCode);
        const auto kind = Damage(kindCode);
        DataFixture fixture(QString(), false);
        const QString uid = DataFixture::defaultUid();
        const QString file = fixture.userFile(uid);
        if (kind == Damage::WrongSchema) {
            QVERIFY(fixture.exec(file, "create table notes (id integer, text text)"));
            QVERIFY(fixture.exec(file, "insert into notes values (1, 'not a learner''s file')"));
            QSqlDatabase::database("fixture:" + file).close();
        } else {
            writeUserFile(fixture, file);
            damage(file, kind);
        }
        const QByteArray before = QFileInfo(file).isDir() ? QByteArray() : fileHash(file);
        Reports reports;
        VokDataHost::ScopedInstall installed(&reports);

        AppPref::instance()->setCurrentUserId(uid);
        VokDatabase* db = VokDatabase::instance();
        QVERIFY(db->connection().isOpen());
        QCOMPARE(db->currentUserFile(), file);
        QSqlQuery count(db->connection());
        QVERIFY2(count.exec("select count(*) from mems"), qPrintable(count.lastError().text()));
        QVERIFY(count.next());
        if (kind == Damage::None) {
            QVERIFY(reports.problems.isEmpty());
            QCOMPARE(count.value(0).toInt(), 3000);
            QCOMPARE(QDir(fixture.dataDir()).entryList({"*.damaged-*"}, QDir::AllEntries).size(), 0);
            return;
        }
        QCOMPARE(reports.problems.size(), 1);
        const VokDatabaseProblem problem = reports.problems.first();
        QCOMPARE(problem.file, file);
        QVERIFY(problem.kind == VokDatabaseProblem::Kind::Damaged);
        QVERIFY(problem.holds == VokDatabaseProblem::Holds::LearningData);
        QVERIFY(problem.replaced);
        QCOMPARE(count.value(0).toInt(), 0);
        // The new file is the user's in every way: it takes a user row.
        QVERIFY(QSqlQuery(db->connection()).exec("insert into users (id, _id) values (1, '" + uid + "')"));
        const QString kept = problem.keptAs;
        QVERIFY(kept.startsWith(file + ".damaged-"));
        QVERIFY(QFileInfo::exists(kept));
        if (kind == Damage::Folder)
            QVERIFY(QFileInfo::exists(kept + "/inside"));
        else
            QCOMPARE(fileHash(kept), before);
        QVERIFY2(!db->userDatabaseFiles(2).contains(kept), "the kept file is listed as a user file");
        // Opened again, the new file stays: nothing more is set aside.
        db->close();
        QVERIFY(db->open());
        QCOMPARE(reports.problems.size(), 1);
    }

    // The core and books files and the user's notebook are checked as they
    // are opened, as the user's file is: a damaged one is set aside
    // untouched, a new one from its template takes its place, rather than
    // every later read failing (a visitor seeing no books, notes failing
    // only in the log), and the user is told what it held.
    void damagedFileBesideTheUsersIsSetAside_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("holds");
        QTest::newRow("core file of noise") << "core"
                                            << "kbases" << int(VokDatabaseProblem::Holds::ProgramData);
        QTest::newRow("books file of noise") << "books"
                                             << "books" << int(VokDatabaseProblem::Holds::ProgramData);
        QTest::newRow("notebook of noise") << "notebook"
                                           << "krecords" << int(VokDatabaseProblem::Holds::Notes);
    }
    void damagedFileBesideTheUsersIsSetAside()
    {
        QFETCH(QString, which);
        QFETCH(QString, table);
        QFETCH(int, holds);
        DataFixture fixture;
        const QString notebookId = fixture.addNotebookUser();
        VokDatabase* db = VokDatabase::instance();
        db->close();
        const QString file = which == "core"    ? fixture.coreFile()
                             : which == "books" ? fixture.booksFile()
                                                : fixture.dataDir() + "/pack_" + notebookId + ".rdb";
        const QByteArray bytes = noise(64 * 1024);
        VokFileUtil::removeDatabaseFile(file);
        QVERIFY(VokTest::writeFile(file, bytes));
        // What says the books list is the server's newest: the list's own
        // md5 and that of the pack md5 list, which the sync takes for the
        // books list's too.
        AppPref* pref = AppPref::instance();
        const QStringList booksMd5s{
            pref->md5Path() + QStringLiteral("/pack_%1_books_v%2.md5").arg(pref->appKey()).arg(pref->dataVersion()),
            pref->md5Path() + QStringLiteral("/md5s.md5")};
        for (const QString& md5 : booksMd5s)
            QVERIFY(VokTest::writeFile(md5, QByteArray(32, 'a')));
        Reports reports;
        VokDataHost::ScopedInstall installed(&reports);
        QVERIFY(db->open());
        QCOMPARE(reports.problems.size(), 1);
        const VokDatabaseProblem problem = reports.problems.first();
        QCOMPARE(problem.file, file);
        QCOMPARE(int(problem.holds), holds);
        QVERIFY(problem.replaced);
        QCOMPARE(fileHash(problem.keptAs), QCryptographicHash::hash(bytes, QCryptographicHash::Md5));
        QSqlDatabase opened;
        bool existed = false;
        if (which == "notebook")
            QVERIFY(db->openNotebookDatabase(opened, notebookId, existed));
        else
            opened = db->connection(which);
        QVERIFY2(rowCount(opened, table) >= 0, qPrintable(opened.lastError().text()));
        if (which == "core")
            QVERIFY2(rowCount(opened, table) > 0, "the template's kbases did not come");
        // A books list from its template is fetched again at the next sync.
        for (const QString& md5 : booksMd5s)
            QVERIFY2(QFile::exists(md5) != (which == "books"), qPrintable(md5));
    }

    // Pages overwritten in the middle of a large file: the checks at open do
    // not read them (the start does not wait on the file's size), the whole
    // check once the window has shown does. The file is in use by then, by
    // the window's connection and by a worker's: both stay open, the damaged
    // file is kept as an exact copy, and the new content is what every
    // connection sees next; a worker's write after it lands in the new file
    // and stays there once the worker's connection closes.
    void damageInsideTheFileIsFoundOnceTheChecksStart()
    {
        DataFixture fixture(QString(), false);
        const QString uid = DataFixture::defaultUid();
        const QString file = fixture.userFile(uid);
        writeUserFile(fixture, file);
        damage(file, Damage::Pages);
        Reports reports;
        VokDataHost::ScopedInstall installed(&reports);
        AppPref::instance()->setCurrentUserId(uid);
        VokDatabase* db = VokDatabase::instance();
        QVERIFY(db->connection().isOpen());
        QVERIFY(reports.problems.isEmpty());
        QVERIFY(QSqlQuery(db->connection()).exec("create temp table marker(x)"));

        IdleWorker worker;
        worker.start();
        const auto letGo = qScopeGuard([&worker] {
            worker.go.release();
            worker.wait();
        });
        QVERIFY(worker.opened.tryAcquire(1, 30000));
        // The file as the program has it open (in its log's mode).
        const QByteArray before = fileHash(file);
        db->startWholeChecks();
        QTRY_COMPARE_WITH_TIMEOUT(reports.problems.size(), 1, 30000);
        const VokDatabaseProblem problem = reports.problems.first();
        QCOMPARE(problem.file, file);
        QVERIFY(problem.holds == VokDatabaseProblem::Holds::LearningData);
        QVERIFY(problem.replaced);
        QVERIFY(problem.keptAs.startsWith(file + ".damaged-"));
        QCOMPARE(fileHash(problem.keptAs), before);
        QCOMPARE(db->currentUserFile(), file);
        QVERIFY2(QSqlQuery(db->connection()).exec("select * from temp.marker"), "the window's connection was reopened");
        QCOMPARE(rowCount(db->connection(), "mems"), 0);

        worker.go.release();
        QVERIFY(worker.wait(30000));
        worker.go.release();
        QVERIFY2(worker.wrote, qPrintable(worker.error));
        QCOMPARE(rowCount(db->connection(), "mems"), 1);
        QCOMPARE(fileHash(problem.keptAs), before);
        db->close();
        QCOMPARE(fixture.scalar(file, "select count(*) from mems").toInt(), 1);
        QCOMPARE(fixture.scalar(file, "pragma quick_check").toString(), QString("ok"));
    }

    // A damaged file found as it is opened again later in the run (user A
    // signs in, then B, then A again) while a worker still has a connection
    // to it from before: the mems writer's to A's file, a worker's clone of
    // the core file, a notebook attached to a worker's user connection.
    // Renamed, the file would take that connection along: the worker would
    // write on into the kept copy and, closing last, delete the new file's
    // log by its name. It is renewed in place instead: the kept copy is
    // exact and stays so, and what the window and the worker write next
    // stays in the new file once every connection has closed. A file that
    // cannot be renewed (SQLite cannot read its header) is left where it is.
    void aDamagedFileAWorkerKeepsOpenIsRenewedAtOpen_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("header");
        QTest::newRow("the user's file, kept by the mems writer") << "user" << false;
        QTest::newRow("the core file, kept by a worker's clone") << "core" << false;
        QTest::newRow("the notebook, attached to a worker's connection") << "notebook" << false;
        QTest::newRow("the user's file with its header overwritten: left in place") << "user" << true;
    }
    void aDamagedFileAWorkerKeepsOpenIsRenewedAtOpen()
    {
        QFETCH(QString, which);
        QFETCH(bool, header);
        DataFixture fixture(QString(), false);
        const QString a = DataFixture::defaultUid();
        const QString b = DataFixture::newId();
        QVERIFY(VokTest::copyFile(fixture.programDir() + "/mems.rdb", fixture.userFile(a)));
        QString notebookId;
        if (which == "notebook") {
            notebookId = fixture.addNotebookUser(a);
            VokTest::closeFixtureFile(fixture.userFile(a));
        }
        const QString notebook = fixture.dataDir() + "/pack_" + notebookId + ".rdb";
        if (which == "notebook")
            QVERIFY(VokTest::copyFile(fixture.programDir() + "/notebook.rdb", notebook));
        const QString file = which == "user" ? fixture.userFile(a) : which == "core" ? fixture.coreFile() : notebook;
        VokDatabase* db = VokDatabase::instance();
        // What the window and the worker write into the file, each its own
        // row, and how many of them the file holds.
        QString windowRow;
        QString workerRow;
        QString rows;
        std::function<QSqlDatabase()> workerConnection;
        std::function<QSqlDatabase()> windowConnection;
        QString table;
        if (which == "user") {
            table = "users";
            workerConnection = [a] { return VokDatabase::instance()->userFileConnection(a); };
            windowConnection = [db] { return db->connection(); };
            workerRow = "insert into mems (id, _id, uid, krid, level, nrt) values (%1, '5c00000000000000000%1', '" + a
                        + "', 'kr%1', 3, 100)";
            windowRow = "insert into users (id, _id) values (1, '" + a + "')";
            rows = "select (select count(*) from users where _id = '" + a
                   + "') + (select count(*) from mems where id = 9002)";
        } else if (which == "core") {
            table = "kbases";
            workerConnection = [] { return VokDatabase::instance()->connection("core"); };
            windowConnection = [db] { return db->connection("core"); };
            workerRow = "insert into hardranks (id, _id) values (%1, 'worker %1')";
            windowRow = "insert into hardranks (id, _id) values (1, 'window')";
            rows = "select count(*) from hardranks where _id in ('window', 'worker 9002')";
        } else {
            table = "krecords";
            workerConnection = [] {
                VokPackDatabases::instance()->attachPack(-1);
                return VokDatabase::instance()->connection();
            };
            windowConnection = [db, notebookId] {
                QSqlDatabase opened;
                bool existed = false;
                db->openNotebookDatabase(opened, notebookId, existed);
                return opened;
            };
            workerRow = "insert into pack_notebook.krecords (id, _id, bkid) values (%1, 'worker %1', '" + notebookId
                        + "')";
            windowRow = "insert into krecords (id, _id, bkid) values (1, 'window', '" + notebookId + "')";
            rows = "select count(*) from krecords where _id in ('window', 'worker 9002')";
        }
        Reports reports;
        VokDataHost::ScopedInstall installed(&reports);
        AppPref::instance()->setCurrentUserId(a);
        QVERIFY(db->connection().isOpen());

        // The worker holds its connection across the sign-ins, as a job
        // holds it across its statements; only the worker touches it.
        QSqlDatabase held;
        KeepingWorker worker(
            [&] {
                held = workerConnection();
                return execOn(held, workerRow.arg(9001));
            },
            [&] {
                const QString error = execOn(held, workerRow.arg(9002));
                held = QSqlDatabase();
                return error;
            });
        worker.start();
        const auto ends = qScopeGuard([&worker] {
            worker.go.release();
            worker.end.release();
            worker.wait();
        });
        QVERIFY(worker.touched.tryAcquire(1, 30000));
        QVERIFY2(worker.touchError.isEmpty(), qPrintable(worker.touchError));

        AppPref::instance()->setCurrentUserId(b);
        QCOMPARE(db->currentUserFile(), fixture.userFile(b));
        if (header) {
            QFile data(file);
            QVERIFY(data.open(QIODevice::ReadWrite));
            overwrite(data, 0, 100, 'x');
        } else {
            damageRootPage(fixture, file, table);
        }
        const QByteArray damaged = fileHash(file);
        const QByteArray damagedLog = fileHash(file + "-wal");
        const QByteArray identity = VokFileCheck::identity(file);

        AppPref::instance()->setCurrentUserId(a);
        QCOMPARE(reports.problems.size(), 1);
        const VokDatabaseProblem problem = reports.problems.first();
        QCOMPARE(problem.file, file);
        QVERIFY2(VokFileCheck::identity(file) == identity, "the file was moved from under the worker");
        if (header) {
            // Nothing can be kept without the worker's lock: the file stays
            // as it is, and the user is told to start the program again.
            QVERIFY(problem.keptAs.isEmpty());
            QVERIFY(!problem.replaced);
            QVERIFY(!db->connection().isOpen());
            QCOMPARE(QDir(fixture.dataDir()).entryList({"*.damaged-*"}, QDir::AllEntries).size(), 0);
            return;
        }
        QVERIFY(problem.replaced);
        QVERIFY(problem.keptAs.startsWith(file + ".damaged-"));
        QCOMPARE(fileHash(problem.keptAs), damaged);
        QCOMPARE(fileHash(problem.keptAs + "-wal"), damagedLog);

        const QString windowError = execOn(windowConnection(), windowRow);
        QVERIFY2(windowError.isEmpty(), qPrintable(windowError));
        worker.go.release();
        QVERIFY(worker.wrote.tryAcquire(1, 30000));
        QVERIFY2(worker.writeError.isEmpty(), qPrintable(worker.writeError));
        // The window's connections close first, the worker's last.
        db->close();
        worker.end.release();
        QVERIFY(worker.wait(30000));

        QCOMPARE(fixture.scalar(file, rows).toInt(), 2);
        QCOMPARE(fixture.scalar(file, "PRAGMA quick_check").toString(), QString("ok"));
        QCOMPARE(fileHash(problem.keptAs), damaged);
        QCOMPARE(fileHash(problem.keptAs + "-wal"), damagedLog);
    }

    // A statement that comes upon a damaged page, on any connection, has
    // the open files read whole again, and the damaged one is set aside as
    // the whole check after the start would have.
    void aStatementThatMeetsDamageHasTheOpenFilesChecked()
    {
        DataFixture fixture(QString(), false);
        const QString uid = DataFixture::defaultUid();
        const QString file = fixture.userFile(uid);
        writeUserFile(fixture, file);
        Reports reports;
        VokDataHost::ScopedInstall installed(&reports);
        AppPref::instance()->setCurrentUserId(uid);
        VokDatabase* db = VokDatabase::instance();
        db->startWholeChecks();
        QTRY_VERIFY_WITH_TIMEOUT(VokFileChecker::instance()->isIdle(), 30000);
        QCoreApplication::processEvents();
        QVERIFY(reports.problems.isEmpty());

        damage(file, Damage::Pages);
        QSqlQuery sum(db->connection());
        QVERIFY(!sum.exec("select sum(level), count(*) from mems where level >= 0"));
        QTRY_COMPARE_WITH_TIMEOUT(reports.problems.size(), 1, 30000);
        QCOMPARE(reports.problems.first().file, file);
        QVERIFY(reports.problems.first().replaced);
        QCOMPARE(rowCount(db->connection(), "mems"), 0);
    }

    // A whole check reads every page of a file: it runs at the weakest share
    // of the normal scheduler, so that on a machine with one busy core the
    // window hardly waits behind it, and on a machine with every core busy
    // it still ends (idle scheduling got next to nothing there).
    void theWholeCheckTakesTheWeakestShareOfACore()
    {
        DataFixture fixture(QString(), false);
        const QString uid = DataFixture::defaultUid();
        writeUserFile(fixture, fixture.userFile(uid));
        Reports reports;
        VokDataHost::ScopedInstall installed(&reports);
        AppPref::instance()->setCurrentUserId(uid);
        VokDatabase* db = VokDatabase::instance();
        QVERIFY(db->connection().isOpen());
        std::atomic<int> policy{-1};
        std::atomic<int> nice{-100};
        const QMetaObject::Connection during = connect(
            VokFileChecker::instance(), &VokFileChecker::checked, this,
            [&policy, &nice] {
                nice = VokBackgroundPriority::currentNice();
                policy = sched_getscheduler(0);
            },
            Qt::DirectConnection);
        const auto dropProbe = qScopeGuard([during] { QObject::disconnect(during); });
        db->startWholeChecks();
        QTRY_VERIFY_WITH_TIMEOUT(policy != -1, 30000);
        QCOMPARE(policy.load(), int(SCHED_OTHER));
        QCOMPARE(nice.load(), VokBackgroundPriority::Nice);
        QTRY_VERIFY_WITH_TIMEOUT(VokFileChecker::instance()->isIdle(), 30000);
        QCoreApplication::processEvents();
        QVERIFY(reports.problems.isEmpty());
    }

    // A check of the damaged file ends while another, queued meanwhile (a
    // sweep after a statement met the damage), reads the file still as it
    // was: the first renews the file in place; the second found the old
    // content damaged, and that does not renew the new file again (which
    // would set aside what came into it since).
    void aCheckThatReadTheFileBeforeItsRenewalRenewsNothing()
    {
        DataFixture fixture(QString(), false);
        const QString uid = DataFixture::defaultUid();
        const QString file = fixture.userFile(uid);
        writeUserFile(fixture, file);
        damage(file, Damage::Pages);
        Reports reports;
        VokDataHost::ScopedInstall installed(&reports);
        AppPref::instance()->setCurrentUserId(uid);
        VokDatabase* db = VokDatabase::instance();
        QVERIFY(db->connection().isOpen());

        // Both checks end before this thread hears of either.
        VokFileChecker* checker = VokFileChecker::instance();
        QSemaphore ended;
        int checks = 0;
        QObject listening;
        connect(
            checker, &VokFileChecker::checked, &listening,
            [&](const QString& checked) {
                if (checked != file)
                    return;
                if (++checks == 1)
                    checker->check(file);
                ended.release();
            },
            Qt::DirectConnection);
        db->startWholeChecks();
        QVERIFY(ended.tryAcquire(2, 30000));
        QTRY_VERIFY_WITH_TIMEOUT(!reports.problems.isEmpty(), 30000);
        QVERIFY(reports.problems.first().replaced);
        // The second finding was queued right behind the first.
        QTRY_VERIFY_WITH_TIMEOUT(checker->isIdle(), 30000);
        QCoreApplication::processEvents();
        QCOMPARE(reports.problems.size(), 1);
    }

    // No room on the disk: the user's file cannot be made, or its log's
    // shared memory cannot, or a damaged one has no new file in its place.
    // Nothing is taken for damaged that is not, the folder that is full is
    // named, and a new file is promised only when one was made.
    void aFullDiskIsNamedAndPromisesNothing_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("no file of the user yet") << "missing";
        QTest::newRow("a sound file of the user") << "sound";
        QTest::newRow("a damaged file of the user") << "damaged";
    }
    void aFullDiskIsNamedAndPromisesNothing()
    {
        QFETCH(QString, state);
        DataFixture fixture;
        const QString other = DataFixture::newId();
        const QString file = fixture.userFile(other);
        if (state == "sound")
            writeUserFile(fixture, file);
        else if (state == "damaged")
            QVERIFY(VokTest::writeFile(file, noise(64 * 1024)));
        // The books and core files stay open elsewhere, as another copy of
        // the program would keep them: their logs exist already.
        QVERIFY(rowCount(fixture.open(fixture.booksFile()), "books") >= 0);
        QVERIFY(rowCount(fixture.open(fixture.coreFile()), "kbases") >= 0);
        Reports reports;
        VokDataHost::ScopedInstall installed(&reports);
        VokTest::FullDisk full(fixture.dataDir());
        AppPref::instance()->setCurrentUserId(other);
        VokDatabase* db = VokDatabase::instance();
        QVERIFY(!db->connection().isOpen());
        const QString folder = QDir(fixture.dataDir()).absolutePath();
        QCOMPARE(db->noRoomFolder(), folder);
        QCOMPARE(reports.problems.size(), 1);
        const VokDatabaseProblem problem = reports.problems.first();
        QCOMPARE(problem.file, file);
        QCOMPARE(problem.fullFolder, folder);
        QVERIFY(!problem.replaced);
        if (state == "damaged") {
            QVERIFY(problem.kind == VokDatabaseProblem::Kind::Damaged);
            QVERIFY(problem.keptAs.startsWith(file + ".damaged-"));
            QVERIFY(!QFileInfo::exists(file));
        } else {
            QVERIFY(problem.kind == VokDatabaseProblem::Kind::NoRoom);
            QCOMPARE(QFileInfo::exists(file), state == "sound");
            QCOMPARE(QDir(fixture.dataDir()).entryList({"*.damaged-*"}, QDir::AllEntries).size(), 0);
        }
    }

    // A kept file is never overwritten: a second damaged file in the same
    // second gets a name of its own.
    void secondDamagedFileKeepsTheFirst()
    {
        DataFixture fixture(QString(), false);
        const QString file = fixture.userFile();
        QVERIFY(VokTest::writeFile(file, "first"));
        const QString first = VokFileUtil::asideName(file);
        QVERIFY(VokFileUtil::moveAside(file, first));
        QVERIFY(VokTest::writeFile(file, "second"));
        QVERIFY(VokTest::writeFile(file + "-wal", "second's log"));
        const QString second = VokFileUtil::asideName(file);
        QVERIFY(VokFileUtil::moveAside(file, second));
        QVERIFY(!first.isEmpty() && !second.isEmpty() && first != second);
        QFile one(first);
        QVERIFY(one.open(QIODevice::ReadOnly));
        QCOMPARE(one.readAll(), QByteArray("first"));
        QVERIFY(QFileInfo::exists(second + "-wal"));
        QVERIFY2(!QFileInfo::exists(file + "-wal"), "a log stayed under the name a new file gets");
    }

    void wrongUserFile_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("recreated");
        QTest::newRow("no question installed: kept") << -1 << false;
        QTest::newRow("answered No: kept") << 0 << false;
        QTest::newRow("answered Yes: recreated from the template") << 1 << true;
    }
    void wrongUserFile()
    {
        QFETCH(int, answer);
        QFETCH(bool, recreated);
        DataFixture fixture(QString(), false);
        const QString uid = DataFixture::defaultUid();
        QVERIFY(VokTest::copyFile(fixture.programDir() + "/mems.rdb", fixture.userFile(uid)));
        QVERIFY(fixture.exec(fixture.userFile(uid), "insert into last_sync (id, uid) values (1, 'someone else')"));
        QSqlDatabase::database("fixture:" + fixture.userFile(uid)).close();
        struct Question : VokNeutralDataHost
        {
            int answer = -1;
            int asked = 0;
            bool askRecreateWrongUserFile() override
            {
                ++asked;
                return answer == 1;
            }
        } question;
        question.answer = answer;
        std::unique_ptr<VokDataHost::ScopedInstall> installed;
        if (answer >= 0)
            installed.reset(new VokDataHost::ScopedInstall(&question));
        AppPref::instance()->setCurrentUserId(uid);
        QCOMPARE(question.asked, answer >= 0 ? 1 : 0);
        QVERIFY(VokDatabase::instance()->connection().isOpen());
        QSqlQuery rows(VokDatabase::instance()->connection());
        QVERIFY(rows.exec("select count(*) from last_sync"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toInt(), recreated ? 0 : 1);
    }

    // A logout (no user) or an account without a valid id after a signed-in
    // user: that user's file is closed, not checked, and never deleted,
    // whatever the question would have been answered.
    void leavingUserFileIsNeitherCheckedNorDeleted_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("logout") << QString();
        QTest::newRow("server user without a valid id") << QStringLiteral("12345");
    }
    void leavingUserFileIsNeitherCheckedNorDeleted()
    {
        QFETCH(QString, next);
        DataFixture fixture;
        const QString file = fixture.userFile();
        // Rows that are another user's from the point of view of an empty or
        // invalid id.
        QVERIFY(fixture.exec(file, "insert into last_sync (id, uid) values (1, ?)", {DataFixture::defaultUid()}));
        fixture.addMem(DataFixture::defaultUid(), DataFixture::newId(), 4);
        QSqlDatabase::database("fixture:" + file).close();
        struct Question : VokNeutralDataHost
        {
            int asked = 0;
            bool askRecreateWrongUserFile() override
            {
                ++asked;
                return true;
            }
        } question;
        VokDataHost::ScopedInstall installed(&question);
        AppPref::instance()->setCurrentUserId(next);
        QCOMPARE(question.asked, 0);
        QVERIFY2(!VokDatabase::instance()->connection().isOpen(), "the previous user's file stayed open");
        QVERIFY(VokDatabase::instance()->currentUserFile().isEmpty());
        QVERIFY(QFile::exists(file));
        QCOMPARE(fixture.scalar(file, "select count(*) from mems").toInt(), 1);
        QCOMPARE(fixture.scalar(file, "select count(*) from last_sync").toInt(), 1);
    }

    // Commits that another connection still holds in the source's
    // write-ahead log are part of the copy, and the target's own log is
    // not deleted under a connection that has it open.
    void copiesOfLiveFilesHoldWhatIsInTheLog()
    {
        DataFixture fixture;
        const QString visitor = AppPref::visitorUserId();
        const QString user = DataFixture::defaultUid();
        const QString source = fixture.userFile(visitor);
        QVERIFY(VokTest::copyFile(fixture.programDir() + "/mems.rdb", source));
        {
            QSqlDatabase live = QSqlDatabase::addDatabase("QSQLITE", "live_writer");
            live.setDatabaseName(source);
            QVERIFY(live.open());
            QSqlQuery query(live);
            QVERIFY(query.exec("PRAGMA journal_mode=WAL"));
            QVERIFY(query.exec("PRAGMA wal_autocheckpoint=0"));
            for (int i = 1; i <= 3; ++i) {
                query.prepare("insert into mems (id, _id, uid, krid, level) values (?, ?, ?, ?, 2)");
                for (const QVariant& v : QVariantList{i, DataFixture::newId(), visitor, DataFixture::newId()})
                    query.addBindValue(v);
                QVERIFY(query.exec());
            }
            QVERIFY2(QFileInfo(source + "-wal").size() > 0, "the rows are not in the log");
            // The live connection stays open during the copy.
            QVERIFY(VokDatabase::instance()->copyUserData(visitor, QString(), user));
            live.close();
        }
        QSqlDatabase::removeDatabase("live_writer");
        QCOMPARE(fixture.scalar(fixture.userFile(user), "select count(*) from mems where uid = ?", {user}).toInt(), 3);
        QCOMPARE(fixture.scalar(fixture.userFile(user), "PRAGMA quick_check").toString(), QString("ok"));
    }

    void copyDatabaseLeavesNoEmptyFileWhenItFails()
    {
        DataFixture fixture(QString(), false);
        const QString target = fixture.dataDir() + "/copy.rdb";
        QVERIFY(!VokFileUtil::copyDatabase(fixture.dataDir() + "/missing.rdb", target));
        QVERIFY(!QFile::exists(target));
        VokTest::writeFile(fixture.dataDir() + "/junk.rdb", QByteArray(4096, 'j'));
        QVERIFY(!VokFileUtil::copyDatabase(fixture.dataDir() + "/junk.rdb", target));
        QVERIFY(!QFile::exists(target));
    }

    // What is made of the user's data is the user's alone, whatever the
    // umask would allow others: the kept copy of a damaged file with its log
    // (and the index file SQLite makes beside it when the copy is read), a
    // database copied (a user's file for another account, a notebook) or
    // made from its template, the log and index files SQLite makes beside
    // them, and the folders made for them.
    void copiesOfTheUsersDataAreTheUsersAlone_data()
    {
        QTest::addColumn<QString>("made");
        QTest::newRow("the kept copy of a damaged file") << "kept";
        QTest::newRow("a database copied into a new folder") << "copied";
        QTest::newRow("a file made from its template in a new folder") << "template";
    }
    void copiesOfTheUsersDataAreTheUsersAlone()
    {
        QFETCH(QString, made);
        const UmaskOpenToOthers umask;
        DataFixture fixture;
        if (made == "kept") {
            // Rows in the log of the file in use, which the copy takes along.
            QSqlQuery insert(VokDatabase::instance()->connection());
            insert.prepare("insert into mems (id, _id, uid, krid, level) values (1, 'm1', ?, 'k1', 2)");
            insert.addBindValue(DataFixture::defaultUid());
            QVERIFY(insert.exec());
            QVERIFY(QFileInfo(fixture.userFile() + "-wal").size() > 0);
            QString kept;
            QCOMPARE(VokFileRenewal::renew(fixture.userFile(), VokDatabase::instance()->templateFile(QString()), &kept),
                     VokFileRenewal::Result::Renewed);
            // Read as the take-over reads it.
            VokKeptCopy copy(kept);
            QCOMPARE(copy.unsyncedMems(DataFixture::defaultUid()).size(), 1);
            for (const QString& file : {kept, kept + "-wal", kept + "-shm"})
                QVERIFY2(onlyTheOwners(file), qPrintable(file));
            return;
        }
        const QString target = fixture.dataDir() + "/made/for/" + made + ".rdb";
        if (made == "copied")
            QVERIFY(VokFileUtil::copyDatabase(fixture.userFile(), target));
        else
            QVERIFY(VokFileUtil::copyDatabaseTemplate(fixture.programDir() + "/core.rdb", target));
        const auto removed = qScopeGuard([] { QSqlDatabase::removeDatabase("made_file"); });
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "made_file");
        const auto closed = qScopeGuard([&db] { db.close(); });
        db.setDatabaseName(target);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec("PRAGMA journal_mode=WAL"));
        QVERIFY(query.exec("create table written (x)"));
        for (const QString& path :
             {target, target + "-wal", target + "-shm", fixture.dataDir() + "/made", fixture.dataDir() + "/made/for"})
            QVERIFY2(onlyTheOwners(path), qPrintable(path));
    }

    // A copy is the user's alone from the moment it is made, not once it is
    // done: another user who opened it in between would go on reading it.
    // The copy waits for its source (a file in use given byte by byte, a
    // database whose lock another connection holds) and is looked at then.
    void aCopyIsTheUsersAloneWhileItIsMade_data()
    {
        QTest::addColumn<bool>("database");
        QTest::newRow("the kept copy of a file in use") << false;
        QTest::newRow("a database copied through SQLite") << true;
    }
    void aCopyIsTheUsersAloneWhileItIsMade()
    {
        QFETCH(bool, database);
        const UmaskOpenToOthers umask;
        DataFixture fixture(QString(), false);
        const QString source = fixture.dataDir() + "/source.rdb";
        const QString target = fixture.dataDir() + "/copy.rdb";
        QSqlDatabase holder;
        if (database) {
            QVERIFY(VokTest::copyFile(fixture.programDir() + "/core.rdb", source));
            holder = QSqlDatabase::addDatabase("QSQLITE", "lock_holder");
            holder.setDatabaseName(source);
            QVERIFY(holder.open());
            QVERIFY(QSqlQuery(holder).exec("PRAGMA journal_mode=DELETE"));
            QVERIFY(QSqlQuery(holder).exec("BEGIN EXCLUSIVE"));
        } else {
            QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), S_IRUSR | S_IWUSR), 0);
        }
        int pipe = -1;
        std::atomic<bool> copied{false};
        std::atomic<bool> done{false};
        std::thread copy([&] {
            copied = database ? VokFileUtil::copyDatabase(source, target) : VokFileUtil::copyAside(source, target);
            done = true;
        });
        // Whatever fails below, the copy is let go and ends.
        const auto ends = qScopeGuard([&] {
            if (pipe >= 0)
                ::close(pipe);
            if (holder.isOpen())
                QSqlQuery(holder).exec("COMMIT");
            copy.join();
            holder.close();
            holder = QSqlDatabase();
            QSqlDatabase::removeDatabase("lock_holder");
        });
        if (!database) {
            // The copy has the pipe open for reading once it can be opened
            // for writing.
            QVERIFY(QTest::qWaitFor(
                [&] { return (pipe = ::open(QFile::encodeName(source).constData(), O_WRONLY | O_NONBLOCK)) >= 0; },
                30000));
        }
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(target); }, 30000));
        QVERIFY(!done);
        QVERIFY2(onlyTheOwners(target), "readable by others while it is made");
        const QByteArray written(100000, 'w');
        if (database) {
            QVERIFY(QSqlQuery(holder).exec("COMMIT"));
        } else {
            QCOMPARE(::fcntl(pipe, F_SETFL, 0), 0);
            QCOMPARE(::write(pipe, written.constData(), size_t(written.size())), ssize_t(written.size()));
            ::close(pipe);
            pipe = -1;
        }
        QVERIFY(QTest::qWaitFor([&] { return bool(done); }, 60000));
        QVERIFY(copied);
        QVERIFY(onlyTheOwners(target));
        if (database)
            QCOMPARE(fixture.scalar(target, "select count(*) from sqlite_master"),
                     fixture.scalar(source, "select count(*) from sqlite_master"));
        else
            QCOMPARE(fileHash(target), QCryptographicHash::hash(written, QCryptographicHash::Md5));
    }

    // A database made from its template comes in write-ahead mode, so that
    // its first open (the core file's is before the first page) writes
    // nothing; its rows are the template's, and no temporary copy is left.
    void databaseFromItsTemplateIsReadyForTheLog()
    {
        DataFixture fixture(QString(), false);
        const QString source = fixture.programDir() + "/core.rdb";
        const QString target = fixture.dataDir() + "/made/core.rdb";
        const auto header = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.read(100) : QByteArray();
        };
        QCOMPARE(header(source).mid(18, 2), QByteArray("\x01\x01", 2));
        QVERIFY(VokFileUtil::copyDatabaseTemplate(source, target));
        const QByteArray made = header(target);
        QCOMPARE(made.mid(18, 2), QByteArray("\x02\x02", 2));
        QCOMPARE(QDir(fixture.dataDir() + "/made").entryList(QDir::Files | QDir::Hidden), QStringList{"core.rdb"});
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "made_core");
            db.setDatabaseName(target);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec("PRAGMA journal_mode=WAL") && query.next());
            QCOMPARE(query.value(0).toString(), QStringLiteral("wal"));
            QVERIFY(query.exec("select count(*) from sqlite_master") && query.next());
            QCOMPARE(query.value(0), fixture.scalar(source, "select count(*) from sqlite_master"));
            db.close();
        }
        QSqlDatabase::removeDatabase("made_core");
        // The file change counter: the open wrote no page.
        QCOMPARE(header(target).mid(24, 4), made.mid(24, 4));

        // A source that is no database leaves neither the target nor a copy.
        const QString junk = fixture.dataDir() + "/junk.rdb";
        VokTest::writeFile(junk, QByteArray(4096, 'j'));
        QVERIFY(!VokFileUtil::copyDatabaseTemplate(junk, fixture.dataDir() + "/none/core.rdb"));
        QCOMPARE(QDir(fixture.dataDir() + "/none").entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void shippedPacksWinOverDownloadedCopies()
    {
        DataFixture fixture(QString(), false);
        QVERIFY(QFile::exists(fixture.programDir() + "/packs/pack_1.rdb"));
        QVERIFY(VokTest::copyFile(fixture.programDir() + "/packs/pack_1.rdb", fixture.packsDir() + "/pack_1.rdb"));
        QVERIFY(VokTest::copyFile(fixture.programDir() + "/packs/pack_1.rdb", fixture.packsDir() + "/pack_9.rdb"));
        AppPref::instance()->setCurrentUserId(DataFixture::defaultUid());
        QVERIFY(!QFile::exists(fixture.packsDir() + "/pack_1.rdb"));
        QVERIFY(QFile::exists(fixture.packsDir() + "/pack_9.rdb"));
    }

    void downloadedBooksPackReplacesTheBooksFile()
    {
        DataFixture fixture;
        AppPref* pref = AppPref::instance();
        const QString pack = fixture.dataDir() + QString("/pack_%1_books_v%2.rdb").arg(pref->appKey()).arg(pref->dataVersion());
        QVERIFY(VokTest::copyFile(fixture.booksFile(), pack));
        QVERIFY(fixture.exec(pack, "create table marker(x)"));
        QSqlDatabase::database("fixture:" + pack).close();
        VokDatabase::destroyInstance();
        QVERIFY(!QFile::exists(pack));
        QVERIFY(VokDatabase::instance()->open());
        QVERIFY(hasTable(VokDatabase::instance()->connection("books"), "marker"));
    }

    void voiceIndexOfAKbase()
    {
        DataFixture fixture;
        VokDatabase* db = VokDatabase::instance();
        QSqlDatabase voice;
        QVERIFY2(!db->openVoiceDatabase(voice, 1), "kbase 1 has no voice pack yet");
        QVERIFY(fixture.exec(fixture.coreFile(), "update kbases set voice_pkiid = 3 where iid = 1"));
        VokDatabase::destroyInstance();
        VokKbases::destroyInstance();
        QVERIFY(VokDatabase::instance()->open());
        db = VokDatabase::instance();
        QVERIFY2(!db->openVoiceDatabase(voice, 1), "no voice index file exists");
        const QString file = fixture.dataDir() + "/packs/pack_kbase_1_voices.rdb";
        QVERIFY(QDir().mkpath(fixture.dataDir() + "/packs"));
        QSqlDatabase maker = fixture.open(file);
        QVERIFY(VokTest::runSqlScript(maker, VokTest::binDir() + "/schema/voice.sql"));
        QVERIFY(fixture.exec(file, "insert into voices (name, pos, len) values ('a', 0, 1)"));
        maker.close();
        QVERIFY(db->openVoiceDatabase(voice, 1));
        QCOMPARE(voice.connectionName(), QString("voice"));
        QSqlQuery write(voice);
        QVERIFY2(!write.exec("insert into voices (name, pos, len) values ('b', 1, 1)"), "the voice index is read-only");
        QVERIFY(!db->hasVisitorData());
        db->setHasVisitorData(true);
        QVERIFY(db->hasVisitorData());
    }

    void createKrecordsIndexOnPackOne()
    {
        DataFixture fixture;
        QVERIFY(VokTest::copyFile(fixture.programDir() + "/packs/pack_1.rdb", fixture.packsDir() + "/pack_1.rdb"));
        QVERIFY(VokDatabase::instance()->createKrecordsIndex());
        QVERIFY2(VokDatabase::instance()->createKrecordsIndex(), "a second run fails on the existing index");
        QCOMPARE(fixture.scalar(fixture.packsDir() + "/pack_1.rdb",
                                "select count(*) from sqlite_master where name = 'krecords_question'").toInt(), 1);
    }
};

VOK_TEST_MAIN_CORE(TestVokDatabase)
#include "tst_vokdatabase.moc"
