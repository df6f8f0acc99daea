/*
 * Paints a two-segment percentage bar and turns a press into clicked(). setValues() and the colour
 * setters only store state and schedule a repaint; paintEvent() then works out the geometry afresh
 * from the widget's current size. track() gives the frame, fillArea() insets it, and the two
 * segments divide that area.
 */
#include "learnprogressbar.h"

#include <QPainter>

#include "vokcolourtext.h"

namespace {

const QColor InnerColor(114, 153, 28, 255);

} // namespace

LearnProgressBar::LearnProgressBar(QWidget* parent)
    : QWidget(parent)
{
}

void LearnProgressBar::setValues(int outer, int inner)
{
    // Counts often arrive unchanged, and equal values must not cost a repaint.
    if (outer == m_outer && inner == m_inner)
        return;
    m_outer = outer;
    m_inner = inner;
    update();
}

QString LearnProgressBar::progressFrameColor() const
{
    return VokColourText::toText(m_frameColor);
}

void LearnProgressBar::setProgressFrameColor(const QString& text)
{
    if (VokColourText::take(text, m_frameColor))
        update();
}

QString LearnProgressBar::progressRectColor() const
{
    return VokColourText::toText(m_rectColor);
}

void LearnProgressBar::setProgressRectColor(const QString& text)
{
    if (VokColourText::take(text, m_rectColor))
        update();
}

QString LearnProgressBar::progressBaseColor() const
{
    return VokColourText::toText(m_baseColor);
}

void LearnProgressBar::setProgressBaseColor(const QString& text)
{
    if (VokColourText::take(text, m_baseColor))
        update();
}

void LearnProgressBar::mousePressEvent(QMouseEvent* event)
{
    // The base handler ignores the event, so the press also travels on to the parent widget.
    QWidget::mousePressEvent(event);
    emit clicked();
}

QRect LearnProgressBar::track() const
{
    // Rows 2 to 7, whatever height the owner gives the bar.
    QRect t;
    t.setLeft(0);
    t.setRight(rect().right() - 8);
    t.setTop(2);
    t.setHeight(6);
    return t;
}

QRect LearnProgressBar::fillArea() const
{
    // The first inset matches the column paintEvent() takes off the track for the base; the second
    // leaves a rim of base colour. A widget 113 pixels wide has a fill area of columns 3 to 102.
    return track().adjusted(1, 0, 0, 0).adjusted(2, 1, -2, -1);
}

QRect LearnProgressBar::innerSegment() const
{
    if (m_inner <= 0)
        return QRect();
    const QRect area = fillArea();
    // In an area 100 pixels wide, an inner value of 40 gives 39 pixels: the one given up separates
    // the segments.
    int width = area.width() * m_inner / 100;
    if (m_inner < 100)
        width -= 1;
    return QRect(area.left(), area.top(), width, area.height());
}

QRect LearnProgressBar::outerSegment() const
{
    if (m_outer <= m_inner)
        return QRect();
    const QRect area = fillArea();
    // Starts where the full inner share ends. With 40 and 70 in 100 pixels, it begins at offset 40
    // and is 30 wide.
    const int x = area.left() + area.width() * m_inner / 100;
    return QRect(x, area.top(), area.width() * (m_outer - m_inner) / 100, area.height());
}

void LearnProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QRect t = track();
    painter.setPen(QPen(m_frameColor, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(t, 3, 3);
    t.setLeft(t.left() + 1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_baseColor);
    painter.drawRoundedRect(t, 2, 2);
    const QRect inner = innerSegment();
    if (!inner.isEmpty())
        painter.fillRect(inner, InnerColor);
    const QRect outer = outerSegment();
    if (!outer.isEmpty())
        painter.fillRect(outer, m_rectColor);
}
