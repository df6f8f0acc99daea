/*
 * Generates the data the benchmarks run on: a pack file with two books, a user's mems for every
 * second item of the first, and a catalogue of books. setUpProgram() copies the templates and
 * opens the user's database, and generate() then fills the files. addUnorderedBook() needs a
 * finished pack, since it derives its own from a copy. Ids are computed from a kind and a number,
 * so rows in different files refer to each other without any lookup. Large tables go through
 * SqliteFloor, the schema and the catalogue through Qt's SQL classes.
 */
#include "datagenerator.h"

#include <algorithm>
#include <cstdio>

#include <QDebug>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "apppref.h"
#include "sqlitefloor.h"
#include "sqlscript.h"
#include "vokdatabase.h"
#include "vokpackcatalog.h"
#include "vokutils.h"

namespace {
// A scoped connection of its own on a file.
class Connection
{
public:
    // The name comes from the file, so two of these must not be alive on one file at once: the
    // second would replace the first. A failed open shows up only in the first statement or
    // transaction.
    explicit Connection(const QString& file) : m_name("generator:" + file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.open();
    }
    ~Connection()
    {
        // The false keeps the lookup from reopening the file. Users declare their QSqlDatabase and
        // queries after the Connection, so those are destroyed first and the name can be removed.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

QString objectId(quint32 kind, quint32 n)
{
    // Gives 24 hex digits: a fixed 4, the kind in 8, the number in 12. objectId(0xbbbb, 26) is
    // 5c000000bbbb00000000001a. The fixed width makes text order equal number order within a kind.
    return QStringLiteral("5c00%1%2").arg(kind, 8, 16, QLatin1Char('0')).arg(n, 12, 16, QLatin1Char('0'));
}
} // namespace

void DataGenerator::useHome(const QString& home)
{
    // This changes the process's own environment, so it has to run before anything looks these
    // folders up.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QFile::encodeName(home));
}

void DataGenerator::keepWhenAsked(QTemporaryDir& home)
{
    // The variable counts as soon as it is set, even to an empty value.
    if (!qEnvironmentVariableIsSet("VOKBENCH_KEEP"))
        return;
    home.setAutoRemove(false);
    std::printf("the generated files stay in %s\n", qPrintable(home.path()));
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
        // The copy stands before the || so that it is tried for each file; the other way round,
        // the first success would skip the rest.
        copied = QFile::copy(file, target) || copied;
    }
    if (!copied)
        return QStringLiteral("no templates beside the benchmark");
    // Set before AppPref and VokDatabase are asked for, so that whatever they take from the
    // application folder comes from the copy.
    Vok::setApplicationDirOverride(program);
    AppPref* pref = AppPref::instance();
    QDir().mkpath(program + "/clients.dist/" + pref->appKey());
    pref->setValue("data_version", pref->dataVersion());
    VokDatabase* database = VokDatabase::instance();
    pref->setCurrentUserId(uid);
    // An empty string means success. The check comes after the user id is set, because it is the
    // user's file that must be open.
    return database->connection().isOpen() ? QString() : QStringLiteral("the user database did not open");
}

QString DataGenerator::refId(int n)
{
    return objectId(0xaaaa, static_cast<quint32>(n));
}

QString DataGenerator::itemId(int n)
{
    return objectId(0xbbbb, static_cast<quint32>(n));
}

int DataGenerator::otherItemCount(int itemCount)
{
    // At least 100, else one percent: 10000 items give 100, a million give 10000. makePack() and
    // addBooks() both use it, so the catalogue's count matches the rows written.
    return std::max(100, itemCount / 100);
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
    // A file left from an earlier run would already hold the schema and these row ids.
    QFile::remove(file);
    {
        // The block closes Qt's connection before SqliteFloor opens the same file.
        Connection connection(file);
        QSqlDatabase db = connection.db();
        if (!runScript(db, schemaDir + "/pack.sql"))
            return false;
    }
    // Written through the C interface: a book of a million items is made in
    // seconds.
    SqliteFloor pack(file);
    const QString insert = QStringLiteral("insert into krecords (id, _id, ref_id, link_id, link_bkid, kbiid, bkid, "
                                          "qtype, question, answer, notes, notes1, decoration, ts, ord) "
                                          "values (?, ?, ?, '', '', 1, ?, 0, ?, ?, ?, ?, 0, ?, ?)");
    // One transaction for all rows; otherwise SQLite would commit each insert separately, which is
    // far slower. A return before COMMIT leaves none of the rows in the file.
    if (!pack.exec("BEGIN"))
        return false;
    // n numbers the row and its texts across the whole pack, while ord starts again in each book:
    // with 10000 items, the second book begins with row 10001, word10001, at ord 1.
    auto add = [&](int n, const QString& book, const QString& id, const QString& ref, int ord) {
        return pack.run(insert, {n, id, ref, book, QStringLiteral("word%1").arg(n),
                                 QStringLiteral("n. meaning number %1; another sense").arg(n),
                                 QStringLiteral("An example sentence for word %1.").arg(n),
                                 QStringLiteral("/w%1/").arg(n), 1577836800 + n, ord})
               == 0;
    };
    for (int n = 1; n <= itemCount; ++n) {
        if (!add(n, bookId(), itemId(n), refId(n), n))
            return false;
    }
    // The second book: items of their own, none of them learned.
    for (int n = 1; n <= otherItemCount(itemCount); ++n) {
        // These kinds differ from those of itemId() and refId(), so no mem from addMems() can
        // match an item here.
        if (!add(itemCount + n, otherBookId(), objectId(0xbbbc, static_cast<quint32>(n)),
                 objectId(0xaaab, static_cast<quint32>(n)), n))
            return false;
    }
    return pack.run(QStringLiteral("insert into books (id, _id, name) values (1, ?, 'benchmark'), (2, ?, 'other')"),
                    {bookId(), otherBookId()})
               == 0
           && pack.exec("COMMIT");
}

bool DataGenerator::addMems(const QString& userFile, const QString& uid, int memCount)
{
    SqliteFloor user(userFile);
    const QString insert = QStringLiteral("insert into mems (id, _id, ts, uid, krid, kbiid, level, df, memo, krid1, "
                                          "bkid, bkid1, nrt) values (?, ?, ?, ?, ?, 1, ?, ?, '', ?, ?, ?, ?)");
    if (!user.exec("BEGIN"))
        return false;
    // Mem n belongs to item 2n, so memCount must not exceed half the item count. Mem 37 is for
    // item 74, with level 5, df 2 and nrt 1600133200; nrt repeats after 100 mems.
    for (int n = 1; n <= memCount; ++n) {
        // What the program writes: the item shared by every book (krid) and
        // the item and book it was learned in (krid1, bkid1).
        if (user.run(insert, {n, objectId(0xcccc, static_cast<quint32>(n)), 1600000000 + n, uid, refId(2 * n), n % 16,
                              n % 5, itemId(2 * n), bookId(), bookId(), 1600000000 + 3600 * (n % 100)})
            != 0)
            return false;
    }
    // ANALYZE runs once the rows are in, so the query planner's statistics describe the full
    // table.
    return user.exec("COMMIT") && user.exec("ANALYZE");
}

bool DataGenerator::addBooks(const QString& booksFile, int bookCount, int packId, int itemCount)
{
    Connection connection(booksFile);
    QSqlDatabase db = connection.db();
    if (!db.transaction())
        return false;
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("insert into books (id, _id, name, full_name, author_id, item_count, ts, kbiid, "
                                  "count, type, pkiid, kbiids, pkiids, visible, del) "
                                  "values (?, ?, ?, ?, '', ?, 1577836800, ?, 0, 1, ?, '', ?, 1, 0)"));
    // -1 is the pack's second book, 0 its main book, and the numbers from 1 on are catalogue
    // entries without items in the pack, though they name the same pack.
    for (int n = -1; n <= bookCount; ++n) {
        insert.addBindValue(1000 + n);
        insert.addBindValue(n == 0 ? bookId() : n < 0 ? otherBookId() : objectId(0xdddd, static_cast<quint32>(n)));
        // The multiplication scatters the names, so name order differs from insertion order: with
        // 1000 books, n = 1 gives Book 00912 and n = 2 Book 00823.
        insert.addBindValue(QStringLiteral("Book %1").arg((n * 7919) % (bookCount + 1), 5, 10, QLatin1Char('0')));
        insert.addBindValue(n % 3 == 0 ? QStringLiteral("Full name %1").arg(n) : QString());
        // The catalogue stores each book's item count.
        insert.addBindValue(n == 0 ? itemCount : n < 0 ? otherItemCount(itemCount) : 120);
        insert.addBindValue(n <= 0 || n % 2 == 0 ? 1 : 2);
        insert.addBindValue(packId);
        insert.addBindValue(QString::number(packId));
        // Values are bound by position, so the calls above must keep the order of the
        // placeholders; after exec() the next round starts at the first again.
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
    // The mems go into the current user's file, so setUpProgram() must have run with the same uid.
    // The first step that fails stops the rest.
    const bool made = makePack(AppPref::instance()->packsPath(), program + "/schema", packId, itemCount)
                      && addMems(database->currentUserFile(), uid, memCount)
                      && addBooks(database->databaseFile("books", QString()), bookCount, packId, itemCount);
    // Done after a failure too, since some of the files may already have changed.
    VokPackCatalog::reset();
    return made;
}

bool DataGenerator::addUnorderedBook(int fromPackId, int packId, int itemCount)
{
    const QString packs = AppPref::instance()->packsPath();
    const QString file = packs + QStringLiteral("/pack_%1.rdb").arg(packId);
    QFile::remove(file);
    if (!QFile::copy(packs + QStringLiteral("/pack_%1.rdb").arg(fromPackId), file))
        return false;
    {
        // SQLite refuses to drop a column that an index uses, so the indexes go first. Other
        // books' rows are deleted before the updates, which then rename all that is left. There is
        // no BEGIN because VACUUM cannot run inside a transaction. The items keep their ids, so
        // the user's mems still match them.
        SqliteFloor pack(file);
        // The indexes of book order go with the column.
        if (!pack.exec("DROP INDEX krecords_bkid_ord") || !pack.exec("DROP INDEX krecords_bkid_decoration_ord")
            || pack.run("DELETE FROM krecords WHERE bkid != ?", {bookId()}) < 0
            || pack.run("UPDATE krecords SET bkid = ?", {unorderedBookId()}) < 0
            || pack.run("DELETE FROM books WHERE _id != ?", {bookId()}) < 0
            || pack.run("UPDATE books SET _id = ?", {unorderedBookId()}) < 0
            || !pack.exec("ALTER TABLE krecords DROP COLUMN ord") || !pack.exec("VACUUM"))
            return false;
    }
    Connection connection(VokDatabase::instance()->databaseFile("books", QString()));
    QSqlDatabase db = connection.db();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("insert into books (id, _id, name, full_name, author_id, item_count, ts, kbiid, "
                                  "count, type, pkiid, kbiids, pkiids, visible, del) "
                                  "values (999, ?, 'Book without order', '', '', ?, 1577836800, 1, 0, 1, ?, '', ?, 1, "
                                  "0)"));
    insert.addBindValue(unorderedBookId());
    // Stored as given, not counted, so the caller must pass the size of the source pack's main
    // book.
    insert.addBindValue(itemCount);
    insert.addBindValue(packId);
    insert.addBindValue(QString::number(packId));
    QSqlQuery pack(db);
    pack.prepare(QStringLiteral("insert into packs (iid, name) values (?, 'without order')"));
    pack.addBindValue(packId);
    const bool added = insert.exec() && pack.exec();
    VokPackCatalog::reset();
    return added;
}
