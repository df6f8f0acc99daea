/*
 * Draws the rows of the book and pack lists and finds the clickable spot in each. paint() handles
 * the background, then sends column 1 to an icon and column 0 to a title row or a book row,
 * depending on whether the row has a description. buttonRect() mirrors that layout for the mouse
 * and shares packIconRect() with the drawing, so a change to one layout must be made in the other.
 * Sizes and colours are shared by all delegates and read at each paint.
 */
#include "vokchangebooksheetdelegate.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeView>

#include "vokabstractmodel.h"
#include "vokutils.h"

namespace {
int g_kbaseFontPixelSize = 22;
int g_descFontPixelSize = 10;
QColor g_separatorColor;
QColor g_selectionColor;
int g_descriptionGap = 4;
const QColor DescriptionColor(118, 118, 118);

QFont withPixelSize(QFont font, int pixels, bool bold)
{
    // QFont does not accept a pixel size of 0 or less, so such a setting is drawn at 1 pixel.
    font.setPixelSize(qMax(1, pixels));
    font.setBold(bold);
    return font;
}
} // namespace

VokChangeBookSheetDelegate::VokChangeBookSheetDelegate(QObject* parent)
    : VokSheetDelegate(parent)
{
    m_topMargin = DefaultTopMargin;
    // The mark and the arrow of column 1 have no hover pictures.
    m_iconColumns = {1};
    // The old Windows font sits higher in its line: the description keeps
    // its distance there with a wider gap.
    if (Vok::osVersionName() == QLatin1String("windows xp;5.1"))
        g_descriptionGap = 8;
}

int VokChangeBookSheetDelegate::kbaseFontPixelSize()
{
    return g_kbaseFontPixelSize;
}

// Turns " 22px " into 22. Text that is not a whole number after the unit is removed, or is empty,
// gives 0, which withPixelSize() raises to 1.
int VokChangeBookSheetDelegate::pixelsOfStyleSize(const QString& size)
{
    QString number = size.trimmed();
    number.remove(QStringLiteral("px"));
    return number.toInt();
}

void VokChangeBookSheetDelegate::setKbaseFontPixelSize(int pixels)
{
    g_kbaseFontPixelSize = pixels;
}

int VokChangeBookSheetDelegate::descFontPixelSize()
{
    return g_descFontPixelSize;
}

void VokChangeBookSheetDelegate::setDescFontPixelSize(int pixels)
{
    g_descFontPixelSize = pixels;
}

QColor VokChangeBookSheetDelegate::separatorColor()
{
    return g_separatorColor;
}

void VokChangeBookSheetDelegate::setSeparatorColor(const QColor& color)
{
    g_separatorColor = color;
}

QColor VokChangeBookSheetDelegate::selectionColor()
{
    return g_selectionColor;
}

void VokChangeBookSheetDelegate::setSelectionColor(const QColor& color)
{
    g_selectionColor = color;
}

int VokChangeBookSheetDelegate::descriptionGap()
{
    return g_descriptionGap;
}

// A row with a parent counts as a book whatever its id; the id decides only for top-level rows.
bool VokChangeBookSheetDelegate::isBookRow(const QModelIndex& index) const
{
    // The pack tree marks its kbase rows with a negative internal id.
    return index.parent().isValid() || qint64(index.internalId()) >= 0;
}

// The delegate's parent must be the tree view itself for this to work; with another parent each
// row counts as collapsed.
bool VokChangeBookSheetDelegate::isExpanded(const QModelIndex& index) const
{
    const auto* tree = qobject_cast<const QTreeView*>(parent());
    return tree && tree->isExpanded(index);
}

void VokChangeBookSheetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    painter->save();
    // Painted first, so that the separator, icons and text lie on top. An unset colour is invalid
    // and switches its part off, here and for the separator below.
    if ((option.state & QStyle::State_Selected) && g_selectionColor.isValid())
        painter->fillRect(option.rect, g_selectionColor);
    if (g_separatorColor.isValid()) {
        painter->setPen(g_separatorColor);
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    }
    if (index.column() == 1) {
        const QString icon = index.data(VokAbstractModel::IconNameRole).toString();
        if (!icon.isEmpty())
            drawIcon(painter, option.rect.adjusted(0, 0, -MarkRightInset, 0), icon, index);
    } else if (index.column() == 0 && !index.data(Qt::DisplayRole).toString().isEmpty()) {
        // The description alone tells the two kinds of row apart, so a book whose description is
        // empty is drawn as a title.
        if (index.data(VokAbstractModel::BookTooltipRole).toString().isEmpty())
            paintTitleRow(painter, option, index);
        else
            paintBookRow(painter, option, index);
    }
    painter->restore();
}

void VokChangeBookSheetDelegate::paintTitleRow(QPainter* painter, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const
{
    const QRect rect = option.rect;
    if (index.data(VokAbstractModel::ItemKindRole).toString() == QLatin1String("kbase")
        && qobject_cast<const QTreeView*>(parent())) {
        // The arrow fills the left margin over the full row height, the same area that
        // buttonRect() returns for a kbase row.
        const QRect iconRect(rect.left(), rect.top(), m_leftMargin, rect.height());
        drawIcon(painter, iconRect, isExpanded(index) ? QStringLiteral("collapse") : QStringLiteral("expand"), index);
    }
    painter->setFont(withPixelSize(option.font, g_kbaseFontPixelSize, true));
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(rect.adjusted(m_leftMargin, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(Qt::DisplayRole).toString());
}

// Places the icon just after the name as drawn, so the name is elided here with the same width as
// in paintBookRow(). The icon is centred on the name's line: 16 pixels in a 20-pixel line would
// start 2 pixels down, plus the top margin and 1.
QRect VokChangeBookSheetDelegate::packIconRect(const QRect& rect, const QString& name, const QFont& font) const
{
    const QFontMetrics metrics(font);
    const int width = rect.width() - m_leftMargin;
    const QString elided = metrics.elidedText(name, Qt::ElideRight, width);
    const int nameRight = rect.left() + m_leftMargin + metrics.horizontalAdvance(elided);
    const int top = rect.top() + (metrics.height() - PackIconSize) / 2 + m_topMargin + 1;
    return QRect(nameRight + PackIconGap, top, PackIconSize, PackIconSize);
}

void VokChangeBookSheetDelegate::paintBookRow(QPainter* painter, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    const QRect rect = option.rect;
    const QFontMetrics metrics(option.font);
    const QString name = metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                            rect.width() - m_leftMargin);
    const QRect nameRect(rect.left() + m_leftMargin, rect.top() + m_topMargin, metrics.horizontalAdvance(name),
                         metrics.height());
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);

    const QFont descFont = withPixelSize(option.font, g_descFontPixelSize, false);
    const QVariant state = index.data(VokAbstractModel::PackStateRole);
    // A percent from 1 up is written as text and a negative state becomes an icon. An invalid
    // state or 0 draws nothing beside the name.
    if (state.isValid() && state.toInt() >= 1) {
        painter->setFont(descFont);
        // QRect::right() is the last pixel inside, hence the + 1. With the name ending at 129, a
        // gap of 6 and the row ending at 299, the text starts at 136 and is 164 wide, ending at
        // 299 as well.
        const QRect percentRect(nameRect.right() + 1 + PackIconGap, nameRect.top(),
                                rect.right() - nameRect.right() - PackIconGap, nameRect.height());
        painter->drawText(percentRect, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("%1%").arg(state.toInt()));
    } else if (state.isValid() && state.toInt() < 0) {
        const QString icon = state.toInt() == VokAbstractModel::PackMissing ? QStringLiteral("enter_pack")
                                                                            : QStringLiteral("update_pack");
        drawIcon(painter, packIconRect(rect, index.data(Qt::DisplayRole).toString(), option.font), icon, index);
    }

    // Set again here because the name was drawn in the row's font and the percent branch does not
    // run for every row.
    painter->setFont(descFont);
    painter->setPen(DescriptionColor);
    // The description starts below the name's line and takes the rest of the row. With the row's
    // bottom at 59 and a start at 32 the height is 28, the + 1 counting the last pixel line.
    const int descTop = rect.top() + metrics.height() + m_topMargin + g_descriptionGap;
    const QRect descRect(rect.left() + m_leftMargin, descTop, rect.width() - m_leftMargin, rect.bottom() - descTop + 1);
    painter->drawText(descRect, Qt::AlignLeft | Qt::AlignTop,
                      index.data(VokAbstractModel::BookTooltipRole).toString());
}

// Gives the area that reacts to the mouse: the arrow of a kbase row, the pack icon of a book that
// needs a download or update, or the mark in column 1. An empty rectangle, which is invalid, means
// that the cell has none.
QRect VokChangeBookSheetDelegate::buttonRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.column() == 0) {
        if (!isBookRow(index))
            return QRect(option.rect.left(), option.rect.top(), m_leftMargin, option.rect.height());
        // The same test as in paintBookRow(): while a percent is shown or the pack is ready there
        // is no icon to hit.
        const QVariant state = index.data(VokAbstractModel::PackStateRole);
        if (state.isValid() && state.toInt() < 0)
            return packIconRect(option.rect, index.data(Qt::DisplayRole).toString(), option.font);
        return QRect();
    }
    if (index.column() == 1 && !index.data(VokAbstractModel::IconNameRole).toString().isEmpty()) {
        QRect square(0, 0, MarkSize, MarkSize);
        square.moveCenter(option.rect.center());
        return square;
    }
    return QRect();
}

bool VokChangeBookSheetDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                             const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // A press only refreshes m_hitRect; a move also updates the hovered cell. False is returned in
    // each case, so the view goes on with its own handling.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove)
        return false;
    m_hitRect = buttonRect(option, index);
    const QPoint pos = static_cast<QMouseEvent*>(event)->pos();
    const QModelIndex candidate = m_hitRect.isValid() && m_hitRect.contains(pos) ? index : QModelIndex();
    // Signals go out only when the hovered cell changes, not on each mouse move, and only for
    // models derived from VokAbstractModel.
    if (event->type() == QEvent::MouseMove && candidate != m_hoverIndex && qobject_cast<VokAbstractModel*>(model)) {
        const QModelIndex old = m_hoverIndex;
        // Stored before the signals, so that a repaint they cause already sees the new hover cell.
        // Both the old and the new cell need one.
        m_hoverIndex = candidate;
        // A row of a list that was loaded again since is gone: nothing to
        // repaint there.
        if (old.isValid() && old.model() == model && old.row() < model->rowCount(old.parent()))
            emit model->dataChanged(old, old);
        if (candidate.isValid())
            emit model->dataChanged(candidate, candidate);
    }
    return false;
}
