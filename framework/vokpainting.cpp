/*
 * Draws pictures at their display size, scaling only when pixel size and target differ. The calls
 * build on each other: the cached draw fetches the pixmap and hands it to the centred draw, which
 * works out the rectangle for the scaled draw. A null painter or picture draws nothing.
 */
#include "vokpainting.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

#include "tovskinitemmodel.h"

namespace Vok {

QString skinProperty(const QString& name)
{
    return TovSkinItemModel::instance()->skinProperty(name);
}

QSize scaledSize(const QSize& size, double ratio)
{
    // qRound takes halves away from zero.
    return QSize(qRound(size.width() / ratio), qRound(size.height() / ratio));
}

void drawScaledImage(QPainter* painter, const QRect& rect, const QImage& image)
{
    if (!painter || image.isNull())
        return;
    if (image.size() == rect.size()) {
        painter->drawImage(rect.topLeft(), image);
        return;
    }
    painter->drawImage(rect, image.scaled(rect.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void drawScaledPixmap(QPainter* painter, const QRect& rect, const QPixmap& pixmap)
{
    if (!painter || pixmap.isNull())
        return;
    if (pixmap.size() == rect.size()) {
        painter->drawPixmap(rect.topLeft(), pixmap);
        return;
    }
    painter->drawPixmap(rect, pixmap.scaled(rect.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void drawCenteredPixmap(QPainter* painter, const QPoint& centre, const QString& fileName, const QPixmap& pixmap)
{
    // The file name alone decides the halving: a 64x48 pixmap from a "_2x.png" file gets a 32x24
    // rectangle, any other its full 64x48.
    const QSize size = fileName.endsWith(QLatin1String("_2x.png")) ? scaledSize(pixmap.size(), 2.0)
                                                                   : pixmap.size();
    QRect rect(QPoint(0, 0), size);
    rect.moveCenter(centre);
    drawScaledPixmap(painter, rect, pixmap);
}

void drawCachedPixmap(QPainter* painter, const QPoint& centre, const QString& key, const QString& path)
{
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        // A failed load is not cached, so the next draw tries the file again.
        if (!pixmap.load(path))
            return;
        QPixmapCache::insert(key, pixmap);
    }
    // The path, not the key, goes on as the file name, since its ending decides the display size.
    drawCenteredPixmap(painter, centre, path, pixmap);
}

} // namespace Vok
