/*
 * Feeds rank counts to the chart through its slots and checks what it lays out, paints and emits.
 * A subject, either a kbase or a book, is announced first; counts that arrive later are taken only
 * if they belong to that subject and to the current mode. Counts are maps from a rank key to a
 * number, and some negative keys hold totals: the bars measure against -100 for a book and -102
 * for studied items of a kbase. A new reminder controller for each test keeps queued requests from
 * leaking into the next one.
 */
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

#include "figurefixture.h"
#include "fixturedata.h"
#include "vokcloudwidget.h"
#include "vokdatasynccontroller.h"
#include "vokremindercontroller.h"
#include "vokstatwidget.h"
#include "voktest.h"
#include "vokworkerregistry.h"

using VokTest::DataFixture;
using VokTest::FixtureItem;

namespace {
using Counts = QMap<int, int>;
// The two ids differ only in their last character, which addBook also uses to name the book.
const QString BookA = QStringLiteral("5c00000000000000000b000a");
const QString BookB = QStringLiteral("5c00000000000000000b000b");

// Creates the pack with its two items and then the book that refers to it. BookA becomes "book a".
// Tests with two books give each its own pack id, such as 3 and 4.
void addBook(DataFixture& fixture, const QString& bookId, int packId)
{
    fixture.makePack(packId, bookId, {FixtureItem("one", "1"), FixtureItem("two", "2")});
    fixture.addBook(bookId, "book " + bookId.right(1), packId);
}

// The chart shows kbase 1 or book A with these counts.
void showCounts(VokStatWidget& chart, bool kbaseMode, const Counts& values)
{
    // Mode and subject are set before the counts, because the chart drops counts that belong to
    // another subject.
    chart.setKbaseMode(kbaseMode);
    if (kbaseMode) {
        chart.onKbaseStatChanged(1);
        chart.onKbaseRankCounts(1, VokTest::rankCounts(values));
    } else {
        chart.onBookStatChanged(BookA);
        chart.onBookRankCounts(BookA, VokTest::rankCounts(values));
    }
}

// The rectangles depend on the size of the chart, so call this after resize. A rank without a row
// gives an empty rectangle, whose centre is no useful click target.
QPoint centreOf(const VokStatWidget& chart, int rank)
{
    return chart.rowRects().value(rank).center();
}

// Any pixel that is not the background it was drawn on.
bool drewSomething(VokStatWidget& chart)
{
    // The image needs an alpha channel and a transparent start, since the scan below takes a
    // non-zero alpha as proof of painting.
    QImage image(chart.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Only what the chart paints, not the window background behind it.
    chart.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}
} // namespace

// The rank chart: colour properties, rows by style and mode, clicks, which
// answers it takes and how far a bar fills.
class TestVokStatWidget : public QObject
{
    Q_OBJECT

    VokReminderController* reminder() { return VokReminderController::instance(); }

private slots:
    // The reminder thread is never started: requests only queue.
    void init() { VokTest::freshReminder(); }
    void cleanup() { VokReminderController::destroyInstance(); }

    // Three parts mean an opaque colour, four add the alpha; case and blanks do not matter. Other
    // counts of parts or a missing bracket give an invalid colour. Text without the rgb form is
    // read as a colour name or as hexadecimal, where #102030 is 16, 32, 48.
    void parseColor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("rgb: opaque") << "rgb(10,20,30)" << QColor(10, 20, 30, 255);
        QTest::newRow("rgb with alpha") << "rgb(10,20,30,40)" << QColor(10, 20, 30, 40);
        QTest::newRow("upper case and blanks") << "RGB( 1, 2 ,3 )" << QColor(1, 2, 3);
        QTest::newRow("two parts: invalid") << "rgb(10,20)" << QColor();
        QTest::newRow("empty: invalid") << "rgb()" << QColor();
        QTest::newRow("no closing bracket: invalid") << "rgb(1,2,3" << QColor();
        QTest::newRow("a colour name") << "white" << QColor(Qt::white);
        QTest::newRow("hexadecimal") << "#102030" << QColor(16, 32, 48);
        QTest::newRow("nonsense: invalid") << "nonsense" << QColor();
    }
    void parseColor()
    {
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        const QColor parsed = VokStatWidget::parseColor(text);
        // Validity is compared on its own, so the rows for bad text need no particular components,
        // only an invalid result.
        QCOMPARE(parsed.isValid(), colour.isValid());
        if (colour.isValid())
            QCOMPARE(parsed, colour);
    }

    // Text with the wrong number of parts must leave the old value, so the ignored rows expect the
    // defaults: 6,14,0,14 for the margins and 199,210,217,255 for the frame. The first row writes
    // an empty text, which changes nothing either, and so reads the default margins.
    void propertyWrites_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("read");
        QTest::newRow("margins read top, right, bottom, left") << QByteArray("contentMargin") << "" << "6,14,0,14";
        QTest::newRow("four margins") << QByteArray("contentMargin") << "1,2,3,4" << "1,2,3,4";
        QTest::newRow("three margins ignored") << QByteArray("contentMargin") << "1,2,3" << "6,14,0,14";
        QTest::newRow("five margins ignored") << QByteArray("contentMargin") << "1,2,3,4,5" << "6,14,0,14";
        QTest::newRow("frame colour") << QByteArray("frameColor") << "1,2,3,4" << "1,2,3,4";
        QTest::newRow("short frame colour ignored") << QByteArray("frameColor") << "1,2,3" << "199,210,217,255";
        QTest::newRow("text colour") << QByteArray("textColor") << "9,8,7,255" << "9,8,7,255";
    }
    void propertyWrites()
    {
        QFETCH(QByteArray, property);
        QFETCH(QString, written);
        QFETCH(QString, read);
        DataFixture fixture;
        VokStatWidget chart;
        // Style sheets write the properties through the meta-object system.
        chart.setProperty(property.constData(), written);
        QCOMPARE(chart.property(property.constData()).toString(), read);
    }

    // The colour table belongs to the process, not to one chart: what is written here as a
    // property is read back through the word cloud's static accessor. The last write therefore
    // matters beyond its own check, because it puts the defaults back for the tests that follow.
    void rankColoursAreSharedWithTheWordCloud()
    {
        DataFixture fixture;
        VokStatWidget chart;
        QCOMPARE(VokCloudWidget::rankColors().value(5), QColor(0, 192, 0, 255));
        chart.setProperty("rankColor", QStringLiteral("{\"5\":\"1,2,3,255\",\"-2\":\"9,9,9,128\",\"1\":\"1,2\"}"));
        QCOMPARE(VokCloudWidget::rankColors().value(5), QColor(1, 2, 3, 255));
        QCOMPARE(VokCloudWidget::rankColors().value(-2), QColor(9, 9, 9, 128));
        // An entry of fewer than four parts is left out.
        QVERIFY(!VokCloudWidget::rankColors().contains(1));
        // Text that is not JSON brings the defaults back.
        chart.setProperty("rankColor", QStringLiteral("not json"));
        QCOMPARE(VokStatWidget::rankColorTable(), VokStatWidget::defaultRankColors());
    }

    void selectionColoursNeedTheirCount()
    {
        DataFixture fixture;
        VokStatWidget chart(nullptr, true, false);
        chart.resize(300, 700);
        chart.setKbaseMode(false);
        // No book is announced in this test; the counts are given under an empty book id.
        chart.onBookRankCounts(QString(), VokTest::rankCounts({{1, 1}}));
        chart.setSelectedRank(1);
        // Renders the chart afresh on each call and samples x = 2 at half the height of the row
        // for rank 1, close to the left edge where the selection background shows.
        auto pixelOfSelection = [&chart] {
            QImage image(chart.size(), QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            chart.render(&image);
            return image.pixelColor(2, chart.rowRects().value(1).center().y());
        };
        // The first two colours are the same on purpose: the sampled pixel is red whichever of
        // them fills the row.
        chart.setProperty("selectionColor", QStringLiteral("rgb(250,0,0)|rgb(250,0,0)|white"));
        const QColor red = pixelOfSelection();
        QCOMPARE(red, QColor(250, 0, 0));
        // Two parts where three are needed: the colours stay.
        chart.setProperty("selectionColor", QStringLiteral("rgb(0,0,250)|rgb(0,0,250)"));
        QCOMPARE(pixelOfSelection(), red);
    }

    // The expected keys stand in ascending order, as the map returns them, and not in the order on
    // screen. A kbase has -102 where a book has -101 and -100. Key 2 has no row in any of the
    // cases.
    void rowsByStyleAndMode_data()
    {
        QTest::addColumn<bool>("select");
        QTest::addColumn<bool>("list");
        QTest::addColumn<bool>("kbaseMode");
        QTest::addColumn<QList<int>>("rows");
        const QList<int> kbaseTall{-102, -3, -2, -1, 0, 1, 3, 4, 5};
        const QList<int> bookAll{-101, -100, -3, -2, -1, 0, 1, 3, 4, 5};
        QTest::newRow("plain kbase: the ranks and difficult") << false << false << true << QList<int>{-2, 1, 3, 4, 5};
        QTest::newRow("plain book: all but the kbase total") << false << false << false << bookAll;
        QTest::newRow("select kbase") << true << false << true << kbaseTall;
        QTest::newRow("select book") << true << false << false << bookAll;
        QTest::newRow("list kbase") << false << true << true << kbaseTall;
        QTest::newRow("list book") << false << true << false << bookAll;
    }
    void rowsByStyleAndMode()
    {
        QFETCH(bool, select);
        QFETCH(bool, list);
        QFETCH(bool, kbaseMode);
        QFETCH(QList<int>, rows);
        DataFixture fixture;
        VokStatWidget chart(nullptr, select, list);
        chart.setKbaseMode(kbaseMode);
        // The mode decides which rows exist, so the height is asked for only after setKbaseMode.
        chart.resize(320, chart.sizeHint().height());
        QCOMPARE(chart.rowRects().keys(), rows);
        // The rows follow each other downwards in the fixed order.
        const QVector<int>& order = VokStatWidget::defaultKeyOrder();
        // Starting at -1 lets the first row begin at 0. The bottom of a QRect is its last pixel
        // line, so a top greater than the previous bottom means that rows may touch but not
        // overlap.
        int lastBottom = -1;
        for (int key : order) {
            // The fixed order names keys for all styles and modes; those without a row in this
            // chart are skipped.
            if (!chart.rowRects().contains(key))
                continue;
            QVERIFY2(chart.rowRects().value(key).top() > lastBottom, qPrintable(QString::number(key)));
            lastBottom = chart.rowRects().value(key).bottom();
        }
        // Strictly greater, so the last pixel line of the lowest row still fits into the suggested
        // height.
        QVERIFY(chart.sizeHint().height() > lastBottom);
    }

    void emptyCountsDrawOnlyTheListBoxes()
    {
        DataFixture fixture;
        VokStatWidget plain;
        plain.resize(300, 200);
        // Without counts the plain chart paints no pixel at all, while the list style below still
        // draws its boxes.
        QVERIFY(!drewSomething(plain));
        addBook(fixture, BookA, 3);
        VokStatWidget list(nullptr, false, true);
        list.setKbaseMode(false);
        list.onBookStatChanged(BookA);
        QSignalSpy learned(&list, &VokStatWidget::learnedCountChanged);
        // An answer that is not a map counts as an empty one and is not dropped: the chart still
        // reports a learned count, and it is 0.
        list.onBookRankCounts(BookA, QVariant(QStringLiteral("not a map")));
        QCOMPARE(learned.count(), 1);
        QCOMPARE(learned.at(0).at(0).toInt(), 0);
        list.resize(300, list.sizeHint().height());
        QVERIFY(list.counts().isEmpty());
        QVERIFY(drewSomething(list));
    }

    // A count of 0 blocks the click in book mode only. In kbase mode the same row still emits,
    // with the count 0 passed on.
    void clicksOnRows_data()
    {
        QTest::addColumn<bool>("kbaseMode");
        QTest::addColumn<int>("rank");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("emitted");
        QTest::newRow("book mode, count 0: nothing") << false << 3 << 0 << false;
        QTest::newRow("book mode, count 2") << false << 3 << 2 << true;
        QTest::newRow("kbase mode, count 0: still opens") << true << 3 << 0 << true;
    }
    void clicksOnRows()
    {
        QFETCH(bool, kbaseMode);
        QFETCH(int, rank);
        QFETCH(int, count);
        QFETCH(bool, emitted);
        DataFixture fixture;
        addBook(fixture, BookA, 3);
        VokStatWidget chart;
        // The total of 9 and the 5 of rank 1 keep the chart filled even when the clicked rank has
        // a count of 0.
        showCounts(chart, kbaseMode,
                   kbaseMode ? Counts{{-102, 9}, {1, 5}, {rank, count}, {-2, 1}} : Counts{{-100, 9}, {1, 5}, {rank, count}});
        chart.resize(300, chart.sizeHint().height());
        QSignalSpy clicked(&chart, &VokStatWidget::rankClicked);
        QTest::mouseClick(&chart, Qt::LeftButton, {}, centreOf(chart, rank));
        QCOMPARE(clicked.count(), emitted ? 1 : 0);
        if (emitted) {
            // The signal carries book id, kbase id, rank and count. The book id is empty in kbase
            // mode, while the kbase id is 1 in both modes, although showCounts announces a kbase
            // only in one.
            QCOMPARE(clicked.at(0).at(0).toString(), kbaseMode ? QString() : BookA);
            QCOMPARE(clicked.at(0).at(1).toInt(), 1);
            QCOMPARE(clicked.at(0).at(2).toInt(), rank);
            QCOMPARE(clicked.at(0).at(3).toInt(), count);
        }
    }

    void selectModeChoosesARowOnce()
    {
        DataFixture fixture;
        addBook(fixture, BookA, 3);
        VokStatWidget chart(nullptr, true, false);
        chart.setKbaseMode(false);
        chart.onBookStatChanged(BookA);
        chart.onBookRankCounts(BookA, VokTest::rankCounts({{-100, 9}, {1, 5}, {3, 0}, {0, 4}}));
        chart.resize(300, chart.sizeHint().height());
        QSignalSpy selected(&chart, &VokStatWidget::selectionChanged);
        QSignalSpy clicked(&chart, &VokStatWidget::rankClicked);
        // Of the three clicks only the first may emit: the second meets a row that is already
        // selected, the third a row with a count of 0, which leaves the selection at rank 1.
        QTest::mouseClick(&chart, Qt::LeftButton, {}, centreOf(chart, 1));
        QTest::mouseClick(&chart, Qt::LeftButton, {}, centreOf(chart, 1));
        QTest::mouseClick(&chart, Qt::LeftButton, {}, centreOf(chart, 3));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toInt(), 1);
        QCOMPARE(selected.at(0).at(1).toInt(), 5);
        QCOMPARE(chart.selectedRank(), 1);
        QCOMPARE(clicked.count(), 0);
        QSignalSpy learn(&chart, &VokStatWidget::learn);
        // The learn signal passes on the count of the selected row, here the 5 of rank 1, as its
        // fourth argument.
        chart.onLearn();
        QCOMPARE(learn.count(), 1);
        QCOMPARE(learn.at(0).at(3).toInt(), 5);
    }

    void aHiddenUnknownRowIsNoTarget()
    {
        DataFixture fixture;
        VokStatWidget chart(nullptr, true, false);
        chart.onKbaseStatChanged(1);
        chart.onKbaseRankCounts(1, VokTest::rankCounts({{-102, 1}, {1, 1}, {-3, 0}}));
        chart.resize(300, chart.sizeHint().height());
        QSignalSpy selected(&chart, &VokStatWidget::selectionChanged);
        // Key -3 has a count of 0 here, so a click at the centre of its rectangle must not change
        // the selection.
        QTest::mouseClick(&chart, Qt::LeftButton, {}, centreOf(chart, -3));
        QCOMPARE(selected.count(), 0);
    }

    void onlyTheCurrentSubjectsAnswerIsTaken()
    {
        DataFixture fixture;
        addBook(fixture, BookA, 3);
        addBook(fixture, BookB, 4);
        VokStatWidget chart;
        chart.setKbaseMode(false);
        QSignalSpy learned(&chart, &VokStatWidget::learnedCountChanged);
        chart.onBookStatChanged(BookA);
        chart.onBookStatChanged(BookB);
        QCOMPARE(chart.bookId(), BookB);
        // A late answer for the book shown before.
        chart.onBookRankCounts(BookA, VokTest::rankCounts({{-100, 2}, {1, 2}}));
        // An answer for a kbase is refused as well while the chart is in book mode, so no learned
        // count has been reported up to here.
        chart.onKbaseRankCounts(1, VokTest::rankCounts({{-102, 2}, {1, 2}}));
        QCOMPARE(learned.count(), 0);
        chart.onBookRankCounts(BookB, VokTest::rankCounts({{-100, 2}, {1, 1}, {0, 1}, {-101, 0}}));
        QCOMPARE(learned.count(), 1);
        QCOMPARE(learned.at(0).at(0).toInt(), 2);
        QCOMPARE(chart.count(1), 1);

        // A new chart takes kbase answers without a call to setKbaseMode.
        VokStatWidget kbase;
        kbase.onKbaseStatChanged(1);
        kbase.onKbaseStatChanged(2);
        kbase.onKbaseRankCounts(1, VokTest::rankCounts({{-102, 5}}));
        kbase.onBookRankCounts(BookB, VokTest::rankCounts({{-100, 5}}));
        // Neither the late answer for kbase 1 nor the one for a book was taken. A key that is not
        // in the counts reads as 0.
        QCOMPARE(kbase.count(-102), 0);
        kbase.onKbaseRankCounts(2, VokTest::rankCounts({{-102, 5}}));
        QCOMPARE(kbase.count(-102), 5);
    }

    void requestsGoToTheReminderQueue()
    {
        DataFixture fixture;
        addBook(fixture, BookA, 3);
        VokStatWidget chart;
        chart.setKbaseMode(false);
        // A book that is not in the data queues nothing. For the known book below the request
        // stays in the queue, since no thread is running to take it out, and isIdle turns false.
        chart.onBookStatChanged(QStringLiteral("no such book"));
        QVERIFY(reminder()->isIdle());
        chart.onBookStatChanged(BookA);
        QVERIFY(!reminder()->isIdle());
    }

    void aSyncAsksAgain()
    {
        DataFixture fixture;
        VokStatWidget chart;
        chart.onKbaseStatChanged(1);
        // A controller with nothing queued; the chart asks it after a sync.
        VokReminderController::destroyInstance();
        QVERIFY(reminder()->isIdle());
        // The signal is emitted by hand and no sync takes place. The fresh controller was idle a
        // moment ago, so the new request can only come from the chart.
        emit VokDataSyncController::instance()->syncEnded();
        QVERIFY(!reminder()->isIdle());
    }

    void barFill_data()
    {
        QTest::addColumn<bool>("kbaseMode");
        QTest::addColumn<int>("rank");
        QTest::addColumn<Counts>("values");
        QTest::addColumn<int>("fill");
        // Fills of a bar 200 pixels wide inside.
        QTest::newRow("one of many still shows 8 px") << false << 1 << Counts{{-100, 1000}, {1, 1}} << 8;
        // 200 x 5 / 10 = 100. The row before would come to 200 x 1 / 1000, less than a pixel, and
        // is raised to the minimum of 8. That minimum does not apply to a count or a total of 0.
        QTest::newRow("half of the book") << false << 1 << Counts{{-100, 10}, {1, 5}} << 100;
        QTest::newRow("a total of 0 fills nothing") << false << 1 << Counts{{-100, 0}, {1, 5}} << 0;
        QTest::newRow("a count of 0 fills nothing") << false << 3 << Counts{{-100, 10}, {3, 0}} << 0;
        // 200 x 5 / 2 would be 500, so the result is cut to the inner width of 200.
        QTest::newRow("more than the total stays inside the bar")
            << false << 1 << Counts{{-100, 2}, {1, 5}} << 200;
        // Rank 1 is measured against key -102: 200 x 2 / 4 = 100. The 6 of rank -1 plays no part.
        QTest::newRow("kbase: studied ranks against the studied items")
            << true << 1 << Counts{{-102, 4}, {1, 2}, {-1, 6}} << 100;
        // A negative rank is measured against the sum of the single ranks, 2 + 6 = 8, without the
        // total in -102: 200 x 6 / 8 = 150.
        QTest::newRow("kbase: negative ranks against all counts")
            << true << -1 << Counts{{-102, 4}, {1, 2}, {-1, 6}} << 150;
    }
    void barFill()
    {
        QFETCH(bool, kbaseMode);
        QFETCH(int, rank);
        QFETCH(Counts, values);
        QFETCH(int, fill);
        DataFixture fixture;
        addBook(fixture, BookA, 3);
        VokStatWidget chart;
        showCounts(chart, kbaseMode, values);
        // The width is computed on request from the counts alone, so the chart needs no resize and
        // no painting here.
        QCOMPARE(chart.fillWidth(rank, 200), fill);
    }
};

VOK_TEST_MAIN(TestVokStatWidget)
#include "tst_vokstatwidget.moc"
