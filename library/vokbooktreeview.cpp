#include "vokbooktreeview.h"

#include <QAbstractItemDelegate>
#include <QMouseEvent>

VokBookTreeView::VokBookTreeView(bool fitRows, QWidget* parent)
    : QTreeView(parent)
    , m_fitRows(fitRows)
{
}

QSize VokBookTreeView::sizeHint() const
{
    if (!m_fitRows || !model() || model()->rowCount() == 0)
        return QAbstractScrollArea::sizeHint();
    const int rowHeight = model()->index(0, 0).data(Qt::SizeHintRole).toSize().height();
    return QSize(0, model()->rowCount() * rowHeight);
}

void VokBookTreeView::mouseMoveEvent(QMouseEvent* event)
{
    QTreeView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->pos());
    QStyleOptionViewItem option = viewOptions();
    option.rect = visualRect(index);
    if (itemDelegate() && model())
        itemDelegate()->editorEvent(event, model(), option, index);
}
