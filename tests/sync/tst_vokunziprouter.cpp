#include <QDir>
#include <QFile>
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

using VokTest::DataFixture;
using VokTest::readFile;
using VokTest::writeZip;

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
        const QList<QPair<QString, QByteArray>> entries{
            {"pack_3.md5", "md5 of pack 3"},
            {"apps_7.json", R"([["a"]])"},
            {"bookapp_5e0b.png", "png"},
            {"pack_kbase_3_voices.zip", "kbase voices"},
            {"pack_4_voices.dat", "voices of pack 4"},
            {"krecord_1.json", R"({"k":1})"},
            {"pack_vok_books_v1.rdb", "books"},
            {"pack_9.rdb", "pack 9, not installed"},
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
            {pref->dataDir() + "/pack_vok_books_v1.rdb", "books"},
            {pref->packsPath() + "/pack_9.rdb", "pack 9, not installed"},
            {pref->booksPath() + "/my_apps.json", "not data"},
            {pref->booksPath() + "/word.mp3", "sound"},
        };
        for (const auto& file : placed)
            QCOMPARE(readFile(file.first), file.second);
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

    // pack_7.rdb over an installed pack 7 that is open: written as ".bak",
    // then swapped in by the pack pool, which closes the old file first.
    void replacesAnOpenPackThroughItsBackup()
    {
        m_fixture->makePack(7, DataFixture::newId(), {{"old", "alt"}});
        const QString installed = VokPackFiles::databasePath(7);
        QVERIFY(!installed.isEmpty());
        QVERIFY(VokPackDatabases::instance()->attachPack(7));
        QTemporaryDir source;
        const QString newPack = source.filePath("pack_7.rdb");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "newpack");
            db.setDatabaseName(newPack);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec("create table marker (v text)"));
            QVERIFY(query.exec("insert into marker values ('new')"));
            db.close();
        }
        QSqlDatabase::removeDatabase("newpack");
        const QByteArray newBytes = readFile(newPack);
        QVERIFY(writeZip(m_temp.filePath("pack7.zip"), {{"pack_7.rdb", newBytes}}));

        int packId = 0;
        QCOMPARE(VokUnzipRouter::destination("pack_7.rdb", packId), QDir::cleanPath(installed + ".bak"));
        QCOMPARE(packId, 7);
        QList<QByteArray> data;
        QVERIFY(VokUnzipRouter::unzip(m_temp.filePath("pack7.zip"), data));
        QCOMPARE(readFile(installed), newBytes);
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
