/*
 * Builds the folders, SQLite files and sound data that tests run against. The DataFixture
 * constructor prepares a temporary program folder, resets the singletons and opens the database;
 * the builders then insert rows through connections of the fixture's own, one for each file. Where
 * a singleton may already hold older rows, several builders clear or reread it after writing. The
 * free functions work on a fixture passed to them, and the rest make WAV bytes, ask for query
 * plans and answer the settings' questions.
 */
#include "fixturedata.h"

#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "apppref.h"
#include "sqlscript.h"
#include "vokusercurrentbook.h"
#include "vokutils.h"
#include "vokbooks.h"
#include "vokdatabase.h"
#include "vokdatautils.h"
#include "vokkalvo.h"
#include "vokkbases.h"
#include "vokpackcatalog.h"
#include "voksingleton.h"
#include "vokusers.h"

namespace VokTest {

QList<FixtureItem> numberedItems(int count, const QString& answer)
{
    QList<FixtureItem> items;
    for (int i = 1; i <= count; ++i) {
        FixtureItem item(QStringLiteral("word %1").arg(i), answer);
        item.refId = QStringLiteral("r%1").arg(i);
        items << item;
    }
    return items;
}


bool runSqlScript(QSqlDatabase& db, const QString& path)
{
    // The same reader that builds the shipped templates from these files.
    SqlScript script;
    if (script.load(path) && script.run(db))
        return true;
    qWarning() << "runSqlScript" << script.error();
    return false;
}

// The steps depend on their order: old singletons go first, the folder is moved and changed by
// setup before the settings are read again, and the core template is edited before VokDatabase is
// made. Signing in comes last, when the database is there.
DataFixture::DataFixture(const QString& uid, bool signIn, const QString& programFolder, const ProgramSetup& setup)
{
    VokSingletons::destroyAll();
    m_program.reset(new ProgramDir);
    m_programDir = m_program->path();
    if (!programFolder.isEmpty()) {
        m_programDir = m_program->path() + "/" + programFolder;
        QDirIterator files(m_program->path(), QDir::Files, QDirIterator::Subdirectories);
        // Relative paths are kept, so "schema/pack.sql" lands in the same place below the sub
        // folder.
        while (files.hasNext()) {
            const QString file = files.next();
            copyFile(file, m_programDir + "/" + QDir(m_program->path()).relativeFilePath(file));
        }
        Vok::setApplicationDirOverride(m_programDir);
    }
    if (setup)
        setup(m_programDir);
    // Settings outlive a test in the process's store: nobody is signed in
    // when the fixture starts.
    AppPref::instance()->setValue(QStringLiteral("current_user_id"), QString());
    // Dropping the instance after clearing the user makes the next one start from the stored
    // settings and from the folder as setup left it.
    AppPref::destroyInstance();
    AppPref* pref = AppPref::instance();
    QDir().mkpath(m_programDir + "/clients.dist/" + pref->appKey());
    pref->setValue(QStringLiteral("data_version"), pref->dataVersion());
    pref->remove(QStringLiteral("hasVisitorData"));
    // A test names the dictionary and estimate books it needs: the demo
    // kbase's own are left out of the core database the fixture starts from.
    const QString coreTemplate = m_programDir + QStringLiteral("/core.rdb");
    if (QFileInfo::exists(coreTemplate)) {
        exec(coreTemplate, QStringLiteral("update kbases set dict_bkid = ''"));
        exec(coreTemplate, QStringLiteral("delete from estvocabbooks"));
        // Closed so that the fixture has no open handle on the template when the database is made
        // from it.
        closeFixtureFile(coreTemplate);
    }
    // Called only to create the instance; the result is not needed.
    VokDatabase::instance();
    if (signIn && !uid.isEmpty())
        pref->setCurrentUserId(uid);
}

// Connections are closed and unregistered before the singletons go. The temporary folder is
// removed after this body, when the member m_program is destroyed, so the files are still there
// while their users shut down.
DataFixture::~DataFixture()
{
    for (const QString& name : qAsConst(m_connections)) {
        // The false keeps Qt from opening a closed connection again just to close it. The
        // temporary handle is gone by the end of the statement, as removeDatabase() needs.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    VokSingletons::destroyAll();
}

QString DataFixture::newId()
{
    return vokutils::newObjectId();
}

QString DataFixture::dataDir() const
{
    return AppPref::instance()->dataDir();
}

QString DataFixture::packsDir() const
{
    return AppPref::instance()->packsPath();
}

QString DataFixture::userFile(const QString& uid) const
{
    return VokDatabase::instance()->databaseFile(QString(), uid);
}

QString DataFixture::booksFile() const
{
    return VokDatabase::instance()->databaseFile(QStringLiteral("books"), QString());
}

QString DataFixture::coreFile() const
{
    return VokDatabase::instance()->databaseFile(QStringLiteral("core"), QString());
}

QSqlDatabase DataFixture::open(const QString& file)
{
    // The path is part of the connection's name, so one file has one connection. makePack() and
    // closeFixtureFile() build the same name and find it only when the path is spelled the same
    // way.
    const QString name = "fixture:" + file;
    if (!m_connections.contains(name)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // The program's own connections may hold a lock on the file; a statement then waits up to
        // 5000 ms instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        db.setDatabaseName(file);
        m_connections << name;
    }
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (!db.isOpen() && db.open()) {
        // What a fixture writes to set a test up need not outlive a power
        // cut: without a disk sync for every statement a fixture is made
        // several times faster.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous = OFF"));
    }
    return db;
}

// Values are bound in order to the question marks. A failure is logged and returned as false but
// does not stop the test, so a caller that depends on the row should check the result.
bool DataFixture::exec(const QString& file, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(open(file));
    // A statement that was not prepared says why, not "Parameter count
    // mismatch" at its exec.
    if (!query.prepare(sql)) {
        qWarning() << "DataFixture::exec" << sql << query.lastError().text();
        return false;
    }
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        qWarning() << "DataFixture::exec" << sql << query.lastError().text();
        return false;
    }
    return true;
}

// Gives the first column of the first row. An invalid QVariant stands for a failed statement as
// well as for no row, and toInt() turns both into 0.
QVariant DataFixture::scalar(const QString& file, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(open(file));
    if (!query.prepare(sql)) {
        qWarning() << "DataFixture::scalar" << sql << query.lastError().text();
        return QVariant();
    }
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        qWarning() << "DataFixture::scalar" << sql << query.lastError().text();
        return QVariant();
    }
    if (!query.next())
        return QVariant();
    return query.value(0);
}

void DataFixture::addUser(const QString& uid, const QString& notebookId)
{
    // The aggregate yields one row even from an empty table, where ifnull makes the first id 1.
    // Names come from the last four characters of the uid: the default user becomes "user 0001".
    exec(userFile(uid), QStringLiteral("insert into users (id, _id, username, email, notebkid) "
                                       "select ifnull(max(id), 0) + 1, ?, ?, ?, ? from users"),
         {uid, QStringLiteral("user ") + uid.right(4), uid.right(4) + "@example.org", notebookId});
    // The program writes its users rows through VokUsers, which then forgets
    // what it kept; a row written here must be seen the same way.
    if (VokUsers::hasInstance())
        VokUsers::instance()->clearCache();
}

QString DataFixture::makePack(int packId, const QString& bookId, const QList<FixtureItem>& items, int kbiid,
                              const QString& schemaExtra)
{
    const QString file = packsDir() + QStringLiteral("/pack_%1.rdb").arg(packId);
    QDir().mkpath(packsDir());
    // Each call starts from an empty file, so a second pack with the same id replaces the first.
    QFile::remove(file);
    {
        // The block ends the handle and its queries before the connection is closed below.
        QSqlDatabase db = open(file);
        runSqlScript(db, binDir() + "/schema/pack.sql");
        // Run after the shipped schema, so the extra statement can alter or add to its tables.
        if (!schemaExtra.isEmpty())
            QSqlQuery(db).exec(schemaExtra);
        // One transaction for the whole pack; otherwise SQLite would commit every inserted row on
        // its own.
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("insert into krecords (id, _id, ref_id, link_id, link_bkid, kbiid, bkid, "
                                      "question, answer, notes, notes1, decoration, ts, ord) "
                                      "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        // Counts from 1 and feeds several columns: the third item gets id 3, "notes 3", ts
        // 1600000003 and, unless it names its own, ord 3.
        int n = 0;
        for (const FixtureItem& item : items) {
            ++n;
            insert.addBindValue(n);
            insert.addBindValue(newId());
            // An item without a ref gets a fresh id, different in each run; set refId when a mem
            // has to point at the item.
            insert.addBindValue(item.refId.isEmpty() ? newId() : item.refId);
            insert.addBindValue(item.linkId);
            insert.addBindValue(item.linkBookId);
            insert.addBindValue(kbiid);
            insert.addBindValue(bookId);
            insert.addBindValue(item.question);
            insert.addBindValue(item.answer);
            insert.addBindValue(QStringLiteral("notes %1").arg(n));
            insert.addBindValue(QString());
            insert.addBindValue(item.decoration);
            insert.addBindValue(1600000000 + n);
            // An ord of 0 means "not given" and takes the item's position.
            insert.addBindValue(item.ord ? item.ord : n);
            if (!insert.exec())
                qWarning() << "DataFixture::makePack" << file << insert.lastError().text();
        }
        QSqlQuery book(db);
        book.prepare(QStringLiteral("insert into books (id, _id, name, directions) values (1, ?, ?, ?)"));
        book.addBindValue(bookId);
        book.addBindValue(QStringLiteral("pack book"));
        book.addBindValue(QStringLiteral("read me"));
        if (!book.exec())
            qWarning() << "DataFixture::makePack" << file << book.lastError().text();
        if (!db.commit())
            qWarning() << "DataFixture::makePack" << file << db.lastError().text();
    }
    const QString name = "fixture:" + file;
    // Closed but still registered: a later open() on the same path reopens it, and the destructor
    // removes it.
    QSqlDatabase::database(name, false).close();
    return file;
}

void DataFixture::addBook(const QString& bookId, const QString& name, int packId, int kbiid, const QString& pkiids,
                          int type, const QString& fullName, const QString& kbiids)
{
    // The values follow the statement's columns, not the parameters: full_name comes right after
    // name, and kbiids before the pack id. Keep both lists in step when adding a column.
    exec(booksFile(), QStringLiteral("insert into books (id, _id, name, full_name, kbiid, kbiids, pkiid, pkiids, type, "
                                     "visible, item_count, count, ts) "
                                     "select ifnull(max(id), 0) + 1, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0, 0, 1600000000 "
                                     "from books"),
         {bookId, name, fullName, kbiid, kbiids, packId, pkiids, type});
}

void DataFixture::addCatalogPack(int packId)
{
    exec(booksFile(), QStringLiteral("insert into packs (iid, name) values (?, ?)"),
         {packId, QStringLiteral("pack %1").arg(packId)});
    // Reset after the insert, so that a catalogue read earlier does not hide the new pack.
    VokPackCatalog::reset();
}

void DataFixture::addMem(const QString& uid, const QString& krid, int level, const QString& bookId)
{
    // The fixed times are one day apart: 1600000000 + 86400 = 1600086400. Use addMemRow() when the
    // times, kbase or difficulty matter.
    exec(userFile(uid), QStringLiteral("insert into mems (id, _id, ts, uid, krid, kbiid, level, df, bkid, nrt) "
                                       "select ifnull(max(id), 0) + 1, ?, 1600000000, ?, ?, 1, ?, 2, ?, 1600086400 "
                                       "from mems"),
         {newId(), uid, krid, level, bookId});
}

// ---- Builders for the app, exam, favourite, grade and migration tests ----

namespace {
// The previous version's user tables, as far as its files are read here.
const char* const OldUserSchema = R"(
CREATE TABLE mems (id INTEGER, _id TEXT, ts INTEGER, uid TEXT, krid TEXT, krid0 TEXT, krid1 TEXT,
    krid2 TEXT, krid3 TEXT, kbid TEXT, level INTEGER, df INTEGER, memo TEXT, nrt INTEGER,
    failed INTEGER, sync INTEGER);
CREATE TABLE krecords (_id TEXT, bkid TEXT);
CREATE TABLE last_sync (uid TEXT, mem_ts INTEGER);
CREATE TABLE usedbooks (id INTEGER, uid TEXT, bkid TEXT, kbid TEXT, ts INTEGER, reading INTEGER,
    del INTEGER, sync INTEGER);
CREATE TABLE favbooks (id INTEGER, uid TEXT, bkid TEXT, kbid TEXT, ts INTEGER, del INTEGER, sync INTEGER);
CREATE TABLE exams (id INTEGER, uid TEXT, kbid TEXT, bkid TEXT, count INTEGER, score INTEGER,
    elapsed INTEGER, ts INTEGER, sync INTEGER);
CREATE TABLE estvocabs (id INTEGER, uid TEXT, kbid TEXT, finish INTEGER, quantity INTEGER,
    elapsed INTEGER, sync INTEGER, ts INTEGER);
CREATE TABLE users (id INTEGER, _id TEXT, username TEXT, email TEXT, grpid INTEGER, vip INTEGER,
    notebkid TEXT);
CREATE TABLE userinfos (id INTEGER, uid TEXT, avatar TEXT, gender INTEGER, isintegrity INTEGER);
CREATE TABLE userexts (id INTEGER, uid TEXT, market_code TEXT, auto_renew INTEGER);
CREATE TABLE userprefs (id INTEGER, uid TEXT, skin_id INTEGER, show_new_answer INTEGER,
    review_order INTEGER, review_pattern INTEGER, def_qtype INTEGER, pause_yes INTEGER,
    pause_no INTEGER, ts INTEGER, sync INTEGER);
CREATE TABLE schedules (id INTEGER, uid TEXT, kbid TEXT, bkid TEXT, count INTEGER, time REAL);
)";

// The placeholder takes an extra column: nothing for the plain tables, "kbid TEXT, " for those
// kept per kbase.
const char* const OldStatColumns = "id INTEGER, _id TEXT, uid TEXT, %1ts0 INTEGER, time INTEGER, "
                                   "score INTEGER, new INTEGER, rvw INTEGER, fin INTEGER, offset_time INTEGER, "
                                   "offset_score INTEGER, offset_new INTEGER, offset_rvw INTEGER, "
                                   "offset_fin INTEGER, ts INTEGER, sync INTEGER";
} // namespace

QString makeOldUserDatabase(DataFixture& fixture, const QString& uid)
{
    const QString file = VokDatabase::instance()->oldDatabaseFile(uid, 1);
    QFile::remove(file);
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        QSqlDatabase db = fixture.open(file);
        // The SQLite driver runs one statement per exec, so the schema is cut at its semicolons.
        // That works only while no statement contains one inside a text; the blank piece after the
        // last is skipped.
        for (const QString& statement : QString::fromLatin1(OldUserSchema).split(';')) {
            if (!statement.trimmed().isEmpty())
                QSqlQuery(db).exec(statement);
        }
        // Each period gives two tables, for example "dailymemstats" and "dailykbasememstats". The
        // inner arg() fills the column list's own placeholder before the list goes into the
        // statement.
        for (const char* period : {"all", "hourly", "daily", "weekly", "monthly"}) {
            QSqlQuery(db).exec(QStringLiteral("CREATE TABLE %1memstats (%2)")
                                   .arg(QLatin1String(period), QString::fromLatin1(OldStatColumns).arg(QString())));
            QSqlQuery(db).exec(
                QStringLiteral("CREATE TABLE %1kbasememstats (%2)")
                    .arg(QLatin1String(period), QString::fromLatin1(OldStatColumns).arg(QStringLiteral("kbid TEXT, "))));
        }
    }
    closeFixtureFile(file);
    return file;
}

// The connection stays registered, so the next open() of the file brings it back.
void closeFixtureFile(const QString& file)
{
    QSqlDatabase::database("fixture:" + file, false).close();
}

QString queryPlan(QSqlDatabase db, const QString& statement)
{
    QSqlQuery plan(db);
    if (!plan.prepare("EXPLAIN QUERY PLAN " + statement))
        return QString();
    // Binds one null for each question mark. They are counted in the plain text, so a question
    // mark inside a quoted text would be counted too.
    for (int i = statement.count('?'); i > 0; --i)
        plan.addBindValue(QVariant());
    if (!plan.exec())
        return QString();
    QString detail;
    // Column 3 of the plan's rows is the readable step. Each step is followed by the separator, so
    // the result ends with one as well.
    while (plan.next())
        detail += plan.value(3).toString() + "; ";
    return detail;
}

// Unlike addKbase() this takes the object id from the caller and leaves kalvo and the singletons
// alone.
void addCoreKbase(DataFixture& fixture, int iid, const QString& objectId)
{
    fixture.exec(fixture.coreFile(),
                 QStringLiteral("insert into kbases (id, _id, name, type, pronounced, settings, iid) "
                                "values (?, ?, ?, 1, 1, '{}', ?)"),
                 {iid, objectId, QStringLiteral("kbase %1").arg(iid), iid});
}

// One recursive statement makes all the rows, which is much quicker than an insert for each. Ids
// start at 1 whatever the table holds, so it is meant for an empty mems table, and count should be
// at least 1. Levels run from 1 to 14: row 1 has level 2, row 13 level 14, and row 14 level 1
// again.
bool DataFixture::addUnsyncedMems(const QString& file, const QString& uid, int count, uint ts, uint nrt)
{
    return exec(file,
                "insert into mems (id, _id, uid, krid, kbiid, level, df, ts, nrt, sync) "
                "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                "select i, printf('5c%022d', i), ?, printf('kr%06d', i), 1, 1 + i % 14, 2, ?, ?, 0 from n",
                {count, uid, ts, nrt});
}

int DataFixture::addMemRow(const FixtureMem& mem)
{
    // The signed-in user's file, whatever user the row belongs to.
    const QString current = AppPref::instance()->currentUserId();
    const QString file = userFile(current.isEmpty() ? defaultUid() : current);
    // Worked out before the insert because the caller needs the id back. A failed insert is only
    // logged, and the id is returned all the same.
    const int id = scalar(file, QStringLiteral("select ifnull(max(id), 0) + 1 from mems")).toInt();
    exec(file,
         QStringLiteral("insert into mems (id, _id, ts, uid, krid, kbiid, level, df, memo, krid1, bkid, bkid1, nrt, "
                        "failed, offset_failed, sync) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
         {id, newId(), mem.ts, mem.uid.isEmpty() ? defaultUid() : mem.uid, mem.krid, mem.kbiid, mem.level, mem.df,
          mem.memo, mem.krid1, mem.bkid, mem.bkid1, mem.nrt, mem.failed, mem.sync});
    return id;
}

// The iid doubles as the local id and as part of the name: 3 gives id 3 and "kbase 3".
void DataFixture::addKbase(int iid, int type, int pronounced, int relatedKbase, const QString& dictBookId,
                           const QString& langCode, const QString& settings)
{
    exec(coreFile(),
         QStringLiteral("insert into kbases (id, _id, name, type, pronounced, dict_bkid, lang_code, settings, iid, "
                        "rel_kbiid) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {iid, newId(), QStringLiteral("kbase %1").arg(iid), type, pronounced, dictBookId, langCode, settings, iid,
          relatedKbase});
    // Every kbase of the fixture is visible.
    exec(coreFile(), QStringLiteral("update kalvo set kbiids = (select group_concat(iid) from kbases)"));
    // Both kbases and kalvo have changed by now. The instances that may hold the old rows are
    // dropped, and the list is read anew in between.
    VokKalvo::destroyInstance();
    VokKbases::instance()->kbaseList();
    VokBooks::destroyInstance();
}

QString DataFixture::addNotebookUser(const QString& uid)
{
    const QString notebookId = newId();
    addUser(uid, notebookId);
    // Unlike the check in addUser(), this creates VokUsers when there is none yet.
    VokUsers::instance()->clearCache();
    return notebookId;
}

// ---- Builders for the sound and picture tests ----

void setKbaseVoicePack(DataFixture& fixture, int kbiid, int voicePackId)
{
    fixture.exec(fixture.coreFile(), QStringLiteral("update kbases set voice_pkiid = ? where iid = ?"),
                 {voicePackId, kbiid});
    // Called for its reading of the table after the update; the returned list is not needed.
    VokKbases::instance()->kbaseList();
}

QString makeVoicePack(DataFixture& fixture, int kbiid, const QList<FixtureVoice>& voices)
{
    const QString base = AppPref::instance()->dataDir() + QStringLiteral("/packs/pack_kbase_%1_voices").arg(kbiid);
    QDir().mkpath(QFileInfo(base).absolutePath());
    const QString index = base + ".rdb";
    QFile::remove(index);
    // Filler in front, so that no sound starts at offset 0.
    QByteArray data("voice-pack-data");
    {
        // fixture.exec() below uses this same connection, since open() finds it by its path. The
        // block releases the handle before the file is closed.
        QSqlDatabase db = fixture.open(index);
        runSqlScript(db, binDir() + "/schema/voice.sql");
        for (const FixtureVoice& voice : voices) {
            // The row is written before the sound is appended, while data.size() is still the
            // sound's offset. With 15 filler bytes, a first sound of 100 bytes gets pos 15 and len
            // 100, and the second starts at 115.
            fixture.exec(index, QStringLiteral("insert into voices (name, pos, len) values (?, ?, ?)"),
                         {voice.name, data.size(), voice.sound.size()});
            data += voice.sound;
        }
    }
    closeFixtureFile(index);
    QFile file(base + ".dat");
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(data);
    return index;
}

QByteArray makeWav(int msecs, int sampleRate)
{
    // Multiplied in 64 bits, so that a long sound does not overflow. 1000 ms at 8000 Hz gives 8000
    // samples, hence 16000 data bytes and a RIFF size of 16036.
    const quint32 samples = quint32(qint64(sampleRate) * msecs / 1000);
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    // WAV numbers are little endian, while QDataStream writes big endian by default.
    out.setByteOrder(QDataStream::LittleEndian);
    // Written raw, because the stream operator would put a length in front of the text.
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    // The format block: its 16 bytes, PCM, one channel, sample rate, bytes per second, bytes per
    // sample frame and bits per sample. The rate is doubled because a sample takes two bytes.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(sampleRate) << quint32(sampleRate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    // The sign flips every 10 samples, so a full wave takes 20: a 400 Hz tone at 8000 Hz.
    for (quint32 i = 0; i < samples; ++i)
        out << qint16((i / 10) % 2 ? 3000 : -3000);
    return wav;
}

// The answers keep nothing here. Each call asks for the current singleton, so the object stays
// usable when a fixture destroys and remakes them.
QString UserTables::userName(const QString& uid)
{
    return VokUsers::instance()->nameById(uid);
}

QString UserTables::userEmail(const QString& uid)
{
    return VokUsers::instance()->emailById(uid);
}

QString UserTables::defaultBookId()
{
    return VokKalvo::instance()->defaultBookId();
}

void UserTables::recordCurrentBook(const QString& uid, const QString& bookId)
{
    VokUserCurrentBook::instance()->setCurrentBook(uid, bookId);
}

void answerSettingsFromTables()
{
    // Static, because the host is given its address and it must outlive this call. Calling again
    // installs the same object.
    static UserTables tables;
    VokFrameworkHost::install(&tables);
}

} // namespace VokTest
