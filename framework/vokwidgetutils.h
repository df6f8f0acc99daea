#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QVariant>

class QAction;
class QFrame;
class QLabel;
class QToolBar;
class QUrl;
class QWidget;

// Free functions of the framework that need widgets; the widget-free ones live
// in vokutils.h.
namespace Vok {

// The program's top-level window as the application object knows it; null
// before the program registered one or when the application is not ours.
QWidget* applicationMainWindow();

// Brings a top-level window to the front without leaving it always on top.
void bringToTop(QWidget* widget);
// Moves a top-level window so that its frame lies inside the work area of the
// default screen; a window already inside is moved to pos only on moveAnyway.
void moveIntoScreen(QWidget* widget, const QPoint& pos, bool moveAnyway);
void keepOnScreen(QWidget* widget);
// The largest size a top-level window may take with its frame inside the
// work area of the default screen (no bound when there is no screen).
QSize roomOnScreen(const QWidget* widget);
// Shrinks a top-level window whose frame is larger than the work area of the
// default screen to fit it (its minimum size gives way too: a large scale
// factor on a small screen leaves less room than the pages ask for), then
// keeps it on screen.
void fitIntoScreen(QWidget* widget);
QAction* addToolBarAction(QToolBar* toolBar, const QString& text, const QString& objectName,
                          const QString& toolTip = QString(), const QVariant& data = QVariant(),
                          bool checkable = false, bool checked = false);
// Buttons and tabs below the widget stop taking the keyboard focus.
void disableButtonFocus(QWidget* widget);
// Applies the style sheet to the widget again, so that rules selecting on a
// dynamic property or an object name that just changed take effect at once.
void repolish(QWidget* widget);
// A plain frame, or a label, with the object name the skin's rules select
// it by.
QFrame* namedFrame(QWidget* parent, const char* name);
QLabel* namedLabel(QWidget* parent, const char* name, const QString& text = QString());
// Hands url to the desktop (its browser, mail or picture program). When the
// desktop has no program for it, a box says so and shows the address, which
// the user can copy: a link must never do nothing. False then.
bool openOutside(const QUrl& url);

} // namespace Vok

// Centres a window over its parent's frame, or over the work area of the
// default screen when it has no parent.
void centerWidget(QWidget* widget);
