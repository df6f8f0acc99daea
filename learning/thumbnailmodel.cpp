/*
 * Hides the row text from the display role, so the delegate's base paint writes no path under the
 * picture.
 */
#include "thumbnailmodel.h"

ThumbnailModel::ThumbnailModel(QObject* parent)
    : QStringListModel(parent)
{
}

QVariant ThumbnailModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::UserRole)
        return QVariant();
    return QStringListModel::data(index, Qt::DisplayRole);
}
