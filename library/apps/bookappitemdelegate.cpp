/*
 * Paints one cell of the book grid: the icon, a mark for new items, two progress bars and the name
 * below. All content comes from the model through its roles. While painting, the icon's and the
 * name's rectangles are written back to the model, so it holds the places last drawn.
 */
#include "bookappitemdelegate.h"

#include <QImage>
#include <QPainter>

#include "bookappmodel.h"
#include "vokpainting.h"
#include "vokskinfilecache.h"

namespace {
// Room the bounding rectangle may take beyond the box.
constexpr int FitSlack = 6;
// In percent. It keeps the bars away for zero and for the negative value of an unset percentage.
constexpr double BarThreshold = 0.01;
} // namespace

BookAppItemDelegate::BookAppItemDelegate(QObject* parent) : QAbstractItemDelegate(parent) {}

namespace {
// The icon's centre: above the two lines of the name.
QPoint cellCentre(const QRect& cell)
{
    return QPoint(cell.x() + cell.width() / 2, cell.y() + (cell.height() - 40) / 2 + 4);
}
} // namespace

// A square around the cell's centre point: for a cell of 110 by 116 at the origin that point is
// (55, 42), from 110 / 2 and (116 - 40) / 2 + 4.
QRect BookAppItemDelegate::iconRect(const QRect& cell)
{
    const QPoint c = cellCentre(cell);
    return QRect(c.x() - IconSize / 2, c.y() - IconSize / 2, IconSize, IconSize);
}

// Scales a percentage to pixels, rounding down. Above 100 the bar stays at full width, and zero or
// less gives no bar.
int BookAppItemDelegate::barWidth(double percent)
{
    if (percent <= 0.0)
        return 0;
    return static_cast<int>(qMin(percent, 100.0) * BarWidth / 100);
}

bool BookAppItemDelegate::hasBars(double learned, double finished)
{
    return learned > BarThreshold || finished > BarThreshold;
}

// Tries the whole name centred first. If that is too large, it is aligned left and shortened from
// the end until its height fits. The flags are returned with the text because drawing must wrap
// just as the measuring did.
BookAppItemDelegate::FittedName BookAppItemDelegate::fitName(const QFontMetrics& metrics, const QRect& box,
                                                             const QString& name)
{
    FittedName fitted;
    fitted.text = name;
    fitted.flags = Qt::AlignHCenter | Qt::TextWrapAnywhere;
    fitted.rect = metrics.boundingRect(box, fitted.flags, name);
    // With a box 102 wide, a rectangle up to 107 wide still passes.
    if (fitted.rect.width() - FitSlack < box.width() && fitted.rect.height() - FitSlack < box.height())
        return fitted;
    fitted.flags = Qt::AlignLeft | Qt::TextWrapAnywhere;
    fitted.rect = metrics.boundingRect(box, fitted.flags, name);
    QString cut = name;
    // Only the height counts here, without slack, so a name that failed on width alone stays
    // uncut. The loop ends at the latest when nothing but the dots is left.
    while (fitted.rect.height() > box.height() && !cut.isEmpty()) {
        cut.chop(1);
        fitted.text = cut + QStringLiteral("...");
        fitted.rect = metrics.boundingRect(box, fitted.flags, fitted.text);
    }
    return fitted;
}

void BookAppItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The index gives a const model, but setData() below has to store the painted rectangles.
    auto* model = const_cast<QAbstractItemModel*>(index.model());
    if (!model)
        return;
    painter->save();
    const QRect cell = option.rect;
    const QRect icon = iconRect(cell);
    const QPoint centre = cellCentre(cell);
    Vok::drawScaledImage(painter, icon, index.data(Qt::DecorationRole).value<QImage>());
    model->setData(index, icon, BookAppModel::IconRectRole);

    if (index.data(BookAppModel::NewMarkRole).toBool())
        VokSkinFileCache::instance()->drawSkinPixmap(painter, centre + QPoint(4, -11), QStringLiteral("new.png"));

    const double finished = index.data(BookAppModel::FinishedPercentRole).toDouble();
    const double learned = index.data(BookAppModel::LearnedPercentRole).toDouble();
    if (hasBars(learned, finished)) {
        const QImage learnedImage = index.data(BookAppModel::LearnedImageRole).value<QImage>();
        const QImage finishedImage = index.data(BookAppModel::FinishedImageRole).value<QImage>();
        const int h = finishedImage.height();
        const int x = centre.x() - BarWidth / 2;
        // The bar's lower edge is 35 below the centre whatever the image's height: with the centre
        // at 42 and a height of 10 it runs from 67 to 77.
        const int y = centre.y() - h + 35;
        if (barWidth(learned) > 0 && !learnedImage.isNull())
            painter->drawImage(QRect(x, y, barWidth(learned), h), learnedImage);
        // Drawn second and from the same left edge, so it lies over the learned bar; at 80 learned
        // and 50 finished, the learned bar shows beyond the finished one.
        if (barWidth(finished) > 0 && !finishedImage.isNull())
            painter->drawImage(QRect(x, y, barWidth(finished), h), finishedImage);
    }

    // For a cell of 110 by 116 at the origin, the box starts at (4, 78) and is 102 wide.
    const QRect box(cell.x() + 4, cell.y() + cell.height() - 38, cell.width() - 8, NameHeight);
    painter->setFont(option.font);
    const FittedName name = fitName(QFontMetrics(option.font), box, index.data(Qt::DisplayRole).toString());
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(name.rect, name.flags, name.text);
    model->setData(index, name.rect, BookAppModel::TextRectRole);
    painter->restore();
}

// Uses the set cell size if it is valid, otherwise a fixed one; the item itself plays no part, so
// all cells are equal.
QSize BookAppItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return m_cellSize.isValid() ? m_cellSize : QSize(110, 116);
}
