/*
 * Shows a value on a bar that counts in tenths of a degree, with a label placed over the end of
 * the filled part. setHardValue() sets the bar and the text; the label's position is worked out at
 * each paint from the current size and margins.
 */
#include "vokthermometer.h"

#include <cmath>

#include <QLabel>
#include <QVariant>

#include "vokwidgetutils.h"

VokThermometer::VokThermometer(QWidget* parent)
    : QProgressBar(parent)
{
    setTextVisible(false);
    setRange(Minimum, Maximum);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lbhardvalue"));
    m_label->setAlignment(Qt::AlignCenter);
}

void VokThermometer::setHardValue(double value)
{
    // The bar truncates while the label rounds: 36.57 gives 365 on the bar and 36.6 in the text.
    const int bar = int(std::trunc(value * 10));
    setValue(bar);
    setProperty("full", QVariant(bar == maximum()));
    // Style sheet rules that depend on a property are only applied anew after a repolish.
    Vok::repolish(this);
    m_label->setText(QString::number(value, 'f', 1) + tr("'C"));
    m_label->adjustSize();
    update();
}

QString VokThermometer::chunkMargin() const
{
    return QStringLiteral("%1,%2,%3,%4").arg(m1).arg(m2).arg(m3).arg(m4);
}

// Takes four numbers separated by spaces; with any other count the margins stay as they were.
void VokThermometer::setChunkMargin(const QString& margins)
{
    const QStringList parts = margins.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return;
    m1 = parts.at(0).toInt();
    m2 = parts.at(1).toInt();
    m3 = parts.at(2).toInt();
    m4 = parts.at(3).toInt();
    update();
}

void VokThermometer::paintEvent(QPaintEvent* event)
{
    QProgressBar::paintEvent(event);
    const QRect area = contentsRect();
    const int span = maximum() - minimum();
    const double share = span > 0 ? double(value() - minimum()) / span : 0.0;
    // With a width of 200, m2 and m4 of 10 and a value of 400, the share is 0.5 and the centre 10
    // + 90 = 100; a label 40 wide then starts at 80.
    const int centre = area.left() + m4 + int((area.width() - m2 - m4) * share);
    const QPoint place(centre - m_label->width() / 2, m1);
    // Moving a child causes more painting, so it is moved only when its place has changed.
    if (m_label->pos() != place)
        m_label->move(place);
}
