/*
 * Turns names from the current skin into loadable paths and icons; icon() builds on filePath(),
 * while withFaintDisabled() works on whatever icon it is given.
 */
#include "cardskin.h"

#include <QFileInfo>
#include <QPainter>
#include <QPixmap>

#include "tovskinitemmodel.h"
#include "vokutils.h"

namespace CardSkin {

namespace {

constexpr double DisabledIconOpacity = 0.35;

} // namespace

QString filePath(const QString& name)
{
    const QString path = TovSkinItemModel::instance()->skinProperty(name);
    if (path.isEmpty() || !QFileInfo(path).isRelative())
        return path;
    return Vok::applicationDir() + QLatin1Char('/') + path;
}

QIcon icon(const QString& name)
{
    const QString path = filePath(name);
    return path.isEmpty() ? QIcon() : QIcon(path);
}

QIcon withFaintDisabled(const QIcon& icon)
{
    QIcon result = icon;
    for (const QSize& size : icon.availableSizes()) {
        const QPixmap normal = icon.pixmap(size);
        QPixmap faint(normal.size());
        // Without the ratio, a 32-pixel picture at ratio 2 would fill only a 16-pixel corner of
        // the copy.
        faint.setDevicePixelRatio(normal.devicePixelRatio());
        faint.fill(Qt::transparent);
        QPainter painter(&faint);
        painter.setOpacity(DisabledIconOpacity);
        painter.drawPixmap(0, 0, normal);
        // The painter must let go of the pixmap before it is added to the icon.
        painter.end();
        result.addPixmap(faint, QIcon::Disabled);
    }
    return result;
}

} // namespace CardSkin
