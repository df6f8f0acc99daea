#pragma once

#include <functional>
#include <memory>

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "vokneutraldatahost.h"
#include "vokneutralframeworkhost.h"
#include "voktest.h"

namespace VokTest {

// One item of a fixture pack.
struct FixtureItem
{
    FixtureItem(const QString& q = QString(), const QString& a = QString()) : question(q), answer(a) {}
    QString question;
    QString answer;
    QString refId;
    int ord = 0;
    int decoration = 0;
    QString linkId;
    QString linkBookId;
};

// count items "word 1".."word N" with the given answer, refs "r1".."rN", for
// books whose mems are set up by ref.
QList<FixtureItem> numberedItems(int count, const QString& answer = QStringLiteral("meaning"));

// One mem row of a fixture user database.
struct FixtureMem
{
    QString uid;
    QString krid;
    int level = 1;
    int df = 0;
    uint ts = 1600000000;
    uint nrt = 1600086400;
    int kbiid = 1;
    QString bkid;
    QString krid1;
    QString bkid1;
    QString memo;
    int failed = 0;
    int sync = 0;
};

// A temporary program folder and data folder with the project's templates,
// a signed-in user and the data store's singletons made fresh; everything is
// torn down again when the fixture goes.
class DataFixture
{
public:
    // Changes the program folder's files (the distribution files for an
    // edition) before the settings are first read.
    using ProgramSetup = std::function<void(const QString& programDir)>;

    // uid empty: nobody signed in, nothing opened.
    // programFolder: a sub folder of the temporary folder to serve as the
    // program folder (for paths with unusual characters).
    explicit DataFixture(const QString& uid = defaultUid(), bool signIn = true,
                         const QString& programFolder = QString(), const ProgramSetup& setup = ProgramSetup());
    ~DataFixture();

    static QString defaultUid() { return QStringLiteral("5a0000000000000000000001"); }
    static QString demoBookId() { return QStringLiteral("5e0be10064656d6f03000001"); }
    static QString newId();

    QString programDir() const { return m_programDir; }
    QString dataDir() const;
    QString packsDir() const;
    QString userFile(const QString& uid = defaultUid()) const;
    QString booksFile() const;
    QString coreFile() const;

    // A connection of its own on a file, for setting up and checking rows
    // behind the store's back; removed with the fixture.
    QSqlDatabase open(const QString& file);
    bool exec(const QString& file, const QString& sql, const QVariantList& values = QVariantList());
    QVariant scalar(const QString& file, const QString& sql, const QVariantList& values = QVariantList());

    // Writes a users row (notebook id optional) into the user's file.
    void addUser(const QString& uid, const QString& notebookId = QString());
    // A pack file made from the shipped pack schema, in the packs folder.
    QString makePack(int packId, const QString& bookId, const QList<FixtureItem>& items, int kbiid = 1,
                     const QString& schemaExtra = QString());
    // A books row in the books database.
    void addBook(const QString& bookId, const QString& name, int packId, int kbiid = 1,
                 const QString& pkiids = QString(), int type = 1, const QString& fullName = QString(),
                 const QString& kbiids = QString());
    void addCatalogPack(int packId);
    void addMem(const QString& uid, const QString& krid, int level, const QString& bookId = QString());
    // A mem row with every column given; returns its local id.
    int addMemRow(const FixtureMem& mem);
    // A backlog of count mem rows of uid not yet synced, answered at ts and
    // due at nrt: items "kr000001" on, level 1 + n % 14, difficulty 2, local
    // ids 1 on. False when they were not written.
    bool addUnsyncedMems(const QString& file, const QString& uid, int count, uint ts, uint nrt);
    // A kbases row in the core database; the kbase catalogue is read again.
    void addKbase(int iid, int type, int pronounced, int relatedKbase = 0, const QString& dictBookId = QString(),
                  const QString& langCode = QString(), const QString& settings = QString());
    // A users row with a notebook whose database file is made from the
    // template; returns the notebook book id.
    QString addNotebookUser(const QString& uid = defaultUid());

private:
    std::unique_ptr<ProgramDir> m_program;
    QString m_programDir;
    QStringList m_connections;
};

// Runs the statements of a schema file on a connection.
bool runSqlScript(QSqlDatabase& db, const QString& path);

// The sync controller's fetch of linked content that no local place holds,
// recorded: the ids the store asked for. Install it with
// VokDataHost::ScopedInstall.
struct LinkFetch : VokNeutralDataHost
{
    QStringList books;
    QStringList krecords;
    void syncLinkData(const QStringList& bookIds, const QStringList& krecordIds) override
    {
        books += bookIds;
        krecords += krecordIds;
    }
};

// The settings' questions about users and books answered from the user
// and distribution tables, as the program answers them. Install it with
// VokFrameworkHost::ScopedInstall.
struct UserTables : VokNeutralFrameworkHost
{
    QString userName(const QString& uid) override;
    QString userEmail(const QString& uid) override;
    QString defaultBookId() override;
    void recordCurrentBook(const QString& uid, const QString& bookId) override;
};

// Installs UserTables for the rest of the test process, for fixtures that
// outlive any one scope.
void answerSettingsFromTables();

// ---- Builders for the app, exam, favourite, grade and migration tests ----

// The previous program version's user database of uid at the place a login
// looks for it, in the older layout: kbase ids as object ids in "kbid", mems
// with krid0..krid3 and without book ids, the old file's own krecords
// (_id, bkid) and last_sync (uid, mem_ts). Every table is empty and the
// builder's connection is closed again; returns the path.
QString makeOldUserDatabase(DataFixture& fixture, const QString& uid = DataFixture::defaultUid());
// Closes the fixture's own connection on a file, so that nothing holds it.
void closeFixtureFile(const QString& file);
// The plan SQLite chooses for a statement on db, its steps joined by "; ",
// its values left unbound (a plan does not depend on them); empty when the
// plan cannot be asked.
QString queryPlan(QSqlDatabase db, const QString& statement);
// A kbase row (iid, object id) in the core database; the app row stays.
void addCoreKbase(DataFixture& fixture, int iid, const QString& objectId);

// ---- Builders for the sound and picture tests ----

// One sound of a fixture voice pack: the spoken name and its bytes.
struct FixtureVoice
{
    QString name;
    QByteArray sound;
};

// Gives a kbase of the fixture a voice pack id and reads the catalogue again.
void setKbaseVoicePack(DataFixture& fixture, int kbiid, int voicePackId = 1);
// A voice pack of a kbase in the data folder: the index
// "packs/pack_kbase_<kbiid>_voices.rdb" made from the shipped voice schema
// and the data file "packs/pack_kbase_<kbiid>_voices.dat" holding the
// sounds back to back after a few filler bytes. Returns the index's path.
QString makeVoicePack(DataFixture& fixture, int kbiid, const QList<FixtureVoice>& voices);
// A short mono 16-bit PCM WAV file of a square tone, in memory.
QByteArray makeWav(int msecs, int sampleRate = 8000);

} // namespace VokTest
