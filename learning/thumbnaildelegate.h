#pragma once

#include <QStyledItemDelegate>

// Draws the thumbnail of a strip row: the picture from the shared pixmap
// cache (loaded and cached on first use), fitted into the cell.
class ThumbnailDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ThumbnailDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
