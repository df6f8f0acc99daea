#pragma once

#include <QAbstractItemModel>
#include <QList>

#include "voksingleton.h"

class TovSkin;

// The installed skins and the current one. Switching a skin builds and
// installs its style sheet and tells every listener through skinChanged().
class TovSkinItemModel : public QAbstractItemModel, public VokSingleton<TovSkinItemModel>
{
    Q_OBJECT
    friend class VokSingleton<TovSkinItemModel>;
public:
    ~TovSkinItemModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void loadSkins(const QString& rootDir);
    QString rootDir() const { return m_rootDir; }
    TovSkin* skinAt(int row) const;
    TovSkin* skinByPath(const QString& nameOrPath) const;
    int rowOf(const TovSkin* skin) const;
    bool setCurrentSkin(const QString& name);
    bool selectSkin(TovSkin* skin);
    TovSkin* currentSkin() const { return m_currentSkin; }
    QString skinProperty(const QString& fileName) const;
    void notifyFontSizeChanged();
    // Installs the whole style sheet of the current skin when part of it
    // was held back for the first page (TovSkin::holdLaterRules), before the
    // first page that may need the rest is made. Qt restyles every widget
    // when the application's sheet changes: the fewer there are, the less
    // this costs.
    void releaseLaterRules();

signals:
    void skinChanged(TovSkin* skin);
    void skinAboutToChange(TovSkin* skin);
    void skinChangeBefore(TovSkin* oldSkin, TovSkin* newSkin);
    void skinChangeAfter(TovSkin* oldSkin, TovSkin* newSkin);
    void fontSizeChanged();

private:
    TovSkinItemModel();

    QString m_rootDir;
    QList<TovSkin*> m_skins;
    TovSkin* m_currentSkin = nullptr;
};
