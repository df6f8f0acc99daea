#include "datagenerator.h"

#include <QDebug>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "apppref.h"
#include "sqlscript.h"
#include "vokdatabase.h"
#include "vokpackcatalog.h"
#include "vokutils.h"

namespace {
// A scoped connection of its own on a file.
class Connection
{
public:
    explicit Connection(const QString& file) : m_name("generator:" + file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.open();
    }
    ~Connection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

QString objectId(quint32 kind, quint32 n)
{
    return QStringLiteral("5c00%1%2").arg(kind, 8, 16, QLatin1Char('0')).arg(n, 12, 16, QLatin1Char('0'));
}
} // namespace

void DataGenerator::useHome(const QString& home)
{
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QFile::encodeName(home));
}

QString DataGenerator::setUpProgram(const QString& program, const QString& uid)
{
    const QString from = QCoreApplication::applicationDirPath();
    QDirIterator files(from, {"*.rdb", "*.txt", "*.sql"}, QDir::Files, QDirIterator::Subdirectories);
    bool copied = false;
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = program + "/" + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        copied = QFile::copy(file, target) || copied;
    }
    if (!copied)
        return QStringLiteral("no templates beside the benchmark");
    Vok::setApplicationDirOverride(program);
    AppPref* pref = AppPref::instance();
    QDir().mkpath(program + "/clients.dist/" + pref->appKey());
    pref->setValue("data_version", pref->dataVersion());
    VokDatabase* database = VokDatabase::instance();
    pref->setCurrentUserId(uid);
    return database->connection().isOpen() ? QString() : QStringLiteral("the user database did not open");
}

QString DataGenerator::refId(int n)
{
    return objectId(0xaaaa, static_cast<quint32>(n));
}

bool DataGenerator::runScript(QSqlDatabase& db, const QString& path)
{
    // The same reader that builds the shipped templates from these files.
    SqlScript script;
    if (script.load(path) && script.run(db))
        return true;
    qWarning() << "DataGenerator:" << script.error();
    return false;
}

bool DataGenerator::makePack(const QString& packsDir, const QString& schemaDir, int packId, int itemCount)
{
    QDir().mkpath(packsDir);
    const QString file = packsDir + QStringLiteral("/pack_%1.rdb").arg(packId);
    QFile::remove(file);
    Connection connection(file);
    QSqlDatabase db = connection.db();
    if (!runScript(db, schemaDir + "/pack.sql") || !db.transaction())
        return false;
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("insert into krecords (id, _id, ref_id, link_id, link_bkid, kbiid, bkid, qtype, "
                                  "question, answer, notes, notes1, decoration, ts, ord) "
                                  "values (?, ?, ?, '', '', 1, ?, 0, ?, ?, ?, ?, 0, ?, ?)"));
    for (int n = 1; n <= itemCount; ++n) {
        insert.addBindValue(n);
        insert.addBindValue(objectId(0xbbbb, static_cast<quint32>(n)));
        insert.addBindValue(refId(n));
        insert.addBindValue(bookId());
        insert.addBindValue(QStringLiteral("word%1").arg(n));
        insert.addBindValue(QStringLiteral("n. meaning number %1; another sense").arg(n));
        insert.addBindValue(QStringLiteral("An example sentence for word %1.").arg(n));
        insert.addBindValue(QStringLiteral("/w%1/").arg(n));
        insert.addBindValue(1577836800 + n);
        insert.addBindValue(n);
        if (!insert.exec())
            return false;
    }
    QSqlQuery book(db);
    book.prepare(QStringLiteral("insert into books (id, _id, name) values (1, ?, 'benchmark')"));
    book.addBindValue(bookId());
    return book.exec() && db.commit();
}

bool DataGenerator::addMems(const QString& userFile, const QString& uid, int memCount)
{
    Connection connection(userFile);
    QSqlDatabase db = connection.db();
    if (!db.transaction())
        return false;
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("insert into mems (id, _id, ts, uid, krid, kbiid, level, df, memo, krid1, bkid, "
                                  "bkid1, nrt) values (?, ?, ?, ?, ?, 1, ?, ?, '', '', ?, '', ?)"));
    for (int n = 1; n <= memCount; ++n) {
        insert.addBindValue(n);
        insert.addBindValue(objectId(0xcccc, static_cast<quint32>(n)));
        insert.addBindValue(1600000000 + n);
        insert.addBindValue(uid);
        insert.addBindValue(refId(2 * n));
        insert.addBindValue(n % 16);
        insert.addBindValue(n % 5);
        insert.addBindValue(bookId());
        insert.addBindValue(1600000000 + 3600 * (n % 100));
        if (!insert.exec())
            return false;
    }
    QSqlQuery analyze(db);
    return db.commit() && analyze.exec(QStringLiteral("ANALYZE"));
}

bool DataGenerator::addBooks(const QString& booksFile, int bookCount, int packId)
{
    Connection connection(booksFile);
    QSqlDatabase db = connection.db();
    if (!db.transaction())
        return false;
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("insert into books (id, _id, name, full_name, author_id, item_count, ts, kbiid, "
                                  "count, type, pkiid, kbiids, pkiids, visible, del) "
                                  "values (?, ?, ?, ?, '', 0, 1577836800, ?, 0, 1, ?, '', ?, 1, 0)"));
    for (int n = 0; n <= bookCount; ++n) {
        insert.addBindValue(1000 + n);
        insert.addBindValue(n == 0 ? bookId() : objectId(0xdddd, static_cast<quint32>(n)));
        insert.addBindValue(QStringLiteral("Book %1").arg((n * 7919) % (bookCount + 1), 5, 10, QLatin1Char('0')));
        insert.addBindValue(n % 3 == 0 ? QStringLiteral("Full name %1").arg(n) : QString());
        insert.addBindValue(n % 2 == 0 ? 1 : 2);
        insert.addBindValue(packId);
        insert.addBindValue(QString::number(packId));
        if (!insert.exec())
            return false;
    }
    QSqlQuery pack(db);
    pack.prepare(QStringLiteral("insert into packs (iid, name) values (?, 'benchmark')"));
    pack.addBindValue(packId);
    return pack.exec() && db.commit();
}

bool DataGenerator::generate(const QString& program, const QString& uid, int packId, int itemCount, int memCount,
                             int bookCount)
{
    VokDatabase* database = VokDatabase::instance();
    const bool made = makePack(AppPref::instance()->packsPath(), program + "/schema", packId, itemCount)
                      && addMems(database->currentUserFile(), uid, memCount)
                      && addBooks(database->databaseFile("books", QString()), bookCount, packId);
    VokPackCatalog::reset();
    return made;
}
