/*
 * Checks the button that picks a kbase and the statistics view that shows the learned count of
 * one. Each test has its own data fixture and starts from a fresh reminder controller. The button
 * fills its menu in onBeforeMenuShow() and reports a pick through kbaseChanged. The view asks the
 * reminder controller for counts when its kbase changes, so isIdle() tells whether a reload was
 * requested. The tests do not wait for a worker's counts; where numbers are needed they are handed
 * to the chart directly.
 */
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include "apppref.h"
#include "figurefixture.h"
#include "fixturedata.h"
#include "vokchangekbasemenu.h"
#include "vokkalvo.h"
#include "vokkbases.h"
#include "vokremindercontroller.h"
#include "vokstatview.h"
#include "vokstatwidget.h"
#include "vokworkerregistry.h"
#include "voktest.h"

using VokTest::DataFixture;
using VokTest::FixtureItem;

namespace {
const QString Book = QStringLiteral("5c00000000000000000b00e1");

// Kbases 2 (kind 2) and 3 (kind 0) beside the demo kbase 1, and a kbase
// row with iid 0 that is never offered.
void kbases(DataFixture& fixture)
{
    fixture.addKbase(2, 3, 0);
    fixture.addKbase(3, 1, 1);
    fixture.exec(fixture.coreFile(), "insert into kbases (id, _id, name, type, iid) values (99, ?, 'zero', 1, 0)",
                 {DataFixture::newId()});
    VokKbases::instance()->kbaseList();
}

// Turns a menu into plain strings, "-" for a separator and a trailing "*" for the checked entry,
// so one comparison covers order, grouping and check mark.
QStringList entries(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text() + (action->isChecked() ? "*" : ""));
    return texts;
}

QString kbaseName(int iid)
{
    return VokKbases::instance()->kbase(iid).name;
}
} // namespace

// The kbase menu button and the statistics view above the kbase chart.
class TestKbaseStatistics : public QObject
{
    Q_OBJECT

private slots:
    // The isIdle() checks only mean something if no task is left over from the test before.
    void init() { VokTest::freshReminder(); }
    void cleanup() { VokReminderController::destroyInstance(); }

    void theMenuListsEveryKbaseOnce()
    {
        DataFixture fixture;
        kbases(fixture);
        VokChangeKbaseMenu button;
        // The menu stays empty until it is about to be shown; setKbase() alone sets the title.
        QVERIFY(button.menu()->actions().isEmpty());
        button.setKbase(3);
        QCOMPARE(button.title(), kbaseName(3));
        button.onBeforeMenuShow();
        QCOMPARE(entries(button.menu()), (QStringList{kbaseName(1), "-", kbaseName(2), "-", kbaseName(3) + "*"}));
        QCOMPARE(button.menu()->objectName(), QString("kbaseMenu"));
        // A kbase added later shows only once the menu is built again.
        fixture.addKbase(4, 1, 1);
        button.onBeforeMenuShow();
        // Still three kbases and two separators: showing a menu that is already filled does not
        // read the list again, so kbase 4 is absent.
        QCOMPARE(button.menu()->actions().size(), 5);
        button.setKbaseFilter(0);
        // Changing the filter does rebuild the menu. Kbase 2 is of another kind and drops out,
        // kbase 4 appears, and the new entries carry no check mark.
        QCOMPARE(entries(button.menu()), (QStringList{kbaseName(1), "-", kbaseName(3), "-", kbaseName(4)}));
        button.setKbaseFilter(7);
        QVERIFY(button.menu()->actions().isEmpty());
    }

    void pickingAnotherKbaseIsReported()
    {
        DataFixture fixture;
        kbases(fixture);
        VokChangeKbaseMenu button;
        QSignalSpy changed(&button, &VokChangeKbaseMenu::kbaseChanged);
        button.setKbase(1);
        button.onBeforeMenuShow();
        QCOMPARE(changed.count(), 0);
        QAction* current = button.menu()->actions().at(0);
        // Index 2 is the second kbase, because a separator sits at index 1.
        QAction* other = button.menu()->actions().at(2);
        // Triggering the entry that is already current sends no signal.
        current->trigger();
        QCOMPARE(changed.count(), 0);
        other->trigger();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 2);
        QCOMPARE(button.kbaseId(), 2);
        QCOMPARE(button.title(), kbaseName(2));
        button.onBeforeMenuShow();
        // The second onBeforeMenuShow() keeps the same actions and only moves the check mark,
        // which is why the pointers taken earlier can still be used.
        QVERIFY(other->isChecked());
        QVERIFY(!current->isChecked());
        // A kbase nobody has shows no name and says nothing.
        button.setKbase(55);
        // An unknown id clears the title. The count stays at 1 because setKbase() never reports;
        // only a pick from the menu does.
        QVERIFY(button.title().isEmpty());
        QCOMPARE(changed.count(), 1);
    }

    void theCurrentBooksKbaseElseTheProgramsOwn()
    {
        DataFixture fixture;
        kbases(fixture);
        fixture.makePack(3, Book, {FixtureItem("one", "1")}, 3);
        fixture.addBook(Book, "book", 3, 3);
        VokChangeKbaseMenu button;
        AppPref::instance()->setCurrentBookId(Book);
        button.selectCurrentKbase();
        QCOMPARE(button.kbaseId(), 3);
        // No book has this id, so the button falls back to the kbase that VokKalvo names.
        AppPref::instance()->setCurrentBookId(QStringLiteral("5c0000000000000000000bad"));
        button.selectCurrentKbase();
        QCOMPARE(button.kbaseId(), VokKalvo::instance()->kbiid());
        QCOMPARE(button.title(), kbaseName(VokKalvo::instance()->kbiid()));
    }

    void theViewShowsTheLearnedCountOnceItArrives()
    {
        DataFixture fixture;
        kbases(fixture);
        VokStatView view;
        QSignalSpy clicked(&view, &VokStatView::rankClicked);
        view.refresh();
        const int kbiid = view.kbaseId();
        QCOMPARE(kbiid, VokKalvo::instance()->kbiid());
        QCOMPARE(view.learnedCountLabel()->text(), QString("learned count: (...)"));
        QVERIFY(!VokReminderController::instance()->isIdle());
        // A click before the counts: every studied item, none counted yet.
        QTest::mouseClick(view.learnedCountLabel(), Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        // The click reports a book id, the kbase, the rank and its count. The book id is empty
        // because the view is about a kbase, and the count is 0 until numbers arrive.
        QCOMPARE(clicked.at(0), (QVariantList{QString(), kbiid, -102, 0}));
        // The total under -102 matches its parts: 2 + 3 + 2 for ranks 0, 1 and 5 is 7, and the 4
        // at rank -1 are left out.
        view.chart()->onKbaseRankCounts(kbiid, VokTest::rankCounts({{-102, 7}, {0, 2}, {1, 3}, {5, 2}, {-1, 4}}));
        // The studied ranks: 0 and above.
        QCOMPARE(view.learnedCountLabel()->text(), QString("learned count: (7)"));
        QCOMPARE(view.count(-102), 7);
        // The chart's rows open the list of their rank.
        view.resize(320, 200);
        // The view is given a size and shown before the row rectangles are read, so that the click
        // lands on a row that is laid out.
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QRect row = view.chart()->rowRects().value(5);
        QTest::mouseClick(view.chart(), Qt::LeftButton, {}, row.center());
        QCOMPARE(clicked.count(), 2);
        QCOMPARE(clicked.at(1).at(2).toInt(), 5);
    }

    void pickingTheShownKbaseReloadsNothing()
    {
        DataFixture fixture;
        kbases(fixture);
        VokStatView view;
        view.setKbase(2);
        // setKbase(2) may have queued work itself. With the controller destroyed, the next
        // instance() starts without tasks, and any task found later comes from onKbaseChanged().
        VokReminderController::destroyInstance();
        view.onKbaseChanged(2);
        // Neither the kbase already shown nor the id 0 may ask for a reload.
        view.onKbaseChanged(0);
        QVERIFY(VokReminderController::instance()->isIdle());
        view.onKbaseChanged(3);
        QVERIFY(!VokReminderController::instance()->isIdle());
        QCOMPARE(view.kbaseId(), 3);
        // The chart must follow the view, or it would go on showing the counts of kbase 2.
        QCOMPARE(view.chart()->kbaseId(), 3);
    }
};

VOK_TEST_MAIN(TestKbaseStatistics)
#include "tst_kbasestatistics.moc"
