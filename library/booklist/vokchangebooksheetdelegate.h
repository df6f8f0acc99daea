#pragma once

#include <QColor>
#include <QRect>

#include "voksheetdelegate.h"

class QFontMetrics;

// Paints the rows of the book lists and of the pack catalogue tree: a book
// row shows its name, its pack icon ("enter_pack" to download, "update_pack"
// for a newer version) or its download percent, and a grey description; a
// kbase row of the pack tree shows a bold title with an expand or collapse
// icon; column 1 shows a collection's arrow or the current book's mark.
//
// For every mouse press and move it works out the small rectangle of the
// row's button (the last hit rectangle), so that the list view can tell a
// click on the button from a click on the row, and it repaints the rows the
// pointer enters and leaves for their hover pictures. It reads only roles:
// whatever a row needs from the database or the disk is the model's to keep.
class VokChangeBookSheetDelegate : public VokSheetDelegate
{
    Q_OBJECT
public:
    static constexpr int DefaultTopMargin = 9;
    static constexpr int DefaultLeftMargin = 10;
    static constexpr int PackIconSize = 16;
    static constexpr int PackIconGap = 6;
    static constexpr int MarkSize = 24;
    static constexpr int MarkRightInset = 20;

    explicit VokChangeBookSheetDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    int leftMargin() const { return m_leftMargin; }
    void setLeftMargin(int margin) { m_leftMargin = margin; }

    // Values every book and pack list of the process shares, written through
    // the list views' style properties.
    static int kbaseFontPixelSize();
    static void setKbaseFontPixelSize(int pixels);
    static int descFontPixelSize();
    static void setDescFontPixelSize(int pixels);
    static QColor separatorColor();
    static void setSeparatorColor(const QColor& color);
    static QColor selectionColor();
    static void setSelectionColor(const QColor& color);
    static int descriptionGap();
    // A skin's size text ("13px") as pixels, for the views' style properties.
    static int pixelsOfStyleSize(const QString& size);

    // The 16 x 16 pack icon of a book row whose name, elided to the width of
    // rect, is drawn in font: right of the name, centred on its line.
    QRect packIconRect(const QRect& rect, const QString& name, const QFont& font) const;
    // The rectangle of the row's button for a mouse event, as editorEvent
    // stores it: empty when the row has none.
    QRect buttonRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    void paintTitleRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintBookRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    bool isBookRow(const QModelIndex& index) const;
    bool isExpanded(const QModelIndex& index) const;

    int m_leftMargin = DefaultLeftMargin;
};
