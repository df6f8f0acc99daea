/*
 * Lays the book apps out in a grid whose cells stretch with the window, and turns clicks on icons
 * into signals. All grids share one base cell size, which follows the font level, while each view
 * derives its own cell from it in adjustGridSize after a resize or a change of level. A click
 * passes from the release handler, which notes the point, through clicked() to clickAt, which
 * compares that point with the icon rectangle stored in the model.
 */
#include "bookappview.h"

#include <algorithm>

#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

#include "apppref.h"
#include "bookappitemdelegate.h"
#include "bookappmodel.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "vokbook.h"
#include "vokbooks.h"

namespace {
constexpr int DefaultAppWidth = 90;
constexpr int BaseHeight = 111;
constexpr int NormalFontLevel = 3;
// How much wider than the base a cell may grow.
constexpr int MaxCellGrowth = 38;

// The app width and the base cell shared by every grid.
int g_appWidth = DefaultAppWidth;
QSize g_baseSize;

int fontLevelOf(TovSkin* skin)
{
    // Without a skin, as during construction, the level comes from the saved settings.
    if (skin)
        return skin->fontSizeLevel();
    return AppPref::instance()->value(QStringLiteral("last_font_size"), NormalFontLevel).toInt();
}
} // namespace

QSize BookAppView::baseGridSize(int appWidth, int fontLevel)
{
    if (fontLevel < 1 || fontLevel > 5)
        fontLevel = NormalFontLevel;
    // An app width of 90 gives 120 at level 1 and 105 at level 2; from level 3 up qMax stops the
    // cell from shrinking below 90.
    return QSize(appWidth + 15 * qMax(0, NormalFontLevel - fontLevel), BaseHeight);
}

int BookAppView::cellWidthFor(int width, int n, int baseWidth)
{
    if (baseWidth <= 0)
        return 0;
    // With a base of 90 and a width of 400 there are 4 columns. Ten items get 400 / 4 = 100, less
    // one for the exact fit, so 99. Two items would get 200 each and are held at 90 + 38 = 128.
    const int columns = width / baseWidth;
    if (columns == 0 || n < 1)
        return 0;
    int cell = 0;
    if (columns <= n) {
        cell = width / columns;
        // A row that fills the width exactly would wrap on the last pixel.
        if (width % columns == 0)
            --cell;
    } else {
        cell = width / n;
    }
    return qMin(cell, baseWidth + MaxCellGrowth);
}

BookAppView::BookAppView(QWidget* parent) : QListView(parent)
{
    setViewMode(QListView::IconMode);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);

    g_baseSize = baseGridSize(g_appWidth, fontLevelOf(nullptr));
    const int appWidth = AppPref::instance()->settingsFileValue(QStringLiteral("appWidth")).toInt();
    if (appWidth > 0)
        g_appWidth = appWidth;
    setGridSize(g_baseSize);
    setUniformItemSizes(true);

    auto* delegate = new BookAppItemDelegate(this);
    delegate->setCellSize(g_baseSize);
    setItemDelegate(delegate);
    setFrameShape(QFrame::NoFrame);
    setModel(BookAppModel::instance());

    connect(this, &QListView::clicked, this, &BookAppView::onBookAppItemClicked);
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // change over an icon.
    setMouseTracking(true);
    connect(TovSkinItemModel::instance(), &TovSkinItemModel::skinAboutToChange, this,
            &BookAppView::onSkinAboutToChange);
}

void BookAppView::onSkinAboutToChange(TovSkin* skin)
{
    // Changes the shared base only; a view takes it over at its next adjustGridSize.
    g_baseSize = baseGridSize(g_appWidth, fontLevelOf(skin));
}

void BookAppView::adjustGridSize()
{
    int width = maximumViewportSize().width();
    // maximumViewportSize leaves scroll bars out of account. Room for one is set aside even while
    // it is hidden, so the cells keep their width when it appears.
    if (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded) {
        width -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        if (style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, this))
            width -= 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    }
    const int n = model()->rowCount(rootIndex());
    const int cell = cellWidthFor(width, n, g_baseSize.width());
    // Too narrow a view or a level without items: the present grid stays.
    if (cell == 0)
        return;
    const QSize size(cell, g_baseSize.height());
    // Stops here when nothing changed, which avoids a new layout on each small resize.
    if (size == gridSize())
        return;
    // Delegate and grid must hold the same size, so both are set together.
    if (auto* delegate = qobject_cast<BookAppItemDelegate*>(itemDelegate()))
        delegate->setCellSize(size);
    setGridSize(size);
    // minimumSizeHint depends on the grid height, so the layout around the view has to ask again.
    updateGeometry();
}

QSize BookAppView::minimumSizeHint() const
{
    // One whole row of apps at least: on a low screen the home page scrolls
    // down to the panel instead of cutting its icons and names in half.
    QSize least = QListView::minimumSizeHint();
    const QMargins margins = viewportMargins();
    least.setHeight(qMax(least.height(), gridSize().height() + 2 * frameWidth() + margins.top() + margins.bottom()));
    return least;
}

void BookAppView::enter(const QModelIndex& item)
{
    // The rows must exist before adjustGridSize counts them for the column width.
    if (item.isValid())
        BookAppModel::instance()->loadChildren(item);
    setRootIndex(item);
    adjustGridSize();
}

void BookAppView::onGoback()
{
    const QModelIndex root = rootIndex();
    // From a first-level folder the parent is the top, an invalid index, and only m_openedFromTop
    // allows that step. A view opened two folders deep goes up one level first and leaves at the
    // next call.
    if (root.isValid() && (m_openedFromTop || root.parent().isValid())) {
        setRootIndex(root.parent());
        // Selects the folder just left, which is an item of the level now shown.
        setCurrentIndex(root);
        adjustGridSize();
        return;
    }
    emit returnToOrigin();
}

void BookAppView::onBookAppItemClicked(const QModelIndex& index)
{
    clickAt(index, m_releasePos);
}

void BookAppView::clickAt(const QModelIndex& index, const QPoint& pos)
{
    if (!index.isValid())
        return;
    // A click anywhere in the cell takes the mark away, as this comes before the icon test. The
    // settings are written only when a mark is set.
    if (index.data(BookAppModel::NewMarkRole).toBool())
        model()->setData(index, false, BookAppModel::NewMarkRole);
    if (!index.data(BookAppModel::IconRectRole).toRect().contains(pos))
        return;
    if (index.data(BookAppModel::IsFolderRole).toBool()) {
        emit enterSubApp(index);
        return;
    }
    const BookAppItem* item = BookAppModel::instance()->itemOf(index);
    if (!item)
        return;
    // A set whose list names no book at all (an empty text) has none.
    const bool named = std::any_of(item->bookIds.cbegin(), item->bookIds.cend(),
                                   [](const QString& id) { return !id.isEmpty(); });
    if (!named) {
        emit bookNotExist(QString());
        return;
    }
    // Ids that the book list does not know are left out. The result may be empty, and the signal
    // is still sent: bookNotExist is reserved for sets that name no book.
    QVector<QString> installed;
    for (const QString& id : item->bookIds) {
        if (!id.isEmpty() && !VokBooks::instance()->bookById(id)._id.isEmpty())
            installed.append(id);
    }
    emit enterAppShortCut(installed, item->name);
}

void BookAppView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    adjustGridSize();
}

void BookAppView::mouseReleaseEvent(QMouseEvent* event)
{
    // clicked() is emitted from the base handler: keep the point first.
    m_releasePos = event->pos();
    QListView::mouseReleaseEvent(event);
}

void BookAppView::mouseMoveEvent(QMouseEvent* event)
{
    QListView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->pos());
    const bool onIcon = index.isValid() && index.data(BookAppModel::IconRectRole).toRect().contains(event->pos());
    // The cursor belongs to the viewport, the widget that lies under the mouse.
    viewport()->setCursor(onIcon ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
