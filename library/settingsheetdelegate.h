#pragma once

#include <QColor>
#include <QStyledItemDelegate>

// Paints the rows of the settings lists: a separator under every row but the
// last, an arrow on rows that lead somewhere, the user's picture on the
// avatar row and a check mark on a selected row. The learn options lists
// borrow it to show their current choice.
class SettingSheetDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // Item data marking a row: "arrow" under ArrowRole, "avatar" under
    // AvatarRole.
    static constexpr int ArrowRole = Qt::UserRole + 1;
    static constexpr int AvatarRole = Qt::UserRole + 2;
    static constexpr int RowHeight = 40;
    static constexpr int AvatarRowHeight = 60;

    explicit SettingSheetDelegate(QObject* parent = nullptr);

    QColor borderLineColor() const { return m_borderLineColor; }
    void setBorderLineColor(const QColor& color) { m_borderLineColor = color; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QColor m_borderLineColor{173, 170, 91, 255};
};
