#pragma once

#include <vector>

#include <QRect>
#include <QSize>

// The mosaic of the picture wall, in grid units: a grid of gridWidth by
// gridHeight cut into rectangles of mixed sizes, composed at random anew by
// each generate(). Five cells around a one-row centre strip come first, then
// the largest cell is split again and again; a block cell is never split.
class PicturesLayout
{
public:
    PicturesLayout(int gridWidth = 27, int gridHeight = 4, int unit = 3);

    // Up to count cells; nothing below 5. Draws from VokRandom.
    void generate(int count);

    const std::vector<QRect>& cells() const { return m_cells; }
    const std::vector<QRect>& blocks() const { return m_blocks; }
    QSize gridSize() const { return QSize(m_gridWidth, m_gridHeight); }

    // A cell in pixels of a view of viewSize, inset by inset pixels on each
    // side that does not lie on the grid's outer border.
    static QRect cellToPixels(const QRect& cell, const QSize& gridSize, const QSize& viewSize, int inset);
    // The part of a picture of pictureSize that fills target's aspect ratio:
    // the middle columns of a wider picture, the middle rows of a taller one.
    static QRect cropRect(const QSize& target, const QSize& pictureSize);

private:
    // False when the cell cannot be split any more.
    bool split(size_t index);
    bool isBlock(const QRect& cell) const;

    int m_gridWidth;
    int m_gridHeight;
    int m_unit;
    std::vector<QRect> m_blocks;
    std::vector<QRect> m_cells;
};
