/*
 * Paints the cells of a krecord list (number with check box, card text or picture, rank icon) and
 * turns a click on a check box into a change of the model. paint() fills the row, lets the column
 * choose the content and draws the grid lines last. iconRect() gives the mouse code the places of
 * the icons, so its sums have to agree with the ones used for painting. The rank cell borrows
 * DictDelegate and its shared base-paint switch, which is put back afterwards.
 */
#include "krecordsheetdelegate.h"

#include <QAbstractItemView>
#include <QFontInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QScrollBar>
#include <QTextOption>

#include "dictdelegate.h"
#include "vokkrecordmodel.h"
#include "voktextutils.h"

namespace {

// Text flags of the one-line texts.
constexpr int Centred = Qt::TextSingleLine | Qt::AlignHCenter | Qt::AlignVCenter;
constexpr int Left = Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignVCenter;
// Without alignment flags the text sits at the top left of its rectangle.
constexpr int SingleLine = Qt::TextSingleLine;

constexpr int TextIndent = 6;
// The right edge keeps the texts off the grid line.
constexpr int RightPadding = 6;
constexpr int LineGap = 2;
constexpr int CheckBoxGap = 6;
constexpr int NumberColumnTop = 4;
constexpr int SmallFontDecrease = 4;
constexpr int PhoneticFontDecrease = 2;
constexpr int PhoneticIndent = 40;
constexpr int SentenceGap = 10;
constexpr int PictureWidth = 100;
constexpr int PictureHeight = 60;
// Follows from the picture's place: 6 indent + 100 width leaves a gap of 6 before the text. It has
// to move along with those two values.
constexpr int PictureTextIndent = 112;
// A kbase list's text row: a book line above the number as well.
constexpr int LayoutKbaseTextRow = 4;

int pixelSizeOf(const QFont& font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

QFont smallerBy(const QFont& font, int pixels)
{
    QFont smaller = font;
    // The result never falls below 1, which setPixelSize() needs: 3 pixels less 4 gives 1.
    smaller.setPixelSize(qMax(1, pixelSizeOf(font) - pixels));
    return smaller;
}

// Every text of a row is drawn here: one line cut to the rectangle's width
// when asked; flags 0 draw into the rectangle with a default text option.
void drawText(QPainter* painter, const QRect& rect, const QString& text, const QFont& font, const QColor& color,
              int flags, bool elide)
{
    // Keeps font and pen local to this text, so the order in which a cell's parts are drawn
    // doesn't matter to them.
    painter->save();
    painter->setFont(font);
    painter->setPen(color);
    const QString shown = elide ? vokutils::elidedText(text, font, rect.width()) : text;
    if (flags == 0)
        painter->drawText(QRectF(rect), shown, QTextOption());
    else
        painter->drawText(rect, flags, shown);
    painter->restore();
}

QPixmap cachedPicture(const QString& path)
{
    // The pixmap cache is shared by the whole application, so the prefix keeps these entries apart
    // from others stored under the same path.
    const QString key = QStringLiteral("krecordlist:") + path;
    QPixmap pixmap;
    // Only a picture that loads is stored. A failed load returns a null pixmap and is tried again
    // at the next paint.
    if (!QPixmapCache::find(key, &pixmap) && pixmap.load(path))
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}

int verticalScrollBarWidth(const QAbstractItemView* view)
{
    // Gives 0 without a view and while the bar is hidden, so rank icons shift when the bar
    // appears.
    const QScrollBar* bar = view ? view->verticalScrollBar() : nullptr;
    return bar && bar->isVisible() ? bar->width() : 0;
}

} // namespace

KrecordSheetDelegate::KrecordSheetDelegate(QObject* parent)
    : VokSheetDelegate(parent)
{
    m_iconColumns.push_back(VokKrecordModel::NumberColumn);
}

bool KrecordSheetDelegate::hasHoverImage(int column) const
{
    return !VokSheetDelegate::hasHoverImage(column);
}

QFont KrecordSheetDelegate::smallFont(const QFont& font)
{
    // Book line and note time both use this size. Its height also enters topOffset() and
    // iconRect(), which is why all of them take the font from here.
    return smallerBy(font, SmallFontDecrease);
}

int KrecordSheetDelegate::topOffset(const QModelIndex& index, const QFont& font) const
{
    if (index.column() != VokKrecordModel::NumberColumn)
        return m_topMargin;
    // Lowers the number by one book line, level with the item's main text. With a small line of 12
    // pixels the offset is the margin + 14, instead of the margin + 4 of other rows. For the item
    // column, paintItem() adds the book line itself.
    if (index.data(VokKrecordModel::LayoutKindRole).toInt() == LayoutKbaseTextRow)
        return m_topMargin + QFontMetrics(smallFont(font)).height() + LineGap;
    return m_topMargin + NumberColumnTop;
}

QRect KrecordSheetDelegate::iconRect(const QModelIndex& index, const QRect& cell, const QFont& font) const
{
    const int lineHeight = QFontMetrics(font).height();
    switch (index.column()) {
    case VokKrecordModel::NumberColumn:
        // Centred in the column, below the number: the offset and line height are the ones paint()
        // and paintNumber() use for the number above it.
        return QRect(cell.left() + (cell.width() - CheckBoxWidth) / 2,
                     cell.top() + topOffset(index, font) + lineHeight + CheckBoxGap, CheckBoxWidth, CheckBoxHeight);
    case VokKrecordModel::ItemColumn: {
        // Only a word that shows its speaker can be spoken from the list.
        const int cardType = index.data(VokKrecordModel::CardTypeRole).toInt();
        const QVariant phonetic = index.data(VokKrecordModel::PhoneticRole);
        if ((cardType != 0 && cardType != 6) || phonetic.type() != QVariant::String)
            return QRect();
        // Repeats the steps of paintItem() and paintTextCard(): margin, book line if there is one,
        // text line, gap. If only one side changes, the mouse reacts beside the speaker that is
        // drawn.
        int top = cell.top() + m_topMargin + lineHeight + LineGap;
        if (!index.data(VokKrecordModel::BookLineRole).toString().isEmpty())
            top += QFontMetrics(smallFont(font)).height() + LineGap;
        return QRect(cell.left(), top, SpeakerSize, SpeakerSize);
    }
    default:
        return QRect();
    }
}

QRect KrecordSheetDelegate::rankIconRect(const QRect& cell, const QAbstractItemView* view)
{
    QRect square(0, 0, RankIconSize, RankIconSize);
    // The same centre as in DictDelegate::paintRank() when it is given the scroll bar's width: a
    // bar of 17 moves it 13 pixels right, no bar 4 pixels left.
    square.moveCenter(cell.center() + QPoint(verticalScrollBarWidth(view) - 4, 0));
    return square;
}

// ---- Painting ----

void KrecordSheetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    const QRect cell = option.rect;
    painter->save();
    if (index.row() == m_hoverRow)
        painter->fillRect(cell, hoverColor());
    // Filled after the hover colour, so the highlight lies on top when a checked row is also
    // hovered.
    if (index.data(VokKrecordModel::CheckedRole).toBool())
        painter->fillRect(cell, option.palette.brush(QPalette::Active, QPalette::Highlight));
    const int y = cell.top() + topOffset(index, option.font);
    switch (index.column()) {
    case VokKrecordModel::NumberColumn:
        paintNumber(painter, option, index, y);
        break;
    case VokKrecordModel::ItemColumn:
        paintItem(painter, option, index, y);
        break;
    default:
        // Every column other than number and item is treated as a rank cell.
        paintRankCell(painter, option, index);
        break;
    }
    // Drawn after the content, because the fills cover the whole cell and would hide the lines.
    paintGrid(painter, option, index);
    painter->restore();
}

void KrecordSheetDelegate::paintNumber(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index, int y) const
{
    const QRect cell = option.rect;
    const int lineHeight = QFontMetrics(option.font).height();
    drawText(painter, QRect(cell.left(), y, cell.width(), lineHeight), index.data(Qt::DisplayRole).toString(),
             option.font, numberColor(), Centred, true);
    const bool checked = index.data(VokKrecordModel::CheckedRole).toBool();
    // Takes the rectangle from iconRect(), which editorEvent() tests as well, so the box reacts
    // exactly where it is drawn.
    drawIcon(painter, iconRect(index, cell, option.font),
             checked ? QStringLiteral("checkbox_checked") : QStringLiteral("checkbox_unchecked"), index);
}

void KrecordSheetDelegate::paintItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                     int y) const
{
    const QRect cell = option.rect;
    const QFont small = smallFont(option.font);
    const int smallHeight = QFontMetrics(small).height();
    const int x = cell.left() + TextIndent;
    // A cell 300 wide leaves 288 for the text: 6 off on the left and 6 on the right.
    const int width = cell.width() - TextIndent - RightPadding;
    const QString bookLine = index.data(VokKrecordModel::BookLineRole).toString();
    if (!bookLine.isEmpty()) {
        drawText(painter, QRect(x, y, width, smallHeight), bookLine, small, secondaryColor(), SingleLine, true);
        // Everything after this starts lower only if there is a book line; an empty one takes no
        // space.
        y += smallHeight + LineGap;
    }
    const QString addTime = index.data(VokKrecordModel::AddTimeRole).toString();
    const int cardType = index.data(VokKrecordModel::CardTypeRole).toInt();
    // Each branch leaves here the first free pixel below its content, where the note time goes
    // after a small gap.
    int bottom = y;
    if (cardType == 0 || cardType == 6) {
        bottom = paintTextCard(painter, option, index, y, cardType);
    } else if (cardType == 1) {
        // The picture sits between the book line and the note time.
        const int reserved = addTime.isEmpty() ? 0 : smallHeight + LineGap;
        // The space left for the picture once the time line is set aside. With the cell ending at
        // 100, y at 6 and a small line of 12, 14 are reserved and 80 remain; the box starts at 6 +
        // (80 - 60) / 2 = 16 and ends before 76. An area lower than 60 makes the offset negative
        // and moves the box up.
        const int areaHeight = cell.bottom() + 1 - reserved - y;
        const QRect box(x, y + (areaHeight - PictureHeight) / 2, PictureWidth, PictureHeight);
        paintPictureCard(painter, option, index, box.top());
        bottom = box.bottom() + 1;
    } else {
        const int lineHeight = QFontMetrics(option.font).height();
        drawText(painter, QRect(x, y, width, lineHeight), index.data(Qt::DisplayRole).toString(), option.font,
                 textColor(), Left, true);
        bottom = y + lineHeight;
    }
    if (!addTime.isEmpty())
        drawText(painter, QRect(x, bottom + LineGap, width, smallHeight), addTime, small, secondaryColor(),
                 SingleLine, true);
}

int KrecordSheetDelegate::paintTextCard(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index, int y, int cardType) const
{
    const QRect cell = option.rect;
    const int lineHeight = QFontMetrics(option.font).height();
    const int x = cell.left() + TextIndent;
    const int width = cell.width() - TextIndent - RightPadding;
    drawText(painter, QRect(x, y, width, lineHeight), index.data(Qt::DisplayRole).toString(), option.font,
             textColor(), Left, true);
    int next = y + lineHeight;
    // The type of the value matters, not only its content: an empty string still shows the
    // speaker, just without text beside it, while a value that is no string shows neither.
    const QVariant phonetic = index.data(VokKrecordModel::PhoneticRole);
    if (phonetic.type() == QVariant::String) {
        // Must stay equal to the item rectangle of iconRect(), which starts at the cell's edge too
        // and not at the text indent.
        const QRect speaker(cell.left(), next + LineGap, SpeakerSize, SpeakerSize);
        drawIcon(painter, speaker, QStringLiteral("speaker"), index);
        const QString text = phonetic.toString();
        if (!text.isEmpty()) {
            const QRect line(cell.left() + PhoneticIndent, speaker.top(), cell.width() - PhoneticIndent - RightPadding,
                             SpeakerSize);
            drawText(painter, line, text, smallerBy(option.font, PhoneticFontDecrease), secondaryColor(), Left, false);
        }
        next = speaker.bottom() + 1;
    } else if (cardType == 6) {
        // Without a phonetic line, type 6 gets 10 extra pixels between its two texts; type 0 keeps
        // them 2 apart.
        next += SentenceGap;
    }
    QRect second(x, next + LineGap, width, lineHeight);
    // The rows' heights are fixed per font level; a font with a tall line
    // (the CJK fonts that stand in for a missing one) would push the last
    // line under the next row, which cuts it: it moves up instead, above
    // the grid line.
    if (second.bottom() >= cell.bottom())
        second.moveBottom(cell.bottom() - 1);
    drawText(painter, second, index.data(VokKrecordModel::SecondTextRole).toString(), option.font, textColor(),
             SingleLine, true);
    // One past the last pixel, as paintItem() expects. It is taken from the rectangle after a
    // possible move, so it follows the line actually drawn.
    return second.bottom() + 1;
}

void KrecordSheetDelegate::paintPictureCard(QPainter* painter, const QStyleOptionViewItem& option,
                                            const QModelIndex& index, int top) const
{
    const QRect cell = option.rect;
    const QVariant thumbnail = index.data(VokKrecordModel::ThumbnailRole);
    const QRect box(cell.left() + TextIndent, top, PictureWidth, PictureHeight);
    if (thumbnail.type() == QVariant::String) {
        const QPixmap picture = cachedPicture(thumbnail.toString());
        // A picture that could not be loaded has an empty size; the box then stays blank and the
        // text keeps its place.
        if (!picture.size().isEmpty()) {
            // Fits the picture into 100 x 60 without distorting it: 200 x 200 becomes 60 x 60, 300
            // x 150 becomes 100 x 50. Smaller pictures are enlarged the same way.
            QRect target(QPoint(0, 0), picture.size().scaled(box.size(), Qt::KeepAspectRatio));
            target.moveCenter(box.center());
            // Limits the smooth scaling hint to this one picture.
            painter->save();
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawPixmap(target, picture);
            painter->restore();
        }
    }
    // As high as the picture, so the vertically centred line stands at its middle.
    const QRect text(cell.left() + PictureTextIndent, box.top(),
                     cell.width() - PictureTextIndent - RightPadding, box.height());
    drawText(painter, text, index.data(Qt::DisplayRole).toString(), option.font, textColor(), Left, true);
}

void KrecordSheetDelegate::paintRankCell(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The rank icon is drawn over this delegate's own row fills.
    const int alignment = setRankAlignment(Qt::AlignCenter);
    // The switch is shared by all users of DictDelegate, so its old value is kept and restored.
    // Left on, paintRank() would draw the standard row over the fills made in paint(). An early
    // return between these lines would leave the switch and the alignment changed.
    const bool basePaint = DictDelegate::basePaint();
    DictDelegate::setBasePaint(false);
    DictDelegate::instance()->paintRank(painter, option, index, verticalScrollBarWidth(view));
    DictDelegate::setBasePaint(basePaint);
    setRankAlignment(alignment);
}

void KrecordSheetDelegate::paintGrid(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    const QRect cell = option.rect;
    painter->setPen(borderLineColor());
    // Each row draws just its upper line, so neighbours don't draw a border twice. The first row
    // has none, and the last one adds the lower line: of 3 rows, rows 1 and 2 draw on top and row
    // 2 also below.
    if (index.row() > 0)
        painter->drawLine(cell.topLeft(), cell.topRight());
    if (index.model() && index.row() == index.model()->rowCount(index.parent()) - 1)
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    if (index.column() == VokKrecordModel::NumberColumn)
        painter->drawLine(cell.topRight(), cell.bottomRight());
}

// ---- The mouse over the icons ----

bool KrecordSheetDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    const QPoint pos = static_cast<QMouseEvent*>(event)->pos();
    const QRect icon = iconRect(index, option.rect, option.font);
    // Cells without an icon give an empty rectangle, which is not valid and so can't be hit.
    const bool hit = icon.isValid() && icon.contains(pos);
    const QModelIndex hitIndex = hit ? index : QModelIndex();
    m_hitRect = hit ? icon : QRect();
    // Null for any other kind of model; hovering and checking are then left out, while the hit
    // rectangle is still updated.
    auto* krecords = qobject_cast<VokKrecordModel*>(model);
    auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget));
    const bool onCheckBox = hit && index.column() == VokKrecordModel::NumberColumn;
    switch (type) {
    case QEvent::MouseMove:
        if (hitIndex != m_hoverIndex && krecords) {
            // Both cells repaint: one icon loses its hover image, one gains it.
            const QModelIndex old = m_hoverIndex;
            // Set before the updates are requested, so the repaint of both cells already finds the
            // new state.
            m_hoverIndex = hitIndex;
            // The remembered index may come from a model shown earlier, and the view should only
            // be asked about its current one.
            if (view && old.isValid() && old.model() == model)
                view->update(old);
            if (view && hitIndex.isValid())
                view->update(hitIndex);
        }
        break;
    case QEvent::MouseButtonPress:
        // Only a press on a check box can become a check.
        m_pressedIndex = onCheckBox ? hitIndex : QModelIndex();
        break;
    default:
        // Press and release must fall on the same check box: pressing in row 2 and releasing in
        // row 3 changes nothing.
        if (onCheckBox && hitIndex == m_pressedIndex && krecords) {
            const bool checked = index.data(VokKrecordModel::CheckedRole).toBool();
            krecords->setData(index, !checked, VokKrecordModel::CheckedRole);
        }
        // Cleared on every release, hit or not, so an old press can't pair with a later release.
        m_pressedIndex = QModelIndex();
        m_releasePoint = pos;
        break;
    }
    // Never claims the event, so the view goes on with its own handling, even after a check.
    return false;
}
