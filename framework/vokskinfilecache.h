#pragma once

#include <QMap>
#include <QObject>
#include <QPoint>
#include <QString>

#include "voksingleton.h"

class QPainter;
class TovSkin;

// Full paths of skin files by name for the current skin, filled on demand.
// A change to another skin empties it together with every picture of the
// shared pixmap cache, so nothing of the old skin is drawn again.
class VokSkinFileCache : public QObject, public VokSingleton<VokSkinFileCache>
{
    Q_OBJECT
    friend class VokSingleton<VokSkinFileCache>;
public:
    // The current skin's file of that name; empty when the skin has none.
    QString filePath(const QString& name);
    // Draws the skin picture of that name centred on the point; nothing when
    // the skin has no such file.
    void drawSkinPixmap(QPainter* painter, const QPoint& centre, const QString& name);

    QString skinName() const { return m_skinName; }
    int cachedPathCount() const { return m_paths.size(); }

public slots:
    void onSkinChanged(TovSkin* skin);

private:
    VokSkinFileCache();

    QMap<QString, QString> m_paths;
    QString m_skinName;
};
