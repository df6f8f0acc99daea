/*
 * Fills a frame with copies of one image, read from its path again at each paint.
 */
#include "tovscaleimageframe.h"

#include <QImage>
#include <QPainter>

TovScaleImageFrame::TovScaleImageFrame(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("scaleImageFrame"));
    setFrameStyle(0);
}

// Cells go row by row and may pass the right and bottom edges: a 100x50 widget with an 80x80 image
// at scale 2 gets 40x40 cells at x 0, 40, 80 and y 0, 40.
QVector<QRect> TovScaleImageFrame::cellRects(const QSize& widgetSize, const QSize& imageSize, int scale)
{
    QVector<QRect> cells;
    if (scale <= 1)
        return cells;
    const int cellWidth = imageSize.width() / scale;
    const int cellHeight = imageSize.height() / scale;
    // A cell of zero size would never advance.
    if (cellWidth <= 0 || cellHeight <= 0)
        return cells;
    for (int y = 0; y < widgetSize.height(); y += cellHeight) {
        for (int x = 0; x < widgetSize.width(); x += cellWidth)
            cells.append(QRect(x, y, cellWidth, cellHeight));
    }
    return cells;
}

void TovScaleImageFrame::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    // The default scale of 1 draws no image.
    if (m_scale <= 1)
        return;
    const QImage image(m_image);
    if (image.isNull())
        return;
    const QVector<QRect> cells = cellRects(size(), image.size(), m_scale);
    if (cells.isEmpty())
        return;
    // drawImage resizes this copy again to each cell.
    const QImage scaled = image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(this);
    for (const QRect& cell : cells)
        painter.drawImage(cell, scaled);
}
