/*
 * Checks a widget that lays cells out in rows against pixel positions worked out by hand. One test
 * calls the static layoutCells alone; the others build a fresh card, give it a size, hand it cell
 * states, the score view switch and the current index through setData, and read back heights,
 * signals, colours or painted pixels. The expected coordinates in a test hold only for the width
 * it uses.
 */
#include <QImage>
#include <QSignalSpy>

#include "answercardwidget.h"
#include "voktest.h"

// The answer card: cells per row by width, what a click selects, and the
// colours the cells are painted in.
class TestAnswerCard : public QObject
{
    Q_OBJECT

private slots:
    void cellsPerRowByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("perRow");
        QTest::addColumn<int>("firstX");
        // The numbers fit a width less one pixel: 199 holds four cells of 40 and leaves 39, half
        // of that is the margin 19, and the extra pixel puts the first cell at 20. So 200 gives
        // four cells, not five.
        QTest::newRow("200: four, margin 19") << 200 << 4 << 20;
        QTest::newRow("81: two, margin 0") << 81 << 2 << 1;
        QTest::newRow("241: six, margin 0") << 241 << 6 << 1;
        QTest::newRow("30: one, narrower than a cell") << 30 << 1 << 15;
    }
    void cellsPerRowByWidth()
    {
        QFETCH(int, width);
        QFETCH(int, perRow);
        QFETCH(int, firstX);
        const QVector<QRect> cells = AnswerCardWidget::layoutCells(9, width);
        QCOMPARE(cells.size(), 9);
        QCOMPARE(cells.first().topLeft(), QPoint(firstX, AnswerCardWidget::TopMargin));
        for (int i = 0; i < cells.size(); ++i) {
            QCOMPARE(cells.at(i).top(), AnswerCardWidget::TopMargin + (i / perRow) * 40);
            QCOMPARE(cells.at(i).left(), firstX + (i % perRow) * 40);
            QCOMPARE(cells.at(i).size(), QSize(40, 40));
        }
    }

    // The card asks for the height of all its rows, so the area around it
    // scrolls them.
    void heightFollowsTheRows()
    {
        AnswerCardWidget card;
        card.resize(200, 50);
        // Shown before the second resize, because Qt holds back the resize event of a hidden
        // widget until it is shown. Nine cells make three rows at width 200 (128 high) and five at
        // width 81 (208 high).
        card.show();
        card.setData(QVector<int>(9, 0), false, 0);
        QCOMPARE(card.minimumHeight(), 7 + 2 * 40 + 41);
        card.resize(81, 50);
        QCOMPARE(card.minimumHeight(), 7 + 4 * 40 + 41);
    }

    void clickSelectsTheCellUnderIt()
    {
        AnswerCardWidget card;
        card.resize(200, 200);
        card.setData(QVector<int>(5, 0), false, 0);
        QSignalSpy selected(&card, &AnswerCardWidget::cardSelectionChanged);
        // Left of the first cell (margin 19), below the second row, between rows' ends.
        for (const QPoint& outside : {QPoint(5, 20), QPoint(100, 150), QPoint(150, 60)})
            QTest::mouseClick(&card, Qt::LeftButton, Qt::NoModifier, outside);
        QCOMPARE(selected.count(), 0);
        QCOMPARE(card.current(), 0);
        // x 80 lies in column 1 of the first row, so index 1; y 52 in the next click lies in the
        // second row, column 0, so index 4 with four cells per row.
        QTest::mouseClick(&card, Qt::LeftButton, Qt::NoModifier, QPoint(20 + 40 + 20, 7 + 20));
        QTest::mouseClick(&card, Qt::LeftButton, Qt::NoModifier, QPoint(40, 7 + 40 + 5));
        QCOMPARE(selected.count(), 2);
        QCOMPARE(selected.at(0).first().toInt(), 1);
        QCOMPARE(selected.at(1).first().toInt(), 4);
        QCOMPARE(card.current(), 4);
    }

    void numberColours_data()
    {
        QTest::addColumn<bool>("scoreView");
        QTest::addColumn<QVector<QColor>>("colours");
        const QColor black(0, 0, 0);
        const QColor grey(160, 148, 148);
        QTest::newRow("answering: unanswered black, answered grey")
            << false << QVector<QColor>{grey, grey, black};
        QTest::newRow("score view: right green, wrong red, skipped grey")
            << true << QVector<QColor>{QColor(34, 156, 11), QColor(193, 31, 18), grey};
    }
    void numberColours()
    {
        QFETCH(bool, scoreView);
        QFETCH(QVector<QColor>, colours);
        AnswerCardWidget card;
        card.resize(200, 60);
        // State 0 is unanswered, 1 right and 2 wrong. While answering, 1 and 2 share one grey, so
        // the card does not give the result away.
        card.setData({1, 2, 0}, scoreView, 1);
        for (int i = 0; i < colours.size(); ++i)
            QCOMPARE(card.numberColor(i), colours.at(i));
    }

    // The cells are framed in the cell colour and the current one in the
    // current colour, two pixels wide.
    void paintsFramesAndTheCurrentCell()
    {
        AnswerCardWidget card;
        card.resize(200, 60);
        card.setData({1, 0, 0}, false, 1);
        const QImage image = card.grab().toImage();
        const QVector<QRect> cells = card.cells();
        // Samples the middle of the top edge, away from the corners where the frames of
        // neighbouring cells meet.
        const auto topEdge = [&](int i) { return QColor(image.pixel(cells.at(i).center().x(), cells.at(i).top())); };
        QCOMPARE(topEdge(0), QColor(193, 190, 127));
        QCOMPARE(topEdge(1), QColor(240, 189, 54));
        QCOMPARE(topEdge(2), QColor(193, 190, 127));
    }
};

VOK_TEST_MAIN(TestAnswerCard)
#include "tst_answercard.moc"
