#pragma once

#include <memory>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include "fixturedata.h"
#include "standinfixture.h"
#include "voksessioncontroller.h"

// Small pieces the sync tests share: zips made on the spot, form bodies
// read back as the server reads them, and the demo user's login.
namespace VokTest {

using ZipEntries = QList<QPair<QString, QByteArray>>;

inline bool writeZip(const QString& path, const ZipEntries& entries, const QString& comment = QString())
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    if (!comment.isEmpty())
        zip.setComment(comment);
    for (const auto& entry : entries) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first))
            || file.write(entry.second) != entry.second.size())
            return false;
        file.close();
    }
    zip.close();
    return zip.getZipError() == UNZ_OK;
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes of a zip of these entries; a comment makes the same entries
// another zip.
inline QByteArray zipOf(const ZipEntries& entries, const QString& comment = QString())
{
    QTemporaryDir dir;
    const QString path = dir.filePath("z.zip");
    return writeZip(path, entries, comment) ? readFile(path) : QByteArray();
}

// The entries of the zip file, in order; empty when it cannot be read.
inline ZipEntries zipEntries(const QString& path)
{
    ZipEntries entries;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return entries;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly))
            return ZipEntries();
        entries.append({zip.getCurrentFileName(), file.readAll()});
        file.close();
    }
    return entries;
}

inline QByteArray md5Of(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

// The bytes of a small pack database whose one krecord asks question: the
// columns every pack has, no more.
inline QByteArray packDatabase(const QString& question)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pack.rdb");
    const QString name = QStringLiteral("pack_maker");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        if (!db.open())
            return QByteArray();
        QSqlQuery query(db);
        query.exec("create table krecords (id integer, _id text, ref_id text, bkid text, question text)");
        query.prepare("insert into krecords (id, _id, ref_id, bkid, question) values (1, 'k1', 'k1', 'b1', ?)");
        query.addBindValue(question);
        query.exec();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return readFile(path);
}

// The bytes of a books list: the program's own list (its books, authors,
// packs and book apps), or the list given, with one more book of this id
// and name.
inline QByteArray bookListDatabase(const QString& bookId, const QString& name, const QByteArray& list = QByteArray())
{
    QTemporaryDir dir;
    const QString path = dir.filePath("books.rdb");
    if (list.isEmpty() ? !QFile::copy(binDir() + "/books.rdb", path) : !writeFile(path, list))
        return QByteArray();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QString connection = QStringLiteral("book_list_maker");
    bool inserted = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare("insert into books (id, _id, name, kbiid, pkiid, kbiids, pkiids, type, visible) "
                          "values ((select ifnull(max(id), 0) + 1 from books), ?, ?, 1, 1, '1', '1', 0, 1)");
            query.addBindValue(bookId);
            query.addBindValue(name);
            inserted = query.exec();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return inserted ? readFile(path) : QByteArray();
}

// The bytes of a books list with every table of the program's own and no
// book in it.
inline QByteArray emptyBookListDatabase()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("books.rdb");
    if (!QFile::copy(binDir() + "/books.rdb", path))
        return QByteArray();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QString connection = QStringLiteral("book_list_emptier");
    bool emptied = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
        db.setDatabaseName(path);
        emptied = db.open() && QSqlQuery(db).exec("delete from books");
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return emptied ? readFile(path) : QByteArray();
}

// A question long enough that its pack's zip takes many pieces.
inline QString longQuestion()
{
    QStringList words;
    for (int i = 0; i < 4000; ++i)
        words << QString::number(i * 7919);
    return words.join(' ');
}

// Writes pack_<id>.zip (a pack database asking question) and its .md5 into
// the stand-in's packs folder; md5: of the zip unless given. Returns the zip.
inline QByteArray servePack(const QString& packsFolder, int packId, const QString& question,
                            const QByteArray& md5 = QByteArray())
{
    QDir().mkpath(packsFolder);
    const QByteArray zip = zipOf({{QStringLiteral("pack_%1.rdb").arg(packId), packDatabase(question)}});
    QFile zipFile(packsFolder + QStringLiteral("/pack_%1.zip").arg(packId));
    zipFile.open(QIODevice::WriteOnly);
    zipFile.write(zip);
    QFile md5File(packsFolder + QStringLiteral("/pack_%1.md5").arg(packId));
    md5File.open(QIODevice::WriteOnly);
    md5File.write(md5.isNull() ? md5Of(zip) : md5);
    return zip;
}

// The fields of a form body, decoded as the server decodes them.
inline QUrlQuery formOf(const QByteArray& body)
{
    QByteArray text = body;
    text.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(text));
}

// Signs the stand-in server's demo user in through the account controller;
// true once the login succeeded.
inline bool signInDemo()
{
    QSignalSpy succeeded(VokSessionController::instance(), &VokSessionController::loginSucceed);
    if (!VokSessionController::instance()->login("demo@example.com", "demo1234", QString(), false))
        return false;
    return QTest::qWaitFor([&] { return succeeded.count() == 1; }, 10000);
}

// Mems of user kept by the server alone, each with a memo that packs
// badly, so that the reply stays larger on the wire than the buffers of
// both ends of a connection can hold, and needs room to be stored.
inline bool putServerMems(StandinServer& server, const QString& uid, int count)
{
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    StandinStore& store = server.store();
    const std::string user = uid.toStdString();
    quint32 seed = 7;
    return store.transaction([&] {
        for (int i = 0; i < count; ++i) {
            QByteArray memo;
            for (int c = 0; c < 1000; ++c) {
                seed = seed * 1103515245u + 12345u;
                memo += Letters[(seed >> 16) % 62];
            }
            const QString krid = QStringLiteral("5e0be10064656d6f03%1").arg(i, 6, 10, QChar('0'));
            const QString json = QStringLiteral(R"({"_id":"5f0be10064656d6f03%1","uid":"%2","kbiid":"1",)"
                                                R"("krid":"%3","level":"3","ts":"1700000000","df":"0",)"
                                                R"("nrt":"1700086400","failed":"0","memo":"%4"})")
                                     .arg(i, 6, 10, QChar('0'))
                                     .arg(uid, krid, QString::fromLatin1(memo));
            if (!store.putRow(user, "mem", {krid.toStdString(), json.toStdString(), 1700000000}))
                return false;
        }
        return true;
    });
}

// count mems of user kept by the server alone, each as a learner's row is:
// its ids, books, a level of 1 to 15, times, difficulty and failures, no
// memo (some 180 bytes of a reply a row). krid i is learnedKrid(i). All
// written in one transaction, changed at the server time changed.
inline QString learnedKrid(int i)
{
    return QStringLiteral("5e0be100646c726e%1").arg(i, 8, 16, QChar('0'));
}
inline bool putLearnedServerMems(StandinServer& server, const QString& uid, int count, long long changed = 1700000000)
{
    StandinStore& store = server.store();
    const std::string user = uid.toStdString();
    const QString book = QStringLiteral("5e0be10064656d6f03000001");
    return store.transaction([&] {
        for (int i = 0; i < count; ++i) {
            const int level = 1 + i % 15;
            const qint64 ts = 1690000000 + i;
            const qint64 nrt = level == 15 ? 2147483647 : ts + 3600 * level;
            const QString krid = learnedKrid(i);
            const QString json = QStringLiteral(R"({"_id":"5f0be100646d656d%1","uid":"%2","kbiid":"1","krid":"%3",)"
                                                R"("level":"%4","ts":"%5","df":"%6","bkid":"%7","krid1":"%3",)"
                                                R"("bkid1":"%7","nrt":"%8","failed":"%9","memo":""})")
                                     .arg(i, 8, 16, QChar('0'))
                                     .arg(uid, krid)
                                     .arg(level)
                                     .arg(ts)
                                     .arg(i % 5)
                                     .arg(book)
                                     .arg(nrt)
                                     .arg(i % 7);
            if (!store.putRow(user, "mem", {krid.toStdString(), json.toStdString(), changed}))
                return false;
        }
        return true;
    });
}

// A fresh data folder, the stand-in server in-process and its demo user
// signed in; true when all of it is up. The test's cleanup resets both.
inline bool startDemoSession(std::unique_ptr<DataFixture>& fixture, std::unique_ptr<StandinFixture>& standin)
{
    fixture.reset();
    fixture.reset(new DataFixture(AppPref::visitorUserId()));
    answerSettingsFromTables();
    standin.reset(new StandinFixture);
    return standin->started() && signInDemo();
}

} // namespace VokTest
