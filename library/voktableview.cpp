/*
 * A table that highlights the whole row under the pointer. Mouse, wheel and leave events each let
 * QTableView do its part, then pass a row number to setHoverRow, which stores it in the delegate
 * and repaints the rows concerned. The delegate holds the only copy of that row, with -1 for none.
 */
#include "voktableview.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QWheelEvent>

#include "krecordsheetdelegate.h"

VokTableView::VokTableView(QWidget* parent)
    : QTableView(parent)
{
    // Without tracking, move events arrive only while a button is held down, and the hover row
    // would not follow the pointer.
    setMouseTracking(true);
    setObjectName(QStringLiteral("krecordView"));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setLineWidth(0);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setProperty("showDropIndicator", false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setCornerButtonEnabled(false);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    verticalHeader()->setHighlightSections(false);
    setAlternatingRowColors(true);
    setAutoScroll(false);
    // The delegate draws its own grid lines.
    setShowGrid(false);
    setWordWrap(false);
    m_delegate = new KrecordSheetDelegate(this);
    setItemDelegate(m_delegate);
}

void VokTableView::mouseMoveEvent(QMouseEvent* event)
{
    QTableView::mouseMoveEvent(event);
    setHoverRow(rowAt(event->pos().y()));
}

void VokTableView::wheelEvent(QWheelEvent* event)
{
    // The base class scrolls first, so rowAt finds the row that has come under the pointer.
    QTableView::wheelEvent(event);
    // The list moved under a resting pointer.
    setHoverRow(rowAt(event->position().toPoint().y()));
}

void VokTableView::leaveEvent(QEvent* event)
{
    QTableView::leaveEvent(event);
    setHoverRow(-1);
}

void VokTableView::setHoverRow(int row)
{
    const int old = m_delegate->hoverRow();
    if (row == old)
        return;
    // The delegate must know the new row before the repaints. Going from row 3 to 5 repaints both;
    // from 3 to -1, updateRow skips the -1.
    m_delegate->setHoverRow(row);
    updateRow(old);
    updateRow(row);
}

void VokTableView::updateRow(int row)
{
    if (row < 0 || !model())
        return;
    for (int column = model()->columnCount() - 1; column >= 0; --column)
        update(model()->index(row, column));
}
