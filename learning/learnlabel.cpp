/*
 * Lets a QLabel answer the layout with an estimated height for its wrapped text instead of the
 * hints QLabel works out.
 */
#include "learnlabel.h"

#include <QFontMetrics>

LearnLabel::LearnLabel(QWidget* parent)
    : QLabel(parent)
{
}

void LearnLabel::setWrapEstimate(bool on)
{
    if (m_wrapEstimate == on)
        return;
    m_wrapEstimate = on;
    // The hints change with the switch, so the layout has to ask for them again.
    updateGeometry();
}

QSize LearnLabel::estimate() const
{
    const qint64 lineHeight = fontMetrics().height();
    const qint64 length = text().size();
    // Callers make sure that the width is above zero. For example, 200 characters with a line
    // height of 20 in a width of 400 give 200 * 20 * 20 / 400 / 2 = 100, which is five lines.
    return QSize(width(), int(length * lineHeight * lineHeight / width() / 2));
}

QSize LearnLabel::sizeHint() const
{
    // A label not laid out yet has no width to wrap at.
    if (!m_wrapEstimate || width() <= 0)
        return QLabel::sizeHint();
    return estimate();
}

QSize LearnLabel::minimumSizeHint() const
{
    if (!m_wrapEstimate || width() <= 0)
        return QLabel::minimumSizeHint();
    return estimate();
}
