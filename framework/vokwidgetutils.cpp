#include "vokwidgetutils.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include "tovmessagebox.h"
#include "vokapplication.h"

namespace {

bool isTopLevel(const QWidget* widget)
{
    return widget && widget->isWindow();
}

// A window the desktop has not framed yet reports a frame one pixel short on
// each side; its own geometry is its frame then.
QRect frameRect(const QWidget* widget)
{
    if (!widget->testAttribute(Qt::WA_WState_Created))
        return widget->geometry();
    return widget->frameGeometry();
}

QRect workArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

namespace Vok {

QWidget* applicationMainWindow()
{
    const VokApplication* app = VokApplication::instance();
    return app ? app->mainWindow() : nullptr;
}

void bringToTop(QWidget* widget)
{
    if (!isTopLevel(widget))
        return;
    // X11 has no "topmost for a moment": raising and activating the window is
    // what puts it in front, and it never stays above other windows.
    widget->raise();
    widget->activateWindow();
    if (QWindow* window = widget->windowHandle())
        window->requestActivate();
    QCoreApplication::processEvents();
}

void moveIntoScreen(QWidget* widget, const QPoint& pos, bool moveAnyway)
{
    if (!isTopLevel(widget))
        return;
    const QRect area = workArea();
    if (!area.isValid())
        return;
    const QSize frame = frameRect(widget).size();
    QPoint target;
    bool adjusted = false;

    if (frame.width() >= area.width()) {
        target.setX(area.left());
        adjusted = true;
    } else {
        target.setX(pos.x());
        const int right = target.x() + frame.width();
        if (right > area.x() + area.width()) {
            target.rx() -= right - (area.x() + area.width());
            adjusted = true;
        } else if (target.x() < area.left()) {
            target.setX(area.left());
            adjusted = true;
        }
    }

    if (frame.height() >= area.height()) {
        target.setY(area.top());
        widget->move(target);
        return;
    }
    target.setY(pos.y());
    const int bottom = target.y() + frame.height();
    if (bottom > area.y() + area.height()) {
        target.ry() -= bottom - (area.y() + area.height());
        widget->move(target);
        return;
    }
    if (target.y() < area.top()) {
        target.setY(area.top());
        widget->move(target);
        return;
    }
    if (adjusted)
        widget->move(target);
    else if (moveAnyway)
        widget->move(pos);
}

void keepOnScreen(QWidget* widget)
{
    if (!isTopLevel(widget))
        return;
    moveIntoScreen(widget, frameRect(widget).topLeft(), false);
}

QSize roomOnScreen(const QWidget* widget)
{
    const QRect area = workArea();
    if (!widget || !area.isValid())
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize decoration = frameRect(widget).size() - widget->size();
    return (area.size() - decoration).expandedTo(QSize(1, 1));
}

void fitIntoScreen(QWidget* widget)
{
    if (!isTopLevel(widget) || !workArea().isValid())
        return;
    const QSize room = roomOnScreen(widget);
    // The layout's minimum applies only once the window first shows: an
    // explicit one smaller than the room keeps it from growing back then.
    const QSize minimum = widget->minimumSize().expandedTo(widget->minimumSizeHint());
    if (minimum.width() > room.width() || minimum.height() > room.height())
        widget->setMinimumSize(minimum.boundedTo(room));
    // The size it will show at: no smaller than its minimum, no larger than
    // the room.
    const QSize size = widget->size().expandedTo(minimum.boundedTo(room)).boundedTo(room);
    if (size != widget->size())
        widget->resize(size);
    keepOnScreen(widget);
}

QAction* addToolBarAction(QToolBar* toolBar, const QString& text, const QString& objectName,
                          const QString& toolTip, const QVariant& data, bool checkable, bool checked)
{
    if (!toolBar)
        return nullptr;
    QAction* action = toolBar->addAction(text);
    if (data.isValid())
        action->setData(data);
    // The tool tip belongs to the action: a tool button takes its tip from
    // its action again whenever the action changes (a new text, say), so one
    // set on the button alone would give way to the text.
    if (!toolTip.isEmpty())
        action->setToolTip(toolTip);
    if (QWidget* widget = toolBar->widgetForAction(action)) {
        widget->setObjectName(objectName);
        if (auto* button = qobject_cast<QToolButton*>(widget)) {
            button->setCheckable(checkable);
            if (checked)
                button->setChecked(true);
        }
    }
    return action;
}

void repolish(QWidget* widget)
{
    // A widget not polished yet reads its properties at its first polish:
    // polishing it now would only do that work twice.
    if (!widget || !widget->testAttribute(Qt::WA_WState_Polished))
        return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

QFrame* namedFrame(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    return frame;
}

QLabel* namedLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

void disableButtonFocus(QWidget* widget)
{
    if (!widget)
        return;
    const QList<QWidget*> children = widget->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (qobject_cast<QPushButton*>(child) || qobject_cast<QToolButton*>(child)
            || qobject_cast<QCheckBox*>(child) || qobject_cast<QRadioButton*>(child)
            || qobject_cast<QTabWidget*>(child))
            child->setFocusPolicy(Qt::NoFocus);
    }
}

bool openOutside(const QUrl& url)
{
    if (QDesktopServices::openUrl(url))
        return true;
    const QString address = url.isLocalFile() ? url.toLocalFile() : url.toDisplayString();
    TovMessageBox* box = TovMessageBox::information(
        QCoreApplication::translate("Vok", "No program was found to open this address. You can open it yourself:")
            + QLatin1Char('\n') + address,
        QString(), true);
    if (box && box->textLabel())
        box->textLabel()->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return false;
}

} // namespace Vok

void centerWidget(QWidget* widget)
{
    if (!widget)
        return;
    QRect reference;
    if (const QWidget* parent = widget->parentWidget())
        reference = frameRect(parent);
    else
        reference = workArea();
    const QRect frame = frameRect(widget);
    QPoint topLeft(reference.left() + (reference.width() - frame.width()) / 2,
                   reference.top() + (reference.height() - frame.height()) / 2);
    // A window larger than the work area (a small screen, a large scale)
    // keeps its title bar on it, where the user can take hold of it.
    if (!widget->parentWidget())
        topLeft = QPoint(qMax(topLeft.x(), reference.left()), qMax(topLeft.y(), reference.top()));
    widget->move(topLeft);
}
