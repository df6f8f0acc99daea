/*
 * Checks where a FlowLayout puts plain fixed-size widgets and what height it reports for a width.
 * Each test gets a new host widget and layout from init(), adds items with fill(), then compares
 * heightForWidth() and the positions after setGeometry() with numbers worked out by hand. The host
 * is never shown, so setGeometry() is called directly and no event loop takes part.
 */
#include <memory>

#include <QWidget>

#include "flowlayout.h"
#include "voktest.h"

// The flow layout: items spread over one row when they fit, wrap onto rows
// when they do not, and a measurement moves nothing.
class TestFlowLayout : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_host;
    FlowLayout* m_layout = nullptr;
    // Children of the host, which deletes them. The pointers are stale once the host is reset, so
    // init() clears the list.
    QList<QWidget*> m_items;

    // n fixed-size items in a layout with margin 0 and spacing 6.
    void fill(int n, const QSize& size = QSize(50, 30))
    {
        // Items are added behind those already there, so two calls with different sizes make a
        // mixed row.
        for (int i = 0; i < n; ++i) {
            auto* item = new QWidget(m_host.get());
            item->setFixedSize(size);
            m_layout->addWidget(item);
            m_items << item;
        }
    }
    QList<QPoint> positions() const
    {
        QList<QPoint> points;
        for (const QWidget* item : m_items)
            points << item->geometry().topLeft();
        return points;
    }

private slots:
    void init()
    {
        m_host.reset(new QWidget);
        m_layout = new FlowLayout(m_host.get(), 0, 6, 6);
        m_items.clear();
    }
    void cleanup() { m_host.reset(); }

    void placesByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QPoint>>("expected");
        QTest::addColumn<int>("height");
        // One row: every gap grows by (299 - 224) / 4 = 18.
        QTest::newRow("300: one row, spread") << 300 << QList<QPoint>{{0, 0}, {74, 0}, {148, 0}, {222, 0}} << 30;
        // Three items would need 3 * 50 + 2 * 6 = 162, so two fit in 150. Wrapped rows keep the
        // plain gap, 50 + 6 = 56, and are not spread. The height is 30 + 6 + 30 = 66.
        QTest::newRow("150: two rows of two") << 150 << QList<QPoint>{{0, 0}, {56, 0}, {0, 36}, {56, 36}} << 66;
        // Four rows of 30 and three gaps of 6 make 138.
        QTest::newRow("60: one a row") << 60 << QList<QPoint>{{0, 0}, {0, 36}, {0, 72}, {0, 108}} << 138;
    }
    void placesByWidth()
    {
        QFETCH(int, width);
        QFETCH(QList<QPoint>, expected);
        QFETCH(int, height);
        fill(4);
        QCOMPARE(m_layout->heightForWidth(width), height);
        m_layout->setGeometry(QRect(0, 0, width, height));
        QCOMPARE(positions(), expected);
    }

    void marginsFrameTheItems()
    {
        // A widget holds one layout at a time, so the one from init() has to go before another can
        // be set.
        delete m_layout;
        m_layout = new FlowLayout(m_host.get(), 5, 6, 6);
        QCOMPARE(m_layout->heightForWidth(200), 10);
        QCOMPARE(m_layout->minimumSize(), QSize(10, 10));
        fill(2);
        QCOMPARE(m_layout->heightForWidth(200), 40);
        // The minimum width is that of the widest item plus both margins, 50 + 10 = 60, not of the
        // two side by side, since they can wrap.
        QCOMPARE(m_layout->minimumSize(), QSize(60, 40));
        m_layout->setGeometry(QRect(0, 0, 200, 40));
        QCOMPARE(m_items.first()->geometry().topLeft(), QPoint(5, 5));
    }

    void noItemsPlaceNothing()
    {
        QCOMPARE(m_layout->heightForWidth(300), 0);
        m_layout->setGeometry(QRect(0, 0, 300, 0));
        QCOMPARE(m_layout->count(), 0);
        // Qt walks a layout by calling itemAt() until it returns null, so an index out of range
        // must give null and not fail.
        QCOMPARE(m_layout->itemAt(0), nullptr);
        QCOMPARE(m_layout->takeAt(-1), nullptr);
    }

    void anItemWiderThanTheRowKeepsTheFirstRow()
    {
        fill(1, QSize(400, 20));
        fill(1, QSize(50, 30));
        QCOMPARE(m_layout->heightForWidth(300), 20 + 6 + 30);
        m_layout->setGeometry(QRect(0, 0, 300, 56));
        // The wide item stays at the top, with no empty row before it; the next one starts at 20 +
        // 6 = 26.
        QCOMPARE(positions(), (QList<QPoint>{{0, 0}, {0, 26}}));
    }

    void measuringMovesNothing()
    {
        fill(4);
        m_layout->setGeometry(QRect(0, 0, 300, 30));
        const QList<QPoint> placed = positions();
        // Both widths would wrap the items, so a measurement that placed them would show in the
        // comparison below.
        QCOMPARE(m_layout->heightForWidth(150), 66);
        QCOMPARE(m_layout->heightForWidth(60), 138);
        QCOMPARE(positions(), placed);
    }
};

VOK_TEST_MAIN(TestFlowLayout)
#include "tst_flowlayout.moc"
