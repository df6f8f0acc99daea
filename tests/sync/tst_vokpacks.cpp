/*
 * Exercises the pack catalogue, the voice queue and the pack dialog without fetching packs for
 * most cases: a case writes rows and ini marks into a DataFixture, then emits the
 * VokDataSyncController signals by hand and looks at what its listeners make of them. In those
 * signals a positive id stands for a pack's book data and the negated id for its voice data. The
 * catalogue, the controller and the outdated marks are shared between cases, so rows and marks
 * have to be in place before setPack or a look-up, and what a case leaves behind is cleared at its
 * end. Cases that make the program ask for a real download start a StandinFixture first.
 */
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

#include "apppref.h"
#include "fixturedata.h"
#include "standinfixture.h"
#include "vokdatasynccontroller.h"
#include "vokkbases.h"
#include "vokpackdialog.h"
#include "vokpackdownloadagent.h"
#include "vokpackfiles.h"
#include "vokpacks.h"
#include "vokpacksync.h"
#include "voktest.h"
#include "vokutils.h"
#include "vokworkerregistry.h"

using VokTest::DataFixture;
using VokTest::StandinFixture;

namespace {

// The cases fill this by position, as in {20, true, 21, 0, 300, "[]"}, so a field added or moved
// in the middle silently shifts the values after it.
struct PackRow
{
    int iid;
    bool voice;
    // The iid of the pack whose voice data this one needs as well; 0 ends the chain.
    int dependency;
    int size;
    int voicesize;
    // JSON text of the book array, stored as it is, so a case can also put malformed text in the
    // table.
    QString books;
};

// A failed QVERIFY in here leaves this helper and not the case that called it; the failure is
// recorded and the caller runs on.
void addPack(DataFixture& fixture, const PackRow& row)
{
    // The placeholders follow the column list and not PackRow: _id and name are made up here,
    // between iid and the voice flag. A fresh _id for each call lets two rows share one iid.
    QVERIFY(fixture.exec(fixture.booksFile(),
                         "insert into packs (iid, _id, name, kbiid, has_voice_pack, dep_voice_pkiid, desc, "
                         "books0_count, books_count, size, dbsize, voicesize, ts, books) "
                         "values (?, ?, ?, 1, ?, ?, '', 1, 2, ?, 10, ?, 1600000000, ?)",
                         {row.iid, DataFixture::newId(), QStringLiteral("pack %1").arg(row.iid), row.voice ? 1 : 0,
                          row.dependency, row.size, row.voicesize, row.books}));
    // Drops what the catalogue has already read, so that the next look-up sees this row too.
    VokPacks::instance()->clear();
}

// The settings object writes its file when it is destroyed at the end of this function, so the
// mark is on disk by the time the caller goes on.
void markVoices(const QString& folder, int iid, int value)
{
    QDir().mkpath(folder);
    QSettings voices(folder + "/voices.ini", QSettings::IniFormat);
    voices.setValue(QStringLiteral("Packs/%1").arg(iid), value);
}

QString skinFolder()
{
    return Vok::clientsDistPath(QStringLiteral("/skin"));
}

using Queue = QVector<QPair<int, int>>;

} // namespace

// The test data columns carry QVector<PackRow>, which Qt can store in a QVariant only once the
// element type is declared. The macro specialises a Qt template and so has to stand outside the
// namespace above.
Q_DECLARE_METATYPE(PackRow)
Q_DECLARE_METATYPE(Queue)

// The pack catalogue read from the books database, the download agent that
// walks a pack's voice dependencies and sums its progress, and the
// dictionary pack dialog.
class TestVokPacks : public QObject
{
    Q_OBJECT

private slots:
    void catalogueReadsEveryRowAndItsBooks()
    {
        DataFixture fixture;
        // Emptied so that the count of 3 below comes from the rows added here alone.
        QVERIFY(fixture.exec(fixture.booksFile(), "delete from packs"));
        // Three shapes of a book: an id wrapped in an object, an id as plain text, and no id and
        // no count at all.
        const QString books = R"([{"_id": {"$id": "5e0be10064656d6f03000001"}, "name": "First", "count": 12},
                                  {"_id": "5e0be10064656d6f03000002", "name": "Plain id", "count": 3},
                                  {"name": "No id"}])";
        addPack(fixture, {4, true, 0, 100, 50, books});
        addPack(fixture, {5, false, 0, 100, 0, "[{bad json"});
        // A second row of one iid: look-ups see the first.
        addPack(fixture, {4, false, 0, 7, 0, "[]"});

        VokPacks* packs = VokPacks::instance();
        // Both rows of iid 4 are kept in the list; the duplicate matters only to look-ups by iid.
        QCOMPARE(packs->packs().size(), 3);
        const VokPack first = packs->pack(4);
        QCOMPARE(first.size, 100);
        QVERIFY(first.has_voice_pack);
        QCOMPARE(first.books.size(), 3);
        QCOMPARE(first.books.at(0)._id, QString("5e0be10064656d6f03000001"));
        QCOMPARE(first.books.at(0).itemCountValue, 12);
        // An id given as plain text is not taken over, but the book stays in the list with its
        // name and count.
        QCOMPARE(first.books.at(1)._id, QString());
        QCOMPARE(first.books.at(1).name, QString("Plain id"));
        QCOMPARE(first.books.at(1).itemCountValue, 3);
        QCOMPARE(first.books.at(2).name, QString("No id"));
        // Unreadable book text costs the pack its books and not its place in the catalogue.
        QVERIFY(packs->pack(5).books.isEmpty());
        QVERIFY(packs->contains(5));
        QVERIFY(!packs->contains(6));
        // An unknown iid yields a pack with iid 0 instead of an error, so a caller that must tell
        // the difference has to ask contains().
        QCOMPARE(packs->pack(6).iid, 0);
        QVERIFY(!packs->packFlag(6));
        // An unknown pack reports as installed, just like one without voice data: there is nothing
        // to fetch for it.
        QVERIFY(packs->isInstalled(6));
    }

    // The first read finds no rows and the second must find the row added since, so an empty
    // result may not stand as a finished load.
    void anEmptyTableIsAskedAgain()
    {
        DataFixture fixture;
        QVERIFY(fixture.exec(fixture.booksFile(), "delete from packs"));
        QVERIFY(VokPacks::instance()->packs().isEmpty());
        fixture.addCatalogPack(8);
        QVERIFY(VokPacks::instance()->contains(8));
    }

    void voiceInstalled_data()
    {
        // Names the place that gets the mark; empty writes none, and "both" puts 0 in the data
        // folder and the value in the skin folder.
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("installed");
        QTest::newRow("nothing on disk") << "" << 0 << false;
        QTest::newRow("data folder") << "data" << 1 << true;
        // The mark is compared with 1, not tested for being non-zero: 2 does not count as
        // installed.
        QTest::newRow("data folder, other value") << "data" << 2 << false;
        QTest::newRow("skin folder") << "skin" << 1 << true;
        QTest::newRow("data folder 0, skin folder 1") << "both" << 1 << true;
        // A kbase's voice pack counts only by its voice database.
        QTest::newRow("kbase voice pack, ini says 1") << "kbase" << 1 << false;
        // With the database file there, an ini value of 0 does not matter: for such a pack the ini
        // is ignored in both directions.
        QTest::newRow("kbase voice pack with its database") << "kbase-file" << 0 << true;
    }
    void voiceInstalled()
    {
        QFETCH(QString, where);
        QFETCH(int, value);
        QFETCH(bool, installed);
        DataFixture fixture;
        addPack(fixture, {9, true, 0, 100, 50, "[]"});
        addPack(fixture, {10, false, 0, 100, 0, "[]"});
        if (where == "data")
            markVoices(fixture.dataDir(), 9, value);
        if (where == "skin")
            markVoices(skinFolder(), 9, value);
        if (where == "both") {
            markVoices(fixture.dataDir(), 9, 0);
            markVoices(skinFolder(), 9, value);
        }
        // Covers "kbase" and "kbase-file", which share this setup and differ only in the file made
        // at the end.
        if (where.startsWith("kbase")) {
            fixture.addKbase(7, 1, 1);
            QVERIFY(fixture.exec(fixture.coreFile(), "update kbases set voice_pkiid = 9 where iid = 7"));
            // The update above went straight to the database, so the kbases held in memory are
            // dropped and read again with the new voice_pkiid.
            VokKbases::destroyInstance();
            QVERIFY(VokPackFiles::isKbaseVoicePack(9));
            markVoices(fixture.dataDir(), 9, value);
            if (where == "kbase-file") {
                QDir().mkpath(fixture.packsDir());
                // Opening for writing creates the file, and nothing is put in it: the check goes
                // by its presence, not by its content.
                QFile file(fixture.packsDir() + "/pack_kbase_7_voices.rdb");
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        }
        QCOMPARE(VokPacks::instance()->isInstalled(9), installed);
        // A pack without voice data is always voice-installed.
        QVERIFY(VokPacks::instance()->isInstalled(10));
        // The list for voice data has to agree with isInstalled(). It is searched and not compared
        // whole, because the packs table was not emptied here and may hold other rows.
        QVector<int> listed;
        for (const VokPack& pack : VokPacks::instance()->installedPacks(true))
            listed << pack.iid;
        QCOMPARE(listed.contains(9), installed);
        QVERIFY(listed.contains(10));
        // A mark left in the skin folder could make pack 9 look installed to a later run.
        QFile::remove(skinFolder() + "/voices.ini");
    }

    void voiceQueue_data()
    {
        QTest::addColumn<QVector<PackRow>>("rows");
        QTest::addColumn<QVector<int>>("installedVoices");
        QTest::addColumn<Queue>("queue");
        // Builds a row that has voice data. The size comes last here, unlike in PackRow, so that
        // most rows can leave it out.
        const auto voiced = [](int iid, int dependency, int voicesize, int size = 0) {
            return PackRow{iid, true, dependency, size, voicesize, "[]"};
        };
        // Queue entries are pairs of iid and bytes.
        QTest::newRow("own voice only") << QVector<PackRow>{voiced(20, 0, 300)} << QVector<int>() << Queue{{20, 300}};
        // Pack 20 needs 21, which needs 22. The dependencies are queued in the order the walk
        // meets them and the asked pack goes last, 100 + 50 + 300 = 450 bytes in all.
        QTest::newRow("chain, nearest first")
            << QVector<PackRow>{voiced(20, 21, 300), voiced(21, 22, 100), voiced(22, 0, 50)} << QVector<int>()
            << Queue{{21, 100}, {22, 50}, {20, 300}};
        // A dependency without its own voice size counts by its size.
        QTest::newRow("dependency sized by size")
            << QVector<PackRow>{voiced(20, 21, 300), voiced(21, 0, 0, 80)} << QVector<int>()
            << Queue{{21, 80}, {20, 300}};
        // An installed dependency ends the walk: what lies behind it is
        // not examined.
        QTest::newRow("installed dependency ends the walk")
            << QVector<PackRow>{voiced(20, 21, 300), voiced(21, 22, 100), voiced(22, 0, 50)} << QVector<int>{21}
            << Queue{{20, 300}};
        // The asked pack's own installed voice does not end the walk, unlike an installed
        // dependency: 21 is still queued.
        QTest::newRow("own voice installed")
            << QVector<PackRow>{voiced(20, 21, 300), voiced(21, 0, 100)} << QVector<int>{20} << Queue{{21, 100}};
        // The walk goes 20, 21, 22 and back to 21. The whole queue is then dropped, the asked
        // pack's own 300 bytes included, and the state checked below is NothingToDownload.
        QTest::newRow("cycle leaves nothing")
            << QVector<PackRow>{voiced(20, 21, 300), voiced(21, 22, 100), voiced(22, 21, 50)} << QVector<int>()
            << Queue();
    }
    void voiceQueue()
    {
        QFETCH(QVector<PackRow>, rows);
        QFETCH(QVector<int>, installedVoices);
        QFETCH(Queue, queue);
        DataFixture fixture;
        for (const PackRow& row : rows)
            addPack(fixture, row);
        for (int iid : installedVoices)
            markVoices(fixture.dataDir(), iid, 1);
        VokPackDownloadAgent agent;
        // The queue is worked out from the rows and marks as they are now, so all of them have to
        // be written before this call.
        agent.setPack(20);
        QCOMPARE(agent.voiceQueue(), queue);
        int total = 0;
        for (const auto& entry : queue)
            total += entry.second;
        QCOMPARE(agent.totalSize(), total);
        if (queue.isEmpty())
            QCOMPARE(agent.downloadState(true), int(VokPackDownloadAgent::NothingToDownload));
        else
            QCOMPARE(agent.downloadState(true), int(VokPackDownloadAgent::Missing));
    }

    void outdatedVoiceIsQueuedAgain()
    {
        DataFixture fixture;
        addPack(fixture, {20, true, 0, 0, 300, "[]"});
        markVoices(fixture.dataDir(), 20, 1);
        VokPackDownloadAgent agent;
        agent.setPack(20);
        QVERIFY(agent.voiceQueue().isEmpty());
        QVERIFY(!VokPackDownloadAgent::needsDownload(20, true));
        // The second argument picks the voice data's mark; the installed voice then counts as
        // missing although voices.ini still says 1.
        VokPackSync::markOutdated(20, true);
        // The agent is given the pack again so that its queue is worked out anew with the mark in
        // place.
        agent.setPack(20);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(agent.voiceQueue(), (Queue{{20, 300}}));
        QVERIFY(VokPackDownloadAgent::needsDownload(20, true));
        // The marks belong to the class and not to this agent; left set, they would reach later
        // cases that use pack 20.
        VokPackSync::clearOutdated();
    }

    // Three voice downloads of 100, 100 and 200 bytes: 0-25, 25-50 and
    // 50-100 percent, and only the last finish reaches the page. Each
    // finish asks the controller for the next.
    void voiceChainReportsOneFigure()
    {
        DataFixture fixture;
        StandinFixture standin;
        // The finishes emitted below make the agent ask for the next voice download, and that
        // request needs a server to go to.
        QVERIFY(standin.started());
        addPack(fixture, {30, true, 31, 0, 200, "[]"});
        addPack(fixture, {31, true, 32, 0, 100, "[]"});
        addPack(fixture, {32, true, 0, 0, 100, "[]"});
        VokPackDownloadAgent agent;
        agent.setPack(30);
        QCOMPARE(agent.voiceQueue(), (Queue{{31, 100}, {32, 100}, {30, 200}}));
        QSignalSpy progress(&agent, &VokPackDownloadAgent::packDonwloadProgress);
        QSignalSpy finished(&agent, &VokPackDownloadAgent::packDownloadSyncFinished);
        VokDataSyncController* controller = VokDataSyncController::instance();

        emit controller->packDonwloadProgress(-31, 100);
        emit controller->packDownloadSyncFinished(-31);
        // One finished entry of 100 bytes out of 400 is 25 percent.
        QCOMPARE(agent.completedPercent(), 25);
        // -1 means that a download is neither queued nor running, so another value shows that the
        // agent has asked for pack 32's voice.
        QVERIFY(controller->packDownloadState(-32) != -1);
        emit controller->packDonwloadProgress(-32, 50);
        emit controller->packDownloadSyncFinished(-32);
        emit controller->packDonwloadProgress(-30, 0);
        emit controller->packDonwloadProgress(-30, 50);
        QCOMPARE(finished.count(), 0);
        emit controller->packDownloadSyncFinished(-30);
        QList<int> percents;
        for (const QList<QVariant>& signal : qAsConst(progress))
            percents << signal.at(1).toInt();
        // The second figure is (100 + 50) / 400 = 37.5 percent, cut to 37. The third is pack 30 at
        // 0 percent with 200 of 400 bytes done, the last (200 + 100) / 400.
        QCOMPARE(percents, (QList<int>{25, 37, 50, 75}));
        QCOMPARE(finished.count(), 1);
        // The one finish that gets through carries the negated iid of the pack the page asked for,
        // not of a dependency.
        QCOMPARE(finished.at(0).at(0).toInt(), -30);
        controller->cancelPack(0, false);
    }

    void largeFrontKeepsItsPercent()
    {
        DataFixture fixture;
        // 50 MB in front of 50 MB: half of the front is a quarter of the
        // whole, though 50 MB times 50 leaves the range of an int.
        addPack(fixture, {40, true, 41, 0, 50 * 1024 * 1024, "[]"});
        addPack(fixture, {41, true, 0, 0, 50 * 1024 * 1024, "[]"});
        VokPackDownloadAgent agent;
        agent.setPack(40);
        // 52,428,800 bytes times 50 is 2,621,440,000, above the int limit of 2,147,483,647, so the
        // product needs a wider type even though both sizes and their sum fit.
        QCOMPARE(agent.overallPercent(50), 25);
        // A complete front is still half of the whole, since pack 40's own voice comes after it.
        QCOMPARE(agent.overallPercent(100), 50);
    }

    void agentPassesOnlyItsOwnSignals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("passed");
        for (const char* kind : {"started", "canceled", "progress", "finished"}) {
            QTest::newRow(qPrintable(QString("%1 own pack").arg(kind))) << kind << 50 << true;
            QTest::newRow(qPrintable(QString("%1 other pack").arg(kind))) << kind << 51 << false;
            // For "finished" the expected value of this row is not read: the case handles the
            // front's finish separately and returns before the common check.
            QTest::newRow(qPrintable(QString("%1 front voice").arg(kind))) << kind << -52 << true;
            QTest::newRow(qPrintable(QString("%1 queued voice behind the front").arg(kind))) << kind << -50 << false;
            QTest::newRow(qPrintable(QString("%1 voice of another pack").arg(kind))) << kind << -51 << false;
        }
    }
    void agentPassesOnlyItsOwnSignals()
    {
        QFETCH(QString, kind);
        QFETCH(int, id);
        QFETCH(bool, passed);
        DataFixture fixture;
        StandinFixture standin;
        QVERIFY(standin.started());
        // Pack 50 depends on 52, so the queue is 52 then 50, which makes -52 the front and -50 the
        // one behind it.
        addPack(fixture, {50, true, 52, 0, 100, "[]"});
        addPack(fixture, {52, true, 0, 0, 100, "[]"});
        VokPackDownloadAgent agent;
        agent.setPack(50);
        QSignalSpy started(&agent, &VokPackDownloadAgent::packDownloadSyncStarted);
        QSignalSpy canceled(&agent, &VokPackDownloadAgent::packDownloadSyncCanceled);
        QSignalSpy progress(&agent, &VokPackDownloadAgent::packDonwloadProgress);
        QSignalSpy finished(&agent, &VokPackDownloadAgent::packDownloadSyncFinished);
        VokDataSyncController* controller = VokDataSyncController::instance();
        if (kind == "started")
            emit controller->packDownloadSyncStarted(id);
        else if (kind == "canceled")
            emit controller->packDownloadSyncCanceled(id);
        else if (kind == "progress")
            emit controller->packDonwloadProgress(id, 40);
        else
            emit controller->packDownloadSyncFinished(id);
        // Counting all four kinds together also catches a signal passed on as another kind or
        // passed on twice.
        const int emitted = started.count() + canceled.count() + progress.count() + finished.count();
        if (kind == "finished" && id == -52) {
            // The front finished: the next voice download is asked for, and
            // the page hears nothing yet.
            QCOMPARE(emitted, 0);
            QCOMPARE(agent.voiceQueue(), (Queue{{50, 100}}));
            controller->cancelPack(0, false);
            return;
        }
        QCOMPARE(emitted, passed ? 1 : 0);
        // A cancel leaves the queue as it was.
        QCOMPARE(agent.voiceQueue().size(), 2);
    }

    void dialogFollowsPackOneOnly()
    {
        DataFixture fixture;
        VokPackDialog dialog;
        QSignalSpy finished(&dialog, &VokPackDialog::finished);
        VokDataSyncController* controller = VokDataSyncController::instance();
        // Progress, failure and finish of another pack must leave the starting text alone and not
        // close the dialog.
        emit controller->packDonwloadProgress(2, 40);
        emit controller->packDownloadSyncFailed(2);
        emit controller->packDownloadSyncFinished(2);
        QCOMPARE(dialog.tipLabel()->text(), QString("Downloading pack..."));
        QCOMPARE(finished.count(), 0);

        // Downloading, the dialog offers no close; a failure gives it back.
        QVERIFY(dialog.closeButton()->isHidden() && !dialog.closeButton()->isEnabled());
        emit controller->packDonwloadProgress(1, 40);
        QCOMPARE(dialog.tipLabel()->text(), QString("Downloading pack(40%)"));
        emit controller->packDownloadSyncFailed(1);
        QCOMPARE(dialog.tipLabel()->text(), QString("Downloading error"));
        QVERIFY(dialog.buttonBox()->isEnabled());
        // isHidden() is asked and not isVisible(): the dialog is never shown here, and Qt reports
        // the children of an unshown window as not visible whatever their own setting.
        QVERIFY(!dialog.closeButton()->isHidden() && dialog.closeButton()->isEnabled());
    }

    void dialogIndexesTheInstalledPack()
    {
        DataFixture fixture;
        // The finish below is emitted by hand, so the pack database the dialog is to index has to
        // be on disk already.
        const QString path = fixture.makePack(1, DataFixture::demoBookId(), {{"apple", "a fruit"}});
        VokPackDialog dialog;
        QSignalSpy finished(&dialog, &VokPackDialog::finished);
        emit VokDataSyncController::instance()->packDownloadSyncFinished(1);
        // wait() notices only signals emitted after it starts, so the count covers a finish that
        // came during the emit above.
        QVERIFY(finished.wait(10000) || finished.count() == 1);
        QCOMPARE(fixture.scalar(path, "select count(*) from sqlite_master where type = 'index' "
                                      "and name = 'krecords_question'")
                     .toInt(),
                 1);
    }

    // A dialog closed while its pack is indexed leaves the index build
    // running; the program's exit waits for it instead of taking the
    // database driver away beneath it.
    void dialogIndexIsWaitedForAtExit()
    {
        DataFixture fixture;
        // The rows added below begin with (i * 7919) % 1000003, which keeps their texts out of
        // sorted order: i = 126 gives 997794 and i = 127 gives 5710.
        const QString path = fixture.makePack(1, DataFixture::demoBookId(), {{"apple", "a fruit"}});
        // Questions enough that the index takes a while.
        QVERIFY(fixture.exec(path, "with recursive n(i) as (select 1 union all select i + 1 from n where i < 300000) "
                                   "insert into krecords (id, question) "
                                   "select i + 1, printf('q%d-%d', (i * 7919) % 1000003, i) from n"));
        {
            // The inner scope destroys the dialog straight after the signal, without waiting for
            // its finished signal.
            VokPackDialog dialog;
            emit VokDataSyncController::instance()->packDownloadSyncFinished(1);
        }
        // True means that the work ended within the 30 seconds; the index is then looked up in the
        // file to show that the build was completed and not cut off.
        QVERIFY(VokWorkerRegistry::instance()->stopAll(30000));
        QCOMPARE(fixture.scalar(path, "select count(*) from sqlite_master where type = 'index' "
                                      "and name = 'krecords_question'")
                     .toInt(),
                 1);
        VokDataSyncController::destroyInstance();
    }

    void dialogRetryAsksAgain()
    {
        DataFixture fixture;
        StandinFixture standin;
        QVERIFY(standin.started());
        VokPackDialog dialog;
        // Brings the dialog to its failed state without a download, since Retry can be clicked
        // only while the button box is enabled.
        emit VokDataSyncController::instance()->packDownloadSyncFailed(1);
        QVERIFY(dialog.buttonBox()->isEnabled());
        // click() calls the connected slots before it returns, so the checks below need no
        // waiting.
        dialog.buttonBox()->button(QDialogButtonBox::Retry)->click();
        QVERIFY(!dialog.buttonBox()->isEnabled());
        QVERIFY(dialog.closeButton()->isHidden());
        QVERIFY(VokDataSyncController::instance()->packDownloadState(1) != -1);
        // Takes back the request that Retry made, so that it does not run on after the case.
        VokDataSyncController::instance()->cancelPack(0, false);
    }
};

VOK_TEST_MAIN(TestVokPacks)
#include "tst_vokpacks.moc"
