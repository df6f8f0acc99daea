/*
 * Shows one numbered cell per question, coloured by its result, and reports which cell is clicked.
 * New data or a new width recomputes the cell rectangles, which painting and mouse handling share,
 * so a cell's index is also its question's index.
 */
#include "answercardwidget.h"

#include <QMouseEvent>
#include <QPainter>

#include "vokexamcontroller.h"

AnswerCardWidget::AnswerCardWidget(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("examBottomWidget"));
    setCursor(Qt::PointingHandCursor);
}

void AnswerCardWidget::setData(const QVector<int>& results, bool scoreView, int current)
{
    m_results = results;
    m_scoreView = scoreView;
    m_current = current;
    relayout();
    update();
}

// With no results the height falls back to the top margin plus one cell. The extra pixel leaves
// room for the lower border, which drawRect paints just outside the rectangle.
void AnswerCardWidget::relayout()
{
    m_cells = layoutCells(m_results.size(), width());
    // Tall enough for every row, so the scroll area around scrolls them.
    setMinimumHeight((m_cells.isEmpty() ? TopMargin : m_cells.last().top()) + CellSize + 1);
}

void AnswerCardWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    relayout();
}

// For example, with cells of 30 and a width of 100 the margin is (99 % 30) / 2 = 4. Cells start at
// 5, 35 and 65; a fourth would reach 125, so it wraps.
QVector<QRect> AnswerCardWidget::layoutCells(int count, int width)
{
    // The cells that fit a row are centred: half the width left over goes
    // before the first one.
    const int margin = ((width - 1) % CellSize) / 2;
    QVector<QRect> cells;
    cells.reserve(count);
    int column = 0;
    int y = TopMargin;
    for (int i = 0; i < count; ++i) {
        // A cell that would reach past the width starts a new row; a row
        // always takes at least one cell.
        if (column > 0 && margin + CellSize * column + 1 + CellSize > width) {
            y += CellSize;
            column = 0;
        }
        cells.append(QRect(margin + CellSize * column + 1, y, CellSize, CellSize));
        ++column;
    }
    return cells;
}

// Outside the score view right and wrong answers look the same. In it, unanswered questions take
// the answered colour.
QColor AnswerCardWidget::numberColor(int index) const
{
    const int result = index >= 0 && index < m_results.size() ? m_results.at(index) : 0;
    if (!m_scoreView)
        return result == VokExamController::Unanswered ? m_unansweredColor : m_answeredColor;
    if (result == VokExamController::Right)
        return m_rightColor;
    if (result == VokExamController::Wrong)
        return m_wrongColor;
    return m_answeredColor;
}

void AnswerCardWidget::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    for (int i = 0; i < m_cells.size(); ++i) {
        const QRect& cell = m_cells.at(i);
        painter.setPen(QPen(m_cellColor, 1));
        painter.drawRect(cell);
        painter.setPen(numberColor(i));
        painter.drawText(cell, Qt::AlignCenter, QString::number(i + 1));
    }
    // Drawn last so that neighbouring borders do not cover it; an index out of range marks
    // nothing.
    if (m_current >= 0 && m_current < m_cells.size()) {
        painter.setPen(QPen(m_currentColor, 2));
        painter.drawRect(m_cells.at(m_current));
    }
}

void AnswerCardWidget::mousePressEvent(QMouseEvent* event)
{
    for (int i = 0; i < m_cells.size(); ++i) {
        if (m_cells.at(i).contains(event->pos())) {
            // Set before the signal, so a slot that calls setData has the last word.
            m_current = i;
            emit cardSelectionChanged(i);
            update();
            return;
        }
    }
    QFrame::mousePressEvent(event);
}
