#include "thumbnaildelegate.h"

#include <QPainter>
#include <QPixmapCache>

#include "imagepanel.h"
#include "vokpainting.h"

ThumbnailDelegate::ThumbnailDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void ThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QStringList parts = index.data(Qt::UserRole).toString().split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return;
    QPixmap picture;
    if (!QPixmapCache::find(parts.at(1), &picture)) {
        picture = ImagePanel::loadPicture(parts.at(0));
        // A file that does not load yet (the thumbnail thread may still be
        // writing it) is read again at the next paint, not kept as nothing.
        if (!picture.isNull())
            QPixmapCache::insert(parts.at(1), picture);
    }
    if (picture.isNull())
        return;
    const QRect target = ImagePanel::fitRect(option.rect.size(), picture.size()).translated(option.rect.topLeft());
    Vok::drawScaledPixmap(painter, target, picture);
}

QSize ThumbnailDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(74, 40);
}
