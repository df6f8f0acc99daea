#pragma once

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "tovmessagebox.h"

namespace VokTest {

// What the answered box showed.
struct AnsweredBox
{
    QString title;
    QString text;
    bool answered = false;
};

// Answers the next message box that shows with a standard button, or closes
// it with QDialogButtonBox::Close; looks again every 20 ms until the box
// shows, for up to five seconds. Works for boxes shown with execResult()
// (their loop keeps the timers going) and for boxes that are only shown.
inline void answerNextMessageBox(int button, AnsweredBox* seen, int triesLeft = 250)
{
    QTimer::singleShot(20, [=] {
        const QList<QWidget*> widgets = QApplication::allWidgets();
        for (QWidget* widget : widgets) {
            auto* box = qobject_cast<TovMessageBox*>(widget);
            if (!box || !box->isVisible())
                continue;
            seen->title = box->windowTitle();
            seen->text = box->textLabel()->text();
            seen->answered = true;
            if (button == QDialogButtonBox::Close)
                box->close();
            else
                box->buttonBox()->button(QDialogButtonBox::StandardButton(button))->click();
            return;
        }
        if (triesLeft > 0)
            answerNextMessageBox(button, seen, triesLeft - 1);
    });
}

// The texts of the message boxes on screen now.
inline QStringList visibleMessageBoxTexts()
{
    QStringList texts;
    const QList<QWidget*> widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        auto* box = qobject_cast<TovMessageBox*>(widget);
        if (box && box->isVisible())
            texts << box->textLabel()->text();
    }
    return texts;
}

// Whether box is what the user sees where it and other, two children of one
// frame, lie over each other (false when they do not overlap).
inline bool isSeenOver(QWidget* box, QWidget* other)
{
    const QRect both = box->geometry().intersected(other->geometry());
    QWidget* seen = both.isEmpty() ? nullptr : box->parentWidget()->childAt(both.center());
    return seen && (seen == box || box->isAncestorOf(seen));
}

// Whether the keys of box's window go to box.
inline bool holdsFocus(QWidget* box)
{
    QWidget* focus = box->window()->focusWidget();
    return focus && (focus == box || box->isAncestorOf(focus));
}

} // namespace VokTest
