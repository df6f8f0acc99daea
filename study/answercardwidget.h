#pragma once

#include <QColor>
#include <QFrame>
#include <QRect>
#include <QVector>

// The answer card of an exam: one numbered 40-pixel cell per question,
// wrapped into rows, that shows which questions are answered (and, in the
// score view, which are right or wrong) and selects a question on a click.
// The colours are properties, so a skin can set them for its background.
class AnswerCardWidget : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QColor cellColor MEMBER m_cellColor)
    Q_PROPERTY(QColor currentColor MEMBER m_currentColor)
    Q_PROPERTY(QColor unansweredColor MEMBER m_unansweredColor)
    Q_PROPERTY(QColor answeredColor MEMBER m_answeredColor)
    Q_PROPERTY(QColor rightColor MEMBER m_rightColor)
    Q_PROPERTY(QColor wrongColor MEMBER m_wrongColor)
public:
    static constexpr int CellSize = 40;
    static constexpr int TopMargin = 7;

    explicit AnswerCardWidget(QWidget* parent = nullptr);

    // The results (0 unanswered, 1 right, 2 wrong), whether the score view is
    // on, and the cell of the question on screen.
    void setData(const QVector<int>& results, bool scoreView, int current);

    int current() const { return m_current; }
    bool isScoreView() const { return m_scoreView; }
    // The cells as laid out for the current width.
    QVector<QRect> cells() const { return m_cells; }
    // The colour the number of cell index is written in.
    QColor numberColor(int index) const;
    // The cells of the results at the width, as painting lays them out.
    static QVector<QRect> layoutCells(int count, int width);

signals:
    void cardSelectionChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    int m_current = 0;
    bool m_scoreView = false;
    QVector<int> m_results;
    QVector<QRect> m_cells;

    QColor m_cellColor{193, 190, 127};
    QColor m_currentColor{240, 189, 54};
    QColor m_unansweredColor{0, 0, 0};
    QColor m_answeredColor{160, 148, 148};
    QColor m_rightColor{34, 156, 11};
    QColor m_wrongColor{193, 31, 18};
};
