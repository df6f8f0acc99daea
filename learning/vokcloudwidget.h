#pragma once

#include <vector>

#include <QColor>
#include <QFrame>
#include <QMap>
#include <QRect>
#include <QString>

// One word of the cloud.
struct CloudWord
{
    // Position of the item in the whole study, counting from 1.
    int number = 0;
    QString text;
    // The word's data: index of the item in the controller's page.
    int itemIndex = -1;
    short rank = 0;
    short level = 0;
};

// The items of a study's working group as a cloud of words, one per item,
// the font getting smaller as the item's level rises. The user selects one
// word, several with Ctrl, a range with Shift, or all with Ctrl+A.
class VokCloudWidget : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString fontInfo READ fontInfo WRITE setFontInfo)
public:
    static constexpr int NumberPixelSize = 12;
    static constexpr int NumberBoxHeight = 30;
    static constexpr int WordBoxHeight = 34;
    static constexpr int LineAdvance = 39;
    static constexpr int WordGap = 20;
    static constexpr int MinimumCut = 10;

    explicit VokCloudWidget(QWidget* parent = nullptr);

    // Rank -> text colour of the words, shared by every cloud of the
    // process; the statistics view fills it with its own colours.
    static QMap<int, QColor>& rankColors();

    void addWord(int number, const QString& text, int itemIndex, int rank, int level);
    void removeWord(int itemIndex);
    int dataAt(int i) const;
    void setText(int i, const QString& text);
    void setMultiSelect(bool on);
    bool multiSelect() const { return m_multiSelect; }
    // Empties the selection; the current word stays.
    void clearSelection();

    int wordCount() const { return int(m_words.size()); }
    const CloudWord& wordAt(int i) const { return m_words.at(size_t(i)); }
    int current() const { return m_current; }
    std::vector<int> selection() const { return m_selection; }
    // The laid-out rectangles, in word order (laid out again first).
    std::vector<QRect> wordRects();
    int fontSizeFor(int level) const;

    QString fontInfo() const { return m_fontInfo; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void selectionChanged(int itemIndex);

public slots:
    void setFontInfo(const QString& info);
    void setCurrentItemData(int itemIndex);
    void clear();
    void selectAll();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void changed();
    int wordIndexAt(const QPoint& pos) const;
    bool isSelected(int itemIndex) const;
    void pressPlain(int word);
    void pressMulti(int word);
    void pressCtrl(int word);
    void pressShift(int word);
    void emitSelection();
    QColor colorFor(int rank) const;

    std::vector<CloudWord> m_words;
    QString m_fontInfo;
    int m_current = -1;
    std::vector<int> m_fontSizes;
    std::vector<QRect> m_rects;
    // The text each word shows after cutting, in word order.
    std::vector<QString> m_shown;
    std::vector<int> m_selection;
    bool m_multiSelect = false;
    int m_contentHeight = 0;
};
