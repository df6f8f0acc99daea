#include "tovlabel.h"

#include <QMouseEvent>

Tovlabel::Tovlabel(QWidget* parent)
    : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void Tovlabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // A press that slides off the label is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
        emit labelClicked(text());
}
