/*
 * Cuts a small grid into rectangles for a picture mosaic and maps those rectangles to pixels.
 * generate() lays five starting cells, mirrors them at random, then keeps handing the largest cell
 * that is not a block to split(), which replaces it with smaller ones. Finished blocks stand in
 * both lists, so isBlock() can keep them out of later splits. The two static functions at the end
 * need no layout object: they turn a cell into view pixels and choose the part of a picture to
 * show.
 */
#include "pictureslayout.h"

#include <algorithm>

#include <QVector>

#include "vokrandom.h"

PicturesLayout::PicturesLayout(int gridWidth, int gridHeight, int unit)
    : m_gridWidth(gridWidth), m_gridHeight(gridHeight), m_unit(unit)
{
}

bool PicturesLayout::isBlock(const QRect& cell) const
{
    // Blocks are recognised by equal coordinates, so a cell must not be moved once split() has
    // recorded it as a block.
    return std::find(m_blocks.begin(), m_blocks.end(), cell) != m_blocks.end();
}

void PicturesLayout::generate(int count)
{
    m_blocks.clear();
    m_cells.clear();
    // Both lists are already cleared here, so a count below 5 leaves an empty layout, not the
    // previous one.
    if (count < 5)
        return;
    const int w = m_gridWidth;
    const int h = m_gridHeight;
    // Four cells around a one-row strip in the middle.
    m_cells = {
        QRect(0, 0, w / 3, h / 2 + 1),
        QRect(w - w / 3, h - h / 2, w / 3, h / 2),
        QRect(w / 3, 0, w - w / 3, h - h / 2),
        QRect(0, h / 2 + 1, w - w / 3, h - h / 2 - 1),
        QRect(w / 3, h / 2, w - 2 * (w / 3), 1),
    };
    // 1 flips left to right, 2 top to bottom, 3 both, 0 neither. Flipping comes before the first
    // split, while m_blocks is still empty.
    const int mirror = VokRandom::bounded(4);
    for (QRect& cell : m_cells) {
        if (mirror == 1 || mirror == 3)
            cell.moveLeft(w - cell.x() - cell.width());
        if (mirror == 2 || mirror == 3)
            cell.moveTop(h - cell.y() - cell.height());
    }
    while (static_cast<int>(m_cells.size()) < count) {
        // An index equal to the size means that nothing but blocks was found, which ends the loop
        // below.
        size_t largest = m_cells.size();
        int area = -1;
        for (size_t i = 0; i < m_cells.size(); ++i) {
            const int a = m_cells[i].width() * m_cells[i].height();
            // The strict comparison keeps the first of several equally large cells.
            if (a > area && !isBlock(m_cells[i])) {
                area = a;
                largest = i;
            }
        }
        if (largest == m_cells.size() || !split(largest))
            break;
    }
}

bool PicturesLayout::split(size_t index)
{
    // A copy, because the cell is erased from m_cells before its position is used to place the
    // parts.
    const QRect cell = m_cells[index];
    const int w = cell.width();
    const int h = cell.height();
    const int u = m_unit;
    std::vector<QRect> fixed;
    QRect a;
    QRect c;
    if (h > 2 && w >= 3 * u) {
        // A block of two columns by two rows on the cell's top or bottom rows.
        const int bx = VokRandom::bounded(2) == 1 ? w - 2 * u : 0;
        // For a three-row cell this is 0 or 1. A 9 by 3 cell with unit 3, bx 3 and by 1 gives the
        // block (3, 1, 6, 2), a full row above it and a 3 by 2 rest on its left.
        const int by = VokRandom::bounded(h - 1);
        const int besideX = bx == 0 ? 2 * u : 0;
        fixed.push_back(QRect(bx, by, 2 * u, 2));
        if (by > 0) {
            a = QRect(0, 0, w, by);
            c = QRect(besideX, by, w - 2 * u, 2);
        } else {
            a = QRect(besideX, 0, w - 2 * u, 2);
            c = QRect(0, 2, w, h - 2);
        }
    } else if (w >= 6 * u) {
        // Four columns over the full height; two of them become blocks.
        const int first = u + VokRandom::bounded(u);
        // Both pairs add up to the cell's width and no column is narrower than the unit: width 18,
        // unit 3, first 4 and second 3 give 4, 5, 3 and 6.
        const int second = u + VokRandom::bounded(u);
        QVector<int> widths{first, 3 * u - first, second, w - 3 * u - second};
        VokRandom::shuffle(widths);
        std::vector<QRect> columns;
        int x = 0;
        for (int width : widths) {
            columns.push_back(QRect(x, 0, width, h));
            x += width;
        }
        for (int n = 0; n < 2; ++n) {
            const size_t pick = static_cast<size_t>(VokRandom::bounded(static_cast<int>(columns.size())));
            fixed.push_back(columns[pick]);
            // Erasing the picked column keeps the second draw from choosing it again and leaves
            // exactly two columns for a and c.
            columns.erase(columns.begin() + static_cast<std::ptrdiff_t>(pick));
        }
        a = columns[0];
        c = columns[1];
    } else if (h > 1) {
        // The cut lies between 1 and h - 1, so neither part is empty.
        const int t = h == 2 ? 1 : 1 + VokRandom::bounded(h - 1);
        a = QRect(0, 0, w, t);
        c = QRect(0, t, w, h - t);
    } else if (w >= 2 * u) {
        // Just one-row cells get here. Both parts keep at least one unit: width 9 and unit 3 draw
        // 0 to 6, raised to at least 3.
        const int x = w == 2 * u ? u : std::max(u, VokRandom::bounded(w - u + 1));
        a = QRect(0, 0, x, h);
        c = QRect(x, 0, w - x, h);
    } else {
        return false;
    }
    m_cells.erase(m_cells.begin() + static_cast<std::ptrdiff_t>(index));
    for (QRect block : fixed) {
        // The parts were computed relative to the cell's corner; this moves them to their place in
        // the grid.
        block.translate(cell.topLeft());
        m_cells.push_back(block);
        m_blocks.push_back(block);
    }
    m_cells.push_back(a.translated(cell.topLeft()));
    m_cells.push_back(c.translated(cell.topLeft()));
    return true;
}

QRect PicturesLayout::cellToPixels(const QRect& cell, const QSize& gridSize, const QSize& viewSize, int inset)
{
    const int gw = gridSize.width();
    const int gh = gridSize.height();
    if (gw <= 0 || gh <= 0)
        return QRect();
    const int vw = viewSize.width();
    const int vh = viewSize.height();
    // Multiplying before dividing keeps the precision. In a 1000 by 200 view of a 27 by 4 grid,
    // cell (9, 2, 9, 1) becomes (333, 100, 333, 50), and an inset of 2 makes it (335, 102, 329,
    // 46).
    QRect r(cell.x() * vw / gw, cell.y() * vh / gh, cell.width() * vw / gw, cell.height() * vh / gh);
    // Gaps between pictures only, none at the wall's edges.
    const int left = cell.x() > 0 ? inset : 0;
    const int top = cell.y() > 0 ? inset : 0;
    const int right = cell.x() + cell.width() < gw ? inset : 0;
    const int bottom = cell.y() + cell.height() < gh ? inset : 0;
    return r.adjusted(left, top, -right, -bottom);
}

QRect PicturesLayout::cropRect(const QSize& target, const QSize& pictureSize)
{
    const qint64 w = target.width();
    const qint64 h = target.height();
    const qint64 iw = pictureSize.width();
    const qint64 ih = pictureSize.height();
    if (w <= 0 || h <= 0 || iw <= 0 || ih <= 0)
        return QRect();
    // Compares the aspect ratios by cross-multiplication, in 64 bits so large pictures do not
    // overflow. A 600 by 200 picture for a square target loses 200 columns on each side.
    if (h * iw > w * ih) {
        const int cut = static_cast<int>((iw - w * ih / h) / 2);
        return QRect(cut, 0, static_cast<int>(iw) - 2 * cut, static_cast<int>(ih));
    }
    if (h * iw < w * ih) {
        // An 800 by 600 picture for a 200 by 100 target keeps 400 rows, so 100 are cut at the top
        // and 100 at the bottom.
        const int cut = static_cast<int>((ih - h * iw / w) / 2);
        return QRect(0, cut, static_cast<int>(iw), static_cast<int>(ih) - 2 * cut);
    }
    return QRect(QPoint(0, 0), pictureSize);
}
