#include "fixturedata.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "apppref.h"
#include "vokutils.h"
#include "vokauthors.h"
#include "vokbooks.h"
#include "vokdatabase.h"
#include "vokdatahooks.h"
#include "vokdatautils.h"
#include "vokdbprefs.h"
#include "vokkalvo.h"
#include "vokkbases.h"
#include "vokkrecords.h"
#include "vokpackcatalog.h"
#include "vokpackdatabases.h"
#include "vokuserprefs.h"
#include "vokusers.h"

namespace VokTest {

bool runSqlScript(QSqlDatabase& db, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        const int comment = line.indexOf(QLatin1String("--"));
        text += (comment >= 0 ? line.left(comment) : line) + '\n';
    }
    for (const QString& statement : text.split(';')) {
        if (statement.trimmed().isEmpty())
            continue;
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            qWarning() << "runSqlScript" << statement << query.lastError().text();
            return false;
        }
    }
    return true;
}

void DataFixture::resetSingletons()
{
    VokBooks::destroyInstance();
    VokKrecords::destroyInstance();
    VokKbases::destroyInstance();
    VokKalvo::destroyInstance();
    VokUsers::destroyInstance();
    VokUserPrefs::destroyInstance();
    VokDbPrefs::destroyInstance();
    VokAuthors::destroyInstance();
    VokPackDatabases::destroyInstance();
    VokDatabase::destroyInstance();
    VokPackCatalog::reset();
    VokDataHooks::reset();
    AppPref::destroyInstance();
}

DataFixture::DataFixture(const QString& uid, bool signIn, const QString& programFolder)
{
    resetSingletons();
    m_program.reset(new ProgramDir);
    m_programDir = m_program->path();
    if (!programFolder.isEmpty()) {
        m_programDir = m_program->path() + "/" + programFolder;
        QDirIterator files(m_program->path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            copyFile(file, m_programDir + "/" + QDir(m_program->path()).relativeFilePath(file));
        }
        Vok::setApplicationDirOverride(m_programDir);
    }
    // Settings outlive a test in the process's store: nobody is signed in
    // when the fixture starts.
    AppPref::instance()->setValue(QStringLiteral("current_user_id"), QString());
    AppPref::destroyInstance();
    AppPref* pref = AppPref::instance();
    QDir().mkpath(m_programDir + "/clients.dist/" + pref->appKey());
    pref->setValue(QStringLiteral("data_version"), pref->dataVersion());
    pref->remove(QStringLiteral("hasVisitorData"));
    VokDatabase::instance();
    if (signIn && !uid.isEmpty())
        pref->setCurrentUserId(uid);
}

DataFixture::~DataFixture()
{
    for (const QString& name : qAsConst(m_connections)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    resetSingletons();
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
    const QString name = "fixture:" + file;
    if (!m_connections.contains(name)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        db.setDatabaseName(file);
        m_connections << name;
    }
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (!db.isOpen())
        db.open();
    return db;
}

bool DataFixture::exec(const QString& file, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(open(file));
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        qWarning() << "DataFixture::exec" << sql << query.lastError().text();
        return false;
    }
    return true;
}

QVariant DataFixture::scalar(const QString& file, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(open(file));
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec() || !query.next())
        return QVariant();
    return query.value(0);
}

void DataFixture::addUser(const QString& uid, const QString& notebookId)
{
    exec(userFile(uid), QStringLiteral("insert into users (id, _id, username, email, notebkid) "
                                       "select ifnull(max(id), 0) + 1, ?, ?, ?, ? from users"),
         {uid, QStringLiteral("user ") + uid.right(4), uid.right(4) + "@example.org", notebookId});
}

QString DataFixture::makePack(int packId, const QString& bookId, const QList<FixtureItem>& items, int kbiid,
                              const QString& schemaExtra)
{
    const QString file = packsDir() + QStringLiteral("/pack_%1.rdb").arg(packId);
    QDir().mkpath(packsDir());
    QFile::remove(file);
    {
        QSqlDatabase db = open(file);
        runSqlScript(db, binDir() + "/schema/pack.sql");
        if (!schemaExtra.isEmpty())
            QSqlQuery(db).exec(schemaExtra);
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("insert into krecords (id, _id, ref_id, link_id, link_bkid, kbiid, bkid, "
                                      "question, answer, notes, notes1, decoration, ts, ord) "
                                      "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        int n = 0;
        for (const FixtureItem& item : items) {
            ++n;
            insert.addBindValue(n);
            insert.addBindValue(newId());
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
            insert.addBindValue(item.ord ? item.ord : n);
            insert.exec();
        }
        QSqlQuery book(db);
        book.prepare(QStringLiteral("insert into books (id, _id, name, directions) values (1, ?, ?, ?)"));
        book.addBindValue(bookId);
        book.addBindValue(QStringLiteral("pack book"));
        book.addBindValue(QStringLiteral("read me"));
        book.exec();
        db.commit();
    }
    const QString name = "fixture:" + file;
    QSqlDatabase::database(name, false).close();
    return file;
}

void DataFixture::addBook(const QString& bookId, const QString& name, int packId, int kbiid, const QString& pkiids,
                          int type, const QString& fullName, const QString& kbiids)
{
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
    VokPackCatalog::reset();
}

void DataFixture::addMem(const QString& uid, const QString& krid, int level, const QString& bookId)
{
    exec(userFile(uid), QStringLiteral("insert into mems (id, _id, ts, uid, krid, kbiid, level, df, bkid, nrt) "
                                       "select ifnull(max(id), 0) + 1, ?, 1600000000, ?, ?, 1, ?, 2, ?, 1600086400 "
                                       "from mems"),
         {newId(), uid, krid, level, bookId});
}

} // namespace VokTest
