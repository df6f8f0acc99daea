#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include "fakepackservice.h"
#include "fixturedata.h"
#include "standinfixture.h"
#include "synctestdata.h"
#include "vokdatasynccontroller.h"
#include "vokpackdetailsheet.h"
#include "vokpackdownloadagent.h"
#include "vokpacks.h"
#include "vokpacksync.h"
#include "voksingleton.h"
#include "voktest.h"

using VokTest::DataFixture;

namespace {

constexpr int WithVoice = 11;
constexpr int WithoutVoice = 12;

const char* const TwoBooks = R"([{"_id":{"$id":"5e0000000000000000000b01"},"name":"Book one","count":10},
                                 {"_id":{"$id":"5e0000000000000000000b02"},"name":"Book two","count":20}])";

} // namespace

// A pack's page: its texts, the two buttons by what the pack needs, the
// download signals of its own pack and of no other, and a click the sync
// controller does not take.
class TestVokPackDetailSheet : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<FakePackService> m_service;

    VokDataSyncController* sync() { return VokDataSyncController::instance(); }

private slots:
    void init()
    {
        VokSingletons::destroyAll();
        m_fixture.reset(new DataFixture);
        m_service.reset(new FakePackService);
        const QString insert = QStringLiteral(
            "insert into packs (iid, name, has_voice_pack, desc, books0_count, books_count, dbsize, voicesize, books) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        m_fixture->exec(m_fixture->booksFile(), "delete from packs");
        m_fixture->exec(m_fixture->booksFile(), insert,
                        {WithVoice, "Words with voices", 1, "Everyday words, spoken.", 3, 4, 1024 * 1024,
                         2 * 1024 * 1024, TwoBooks});
        m_fixture->exec(m_fixture->booksFile(), insert,
                        {WithoutVoice, "Silent words", 0, "", 1, 2, 512 * 1024, 0, TwoBooks});
        VokPacks::instance()->clear();
        VokPackSync::clearOutdated();
    }
    void cleanup()
    {
        VokPackSync::clearOutdated();
        m_service.reset();
        VokSingletons::destroyAll();
        m_fixture.reset();
    }

    void texts_data()
    {
        QTest::addColumn<int>("iid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("booksCount");
        QTest::addColumn<QString>("packSize");
        QTest::addColumn<QString>("voiceSize");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("books");
        // Three books announced, two listed: both shown, no more.
        QTest::newRow("with voices") << WithVoice << "Words with voices"
                                     << "This book package consists of 3 books,4 sub-books."
                                     << "Books Pack: 1.00 MB" << "Voices Pack: 2.00 MB" << "Everyday words, spoken."
                                     << "Book one\nBook two\n";
        QTest::newRow("without voices") << WithoutVoice << "Silent words"
                                        << "This book package consists of 1 books,2 sub-books."
                                        << "Books Pack: 512 KB" << QString() << QString() << "Book one\n";
    }
    void texts()
    {
        QFETCH(int, iid);
        QFETCH(QString, name);
        QFETCH(QString, booksCount);
        QFETCH(QString, packSize);
        QFETCH(QString, voiceSize);
        QFETCH(QString, description);
        QFETCH(QString, books);
        VokPackDetailSheet page;
        page.show();
        // Another pack first: nothing of it may stay.
        page.setPack(iid == WithVoice ? WithoutVoice : WithVoice);
        page.setPack(iid);
        QCOMPARE(page.nameLabel()->text(), name);
        QCOMPARE(page.booksCountLabel()->text(), booksCount);
        QCOMPARE(page.packSizeLabel()->text(), packSize);
        QCOMPARE(page.voiceSizeLabel()->text(), voiceSize);
        QCOMPARE(page.descriptionEdit()->isVisible(), !description.isEmpty());
        QCOMPARE(page.descriptionEdit()->toPlainText(), description);
        QCOMPARE(page.bookListEdit()->toPlainText(), books);
        QVERIFY(page.progressLabel()->text().isEmpty());
        QVERIFY(page.voiceProgressLabel()->text().isEmpty());
    }

    void buttonsByWhatThePackNeeds_data()
    {
        QTest::addColumn<int>("iid");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("outdated");
        QTest::addColumn<bool>("downloadDone");
        QTest::addColumn<bool>("voiceShown");
        QTest::newRow("installed") << WithoutVoice << true << false << true << false;
        QTest::newRow("installed, outdated") << WithoutVoice << true << true << false << false;
        QTest::newRow("not installed") << WithoutVoice << false << false << false << false;
        QTest::newRow("voices missing") << WithVoice << true << false << true << true;
    }
    void buttonsByWhatThePackNeeds()
    {
        QFETCH(int, iid);
        QFETCH(bool, installed);
        QFETCH(bool, outdated);
        QFETCH(bool, downloadDone);
        QFETCH(bool, voiceShown);
        if (installed)
            m_service->installed.insert(iid);
        if (outdated)
            VokPackSync::markOutdated(iid, false);
        VokPackDetailSheet page;
        page.show();
        page.setPack(iid);
        // A pack here keeps its button, which says so and takes no click.
        QVERIFY(page.downloadButton()->isVisible());
        QCOMPARE(page.downloadButton()->isEnabled(), !downloadDone);
        QCOMPARE(page.downloadButton()->text(), downloadDone ? QString("Pack Downloaded") : QString("Download Pack"));
        QCOMPARE(page.voiceButton()->isVisible(), voiceShown);
        // Nothing is queued in the sync controller.
        QVERIFY(!page.downloadButton()->isChecked());
        QVERIFY(!page.voiceButton()->isChecked());
    }

    // A page opened while its pack is fetched, or waits behind two others,
    // shows the download under way; stopping the downloads clears it.
    void aPackUnderWayShowsChecked_data()
    {
        QTest::addColumn<QVector<int>>("before");
        QTest::newRow("running") << QVector<int>{};
        QTest::newRow("queued behind two") << QVector<int>{21, 22};
    }
    void aPackUnderWayShowsChecked()
    {
        QFETCH(QVector<int>, before);
        VokTest::StandinFixture standin;
        QVERIFY(standin.started());
        // Nothing the server answers arrives while the page is looked at.
        QVERIFY(standin.setSwitch("/books/packs/*", "stall:5000"));
        for (int id : before)
            QVERIFY(sync()->downloadPack(id, false));
        QVERIFY(sync()->downloadPack(WithoutVoice, false));
        QVERIFY(sync()->packDownloadState(WithoutVoice) != -1);
        VokPackDetailSheet page;
        page.show();
        page.setPack(WithoutVoice);
        QVERIFY(page.downloadButton()->isVisible());
        QVERIFY(page.downloadButton()->isChecked());
        QVERIFY(!page.voiceButton()->isVisible());

        QSignalSpy canceled(sync(), &VokDataSyncController::packDownloadSyncCanceled);
        sync()->cancelPack(0, false);
        QTRY_VERIFY(!page.downloadButton()->isChecked());
        QVERIFY(page.downloadButton()->isVisible());
        QCOMPARE(sync()->packDownloadState(WithoutVoice), -1);
    }

    // A zip whose length the server does not say (sent in chunks) has no
    // percent: while it comes, the button and the label beside it show the
    // bytes so far, and so does a page opened meanwhile.
    void aDownloadOfUnknownLengthShowsItsBytes()
    {
        QTemporaryDir root;
        StandinOptions options;
        options.root = root.path().toStdString();
        VokTest::StandinFixture standin(options);
        QVERIFY(standin.started());
        VokTest::servePack(root.path() + "/books/packs", WithoutVoice, VokTest::longQuestion());
        // A byte every few milliseconds, without a length, until stopped.
        QVERIFY(standin.setSwitch(QStringLiteral("/books/packs/pack_%1.zip").arg(WithoutVoice), "trickle:2"));
        VokPackDetailSheet page;
        page.show();
        page.setPack(WithoutVoice);
        QPushButton* download = page.downloadButton();
        download->click();
        QVERIFY(download->isChecked());
        const QRegularExpression underWay(QStringLiteral("^Download Pack - \\d+ KB$"));
        QTRY_VERIFY_WITH_TIMEOUT(underWay.match(download->text()).hasMatch(), 30000);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+ KB$")).match(page.progressLabel()->text()).hasMatch(),
                 qPrintable(page.progressLabel()->text()));
        QVERIFY(sync()->packReceivedBytes(WithoutVoice) > 0);
        VokPackDetailSheet opened;
        opened.show();
        opened.setPack(WithoutVoice);
        QVERIFY2(underWay.match(opened.downloadButton()->text()).hasMatch(),
                 qPrintable(opened.downloadButton()->text()));

        sync()->cancelPack(0, false);
        QTRY_VERIFY_WITH_TIMEOUT(!download->isChecked(), 30000);
        QCOMPARE(download->text(), QString("Download Pack"));
    }

    // The page follows the downloads of the pack it shows, as the agent
    // passes them on; another pack's signals change nothing.
    void downloadSignals()
    {
        VokPackDetailSheet page;
        page.show();
        page.setPack(WithoutVoice);
        page.setPack(WithVoice);
        QPushButton* download = page.downloadButton();
        emit sync()->packDownloadSyncStarted(WithoutVoice);
        emit sync()->packDonwloadProgress(WithoutVoice, 50);
        QVERIFY(!download->isChecked());
        QVERIFY(page.progressLabel()->text().isEmpty());
        emit sync()->packDownloadSyncStarted(WithVoice);
        QVERIFY(download->isChecked());
        emit sync()->packDonwloadProgress(WithVoice, 30);
        QCOMPARE(page.progressLabel()->text(), QString("30%"));
        QCOMPARE(download->text(), QString("Download Pack - 30%"));
        emit sync()->packDownloadSyncFinished(WithoutVoice);
        QVERIFY(download->isVisible());
        emit sync()->packDownloadSyncCanceled(WithVoice);
        QVERIFY(download->isVisible());
        QVERIFY(!download->isChecked());
        QVERIFY(download->isEnabled());
        QCOMPARE(download->text(), QString("Download Pack"));
        emit sync()->packDownloadSyncStarted(WithVoice);
        const QPoint sizeAt = page.packSizeLabel()->mapTo(&page, QPoint(0, 0));
        emit sync()->packDownloadSyncFinished(WithVoice);
        // The finished download says so in its place; the labels beside it stay.
        QVERIFY(download->isVisible());
        QVERIFY(!download->isEnabled());
        QVERIFY(!download->isChecked());
        QCOMPARE(download->text(), QString("Pack Downloaded"));
        QVERIFY(page.progressLabel()->text().isEmpty());
        // The layout the change asked for is done before the label is looked at.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(page.packSizeLabel()->mapTo(&page, QPoint(0, 0)), sizeAt);
        QVERIFY(page.packSizeLabel()->geometry().left() >= download->geometry().right());

        // The voice widgets take the chain's front (this pack's own voices).
        QPushButton* voice = page.voiceButton();
        emit sync()->packDownloadSyncStarted(-WithoutVoice);
        QVERIFY(!voice->isChecked());
        emit sync()->packDownloadSyncStarted(-WithVoice);
        QVERIFY(voice->isChecked());
        emit sync()->packDonwloadProgress(-WithVoice, 45);
        QCOMPARE(page.voiceProgressLabel()->text(), QString("45%"));
        emit sync()->packDonwloadProgress(-WithoutVoice, 90);
        QCOMPARE(page.voiceProgressLabel()->text(), QString("45%"));

        // A failed download unchecks its button and says so, so the user
        // can start it again; another pack's failure changes nothing.
        emit sync()->packDownloadSyncFailed(-WithoutVoice);
        QVERIFY(voice->isChecked());
        emit sync()->packDownloadSyncFailed(-WithVoice);
        QVERIFY(voice->isVisible());
        QVERIFY(!voice->isChecked());
        QCOMPARE(page.voiceProgressLabel()->text(), QString("Download failed, please try again."));
        emit sync()->packDownloadSyncStarted(WithVoice);
        emit sync()->packDownloadSyncFailed(WithVoice);
        QVERIFY(download->isVisible());
        QVERIFY(!download->isChecked());
        QCOMPARE(page.progressLabel()->text(), QString("Download failed, please try again."));
    }

    // A download started here shows on its button, pressed in with its
    // percent; a second click while it runs asks for nothing, neither a
    // second download nor a stop.
    // A download under way shows its percent on its button, and a second
    // click stops it rather than asking for it again: the button lets go and
    // reads as before.
    void aSecondClickStopsTheRunningDownload()
    {
        VokTest::StandinFixture standin;
        QVERIFY(standin.started());
        QVERIFY(standin.setSwitch("/books/packs/*", "stall:5000"));
        VokPackDetailSheet page;
        page.resize(360, 520);
        page.show();
        page.setPack(WithoutVoice);
        QPushButton* download = page.downloadButton();
        QSignalSpy canceled(sync(), &VokDataSyncController::packDownloadSyncCanceled);
        QTest::mouseClick(download, Qt::LeftButton);
        QVERIFY(download->isChecked());
        QVERIFY(sync()->packDownloadState(WithoutVoice) != -1);
        emit sync()->packDonwloadProgress(WithoutVoice, 30);
        QCOMPARE(download->text(), QString("Download Pack - 30%"));
        QTest::mouseClick(download, Qt::LeftButton);
        QVERIFY(!download->isChecked());
        QVERIFY(download->isEnabled());
        QCOMPARE(download->text(), QString("Download Pack"));
        QTRY_COMPARE(sync()->packDownloadState(WithoutVoice), -1);
        QTRY_COMPARE(canceled.count(), 1);
    }

    // A click the controller does not take is undone: no pack shown yet, no
    // voices to fetch, a stop of a download that is not queued.
    void refusedClicksAreUndone()
    {
        VokPackDetailSheet page;
        page.show();
        page.downloadButton()->click();
        QVERIFY(!page.downloadButton()->isChecked());

        page.setPack(WithoutVoice);
        page.voiceButton()->show();
        page.voiceButton()->click();
        QVERIFY(!page.voiceButton()->isChecked());

        emit sync()->packDownloadSyncStarted(WithoutVoice);
        QVERIFY(page.downloadButton()->isChecked());
        page.downloadButton()->click();
        QVERIFY(page.downloadButton()->isChecked());
        QVERIFY(page.downloadButton()->isVisible());
    }
};

VOK_TEST_MAIN(TestVokPackDetailSheet)

#include "tst_vokpackdetailsheet.moc"
