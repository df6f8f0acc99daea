/*
 * Checks the pack model against a small catalogue written to a fixture database, with a fake
 * service deciding which packs are installed. Download progress is simulated by emitting the sync
 * controller's signals by hand, so no transfer runs; the tests then read the rows, roles and count
 * signals that result. Positive ids in those signals mean a pack's book data and negative ids its
 * voices. The last test goes through the view with a real mouse click. Each test starts from fresh
 * singletons, since the controller, pack cache and outdated marks are shared state.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTextCodec>
#include <QTreeView>
#include <QtTest>

#include "cardfixture.h"
#include "fakepackservice.h"
#include "fixturedata.h"
#include "vokdatasynccontroller.h"
#include "vokpackmodel.h"
#include "vokpacks.h"
#include "vokpacksync.h"
#include "vokpackview.h"
#include "voksingleton.h"
#include "voktest.h"

using VokTest::DataFixture;

namespace {

// The installed flag is not written to the database: init() passes it to the fake service, while
// the id and name go into the packs table.
struct PackRow
{
    int iid;
    QString name;
    bool installed;
};

// Names chosen so that the GBK byte order differs from the order of the
// code points: upper case before lower case, and Chinese by its reading
// (a, bei, zhong) where Unicode has zhong, bei, a.
const QList<PackRow> Catalogue = {
    {1, QStringLiteral("Zebra words"), true},
    {2, QStringLiteral("apple"), false},
    {3, QStringLiteral("Banana"), true},
    {4, QString::fromUtf8("中文"), false},
    {5, QString::fromUtf8("北京"), false},
    {6, QString::fromUtf8("阿拉伯"), true},
    // The voice pack of kbase 1: in neither list.
    {9, QStringLiteral("Voices"), false},
};

QStringList names(const QAbstractItemModel& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.index(row, 0).data().toString();
    return result;
}

// Gives -1 for a name the model does not list; model.index() then returns an invalid index.
int rowOfName(const QAbstractItemModel& model, const QString& name)
{
    return names(model).indexOf(name);
}

} // namespace

// The pack lists: the two lists and their GBK order, the roles the row
// painter reads, and what the sync controller's download signals change.
class TestVokPackModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<FakePackService> m_service;

    // Asked for anew on each use, because init() and cleanup() destroy the singletons and a kept
    // pointer would dangle.
    VokDataSyncController* sync() { return VokDataSyncController::instance(); }

private slots:
    // The order matters: old singletons go before the new fixture is made, and the pack cache is
    // cleared only after the rows are written, so that the first test to load the lists reads this
    // catalogue.
    void init()
    {
        VokSingletons::destroyAll();
        m_fixture.reset(new DataFixture);
        m_service.reset(new FakePackService);
        m_fixture->exec(m_fixture->booksFile(), "delete from packs");
        for (const PackRow& pack : Catalogue) {
            m_fixture->exec(m_fixture->booksFile(),
                            "insert into packs (iid, name, books0_count, books_count, dbsize) values (?, ?, 2, 5, ?)",
                            {pack.iid, pack.name, 3 * 1024 * 1024});
            if (pack.installed)
                m_service->installed.insert(pack.iid);
        }
        // Pack 9 becomes a voice pack here, which is why the seven catalogue rows give lists of 3
        // and 3 and not 3 and 4.
        VokTest::setKbaseVoicePack(*m_fixture, 1, 9);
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

    void listsInGbkOrder()
    {
        QVERIFY2(VokPackModel::nameCodec(), "Qt has the GBK codec here");
        VokPackModel model;
        // The tester is a child of the model and keeps checking its consistency through every mode
        // change below, failing the test on a breach.
        new QAbstractItemModelTester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest, &model);
        QSignalSpy counts(&model, &VokPackModel::countChanged);
        model.setMode(VokPackModel::Downloaded);
        QCOMPARE(counts.count(), 1);
        // The arguments are the downloaded count, then the count to download: packs 1, 3 and 6
        // against 2, 4 and 5.
        QCOMPARE(counts.first(), QVariantList({3, 3}));
        // In GBK, "B" is 0x42 and "Z" 0x5A, while a Chinese character starts with a byte above
        // 0x80, so it sorts after both.
        QCOMPARE(names(model), QStringList({"Banana", "Zebra words", QString::fromUtf8("阿拉伯")}));
        model.setMode(VokPackModel::ToDownload);
        QCOMPARE(names(model), QStringList({"apple", QString::fromUtf8("北京"), QString::fromUtf8("中文")}));
        model.setMode(VokPackModel::AllPacks);
        // Here pack 9 counts too, so all seven rows appear.
        QCOMPARE(model.rowCount(), Catalogue.size());
        // The lists load once.
        QCOMPARE(counts.count(), 1);
        QCOMPARE(model.packIid(model.index(0, 0)), 3);
        QCOMPARE(model.packIid(QModelIndex()), -1);
        // The model is a flat list of one column: a second column, or a child of a row, has no
        // valid index.
        QVERIFY(!model.index(0, 1).isValid());
        QVERIFY(!model.index(0, 0, model.index(0, 0)).isValid());
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    }

    void sortingWithAndWithoutTheCodec_data()
    {
        QTest::addColumn<bool>("gbk");
        QTest::addColumn<QStringList>("order");
        // Byte order puts capitals first: "B" is 0x42, "a" 0x61 and "c" 0x63. The collation in the
        // next row ignores that and goes by letter.
        QTest::newRow("GBK bytes") << true << QStringList({"Banana", "apple", "cherry"});
        QTest::newRow("collation without the codec") << false << QStringList({"apple", "Banana", "cherry"});
    }
    void sortingWithAndWithoutTheCodec()
    {
        QFETCH(bool, gbk);
        QFETCH(QStringList, order);
        QVector<VokPack> packs(3);
        packs[0].name = "cherry";
        packs[1].name = "Banana";
        packs[2].name = "apple";
        // The fallback collates by the user's language.
        const QLocale before;
        // The default locale belongs to the whole process. It is put back before the comparison,
        // since a failing QCOMPARE returns at once and would leave it changed for later tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        VokPackModel::sortByName(packs, gbk ? QTextCodec::codecForName("GBK") : nullptr);
        QLocale::setDefault(before);
        QStringList sorted;
        for (const VokPack& pack : packs)
            sorted << pack.name;
        QCOMPARE(sorted, order);
    }

    // An invalid state means installed and current, -2 installed but outdated, -1 not installed.
    // The last row shows that -1 wins over outdated marks.
    void rowRoles_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("bookOutdated");
        QTest::addColumn<bool>("voiceOutdated");
        QTest::addColumn<QVariant>("state");
        QTest::newRow("installed, up to date") << 0 << "Banana" << false << false << QVariant();
        QTest::newRow("installed, book data outdated") << 0 << "Banana" << true << false << QVariant(-2);
        QTest::newRow("installed, voice data outdated") << 0 << "Banana" << false << true << QVariant(-2);
        QTest::newRow("to download") << 1 << "apple" << false << false << QVariant(-1);
        QTest::newRow("to download and outdated") << 1 << "apple" << true << true << QVariant(-1);
    }
    void rowRoles()
    {
        QFETCH(int, mode);
        QFETCH(QString, name);
        QFETCH(bool, bookOutdated);
        QFETCH(bool, voiceOutdated);
        QFETCH(QVariant, state);
        VokPackModel model;
        model.setMode(mode);
        const QModelIndex index = model.index(rowOfName(model, name), 0);
        QVERIFY(index.isValid());
        // The marks are set after the lists have loaded, so the state role has to look them up
        // when it is read.
        if (bookOutdated)
            VokPackSync::markOutdated(model.packIid(index), false);
        if (voiceOutdated)
            VokPackSync::markOutdated(model.packIid(index), true);
        QCOMPARE(index.data(VokAbstractModel::PackStateRole), state);
        // The numbers come from the insert in init(): 2 books, 5 sub-books and 3 * 1024 * 1024
        // bytes, which makes 3.00 MB.
        QCOMPARE(index.data(VokAbstractModel::BookTooltipRole).toString(),
                 QString("Books Count: 2(include 5 sub books), size: 3.00 MB"));
        QCOMPARE(index.data(Qt::DisplayRole).toString(), name);
        QVERIFY(!index.data(Qt::DecorationRole).isValid());
    }

    void rowHeightFollowsTheFontSize_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("height");
        QTest::newRow("1") << 1 << 76;
        QTest::newRow("2") << 2 << 68;
        QTest::newRow("3") << 3 << 60;
        QTest::newRow("4") << 4 << 54;
        QTest::newRow("5") << 5 << 54;
    }
    void rowHeightFollowsTheFontSize()
    {
        QFETCH(int, level);
        QFETCH(int, height);
        QVERIFY(VokTest::selectShippedSkin(QStringLiteral("default?font_size_level=%1").arg(level)));
        VokPackModel model;
        model.setMode(VokPackModel::AllPacks);
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(model.index(row, 0).data(Qt::SizeHintRole).toSize(), QSize(0, height));
        // Levels outside 1 to 5 get the height of level 3.
        QCOMPARE(VokPackModel::rowHeight(0), 60);
        QCOMPARE(VokPackModel::rowHeight(6), 60);
    }

    // A running download shows its percent in the row of its list; voice
    // downloads (negative ids) and unknown packs change nothing.
    void progressOfTheShownList()
    {
        VokPackModel model;
        new QAbstractItemModelTester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest, &model);
        model.setMode(VokPackModel::ToDownload);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const QModelIndex apple = model.index(rowOfName(model, "apple"), 0);
        emit sync()->packDonwloadProgress(2, 40);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toModelIndex(), apple);
        QCOMPARE(apple.data(VokAbstractModel::PackStateRole), QVariant(40));
        // None of these four signals may touch the row: the change count stays at 1 and the 40
        // percent stays. A start alone does not reset a known percent either.
        emit sync()->packDonwloadProgress(-2, 70);
        emit sync()->packDonwloadProgress(0, 70);
        emit sync()->packDonwloadProgress(77, 70);
        emit sync()->packDownloadSyncStarted(2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(apple.data(VokAbstractModel::PackStateRole), QVariant(40));
        // Cancelling drops the percent, so the row goes back to -1, not installed.
        emit sync()->packDownloadSyncCanceled(2);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(apple.data(VokAbstractModel::PackStateRole), QVariant(-1));
        // An installed pack being updated shows its percent too, in list 0.
        emit sync()->packDonwloadProgress(3, 15);
        // The progress for pack 3 came while the other list was shown, so the model must keep it
        // for lists out of view as well.
        model.setMode(VokPackModel::Downloaded);
        QCOMPARE(model.index(rowOfName(model, "Banana"), 0).data(VokAbstractModel::PackStateRole), QVariant(15));
    }

    // The modes are plain numbers here: 0 is the downloaded list, 1 the list to download and -1
    // all packs. The move must come out the same whichever is shown.
    void finishedDownloadMovesThePack_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("downloaded list shown") << 0;
        QTest::newRow("list to download shown") << 1;
        QTest::newRow("all shown") << -1;
    }
    void finishedDownloadMovesThePack()
    {
        QFETCH(int, mode);
        VokPackModel model;
        new QAbstractItemModelTester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest, &model);
        model.setMode(mode);
        QSignalSpy counts(&model, &VokPackModel::countChanged);
        emit sync()->packDonwloadProgress(2, 99);
        // Set before the signal, so that anything asking the service during the finish already
        // finds pack 2 installed.
        m_service->installed.insert(2);
        emit sync()->packDownloadSyncFinished(2);
        QCOMPARE(counts.count(), 1);
        // One pack changes sides: 3 and 3 become 4 and 2.
        QCOMPARE(counts.first(), QVariantList({4, 2}));
        model.setMode(VokPackModel::Downloaded);
        // The moved pack is sorted in, not appended: "a" (0x61) comes after "Z" (0x5A) and before
        // the Chinese name, which makes it row 2.
        QCOMPARE(names(model), QStringList({"Banana", "Zebra words", "apple", QString::fromUtf8("阿拉伯")}));
        // The 99 percent from before the finish must not linger on the installed row.
        QVERIFY(!model.index(2, 0).data(VokAbstractModel::PackStateRole).isValid());
        model.setMode(VokPackModel::ToDownload);
        QCOMPARE(names(model), QStringList({QString::fromUtf8("北京"), QString::fromUtf8("中文")}));
        // A second finish of the same pack changes no list.
        emit sync()->packDownloadSyncFinished(2);
        QCOMPARE(counts.count(), 1);
    }

    // A finished voice download only takes the pack off the outdated voice
    // list.
    void finishedVoiceDownload()
    {
        VokPackModel model;
        model.setMode(VokPackModel::Downloaded);
        VokPackSync::markOutdated(3, true);
        const QModelIndex banana = model.index(rowOfName(model, "Banana"), 0);
        QCOMPARE(banana.data(VokAbstractModel::PackStateRole), QVariant(-2));
        QSignalSpy counts(&model, &VokPackModel::countChanged);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The minus sign makes this the voices of pack 3. The row is repainted once and loses its
        // -2, but the pack changes no list, so no count signal follows.
        emit sync()->packDownloadSyncFinished(-3);
        QVERIFY(!VokPackSync::isOutdated(3, true));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!banana.data(VokAbstractModel::PackStateRole).isValid());
        QCOMPARE(counts.count(), 0);
        QCOMPARE(model.downloadedCount(), 3);
    }

    void viewOpensTheClickedPack()
    {
        VokPackView view;
        view.resize(400, 400);
        // Both spies come before start(), which already emits the counts while it loads the lists.
        QSignalSpy counts(&view, &VokPackView::countChanged);
        QSignalSpy entered(&view, &VokPackView::enterPack);
        view.start(VokPackModel::ToDownload);
        QCOMPARE(counts.count(), 1);
        view.show();
        // The click position is taken from the row's rectangle on screen, so the window has to be
        // shown first.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QModelIndex second = view.model()->index(1, 0);
        QTest::mouseClick(view.tree()->viewport(), Qt::LeftButton, {}, view.tree()->visualRect(second).center());
        QCOMPARE(entered.count(), 1);
        // Row 1 of the list to download follows "apple" and is pack 5.
        QCOMPARE(entered.first().first().toInt(), 5);
        // Starting again on another list keeps the model and its rows.
        view.start(VokPackModel::Downloaded);
        QCOMPARE(view.model()->rowCount(), 3);
        // The count signal belongs to loading, so a second start that only switches lists adds
        // none.
        QCOMPARE(counts.count(), 1);
    }
};

VOK_TEST_MAIN(TestVokPackModel)

#include "tst_vokpackmodel.moc"
