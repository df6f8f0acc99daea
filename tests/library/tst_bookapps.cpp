#include <QAbstractItemModelTester>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

#include "apppref.h"
#include "bookappitemdelegate.h"
#include "bookappmodel.h"
#include "bookappsheet.h"
#include "bookappstats.h"
#include "bookappview.h"
#include "countingvfs.h"
#include "figurefixture.h"
#include "fixturedata.h"
#include "statementhold.h"
#include "vokappmemstat.h"
#include "vokbookapps.h"
#include "vokbooks.h"
#include "vokkalvo.h"
#include "voktest.h"

using VokTest::DataFixture;

namespace {
using Ranks = QMap<int, int>;
const QString BookA = QStringLiteral("5c00000000000000000a00a1");
// A bound for a count on the weakest share of a core beside busy ones.
constexpr int CountWaitMs = 60000;

void addApp(DataFixture& fixture, const QString& id, const QString& name, int type, const QString& children,
            const QString& bkid = QString(), const QString& books = QString())
{
    QVERIFY(fixture.exec(fixture.booksFile(),
                         "insert into bookapps (_id, name, type, session_items, shortcut, children, bkid, books) "
                         "values (?, ?, ?, 20, 0, ?, ?, ?)",
                         {id, name, type, children, bkid, books}));
}

// root: set "Alpha" (BookA), folder "Folder" holding set "Beta" (a missing
// book and BookA) and folder "Inner" holding set "Gamma" (an empty book list).
void appTree(DataFixture& fixture)
{
    addApp(fixture, "root", "", 1, "seta,folder");
    addApp(fixture, "seta", "Alpha", 0, "", BookA);
    addApp(fixture, "folder", "Folder", 1, "setb,inner");
    addApp(fixture, "setb", "Beta", 0, "", "", "5c00000000000000000a00ff," + BookA);
    addApp(fixture, "inner", "Inner", 1, "setc");
    addApp(fixture, "setc", "Gamma", 0, "", "", "");
    fixture.exec(fixture.coreFile(), "update kalvo set bookapp_id = 'root'");
    fixture.makePack(3, BookA, VokTest::numberedItems(10));
    fixture.addBook(BookA, "Book A", 3);
    fixture.exec(fixture.booksFile(), "update books set count = 10, item_count = 10 where _id = ?", {BookA});
}

// Every singleton the tree reads, made again over the fixture.
void freshModel()
{
    VokAppMemStat::destroyInstance();
    BookAppModel::destroyInstance();
    VokBookapps::destroyInstance();
    VokKalvo::destroyInstance();
    VokBooks::destroyInstance();
}

QModelIndex childNamed(const QModelIndex& parent, const QString& name)
{
    BookAppModel* model = BookAppModel::instance();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data().toString() == name)
            return index;
    }
    return QModelIndex();
}
} // namespace

// The book apps grid: its tree model, the progress of its book sets, the
// grid's cell arithmetic, clicks and the folder page's back navigation.
class TestBookApps : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { freshModel(); }

    void treeFollowsTheTable()
    {
        DataFixture fixture;
        appTree(fixture);
        freshModel();
        BookAppModel* model = BookAppModel::instance();
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model->rowCount(), 2);
        const QModelIndex folder = childNamed(QModelIndex(), "Folder");
        QVERIFY(folder.data(BookAppModel::IsFolderRole).toBool());
        QVERIFY(!childNamed(QModelIndex(), "Alpha").data(BookAppModel::IsFolderRole).toBool());
        // A folder's rows are read when a view enters it, not before.
        QCOMPARE(model->rowCount(folder), 0);
        model->loadChildren(folder);
        QCOMPARE(model->rowCount(folder), 2);
        const QModelIndex inner = childNamed(folder, "Inner");
        QCOMPARE(inner.parent(), folder);
        QVERIFY(!model->index(0, 1, QModelIndex()).isValid());
        QVERIFY(!model->index(2, 0, QModelIndex()).isValid());
        // The statistics walk reads every folder on the GUI thread.
        const QVector<BookAppModel::StatJob> jobs = model->statJobs();
        QStringList ids;
        for (const BookAppModel::StatJob& job : jobs)
            ids << job.appId;
        QCOMPARE(ids, (QStringList{"seta", "setb", "setc"}));
        QCOMPARE(model->indexForId("setc").data().toString(), QString("Gamma"));
        QVERIFY(!model->indexForId("root").isValid());
    }

    void newMarkRoundTrip()
    {
        DataFixture fixture;
        appTree(fixture);
        freshModel();
        BookAppModel* model = BookAppModel::instance();
        AppPref::instance()->remove(BookAppModel::newMarkKey("seta"));
        const QModelIndex alpha = childNamed(QModelIndex(), "Alpha");
        QVERIFY(!alpha.data(BookAppModel::NewMarkRole).isValid());
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        model->onBookappImageChanged("seta");
        QVERIFY(alpha.data(BookAppModel::NewMarkRole).toBool());
        QCOMPARE(changed.count(), 1);
        // An id outside the tree changes nothing.
        model->onBookappImageChanged("nobody");
        QCOMPARE(changed.count(), 1);
        QVERIFY(!AppPref::instance()->value(BookAppModel::newMarkKey("nobody")).isValid());
        // An app in a folder nobody opened yet is marked as well.
        AppPref::instance()->remove(BookAppModel::newMarkKey("setc"));
        model->onBookappImageChanged("setc");
        QVERIFY(model->indexForId("setc").data(BookAppModel::NewMarkRole).toBool());
        QCOMPARE(changed.count(), 2);
        changed.clear();
        // The mark lives in the settings: a reloaded tree still shows it.
        QVERIFY(!model->setData(alpha, false, BookAppModel::NewMarkRole));
        QCOMPARE(changed.count(), 1);
        BookAppModel::reloadAll();
        QCOMPARE(childNamed(QModelIndex(), "Alpha").data(BookAppModel::NewMarkRole), QVariant(false));
        // The painted rectangles are kept without a signal.
        const QModelIndex again = childNamed(QModelIndex(), "Alpha");
        model->setData(again, QRect(1, 2, 3, 4), BookAppModel::IconRectRole);
        QCOMPARE(again.data(BookAppModel::IconRectRole).toRect(), QRect(1, 2, 3, 4));
        QCOMPARE(changed.count(), 1);
    }

    // The picture the sync put into the apps folder is the app's icon.
    void aDownloadedPictureIsTheIcon()
    {
        DataFixture fixture;
        appTree(fixture);
        freshModel();
        QImage picture(24, 12, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        const QString dir = AppPref::instance()->appDirs().first();
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(picture.save(dir + "/bookapp_seta.png"));
        const QImage icon = childNamed(QModelIndex(), "Alpha").data(Qt::DecorationRole).value<QImage>();
        QCOMPARE(icon.size(), QSize(24, 12));
    }

    void percentFromRankCounts_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<Ranks>("ranks");
        QTest::addColumn<double>("learned");
        QTest::addColumn<double>("finished");
        QTest::newRow("an empty book") << 0 << Ranks{{5, 3}} << 0.0 << 0.0;
        QTest::newRow("never studied is not learned") << 10 << Ranks{{-101, 10}} << 0.0 << 0.0;
        QTest::newRow("everything at rank 0") << 10 << Ranks{{0, 10}} << 0.0 << 0.0;
        QTest::newRow("everything at rank 5") << 8 << Ranks{{5, 8}} << 100.0 << 100.0;
        QTest::newRow("a mix") << 10 << Ranks{{-101, 4}, {0, 2}, {1, 1}, {4, 2}, {5, 1}} << 40.0 << 30.0;
        QTest::newRow("more counted than the book holds") << 4 << Ranks{{0, 3}, {-101, 3}, {5, 6}} << 0.0
                                                          << 100.0;
    }
    void percentFromRankCounts()
    {
        QFETCH(int, total);
        QFETCH(Ranks, ranks);
        QFETCH(double, learned);
        QFETCH(double, finished);
        const BookAppPercent percent = BookAppStats::fromRankCounts(total, ranks);
        QCOMPARE(percent.learned, learned);
        QCOMPARE(percent.finished, finished);
    }

    void unstudiedAndMissingBooksShowNothing()
    {
        DataFixture fixture;
        appTree(fixture);
        freshModel();
        // Ten items and no mems: nothing learned (not everything).
        QCOMPARE(BookAppStats::ofBookSet({BookA}), BookAppPercent());
        QCOMPARE(BookAppStats::ofBookSet({"5c00000000000000000a00ff"}), BookAppPercent());
        QCOMPARE(BookAppStats::ofBookSet({BookA, BookA}), BookAppPercent());
        QCOMPARE(BookAppStats::ofBookSet({}), BookAppPercent());
    }

    void countedPercentsReachTheCurrentTreeOnly()
    {
        DataFixture fixture;
        appTree(fixture);
        freshModel();
        BookAppModel* model = BookAppModel::instance();
        const int old = model->generation();
        model->applyPercent(old, "seta", 40.0, 10.0);
        QCOMPARE(childNamed(QModelIndex(), "Alpha").data(BookAppModel::LearnedPercentRole).toDouble(), 40.0);
        BookAppModel::reloadAll();
        // A late answer for the replaced tree is dropped.
        model->applyPercent(old, "seta", 70.0, 10.0);
        QCOMPARE(childNamed(QModelIndex(), "Alpha").data(BookAppModel::LearnedPercentRole).toDouble(), 0.0);
    }

    void reloadsWhileCounting()
    {
        // Run under ASan and TSan: the worker never touches the tree the
        // GUI thread replaces.
        DataFixture fixture;
        appTree(fixture);
        VokTest::setEditionValue(fixture.programDir(), "app_learn_info", "true");
        freshModel();
        BookAppModel* model = BookAppModel::instance();
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int i = 0; i < 100; ++i) {
            BookAppModel::reloadAll();
            if (i % 10 == 0)
                QCoreApplication::processEvents();
        }
        QVERIFY(VokAppMemStat::instance()->stop());
        QTRY_VERIFY(!VokAppMemStat::instance()->isRunning());
        QCOMPARE(model->rowCount(), 2);
        // A count of the last tree answers every book set of it.
        QSignalSpy counted(VokAppMemStat::instance(), &VokAppMemStat::percentCounted);
        VokAppMemStat::startIfEnabled();
        QTRY_COMPARE(counted.count(), 3);
        QCOMPARE(counted.at(0).at(0).toInt(), model->generation());
        QCOMPARE(childNamed(QModelIndex(), "Alpha").data(BookAppModel::LearnedPercentRole).toDouble(), 0.0);
    }

    // A reload (after every sync) does not wait for a count of the old tree
    // caught in a long read: the new tree shows at once, and the count
    // turns to it once that read is over, reporting nothing more of the
    // old tree.
    void aReloadDoesNotWaitForTheCount()
    {
        DataFixture fixture;
        appTree(fixture);
        VokTest::setEditionValue(fixture.programDir(), "app_learn_info", "true");
        freshModel();
        BookAppModel* model = BookAppModel::instance();
        // Held until the test lets it go, longer than a stop would wait.
        VokTest::StatementHold hold("GROUP BY Mem.level", 0, 3 * VokAppMemStat::StopTimeoutMs);
        VokAppMemStat::startIfEnabled();
        QTRY_COMPARE(hold.held(), 1);
        QSignalSpy counted(VokAppMemStat::instance(), &VokAppMemStat::percentCounted);
        const int old = model->generation();
        BookAppModel::reloadAll();
        QCOMPARE(model->generation(), old + 1);
        QCOMPARE(model->rowCount(), 2);
        hold.release();
        QTRY_COMPARE(counted.count(), 3);
        for (const QList<QVariant>& result : qAsConst(counted))
            QCOMPARE(result.at(0).toInt(), old + 1);
    }

    // A book whose item count is not in the catalogue is counted through the
    // pack's own connection, which the cancel of the count did not reach: an
    // exit during the count of a large book waited for all of it (40 s for a
    // million items beside a busy core, where the count's share cannot be
    // raised). The cancel now ends the count's read under way there too,
    // and the count it cut short is not kept as the book's.
    void aCancelEndsTheItemCountOnThePacksConnection()
    {
        DataFixture fixture;
        const QString pack = fixture.makePack(4, BookA, VokTest::numberedItems(20000));
        fixture.addBook(BookA, "Book A", 4);
        for (int item = 1; item <= 200; ++item)
            fixture.addMem(DataFixture::defaultUid(), QStringLiteral("r%1").arg(item), 10, BookA);
        addApp(fixture, "root", "", 1, "seta");
        addApp(fixture, "seta", "Alpha", 0, "", BookA);
        fixture.exec(fixture.coreFile(), "update kalvo set bookapp_id = 'root'");
        freshModel();
        VokTest::CountingVfs vfs;
        VokAppMemStat* count = VokAppMemStat::instance();
        const QVector<BookAppModel::StatJob> jobs{{"seta", {BookA}}};

        // The whole count, to know how much of the pack it reads.
        vfs.watch(pack, INT_MAX, {});
        QSignalSpy counted(count, &VokAppMemStat::percentCounted);
        count->startJobs(jobs, 1);
        // The count takes the weakest share of a core: beside busy ones it
        // gets there late.
        QVERIFY(counted.wait(CountWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(!count->isRunning(), CountWaitMs);
        const int allReads = vfs.reads();
        QVERIFY2(allReads > 100, qPrintable(QString::number(allReads)));
        const double learned = counted.first().at(2).toDouble();
        QVERIFY(learned > 0);

        // The count again, without the catalogue's counts kept from the first,
        // held as it begins to count the items and cancelled there.
        VokBooks::destroyInstance();
        vfs.watch(pack, INT_MAX, {});
        VokTest::StatementHold hold("SELECT count(", 0, CountWaitMs);
        count->startJobs(jobs, 2);
        QTRY_COMPARE_WITH_TIMEOUT(hold.held(), 1, CountWaitMs);
        const int before = vfs.reads();
        count->cancel();
        hold.release();
        QTRY_VERIFY_WITH_TIMEOUT(!count->isRunning(), CountWaitMs);
        QVERIFY2(vfs.reads() - before < 10,
                 qPrintable(
                     QStringLiteral("%1 pages read after the cancel, of %2").arg(vfs.reads() - before).arg(allReads)));
        QCOMPARE(counted.count(), 1);

        // The next count counts the book's items again.
        count->startJobs(jobs, 3);
        QVERIFY(counted.wait(CountWaitMs));
        QCOMPARE(counted.last().at(2).toDouble(), learned);
    }

    void cellWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("cell");
        QTest::newRow("four columns fill 400 exactly") << 400 << 10 << 99;
        QTest::newRow("four columns and a remainder") << 390 << 10 << 97;
        QTest::newRow("fewer items than columns, capped") << 400 << 2 << 128;
        QTest::newRow("spread over the items") << 300 << 3 << 99;
        QTest::newRow("narrower than a cell") << 80 << 10 << 0;
        QTest::newRow("no items") << 400 << 0 << 0;
    }
    void cellWidth()
    {
        QFETCH(int, width);
        QFETCH(int, items);
        QFETCH(int, cell);
        QCOMPARE(BookAppView::cellWidthFor(width, items, 90), cell);
    }

    void baseGridSize_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("width");
        QTest::newRow("normal") << 3 << 90;
        QTest::newRow("small fonts widen") << 1 << 120;
        QTest::newRow("large fonts do not narrow") << 5 << 90;
        QTest::newRow("out of range counts as normal") << 9 << 90;
    }
    void baseGridSize()
    {
        QFETCH(int, level);
        QFETCH(int, width);
        QCOMPARE(BookAppView::baseGridSize(90, level), QSize(width, 111));
    }

    void bars_data()
    {
        QTest::addColumn<double>("learned");
        QTest::addColumn<double>("finished");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<int>("learnedWidth");
        QTest::newRow("below the threshold") << 0.005 << 0.0 << false << 0;
        QTest::newRow("half learned") << 50.0 << 0.0 << true << 33;
        QTest::newRow("finished only") << 0.0 << 20.0 << true << 0;
        QTest::newRow("full") << 100.0 << 100.0 << true << 66;
    }
    void bars()
    {
        QFETCH(double, learned);
        QFETCH(double, finished);
        QFETCH(bool, drawn);
        QFETCH(int, learnedWidth);
        QCOMPARE(BookAppItemDelegate::hasBars(learned, finished), drawn);
        QCOMPARE(BookAppItemDelegate::barWidth(learned), learnedWidth);
    }

    void nameFitting()
    {
        const QFont font;
        const QFontMetrics metrics(font);
        const QRect box(4, 73, 92, BookAppItemDelegate::NameHeight);
        const auto shortName = BookAppItemDelegate::fitName(metrics, box, "Short");
        QCOMPARE(shortName.text, QString("Short"));
        QCOMPARE(shortName.flags, int(Qt::AlignHCenter | Qt::TextWrapAnywhere));
        const QString longName = QString("Vocabulary ").repeated(12);
        const auto cut = BookAppItemDelegate::fitName(metrics, box, longName);
        QVERIFY(cut.text.endsWith("..."));
        QVERIFY(cut.text.size() < longName.size());
        QCOMPARE(cut.flags, int(Qt::AlignLeft | Qt::TextWrapAnywhere));
        QVERIFY(cut.rect.height() <= box.height());
    }

    void clicks()
    {
        DataFixture fixture;
        appTree(fixture);
        freshModel();
        BookAppView view;
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy books(&view, &BookAppView::enterAppShortCut);
        QSignalSpy folders(&view, &BookAppView::enterSubApp);
        QSignalSpy missing(&view, &BookAppView::bookNotExist);
        BookAppModel* model = BookAppModel::instance();
        const QModelIndex alpha = childNamed(QModelIndex(), "Alpha");
        model->setData(alpha, true, BookAppModel::NewMarkRole);
        QTRY_VERIFY(alpha.data(BookAppModel::TextRectRole).toRect().isValid());

        // The name: the mark goes, nothing opens.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          alpha.data(BookAppModel::TextRectRole).toRect().center());
        QCOMPARE(alpha.data(BookAppModel::NewMarkRole), QVariant(false));
        QCOMPARE(books.count() + folders.count() + missing.count(), 0);

        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          alpha.data(BookAppModel::IconRectRole).toRect().center());
        QCOMPARE(books.count(), 1);
        QCOMPARE(books.at(0).at(0).value<QVector<QString>>(), QVector<QString>{BookA});
        QCOMPARE(books.at(0).at(1).toString(), QString("Alpha"));

        const QModelIndex folder = childNamed(QModelIndex(), "Folder");
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          folder.data(BookAppModel::IconRectRole).toRect().center());
        QCOMPARE(folders.count(), 1);
        view.enter(folder);
        QCoreApplication::processEvents();
        // A set of a missing and an installed book opens the installed one.
        const QModelIndex beta = childNamed(folder, "Beta");
        QTRY_VERIFY(beta.data(BookAppModel::IconRectRole).toRect().isValid());
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          beta.data(BookAppModel::IconRectRole).toRect().center());
        QCOMPARE(books.count(), 2);
        QCOMPARE(books.at(1).at(0).value<QVector<QString>>(), QVector<QString>{BookA});
        view.enter(childNamed(folder, "Inner"));
        const QModelIndex gamma = childNamed(childNamed(folder, "Inner"), "Gamma");
        QTRY_VERIFY(gamma.data(BookAppModel::IconRectRole).toRect().isValid());
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          gamma.data(BookAppModel::IconRectRole).toRect().center());
        QCOMPARE(missing.count(), 1);
    }

    void backNavigation()
    {
        DataFixture fixture;
        appTree(fixture);
        freshModel();
        BookAppModel* model = BookAppModel::instance();
        const QModelIndex folder = childNamed(QModelIndex(), "Folder");

        // Opened straight into a folder: one back closes the page.
        {
            BookAppSheet sheet;
            QSignalSpy left(&sheet, &VokSheet::goBack);
            sheet.onEnterApp(folder);
            sheet.show();
            QCOMPARE(sheet.view()->rootIndex(), folder);
            sheet.slotBackButtonClicked();
            QCOMPARE(left.count(), 1);
            QVERIFY(!sheet.isVisible());
        }
        // Opened at the top, then into a folder: back returns to the top,
        // a second back closes the page.
        {
            BookAppSheet sheet;
            QSignalSpy left(&sheet, &VokSheet::goBack);
            sheet.onEnterApp(QModelIndex());
            sheet.show();
            sheet.onEnterApp(folder);
            const QModelIndex inner = childNamed(folder, "Inner");
            sheet.onEnterApp(inner);
            QCOMPARE(sheet.view()->rootIndex(), inner);
            sheet.slotBackButtonClicked();
            QCOMPARE(sheet.view()->rootIndex(), folder);
            sheet.slotBackButtonClicked();
            QVERIFY(!sheet.view()->rootIndex().isValid());
            QCOMPARE(left.count(), 0);
            sheet.slotBackButtonClicked();
            QCOMPARE(left.count(), 1);
        }
        Q_UNUSED(model);
    }
};

VOK_TEST_MAIN(TestBookApps)
#include "tst_bookapps.moc"
