#pragma once

#include <QStringListModel>

// One row per picture of a krecord, in picture order. A row's text is empty
// until the thumbnail is known, then the thumbnail's path, "|" and the key
// of the picture in the shared pixmap cache. Only the user role answers.
class ThumbnailModel : public QStringListModel
{
    Q_OBJECT
public:
    explicit ThumbnailModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
};
