#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "apppref.h"
#include "fixturedata.h"
#include "synctestdata.h"
#include "voktest.h"
#include "vokpackdatabases.h"
#include "vokpackfiles.h"
#include "vokunziprouter.h"
#include "voksoundfolders.h"

using VokTest::DataFixture;
using VokTest::readFile;
using VokTest::writeZip;

namespace {

quint32 readLe32(const QByteArray& bytes, int at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

void writeLe32(QByteArray& bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

// The zip at path with the uncompressed size of its entries declared as
// size, in the local and the central headers alike: an archive that lies.
bool declareSize(const QString& path, quint32 size)
{
    QByteArray bytes = readFile(path);
    int patched = 0;
    for (int at = 0; at + 30 <= bytes.size(); ++at) {
        const quint32 signature = readLe32(bytes, at);
        if (signature == 0x04034b50 && readLe32(bytes, at + 22) != 0) {
            writeLe32(bytes, at + 22, size);
            ++patched;
        } else if (signature == 0x02014b50 && at + 46 <= bytes.size()) {
            writeLe32(bytes, at + 24, size);
            ++patched;
        }
    }
    QFile file(path);
    return patched >= 2 && file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void appendLe(QByteArray& bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xff));
}

// A zip of count empty stored entries, written byte by byte: a zip tool
// takes far longer over that many.
QByteArray emptyEntriesZip(int count)
{
    QByteArray local;
    QByteArray central;
    for (int i = 0; i < count; ++i) {
        const QByteArray name = "voices/w" + QByteArray::number(i) + ".mp3";
        const quint32 offset = quint32(local.size());
        appendLe(local, 0x04034b50, 4);
        appendLe(local, 10, 2); // version needed
        appendLe(local, 0, 2); // flags
        appendLe(local, 0, 2); // stored
        appendLe(local, 0, 4); // time and date
        appendLe(local, 0, 4); // crc of nothing
        appendLe(local, 0, 4);
        appendLe(local, 0, 4);
        appendLe(local, quint32(name.size()), 2);
        appendLe(local, 0, 2);
        local += name;
        appendLe(central, 0x02014b50, 4);
        appendLe(central, 20, 2); // version made by
        appendLe(central, 10, 2);
        appendLe(central, 0, 2);
        appendLe(central, 0, 2);
        appendLe(central, 0, 4);
        appendLe(central, 0, 4);
        appendLe(central, 0, 4);
        appendLe(central, 0, 4);
        appendLe(central, quint32(name.size()), 2);
        appendLe(central, 0, 2); // extra
        appendLe(central, 0, 2); // comment
        appendLe(central, 0, 2); // disk
        appendLe(central, 0, 2); // internal attributes
        appendLe(central, 0, 4); // external attributes
        appendLe(central, offset, 4);
        central += name;
    }
    QByteArray zip = local + central;
    appendLe(zip, 0x06054b50, 4);
    appendLe(zip, 0, 2);
    appendLe(zip, 0, 2);
    appendLe(zip, quint32(count), 2);
    appendLe(zip, quint32(count), 2);
    appendLe(zip, quint32(central.size()), 4);
    appendLe(zip, quint32(local.size()), 4);
    appendLe(zip, 0, 2);
    return zip;
}

// The question of the first krecord of a pack database; empty when it
// cannot be read.
QString firstQuestion(const QString& path)
{
    QString question;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "question_reader");
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec("select question from krecords order by id") && query.next())
                question = query.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("question_reader");
    return question;
}

// The zip at path with the uncompressed size of the entries called name
// declared as size, in the local and the central headers alike.
bool declareSizeOf(const QString& path, const QString& name, quint32 size)
{
    QByteArray bytes = readFile(path);
    const QByteArray wanted = name.toUtf8();
    int patched = 0;
    for (int at = 0; at + 46 <= bytes.size(); ++at) {
        const quint32 signature = readLe32(bytes, at);
        const bool local = signature == 0x04034b50;
        if (!local && signature != 0x02014b50)
            continue;
        const int nameAt = at + (local ? 30 : 46);
        const int nameLength = int(readLe32(bytes, at + (local ? 26 : 28)) & 0xffff);
        if (bytes.mid(nameAt, nameLength) != wanted)
            continue;
        writeLe32(bytes, at + (local ? 22 : 24), size);
        ++patched;
    }
    QFile file(path);
    return patched == 2 && file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Bytes that no compression makes smaller.
QByteArray noise(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// Every file below the folder, relative to it.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

// The unzip router: where each kind of entry lands, which entries are data
// handed back, that hostile names never write outside their folder, and
// that an installed pack database is swapped through ".bak" and the pack
// pool.
class TestVokUnzipRouter : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    QTemporaryDir m_temp;

private slots:
    void init() { m_fixture.reset(new DataFixture); }
    void cleanup() { m_fixture.reset(); }

    void entryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "word.mp3" << true;
        QTest::newRow("sub folder") << "voices/a.mp3" << true;
        QTest::newRow("dots inside a name") << "a..b.mp3" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("parent") << "../x.mp3" << false;
        QTest::newRow("parent inside") << "a/../../x.mp3" << false;
        QTest::newRow("absolute") << "/etc/x" << false;
        QTest::newRow("backslash") << "a\\..\\x" << false;
        QTest::newRow("drive letter") << "C:x.mp3" << false;
        QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << false;
        QTest::newRow("folder") << "voices/" << false;
    }
    void entryNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(VokUnzipRouter::isSafeEntryName(name), safe);
        int packId = -1;
        QCOMPARE(VokUnzipRouter::destination(name, packId).isEmpty(), !safe);
    }

    // One zip with an entry for every row of the routing table, data
    // entries and hostile names: each file lands in its folder, the data
    // comes back in archive order, nothing lands outside.
    void routesEveryKindOfEntry()
    {
        AppPref* pref = AppPref::instance();
        const QString zipPath = m_temp.filePath("all.zip");
        const QByteArray bookList = VokTest::bookListDatabase("5e0be10064656d6f03000070", "Routed");
        QVERIFY(!bookList.isEmpty());
        const QList<QPair<QString, QByteArray>> entries{
            {"pack_3.md5", "md5 of pack 3"},
            {"apps_7.json", R"([["a"]])"},
            {"bookapp_5e0b.png", "png"},
            {"pack_kbase_3_voices.zip", "kbase voices"},
            {"pack_4_voices.dat", "voices of pack 4"},
            {"krecord_1.json", R"({"k":1})"},
            {"pack_vok_books_v1.rdb", bookList},
            {"pack_9.rdb", VokTest::packDatabase("pack 9, not installed")},
            {"my_apps.json", "not data"},
            {"word.mp3", "sound"},
            {"../escaped.txt", "x"},
            {"a/../../escaped2.txt", "x"},
            {"/tmp/vok_absolute_escape.txt", "x"},
            {"b\\..\\escaped3.txt", "x"},
            {"C:escaped4.txt", "x"},
        };
        QVERIFY(writeZip(zipPath, entries));
        QList<QByteArray> data;
        QVERIFY(VokUnzipRouter::unzip(zipPath, data));
        QCOMPARE(data, (QList<QByteArray>{R"([["a"]])", R"({"k":1})"}));

        const QList<QPair<QString, QByteArray>> placed{
            {pref->dataDir() + "/md5_latest/pack_3.md5", "md5 of pack 3"},
            {pref->appsPath() + "/bookapp_5e0b.png", "png"},
            {pref->packsPath() + "/pack_kbase_3_voices.zip", "kbase voices"},
            {pref->cachePath() + "/books/voices/pack_4_voices.dat", "voices of pack 4"},
            {pref->dataDir() + "/pack_vok_books_v1.rdb", bookList},
            {pref->booksPath() + "/my_apps.json", "not data"},
            {pref->booksPath() + "/word.mp3", "sound"},
        };
        for (const auto& file : placed)
            QCOMPARE(readFile(file.first), file.second);
        QCOMPARE(firstQuestion(pref->packsPath() + "/pack_9.rdb"), QStringLiteral("pack 9, not installed"));
        QVERIFY(!QFile::exists(pref->booksPath() + "/apps_7.json"));
        QVERIFY(!QFile::exists("/tmp/vok_absolute_escape.txt"));
        // Nothing anywhere in the program's tree but the files above.
        QStringList escaped;
        QDirIterator it(m_fixture->programDir() + "/..", QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains("escaped"))
                escaped << path;
        }
        QVERIFY2(escaped.isEmpty(), qPrintable(escaped.join(", ")));
        // No temporary file is left beside what was written.
        QDirIterator temporaries(pref->dataDir(), {"*.tmp*", "qt_temp*"}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY(!temporaries.hasNext());
    }

    // Sounds looked for before an archive brings their folder are found
    // after it.
    void installedSoundsAreFoundByTheirLookUps()
    {
        const QStringList dirs{AppPref::instance()->booksPath()};
        const QString relative = QStringLiteral("/voices/10/voice/haus.mp3");
        VokSoundFolders* folders = VokSoundFolders::instance();
        QVERIFY(folders->findExistingFile(dirs, relative).isEmpty());
        QVERIFY(writeZip(m_temp.filePath("sounds.zip"), {{"voices/10/voice/haus.mp3", "sound"}}));
        QList<QByteArray> data;
        QVERIFY(VokUnzipRouter::unzip(m_temp.filePath("sounds.zip"), data));
        QCOMPARE(folders->findExistingFile(dirs, relative), dirs.first() + relative);
    }

    // pack_7.rdb over an installed pack 7 that is open: written as ".bak",
    // then swapped in by the pack pool, which closes the old file first.
    void replacesAnOpenPackThroughItsBackup()
    {
        m_fixture->makePack(7, DataFixture::newId(), {{"old", "alt"}});
        const QString installed = VokPackFiles::databasePath(7);
        QVERIFY(!installed.isEmpty());
        QCOMPARE(firstQuestion(installed), QStringLiteral("old"));
        QVERIFY(VokPackDatabases::instance()->attachPack(7));
        QVERIFY(writeZip(m_temp.filePath("pack7.zip"), {{"pack_7.rdb", VokTest::packDatabase("new")}}));

        int packId = 0;
        QCOMPARE(VokUnzipRouter::destination("pack_7.rdb", packId), QDir::cleanPath(installed + ".bak"));
        QCOMPARE(packId, 7);
        QList<QByteArray> data;
        QVERIFY(VokUnzipRouter::unzip(m_temp.filePath("pack7.zip"), data));
        QCOMPARE(firstQuestion(installed), QStringLiteral("new"));
        QVERIFY(!QFile::exists(installed + ".bak"));
    }

    // A pack built by a server with an older schema: no indexes, no link
    // columns. Installed, over an open pack or as a new one, it has every
    // index of the pack schema its table can hold, and all its rows.
    void downloadedPackIsInstalledWithTheSchemasIndexes_data()
    {
        QTest::addColumn<bool>("overInstalled");
        QTest::newRow("over an installed pack") << true;
        QTest::newRow("a new pack") << false;
    }
    void downloadedPackIsInstalledWithTheSchemasIndexes()
    {
        QFETCH(bool, overInstalled);
        if (overInstalled) {
            m_fixture->makePack(7, DataFixture::newId(), {{"old", "alt"}});
            QVERIFY(VokPackDatabases::instance()->attachPack(7));
        }
        QTemporaryDir source;
        const QString newPack = source.filePath("pack_7.rdb");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "olderpack");
            db.setDatabaseName(newPack);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec("create table krecords (id integer, _id text, ref_id text, kbiid integer, bkid text, "
                               "question text, decoration integer default 0, ord integer default 0)"));
            QVERIFY(query.exec("insert into krecords (id, _id, ref_id, bkid, question, ord) values "
                               "(1, 'k1', 'r1', 'b', 'one', 1), (2, 'k2', 'r2', 'b', 'two', 2)"));
            db.close();
        }
        QSqlDatabase::removeDatabase("olderpack");
        QVERIFY(writeZip(m_temp.filePath("pack7.zip"), {{"pack_7.rdb", readFile(newPack)}}));
        QList<QByteArray> data;
        QVERIFY(VokUnzipRouter::unzip(m_temp.filePath("pack7.zip"), data));

        const QString installed = VokPackFiles::databasePath(7);
        QVERIFY(!installed.isEmpty());
        QStringList indexes;
        int rows = 0;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "installedpack");
            db.setDatabaseName(installed);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec("select name from sqlite_master where type = 'index' order by name"));
            while (query.next())
                indexes << query.value(0).toString();
            QVERIFY(query.exec("select count(*) from krecords") && query.next());
            rows = query.value(0).toInt();
            db.close();
        }
        QSqlDatabase::removeDatabase("installedpack");
        QCOMPARE(indexes, (QStringList{"krecords__id", "krecords_bkid_decoration_ord", "krecords_bkid_ord",
                                       "krecords_id", "krecords_ref_id"}));
        QCOMPARE(rows, 2);
    }

    // Archives no pack can be, refused before a byte is written: nothing of
    // them is left anywhere in the program's folders.
    void bombsAreRefusedAndLeaveNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a declared size beyond any pack") << "huge";
        QTest::newRow("too many entries") << "entries";
        QTest::newRow("compressed beyond 100:1") << "ratio";
        QTest::newRow("a data entry beyond its cap") << "data";
        // Each within its own cap, but handed back together.
        QTest::newRow("data entries beyond their cap together") << "data together";
        QTest::newRow("an entry giving more than it declared") << "liar";
    }
    void bombsAreRefusedAndLeaveNothing()
    {
        QFETCH(QString, kind);
        const QString zipPath = m_temp.filePath(kind + ".zip");
        QFile::remove(zipPath);
        QByteArray text;
        for (int i = 0; i < 2000; ++i)
            text += QByteArray::number(i * 7919) + ' ';
        if (kind == "huge") {
            QVERIFY(writeZip(zipPath, {{"pack_9.rdb", text}}));
            QVERIFY(declareSize(zipPath, 0xC0000000u));
        } else if (kind == "entries") {
            QVERIFY(VokTest::writeFile(zipPath, emptyEntriesZip(VokUnzipRouter::MaxEntries + 1)));
        } else if (kind == "ratio") {
            QVERIFY(writeZip(zipPath, {{"pack_9.rdb", QByteArray(20 << 20, '\0')}}));
        } else if (kind == "data") {
            QVERIFY(writeZip(zipPath, {{"krecord_1.json", "[1]"}}));
            QVERIFY(declareSize(zipPath, quint32(VokUnzipRouter::MaxDataEntryBytes + 1)));
        } else if (kind == "data together") {
            // Two entries at the cap of one, with enough bytes behind them
            // to pass every ratio; a sound ahead of them that a late refusal
            // would already have written.
            const int bytes = int(VokUnzipRouter::MaxDataEntryBytes / VokUnzipRouter::MaxRatio) + (64 << 10);
            QVERIFY(writeZip(
                zipPath,
                {{"word.mp3", "sound"}, {"krecord_1.json", noise(bytes, 1)}, {"krecord_2.json", noise(bytes, 2)}}));
            for (const QString& name : {QStringLiteral("krecord_1.json"), QStringLiteral("krecord_2.json")})
                QVERIFY(declareSizeOf(zipPath, name, quint32(VokUnzipRouter::MaxDataEntryBytes)));
        } else {
            QVERIFY(writeZip(zipPath, {{"pack_9.rdb", text}}));
            QVERIFY(declareSize(zipPath, 100));
        }
        AppPref* pref = AppPref::instance();
        const QStringList folders{m_fixture->programDir() + "/..", pref->dataDir(), pref->cachePath(),
                                  pref->booksPath(), pref->packsPath(), pref->appsPath()};
        QList<QStringList> before;
        for (const QString& folder : folders)
            before << filesBelow(folder);
        QList<QByteArray> data;
        QVERIFY(!VokUnzipRouter::unzip(zipPath, data));
        QVERIFY(data.isEmpty());
        for (int i = 0; i < folders.size(); ++i)
            QCOMPARE(filesBelow(folders.at(i)), before.at(i));
        QVERIFY(!VokPackFiles::hasDatabasePath(9));
    }

    // A cancel is seen between entries: what was written stays, nothing
    // after it is.
    void aCancelStopsBetweenEntries()
    {
        const QString zipPath = m_temp.filePath("three.zip");
        QVERIFY(writeZip(zipPath, {{"one.mp3", "1"}, {"two.mp3", "2"}, {"three.mp3", "3"}}));
        int asked = 0;
        QList<QByteArray> data;
        QVERIFY(!VokUnzipRouter::unzip(zipPath, data, [&asked] { return ++asked > 2; }));
        const QString books = AppPref::instance()->booksPath();
        QVERIFY(QFile::exists(books + "/one.mp3"));
        QVERIFY(!QFile::exists(books + "/two.mp3"));
        QVERIFY(!QFile::exists(books + "/three.mp3"));
    }

    void unreadableZipInstallsNothing()
    {
        const QString path = m_temp.filePath("broken.zip");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PK\x03\x04 this is no zip");
        file.close();
        QList<QByteArray> data;
        QVERIFY(!VokUnzipRouter::unzip(path, data));
        QVERIFY(data.isEmpty());
    }
};

VOK_TEST_MAIN(TestVokUnzipRouter)
#include "tst_vokunziprouter.moc"
