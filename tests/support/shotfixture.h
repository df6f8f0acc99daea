#pragma once

#include <memory>
#include <set>

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include "contrastcheck.h"
#include "voksheet.h"
#include "voktest.h"

// ---- Pictures for a person to look at, taken by the screenshot tests ----
// Header only: the screenshot tests link the widgets they grab.
namespace VokTest {

// The folder of this run's pictures: $VOK_SHOTS_DIR when set, else a new
// folder per run under the build folder ("shots/<date>-<time>-<process>"),
// so that one run never mixes with the pictures of another.
inline QString shotRunDir()
{
    static const QString dir = [] {
        if (!qEnvironmentVariableIsEmpty("VOK_SHOTS_DIR"))
            return qEnvironmentVariable("VOK_SHOTS_DIR");
        return binDir() + QStringLiteral("/../shots/")
               + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-"))
               + QString::number(QCoreApplication::applicationPid());
    }();
    return dir;
}

// The folder of one test's pictures inside the run's folder; made when
// missing, and named once on the test's output.
inline QString shotDir(const QString& name)
{
    const QString dir = QDir::cleanPath(shotRunDir() + QLatin1Char('/') + name);
    if (!QFileInfo(dir).isDir()) {
        QDir().mkpath(dir);
        qInfo("pictures in %s", qPrintable(dir));
    }
    return dir;
}

// Lets layouts, style sheets and queued paints finish before a grab.
inline void settleWidgets(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(30);
    }
}

// Lets the widgets finish what they have posted (layouts, style sheets,
// paints, zero-time timers) until two rounds in a row find nothing left to
// do, for at most limitMs: a grab after it shows the page as it stands,
// without a fixed wait.
inline void settleUntilIdle(int limitMs = 2000)
{
    QDeadlineTimer limit(limitMs);
    for (int quiet = 0; quiet < 2 && !limit.hasExpired();) {
        QCoreApplication::sendPostedEvents();
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        const bool worked = dispatcher && dispatcher->processEvents(QEventLoop::AllEvents);
        quiet = worked || (dispatcher && dispatcher->hasPendingEvents()) ? 0 : quiet + 1;
    }
}

// How many different colours a picture holds: a blank or one-colour grab
// means nothing was drawn.
inline int colourCount(const QImage& image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

// Grabs the widget and saves it as <folder>/<name>.png. Returns what went
// wrong; empty when the picture was saved, shows something drawn and every
// text in it stands out from its background (contrastcheck.h).
inline QString saveShot(QWidget* widget, const QString& folder, const QString& name)
{
    const QImage image = widget->grab().toImage();
    if (!image.save(folder + "/" + name + ".png"))
        return name + " could not be saved in " + folder;
    if (colourCount(image) <= 20)
        return name + " looks blank";
    const QString contrast = lowContrastText(widget, image);
    return contrast.isEmpty() ? QString() : name + ": text hard to read: " + contrast;
}

// The name of the first visible named child that reaches outside the area;
// empty when every one lies inside.
inline QString childOutside(QWidget* area)
{
    for (QWidget* child : area->findChildren<QWidget*>()) {
        if (!child->isVisible() || child->objectName().isEmpty())
            continue;
        const QRect r(child->mapTo(area, QPoint(0, 0)), child->size());
        if (!area->rect().contains(r))
            return child->objectName();
    }
    return QString();
}

// Whether the widget or a widget it lies in (below the area) is named in
// names.
inline bool withinNamed(QWidget* widget, QWidget* area, const QStringList& names)
{
    for (QWidget* at = widget; at && at != area; at = at->parentWidget()) {
        if (names.contains(at->objectName()))
            return true;
    }
    return false;
}

// A visible named widget that reaches outside the area, or a button too
// narrow for its text; empty when none. Widgets named in skip are content
// that scrolls inside an area of its own, with all they hold.
inline QString layoutFault(QWidget* area, const QStringList& skip = QStringList())
{
    for (QWidget* child : area->findChildren<QWidget*>()) {
        if (!child->isVisible() || child->objectName().isEmpty() || child->isWindow() || withinNamed(child, area, skip))
            continue;
        const QRect r(child->mapTo(area, QPoint(0, 0)), child->size());
        if (!area->rect().contains(r))
            return child->objectName() + " lies outside";
        auto* button = qobject_cast<QAbstractButton*>(child);
        if (button && !button->text().isEmpty()
            && button->width() < button->fontMetrics().horizontalAdvance(button->text()))
            return button->objectName() + " is too narrow for \"" + button->text() + "\"";
        // A skinned dialog button draws the desktop theme's icon into its text.
        if (button && !button->text().isEmpty() && !button->icon().isNull()
            && qobject_cast<QDialogButtonBox*>(button->parentWidget()))
            return button->objectName() + " draws an icon over \"" + button->text() + "\"";
    }
    return QString();
}

// The colour the current skin paints pages with, as a page draws it.
inline QString skinWindowColour()
{
    VokSheet page;
    page.setObjectName(QStringLiteral("VokSheet"));
    page.resize(80, 200);
    const QImage image = page.grab().toImage();
    return QColor(image.pixel(image.width() / 2, image.height() - 4)).name();
}

// A frame that stands in for a page: the skin's window colour behind what
// it holds, so a dark skin's texts are seen on the dark background.
inline std::unique_ptr<QFrame> pageHost(const QString& objectName)
{
    std::unique_ptr<QFrame> frame(new QFrame);
    frame->setObjectName(objectName);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; }").arg(objectName, skinWindowColour()));
    return frame;
}

// A page-like host for a card: the window colour behind it and a margin
// around it, shown at that size and settled.
inline std::unique_ptr<QFrame> hostCard(QWidget* card, const QSize& size)
{
    std::unique_ptr<QFrame> frame = pageHost(QStringLiteral("cardHost"));
    auto* layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(16, 16, 16, 16);
    card->setParent(frame.get());
    layout->addWidget(card);
    frame->resize(size);
    frame->show();
    settleWidgets();
    return frame;
}

// Lets the widget settle, saves its picture and checks its layout: what
// went wrong, empty when nothing did.
inline QString shotFault(QWidget* widget, const QString& folder, const QString& name,
                         const QStringList& skip = QStringList())
{
    settleWidgets(6);
    const QString saved = saveShot(widget, folder, name);
    if (!saved.isEmpty())
        return saved;
    const QString layout = layoutFault(widget, skip);
    return layout.isEmpty() ? QString() : name + ": " + layout;
}

// The window with a dialog painted over it where it stands, saved as
// <folder>/<name>.png, and the dialog's layout checked: what went wrong,
// empty when nothing did.
inline QString dialogShotFault(QWidget* window, QWidget* dialog, const QString& folder, const QString& name)
{
    // Events flow while the widgets settle: a box that closes by itself may
    // be gone afterwards, and is not painted from a dangling pointer.
    QPointer<QWidget> windowAlive(window);
    QPointer<QWidget> dialogAlive(dialog);
    settleWidgets(8);
    if (!windowAlive || !dialogAlive)
        return name + QStringLiteral(" closed before its picture");
    QImage picture = window->grab().toImage();
    QPainter painter(&picture);
    const QPoint at = dialog->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0));
    painter.drawImage(QRect(at, dialog->size()), dialog->grab().toImage());
    painter.end();
    if (colourCount(picture) < 2 || !picture.save(folder + "/" + name + ".png"))
        return name + " could not be saved";
    const QString layout = layoutFault(dialog);
    if (!layout.isEmpty())
        return name + ": " + layout;
    const QString contrast = lowContrastText(dialog, dialog->grab().toImage());
    return contrast.isEmpty() ? QString() : name + ": text hard to read: " + contrast;
}

} // namespace VokTest
