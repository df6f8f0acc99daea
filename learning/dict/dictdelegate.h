#pragma once

#include <QMap>
#include <QPixmap>
#include <QStyledItemDelegate>

#include "voksingleton.h"

class QMenu;
class TovSkin;

// The shared delegate of the krecord lists and its per-kbase rank ("mark
// as") menus: rank actions carry the rank as data, the notebook and comment
// actions the codes -3 (add to notebook), -4 (delete from notebook or the
// item), -5 (comments) and -6 (unselect all). The rank icons come from the
// current skin and are loaded again when the skin changes.
class DictDelegate : public QStyledItemDelegate, public VokSingleton<DictDelegate>
{
    Q_OBJECT
    friend class VokSingleton<DictDelegate>;
public:
    // The rank icon (16 x 16); an empty pixmap when the skin has none.
    QPixmap rankPixmap(int rank, bool coloured) const;
    // Builds and registers the rank menu of a kbase; a kbase that has one
    // already gets its menu refreshed instead.
    QMenu* createMenu(int kbiid);
    QMenu* menu(int kbiid) const;
    // Marks the rank of the krecord the menu is opened for.
    void setCurrentRank(QMenu* menu, int rank);
    // Shows the notebook action that fits: "Delete Item" or "Delete from
    // notebook" when deleteItem or inNotebook, else "Add to notebook".
    void addDeleteActions(QMenu* menu, bool deleteItem, bool inNotebook);
    // Loads the icons when they are missing and a skin is current.
    void refreshRankPixmaps();

public slots:
    void onSkinChanged(TovSkin* skin);

private:
    DictDelegate();
    ~DictDelegate() override;
    void loadPixmaps();
    void fillMenu(QMenu* menu, int kbiid);

    QMap<int, QPixmap> m_plain;
    QMap<int, QPixmap> m_coloured;
    QMap<int, QMenu*> m_menus;
};
