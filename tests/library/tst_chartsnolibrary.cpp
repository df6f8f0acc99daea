// Without the charts library (a broken installation) the statistics pages
// still open: each says in its chart's place that the chart cannot be shown,
// and the page's own choices keep working.

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "apppref.h"
#include "fixturedata.h"
#include "historysheet.h"
#include "vokchartsloader.h"
#include "voksheetmanager.h"
#include "voktest.h"
#include "voktrendpatternsheet.h"
#include "voktrendstatistics.h"

using VokTest::DataFixture;

// Opens the trend page and the history page with Qt's library paths emptied, and looks in each for
// the notice that replaces the plot. The paths must be emptied before a page first asks for the
// charts, which is why initTestCase does it.
class TestChartsNoLibrary : public QObject
{
    Q_OBJECT

    void checkNotice(QWidget* page)
    {
        auto* notice = page->findChild<QLabel*>(QStringLiteral("chartUnavailable"));
        QVERIFY(notice);
        // isVisibleTo asks whether the notice would show if the page did, as the trend page is
        // never shown here.
        QVERIFY(notice->isVisibleTo(page));
        QVERIFY(notice->text().contains(QStringLiteral("charts library is not available")));
    }

private slots:
    void initTestCase()
    {
        // Neither beside the test nor in a library folder.
        QCoreApplication::setLibraryPaths({});
    }
    void cleanupTestCase() { VokSheetManager::destroyInstance(); }

    void theTrendPageSaysSoAndKeepsItsChoices()
    {
        DataFixture fixture;
        fixture.addKbase(1, 1, 1);
        // A legend choice saved earlier would change what the click below toggles, so the key is
        // removed before the test and again after it.
        AppPref::instance()->remove(VokTrendStatistics::legendKey(1));
        VokTrendPatternSheet page;
        page.setKbase(1);
        QVERIFY(!page.plot());
        QVERIFY(!VokChartsLoader::isLoaded());
        QVERIFY(!VokChartsLoader::errorString().isEmpty());
        checkNotice(&page);
        QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("year")), Qt::LeftButton);
        QCOMPARE(page.periodIndex(), 4);
        QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("showReview")), Qt::LeftButton);
        // The click switches the legend off even though there is no plot to redraw.
        QVERIFY(!page.isLegendOn(1));
        AppPref::instance()->remove(VokTrendStatistics::legendKey(1));
    }

    void theHistoryPageSaysSo()
    {
        QWidget host;
        host.resize(640, 480);
        auto* sheet = new HistorySheet(&host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        sheet->showHistory(HistorySheet::Records{{1709294400, 55}});
        // The sheet must stay open without its plot, not merely avoid a crash.
        QVERIFY(sheet->isVisible());
        QVERIFY(!sheet->plot());
        checkNotice(sheet);
    }
};

VOK_TEST_MAIN(TestChartsNoLibrary)
#include "tst_chartsnolibrary.moc"
