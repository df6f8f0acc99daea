#pragma once

#include <QColor>
#include <QFrame>
#include <QMap>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QVector>

#include "vokbook.h"
#include "vokreminderwork.h"

class QPainter;

// The painted rank chart: one row per rank with its name, a rounded bar
// filled by the rank's share and the count. It shows one book (book mode) or
// one whole kbase (kbase mode); the counts come from the reminder thread.
// Three styles, fixed at construction: plain (thin rows), select mode (tall
// rows with a selection, the rank selector of item lists) and list style
// (tall rows in three rounded group boxes with an arrow per row).
//
// Colours are Qt properties a skin sets: one colour as "r,g,b,a", several as
// '|'-separated rgb(...) or colour names. The rank colours are shared with
// the learn page's word cloud (rankColorTable()).
class VokStatWidget : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString contentMargin READ contentMargin WRITE setContentMargin)
    Q_PROPERTY(int vspacing READ vspacing WRITE setVspacing)
    Q_PROPERTY(QString frameColor READ frameColor WRITE setFrameColor)
    Q_PROPERTY(QString rankColor READ rankColor WRITE setRankColor)
    Q_PROPERTY(QString selectionColor READ selectionColor WRITE setSelectionColor)
    Q_PROPERTY(QString borderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(QString hoverColor READ hoverColor WRITE setHoverColor)
    // The colour of the names and counts ("r,g,b,a"), so a dark skin keeps
    // them readable.
    Q_PROPERTY(QString textColor READ textColor WRITE setTextColor)
    // The fill of the bars' tracks and of the list style's group boxes
    // ("r,g,b,a"; white unless a skin says otherwise).
    Q_PROPERTY(QString baseColor READ baseColor WRITE setBaseColor)

public:
    // The rank keys in the order the rows are laid out; the kbase's own
    // groups stand in for 5, 4, 3 and 1.
    static const QVector<int>& defaultKeyOrder();
    // Rank key -> colour of the word cloud and of every chart.
    static QMap<int, QColor>& rankColorTable();
    static QMap<int, QColor> defaultRankColors();
    // rgb(r,g,b[,a]) or a colour name; invalid when unreadable.
    static QColor parseColor(const QString& text);

    VokStatWidget(QWidget* parent = nullptr, bool selectMode = false, bool listStyle = false);

    void setKbaseMode(bool on);
    bool isKbaseMode() const { return m_kbaseMode; }
    bool isSelectMode() const { return m_selectMode; }
    bool isListStyle() const { return m_listStyle; }
    void setSelectedRank(int rank);
    int selectedRank() const { return m_selectedRank; }
    int count(int rank) const;
    QString bookId() const { return m_bookId; }
    int kbaseId() const { return m_kbiid; }
    VokRankCountMap counts() const { return m_counts; }
    // The laid-out rows (rank key -> rectangle), for the owner and tests.
    QMap<int, QRect> rowRects() const { return m_rowRects; }
    // Whether a laid-out row is drawn (a rank with no count is not).
    bool rowPainted(int key) const;
    // The filled width of a rank's bar inside a bar of inner width; 0 when
    // nothing is filled.
    int fillWidth(int rank, int innerWidth) const;

    QString contentMargin() const;
    void setContentMargin(const QString& text);
    int vspacing() const { return m_vspacing; }
    void setVspacing(int spacing) { m_vspacing = spacing; }
    QString frameColor() const;
    void setFrameColor(const QString& text);
    QString rankColor() const { return QString(); }
    void setRankColor(const QString& text);
    QString selectionColor() const { return QString(); }
    void setSelectionColor(const QString& text);
    QString borderColor() const { return QString(); }
    void setBorderColor(const QString& text);
    QString hoverColor() const { return QString(); }
    void setHoverColor(const QString& text);
    QString textColor() const;
    void setTextColor(const QString& text);
    QString baseColor() const;
    void setBaseColor(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void learnedCountChanged(int count);
    void selectionChanged(int rank, int count);
    void learn(const QString& bookId, int kbiid, int rank, int count);
    void rankClicked(const QString& bookId, int kbiid, int rank, int count);

public slots:
    void onBookStatChanged(const QString& bookId);
    void onBookRankCounts(const QString& bookId, const QVariant& counts);
    void onKbaseStatChanged(int kbiid);
    void onKbaseRankCounts(int kbiid, const QVariant& counts);
    void onSyncEnded();
    void onLearn();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Totals the bars are measured against, from the counts.
    struct Totals
    {
        int nameWidth = 0;
        int total = 0;
        int learned = 0;
        int numberWidth = 0;
    };

    bool isCompact() const { return m_selectMode || m_listStyle; }
    int rowHeight() const;
    QVector<int> keyOrder() const;
    int lastPositiveKey() const;
    bool rowExists(int key) const;
    void layoutRows() const;
    void resetCounts();
    void setRankColors(const QMap<int, QColor>& colors);
    void takeCounts(const QVariant& value);
    int rowAt(const QPoint& pos) const;
    bool isClickable(int key) const;

    Totals totals() const;
    int fillWidth(int rank, int innerWidth, const Totals& totals) const;
    void paintGroupBoxes(QPainter& painter) const;
    void paintRow(QPainter& painter, int key, const Totals& totals) const;
    void paintBar(QPainter& painter, int key, const QRect& row, const Totals& totals) const;
    void paintSelection(QPainter& painter, int key, const QRect& row) const;
    void paintSeparator(QPainter& painter, const QPoint& from, const QPoint& to) const;
    void paintSeparatorsAfter(QPainter& painter, int key, const QRect& row) const;

    bool m_selectMode = false;
    int m_selectedRank = -100;
    VokRankCountMap m_counts;
    VokBook m_book;
    mutable int m_heightHint = 196;
    int m_kbiid = 0;
    QString m_bookId;
    int m_marginLeft = 14;
    int m_marginTop = 6;
    int m_marginRight = 14;
    int m_marginBottom = 0;
    int m_vspacing = 8;
    int m_hoveredRank = -200;
    QColor m_frameColor{199, 210, 217, 255};
    QMap<int, QColor> m_rankColors;
    mutable QMap<int, QRect> m_rowRects;
    QColor m_selectionColors[3] = {{199, 210, 217, 255}, {199, 210, 217, 255}, Qt::white};
    QColor m_borderColors[2];
    QColor m_hoverColors[3] = {{199, 210, 217, 255}, {199, 210, 217, 255}, Qt::white};
    QColor m_textColor{85, 85, 85, 255};
    QColor m_baseColor{255, 255, 255, 255};
    bool m_kbaseMode = true;
    bool m_listStyle = false;
};
