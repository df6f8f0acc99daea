#include "tovlabel.h"

#include <QMouseEvent>
#include <QPointer>

Tovlabel::Tovlabel(QWidget* parent)
    : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void Tovlabel::mousePressEvent(QMouseEvent* event)
{
    // A receiver may close the window the label sits in.
    QPointer<Tovlabel> alive(this);
    emit labelClicked(text());
    // The plain widget handler: a link-like label selects no text.
    if (alive)
        QWidget::mousePressEvent(event);
}
