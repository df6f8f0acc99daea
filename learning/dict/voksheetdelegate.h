#pragma once

#include <vector>

#include <QItemDelegate>
#include <QModelIndex>
#include <QPoint>
#include <QRect>

// The base delegate of the sheets' list views (the krecord and book lists).
// It keeps what a subclass learns from the mouse, so that the view can tell
// a click on a row's own button or icon from a click on the row: the cell
// whose icon is under the pointer, the rectangle of that icon, the point of
// the last button release and the cell of the last press; and what the view
// tells it: the row under the pointer. Painting and editing are the
// subclasses'.
class VokSheetDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit VokSheetDelegate(QObject* parent = nullptr);
    ~VokSheetDelegate() override;

    // True when the last release lies inside the icon rectangle, edges
    // included: the click was on the icon, not on the row.
    bool isPressInside() const;

    QModelIndex hoverIndex() const { return m_hoverIndex; }
    QRect hitRect() const { return m_hitRect; }
    QPoint releasePoint() const { return m_releasePoint; }
    QModelIndex pressedIndex() const { return m_pressedIndex; }
    int hoverRow() const { return m_hoverRow; }
    void setHoverRow(int row) { m_hoverRow = row; }
    int topMargin() const { return m_topMargin; }
    const std::vector<int>& iconColumns() const { return m_iconColumns; }

    // The alignment of the rank icon in the krecord lists, shared by the
    // whole family (Qt::AlignRight at first); returns the previous value.
    static int setRankAlignment(int alignment);
    static int rankAlignment();

protected:
    QModelIndex m_hoverIndex;
    QRect m_hitRect;
    QPoint m_releasePoint;
    QModelIndex m_pressedIndex;
    int m_hoverRow = -1;
    int m_topMargin = 2;
    // Columns a subclass singles out for its icons (the krecord list: the
    // columns whose icons have a hover image).
    std::vector<int> m_iconColumns;
};
