/*
 * Looks a name up in the skin model and makes a relative result absolute.
 */
#include "cardskin.h"

#include <QFileInfo>

#include "tovskinitemmodel.h"
#include "vokutils.h"

namespace CardSkin {

QString filePath(const QString& name)
{
    const QString path = TovSkinItemModel::instance()->skinProperty(name);
    // An empty path must leave here, or it would turn into the program folder itself.
    if (path.isEmpty() || !QFileInfo(path).isRelative())
        return path;
    return Vok::applicationDir() + QLatin1Char('/') + path;
}

} // namespace CardSkin
