/*
 * Resolves skin file names to paths, remembers them for the current skin and draws the pictures
 * through the shared pixmap cache.
 */
#include "vokskinfilecache.h"

#include <QFileInfo>
#include <QPixmapCache>

#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "vokpainting.h"
#include "vokutils.h"

VokSkinFileCache::VokSkinFileCache()
{
    TovSkinItemModel* skins = TovSkinItemModel::instance();
    connect(skins, &TovSkinItemModel::skinChanged, this, &VokSkinFileCache::onSkinChanged);
    // Takes up the skin that is already set, since the signal reports only later changes.
    onSkinChanged(skins->currentSkin());
}

void VokSkinFileCache::onSkinChanged(TovSkin* skin)
{
    const QString name = skin ? skin->dirName() : QString();
    if (name == m_skinName)
        return;
    m_skinName = name;
    // Pictures are cached under the bare file name, so the new skin would otherwise get the old
    // skin's picture. This empties the cache for the whole program.
    QPixmapCache::clear();
    m_paths.clear();
}

QString VokSkinFileCache::filePath(const QString& name)
{
    const auto found = m_paths.constFind(name);
    if (found != m_paths.constEnd())
        return found.value();
    const QString path = Vok::skinProperty(name);
    // A name without a file is not remembered and is looked up again next time.
    if (!path.isEmpty())
        m_paths.insert(name, path);
    return path;
}

void VokSkinFileCache::drawSkinPixmap(QPainter* painter, const QPoint& centre, const QString& name)
{
    QString path = filePath(name);
    if (path.isEmpty())
        return;
    // Skin files inside the program folder are named relative to it, not
    // to the working folder.
    if (QFileInfo(path).isRelative())
        path = Vok::applicationDir() + "/" + path;
    Vok::drawCachedPixmap(painter, centre, name, path);
}
