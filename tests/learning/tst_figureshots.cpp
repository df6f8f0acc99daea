// Builds the learning figures over a small learning history and saves
// pictures of them for a person to look at: the rank chart in its three
// styles, the current-book panel part-learned, the kbase statistics and the
// user's learning info panel. Every run checks the layout itself. For real
// fonts run it under Xvfb:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" learning_tst_figureshots
// Pictures go to "figureshots" in the run's picture folder; $VOK_FIGURESHOTS_SKIN
// names another shipped skin; QT_SCALE_FACTOR=2 draws them at twice the size.

#include <memory>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>

#include "apppref.h"
#include "cardfixture.h"
#include "currentbookwidget.h"
#include "fakeclock.h"
#include "fixturedata.h"
#include "learnprogressbar.h"
#include "shotfixture.h"
#include "tovlabel.h"
#include "tovskin.h"
#include "tovskinitemmodel.h"
#include "vokmemstat.h"
#include "vokremindercontroller.h"
#include "vokstatview.h"
#include "vokstatwidget.h"
#include "vokuserinfostat.h"
#include "vokworkerregistry.h"

using VokTest::DataFixture;
using VokTest::FixtureMem;

namespace {
// Serves both as the id of the book under test and as the bkid of its mems. It is also made the
// current book, so the book chart and the current-book panel draw from the same rows.
const QString Book = QStringLiteral("5c00000000000000000b00f1");
// The clock is set to this moment, and the mems and statistic rows are dated from it, so the day
// of the run does not change the figures.
constexpr uint Now = 1700000000;
// Size of the pack. The expected percentages and the unstudied count are worked out from it, so
// changing it means changing them too.
constexpr int Items = 40;

// A visible named widget outside the area, or a label or button too narrow
// for its text; empty when none.
QString layoutFault(QWidget* area)
{
    // Only the first fault found is returned, and a child lying outside is reported before any
    // text is measured.
    const QString outside = VokTest::childOutside(area);
    if (!outside.isEmpty())
        return outside + " lies outside";
    // The search goes down through all levels. A child of a hidden parent is not visible either,
    // so the area must be on screen for this to check anything.
    for (QWidget* child : area->findChildren<QWidget*>()) {
        if (!child->isVisible() || child->objectName().isEmpty())
            continue;
        // Stays empty for widgets other than buttons and labels and for labels that wrap their
        // words, and such widgets then skip the width check.
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(child))
            text = button->text();
        else if (auto* label = qobject_cast<QLabel*>(child); label && !label->wordWrap())
            text = label->text();
        // Text with a '<' may be markup, whose tags would be measured as if they were drawn. A
        // plain text 95 pixels long in a width of 80 is a fault; one that fits exactly is not.
        if (!text.isEmpty() && !text.contains('<')
            && child->contentsRect().width() < child->fontMetrics().horizontalAdvance(text))
            return child->objectName() + " is too narrow for \"" + text + "\"";
    }
    return QString();
}

// A studied word of the default user, next due an hour after Now. The krid ties the row to an item
// of the pack.
FixtureMem mem(const QString& krid, int level, int df = 0)
{
    FixtureMem m;
    m.uid = DataFixture::defaultUid();
    m.krid = krid;
    m.level = level;
    m.df = df;
    m.nrt = Now + 3600;
    m.bkid = Book;
    return m;
}
} // namespace

// Every picture slot shares the one data set that initTestCase builds, so the numbers a slot
// expects follow from the levels and times there. A slot builds its widget, puts it in a host,
// waits for its figures to arrive and ends with shot().
class TestFigureShots : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    // Holds the data files the workers read, so it may go only after they have stopped.
    std::unique_ptr<DataFixture> m_fixture;
    QString m_dir;

    // Saves first and checks the layout second, so a layout fault still leaves its picture to look
    // at. A failed check returns from this helper only, which is why the slots call it last.
    void shot(QWidget* widget, const QString& name)
    {
        VokTest::settleWidgets(6);
        const QString fault = VokTest::saveShot(widget, m_dir, name);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        const QString layout = layoutFault(widget);
        QVERIFY2(layout.isEmpty(), qPrintable(name + ": " + layout));
    }
    // A host with the skin's page colour behind the widget.
    std::unique_ptr<QFrame> host(QWidget* widget, const QSize& size)
    {
        // The widget gets its final size here, before the skin's colour is applied and the layout
        // settles.
        std::unique_ptr<QFrame> frame = VokTest::hostCard(widget, size);
        const QString window = TovSkinItemModel::instance()->currentSkin()->property(QStringLiteral("COLOR_WINDOW"));
        // A skin without this colour leaves the card as it was. The selector names the host, so
        // the background does not spread to frames inside it, such as the chart row.
        if (!window.isEmpty())
            frame->setStyleSheet(QStringLiteral("QFrame#cardHost { background: %1; }").arg(window));
        VokTest::settleWidgets();
        return frame;
    }

private slots:
    void initTestCase()
    {
        // Set before anything else, so that the rows and controllers made below already meet the
        // fixed time.
        m_clock.reset(new FakeClock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC)));
        m_fixture.reset(new DataFixture);
        VokTest::answerSettingsFromTables();
        // An unset variable and one set to nothing both give the default skin.
        const QString skin = qEnvironmentVariableIsEmpty("VOK_FIGURESHOTS_SKIN")
                                 ? QStringLiteral("default")
                                 : qEnvironmentVariable("VOK_FIGURESHOTS_SKIN");
        // An unknown skin name ends the set-up here, and Qt Test then runs none of the picture
        // slots.
        QVERIFY(VokTest::selectShippedSkin(skin));
        m_dir = VokTest::shotDir(QStringLiteral("figureshots"));

        // A book of 40 words, 28 of them studied at every stage, a few
        // difficult and ignored; two hours today, 31 hours in all; grade 2,
        // step 1.
        m_fixture->makePack(3, Book, VokTest::numberedItems(Items));
        m_fixture->addBook(Book, QStringLiteral("Core English Words"), 3);
        // There is no where clause: each row of the books file gets 40 for both counts.
        m_fixture->exec(m_fixture->booksFile(), "update books set count = ?, item_count = ?", {Items, Items});
        const QList<int> levels{0, 0, 0, 1, 1, 2, 3, 4, 5, 6, 7, 7, 8, 8, 9, 10, 11, 12, 13, 14, 15, 15, 15, 15, -1, -1, 3, 5};
        // Items r1 to r28 get a mem and r29 to r40 none. The remainder is 3 for i = 3, 10, 17 and
        // 24, so r4, r11, r18 and r25 are the difficult ones, at levels 1, 7, 12 and -1.
        for (int i = 0; i < levels.size(); ++i)
            m_fixture->addMemRow(mem(QStringLiteral("r%1").arg(i + 1), levels.at(i), i % 7 == 3 ? 5 : 0));
        VokMemStat* stats = VokMemStat::instance();
        const QString uid = DataFixture::defaultUid();
        // 2 * 3600 + 754 is 7954 seconds, or 2 hours 12 minutes 34 seconds, booked on the period
        // that Now falls in.
        stats->updateStatRecord(uid, 2, VokMemStat::periodStart(2, Now), 0, VokStatValues{2 * 3600 + 754, 20, 10, 2, 0});
        stats->updateStatRecord(uid, 0, Now, 0, VokStatValues{31 * 3600, 0, 0, 0, 70 * 7200});
        // Three rows with 10, 20 and 30 hours. The learning info slot expects the 31 hours in all
        // to give 2 as the major rank.
        for (int i = 0; i < 3; ++i)
            m_fixture->exec(m_fixture->coreFile(), "insert into hardranks (id, _id, hours, ord) values (?, ?, ?, ?)",
                            {i + 1, DataFixture::newId(), 10 * (i + 1), i + 1});
        AppPref::instance()->setCurrentBookId(Book);
        // Both singletons are dropped and made anew once the tables are filled and the current
        // book is set, so nothing they took up during the set-up is carried into the slots.
        VokReminderController::destroyInstance();
        VokWorkerRegistry::destroyInstance();
        VokReminderController::instance()->start();
    }

    void cleanupTestCase()
    {
        // Workers stop before the fixture goes, as they could otherwise still be using its files;
        // the clock goes last.
        VokWorkerRegistry::instance()->stopAll(10000);
        m_fixture.reset();
        m_clock.reset();
    }

    void rankChartInItsThreeStyles()
    {
        auto* row = new QFrame;
        row->setObjectName(QStringLiteral("chartRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setSpacing(16);
        // The two flags are all that sets the three charts apart when they are built.
        auto* plain = new VokStatWidget(row, false, false);
        plain->setObjectName(QStringLiteral("plainChart"));
        auto* select = new VokStatWidget(row, true, false);
        select->setObjectName(QStringLiteral("selectChart"));
        auto* list = new VokStatWidget(row, false, true);
        list->setObjectName(QStringLiteral("listChart"));
        for (VokStatWidget* chart : {plain, select, list})
            layout->addWidget(chart, 0, Qt::AlignTop);
        // These two charts count a book, so they leave kbase mode before the book's counts are
        // asked for; the plain chart is asked for kbase 1 instead.
        select->setKbaseMode(false);
        list->setKbaseMode(false);
        // The spies must be in place before the requests below, or a signal sent early would be
        // missed and the wait would run out.
        QSignalSpy plainCounts(plain, &VokStatWidget::learnedCountChanged);
        QSignalSpy selectCounts(select, &VokStatWidget::learnedCountChanged);
        QSignalSpy listCounts(list, &VokStatWidget::learnedCountChanged);
        plain->onKbaseStatChanged(1);
        select->onBookStatChanged(Book);
        list->onBookStatChanged(Book);
        // The three answers may come in any order; the slot goes on when each chart has had at
        // least one.
        QTRY_VERIFY_WITH_TIMEOUT(plainCounts.count() && selectCounts.count() && listCounts.count(), 15000);
        select->setSelectedRank(4);
        QCOMPARE(list->count(-100), Items);
        // 40 items less the 28 with a mem leaves 12 under -101, while -100 counts the whole book.
        QCOMPARE(list->count(-101), Items - 28);
        auto frame = host(row, QSize(1020, 720));
        shot(frame.get(), "rank_charts");
    }

    void currentBookPanelPartLearned()
    {
        auto* panel = new CurrentBookWidget;
        auto frame = host(panel, QSize(420, 90));
        // 25 of 40 studied (ranks above 0 and ignored), 11 mastered.
        QTRY_COMPARE_WITH_TIMEOUT(panel->progressBar()->outerValue(), 62, 15000);
        // 11 of 40 is 27.5 and the 25 of 40 above is 62.5: both values drop the fraction instead
        // of rounding up.
        QCOMPARE(panel->progressBar()->innerValue(), 27);
        QCOMPARE(panel->nameText(), QString("Core English Words"));
        shot(frame.get(), "current_book");
    }

    void kbaseStatistics()
    {
        auto* view = new VokStatView;
        view->refresh();
        auto frame = host(view, QSize(320, 220));
        // The label shows dots in place of the number until the count arrives, so their absence
        // means the picture will hold a real figure.
        QTRY_VERIFY_WITH_TIMEOUT(!view->learnedCountLabel()->text().contains("..."), 15000);
        shot(frame.get(), "kbase_statistics");
    }

    void learningInfoPanel()
    {
        auto* panel = new VokUserinfoStat;
        VokReminderController* reminder = VokReminderController::instance();
        // The controller was started long before this panel existed, so the panel is connected
        // first and the task added after it, which makes the study time be sent again.
        connect(reminder, &VokReminderController::learnInfoChanged, panel, &VokUserinfoStat::drawStudyTime);
        reminder->addTask(VokReminderController::LearnInfoBit);
        auto frame = host(panel, QSize(560, 300));
        QTRY_VERIFY_WITH_TIMEOUT(!panel->statView()->learnedCountLabel()->text().contains("..."), 15000);
        // Study time and learned count arrive separately, so each has its own wait. The 31 * 3600
        // seconds booked in the set-up must read as 31 hours.
        QTRY_COMPARE_WITH_TIMEOUT(panel->findChild<QLabel*>("lbtotaltimevalue")->text(), QString("31 hour(s)"), 15000);
        QCOMPARE(panel->findChild<QLabel*>("lbhardrank_major")->property("hardrank_major").toInt(), 2);
        shot(frame.get(), "learning_info");
    }
};

VOK_TEST_MAIN(TestFigureShots)
#include "tst_figureshots.moc"
