/*
 * Checks where a pack's database is looked up, how its voice zip is named and how an installed
 * voice pack is recorded. Each test function, and each row of a data table, runs between init()
 * and cleanup() with a DataFixture of its own, which has to exist before the test asks AppPref for
 * the data folder.
 */
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtTest>

#include "apppref.h"
#include "fixturedata.h"
#include "vokpackfiles.h"
#include "vokutils.h"
#include "voktest.h"

using VokTest::DataFixture;

namespace {

// QFile::open() creates no folders, so the parent comes first. WriteOnly truncates, so an existing
// file at this path would be emptied.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

} // namespace

// Where pack files are found and what voice zips are called.
class TestVokPackFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;

private slots:
    void init() { m_fixture.reset(new DataFixture); }
    // Destroys the old fixture before init() builds the next, so two never exist at once.
    void cleanup() { m_fixture.reset(); }

    // Each row has its own id, so a file left in the program folder by one row cannot be found by
    // another.
    void databasePaths_data()
    {
        QTest::addColumn<int>("packId");
        QTest::addColumn<bool>("inData");
        QTest::addColumn<bool>("inProgram");
        QTest::addColumn<QString>("found");
        QTest::newRow("only in the program folder") << 41 << false << true << "program";
        QTest::newRow("only in the data folder") << 42 << true << false << "data";
        QTest::newRow("both: the data folder wins") << 43 << true << true << "data";
        QTest::newRow("not installed") << 44 << false << false << "";
        QTest::newRow("id 0") << 0 << false << false << "";
        QTest::newRow("id -3") << -3 << false << false << "";
    }
    void databasePaths()
    {
        QFETCH(int, packId);
        QFETCH(bool, inData);
        QFETCH(bool, inProgram);
        QFETCH(QString, found);
        const QString name = QStringLiteral("/packs/pack_%1.rdb").arg(packId);
        const QString data = AppPref::instance()->dataDir() + name;
        const QString program = Vok::applicationDir() + name;
        if (inData)
            touch(data);
        if (inProgram)
            touch(program);
        // An empty found gives an empty path, which cleanPath() leaves empty, so a pack not
        // installed is compared the same way.
        const QString expected = found == "data" ? data : found == "program" ? program : QString();
        QCOMPARE(QDir::cleanPath(VokPackFiles::databasePath(packId)), QDir::cleanPath(expected));
        QCOMPARE(VokPackFiles::hasDatabasePath(packId), !found.isEmpty());
    }

    void voiceZipNames()
    {
        m_fixture->addKbase(7, 1, 1);
        // Ties voice pack 12 to kbase 7, so the zip name carries 7 and not 12. Pack 13 has no
        // kbase and is named by its own id.
        VokTest::setKbaseVoicePack(*m_fixture, 7, 12);
        QVERIFY(VokPackFiles::isKbaseVoicePack(12));
        QCOMPARE(VokPackFiles::voiceZipName(12), QStringLiteral("pack_kbase_7_voices.zip"));
        QVERIFY(!VokPackFiles::isKbaseVoicePack(13));
        QCOMPARE(VokPackFiles::voiceZipName(13), QStringLiteral("pack_13_voices.zip"));
    }

    void markVoicePackInstalledWritesTheDataFoldersList()
    {
        VokPackFiles::markVoicePackInstalled(5);
        QSettings voices(AppPref::instance()->dataDir() + "/voices.ini", QSettings::IniFormat);
        QCOMPARE(voices.value("Packs/5").toInt(), 1);
        QVERIFY(!voices.contains("Packs/6"));
    }
};

VOK_TEST_MAIN(TestVokPackFiles)
#include "tst_vokpackfiles.moc"
