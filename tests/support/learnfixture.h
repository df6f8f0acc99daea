#pragma once

#include <QApplication>
#include <QWidget>

#include "apppref.h"
#include "fixturedata.h"
#include "vokmemsave.h"
#include "vokuserprefs.h"

// ---- Builders for the learn page tests ----
// Header only: the page tests link the widgets these builders touch.
namespace VokTest {

// The content id of item n (1-based) of a learn book.
inline QString learnRefId(int n)
{
    return QStringLiteral("5c00000000000000000a%1").arg(n, 4, 10, QLatin1Char('0'));
}

// A book of count items "word<n>" / "meaning <n>" (notes on every second
// item) in its own pack, the book row added too; returns the pack file.
inline QString makeLearnBook(DataFixture& fixture, const QString& bookId, int count, int kbiid = 1, int packId = 2)
{
    QList<FixtureItem> items;
    for (int i = 1; i <= count; ++i) {
        FixtureItem item(QStringLiteral("word%1").arg(i), QStringLiteral("meaning %1").arg(i));
        item.refId = learnRefId(i);
        item.ord = i;
        items << item;
    }
    const QString pack = fixture.makePack(packId, bookId, items, kbiid);
    for (int i = 2; i <= count; i += 2) {
        fixture.exec(pack, QStringLiteral("update krecords set notes = ? where ref_id = ?"),
                     {QStringLiteral("<div id=\"notes_mmethod\"><p>memory aid %1<br>think of %1</p></div>").arg(i),
                      learnRefId(i)});
    }
    closeFixtureFile(pack);
    fixture.addBook(bookId, QStringLiteral("Learn book"), packId, kbiid);
    return pack;
}

// The user's pauses after a known and a forgotten answer, in milliseconds
// (-1 after a forgotten one: wait for the user).
inline void setLearnPauses(int knownMs, int forgottenMs, const QString& uid = DataFixture::defaultUid())
{
    VokUserPrefs::instance()->setPause(true, knownMs, uid);
    VokUserPrefs::instance()->setPause(false, forgottenMs, uid);
}

// Settings that keep a page test quiet: nothing is read aloud and the
// offline tips count as ticked away.
inline void quietLearnSettings(const QString& uid = DataFixture::defaultUid())
{
    AppPref* pref = AppPref::instance();
    pref->setValue(QStringLiteral("%1/autoread").arg(uid), false);
    pref->setValue(QStringLiteral("%1/learn_tip_shown_0").arg(uid), true);
    pref->setValue(QStringLiteral("%1/learn_tip_shown_1").arg(uid), true);
}

// Waits, with events flowing, until the mems writer has written every page
// handed to it; false when it did not within the time.
inline bool waitForMemsWriter(int msecs = 10000)
{
    VokMemSave* writer = VokMemSave::instance();
    for (int waited = 0; waited < msecs; waited += 10) {
        if (!writer->isBusy() && writer->pendingPages() == 0)
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        writer->waitUntilNotBusy(10);
    }
    return !writer->isBusy() && writer->pendingPages() == 0;
}

// The visible top-level widgets of a class (dialogs shown without a main
// window are windows of their own).
template <typename T>
QList<T*> visibleWindows()
{
    QList<T*> found;
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (auto* typed = qobject_cast<T*>(window)) {
            if (typed->isVisible())
                found << typed;
        }
    }
    return found;
}

} // namespace VokTest
