#include "vokskinfilecache.h"

#include <QPixmapCache>

#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "vokpainting.h"

VokSkinFileCache::VokSkinFileCache()
{
    TovSkinItemModel* skins = TovSkinItemModel::instance();
    connect(skins, &TovSkinItemModel::skinChanged, this, &VokSkinFileCache::onSkinChanged);
    onSkinChanged(skins->currentSkin());
}

void VokSkinFileCache::onSkinChanged(TovSkin* skin)
{
    const QString name = skin ? skin->dirName() : QString();
    if (name == m_skinName)
        return;
    m_skinName = name;
    QPixmapCache::clear();
    m_paths.clear();
}

QString VokSkinFileCache::filePath(const QString& name)
{
    const auto found = m_paths.constFind(name);
    if (found != m_paths.constEnd())
        return found.value();
    const QString path = Vok::skinProperty(name);
    if (!path.isEmpty())
        m_paths.insert(name, path);
    return path;
}

void VokSkinFileCache::drawSkinPixmap(QPainter* painter, const QPoint& centre, const QString& name)
{
    const QString path = filePath(name);
    if (!path.isEmpty())
        Vok::drawCachedPixmap(painter, centre, name, path);
}
