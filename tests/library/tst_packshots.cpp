// Opens the library's pack lists and a pack's page over a small catalogue
// with the default skin and saves pictures of them for a person to look at:
// the downloaded packs (one with the update mark, one updating), the packs
// to download (one downloading), and a pack's page during a download of its
// book data and its voices. Every run checks the layout itself. For real
// fonts run it under Xvfb:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" library_tst_packshots
// Pictures go to the run's picture folder, under "packshots"; QT_SCALE_FACTOR=2
// draws them at twice the size.

#include <memory>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "cardfixture.h"
#include "fakepackservice.h"
#include "fixturedata.h"
#include "shotfixture.h"
#include "vokbooklistsheet.h"
#include "vokdatasynccontroller.h"
#include "vokpackdetailsheet.h"
#include "vokpackmodel.h"
#include "vokpacks.h"
#include "vokpacksync.h"
#include "vokpackview.h"

using VokTest::DataFixture;

namespace {

struct ShotPack
{
    int iid;
    const char* name;
    bool installed;
};

const ShotPack Packs[] = {
    {1, "Core English Words", true},
    {2, "Business English", true},
    {3, "Everyday Idioms and Phrases With a Rather Long Pack Name", true},
    {4, "Travel Vocabulary", false},
    {5, "Phrasal Verbs", false},
    {6, "\xe5\x8c\x97\xe4\xba\xac\xe8\xaf\x9d\xe5\xb8\xb8\xe7\x94\xa8\xe8\xaf\x8d", false},
};

const char* const Books = R"([{"_id":{"$id":"5e0000000000000000000b01"},"name":"Core English Words 1","count":800},
    {"_id":{"$id":"5e0000000000000000000b02"},"name":"Core English Words 2","count":900},
    {"_id":{"$id":"5e0000000000000000000b03"},"name":"Core English Words 3","count":700}])";

} // namespace

class TestPackShots : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<FakePackService> m_packs;
    QString m_dir;

    void shot(QWidget* widget, const QString& name, const QStringList& skip = QStringList())
    {
        const QString fault = VokTest::shotFault(widget, m_dir, name, skip);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

private slots:
    void initTestCase()
    {
        m_fixture.reset(new DataFixture);
        QVERIFY(VokTest::selectShippedSkin());
        m_dir = VokTest::shotDir(QStringLiteral("packshots"));
        m_packs = std::make_unique<FakePackService>();
        m_fixture->exec(m_fixture->booksFile(), "delete from packs");
        for (const ShotPack& pack : Packs) {
            m_fixture->exec(m_fixture->booksFile(),
                            "insert into packs (iid, name, has_voice_pack, desc, books0_count, books_count, dbsize, "
                            "voicesize, books) values (?, ?, 1, ?, 3, 12, ?, ?, ?)",
                            {pack.iid, QString::fromUtf8(pack.name),
                             "The words of everyday English, from the first thousand to the fourth, "
                             "each with its sound and an example.",
                             3 * 1024 * 1024 + pack.iid * 1000, 48 * 1024 * 1024, Books});
            if (pack.installed)
                m_packs->installed.insert(pack.iid);
        }
        VokPacks::instance()->clear();
        VokPackSync::clearOutdated();
        VokPackSync::markOutdated(2, false);
    }

    void cleanupTestCase()
    {
        VokPackSync::clearOutdated();
        m_packs.reset();
        m_fixture.reset();
    }

    void packLists()
    {
        VokBookListSheet sheet(nullptr, QString(), VokBookListSheet::PacksView);
        sheet.resize(760, 520);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        sheet.onChangeView(VokBookListSheet::PacksView);
        auto* view = sheet.findChild<VokPackView*>();
        QVERIFY(view && view->model());
        emit VokDataSyncController::instance()->packDonwloadProgress(3, 64);
        emit VokDataSyncController::instance()->packDonwloadProgress(5, 37);
        QCOMPARE(sheet.packGroupList()->item(0)->text(), QString("Downloaded packs(3)"));
        shot(&sheet, "packs_downloaded");
        sheet.packGroupList()->setCurrentRow(1);
        sheet.onPackGroupChanged(sheet.packGroupList()->item(1));
        QCOMPARE(view->model()->rowCount(), 3);
        shot(&sheet, "packs_to_download");
    }

    void detailPageDuringADownload()
    {
        VokPackDetailSheet page;
        page.resize(760, 520);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.setPack(4);
        emit VokDataSyncController::instance()->packDownloadSyncStarted(4);
        emit VokDataSyncController::instance()->packDonwloadProgress(4, 58);
        page.onSyncPackStarted(-4);
        page.onSyncPackProgress(-4, 12);
        QVERIFY(page.downloadButton()->isChecked());
        shot(&page, "pack_page_downloading", {"pack_descs", "pack_list"});
        // No cover, no hole: the buttons start at the name's edge, right under it.
        auto* name = page.findChild<QLabel*>(QStringLiteral("pack_name"));
        QVERIFY(name);
        const QRect nameAt(name->mapTo(&page, QPoint(0, 0)), name->size());
        const QPoint buttonAt = page.downloadButton()->mapTo(&page, QPoint(0, 0));
        QCOMPARE(buttonAt.x(), nameAt.x());
        QVERIFY2(
            buttonAt.y() - nameAt.bottom() <= 16,
            qPrintable(QStringLiteral("%1 px between the name and the buttons").arg(buttonAt.y() - nameAt.bottom())));
        // Nor on a tall page, with voices and without: the room to spare goes
        // to the texts, not round the buttons.
        page.resize(760, 900);
        m_fixture->exec(m_fixture->booksFile(), "update packs set has_voice_pack = 0, voicesize = 0 where iid = 6");
        VokPacks::instance()->clear();
        for (int iid : {4, 6}) {
            page.setPack(iid);
            VokTest::settleWidgets();
            QWidget* last = page.findChild<QWidget*>(QLatin1String(iid == 4 ? "downloadVoice" : "download"));
            const int gap = page.findChild<QWidget*>(QStringLiteral("pack_descs"))->mapTo(&page, QPoint(0, 0)).y()
                            - last->mapTo(&page, QPoint(0, last->height())).y();
            QVERIFY2(
                gap <= 16,
                qPrintable(QStringLiteral("pack %1: %2 px between the buttons and the description").arg(iid).arg(gap)));
        }
    }

    // A download under way shows in its button from the start, before any
    // percent arrives (a server that does not say the size sends none).
    void aDownloadUnderWayLooksPressed()
    {
        VokPackDetailSheet page;
        page.resize(760, 520);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.setPack(5);
        for (QPushButton* button : {page.downloadButton(), page.voiceButton()}) {
            const QImage idle = button->grab().toImage();
            page.onSyncPackStarted(button == page.voiceButton() ? -5 : 5);
            QVERIFY(button->isChecked());
            QVERIFY2(button->grab().toImage() != idle, qPrintable(button->objectName()));
        }
    }
};

VOK_TEST_MAIN(TestPackShots)

#include "tst_packshots.moc"
