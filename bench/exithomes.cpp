/*
 * Prepares on disk what a run of the program starts from: a program folder, a pack, the catalogue,
 * a journal of answers and the settings. The database work goes through Handle, a thin wrapper of
 * the sqlite3 C API, so no Qt connection has to be named or removed. makePack() and addKeptPage()
 * build item ids from the same running number, so with the same bookId the kept answers belong to
 * the pack's items. addBookApp() and signInAutomatically() write to one settings file, found
 * through the environment they are given.
 */
#include "exithomes.h"

#include <cstdio>

#include <unistd.h>

#include <sqlite3.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "apppref.h"

namespace ExitHomes {

namespace {

// One raw connection, closed when it goes out of scope.
struct Handle
{
    sqlite3* db = nullptr;
    // SQLite can hand out a handle even when opening fails, so it is closed in either case;
    // closing null does nothing. A copied Handle would close the same connection twice.
    ~Handle() { sqlite3_close_v2(db); }

    // Meant for one call per Handle: a second would overwrite db without closing the first
    // connection.
    bool open(const QString& file) { return sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK; }
    // Takes several statements separated by semicolons, such as a whole schema, and stops at the
    // first that fails. The message shows only the first 120 bytes of the text.
    bool exec(const QByteArray& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) == SQLITE_OK)
            return true;
        fprintf(stderr, "%s: %s\n", sql.left(120).constData(), error ? error : "");
        sqlite3_free(error);
        return false;
    }
    // Runs sql once with its "?" bound to values, in order.
    bool run(const char* sql, const QVariantList& values)
    {
        // Only the first statement of sql is compiled, as the pointer to the rest is not asked
        // for.
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
            return false;
        }
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& value = values.at(i);
            // Int and LongLong are bound as integers, every other type as text, an unsigned int
            // too. SQLite counts parameters from 1, hence i + 1.
            if (value.type() == QVariant::Int || value.type() == QVariant::LongLong) {
                sqlite3_bind_int64(statement, i + 1, value.toLongLong());
            } else {
                const QByteArray text = value.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes; text is gone at the end of this
                // pass, before the statement runs.
                sqlite3_bind_text(statement, i + 1, text.constData(), text.size(), SQLITE_TRANSIENT);
            }
        }
        // One step completes a plain INSERT or UPDATE. Success says nothing about how many rows
        // were changed.
        const int rc = sqlite3_step(statement);
        sqlite3_finalize(statement);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW)
            return true;
        fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        return false;
    }
};

// An unreadable file gives the same empty result as an empty one; makePack() takes both as a
// failure.
QByteArray readFile(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// QFile::copy() neither overwrites nor changes the permissions it copies: the old file is removed
// first, and a read-only template becomes writable for its owner.
bool copyInto(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to) && QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The settings store a home's program reads (BenchHome's layout).
QString settingsFile(const QProcessEnvironment& environment)
{
    // The environment has to set XDG_CONFIG_HOME; without it the path would start at the root
    // folder.
    return environment.value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/Quillon/vok.ini");
}

} // namespace

// Expects a folder not filled before: linking and copying both fail on a file that exists, and the
// result is false.
bool makeProgramFolder(const QString& binDir, const QString& folder)
{
    const QDir bin(binDir);
    if (!QDir().mkpath(folder))
        return false;
    const QString program = folder + QStringLiteral("/vok");
    // A hard link is a full name of the program inside folder, where a symbolic link would lead
    // back to binDir. Hard links cannot cross file systems, so a copy is the second choice.
    if (::link(QFile::encodeName(bin.filePath(QStringLiteral("vok"))).constData(),
               QFile::encodeName(program).constData())
            != 0
        && !QFile::copy(bin.filePath(QStringLiteral("vok")), program))
        return false;
    // Copies, not links, so that setEditionValue() can change the settings files without touching
    // those in binDir.
    for (const QString& name : bin.entryList({"*.txt", "*.rdb"}, QDir::Files)) {
        if (!QFile::copy(bin.filePath(name), folder + "/" + name))
            return false;
    }
    QDirIterator copied(binDir, {"*.rdb", "*.md5"}, QDir::Files, QDirIterator::Subdirectories);
    while (copied.hasNext()) {
        const QString file = copied.next();
        const QString relative = bin.relativeFilePath(file);
        // Files without a "/" lie directly in binDir, where the loop above has dealt with the .rdb
        // files; copying those again would fail. "packs/a.rdb" passes and keeps its subfolder.
        if (!relative.contains(QLatin1Char('/')) || relative.startsWith(QLatin1String("standin/")))
            continue;
        QDir().mkpath(QFileInfo(folder + "/" + relative).absolutePath());
        if (!QFile::copy(file, folder + "/" + relative))
            return false;
    }
    // Symbolic links, with the result not checked: a link that cannot be made does not fail the
    // folder.
    for (const QString& name : bin.entryList({"*.so"}, QDir::Files) + QStringList{"skin", "lang", "font", "schema"})
        QFile::link(bin.filePath(name), folder + "/" + name);
    return true;
}

bool setEditionValue(const QString& folder, const QString& key, const QString& value)
{
    const QStringList files = QDir(folder).entryList({"settings*.txt"}, QDir::Files);
    for (const QString& name : files) {
        QSettings edition(folder + "/" + name, QSettings::IniFormat);
        edition.setValue(key, value);
        // Writes the file now, so that status() also covers errors of writing. Files done before a
        // failing one keep the new value.
        edition.sync();
        if (edition.status() != QSettings::NoError)
            return false;
    }
    // With no settings file the value went nowhere, which counts as a failure.
    return !files.isEmpty();
}

QString packsDirOf(const QString& dataDir)
{
    return dataDir + QStringLiteral("/packs");
}

// Replaces the file and fills it with one recursive INSERT. Item 10 gets _id "5f" and ref_id "5d",
// each followed by 22 hex digits ending in "a", and the question "word 10". The recursion yields 1
// before it tests the limit, so even items = 0 makes one row.
bool makePack(const QString& binDir, const QString& file, const QString& bookId, int items)
{
    QFile::remove(file);
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QByteArray schema = readFile(binDir + QStringLiteral("/schema/pack.sql"));
    Handle pack;
    // Made once and thrown away after the run: nothing of it needs the disk
    // before the end.
    if (schema.isEmpty() || !pack.open(file) || !pack.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF")
        || !pack.exec(schema) || !pack.exec("BEGIN"))
        return false;
    // Ids of 24 hex digits as the server gives them; the ref ids are those of
    // BenchHome's learned items, so the user's mems belong to this book.
    const bool filled =
        pack.run(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO krecords (id, _id, ref_id, kbiid, bkid, question, answer, notes, decoration, ts, ord) "
            "SELECT i, printf('5f%022x', i), printf('5d%022x', i), 1, ?, 'word ' || i, 'the answer of word ' || i, "
            "'notes of word ' || i, 0, 1600000000 + i, i FROM n",
            {items, bookId})
        && pack.run("INSERT INTO books (id, _id, name, directions) VALUES (1, ?, 'Bench book', '')", {bookId});
    // The journal mode is set back after the COMMIT because SQLite does not change it inside a
    // transaction.
    return filled && pack.exec("COMMIT") && pack.exec("PRAGMA journal_mode=DELETE");
}

// Without IF EXISTS, so a pack that lacks the index already gives false.
bool dropAnIndex(const QString& packFile)
{
    Handle pack;
    return pack.open(packFile) && pack.exec("DROP INDEX krecords_link_id");
}

bool addBookApp(const QProcessEnvironment& environment, const QString& binDir, const QString& dataDir,
                const QString& bookId, int packId)
{
    // The names the program gives the files of the default server.
    const QString books = dataDir + QStringLiteral("/vok_books_kalvo-pelmo.rdb");
    const QString core = dataDir + QStringLiteral("/vok_core_kalvo-pelmo.rdb");
    if (!copyInto(binDir + QStringLiteral("/books.rdb"), books)
        || !copyInto(binDir + QStringLiteral("/core.rdb"), core))
        return false;
    {
        // The block ends the life of settings, whose destructor writes the value to the file.
        QSettings settings(settingsFile(environment), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Settings/data_version"), 1);
    }
    QString root;
    {
        Handle catalogue;
        sqlite3_stmt* statement = nullptr;
        if (!catalogue.open(core)
            || sqlite3_prepare_v2(catalogue.db, "SELECT bookapp_id FROM kalvo", -1, &statement, nullptr) != SQLITE_OK)
            return false;
        // The text belongs to the statement, so it is copied into root before sqlite3_finalize()
        // frees it. No row leaves root empty, and the function then returns false.
        if (sqlite3_step(statement) == SQLITE_ROW)
            root = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    // The new set goes in front of the root's children: "a,b" becomes "benchset,a,b". The book's
    // id is one above the highest, or 1 in an empty table.
    Handle catalogue;
    // Its item count not stored: the book apps count it in the pack.
    return !root.isEmpty() && catalogue.open(books)
           && catalogue.run("INSERT INTO books (id, _id, name, full_name, kbiid, kbiids, pkiid, pkiids, type, visible, "
                            "item_count, count, ts) SELECT ifnull(max(id), 0) + 1, ?, 'Bench book', 'Bench book', 1, "
                            "'1', ?, '', 0, 1, 0, 0, 1600000000 FROM books",
                            {bookId, packId})
           && catalogue.run("INSERT INTO bookapps (_id, name, type, session_items, shortcut, children, bkid, books) "
                            "VALUES ('benchset', 'Bench book', 0, 20, 0, '', ?, ?)",
                            {bookId, bookId})
           && catalogue.run("UPDATE bookapps SET children = 'benchset,' || children WHERE _id = ?", {root});
}

// The INSERT names no columns, so its SELECT must keep the order of the table. item counts from 0
// but the ids from 1: item 0 belongs to the id ending in 1. Page and item form the primary key, so
// a second call on the same file fails. The checkpoint at the end moves rows from a write-ahead
// log into the file itself.
bool addKeptPage(const QString& userFile, const QString& uid, const QString& bookId, int items)
{
    Handle user;
    // The journal as the mems writer makes it in a user's file.
    return user.open(userFile)
           && user.exec("CREATE TABLE IF NOT EXISTS learn_journal (page text not null, item integer not null, uid "
                        "text not null, kid text, ref_id text, kbiid integer, bkid text, answer text, mem_id integer, "
                        "mem_krid text, due integer, failed integer, stage integer, seconds integer, old_level "
                        "integer, new_level integer, entry_kbiid integer, answered_at integer, primary key (page, "
                        "item))")
           && user.run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO learn_journal SELECT 'bench-page', i - 1, ?, printf('5f%022x', i), "
                       "printf('5d%022x', i), 1, ?, 'the answer of word ' || i, 0, '', 0, 0, 0, 4, 1 + i % 14, "
                       "2 + i % 13, 1, 1700000000 + i FROM n",
                       {items, uid, bookId})
           && user.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

int keptAnswers(const QString& userFile)
{
    sqlite3* db = nullptr;
    // Stays -1 unless the count is really read, which keeps an empty journal (0) apart from a
    // missing table or a locked file.
    int count = -1;
    // Read-only, so that a missing file is an error; sqlite3_open() would create it.
    if (sqlite3_open_v2(QFile::encodeName(userFile).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // Waits up to about 100 ms for a writer's lock before giving up.
        sqlite3_busy_timeout(db, 100);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM learn_journal", -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return count;
}

bool signInAutomatically(const QProcessEnvironment& environment, const QString& uid, const QString& email,
                         const QString& password, const QString& server)
{
    QSettings settings(settingsFile(environment), QSettings::IniFormat);
    // The uid is part of two keys: "u1" gives "Settings/u1/email" and "Settings/password_u1".
    settings.setValue(QStringLiteral("Settings/current_user_id"), uid);
    settings.setValue(QStringLiteral("Settings/") + uid + QStringLiteral("/email"), email);
    settings.setValue(QStringLiteral("Settings/auto_login"), true);
    // Where no secret service runs, the password is kept scrambled in the
    // settings, as the program keeps it there.
    settings.setValue(QStringLiteral("Settings/password_") + uid, AppPref::scramble(password));
    settings.setValue(QStringLiteral("Settings/server_domain"), server);
    // Brings the values to disk before status() is asked, so a failed write is reported here.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace ExitHomes
