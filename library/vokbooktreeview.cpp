#include "vokbooktreeview.h"

#include <QAbstractItemDelegate>
#include <QMouseEvent>

VokBookTreeView::VokBookTreeView(bool fitRows, QWidget* parent)
    : QTreeView(parent)
    , m_fitRows(fitRows)
{
    // Fitted to its rows, the list takes no more height than they need: a
    // tall page leaves its room below the list, not inside it.
    if (m_fitRows)
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void VokBookTreeView::setModel(QAbstractItemModel* model)
{
    QTreeView::setModel(model);
    if (!m_fitRows || !model)
        return;
    // Rows that come or go change the height the list asks for.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, &QWidget::updateGeometry);
    connect(model, &QAbstractItemModel::modelReset, this, &QWidget::updateGeometry);
    connect(model, &QAbstractItemModel::layoutChanged, this, &QWidget::updateGeometry);
    updateGeometry();
}

QSize VokBookTreeView::sizeHint() const
{
    if (!m_fitRows)
        return QAbstractScrollArea::sizeHint();
    if (!model() || model()->rowCount() == 0)
        return QSize(0, 2 * frameWidth());
    const int rowHeight = model()->index(0, 0).data(Qt::SizeHintRole).toSize().height();
    return QSize(0, model()->rowCount() * rowHeight + 2 * frameWidth());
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
