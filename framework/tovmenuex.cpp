/*
 * Lets QMenu paint its items first, then paints over the marked ones with their family name in
 * that family.
 */
#include "tovmenuex.h"

#include <QAction>
#include <QPainter>

TovMenuEx::TovMenuEx(const QString& title, QWidget* parent)
    : QMenu(title, parent)
{
}

void TovMenuEx::paintEvent(QPaintEvent* event)
{
    QMenu::paintEvent(event);
    QPainter painter(this);
    const QList<QAction*> all = actions();
    for (QAction* action : all) {
        if (action->text() != fontMenuMarker())
            continue;
        // The left 20 pixels and a 2 pixel rim on the other sides keep what QMenu drew there.
        const QRect rect = actionGeometry(action).adjusted(20, 2, -2, -2);
        painter.fillRect(rect, painter.background());
        const QString family = action->data().toString();
        QFont font = painter.font();
        font.setFamily(family);
        painter.setFont(font);
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, family);
    }
}
