#pragma once

#include <QColor>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>

#include "voksingleton.h"

class QAction;
class QMenu;
class TovSkin;

// The shared delegate of the dictionary list and the krecord lists, and the
// owner of the per-kbase rank ("mark as") menus.
//
// Dictionary rows: the question, and in history mode or for the exact hit
// also the answer below it, over a separator line. Krecord lists draw the
// rank icon of a row through paintRank().
//
// Menus: rank actions carry the rank as data, the notebook and comment
// actions the codes -3 (add to notebook), -4 (delete from notebook or the
// item), -5 (comments) and -6 (unselect all). A menu's "current_rank"
// property holds the rank of the krecord it is opened for, or -100 when it
// is opened for several. The icons come from the current skin and are
// loaded again when the skin changes.
class DictDelegate : public QStyledItemDelegate, public VokSingleton<DictDelegate>
{
    Q_OBJECT
    friend class VokSingleton<DictDelegate>;

public:
    // Model roles read (those of the krecord list model).
    static constexpr int RankRole = Qt::UserRole + 1;
    static constexpr int AnswerRole = Qt::UserRole + 4;
    static constexpr int QuestionRole = Qt::UserRole + 12;
    // A row without rank, or with a rank that has no coloured icon.
    static constexpr int UnlearnedRank = -101;
    // "current_rank" of a menu opened for several krecords.
    static constexpr int SeveralKrecords = -100;
    // Dictionary row heights.
    static constexpr int PlainRowHeight = 34;
    static constexpr int AnswerRowHeight = 50;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The rank icon (16 x 16) of a krecord row, centred on the row moved
    // right by xOffset - 4; with the base-paint switch on the row itself is
    // drawn the standard way first.
    void paintRank(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   int xOffset) const;

    // The rank or action icon; an empty pixmap when the skin has none.
    QPixmap rankPixmap(int rank, bool coloured) const;
    // The hover icon: a rank (-1 and above) shows the coloured hover icon
    // when it is the current one, the plain one otherwise.
    QPixmap rankHoverPixmap(int code, bool current) const;

    // Builds and registers the rank menu of a kbase; a kbase that has one
    // already gets its menu refreshed instead.
    QMenu* createMenu(int kbiid);
    QMenu* menu(int kbiid) const;
    // Prepares a menu for several krecords: every rank coloured, comments
    // hidden, "Unselect All" shown.
    void updateMenu(QMenu* menu);
    // Marks the rank of the krecord the menu is opened for.
    void setCurrentRank(QMenu* menu, int rank);
    // Shows the notebook action that fits: "Delete Item" or "Delete from
    // notebook" when deleteItem or notebook, else "Add to notebook".
    void addDeleteActions(QMenu* menu, bool deleteItem, bool notebook);
    // Loads the icons when they are missing and a skin is current.
    void refreshRankPixmaps();

    // Set by the dictionary page: its current input (the exact hit's row
    // shows its answer), the colour of the line under every row and whether
    // the look-up history is listed.
    static void setHighlightText(const QString& text);
    static QString highlightText();
    static void setLineColor(const QColor& color);
    static QColor lineColor();
    static void setHistoryMode(bool on);
    static bool historyMode();
    // Whether paintRank() first draws the row the standard way (on by
    // default); a list delegate that draws its own rows turns it off around
    // its call.
    static void setBasePaint(bool on);
    static bool basePaint();

public slots:
    void onSkinChanged(TovSkin* skin);
    void onMenuHovered(QAction* action);

private:
    DictDelegate();
    ~DictDelegate() override;
    void loadPixmaps();
    void fillMenu(QMenu* menu, int kbiid);
    bool showsAnswer(const QModelIndex& index) const;
    // Whether the action stands for the menu's current rank (every rank
    // does in a menu for several krecords).
    static bool isCurrent(const QAction* action);
    void restoreHovered();

    QMap<int, QPixmap> m_plain;
    QMap<int, QPixmap> m_coloured;
    QMap<int, QPixmap> m_hover;
    QMap<int, QMenu*> m_menus;
    QPointer<QAction> m_hovered;
};
