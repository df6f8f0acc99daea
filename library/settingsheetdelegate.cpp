/*
 * Draws a settings row in layers: the standard item first, then a separator, then at most one
 * marker at the right end. The item's roles are tested in a fixed order, so an arrow wins over the
 * avatar, and either one keeps the check mark off a selected row. The avatar role also decides the
 * row's height.
 */
#include "settingsheetdelegate.h"

#include <QPainter>
#include <QPixmap>

#include "vokpainting.h"
#include "vokskinfilecache.h"
#include "vokuserbanner.h"

namespace {

// The square at the right end of a row where its marker goes.
QRect markerRect(const QRect& row)
{
    QRect rect = row;
    // In a row from x 0 to 299 the marker spans 269 to 288, leaving 11 pixels free on its right.
    rect.setLeft(row.right() - 30);
    rect.setWidth(20);
    return rect;
}

} // namespace

SettingSheetDelegate::SettingSheetDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QSize SettingSheetDelegate::sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& index) const
{
    const bool avatar = index.data(AvatarRole).toString() == QLatin1String("avatar");
    return QSize(0, avatar ? AvatarRowHeight : RowHeight);
}

void SettingSheetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    // Only the copy loses the focus flag, so no focus frame is drawn but the selection still is.
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);

    if (!index.isValid())
        return;
    const QRect rect = option.rect;
    if (index.model() && index.row() < index.model()->rowCount(index.parent()) - 1) {
        painter->save();
        painter->setPen(m_borderLineColor);
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->restore();
    }

    if (index.data(ArrowRole).toString() == QLatin1String("arrow")) {
        VokSkinFileCache::instance()->drawSkinPixmap(painter, markerRect(rect).center(),
                                                     QStringLiteral("booklist_arrow.png"));
    } else if (index.data(AvatarRole).toString() == QLatin1String("avatar")) {
        // In a row 60 high the picture is 51 wide and 50 high.
        QRect picture = rect;
        picture.setLeft(rect.right() - 55);
        picture.adjust(0, 5, -5, -5);
        Vok::drawScaledPixmap(painter, picture, QPixmap(VokUserBanner::avatarPicture()));
    } else if (option.state & QStyle::State_Selected) {
        VokSkinFileCache::instance()->drawSkinPixmap(painter, markerRect(rect).center(),
                                                     QStringLiteral("menuitem_check.png"));
    }
}
