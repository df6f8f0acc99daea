#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include "apppref.h"
#include "fakeclock.h"
#include "fixturedata.h"
#include "holdingproxy.h"
#include "standinfixture.h"
#include "syncjobdriver.h"
#include "synctestdata.h"
#include "vokdatasynccontroller.h"
#include "vokkrecords.h"
#include "vokpackdownload.h"
#include "vokpackfiles.h"
#include "vokpacksmd5sync.h"
#include "vokpacksync.h"
#include "voksession.h"
#include "voktest.h"

using VokTest::DataFixture;
using VokTest::StandinFixture;
using VokTest::readFile;
using VokTest::zipOf;

namespace {

// A pack whose install takes much longer than a stop may wait.
constexpr int LongInstallEntries = 9000;
constexpr int LongInstallEntryBytes = 4 * 1024;

QString installedQuestion(int packId)
{
    const QString path = VokPackFiles::databasePath(packId);
    if (path.isEmpty())
        return QString();
    QString question;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "pack_reader");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec("select question from krecords") && query.next())
                question = query.value(0).toString();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase("pack_reader");
    return question;
}

// A pack database of many pages, damaged as kind says.
QByteArray damagedPack(const QString& kind)
{
    if (kind == "empty")
        return QByteArray();
    QTemporaryDir dir;
    const QString path = dir.filePath("pack.rdb");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "damaged_maker");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (kind == "another database") {
                query.exec("create table notes (id integer, text text)");
                query.exec("insert into notes values (1, 'not a pack')");
            } else {
                query.exec("create table krecords (id integer, _id text, ref_id text, bkid text, question text)");
                db.transaction();
                query.prepare("insert into krecords values (?, ?, ?, 'b1', ?)");
                for (int i = 1; i <= 400; ++i) {
                    query.addBindValue(i);
                    query.addBindValue(QStringLiteral("k%1").arg(i));
                    query.addBindValue(QStringLiteral("k%1").arg(i));
                    query.addBindValue(QStringLiteral("question %1 ").arg(i).repeated(12));
                    query.exec();
                }
                db.commit();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase("damaged_maker");
    const QByteArray good = readFile(path);
    QByteArray garbage(good.size(), '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + 13) % 251);
    if (kind == "cut in half")
        return good.left(good.size() / 2);
    if (kind == "garbage after a valid header")
        return good.left(100) + garbage.mid(100);
    if (kind == "header overwritten")
        return garbage.left(100) + good.mid(100);
    if (kind == "100 bytes")
        return good.left(100);
    return good;
}

} // namespace

// The pack job against a stand-in server whose files each case writes: two
// downloads at a time, a queue behind them, md5-gated installs, cancels,
// failures that free their download, retries with back-off and resumed
// transfers; and the outdated-pack lists rebuilt from the newest md5s.
class TestVokPackSync : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<StandinFixture> m_standin;

    QString packsFolder() const { return m_root->path() + "/books/packs"; }
    // Serves pack id with a database asking question; md5: of the zip
    // unless given.
    QByteArray servePack(int packId, const QString& question, const QByteArray& md5 = QByteArray())
    {
        return VokTest::servePack(packsFolder(), packId, question, md5);
    }
    QString zipPath(int packId) const { return QStringLiteral("/books/packs/pack_%1.zip").arg(packId); }
    int requestsOf(const QString& path) { return m_standin->paths().count(path); }
    VokDataSyncController* controller() { return VokDataSyncController::instance(); }
    VokPackSync* packJob() { return static_cast<VokPackSync*>(controller()->job(VokDataSyncController::Packs)); }

    // Waits until every id has an outcome signal (finished or failed).
    bool waitForOutcomes(QSignalSpy& finished, QSignalSpy& failed, int count, int timeoutMs = 20000)
    {
        return QTest::qWaitFor([&] { return finished.count() + failed.count() >= count; }, timeoutMs);
    }
    static QList<int> ids(const QSignalSpy& spy)
    {
        QList<int> list;
        for (const QList<QVariant>& signal : spy)
            list << signal.at(0).toInt();
        return list;
    }

private slots:
    void init()
    {
        m_fixture.reset(new DataFixture);
        m_root.reset(new QTemporaryDir);
        StandinOptions options;
        options.root = m_root->path().toStdString();
        m_standin.reset(new StandinFixture(options));
        QVERIFY(m_standin->started());
        m_standin->recordRequests();
    }
    void cleanup()
    {
        VokDataSyncController::destroyInstance();
        VokSession::setDefaultIdleLimit(VokSession::DefaultIdleLimitMs);
        m_standin.reset();
        m_root.reset();
        m_fixture.reset();
        VokPackSync::clearOutdated();
    }

    void installsAndAnEqualMd5FetchesNoZip()
    {
        const QByteArray zip = servePack(4, "four");
        QSignalSpy finished(controller(), &VokDataSyncController::packDownloadSyncFinished);
        QSignalSpy ended(controller(), &VokDataSyncController::syncPackFinished);
        QVERIFY(controller()->downloadPack(4, false));
        QVERIFY(finished.wait(20000));
        QCOMPARE(installedQuestion(4), QString("four"));
        QCOMPARE(VokDataSync::storedMd5("pack_4.md5"), VokTest::md5Of(zip));
        QVERIFY(QTest::qWaitFor([&] { return ended.count() == 1; }, 5000));
        QCOMPARE(controller()->packState(4), int(VokDataSyncController::PackFinished));

        QVERIFY(controller()->downloadPack(4, false));
        QVERIFY(QTest::qWaitFor([&] { return finished.count() == 2; }, 20000));
        QCOMPARE(requestsOf(zipPath(4)), 1);
        QCOMPARE(requestsOf("/books/packs/pack_4.md5"), 2);
    }

    void aThirdPackWaitsForAFreeDownload()
    {
        for (int id : {1, 2, 3})
            servePack(id, QStringLiteral("pack %1").arg(id));
        // The first two zips are held until pack 3 has been seen waiting.
        VokTest::HoldingProxy proxy(m_standin->baseUrl());
        proxy.hold(zipPath(1));
        proxy.hold(zipPath(2));
        QSignalSpy started(controller(), &VokDataSyncController::packDownloadSyncStarted);
        QSignalSpy finished(controller(), &VokDataSyncController::packDownloadSyncFinished);
        for (int id : {1, 2, 3})
            QVERIFY(controller()->downloadPack(id, false));
        QCOMPARE(packJob()->queued(), QVector<int>{3});
        QCOMPARE(controller()->packDownloadState(3), 0);
        QCOMPARE(controller()->packDownloadState(9), -1);
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QStringList asked = proxy.requests();
                return asked.contains(zipPath(1)) && asked.contains(zipPath(2));
            },
            10000));
        QVERIFY(proxy.waitForHeld());
        QVERIFY(!ids(started).contains(3));
        QCOMPARE(packJob()->queued(), QVector<int>{3});
        proxy.release();
        QVERIFY(QTest::qWaitFor([&] { return finished.count() == 3; }, 20000));
        // Pack 3 started only once one of the first two had finished.
        QCOMPARE(ids(started).last(), 3);
        QVERIFY(ids(finished).indexOf(3) > 0);
        for (int id : {1, 2, 3})
            QCOMPARE(installedQuestion(id), QStringLiteral("pack %1").arg(id));
    }

    // A pack asked for again while it is queued or downloading (a second
    // page, the book's question, a second click) is the same request: it
    // is fetched and installed once and never fails over its own copy.
    void aPackOnItsWayIsNotQueuedTwice()
    {
        for (int id : {1, 2, 3})
            servePack(id, QStringLiteral("pack %1").arg(id));
        VokTest::HoldingProxy proxy(m_standin->baseUrl());
        proxy.hold(zipPath(1));
        proxy.hold(zipPath(2));
        QSignalSpy finished(controller(), &VokDataSyncController::packDownloadSyncFinished);
        QSignalSpy failed(controller(), &VokDataSyncController::packDownloadSyncFailed);
        for (int id : {1, 2, 3})
            QVERIFY(controller()->downloadPack(id, false));
        QVERIFY(proxy.waitForHeld());
        // Pack 1 downloading, pack 3 waiting: asked again, both stay one.
        for (int id : {1, 3, 1, 3})
            QVERIFY(controller()->downloadPack(id, false));
        QCOMPARE(packJob()->queued(), QVector<int>{3});
        proxy.release();
        QVERIFY(waitForOutcomes(finished, failed, 3));
        QVERIFY(QTest::qWaitFor([&] { return controller()->queue().isEmpty(); }, 5000));
        QCOMPARE(ids(failed), QList<int>());
        QList<int> done = ids(finished);
        std::sort(done.begin(), done.end());
        QCOMPARE(done, QList<int>({1, 2, 3}));
        for (int id : {1, 2, 3}) {
            QCOMPARE(requestsOf(zipPath(id)), 1);
            QCOMPARE(installedQuestion(id), QStringLiteral("pack %1").arg(id));
        }
    }

    void cancellingQueuedAndRunningPacks()
    {
        servePack(11, VokTest::longQuestion());
        servePack(12, "pack 12");
        servePack(13, "pack 13");
        m_standin->setSwitch(zipPath(11), "slow:300");
        m_standin->setSwitch(zipPath(12), "stall:1500");
        QSignalSpy canceled(controller(), &VokDataSyncController::packDownloadSyncCanceled);
        QSignalSpy finished(controller(), &VokDataSyncController::packDownloadSyncFinished);
        QSignalSpy progress(controller(), &VokDataSyncController::packDonwloadProgress);
        for (int id : {11, 12, 13})
            QVERIFY(controller()->downloadPack(id, false));

        // A queued pack leaves the queue with one signal.
        QVERIFY(controller()->cancelPack(13, false));
        QCOMPARE(ids(canceled), QList<int>{13});
        QVERIFY(packJob()->queued().isEmpty());

        // A running pack: once its zip is on the way it stops, installs
        // nothing, and its partial zip goes.
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const QList<QVariant>& signal : qAsConst(progress)) {
                    if (signal.at(0).toInt() == 11)
                        return true;
                }
                return false;
            },
            10000));
        QVERIFY(controller()->cancelPack(11, false));
        QVERIFY(QTest::qWaitFor([&] { return canceled.count() == 2; }, 10000));
        QCOMPARE(ids(canceled).last(), 11);
        QVERIFY(QTest::qWaitFor([&] { return finished.count() == 1; }, 20000));
        QCOMPARE(ids(finished), QList<int>{12});
        QVERIFY(!VokPackFiles::hasDatabasePath(11));
        QVERIFY(!VokPackFiles::hasDatabasePath(13));
        QVERIFY(!QFile::exists(AppPref::instance()->tempDir() + "/pack_11.zip"));
        QVERIFY(VokDataSync::storedMd5("pack_11.md5").isEmpty());
        QCOMPARE(controller()->packState(11), int(VokDataSyncController::PackCanceled));
    }

    void failuresFreeTheirDownload_data()
    {
        QTest::addColumn<QString>("fault");
        // No md5 to check against: the pack fails at once.
        QTest::newRow("md5 404") << "md5 404";
        QTest::newRow("md5 not an md5") << "md5 text";
        // One flipped byte: the zip does not match its md5.
        QTest::newRow("zip with a flipped byte") << "corrupt zip";
        QTest::newRow("zip that is no zip") << "no zip";
    }
    void failuresFreeTheirDownload()
    {
        QFETCH(QString, fault);
        // Pack 1 keeps one download busy: its zip is held until the others
        // have ended.
        VokTest::HoldingProxy proxy(m_standin->baseUrl());
        proxy.hold(zipPath(1));
        servePack(1, "one");
        const QByteArray zip = servePack(2, "two");
        servePack(3, "three");
        if (fault == "md5 404")
            QFile::remove(packsFolder() + "/pack_2.md5");
        if (fault == "md5 text")
            servePack(2, "two", "<html>not found</html>");
        if (fault == "corrupt zip" || fault == "no zip") {
            QByteArray bad = fault == "no zip" ? QByteArray("PK not really a zip") : zip;
            if (fault == "corrupt zip")
                bad[bad.size() / 2] = char(bad.at(bad.size() / 2) ^ 0x5a);
            QFile file(packsFolder() + "/pack_2.zip");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bad);
        }
        QSignalSpy finished(controller(), &VokDataSyncController::packDownloadSyncFinished);
        QSignalSpy failed(controller(), &VokDataSyncController::packDownloadSyncFailed);
        QSignalSpy ended(controller(), &VokDataSyncController::syncPackFinished);
        QSignalSpy runFailed(controller(), &VokDataSyncController::syncPackFailed);
        for (int id : {1, 2, 3})
            QVERIFY(controller()->downloadPack(id, false));
        QVERIFY(proxy.waitForHeld());
        // Pack 2's failure frees its download: pack 3 gets it while pack 1
        // still holds the other.
        QVERIFY(waitForOutcomes(finished, failed, 2));
        QCOMPARE(ids(failed), QList<int>{2});
        QCOMPARE(ids(finished), QList<int>{3});
        proxy.release();
        QVERIFY(waitForOutcomes(finished, failed, 3));
        QCOMPARE(ids(failed), QList<int>{2});
        QCOMPARE(ids(finished), QList<int>({3, 1}));
        QVERIFY(!VokPackFiles::hasDatabasePath(2));
        QVERIFY(VokDataSync::storedMd5("pack_2.md5").isEmpty());
        QVERIFY(!QFile::exists(AppPref::instance()->tempDir() + "/pack_2.zip"));
        // The job ends once both downloads are idle: failed, for pack 2.
        QVERIFY(QTest::qWaitFor([&] { return runFailed.count() == 1; }, 5000));
        QCOMPARE(ended.count(), 0);
        QCOMPARE(packJob()->state(), int(VokDataSyncBase::JobFailure));
        QVERIFY(controller()->queue().isEmpty());
    }

    void anHttpFailureRetriesWithBackOffThenFails()
    {
        FakeClock clock;
        servePack(5, "five");
        m_standin->setSwitch(zipPath(5), "500");
        QSignalSpy failed(controller(), &VokDataSyncController::packDownloadSyncFailed);
        QSignalSpy ended(controller(), &VokDataSyncController::syncPackFailed);
        QVERIFY(controller()->downloadPack(5, false));
        QVERIFY(QTest::qWaitFor([&] { return requestsOf(zipPath(5)) == 1; }, 10000));
        // No retry before its time: the first waits 2 seconds.
        QTest::qWait(600);
        QCOMPARE(requestsOf(zipPath(5)), 1);
        QVERIFY(QTest::qWaitFor(
            [&] {
                clock.advanceSecs(61);
                return failed.count() == 1;
            },
            30000));
        QCOMPARE(requestsOf(zipPath(5)), VokPackSync::MaxTries);
        QCOMPARE(ids(failed), QList<int>{5});
        QVERIFY(QTest::qWaitFor([&] { return ended.count() == 1; }, 5000));
        QVERIFY(!VokPackFiles::hasDatabasePath(5));
    }

    // Logging out, signing in, the sync box's Close and the program's exit
    // all stop the sync. A large pack being installed stops between its
    // entries, so the stop returns within seconds, not after the install;
    // the pack is not taken and its md5 is not stored.
    void aStopDuringALongInstallEndsInSeconds()
    {
        const QString zipFile = packsFolder() + "/pack_8.zip";
        QVERIFY(QDir().mkpath(packsFolder()));
        {
            QuaZip zip(zipFile);
            QVERIFY(zip.open(QuaZip::mdCreate));
            QByteArray sound(LongInstallEntryBytes, '\0');
            for (int i = 0; i < LongInstallEntries; ++i) {
                for (int at = 0; at < sound.size(); at += 64)
                    sound[at] = char(i + at);
                QuaZipFile entry(&zip);
                // Stored: the test makes its archive quickly.
                QVERIFY(entry.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("voices8/w%1.mp3").arg(i)),
                                   nullptr, 0, 0, 0));
                QCOMPARE(entry.write(sound), qint64(sound.size()));
                entry.close();
            }
            QuaZipFile pack(&zip);
            QVERIFY(pack.open(QIODevice::WriteOnly, QuaZipNewInfo("pack_8.rdb")));
            pack.write(VokTest::packDatabase("eight"));
            pack.close();
            zip.close();
        }
        QVERIFY(VokTest::writeFile(packsFolder() + "/pack_8.md5", VokTest::md5Of(readFile(zipFile))));
        QVERIFY(controller()->downloadPack(8, false));
        const QDir sounds(AppPref::instance()->booksPath() + "/voices8");
        // The install is under way.
        QTRY_VERIFY_WITH_TIMEOUT(sounds.entryList(QDir::Files).size() > 20, 60000);
        QElapsedTimer clock;
        clock.start();
        controller()->stopSync();
        const qint64 took = clock.elapsed();
        const int written = sounds.entryList(QDir::Files).size();
        qInfo("the stop took %lld ms; %d of %d entries were written", took, written, LongInstallEntries);
        QVERIFY2(took < 3000, qPrintable(QString::number(took)));
        QVERIFY(!controller()->isRunning());
        QVERIFY(controller()->queue().isEmpty());
        QVERIFY(written < LongInstallEntries);
        QVERIFY(!VokPackFiles::hasDatabasePath(8));
        QVERIFY(VokDataSync::storedMd5("pack_8.md5").isEmpty());
    }

    // A zip cut on the way, book data or voice data, goes on from the bytes
    // on disk: the retry asks for the rest only. A server that ignores the
    // range sends the whole zip again, which is written from the start. The
    // server goes quiet after half the zip and the idle limit cuts it, so
    // that the half surely reached the program first.
    void anInterruptedTransferResumes_data()
    {
        QTest::addColumn<bool>("voice");
        QTest::addColumn<QString>("later");
        QTest::newRow("pack, resumed with a range") << false << "";
        QTest::newRow("pack, server ignores the range") << false << "norange";
        QTest::newRow("voice zip, resumed with a range") << true << "";
    }
    void anInterruptedTransferResumes()
    {
        QFETCH(bool, voice);
        QFETCH(QString, later);
        FakeClock clock;
        // Big enough that half of it reaches the disk before the cut.
        QByteArray zip;
        QString zipName = zipPath(6);
        if (voice) {
            zipName = QStringLiteral("/books/packs/pack_6_voices.zip");
            QList<QPair<QString, QByteArray>> sounds;
            for (int i = 0; i < 8; ++i)
                sounds.append(
                    {QStringLiteral("voices6/w%1.mp3").arg(i), VokTest::longQuestion().toUtf8() + char('a' + i)});
            zip = zipOf(sounds);
            QVERIFY(VokTest::writeFile(m_root->path() + zipName, zip));
            QVERIFY(VokTest::writeFile(packsFolder() + "/pack_6_voices.md5", VokTest::md5Of(zip)));
        } else {
            zip = servePack(6, VokTest::longQuestion());
        }
        if (!later.isEmpty())
            m_standin->setSwitch("/books/packs/pack_6*.z*", later);
        QVERIFY(m_standin->setSwitch(zipName, "truncate:3000", 1));
        VokSession::setDefaultIdleLimit(1000);
        QSignalSpy finished(controller(), &VokDataSyncController::packDownloadSyncFinished);
        QVERIFY(controller()->downloadPack(6, voice));
        QVERIFY(QTest::qWaitFor(
            [&] {
                clock.advanceSecs(3);
                return finished.count() == 1;
            },
            30000));
        // The server notes a request once its answer has ended (the held
        // one last), and the network layer may send a request again on a
        // connection the server closed: the first asked for the whole zip,
        // every other one for the rest.
        QTRY_VERIFY_WITH_TIMEOUT(m_standin->rangesOf(zipName).contains(QString()), 30000);
        const QStringList ranges = m_standin->rangesOf(zipName);
        QCOMPARE(ranges.count(QString()), 1);
        QVERIFY2(ranges.size() >= 2, qPrintable(ranges.join(", ")));
        for (const QString& range : ranges) {
            QVERIFY2(range.isEmpty()
                         || (range.startsWith(QLatin1String("bytes=")) && range != QLatin1String("bytes=0-")),
                     qPrintable(ranges.join(", ")));
        }
        if (voice) {
            QCOMPARE(VokDataSync::storedMd5("pack_6_voices.md5"), VokTest::md5Of(zip));
            QCOMPARE(readFile(AppPref::instance()->booksPath() + "/voices6/w7.mp3"),
                     VokTest::longQuestion().toUtf8() + 'h');
        } else {
            QCOMPARE(installedQuestion(6), VokTest::longQuestion());
            QCOMPARE(VokDataSync::storedMd5("pack_6.md5"), VokTest::md5Of(zip));
        }
    }

    // A server that does not say the size gives no percent: the pack is
    // under way all the same, so its page shows it and a second click does
    // not fetch it twice.
    void aTransferOfUnknownSizeStaysUnderWay()
    {
        servePack(4, VokTest::longQuestion());
        QVERIFY(m_standin->setSwitch(zipPath(4), "trickle:5"));
        QVERIFY(controller()->downloadPack(4, false));
        const QFileInfo partial(AppPref::instance()->tempDir() + "/pack_4.zip");
        QVERIFY(QTest::qWaitFor(
            [&] {
                QFileInfo now(partial);
                now.refresh();
                return now.exists() && now.size() > 16;
            },
            20000));
        QVERIFY(controller()->packDownloadState(4) >= 0);
        QSignalSpy canceled(controller(), &VokDataSyncController::packDownloadSyncCanceled);
        QVERIFY(controller()->cancelPack(4, false));
        QTRY_COMPARE(controller()->packDownloadState(4), -1);
    }

    // A zip that matches its md5 but whose pack database is no usable pack:
    // the download fails, the installed pack stays as it was, its md5 too,
    // and nothing of the new file is left beside it.
    void aDamagedPackDatabaseIsNotInstalled_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("overInstalled");
        for (const char* kind : {"cut in half", "garbage after a valid header", "header overwritten",
                                 "another database", "empty", "100 bytes"})
            QTest::newRow(kind) << QString(kind) << true;
        QTest::newRow("cut in half, a new pack") << "cut in half" << false;
        QTest::newRow("empty, a new pack") << "empty" << false;
    }
    void aDamagedPackDatabaseIsNotInstalled()
    {
        QFETCH(QString, kind);
        QFETCH(bool, overInstalled);
        QSignalSpy finished(controller(), &VokDataSyncController::packDownloadSyncFinished);
        QSignalSpy failed(controller(), &VokDataSyncController::packDownloadSyncFailed);
        if (overInstalled) {
            servePack(5, "version one");
            QVERIFY(controller()->downloadPack(5, false));
            QVERIFY(finished.wait(20000));
            QVERIFY(QTest::qWaitFor([&] { return controller()->queue().isEmpty(); }, 5000));
        }
        const QByteArray storedBefore = VokDataSync::storedMd5("pack_5.md5");
        const QByteArray zip = VokTest::zipOf({{"pack_5.rdb", damagedPack(kind)}});
        QVERIFY(VokTest::writeFile(packsFolder() + "/pack_5.zip", zip));
        QVERIFY(VokTest::writeFile(packsFolder() + "/pack_5.md5", VokTest::md5Of(zip)));
        QVERIFY(controller()->downloadPack(5, false));
        QVERIFY(waitForOutcomes(finished, failed, overInstalled ? 2 : 1));
        QCOMPARE(ids(failed), QList<int>{5});
        QCOMPARE(installedQuestion(5), overInstalled ? QString("version one") : QString());
        QCOMPARE(VokDataSync::storedMd5("pack_5.md5"), storedBefore);
        const QStringList left = QDir(AppPref::instance()->packsPath()).entryList({"pack_5*"}, QDir::Files);
        QCOMPARE(left, overInstalled ? QStringList{"pack_5.rdb"} : QStringList());
    }

    // A partial zip left by a cut transfer of an older, longer version:
    // the server cannot resume it (416), so it goes and the zip comes whole.
    void aPartialZipLongerThanTheNewOneIsFetchedWhole()
    {
        FakeClock clock;
        const QByteArray zip = servePack(6, "six");
        const QString partial = AppPref::instance()->tempDir() + "/pack_6.zip";
        QVERIFY(VokTest::writeFile(partial, QByteArray(zip.size() + 4096, 'x')));
        QSignalSpy finished(controller(), &VokDataSyncController::packDownloadSyncFinished);
        QSignalSpy failed(controller(), &VokDataSyncController::packDownloadSyncFailed);
        QVERIFY(controller()->downloadPack(6, false));
        QVERIFY(QTest::qWaitFor(
            [&] {
                clock.advanceSecs(3);
                return finished.count() + failed.count() == 1;
            },
            30000));
        QCOMPARE(ids(failed), QList<int>());
        QCOMPARE(requestsOf(zipPath(6)), 2);
        QCOMPARE(installedQuestion(6), QString("six"));
        QCOMPARE(VokDataSync::storedMd5("pack_6.md5"), VokTest::md5Of(zip));
    }

    // "Update" on a pack the md5 list marked outdated while the pack's own
    // md5 names the installed version: there is nothing newer to fetch, and
    // the mark goes with that answer, so the pages stop offering it.
    void anOutdatedMarkGoesWhenThePackHasNothingNewer()
    {
        servePack(4, "four");
        QSignalSpy finished(controller(), &VokDataSyncController::packDownloadSyncFinished);
        QVERIFY(controller()->downloadPack(4, false));
        QVERIFY(finished.wait(20000));
        QVERIFY(QTest::qWaitFor([&] { return controller()->queue().isEmpty(); }, 5000));
        VokPackSync::markOutdated(4, false);
        QVERIFY(controller()->downloadPack(4, false));
        QVERIFY(QTest::qWaitFor([&] { return finished.count() == 2; }, 20000));
        QVERIFY(!VokPackSync::isOutdated(4, false));
        QCOMPARE(requestsOf(zipPath(4)), 1);
        QCOMPARE(installedQuestion(4), QString("four"));
    }

    // The list of newest md5s is taken only whole and only when it is the
    // list the user information named: one that fails its check leaves the
    // newest md5s and the stored list md5 as they were, and the run fails.
    void theMd5ListIsTakenOnlyWhole_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("the named list") << "";
        QTest::newRow("another list than the one named") << "md5";
        QTest::newRow("no list named") << "none";
        QTest::newRow("the named list, but no zip") << "no zip";
    }
    void theMd5ListIsTakenOnlyWhole()
    {
        QFETCH(QString, fault);
        const QByteArray oldMd5 = "ffffffffffffffffffffffffffffffff";
        const QByteArray newMd5 = "0123456789abcdef0123456789abcdef";
        const QByteArray zip =
            fault == "no zip" ? QByteArray("PK not really a zip") : VokTest::zipOf({{"pack_3.md5", newMd5}});
        QVERIFY(VokTest::writeFile(packsFolder() + "/" + VokPacksMd5Sync::listName(), zip));
        QDir().mkpath(VokPacksMd5Sync::latestDir());
        QVERIFY(VokTest::writeFile(VokPacksMd5Sync::latestDir() + "/pack_3.md5", oldMd5));
        QVERIFY(VokDataSync::storeMd5("md5s.md5", "old list"));
        VokPacksMd5Sync job;
        const QByteArray named = fault == "none"  ? QByteArray()
                                 : fault == "md5" ? QByteArray(32, 'a')
                                                  : VokTest::md5Of(zip);
        job.setExpectedMd5(QString::fromLatin1(named));
        VokTest::SyncJobDriver driver(&job);
        QVERIFY(driver.runToEnd());
        const bool taken = fault.isEmpty();
        // Without a named list there is nothing to fetch: the run ends at once.
        QCOMPARE(driver.events().last(),
                 taken || fault == "none" ? QStringLiteral("finished 6") : QStringLiteral("failed 6"));
        // The server notes a request once its answer has gone.
        QTRY_COMPARE(requestsOf("/books/packs/" + VokPacksMd5Sync::listName()), fault == "none" ? 0 : 1);
        QCOMPARE(readFile(VokPacksMd5Sync::latestDir() + "/pack_3.md5"), taken ? newMd5 : oldMd5);
        QCOMPARE(VokDataSync::storedMd5("md5s.md5"), taken ? VokTest::md5Of(zip) : QByteArray("old list"));
        QCOMPARE(QDir(VokPacksMd5Sync::latestDir()).entryList(QDir::Files), QStringList{"pack_3.md5"});
        QVERIFY(!QFileInfo::exists(VokPacksMd5Sync::latestDir() + ".previous"));
        QVERIFY(!QFileInfo::exists(VokPacksMd5Sync::latestDir() + ".discarded"));
    }

    // A list queued before the user information that names it came (a
    // manual sync queues both at once) is checked against the md5s that
    // came, not those known when it was queued.
    void theMd5ListIsCheckedAgainstTheMd5sThatCame()
    {
        const QByteArray newMd5 = "0123456789abcdef0123456789abcdef";
        const QByteArray zip = VokTest::zipOf({{"pack_3.md5", newMd5}});
        QVERIFY(VokTest::writeFile(packsFolder() + "/" + VokPacksMd5Sync::listName(), zip));
        controller()->setMd5s(QString(32, 'a'));
        QSignalSpy ended(controller(), &VokDataSyncController::syncEnded);
        QVERIFY(controller()->syncPacksMd5());
        controller()->setMd5s(QString::fromLatin1(VokTest::md5Of(zip)));
        QVERIFY(ended.wait(20000));
        QCOMPARE(VokDataSync::storedMd5("md5s.md5"), VokTest::md5Of(zip));
        QCOMPARE(readFile(VokPacksMd5Sync::latestDir() + "/pack_3.md5"), newMd5);
    }

    // A new version never resumes onto the zip of the old one.
    void aNewVersionReplacesTheInstalledOne()
    {
        servePack(7, "version one");
        QSignalSpy finished(controller(), &VokDataSyncController::packDownloadSyncFinished);
        QVERIFY(controller()->downloadPack(7, false));
        QVERIFY(finished.wait(20000));
        QCOMPARE(installedQuestion(7), QString("version one"));
        const QByteArray second = servePack(7, "version two, somewhat longer than the first");
        QVERIFY(QTest::qWaitFor([&] { return controller()->queue().isEmpty(); }, 5000));
        QVERIFY(controller()->downloadPack(7, false));
        QVERIFY(QTest::qWaitFor([&] { return finished.count() == 2; }, 20000));
        QCOMPARE(installedQuestion(7), QString("version two, somewhat longer than the first"));
        QCOMPARE(VokDataSync::storedMd5("pack_7.md5"), VokTest::md5Of(second));
    }

    // The newest md5s against an installed, downloaded pack 8. Only an md5
    // counts: an empty or malformed entry changes nothing, and the
    // downloaded copy goes back to the shipped one only where that one is
    // there.
    void outdatedLists_data()
    {
        QTest::addColumn<QByteArray>("newest");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("shipped");
        QTest::addColumn<bool>("shippedCopy");
        QTest::addColumn<bool>("outdated");
        QTest::addColumn<bool>("downloadedCopyStays");
        QTest::addColumn<QByteArray>("storedAfter");
        const QByteArray newest = "0123456789abcdef0123456789abcdef";
        const QByteArray other = "ffffffffffffffffffffffffffffffff";
        QTest::newRow("equal to the stored md5") << newest << newest << other << true << false << true << newest;
        QTest::newRow("equal to the shipped md5") << newest << other << newest << true << false << false << newest;
        QTest::newRow("different from both") << newest << other << other << true << true << true << other;
        QTest::newRow("equal to the shipped md5, no shipped copy")
            << newest << other << newest << false << true << true << other;
        QTest::newRow("an empty entry, nothing shipped")
            << QByteArray() << other << QByteArray() << false << false << true << other;
        QTest::newRow("an empty entry, an empty shipped md5")
            << QByteArray() << other << QByteArray() << true << false << true << other;
        QTest::newRow("an entry that is no md5") << QByteArray("<html>gone</html>") << other
                                                 << QByteArray("<html>gone</html>") << true << false << true << other;
        QTest::newRow("31 digits") << newest.left(31) << other << newest.left(31) << true << false << true << other;
    }
    void outdatedLists()
    {
        QFETCH(QByteArray, newest);
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, shipped);
        QFETCH(bool, shippedCopy);
        QFETCH(bool, outdated);
        QFETCH(bool, downloadedCopyStays);
        QFETCH(QByteArray, storedAfter);
        m_fixture->makePack(8, DataFixture::demoBookId(), {{"q", "a"}});
        const QString downloaded = VokPackFiles::databasePath(8);
        // The shipped copy of the pack and its md5 in the program folder.
        if (shippedCopy) {
            const QString programPacks = m_fixture->programDir() + "/packs";
            QDir().mkpath(programPacks);
            QVERIFY(QFile::copy(downloaded, programPacks + "/pack_8.rdb"));
        }
        QVERIFY(VokDataSync::storeMd5("pack_8.md5", stored));
        QDir().mkpath(AppPref::instance()->appDirMd5Path());
        QVERIFY(VokTest::writeFile(AppPref::instance()->appDirMd5Path() + "/pack_8.md5", shipped));
        QDir().mkpath(VokPacksMd5Sync::latestDir());
        QVERIFY(VokTest::writeFile(VokPacksMd5Sync::latestDir() + "/pack_8.md5", newest));
        // Not installed: never outdated.
        QVERIFY(VokTest::writeFile(VokPacksMd5Sync::latestDir() + "/pack_9.md5", "0123456789abcdef0123456789abcdef"));

        VokPacksMd5Sync job;
        job.rebuildPackLists();
        QCOMPARE(VokPackSync::isOutdated(8, false), outdated);
        QVERIFY(!VokPackSync::isOutdated(9, false));
        QCOMPARE(QFile::exists(downloaded), downloadedCopyStays);
        QVERIFY(VokPackFiles::hasDatabasePath(8));
        QCOMPARE(VokDataSync::storedMd5("pack_8.md5"), storedAfter);
        QCOMPARE(VokPackSync::firstAvailablePack({9, 8}), outdated ? 0 : 8);
    }

    // A run stopped while it unpacked a new list left part of it and the
    // old list set aside. A start whose list is unchanged reads the old
    // list, put back whole, and not the part: pack 8, newer there than
    // installed, is outdated.
    void theStartReadsTheListSetAsideNotAPartOfTheNext()
    {
        const QByteArray newest = "0123456789abcdef0123456789abcdef";
        m_fixture->makePack(8, DataFixture::demoBookId(), {{"q", "a"}});
        QVERIFY(VokDataSync::storeMd5("pack_8.md5", "ffffffffffffffffffffffffffffffff"));
        const QString latest = VokPacksMd5Sync::latestDir();
        QVERIFY(VokTest::writeFile(latest + ".previous/pack_8.md5", newest));
        QVERIFY(VokTest::writeFile(latest + ".previous/pack_9.md5", newest));
        QVERIFY(VokTest::writeFile(latest + "/pack_9.md5", newest));
        const QByteArray list = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
        QVERIFY(VokDataSync::storeMd5("md5s.md5", list));
        controller()->setMd5s(QString::fromLatin1(list));
        QVERIFY(!controller()->syncPacksMd5());
        QVERIFY(VokPackSync::isOutdated(8, false));
        QCOMPARE(QDir(latest).entryList(QDir::Files), (QStringList{"pack_8.md5", "pack_9.md5"}));
        QVERIFY(!QFileInfo::exists(latest + ".previous"));
        QCOMPARE(requestsOf("/books/packs/" + VokPacksMd5Sync::listName()), 0);
    }

    // The demo server's German packs, book data and voice data, downloaded
    // as a user does from a pack's page: every word then has its sound
    // where the program looks for it in a pronounced kbase, as the server's
    // German kbases are.
    void theDemoPacksVoicesAreWhereTheirWordsLookForThem()
    {
        m_fixture->addKbase(2, 1, 1);
        m_fixture->addKbase(3, 1, 1);
        m_standin.reset();
        m_standin.reset(new StandinFixture);
        QVERIFY(m_standin->started());
        QSignalSpy finished(controller(), &VokDataSyncController::packDownloadSyncFinished);
        QSignalSpy failed(controller(), &VokDataSyncController::packDownloadSyncFailed);
        const QList<int> packs{2, 3};
        for (int pack : packs) {
            QVERIFY(controller()->downloadPack(pack, false));
            QVERIFY(controller()->downloadPack(pack, true));
        }
        QVERIFY(waitForOutcomes(finished, failed, 2 * packs.size()));
        QCOMPARE(ids(failed), QList<int>());
        for (int pack : packs) {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "demo_pack");
            db.setDatabaseName(VokPackFiles::databasePath(pack));
            QVERIFY(db.open());
            QSqlQuery query("select kbiid, bkid, qtype, question from krecords", db);
            int words = 0;
            while (query.next()) {
                VokKrecord krecord;
                krecord.kbiid = query.value(0).toInt();
                krecord.bkid = query.value(1).toString();
                krecord.qtype = query.value(2).toInt();
                krecord.question = query.value(3).toString();
                VokKrecords* krecords = VokKrecords::instance();
                const QString path = krecords->voicePath(krecords->voiceName(krecord), krecord);
                QVERIFY2(path.endsWith(".mp3"), qPrintable(krecord.question + " " + path));
                const QString found = AppPref::findExistingFile(AppPref::instance()->packsDirs(), path);
                QVERIFY2(QFileInfo(found).isFile() && QFileInfo(found).size() > 44,
                         qPrintable(krecord.question + " " + path));
                ++words;
            }
            QVERIFY(words > 0);
            query = QSqlQuery();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase("demo_pack");
        }
    }
};

VOK_TEST_MAIN(TestVokPackSync)
#include "tst_vokpacksync.moc"
