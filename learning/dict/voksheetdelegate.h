#pragma once

#include <vector>

#include <QColor>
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
// subclasses', on the shared icon painter and the list colours below.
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

    // The colours of the sheets' lists, set through their views' style
    // properties and shared by every list delegate: the grid lines, the
    // texts and the row under the pointer.
    static void setBorderLineColor(const QColor& color);
    static QColor borderLineColor();
    static void setTextColor(const QColor& color);
    static QColor textColor();
    static void setHoverColor(const QColor& color);
    static QColor hoverColor();

    // Draws the skin picture name + ".png" centred in rect, or its hover
    // variant name + "_h.png" for the cell whose icon is under the pointer
    // when that cell's column has hover images and the skin has the
    // variant. Nothing when the skin has neither.
    void drawIcon(QPainter* painter, const QRect& rect, const QString& name, const QModelIndex& index) const;

protected:
    // Whether icons of a column change to their hover image. Here: every
    // column not singled out in m_iconColumns.
    virtual bool hasHoverImage(int column) const;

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
