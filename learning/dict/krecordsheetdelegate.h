#pragma once

#include <QFont>

#include "voksheetdelegate.h"

class QAbstractItemView;

// Draws the rows of the library's krecord list from the roles of the krecord
// list model: the row number over a check box, the item (its texts, the
// speaker icon of a word with its phonetics, or the thumbnail of a picture
// item, with the book line and note time of notebook and kbase lists) and
// the rank icon; the hover and check fills and the grid lines.
//
// A press and release on a row's check box flips its check; the speaker
// icon is only reported as hit (hitRect()), so that the view speaks the
// item on the click that follows. Check boxes show their hover images, the
// speaker never does.
class KrecordSheetDelegate : public VokSheetDelegate
{
    Q_OBJECT
public:
    // The check box and speaker icon sizes.
    static constexpr int CheckBoxWidth = 22;
    static constexpr int CheckBoxHeight = 24;
    static constexpr int SpeakerSize = 34;
    static constexpr int RankIconSize = 16;
    // Colours of the row number and of the secondary lines.
    static QColor numberColor() { return QColor(170, 170, 170); }
    static QColor secondaryColor() { return QColor(118, 118, 118); }

    explicit KrecordSheetDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The cell font made 4 pixels smaller: the book line and note time.
    static QFont smallFont(const QFont& font);
    // Where a cell's first line starts below its top.
    int topOffset(const QModelIndex& index, const QFont& font) const;
    // The icon a press can hit in a cell: the check box of column 0, the
    // speaker of column 1; an invalid rectangle for column 2.
    QRect iconRect(const QModelIndex& index, const QRect& cell, const QFont& font) const;
    // The rank icon's square in a rank cell of that view, drawn and clicked
    // alike: centred, moved right by the width of a visible vertical scroll
    // bar less 4.
    static QRect rankIconRect(const QRect& cell, const QAbstractItemView* view);

protected:
    // Only the check boxes (column 0) have hover images.
    bool hasHoverImage(int column) const override;

private:
    void paintNumber(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index, int y) const;
    void paintItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index, int y) const;
    int paintTextCard(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index, int y,
                      int cardType) const;
    void paintPictureCard(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                          int y) const;
    void paintRankCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintGrid(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
};
