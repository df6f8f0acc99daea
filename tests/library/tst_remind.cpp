/*
 * Follows the day's tasks from stored items to what the user sees and starts. The counts travel as
 * a map from kbase id to new items, seconds left and due items, with the notebook's counts beside
 * it; the notebook appears as kbase 0. The plan functions turn these into rows, texts, a state and
 * the choice of a book, and the panel and the dialog are fed directly or, for the panel, by the
 * reminder's signal. Tests that write to the databases do so before the objects that read them are
 * asked.
 */
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "fakeclock.h"
#include "figurefixture.h"
#include "fixturedata.h"
#include "tovlabel.h"
#include "vokbooks.h"
#include "vokkbases.h"
#include "vokkrecords.h"
#include "vokreminddialog.h"
#include "vokremindercontroller.h"
#include "vokremindplan.h"
#include "vokschedules.h"
#include "voktest.h"
#include "vokuserremind.h"

using VokTest::DataFixture;

// QtTest can hold a Row in a data column only if its type is declared to the meta type system, and
// the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(VokRemindPlan::Row)

namespace {
using Rows = QVector<VokRemindPlan::Row>;

// The arguments keep the order of the numbers in a Row after its id: task(3, 60, 1) is three new
// items, 60 seconds of learning left and one item due.
VokMem::Task task(int newLeft, int secondsLeft, int due)
{
    VokMem::Task t;
    t.newLeft = newLeft;
    t.secondsLeft = secondsLeft;
    t.due = due;
    return t;
}

const int Kbase = 7;
const QString Dict = QStringLiteral("5c000000000000000000d1c7");
const QString Planned = QStringLiteral("5c000000000000000000a001");
const QString First = QStringLiteral("5c000000000000000000a002");
const QString Second = QStringLiteral("5c000000000000000000a003");

// Kbase 7 with a dictionary book (four new items) and two books: First
// without new items of the kbase, Second with three.
void kbaseBooks(DataFixture& fixture)
{
    fixture.addKbase(Kbase, 1, 0, 0, Dict);
    fixture.makePack(11, Dict, VokTest::numberedItems(4), Kbase);
    fixture.addBook(Dict, "Dictionary", 11, Kbase);
    // The book is listed under kbase 7 but its items are made for kbase 8, which is why it offers
    // nothing new to kbase 7.
    fixture.makePack(12, First, VokTest::numberedItems(2), Kbase + 1);
    fixture.addBook(First, "First", 12, Kbase);
    fixture.makePack(13, Second, VokTest::numberedItems(3), Kbase);
    fixture.addBook(Second, "Second", 13, Kbase);
    // With 25 items Planned holds more than the largest quota tested, 20, so the cap shows in the
    // result.
    fixture.makePack(14, Planned, VokTest::numberedItems(25), Kbase);
    fixture.addBook(Planned, "Planned", 14, Kbase);
    // Dropping both instances makes the next use build new ones over the rows just written.
    VokBooks::destroyInstance();
    VokKrecords::destroyInstance();
}

void plan(DataFixture& fixture, const QString& bookId)
{
    // The schedule's own count is 5, yet studyRule expects 20 and 10 for this book, so the number
    // studied comes from the quota and not from here. A failed QVERIFY leaves this helper alone;
    // the calling test goes on.
    QVERIFY(fixture.exec(fixture.userFile(), "insert into schedules (id, uid, kbiid, bkid, count, time) values (1, ?, ?, ?, 5, 0)",
                         {DataFixture::defaultUid(), Kbase, bookId}));
}

// Object names are not unique in the dialog: Study and Schedule share one, Review and Close
// another. The tests pick a button by its place in this list, so the order in which the dialog
// creates them matters.
QList<QPushButton*> buttonsNamed(QWidget* dialog, const QString& name)
{
    QList<QPushButton*> found;
    for (QPushButton* button : dialog->findChildren<QPushButton*>(name))
        found << button;
    return found;
}

QStringList buttonTexts(QWidget* parent)
{
    QStringList texts;
    for (QPushButton* button : parent->findChildren<QPushButton*>())
        texts << button->text();
    return texts;
}
} // namespace

// The day's tasks on the home page: the task panel's state and text, the
// remind dialog's rows and the rule that picks what a Study starts.
class TestRemind : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before each test function and each data row, so none of them builds on the
    // reminder the one before used.
    void init() { VokTest::freshReminder(); }

    void rowOrder()
    {
        VokTaskMap tasks;
        tasks.insert(9, task(1, 0, 0));
        tasks.insert(2, task(0, 0, 4));
        tasks.insert(5, task(3, 60, 1));
        // The tasks go in as 9, 2, 5 and come out with the notebook first, then the application's
        // kbase 5, then the others by rising id.
        QCOMPARE(VokRemindPlan::rows(tasks, 3, 0, 5),
                 (Rows{{0, 3, 0, 0}, {5, 3, 60, 1}, {2, 0, 0, 4}, {9, 1, 0, 0}}));
        // No notebook row without notebook counts; the application's kbase
        // absent from the map adds nothing.
        QCOMPARE(VokRemindPlan::rows(tasks, 0, 0, 4), (Rows{{2, 0, 0, 4}, {5, 3, 60, 1}, {9, 1, 0, 0}}));
        // Due items alone are enough for a notebook row, even with an empty map.
        QCOMPARE(VokRemindPlan::rows({}, 0, 2, 4), (Rows{{0, 0, 0, 2}}));
    }

    void infoText_data()
    {
        QTest::addColumn<VokRemindPlan::Row>("row");
        QTest::addColumn<QString>("text");
        QTest::newRow("new only") << VokRemindPlan::Row{1, 5, 0, 0} << "need to study 5";
        QTest::newRow("due only") << VokRemindPlan::Row{1, 0, 0, 7} << "need to review 7";
        QTest::newRow("new and due") << VokRemindPlan::Row{1, 5, 0, 7} << "need to study 5, need to review 7";
        // Ninety seconds are split into 1 minute and 30 seconds. The line break separates the time
        // from counts before it; the next case, with no counts, starts without one and leaves out
        // the zero minutes.
        QTest::newRow("time on its own line")
            << VokRemindPlan::Row{1, 5, 90, 0} << "need to study 5\nneed to study today 1 minute(s) 30 second(s)";
        QTest::newRow("time only") << VokRemindPlan::Row{1, 0, 5, 0} << "need to study today 5 second(s)";
        // Counts below zero are treated like zero, so the text is empty and not a request to study
        // -2 items.
        QTest::newRow("negative counts say nothing") << VokRemindPlan::Row{1, -2, 0, -1} << "";
    }
    void infoText()
    {
        QFETCH(VokRemindPlan::Row, row);
        QFETCH(QString, text);
        QCOMPARE(VokRemindPlan::infoText(row), text);
    }

    // The expected states are 1 when something is due, 2 when there are just new items or learning
    // time, -1 when a user who has studied has nothing left, and 0 when nothing was ever studied.
    void panelState_data()
    {
        QTest::addColumn<VokTaskMap>("tasks");
        QTest::addColumn<int>("notebookNew");
        QTest::addColumn<bool>("hasMems");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("newSum");
        QTest::addColumn<int>("dueSum");
        QTest::newRow("notebook items only") << VokTaskMap{} << 3 << false << 2 << 3 << 0;
        // Due items win over new ones: the sums are 0 + 2 new and 4 + 1 due, and the state is 1
        // although new items are left.
        QTest::newRow("due items") << VokTaskMap{{1, task(0, 0, 4)}, {2, task(2, 0, 1)}} << 0 << true << 1 << 2 << 5;
        // Learning time sets the state but adds to neither sum.
        QTest::newRow("learning time left") << VokTaskMap{{1, task(0, 600, 0)}} << 0 << true << 2 << 0 << 0;
        QTest::newRow("all done") << VokTaskMap{} << 0 << true << -1 << 0 << 0;
        // Differs from the case before in hasMems alone, which decides between -1 and 0.
        QTest::newRow("never studied") << VokTaskMap{} << 0 << false << 0 << 0 << 0;
        QTest::newRow("negative counts are not tasks") << VokTaskMap{{1, task(-3, -1, -2)}} << 0 << true << -1 << 0
                                                       << 0;
    }
    void panelState()
    {
        QFETCH(VokTaskMap, tasks);
        QFETCH(int, notebookNew);
        QFETCH(bool, hasMems);
        QFETCH(int, state);
        QFETCH(int, newSum);
        QFETCH(int, dueSum);
        const VokRemindPlan::Sums sums = VokRemindPlan::sums(tasks, notebookNew, hasMems);
        QCOMPARE(sums.state, state);
        QCOMPARE(sums.newSum, newSum);
        QCOMPARE(sums.dueSum, dueSum);
    }

    void panelShowsTheTasks()
    {
        DataFixture fixture;
        VokUserRemind panel;
        QSignalSpy review(&panel, &VokUserRemind::reviewKbase);
        QSignalSpy refreshed(&panel, &VokUserRemind::taskInfoRefreshed);

        // The two numbers after the map are the notebook's new and due counts. Three new items and
        // an empty map give state 2, with nothing to review.
        panel.onTaskInfoChanged(QVariant::fromValue(VokTaskMap{}), 3, 0);
        QCOMPARE(panel.state(), 2);
        // The markup identifies the numbers: the new count has the first colour and a slash after
        // it, the due count the second colour and the closing bracket.
        QVERIFY(panel.tasksText().contains("#55AFAF;\">3</span>/"));
        QVERIFY(panel.tasksText().contains("#B45050;\">0</span>)"));
        QVERIFY(panel.tasksText().startsWith("<a "));
        QVERIFY(!panel.reviewButton()->isEnabled());
        QCOMPARE(refreshed.last().at(0).toInt(), 3);

        // Kbase 8 is in the map with nothing due, to show that dueKbaseIds lists kbases by their
        // due items and not by their presence.
        VokTaskMap due{{4, task(0, 0, 6)}, {8, task(0, 0, 0)}};
        panel.onTaskInfoChanged(QVariant::fromValue(due), 0, 0);
        QCOMPARE(panel.state(), 1);
        QVERIFY(panel.reviewButton()->isEnabled());
        // Id 0 asks for the sum over the kbases, here 6 + 0. An id that is not in the map, such as
        // 99, gives 0.
        QCOMPARE(panel.dueCount(0), 6);
        QCOMPARE(panel.dueCount(4), 6);
        QCOMPARE(panel.dueCount(99), 0);
        QCOMPARE(panel.dueKbaseIds(), std::vector<int>{4});
        panel.reviewButton()->click();
        QCOMPARE(review.count(), 1);
        // The panel's button reports kbase 0, the id that stands for the sum in dueCount, even
        // though kbase 4 is the one with due items.
        QCOMPARE(review.at(0).at(0).toInt(), 0);

        // The user has studied and nothing is left.
        fixture.addMem(DataFixture::defaultUid(), DataFixture::newId(), 3);
        // The same empty map would give state 0 for a user without stored items; the row added
        // just above has to be there before this call to make it -1.
        panel.onTaskInfoChanged(QVariant::fromValue(VokTaskMap{}), 0, 0);
        QCOMPARE(panel.state(), -1);
        QCOMPARE(panel.tasksText(), QString("mission complete!"));
        QVERIFY(!panel.reviewButton()->isEnabled());
    }

    // The task line's due count follows the items as they fall due: the
    // reminder counts again at the next review time after its count, and
    // when the program comes back to the front, not only every five
    // minutes.
    void theTaskLineCountsItemsAsTheyFallDue()
    {
        constexpr uint Now = 1700000000;
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        // Against the clock's fixed time r1 is a minute overdue, r2 falls due in 90 seconds and r3
        // in two hours, so the count should go 1, 2, 3.
        for (const auto& [ref, nrt] : {qMakePair(QString("r1"), Now - 60), qMakePair(QString("r2"), Now + 90),
                                       qMakePair(QString("r3"), Now + 7200)}) {
            VokTest::FixtureMem mem;
            mem.uid = DataFixture::defaultUid();
            mem.krid = ref;
            mem.level = 3;
            mem.nrt = nrt;
            fixture.addMemRow(mem);
        }
        VokUserRemind panel;
        VokReminderController* reminder = VokReminderController::instance();
        // Connected before start, so that the panel gets the first count as well.
        connect(reminder, &VokReminderController::taskInfoChanged, &panel, &VokUserRemind::onTaskInfoChanged);
        reminder->start();
        auto* dueTimer = reminder->findChild<QTimer*>(QStringLiteral("dueTimer"));
        QVERIFY(dueTimer);
        reminder->addTask(VokReminderController::TaskInfoBit);
        QTRY_COMPARE(panel.dueCount(0), 1);
        // Counted again when r2 falls due.
        QTRY_VERIFY(dueTimer->isActive());
        // The timer aims at r2, the nearest time ahead, plus a margin that puts the count after
        // that moment and not right on it.
        QCOMPARE(dueTimer->interval(), 90 * 1000 + VokReminderController::DueMarginMs);
        clock.advanceSecs(90);
        // Moving the fake clock does not move a QTimer, so the timer is fired by hand. start(0)
        // also sets its interval to 0, so the interval checked below can only come from the
        // reminder arming it again.
        dueTimer->start(0);
        // r1 has not been reviewed and still counts beside r2.
        QTRY_COMPARE(panel.dueCount(0), 2);
        // r3 is two hours off: the five-minute count arms the timer again.
        QTRY_COMPARE(dueTimer->interval(), VokReminderController::TaskInfoIntervalMs);
        // Back from another program after those hours.
        clock.advanceSecs(7200);
        // The signal is emitted by hand in place of a real change of window. By the clock r3 is
        // already due here, 90 + 7200 seconds after the start, so a count made now would show 3.
        emit qApp->applicationStateChanged(Qt::ApplicationInactive);
        // Going to the back counts nothing: no pass comes within 50 ms.
        QTest::qWait(50);
        QCOMPARE(panel.dueCount(0), 2);
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_COMPARE(panel.dueCount(0), 3);
        // Nothing lies ahead: no timer.
        QTRY_VERIFY(!dueTimer->isActive());
    }

    // Items that fall due one a second are counted together: the count
    // after one comes no sooner than the spacing, with every item that fell
    // due meanwhile, not one pass for each.
    void itemsFallingDueEverySecondAreCountedTogether()
    {
        constexpr uint Now = 1700000000;
        DataFixture fixture;
        FakeClock clock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
        for (int n = 1; n <= 5; ++n) {
            VokTest::FixtureMem mem;
            mem.uid = DataFixture::defaultUid();
            mem.krid = QStringLiteral("r%1").arg(n);
            // The items fall due 1 to 5 seconds after the first count, so that count finds none.
            mem.nrt = Now + n;
            fixture.addMemRow(mem);
        }
        VokUserRemind panel;
        VokReminderController* reminder = VokReminderController::instance();
        connect(reminder, &VokReminderController::taskInfoChanged, &panel, &VokUserRemind::onTaskInfoChanged);
        QSignalSpy counts(reminder, &VokReminderController::taskInfoChanged);
        reminder->start();
        auto* dueTimer = reminder->findChild<QTimer*>(QStringLiteral("dueTimer"));
        QVERIFY(dueTimer);
        reminder->addTask(VokReminderController::TaskInfoBit);
        QTRY_COMPARE(counts.count(), 1);
        QCOMPARE(panel.dueCount(0), 0);
        QTRY_VERIFY(dueTimer->isActive());
        // The first item is due in one second, but the spacing is longer and wins.
        QCOMPARE(dueTimer->interval(), VokReminderController::DueSpacingMs);
        // The step has to reach past the fifth item: with a spacing under 5000 ms some items would
        // still lie ahead and the 5 below would not come.
        clock.advanceSecs(VokReminderController::DueSpacingMs / 1000);
        dueTimer->start(0);
        QTRY_COMPARE(panel.dueCount(0), 5);
        // One signal for the first count and one for the five items together.
        QCOMPARE(counts.count(), 2);
    }

    void remindColors()
    {
        DataFixture fixture;
        VokUserRemind panel;
        panel.onTaskInfoChanged(QVariant::fromValue(VokTaskMap{}), 3, 0);
        const QString before = panel.tasksText();
        // A list is taken only with exactly three colours. Two, four or an empty text leave the
        // colours and the shown line as they were.
        panel.setRemindColors("red,blue");
        panel.setRemindColors("red,blue,green,white");
        panel.setRemindColors("");
        QCOMPARE(panel.remindColors(), QString("black,#55AFAF,#B45050"));
        QCOMPARE(panel.tasksText(), before);
        panel.setRemindColors("red,blue,green");
        QCOMPARE(panel.remindColors(), QString("red,blue,green"));
        // The new colours show at once, without another task signal; the second of the three
        // belongs to the new count.
        QVERIFY(panel.tasksText().contains("color:blue;\">3"));
    }

    void simplifiedEditionShowsNoLink()
    {
        // The edition is set up while the fixture is built, before the panel exists to read it.
        DataFixture fixture(DataFixture::defaultUid(), true, QString(), VokTest::simplifiedEdition);
        VokUserRemind panel;
        panel.onTaskInfoChanged(QVariant::fromValue(VokTaskMap{{1, task(2, 0, 0)}}), 0, 0);
        QVERIFY(panel.tasksText().startsWith("<span "));
        QVERIFY(!panel.tasksText().contains("<a "));
        // Clicking the labels opens nothing.
        QTest::mouseClick(panel.pictureLabel(), Qt::LeftButton);
        // The one top-level widget is the panel itself, which counts though it is not shown. A
        // window opened by the click would make it two.
        QVERIFY(QApplication::topLevelWidgets().size() == 1);
    }

    void studyRule_data()
    {
        QTest::addColumn<QString>("plannedBook");
        QTest::addColumn<int>("quota");
        QTest::addColumn<QString>("bookId");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("estimateBooks");
        // The book has 25 new items and the quota cuts them to 20.
        QTest::newRow("the plan's book, capped by the quota") << Planned << 20 << Planned << 20 << 0 << false;
        QTest::newRow("without a quota, ten") << Planned << 0 << Planned << 10 << 0 << false;
        // Dict is the planned book here, and the choice passes over its four new items to a book
        // of the kbase; the quota then gives 5 of the 25.
        QTest::newRow("the dictionary is skipped for the kbase's books") << Dict << 5 << Planned << 5 << 0 << false;
        // First has nothing new for the kbase, so Second is chosen, and its three items stay below
        // the default of ten.
        QTest::newRow("no plan: the first book with new items") << QString() << 0 << Second << 3 << 0 << false;
        // The estimate books name First, which has nothing new, so the choice falls back to the
        // same result as without them.
        QTest::newRow("estimate books without new items: the kbase's own books")
            << QString() << 0 << Second << 3 << 0 << true;
    }
    void studyRule()
    {
        QFETCH(QString, plannedBook);
        QFETCH(int, quota);
        QFETCH(QString, bookId);
        QFETCH(int, count);
        QFETCH(int, mode);
        QFETCH(bool, estimateBooks);
        DataFixture fixture;
        kbaseBooks(fixture);
        if (estimateBooks) {
            QVERIFY(fixture.exec(fixture.coreFile(),
                                 "insert into estvocabbooks (id, kbiid, book1_id, book2_id, book3_id, book4_id) "
                                 "values (1, ?, ?, '', '', '')",
                                 {Kbase, First}));
        }
        // Without a plan the Planned book is taken out, since its 25 new items would make it a
        // candidate beside Second.
        if (!plannedBook.isEmpty())
            plan(fixture, plannedBook);
        else
            fixture.exec(fixture.booksFile(), "delete from books where _id = ?", {Planned});
        // kbaseBooks dropped the books before the changes above were made, so they are dropped
        // once more to be read with them.
        VokBooks::destroyInstance();
        const VokRemindPlan::StudyChoice choice = VokRemindPlan::studyChoice(Kbase, quota);
        QCOMPARE(choice.bookId, bookId);
        QCOMPARE(choice.count, count);
        QCOMPARE(choice.mode, mode);
    }

    void studyWithoutBooks()
    {
        DataFixture fixture;
        const QString notebook = fixture.addNotebookUser();
        // The notebook row learns the notebook's new items.
        VokRemindPlan::StudyChoice choice = VokRemindPlan::studyChoice(0, 4);
        // Kbase 0 leads to the notebook's book, and the quota of 4 is the count.
        QCOMPARE(choice.bookId, notebook);
        QCOMPARE(choice.count, 4);
        QCOMPARE(choice.mode, 0);
        // A kbase without any book: no book, ten items, and the main window
        // says so.
        choice = VokRemindPlan::studyChoice(42, 6);
        QCOMPARE(choice.bookId, QString());
        // Without a book the quota of 6 plays no part and the count is the default of ten.
        QCOMPARE(choice.count, 10);
    }

    void dialogRowsAndButtons()
    {
        DataFixture fixture;
        const QString notebook = fixture.addNotebookUser();
        VokRemindDialog dialog;
        QSignalSpy learn(&dialog, &VokRemindDialog::learnBookByNum);
        QSignalSpy review(&dialog, &VokRemindDialog::reviewKbase);
        VokTaskMap tasks{{3, task(0, 600, 0)}, {5, task(0, 0, 2)}};
        // The notebook gets one new and four due items, which makes three rows: the notebook,
        // kbase 3 and kbase 5.
        dialog.setTasks(tasks, 1, 4);
        QStringList names;
        for (QLabel* label : dialog.findChildren<QLabel*>("kbaseName"))
            names << label->text();
        QCOMPARE(names.first(), QString("Notebook"));
        QCOMPARE(names.size(), 3);
        // Study for the notebook and kbase 3 (time only), Schedule; Review for
        // the notebook and kbase 5, Close.
        QCOMPARE(buttonsNamed(&dialog, "learnButton").size(), 3);
        QCOMPARE(buttonsNamed(&dialog, "btntaskreview").size(), 3);

        // The notebook's Review learns its due items.
        buttonsNamed(&dialog, "btntaskreview").first()->click();
        QCOMPARE(learn.count(), 1);
        // The notebook's review goes out through learnBookByNum, with the four due items as the
        // count, the notebook's book and kbase 0.
        QCOMPARE(learn.at(0), (QVariantList{1, 4, notebook, 0}));
        buttonsNamed(&dialog, "btntaskreview").at(1)->click();
        // Kbase 5 is the first entry of the spy, so the click on the notebook's button sent no
        // reviewKbase.
        QCOMPARE(review.at(0).at(0).toInt(), 5);
        // A row with learning time but no new items: at most ten.
        buttonsNamed(&dialog, "learnButton").at(1)->click();
        // The button at index 1 belongs to kbase 3, because the notebook's row comes first. Its
        // 600 seconds do not enter the count.
        QCOMPARE(learn.last().at(1).toInt(), 10);
        QCOMPARE(learn.last().at(3).toInt(), 3);
    }

    void messageOnly()
    {
        DataFixture fixture;
        VokRemindDialog dialog;
        dialog.setMessage("mission complete!");
        QVERIFY(dialog.findChildren<QLabel*>("kbaseName").isEmpty());
        // A message takes the place of the rows, but the two buttons below them stay.
        QCOMPARE(buttonTexts(&dialog), (QStringList{"Schedule", "Close"}));
        QSignalSpy schedule(&dialog, &VokRemindDialog::schedule);
        // Schedule carries the object name of the Study buttons; with no rows it is the first and
        // only one of that name.
        buttonsNamed(&dialog, "learnButton").first()->click();
        QCOMPARE(schedule.at(0).at(0).toString(), QString("mykalvo/schedule"));
    }

    void japaneseEditionOnlyCloses()
    {
        // The fixture runs this function on its folder to change the edition before the dialog is
        // built. The same kind of message gives two buttons in messageOnly, so the missing
        // Schedule comes from the edition.
        DataFixture fixture(DataFixture::defaultUid(), true, QString(), [](const QString& dir) {
            VokTest::setEditionValue(dir, "app_key", "vokabeln-jp");
        });
        VokRemindDialog dialog;
        dialog.setMessage("no study");
        QCOMPARE(buttonTexts(&dialog), QStringList{"Close"});
    }
};

VOK_TEST_MAIN(TestRemind)
#include "tst_remind.moc"
