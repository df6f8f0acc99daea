#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <atomic>

#include <sched.h>

#include "countingvfs.h"
#include "fixturedata.h"
#include "vokbackgroundpriority.h"
#include "vokdatabase.h"
#include "vokfileutil.h"
#include "vokkrecorddbguard.h"
#include "vokpackdatabases.h"
#include "vokpackindexer.h"
#include "vokpackindexes.h"
#include "vokpackupgrade.h"
#include "voksqlstop.h"
#include "voktest.h"

using VokTest::DataFixture;

namespace {
const QString Book = QStringLiteral("5c00000000000000000000b1");
constexpr int Items = 20;

// A pack as an older build made it: the book-order index without the
// columns that make it covering, two indexes missing, one index of its own.
QString olderPack(DataFixture& fixture, int packId)
{
    const QString path = fixture.makePack(packId, Book, VokTest::numberedItems(Items));
    for (const char* statement : {"DROP INDEX krecords_bkid_decoration_ord",
                                  "CREATE INDEX krecords_bkid_decoration_ord ON krecords (bkid, decoration, ord)",
                                  "DROP INDEX krecords_ref_id", "DROP INDEX krecords_bkid_ord",
                                  "CREATE INDEX krecords_question ON krecords (question ASC)"})
        fixture.exec(path, statement);
    return path;
}

// What a file holds, read through a connection of its own each time (a
// kept connection would go on reading a file that was renamed over).
QVariant fresh(const QString& file, const QString& sql)
{
    const QString name = QStringLiteral("check_%1").arg(QRandomGenerator::global()->generate());
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(file);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery query(db);
            QStringList rows;
            if (query.exec(sql)) {
                while (query.next())
                    rows << query.value(0).toString();
            }
            value = rows.size() == 1 ? QVariant(rows.first()) : QVariant(rows);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

QStringList indexesOf(const QString& file)
{
    return fresh(file, "select name || ': ' || sql from sqlite_master where type = 'index' and sql is not null "
                       "order by name")
        .toStringList();
}

QByteArray md5Of(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5) : QByteArray();
}

// Runs work on a thread of its own, as the indexer does.
void onWorker(const std::function<void()>& work)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    thread->wait();
}

enum class Fault { CopyBlocked, CopyDamaged, Stopped, PackChanged, PackReplaced };
} // namespace
Q_DECLARE_METATYPE(Fault)

// Installed packs get the pack schema's indexes: copied, indexed and
// swapped in without disturbing readers, or left as they were.
class TestVokPackUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void olderPackGetsTheSchemasIndexesWhileAReaderHoldsIt()
    {
        DataFixture fixture;
        const QString path = olderPack(fixture, 3);
        // The indexes a pack made today has, and the older pack's own one.
        const QString current = fixture.makePack(8, Book, VokTest::numberedItems(2));
        QStringList expected = indexesOf(current);
        expected << "krecords_question: CREATE INDEX krecords_question ON krecords (question ASC)";
        expected.sort();
        QVERIFY(indexesOf(path) != expected);

        VokPackDatabases* packs = VokPackDatabases::instance();
        QVERIFY(packs->attachPack(3));
        packs->release(3, true);
        QSqlDatabase db;
        QVERIFY(packs->database(db, 3, 0));
        int read = 0;
        {
            QSqlQuery reader(db);
            QVERIFY(reader.exec("select question from krecords order by id"));
            while (read < 5 && reader.next())
                ++read;

            VokPackUpgrade upgrade(3);
            QVERIFY(upgrade.needed());
            bool upgraded = false;
            onWorker([&] { upgraded = upgrade.run(); });
            QVERIFY(upgraded);
            QVERIFY(!QFileInfo::exists(upgrade.copyPath()));
            // The reader finishes on the file it opened.
            while (reader.next())
                ++read;
        }
        QCOMPARE(read, Items);
        packs->release(3, true);
        QCOMPARE(indexesOf(path), expected);
        QCOMPARE(fresh(path, "select count(*) from krecords").toInt(), Items);
        QVERIFY(!VokPackUpgrade(3).needed());

        // The pool's next use opens the new file, and the user connection
        // attaches it again.
        QSqlDatabase again;
        VokKrecordDbGuard guard(3, packs->database(again, 3, 0));
        QVERIFY(guard.obtained());
        QSqlQuery query(again);
        QVERIFY(query.exec("select count(*) from sqlite_master where name = 'krecords_ref_id'") && query.next());
        QCOMPARE(query.value(0).toInt(), 1);
        VokKrecordDbGuard attached(3, packs->attachPack(3));
        QSqlQuery user(VokDatabase::instance()->connection());
        QVERIFY(user.exec("select count(*) from pack_3.sqlite_master where name = 'krecords_ref_id'") && user.next());
        QCOMPARE(user.value(0).toInt(), 1);
    }

    void failureLeavesThePackAsItWas_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("the folder takes no copy") << Fault::CopyBlocked;
        QTest::newRow("the copy is damaged") << Fault::CopyDamaged;
        QTest::newRow("stopped") << Fault::Stopped;
        QTest::newRow("the pack changed meanwhile") << Fault::PackChanged;
        QTest::newRow("the pack was replaced meanwhile") << Fault::PackReplaced;
    }
    void failureLeavesThePackAsItWas()
    {
        QFETCH(Fault, fault);
        DataFixture fixture;
        const QString path = olderPack(fixture, 4);
        VokSqlStop stop;
        VokPackUpgrade upgrade(4, &stop);
        if (fault == Fault::CopyBlocked)
            QVERIFY(QDir().mkpath(upgrade.copyPath()));
        const bool copied = upgrade.copy();
        QCOMPARE(copied, fault != Fault::CopyBlocked);
        if (fault == Fault::CopyDamaged) {
            QFile copy(upgrade.copyPath());
            QVERIFY(copy.open(QIODevice::ReadWrite));
            QVERIFY(copy.seek(4096));
            copy.write(QByteArray(int(copy.size()) - 4096, '\xa5'));
        }
        if (fault == Fault::Stopped)
            stop.stop();
        const bool indexed = upgrade.index();
        if (fault == Fault::PackChanged)
            QVERIFY(fixture.exec(path, "insert into krecords (id, question) values (99, 'late')"));
        if (fault == Fault::PackReplaced) {
            const QString download = fixture.makePack(14, Book, VokTest::numberedItems(3));
            QVERIFY(QFile::rename(path, path + ".old") && QFile::rename(download, path));
        }
        // The pack as the fault left it: whatever happens next must not
        // touch it.
        const QByteArray before = md5Of(path);
        const QStringList indexesBefore = indexesOf(path);
        bool installed = false;
        onWorker([&] { installed = upgrade.install(); });
        QVERIFY(!(copied && indexed && installed));
        // The faults after the index step meet a good copy: the pool's own
        // check refuses it.
        if (fault == Fault::PackChanged || fault == Fault::PackReplaced)
            QVERIFY(copied && indexed);
        if (fault == Fault::CopyDamaged)
            QVERIFY(!indexed);
        QCOMPARE(md5Of(path), before);
        QCOMPARE(indexesOf(path), indexesBefore);
        QVERIFY(!QFileInfo(upgrade.copyPath()).isFile());
        QSqlDatabase db;
        VokKrecordDbGuard guard(4, VokPackDatabases::instance()->database(db, 4, 0));
        QVERIFY(guard.obtained());
        QSqlQuery query(db);
        QVERIFY(query.exec("select count(*) from krecords") && query.next());
        QCOMPARE(query.value(0).toInt(), fault == Fault::PackChanged ? Items + 1 : fault == Fault::PackReplaced ? 3 : Items);
    }

    // The copy of a pack went in one step of SQLite's backup, which no stop
    // reached: an exit during the copy of a large pack waited for all of it
    // (a minute for a million items beside a busy core, where the copier's
    // share cannot be raised), and the part copied stayed on the disk. A
    // stop now ends the copy within a step, and what was copied goes.
    void aStopEndsTheCopyWithinAStepAndRemovesIt()
    {
        DataFixture fixture;
        const QString path = fixture.makePack(7, Book, VokTest::numberedItems(20000));
        VokTest::CountingVfs vfs;
        VokSqlStop stop;
        VokPackUpgrade upgrade(7, &stop);
        vfs.watch(path, INT_MAX, {});
        QVERIFY(upgrade.copy());
        const int allReads = vfs.reads();
        QVERIFY2(allReads > 4 * VokFileUtil::CopyStepPages, qPrintable(QString::number(allReads)));

        const int stopAt = 50;
        vfs.watch(path, stopAt, [&stop] { stop.stop(); });
        QVERIFY(!upgrade.copy());
        QVERIFY2(
            vfs.reads() <= stopAt + VokFileUtil::CopyStepPages,
            qPrintable(QStringLiteral("%1 pages read after the stop, of %2").arg(vfs.reads() - stopAt).arg(allReads)));
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            QVERIFY2(!QFileInfo::exists(upgrade.copyPath() + suffix), suffix);
    }

    void indexerUpgradesEveryOlderPackOnce()
    {
        DataFixture fixture;
        const QString older = olderPack(fixture, 5);
        const QString current = fixture.makePack(6, Book, VokTest::numberedItems(3));
        const QByteArray currentBefore = md5Of(current);
        // The program folder's packs are installed packs too.
        const QVector<int> installed = VokPackIndexer::installedPacks();
        QVERIFY(installed.contains(5) && installed.contains(6));
        VokPackIndexer* indexer = VokPackIndexer::instance();
        QSignalSpy upgraded(indexer, &VokPackIndexer::packUpgraded);
        // Copying and indexing a large pack takes the weakest share of a
        // core, and still ends beside busy ones.
        std::atomic<int> policy{-1};
        std::atomic<int> nice{-100};
        const QMetaObject::Connection during = connect(
            indexer, &VokPackIndexer::packUpgraded, this,
            [&policy, &nice] {
                nice = VokBackgroundPriority::currentNice();
                policy = sched_getscheduler(0);
            },
            Qt::DirectConnection);
        indexer->startOnce();
        QVERIFY(indexer->wait(30000));
        QObject::disconnect(during);
        QCOMPARE(policy.load(), int(SCHED_OTHER));
        QCOMPARE(nice.load(), VokBackgroundPriority::Nice);
        QCOMPARE(upgraded.count(), 1);
        QCOMPARE(upgraded.first().first().toInt(), 5);
        // A second start in the same run looks at nothing again.
        indexer->startOnce();
        QVERIFY(indexer->wait(30000));
        QCOMPARE(upgraded.count(), 1);
        QVERIFY(!VokPackUpgrade(5).needed());
        QCOMPARE(md5Of(current), currentBefore);
        QCOMPARE(fresh(older, "select count(*) from krecords").toInt(), Items);
    }

    void schemaIndexesComeFromThePackSchema()
    {
        // Each statement is one the shipped schema file holds, in its order.
        QFile schema(VokTest::binDir() + "/schema/pack.sql");
        QVERIFY(schema.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(schema.readAll()).simplified();
        const QStringList statements = VokPackIndexes::schemaStatements();
        QVERIFY(statements.size() >= 6);
        int at = 0;
        for (const QString& statement : statements) {
            const int found = text.indexOf(statement.simplified(), at);
            QVERIFY2(found >= at, qPrintable(statement));
            at = found;
        }
    }
};

VOK_TEST_MAIN_CORE(TestVokPackUpgrade)
#include "tst_vokpackupgrade.moc"
