#pragma once

#include <QAbstractItemDelegate>
#include <QFontMetrics>
#include <QRect>
#include <QSize>
#include <QString>

// Paints one cell of the book apps grid: the icon, the "new" badge, the
// learning bars and the name wrapped under the icon.
class BookAppItemDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    // The width of a full learning bar, in pixels.
    static constexpr int BarWidth = 66;
    static constexpr int IconSize = 52;
    static constexpr int NameHeight = 36;

    explicit BookAppItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    void setCellSize(const QSize& size) { m_cellSize = size; }
    QSize cellSize() const { return m_cellSize; }

    // The icon square of a cell.
    static QRect iconRect(const QRect& cell);
    // The pixels of a bar for a percentage, 0 when nothing is drawn.
    static int barWidth(double percent);
    // Whether any bar is drawn.
    static bool hasBars(double learned, double finished);

    // The name as it is drawn in box: centred when it fits in two lines,
    // else left-aligned and cut with "..." until it fits.
    struct FittedName
    {
        QString text;
        int flags = 0;
        QRect rect;
    };
    static FittedName fitName(const QFontMetrics& metrics, const QRect& box, const QString& name);

private:
    QSize m_cellSize;
};
