/*
 * Keeps a small key=value note beside a database file and ties it to the database's content
 * through a number stored as SQLite's application id. write() puts the note on the disk,
 * writeMarks() puts the same mark into the new content, and read() followed by isIn() tells
 * whether the file holds that content. keptAs, how and mark have to be set, by the caller or by a
 * read() that returned true, before the object is written or compared.
 */
#include "vokrenewalnote.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "vokfilecheck.h"

namespace {

const char* const CopiedWord = "copied";
const char* const MovedWord = "moved";

// Writes the whole of data to fd; false on a short or failed write.
bool writeAll(int fd, const QByteArray& data)
{
    qint64 done = 0;
    // One call may take fewer bytes than asked, so the next goes on from done. An interrupted call
    // is repeated; a return of 0 ends the loop as a failure, since it would otherwise never
    // finish.
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// A rename is on the disk once its folder is.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool execute(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
        qWarning() << "VokRenewalNote:" << sql << (error ? error : sqlite3_errstr(rc));
    // sqlite3_exec() allocates the message, so it is released here, after the warning has used it;
    // freeing null does nothing.
    sqlite3_free(error);
    return rc == SQLITE_OK;
}

bool hasPrefs(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "select 1 from sqlite_master where type = 'table' and name = 'prefs'", -1, &statement,
                           nullptr)
        != SQLITE_OK)
        return false;
    const bool found = sqlite3_step(statement) == SQLITE_ROW;
    sqlite3_finalize(statement);
    return found;
}

} // namespace

QString VokRenewalNote::noteFile(const QString& file)
{
    return file + QStringLiteral(".renewing");
}

quint32 VokRenewalNote::newMark()
{
    quint32 mark = 0;
    // The mask keeps the mark in 31 bits, as the application id is a signed 32-bit number. A 0 is
    // drawn again, because read() refuses a note whose mark is 0.
    while (mark == 0)
        mark = QRandomGenerator::system()->generate() & 0x7fffffff;
    return mark;
}

QString VokRenewalNote::keptCopyKey(const QString& keptName)
{
    return keptCopyPrefix() + keptName;
}

bool VokRenewalNote::write(const QString& file) const
{
    const QString note = noteFile(file);
    // The text is written under a second name and renamed over the note, so that a reader finds
    // the old note or the whole new one, never a part.
    const QString temp = note + QStringLiteral(".new");
    const QByteArray text = "kept=" + QFile::encodeName(QFileInfo(keptAs).fileName())
                            + "\nhow=" + (how == How::Moved ? MovedWord : CopiedWord)
                            + "\nmark=" + QByteArray::number(mark) + "\n";
    // The user's alone from the start, like the copy it names.
    const int fd =
        ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    // The bytes have to be on the disk before the rename, or a power cut could leave the note's
    // name on an empty file.
    const bool written = writeAll(fd, text) && ::fdatasync(fd) == 0;
    ::close(fd);
    if (!written || std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(note).constData()) != 0) {
        qWarning() << "VokRenewalNote: cannot write" << note;
        QFile::remove(temp);
        return false;
    }
    syncFolder(QFileInfo(file).absolutePath());
    return true;
}

bool VokRenewalNote::read(const QString& file)
{
    QFile note(noteFile(file));
    if (!note.open(QIODevice::ReadOnly))
        return false;
    QString kept;
    QByteArray howWord;
    // Stays 0 when the line is absent, and becomes 0 when its value is no number; the check below
    // refuses both.
    quint32 readMark = 0;
    // A note is a few short lines; anything longer is not one of ours.
    for (int line = 0; line < 8 && !note.atEnd(); ++line) {
        const QByteArray text = note.readLine(4096).trimmed();
        // A line without '=' gives an empty key and is passed over, as is a key not known here.
        const int equals = text.indexOf('=');
        const QByteArray key = text.left(equals);
        const QByteArray value = text.mid(equals + 1);
        if (key == "kept")
            kept = QFile::decodeName(value);
        else if (key == "how")
            howWord = value;
        else if (key == "mark")
            readMark = value.toUInt();
    }
    // Only a name beside the file: a note never points elsewhere.
    if (kept.isEmpty() || kept.contains(QLatin1Char('/')) || kept == QLatin1String("..") || readMark == 0
        || (howWord != CopiedWord && howWord != MovedWord))
        return false;
    // The members are set only after every check, so a refused note leaves the object as it was.
    keptAs = QFileInfo(file).absoluteDir().filePath(kept);
    how = howWord == MovedWord ? How::Moved : How::Copied;
    mark = readMark;
    return true;
}

void VokRenewalNote::remove(const QString& file, const QString& keptAs)
{
    if (!keptAs.isEmpty()) {
        VokRenewalNote note;
        // Only the file names are compared: read() builds keptAs from the folder of file, and the
        // caller may have written the same path in another way.
        if (!note.read(file) || QFileInfo(note.keptAs).fileName() != QFileInfo(keptAs).fileName())
            return;
    }
    QFile::remove(noteFile(file));
}

// The application id is part of the database header, so it is committed or rolled back together
// with the content the caller writes.
bool VokRenewalNote::writeMarks(sqlite3* db) const
{
    // Our own number, not a value from outside: a pragma takes no binding.
    if (!execute(db, QByteArray("PRAGMA application_id = " + QByteArray::number(mark)).constData()))
        return false;
    if (!hasPrefs(db))
        return true;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "insert or replace into prefs (key, val, sync) values (?, ?, 1)", -1, &statement,
                           nullptr)
        != SQLITE_OK)
        return false;
    // Key and value both use the bare name: a copy called old.db gives the key "kept_copy:old.db"
    // and the value "old.db".
    const QByteArray name = QFileInfo(keptAs).fileName().toUtf8();
    const QByteArray key = keptCopyKey(QFileInfo(keptAs).fileName()).toUtf8();
    sqlite3_bind_text(statement, 1, key.constData(), key.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, name.constData(), name.size(), SQLITE_TRANSIENT);
    const bool ok = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    return ok;
}

bool VokRenewalNote::isIn(const QString& file) const
{
    if (!QFileInfo(file).isFile())
        return false;
    // The file may be the damaged one still: what SQLite reports of it is
    // this reader's.
    const VokFileCheck::Reading reading;
    sqlite3* db = nullptr;
    bool marked = false;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // Waits up to two seconds for another connection's lock instead of reporting the mark as
        // absent at once.
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            marked = quint32(sqlite3_column_int64(statement, 0)) == mark;
        sqlite3_finalize(statement);
    }
    // Also needed after a failed open, which usually still hands out a handle; closing null does
    // nothing.
    sqlite3_close_v2(db);
    return marked;
}
