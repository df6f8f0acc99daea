/*
 * Computes the wrapping in one routine, doLayout, which walks the items once to find their
 * positions and the height used. heightForWidth runs it just to measure and setGeometry runs it to
 * place the items too, so the height promised and the layout made follow the same rules. The
 * layout owns the items given to addItem; takeAt hands that ownership to its caller.
 */
#include "flowlayout.h"

#include <QPoint>
#include <QVector>
#include <QWidget>

FlowLayout::FlowLayout(QWidget* parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent)
    , m_hSpace(hSpacing)
    , m_vSpace(vSpacing)
{
    // A margin of -1 leaves each side to the style, as negative spacings do.
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout()
{
    // QLayout does not delete the items of a subclass, so they are taken out and deleted here
    // until takeAt returns null.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int FlowLayout::horizontalSpacing() const
{
    return m_hSpace >= 0 ? m_hSpace : smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int FlowLayout::verticalSpacing() const
{
    return m_vSpace >= 0 ? m_vSpace : smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

int FlowLayout::count() const
{
    return m_items.size();
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // Null past the end is how Qt's own loops over a layout know where to stop.
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return doLayout(QRect(0, 0, width, 0), true);
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

QSize FlowLayout::minimumSize() const
{
    // The widest and the highest item must fit, each alone on its row; the other items can wrap.
    QSize size(0, 0);
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    getContentsMargins(&left, &top, &right, &bottom);
    return size + QSize(left + right, top + bottom);
}

int FlowLayout::doLayout(const QRect& rect, bool measureOnly) const
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    getContentsMargins(&left, &top, &right, &bottom);
    const QRect effective = rect.adjusted(+left, +top, -right, -bottom);
    int x = effective.x();
    int y = effective.y();
    int lineHeight = 0;
    int rowWidth = 0;
    QVector<QPoint> positions;

    for (QLayoutItem* item : m_items) {
        const QWidget* widget = item->widget();
        // A spacing still at -1 has no value from the caller, the style or the parent, so the
        // item's widget is asked for its own.
        int spaceX = horizontalSpacing();
        if (spaceX == -1 && widget)
            spaceX = widget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton,
                                                    Qt::Horizontal);
        int spaceY = verticalSpacing();
        if (spaceY == -1 && widget)
            spaceY = widget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton,
                                                    Qt::Vertical);
        const QSize hint = item->sizeHint();
        int nextX = x + hint.width() + spaceX;
        // An item that does not fit starts a new row, unless it is the first
        // of its row: a row is never left empty.
        if (nextX - spaceX > effective.right() && lineHeight > 0) {
            x = effective.x();
            y = y + lineHeight + spaceY;
            nextX = x + hint.width() + spaceX;
            lineHeight = 0;
        }
        positions.append(QPoint(x, y));
        rowWidth += nextX - x;
        x = nextX;
        lineHeight = qMax(lineHeight, hint.height());
    }

    if (!measureOnly && !m_items.isEmpty()) {
        // rowWidth sums all items whatever row they fell on: only a set that
        // fits on one row is spread.
        const int room = effective.right() - effective.left();
        // rowWidth counts a spacing after the last item too. Three items 80 wide with spacing 10
        // give 270; in a width of 300 without margins the room is 299, so extra is 29 / 3 = 9 and
        // the items start at 0, 99 and 198.
        const int extra = rowWidth < room ? (effective.right() - rowWidth - effective.left()) / m_items.size() : 0;
        for (int i = 0; i < m_items.size(); ++i) {
            QLayoutItem* item = m_items.at(i);
            item->setGeometry(QRect(positions.at(i) + QPoint(i * extra, 0), item->sizeHint()));
        }
    }
    return y + lineHeight - rect.y() + bottom;
}

int FlowLayout::smartSpacing(QStyle::PixelMetric metric) const
{
    // The parent is a widget for a top-level layout and another layout for a nested one; without
    // either the spacing stays undecided at -1.
    QObject* owner = parent();
    if (!owner)
        return -1;
    if (owner->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(owner);
        return widget->style()->pixelMetric(metric, nullptr, widget);
    }
    return static_cast<QLayout*>(owner)->spacing();
}
