/*
 * Builds the folder tree that the program downloads its content from: vocabulary packs, voices,
 * pictures, a books database, book apps, base data and the md5 files that go with the zips. The
 * constructor fills m_packs with the content, and write() sets m_out and then runs the make steps,
 * stopping at the first failure. The archives go through zip(), which also stores each md5 in
 * m_md5s, and makeMd5List() later picks from that map, so it must follow the steps that fill it.
 * makeBooksZip() likewise needs the finished pack zips, because it stores their sizes. Ids come
 * from DemoIds and fixed numbers, so rows, file names and JSON written by separate methods refer
 * to the same items.
 */
#include "standincontent.h"

#include <cstdio>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtEndian>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include "databasefilewriter.h"
#include "democontent.h"
#include "demoids.h"
#include "shapepictures.h"
#include "sqlscript.h"
#include "vokvoicefilename.h"

namespace {

// Kept in UTC so that the date and time fields taken from it do not depend on the time zone of the
// machine that builds. It dates the zip entries and supplies the day in the picture paths.
const QDateTime FixedTime = QDateTime::fromSecsSinceEpoch(DemoIds::createdAt, Qt::UTC);

// Gives the digest as 32 lower-case hex characters, the form in which it is both written to the
// .md5 files and kept in m_md5s.
QByteArray md5Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// Returns false when the file cannot be opened, and then leaves bytes as it was. An empty file is
// a success with empty bytes.
bool readAll(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return true;
}

// Writes to "<path>.part" and renames it at the end, so a file under the final name is replaced in
// one step and is not seen half written. Missing parent folders are created first; if that does
// not work, the open below fails and reports it.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString part = path + ".part";
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    // Closing flushes what QFile still buffers; a rename before this could publish a file that
    // lacks its end.
    file.close();
    return std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) == 0;
}

// A short mono 16-bit WAV of a tone, a different pitch per word, standing
// in for its recording.
QByteArray toneWav(int pitch)
{
    // The pitch must be from 1 to 4000: the period below is 8000 / pitch in whole samples, and it
    // needs at least 2 of them for a high and a low half. A quarter of a second at this rate is
    // 2000 samples, or 4000 bytes of sound.
    const int rate = 8000;
    const int samples = rate / 4;
    QByteArray wav;
    // WAV numbers are little-endian, so both helpers convert explicitly instead of copying the
    // host's byte order.
    const auto put32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    const auto put16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav += "RIFF";
    // The RIFF size leaves out its own 8 leading bytes: 4 for "WAVE", 24 for the format chunk and
    // 8 for the data chunk's header make 36, plus the sound. With 2000 samples that is 4036, and
    // the whole file has 4044 bytes.
    put32(36 + samples * 2);
    wav += "WAVEfmt ";
    // The format chunk holds 16 bytes: plain PCM (1), one channel (1), the sample rate, the bytes
    // per second (8000 * 2 = 16000), the bytes per sample (2) and the bits per sample (16). A
    // change to the sample width or channel count has to be carried through all of these and the
    // sizes.
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    wav += "data";
    put32(samples * 2);
    // The wave is square and its period is cut to whole samples: a pitch of 700 gives 8000 / 700 =
    // 11, of which the first 5 samples are high and the other 6 low.
    const int period = rate / pitch;
    for (int i = 0; i < samples; ++i)
        put16(static_cast<quint16>((i % period) < period / 2 ? 6000 : -6000));
    return wav;
}

// The voice name of a plain word or phrase: lower case, blanks as "_".
QString voiceName(const QString& text)
{
    // "guten tag" becomes "guten_tag". Only the space character is replaced; other characters keep
    // their place.
    return text.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}

// The date part of a picture's path: the day the krecord's id was made.
QString pictureDate()
{
    // Both the picture's name inside the pack and its path in the image folder use this value, so
    // the two agree on the day.
    return FixedTime.toString(QStringLiteral("yyMMdd"));
}

// The number of a pack's n-th item (from 0) in its ids: a thousand per pack.
int itemNumber(int packIid, int n)
{
    // Pack 2 starts at 2001 and pack 3 at 3001. A pack may hold up to 1000 items (the last of pack
    // 2 would be 3000); one more would take the first number of the next pack. makePack() and
    // addPictures() both count through here, which ties a picture's file name to its krecord.
    return packIid * 1000 + n + 1;
}

// "1", "1,2", ...: the picture numbers a picture item lists in notes1.
QString pictureNumbers(int count)
{
    // A count of 3 gives "1,2,3" and a count of 0 gives an empty string. The numbers are the ones
    // addPictures() puts at the end of the file names.
    QStringList numbers;
    for (int n = 1; n <= count; ++n)
        numbers << QString::number(n);
    return numbers.join(QLatin1Char(','));
}

// Wraps an id as {"$id": "..."}. Rows read from a database by tableRows() and rows put together by
// hand both use it, so ids look the same throughout the JSON.
QJsonValue idValue(const QString& id)
{
    return QJsonObject{{QStringLiteral("$id"), id}};
}

// Inserts one row, taking the column names from the map's keys. A QVariantMap is sorted by key,
// and keys() and the loop over the values follow that same order, so names and values pair up: {b:
// 1, a: 2} becomes "(a,b) values (?,?)" with 2 bound first and then 1. Table and column names go
// into the SQL text as they are and must be literals from the code; only the values are bound. On
// failure error is overwritten with the table and the database's message.
bool insert(QSqlDatabase& db, const QString& table, const QVariantMap& row, QString& error)
{
    QStringList marks;
    for (int i = 0; i < row.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery query(db);
    query.prepare(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, row.keys().join(','), marks.join(',')));
    for (const QVariant& value : row)
        query.addBindValue(value);
    if (!query.exec()) {
        error = QStringLiteral("insert into %1: %2").arg(table, query.lastError().text());
        return false;
    }
    return true;
}

} // namespace

StandinContent::StandinContent(const Inputs& inputs, const Distribution& distribution)
    : m_inputs(inputs)
    , m_distribution(distribution)
{
    // Packs made here start at iid 2, since write() copies pack 1 from the inputs. In each pack
    // iid and kbiid are the same number, and dependsOn relies on that: it is stored as a pack
    // number in makeBooksZip() and as a kbase number in kbaseRow(). addGermanApp() and makeApps()
    // name books 2 and 3 by number, so renumbering these packs means changing them too.
    Pack words;
    words.iid = 2;
    words.kbiid = 2;
    words.name = QStringLiteral("German Basics");
    words.description = QStringLiteral("First German words, spoken.");
    words.items = {{"apfel", "apple"}, {"haus", "house; home"}, {"hund", "dog"},
                   {"katze", "cat"},   {"buch", "book"},        {"wasser", "water"}};
    words.kbaseName = QStringLiteral("German");
    words.kbaseNames = {{QStringLiteral("zh"), QStringLiteral("德语")},
                        {QStringLiteral("ja"), QStringLiteral("ドイツ語")}};
    words.langCode = QStringLiteral("de");
    Pack phrases;
    phrases.iid = 3;
    phrases.kbiid = 3;
    phrases.name = QStringLiteral("German Phrases");
    phrases.description = QStringLiteral("Everyday German phrases; their voices build on German Basics.");
    phrases.items = {{"guten tag", "good day"},
                     {"danke", "thank you"},
                     {"bitte", "please; you're welcome"},
                     {"bis bald", "see you soon"}};
    phrases.dependsOn = 2;
    phrases.kbaseName = QStringLiteral("German phrases");
    phrases.kbaseNames = {{QStringLiteral("zh"), QStringLiteral("德语短语")},
                          {QStringLiteral("ja"), QStringLiteral("ドイツ語フレーズ")}};
    phrases.langCode = QStringLiteral("de");
    Pack shapes;
    shapes.iid = 4;
    shapes.kbiid = 4;
    shapes.name = QStringLiteral("Picture Shapes");
    shapes.description = QStringLiteral("Shapes to name from their pictures, one to three pictures each.");
    shapes.pictures = true;
    // English words, which auto-play and the album read aloud through the
    // speech server (nobody recorded them).
    shapes.kbaseName = QStringLiteral("Pictures");
    shapes.kbaseNames = {{QStringLiteral("zh"), QStringLiteral("看图识词")},
                         {QStringLiteral("ja"), QStringLiteral("絵で覚える")}};
    shapes.langCode = QStringLiteral("en");
    for (int i = 0; i < ShapePictures::count(); ++i) {
        // The word serves as both question and answer. The index is kept in item.shape because
        // addPictures() has to ask ShapePictures for the same shape again.
        const ShapePictures::Shape shape = ShapePictures::shape(i);
        Item item(shape.word, shape.word);
        item.notes = shape.notes;
        item.pictures = shape.pictures;
        item.shape = i;
        shapes.items.append(item);
    }
    m_packs = {words, phrases, shapes};
}

// The one source of the German app's id: addGermanApp() stores it in the database, and makeApps()
// uses it in the JSON and in the picture's file name.
QString StandinContent::bookAppId()
{
    return DemoIds::id(DemoIds::App, 101);
}

// Keeps the first message and drops later ones, so the error closest to the cause survives as
// callers pass the failure up. It returns false in every case, which lets callers write "return
// fail(...)". insert() may have filled m_error directly before this is called, and then that text
// stays.
bool StandinContent::fail(const QString& message)
{
    if (m_error.isEmpty())
        m_error = message;
    return false;
}

// Depends on m_out, so it is of use only once write() has set the output folder.
QString StandinContent::path(const QString& relative) const
{
    return m_out + "/" + relative;
}

// Runs the steps in the order their data needs. The zip of pack 1 comes before
// recordShippedPack(), which looks up its md5; the pack and voice zips come before makeBooksZip(),
// which measures them; and makeApps() comes before makeMd5List(), which lists the app picture's
// md5.
bool StandinContent::write(const QString& outDir)
{
    m_out = outDir;
    QByteArray pack1;
    if (!readAll(m_inputs.binDir + "/packs/pack_1.rdb", pack1) || !writeAll(path("sync/packs/pack_1.rdb"), pack1))
        return fail(QStringLiteral("cannot copy the shipped pack 1"));
    if (!zip(path("books/packs/pack_1.zip"), {{QStringLiteral("pack_1.rdb"), pack1}}, QStringLiteral("pack_1.md5"))
        || !recordShippedPack())
        return false;
    for (const Pack& pack : qAsConst(m_packs)) {
        // A picture pack gets no voice zip, and makeBooksZip() makes the same distinction when it
        // fills has_voice_pack and the sizes.
        if (!makePack(pack) || (!pack.pictures && !makeVoicePack(pack)))
            return false;
    }
    return makeBooksZip() && makeApps() && makeMd5List() && makeBaseData() && makeRecordings();
}

// Writes entries to a zip, moves it into place, and records the md5 of the whole zip file twice:
// in m_md5s under md5Name, and in a file of that name beside the zip. Entries are written in the
// map's key order, which keeps the archive's layout independent of the order in which callers
// added them.
bool StandinContent::zip(const QString& zipPath, const QMap<QString, QByteArray>& entries, const QString& md5Name)
{
    QDir().mkpath(QFileInfo(zipPath).absolutePath());
    const QString part = zipPath + ".part";
    {
        QuaZip archive(part);
        if (!archive.open(QuaZip::mdCreate))
            return fail(QStringLiteral("cannot create %1").arg(part));
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
            QuaZipFile file(&archive);
            QuaZipNewInfo info(it.key());
            // A fixed time: every build writes the same bytes, so the md5
            // files change only with the content.
            info.dateTime = FixedTime;
            if (!file.open(QIODevice::WriteOnly, info) || file.write(it.value()) != it.value().size())
                return fail(QStringLiteral("cannot write %1 into %2").arg(it.key(), part));
            // An archive can have only one entry open for writing at a time, so this one is closed
            // before the next begins.
            file.close();
        }
        // Closing writes the zip's central directory, without which the archive cannot be read.
        // The error is therefore checked after this call, and the block ends before the file is
        // renamed.
        archive.close();
        if (archive.getZipError() != 0)
            return fail(QStringLiteral("cannot finish %1").arg(part));
    }
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(zipPath).constData()) != 0)
        return fail(QStringLiteral("cannot rename %1").arg(part));
    // The md5 is taken from the file as it now lies on disk, so it covers the zip's headers and
    // dates as well as the entries.
    QByteArray bytes;
    if (!readAll(zipPath, bytes))
        return fail(QStringLiteral("cannot read %1").arg(zipPath));
    const QByteArray md5 = md5Hex(bytes);
    m_md5s.insert(md5Name, md5);
    if (!writeAll(QFileInfo(zipPath).absolutePath() + "/" + md5Name, md5))
        return fail(QStringLiteral("cannot write %1").arg(md5Name));
    return true;
}

// The program compares the md5 list's entry for a pack it ships with the
// md5 it shipped: without that record the shipped pack counts as outdated
// for every new user although the server has nothing newer.
bool StandinContent::recordShippedPack()
{
    // Needs the entry that zip() stored for pack 1; a lookup before that would give an empty
    // value. The target folder is one of the inputs and not below m_out.
    const QString file = m_inputs.shippedMd5Dir + QStringLiteral("/pack_1.md5");
    QDir().mkpath(m_inputs.shippedMd5Dir);
    if (!writeAll(file, m_md5s.value(QStringLiteral("pack_1.md5"))))
        return fail(QStringLiteral("cannot write %1").arg(file));
    return true;
}

// Builds a pack's database with one book and a krecord per item, then zips it together with any
// pictures. The schema and all rows share one transaction, and the first failed insert ends the
// loop and skips the commit.
bool StandinContent::makePack(const Pack& pack)
{
    const QString file = path(QStringLiteral("sync/packs/pack_%1.rdb").arg(pack.iid));
    {
        DatabaseFileWriter writer(file);
        SqlScript schema;
        if (!schema.load(m_inputs.packSchema))
            return fail(schema.error());
        if (!writer.open())
            return fail(writer.error());
        QSqlDatabase db = writer.database();
        const QString book = DemoIds::id(DemoIds::Book, pack.iid);
        bool ok = db.transaction() && schema.run(db)
                  && insert(db, QStringLiteral("books"),
                            {{"id", 1}, {"_id", book}, {"name", pack.name}, {"has_link", 0}, {"directions", ""},
                             {"intro", pack.description}, {"text", ""}},
                            m_error);
        for (int n = 0; ok && n < pack.items.size(); ++n) {
            // The same number serves for the krecord's _id and its ref_id; the differing id kinds
            // passed to DemoIds::id() tell them apart. The local id and ord simply count from 1
            // within the pack.
            const int number = itemNumber(pack.iid, n);
            ok = insert(db, QStringLiteral("krecords"),
                        {{"id", n + 1},
                         {"_id", DemoIds::id(DemoIds::ServerKrecord, number)},
                         {"ref_id", DemoIds::id(DemoIds::Content, number)},
                         {"kbiid", pack.kbiid},
                         {"bkid", book},
                         {"ord", n + 1},
                         {"qtype", pack.pictures ? 1 : 0},
                         {"question", pack.items.at(n).question},
                         {"answer", pack.items.at(n).answer},
                         {"notes", pack.items.at(n).notes},
                         {"notes1", pictureNumbers(pack.items.at(n).pictures)},
                         {"ts", DemoIds::createdAt},
                         {"del", 0}},
                        m_error);
        }
        ok = ok && db.commit();
        if (!ok)
            return fail(QStringLiteral("pack %1: %2").arg(pack.iid).arg(db.lastError().text()));
        // The finished file is read back only after this commit and after the block has released
        // the writer and its database handle.
        if (!writer.commit())
            return fail(writer.error());
    }
    QByteArray bytes;
    if (!readAll(file, bytes))
        return fail(QStringLiteral("cannot read %1").arg(file));
    const QString name = QStringLiteral("pack_%1").arg(pack.iid);
    QMap<QString, QByteArray> entries{{name + ".rdb", bytes}};
    // addPictures() adds to entries, so it has to run before zip(), and the && keeps that order.
    // Pack 4 becomes pack_4.zip with pack_4.rdb at its top level and its md5 in pack_4.md5.
    return addPictures(pack, entries) && zip(path("books/packs/" + name + ".zip"), entries, name + ".md5");
}

// A picture item's pictures go into its pack, named as the program keeps
// them in its books folder ("<book>/krs/<date>/<krecord>_<n>.jpg"), and to
// the image server's folder, where the program fetches one it is missing
// ("/books/krs/<date>/<krecord>_<n>.jpg").
bool StandinContent::addPictures(const Pack& pack, QMap<QString, QByteArray>& entries)
{
    const QString book = DemoIds::id(DemoIds::Book, pack.iid);
    for (int n = 0; n < pack.items.size(); ++n) {
        const Item& item = pack.items.at(n);
        // Must be the id that makePack() gave the item's krecord, since the picture is found
        // through it.
        const QString krecord = DemoIds::id(DemoIds::ServerKrecord, itemNumber(pack.iid, n));
        // An item with a count of 0 adds nothing, so the method can be called for every pack. With
        // 3 pictures the files end in _1, _2 and _3, matching the "1,2,3" in notes1.
        for (int number = 1; number <= item.pictures; ++number) {
            const QByteArray jpeg = ShapePictures::jpeg(item.shape, number);
            const QString file = QStringLiteral("krs/%1/%2_%3.jpg").arg(pictureDate(), krecord).arg(number);
            // An empty JPEG counts as a failure, so no empty picture file is published.
            if (jpeg.isEmpty() || !writeAll(path("image/books/" + file), jpeg))
                return fail(QStringLiteral("cannot write the picture %1").arg(file));
            entries.insert(book + "/" + file, jpeg);
        }
    }
    return true;
}

// A pack's voice data: one sound per word, "voices/<kbase>/voice/<voice
// name>.mp3" under the books folder, where the program looks for the sound
// of a word of a pronounced kbase that has no kbase-wide voice pack (the
// German kbases below). The program asks for it by the pack's own name,
// "pack_<iid>_voices.zip".
bool StandinContent::makeVoicePack(const Pack& pack)
{
    QMap<QString, QByteArray> entries;
    for (int n = 0; n < pack.items.size(); ++n) {
        // The tone starts at 700 for the first item of pack 2 (300 + 0 + 400) and rises by 40 per
        // item; the third item of pack 3 gets 300 + 80 + 600 = 980. Entries are keyed by voice
        // name, so two questions that differ only in case would share one sound, the later one.
        entries.insert(QStringLiteral("voices/%1/voice/%2.mp3").arg(pack.kbiid).arg(voiceName(pack.items.at(n).question)),
                       toneWav(300 + 40 * n + 200 * pack.iid));
    }
    const QString base = QStringLiteral("pack_%1_voices").arg(pack.iid);
    return zip(path("books/packs/" + base + ".zip"), entries, base + ".md5");
}

// Extends a copy of the shipped books database with a book row and a pack row for each pack made
// here, adds the German app, and zips the result under a name that carries the app key and data
// version.
bool StandinContent::makeBooksZip()
{
    const QString name = QStringLiteral("pack_%1_books_v%2").arg(m_distribution.appKey).arg(m_distribution.dataVersion);
    const QString file = path("sync/books.rdb");
    // QFile::copy() does not overwrite, so a copy left by an earlier run has to go first. It does
    // not create folders either; "sync" exists by now because write() has already put pack 1 below
    // it.
    QFile::remove(file);
    if (!QFile::copy(m_inputs.binDir + "/books.rdb", file))
        return fail(QStringLiteral("cannot copy the books database"));
    // The copy takes over the permissions of its source, which may be read-only, and the inserts
    // below need to write to it.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::ReadOther);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("standin_books"));
        db.setDatabaseName(file);
        bool ok = db.open() && db.transaction();
        // The new rows are numbered from 2 in the order of m_packs, giving 2, 3 and 4 for the
        // three packs.
        int id = 2;
        for (const Pack& pack : qAsConst(m_packs)) {
            if (!ok)
                break;
            const QString book = DemoIds::id(DemoIds::Book, pack.iid);
            // Sizes are those of the finished zips. QFileInfo reports 0 for a file that does not
            // exist, so calling this before makePack() and makeVoicePack() would store zeros
            // without an error.
            const qint64 size = QFileInfo(path(QStringLiteral("books/packs/pack_%1.zip").arg(pack.iid))).size();
            const qint64 voiceSize =
                pack.pictures ? 0
                              : QFileInfo(path(QStringLiteral("books/packs/pack_%1_voices.zip").arg(pack.iid))).size();
            // Each pack holds one plain book (no chapters): its page offers
            // Learn and Play.
            const QJsonArray books{QJsonObject{{QStringLiteral("_id"), idValue(book)},
                                               {QStringLiteral("name"), pack.name},
                                               {QStringLiteral("count"), pack.items.size()}}};
            // The size column is the total download and the other two are its parts: a database
            // zip of 50000 bytes and a voice zip of 20000 give size 70000, dbsize 50000 and
            // voicesize 20000. For a picture pack the voice part is 0, and the pictures count
            // towards dbsize because they are in the same zip.
            ok = insert(db, QStringLiteral("books"),
                        {{"id", id++},
                         {"_id", book},
                         {"name", pack.name},
                         {"full_name", pack.name},
                         {"author_id", DemoIds::id(DemoIds::Author, 1)},
                         {"item_count", pack.items.size()},
                         {"count", pack.items.size()},
                         {"ts", DemoIds::createdAt},
                         {"kbiid", pack.kbiid},
                         {"type", 0},
                         {"pkiid", pack.iid},
                         {"kbiids", QString::number(pack.kbiid)},
                         {"pkiids", QString::number(pack.iid)},
                         {"visible", 1},
                         {"del", 0}},
                        m_error)
                 && insert(db, QStringLiteral("packs"),
                           {{"iid", pack.iid},
                            {"_id", DemoIds::id(DemoIds::Pack, pack.iid)},
                            {"name", pack.name},
                            {"kbiid", pack.kbiid},
                            {"has_voice_pack", pack.pictures ? 0 : 1},
                            {"dep_voice_pkiid", pack.dependsOn},
                            {"desc", pack.description},
                            {"books0_count", 1},
                            {"books_count", 0},
                            {"size", size + voiceSize},
                            {"dbsize", size},
                            {"voicesize", voiceSize},
                            {"ts", DemoIds::createdAt},
                            {"books", QString::fromUtf8(QJsonDocument(books).toJson(QJsonDocument::Compact))}},
                           m_error);
        }
        ok = ok && addGermanApp(db);
        ok = ok && db.commit();
        // The database's message has to be fetched here, as the handle is closed and replaced just
        // below. A message already set by an insert is kept.
        if (!ok && m_error.isEmpty())
            m_error = db.lastError().text();
        db.close();
        // removeDatabase() expects no handle to the connection to remain, so this one is replaced
        // by an empty handle first.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("standin_books"));
        if (!ok)
            return fail(QStringLiteral("books database: %1").arg(m_error));
    }
    QByteArray bytes;
    if (!readAll(file, bytes))
        return fail(QStringLiteral("cannot read %1").arg(file));
    return zip(path("books/packs/" + name + ".zip"), {{name + ".rdb", bytes}}, name + ".md5");
}

// Works inside the transaction of makeBooksZip(), so a false result leaves neither the new app nor
// the changed folder behind. The values must match the JSON row in makeApps(), which describes the
// same app.
bool StandinContent::addGermanApp(QSqlDatabase& db)
{
    // The German books join the demo's "More words" folder of book apps, as
    // the server's app row and picture name them (makeApps).
    const QString books = DemoIds::id(DemoIds::Book, 2) + "," + DemoIds::id(DemoIds::Book, 3);
    if (!insert(db, QStringLiteral("bookapps"),
                {{"_id", bookAppId()},
                 {"name", QStringLiteral("German")},
                 {"type", 0},
                 {"session_items", 20},
                 {"shortcut", 0},
                 {"children", QString()},
                 {"bkid", DemoIds::id(DemoIds::Book, 2)},
                 {"books", books}},
                m_error))
        return false;
    // The new id is added behind a comma, so children "a,b" becomes "a,b,c"; this suits a folder
    // that already has children.
    QSqlQuery query(db);
    query.prepare(QStringLiteral("update bookapps set children = children || ',' || ? where _id = ?"));
    query.addBindValue(bookAppId());
    query.addBindValue(DemoIds::id(DemoIds::App, 4));
    // An update that matches no row is not an SQL error, so the row count is checked too: without
    // the folder row the app would belong to no folder.
    if (!query.exec() || query.numRowsAffected() != 1) {
        m_error = QStringLiteral("the folder of the German app: %1").arg(query.lastError().text());
        return false;
    }
    return true;
}

// Draws the German app's picture and publishes it with the app's JSON row: the picture once as a
// plain file and once in a zip with its md5, the row in a zip of its own. The md5 also goes into
// m_md5s for makeMd5List().
bool StandinContent::makeApps()
{
    const QString id = bookAppId();
    QImage image(96, 96, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and the corners outside the rounded square are not
    // painted over, so they must be cleared here.
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is saved. Later shapes cover earlier ones:
        // the gold strip, 8 wide, lies over the left edge of the white page, which lies on the
        // blue square.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(52, 120, 190));
        painter.drawRoundedRect(QRectF(4, 4, 88, 88), 16, 16);
        painter.setBrush(QColor(250, 250, 250));
        painter.drawRect(QRectF(26, 22, 44, 52));
        painter.setBrush(QColor(230, 170, 40));
        painter.drawRect(QRectF(26, 22, 8, 52));
    }
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    const QString pictureName = "bookapp_" + id + ".png";
    if (!writeAll(path("books/bookapps/" + pictureName), png))
        return fail(QStringLiteral("cannot write %1").arg(pictureName));
    m_md5s.insert("bookapp_" + id + ".md5", md5Hex(png));
    const QString books = DemoIds::id(DemoIds::Book, 2) + "," + DemoIds::id(DemoIds::Book, 3);
    // The same values as the bookapps row in addGermanApp(), except that single ids are wrapped by
    // idValue(); books stays a plain comma-separated string in both.
    const QJsonArray apps{QJsonObject{{QStringLiteral("_id"), idValue(id)},
                                      {QStringLiteral("name"), QStringLiteral("German")},
                                      {QStringLiteral("type"), 0},
                                      {QStringLiteral("session_items"), 20},
                                      {QStringLiteral("shortcut"), 0},
                                      {QStringLiteral("children"), QString()},
                                      {QStringLiteral("bkid"), idValue(DemoIds::id(DemoIds::Book, 2))},
                                      {QStringLiteral("books"), books}}};
    const QString client = QString::number(m_distribution.clientId);
    return zip(path("download/sync/apps_" + client + ".zip"),
               {{QStringLiteral("apps.json"), QJsonDocument(apps).toJson(QJsonDocument::Compact)}},
               "apps_" + client + ".md5")
           && zip(path("download/sync/img_apps_" + client + ".zip"),
                  {{pictureName, png}, {"bookapp_" + id + ".md5", md5Hex(png)}}, "img_apps_" + client + ".md5");
}

// Zips the md5 files the program compares against. "pack_2.md5", "pack_2_voices.md5" and the
// "bookapp_" entry are taken; the books database's "pack_..._books_v..." is left out by the second
// test, and "apps_" and "img_apps_" match neither prefix. The list's own md5 is stored only after
// the zip is written, so it is not part of it.
bool StandinContent::makeMd5List()
{
    QMap<QString, QByteArray> entries;
    for (auto it = m_md5s.constBegin(); it != m_md5s.constEnd(); ++it) {
        if (it.key().startsWith(QLatin1String("pack_")) && !it.key().contains(QLatin1String("_books_")))
            entries.insert(it.key(), it.value());
        else if (it.key().startsWith(QLatin1String("bookapp_")))
            entries.insert(it.key(), it.value());
    }
    const QString name = QStringLiteral("md5_%1_v%2").arg(m_distribution.appKey).arg(m_distribution.dataVersion);
    return zip(path("books/packs/" + name + ".zip"), entries, name + ".md5");
}

// Reads a whole table into JSON objects, one per row, keyed by column name. The local id column is
// dropped, _id is wrapped and settings is parsed from its JSON text, so a row with id 3, _id "ab"
// and name "x" becomes {"_id": {"$id": "ab"}, "name": "x"}. If the file cannot be opened or the
// query fails, the result is an empty array and m_error is not set. The table name goes into the
// SQL text and must be a literal.
QJsonArray StandinContent::tableRows(const QString& file, const QString& table)
{
    QJsonArray rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("standin_base"));
        db.setDatabaseName(file);
        // Read-only keeps the shipped database unchanged, and SQLite then does not create an empty
        // file when the path is missing.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("select * from %1").arg(table))) {
                while (query.next()) {
                    QJsonObject row;
                    const QSqlRecord record = query.record();
                    for (int i = 0; i < record.count(); ++i) {
                        const QString column = record.fieldName(i);
                        if (column == QLatin1String("id"))
                            continue;
                        const QVariant value = query.value(i);
                        if (column == QLatin1String("_id"))
                            row.insert(column, idValue(value.toString()));
                        else if (column == QLatin1String("settings"))
                            row.insert(column, QJsonDocument::fromJson(value.toByteArray()).object());
                        else
                            row.insert(column, QJsonValue::fromVariant(value));
                    }
                    rows.append(row);
                }
            }
        }
        db.close();
    }
    // Runs after the block so that the handle and the query are gone, and frees the connection
    // name for the next call; makeBaseData() calls this method four times.
    QSqlDatabase::removeDatabase(QStringLiteral("standin_base"));
    return rows;
}

// Combines tables of the shipped core database with the kbases of the packs made here and writes
// them as one JSON file. The kbases must be complete before the kalvo rows are changed, because
// those rows list every kbase's iid: a shipped kbase 1 with the added 2, 3 and 4 would give
// "1,2,3,4".
bool StandinContent::makeBaseData()
{
    const QString core = m_inputs.binDir + "/core.rdb";
    QJsonArray kbases = tableRows(core, QStringLiteral("kbases"));
    for (const Pack& pack : qAsConst(m_packs))
        kbases.append(kbaseRow(pack));
    // The edition the server describes shows every kbase it offers packs of.
    QStringList kbiids;
    for (const QJsonValue& kbase : qAsConst(kbases))
        kbiids << QString::number(kbase.toObject().value(QStringLiteral("iid")).toInt());
    QJsonArray apps = tableRows(core, QStringLiteral("kalvo"));
    for (int i = 0; i < apps.size(); ++i) {
        QJsonObject app = apps.at(i).toObject();
        app.insert(QStringLiteral("kbiids"), kbiids.join(QLatin1Char(',')));
        // at(i).toObject() returned a copy, so the changed row has to be put back into the array.
        apps.replace(i, app);
    }
    const QJsonObject base{{QStringLiteral("kbases"), kbases},
                           {QStringLiteral("kalvo"), apps},
                           {QStringLiteral("hardranks"), tableRows(core, QStringLiteral("hardranks"))},
                           {QStringLiteral("estvocabbooks"), tableRows(core, QStringLiteral("estvocabbooks"))}};
    if (!writeAll(path("sync/basedata.json"), QJsonDocument(base).toJson(QJsonDocument::Indented)))
        return fail(QStringLiteral("cannot write the base data"));
    return true;
}

// The kbase of a pack, with its names in the editions' languages: the
// server names a kbase in the language the program asks in.
QJsonObject StandinContent::kbaseRow(const Pack& pack)
{
    // Has the same form as the rows from tableRows(), a wrapped _id and no local id, since both
    // end up in one array. A voice_pkiid of 0 says there is no kbase-wide voice pack, the case
    // makeVoicePack() provides for, and rel_kbiid is 2 for the phrases, which build on the first
    // German pack.
    return QJsonObject{{QStringLiteral("_id"), idValue(DemoIds::id(DemoIds::Kbase, pack.kbiid))},
                       {QStringLiteral("name"), pack.kbaseName},
                       {QStringLiteral("names"), pack.kbaseNames},
                       {QStringLiteral("type"), 1},
                       {QStringLiteral("has_guide"), 0},
                       {QStringLiteral("pronounced"), 1},
                       {QStringLiteral("read_aided"), 0},
                       {QStringLiteral("dict_bkid"), QString()},
                       {QStringLiteral("new_weight"), 10},
                       {QStringLiteral("review_weight"), 5},
                       {QStringLiteral("finish_weight"), 20},
                       {QStringLiteral("lang_code"), pack.langCode},
                       {QStringLiteral("settings"), DemoContent::kbaseSettings()},
                       {QStringLiteral("iid"), pack.kbiid},
                       {QStringLiteral("rel_kbiid"), pack.dependsOn},
                       {QStringLiteral("voice_pkiid"), 0},
                       {QStringLiteral("has_dict"), 0},
                       {QStringLiteral("has_notes1"), 0},
                       {QStringLiteral("ts"), static_cast<qint64>(DemoIds::createdAt)}};
}

// The demo book's words have no voice pack: the voice server keeps a
// recording of each, as a real one would. The list names them by the path
// the program asks for; the server speaks each when it is asked for.
bool StandinContent::makeRecordings()
{
    // The heading is a line of its own in the list, so the check after the query asks for at least
    // 2 lines: a heading alone means that no word was found.
    QStringList lines{QStringLiteral("# path\tlanguage\ttext: the recorded voices of the demo book's words")};
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("standin_recordings"));
        db.setDatabaseName(m_inputs.binDir + "/packs/pack_1.rdb");
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery query(db);
        // The && skips prepare() when the open fails, and ok then also keeps the query from being
        // run or read.
        ok = db.open() && query.prepare(QStringLiteral("select distinct question from krecords "
                                                       "where kbiid = ? and del = 0 order by ord"));
        query.addBindValue(DemoContent::kbaseIid);
        ok = ok && query.exec();
        while (ok && query.next()) {
            // The demo kbase is the English one.
            const QString question = query.value(0).toString();
            // Below the voice server, as the recordings list names them.
            const QString voice =
                VokVoiceFileName::englishPath(DemoContent::kbaseIid, VokVoiceFileName::of(question, false)).mid(1);
            if (!voice.isEmpty())
                lines << voice + QStringLiteral("\ten\t") + question.simplified();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("standin_recordings"));
    if (!ok || lines.size() < 2)
        return fail(QStringLiteral("cannot read the demo book's words"));
    // Lines are joined with a line break and closed with one, and the text is stored as UTF-8.
    if (!writeAll(path(QStringLiteral("voice/recordings.tsv")), (lines.join(QLatin1Char('\n')) + "\n").toUtf8()))
        return fail(QStringLiteral("cannot write the list of recorded voices"));
    return true;
}
