#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QImage;
class QPainter;
class QPixmap;

// Drawing of skin pictures and scaled pictures. A picture file whose name
// ends with "_2x.png" holds twice the pixels of its display size and is drawn
// at half its pixel size.
namespace Vok {

// The current skin's file of that name; empty when the skin has none.
QString skinProperty(const QString& name);
// Width and height each divided by ratio, rounded to the nearest integer
// (halves away from zero).
QSize scaledSize(const QSize& size, double ratio);
// Draws the picture into rect: as it is when the sizes match, else a copy
// scaled to the rectangle (aspect kept, smooth).
void drawScaledImage(QPainter* painter, const QRect& rect, const QImage& image);
void drawScaledPixmap(QPainter* painter, const QRect& rect, const QPixmap& pixmap);
// Draws the pixmap at its display size (half of it for "_2x.png" files)
// centred on the point.
void drawCenteredPixmap(QPainter* painter, const QPoint& centre, const QString& fileName, const QPixmap& pixmap);
// The pixmap from the shared pixmap cache under key, loaded from path and
// cached when it is not there, drawn centred on the point.
void drawCachedPixmap(QPainter* painter, const QPoint& centre, const QString& key, const QString& path);

} // namespace Vok
