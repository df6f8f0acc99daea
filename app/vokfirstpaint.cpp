/*
 * Filters the watched widget's events and, at the first paint, removes itself before emitting
 * painted(), so the signal comes once, before the widget draws.
 */
#include "vokfirstpaint.h"

#include <QEvent>
#include <QWidget>

VokFirstPaint::VokFirstPaint(QWidget* watched)
    : QObject(watched)
    , m_watched(watched)
{
    watched->installEventFilter(this);
}

bool VokFirstPaint::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watched && event->type() == QEvent::Paint) {
        m_watched->removeEventFilter(this);
        emit painted();
    }
    return QObject::eventFilter(watched, event);
}
