#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// The thin two-value bar of the current-book panel: a dark segment up to the
// inner percentage (items mastered) and a lighter one after it up to the
// outer percentage (items studied). A press on it emits clicked().
class LearnProgressBar : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString progressFrameColor READ progressFrameColor WRITE setProgressFrameColor)
    Q_PROPERTY(QString progressRectColor READ progressRectColor WRITE setProgressRectColor)
    // The empty track: white by default, the panel's base in a dark skin,
    // where a white track would read as a full bar.
    Q_PROPERTY(QString progressBaseColor READ progressBaseColor WRITE setProgressBaseColor)

public:
    explicit LearnProgressBar(QWidget* parent = nullptr);

    // Percentages 0 to 100; repaints only when either changed.
    void setValues(int outer, int inner);
    int outerValue() const { return m_outer; }
    int innerValue() const { return m_inner; }

    QString progressFrameColor() const;
    void setProgressFrameColor(const QString& text);
    QString progressRectColor() const;
    void setProgressRectColor(const QString& text);
    QString progressBaseColor() const;
    void setProgressBaseColor(const QString& text);

    // The inner segment and the outer segment for a track of this size;
    // empty rectangles when nothing is filled.
    QRect innerSegment() const;
    QRect outerSegment() const;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect track() const;
    QRect fillArea() const;

    int m_outer = 0;
    int m_inner = 0;
    QColor m_frameColor{123, 136, 95, 255};
    QColor m_rectColor{154, 208, 37, 255};
    QColor m_baseColor{255, 255, 255, 255};
};
