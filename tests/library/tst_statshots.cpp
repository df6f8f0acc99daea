// Shows the statistics pages in the main window over fixture statistics and
// saves pictures of them for a person to look at: the trend page in Time over
// a week, in Count over a year with one curve switched off, over half a year
// and a day, with the tracker over a point, in a narrow window, the history
// page with exam scores and with estimates, and a book's reading text. Every
// run checks the layout itself.
// For real fonts run it under Xvfb (QT_SCALE_FACTOR=2 for the 2x pictures):
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" library_tst_statshots
// Pictures go to "statshots" in the run's picture folder; $VOK_STATSHOTS_SKIN
// names another shipped skin, $VOK_STATSHOTS_FONT a font size level.

#include <memory>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QWebEngineView>

#include <qwt_picker.h>

#include "apppref.h"
#include "booktextsheet.h"
#include "cardfixture.h"
#include "chartfixture.h"
#include "fakeclock.h"
#include "historysheet.h"
#include "mainwindow.h"
#include "shotfixture.h"
#include "tovqwtplot.h"
#include "vokapplication.h"
#include "vokestvocabs.h"
#include "vokexams.h"
#include "vokmemstat.h"
#include "voksheetmanager.h"
#include "voktrendpatternsheet.h"
#include "webfixture.h"
#include "webviewcontainer.h"

using VokTest::DataFixture;

namespace {
// 2023-11-15 10:30 UTC.
const uint Now = 1700044200;
// The pack, the exam rows, the current book setting and onReadBook all use this one id. The exam
// history is asked for by it, so rows stored under another id would not be in the picture.
const QString Book = QStringLiteral("5b00000000000000000000c1");

// A learning day's figures that rise and fall over the weeks.
VokStatValues dayValues(int daysBack)
{
    // The figures come from remainders, not random numbers, so every run draws the same curves.
    // One day back gives wave 7 and so 1440 seconds, 8 new, 26 reviewed and 5 finished. The wave
    // stays within 0 to 22, which keeps the time of a day that is not empty between 600 and 3240
    // seconds.
    VokStatValues v;
    const int wave = (daysBack * 7) % 23;
    // Days 5, 11, 17 and so on back are empty. The time is set first because the three counts
    // below test it to become 0 as well.
    v.time = daysBack % 6 == 5 ? 0 : 600 + wave * 120;
    v.newCount = v.time ? 5 + (daysBack * 3) % 17 : 0;
    v.rvw = v.time ? 12 + wave * 2 : 0;
    v.fin = v.time ? (daysBack * 5) % 7 : 0;
    return v;
}

// Scales one day's figures up to a longer period. It works on a copy, and an empty day stays empty
// whatever n is.
VokStatValues times(const VokStatValues& v, int n)
{
    VokStatValues sum = v;
    sum.time *= n;
    sum.newCount *= n;
    sum.rvw *= n;
    sum.fin *= n;
    return sum;
}
} // namespace

// The test slots share one window and run in the order they are declared. Each starts from the
// measure, period, legend switches and window size that the one before left, so moving or adding a
// slot can change the pictures after it.
class TestStatShots : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<DataFixture> m_fixture;
    // Deleted by hand in cleanupTestCase. The pages below are children of its central widget, so
    // Qt deletes them with their parent and they must not be deleted on their own.
    MainWindow* m_window = nullptr;
    VokTrendPatternSheet* m_trend = nullptr;
    HistorySheet* m_history = nullptr;
    BookTextSheet* m_bookText = nullptr;

    bool onXcb() const { return QGuiApplication::platformName() == QLatin1String("xcb"); }

    // Saves a picture of the whole window but checks the layout of the given page alone. A failed
    // check returns from this helper and not from the calling slot, which is marked as failed and
    // still runs its remaining steps.
    void shot(const QString& name, QWidget* page, bool checkDrawn = true)
    {
        VokTest::settleWidgets(8);
        const QString dir = VokTest::shotDir(QStringLiteral("statshots"));
        const QString fault = VokTest::saveShot(m_window->outerWidget(), dir, name);
        // A page that passes checkDrawn as false has a picture fault counted on xcb alone; the
        // layout checks below hold on every platform.
        if (checkDrawn || onXcb())
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        const QString layout = VokTest::layoutFault(page);
        QVERIFY2(layout.isEmpty(), qPrintable(name + ": " + layout));
        // A button narrower than it asks for cuts its text inside its padding.
        for (QPushButton* button : page->findChildren<QPushButton*>()) {
            // Hidden buttons are passed over, and one pixel less than the size hint is allowed: a
            // button that asks for 80 passes at 79 and fails at 78.
            if (button->isVisible())
                QVERIFY2(button->width() >= button->sizeHint().width() - 1,
                         qPrintable(name + ": " + button->objectName() + " is cut"));
        }
    }

    // Searches the trend page by object name, so it can be used once initTestCase has made
    // m_trend.
    QPushButton* button(const char* name) { return m_trend->findChild<QPushButton*>(QLatin1String(name)); }

    // Fills the four kinds of record that the trend page's periods read, from the shortest to the
    // longest, each going back from Now. periodStart turns each moment into the start of its
    // period, which is the time a record is stored under.
    void addStatistics()
    {
        VokMemStat* stats = VokMemStat::instance();
        const QString uid = DataFixture::defaultUid();
        for (int h = 0; h < 25; ++h) {
            VokStatValues v = dayValues(h);
            // An hour gets an eighth of a day's time, and hours 1, 5, 9 and so on back get none.
            // Their counts are left alone, so one hour back has no time but still 8 new items.
            v.time = h % 4 == 1 ? 0 : v.time / 8;
            stats->updateStatRecord(uid, 1, VokMemStat::periodStart(1, Now - uint(h) * 3600), 1, v);
        }
        for (int d = 0; d < 31; ++d)
            stats->updateStatRecord(uid, 2, VokMemStat::periodStart(2, Now - uint(d) * 86400), 1, dayValues(d));
        // Every third day's figures are taken, five times over. The multiples of 3 never leave a
        // remainder of 5 when divided by 6, so no week is empty.
        for (int w = 0; w < 27; ++w)
            stats->updateStatRecord(uid, 3, VokMemStat::periodStart(3, Now - uint(w) * 604800), 1,
                                    times(dayValues(w * 3), 5));
        // The step is 30.4375 days, a twelfth of 365.25. Starting in the middle of a month, the 24
        // steps back stay near the middle of each month and do not skip one or hit one twice.
        // Months 1, 7, 13 and 19 back are empty, since five times those numbers leaves 5 when
        // divided by 6.
        for (int m = 0; m < 25; ++m)
            stats->updateStatRecord(uid, 4, VokMemStat::periodStart(4, Now - uint(m) * 2629800), 1,
                                    times(dayValues(m * 5), 20));
    }

    void addHistories()
    {
        const QString uid = DataFixture::defaultUid();
        const int scores[] = {62, 70, 68, 81, 77, 85, 90, 88, 94, 100};
        // The exams lie four days apart, from 40 days before Now for the first score to 4 days
        // before it for the last.
        for (int i = 0; i < 10; ++i)
            m_fixture->exec(m_fixture->userFile(),
                            "insert into exams (id, uid, kbiid, bkid, count, score, elapsed, ts) values (?,?,1,?,20,?,300,?)",
                            {i + 1, uid, Book, scores[i], Now - uint(10 - i) * 4 * 86400});
        const int sizes[] = {3120, 3480, 4010, 3950, 4620, 5180, 5540, 6230};
        for (int i = 0; i < 8; ++i) {
            // saveHistory is given no time, so the clock is moved before each call to spread the
            // estimates nine days apart, from 72 days back to 9.
            m_clock->set(QDateTime::fromSecsSinceEpoch(Now - (8 - i) * 9 * 86400, Qt::UTC));
            VokEstvocabs::instance()->saveHistory(1, 40 + i, sizes[i], 420);
        }
        // Puts the clock back to Now; otherwise the pages would take a day nine days earlier for
        // today and their periods would end there.
        m_clock->set(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC));
    }

    void addBook()
    {
        VokTest::makePoemPack(*m_fixture, 2, Book, QStringLiteral("Core English Words: Reading"),
                              QStringLiteral("Vok Editors"), {QStringLiteral("a")}, 1);
        // Blank lines, quotes, a less-than sign, a percent sign and an ampersand are in the text
        // on purpose: the reading page has to show them as plain characters, not as markup.
        const QString text = QStringLiteral(
            "The Fox and the Grapes\n\n"
            "One hot summer's day a fox was strolling through an orchard till he came to a bunch of grapes just "
            "ripening on a vine which had been trained over a lofty branch. \"Just the thing to quench my thirst,\" "
            "quoth he. Drawing back a few paces, he took a run and a jump, and just missed the bunch.\n\n"
            "Turning round again with a One, Two, Three, he jumped up, but with no greater success. Again and again "
            "he tried after the tempting morsel, but at last had to give it up, and walked away with his nose in the "
            "air, saying: \"I am sure they are sour.\"\n\n"
            "It is easy to despise what you cannot get. <- a moral, 100% & true.");
        // The update has no condition, so every book in the pack gets this text.
        m_fixture->exec(m_fixture->packsDir() + "/pack_2.rdb", "update books set text = ?", {text});
        VokTest::closeFixtureFile(m_fixture->packsDir() + "/pack_2.rdb");
    }

private slots:
    void initTestCase()
    {
        // The clock is set before the records are made and the pages built, because both count
        // back from the same Now. The window follows once the data is in place.
        m_clock.reset(new FakeClock(QDateTime::fromSecsSinceEpoch(Now, Qt::UTC)));
        m_fixture.reset(new DataFixture);
        VokApplication::instance()->setSettings(AppPref::instance());
        m_fixture->addKbase(1, 1, 1);
        VokTest::installCardPages(*m_fixture);
        addBook();
        addStatistics();
        addHistories();
        AppPref::instance()->setCurrentBookId(Book);

        m_window = new MainWindow(true);
        VokApplication::instance()->setMainWindow(m_window);
        m_window->outerWidget()->setGeometry(40, 40, 620, 640);
        m_window->showWindow(true);
        QVERIFY(QTest::qWaitForWindowExposed(m_window->outerWidget()));
        // The window chose its skin from the settings; the pictures' skin
        // comes after it.
        QString skin = qEnvironmentVariableIsEmpty("VOK_STATSHOTS_SKIN") ? QStringLiteral("default")
                                                                         : qEnvironmentVariable("VOK_STATSHOTS_SKIN");
        // $VOK_STATSHOTS_FONT picks a font size level (1 largest, 5 smallest).
        if (!qEnvironmentVariableIsEmpty("VOK_STATSHOTS_FONT"))
            skin += "?font_size_level=" + qEnvironmentVariable("VOK_STATSHOTS_FONT");
        QVERIFY(VokTest::selectShippedSkin(skin));
        m_trend = new VokTrendPatternSheet(m_window->centralWidget());
        m_trend->hide();
        m_history = new HistorySheet(m_window->centralWidget());
        m_history->hide();
    }

    void cleanupTestCase()
    {
        // The application lets go of the window before it is deleted, so it keeps no pointer to a
        // dead one. The fixture goes after the window whose pages read from it, and the clock
        // last.
        VokApplication::instance()->setMainWindow(nullptr);
        delete m_window;
        m_fixture.reset();
        m_clock.reset();
    }

    void trendTimeOverAWeek()
    {
        m_window->showSheet(m_trend);
        m_trend->setKbase(1);
        QTest::mouseClick(button("timer"), Qt::LeftButton);
        QTest::mouseClick(button("week"), Qt::LeftButton);
        QCOMPARE(m_trend->plot()->mode(), int(TovQwtPlot::TimeMode));
        shot(QStringLiteral("01_trend_time_week"), m_trend);
    }

    void trendCountOverAYearWithoutReviews()
    {
        QTest::mouseClick(button("count"), Qt::LeftButton);
        QTest::mouseClick(button("year"), Qt::LeftButton);
        // The switch is clicked again at the end of this slot, so that the reviews are drawn in
        // the later pictures.
        QTest::mouseClick(button("showReview"), Qt::LeftButton);
        QVERIFY(!m_trend->isLegendOn(1));
        shot(QStringLiteral("02_trend_count_year_review_off"), m_trend);
        QTest::mouseClick(button("showReview"), Qt::LeftButton);
    }

    void trendOverHalfAYearAndADay()
    {
        // The measure is still Count here, left by the slot before; the click on the timer button
        // below changes it for the other two pictures.
        QTest::mouseClick(button("halfYear"), Qt::LeftButton);
        shot(QStringLiteral("03_trend_count_half_year"), m_trend);
        QTest::mouseClick(button("timer"), Qt::LeftButton);
        QTest::mouseClick(button("day"), Qt::LeftButton);
        shot(QStringLiteral("04_trend_time_day"), m_trend);
        QTest::mouseClick(button("twoYear"), Qt::LeftButton);
        shot(QStringLiteral("05_trend_time_two_years"), m_trend);
    }

    void trendTrackerOverAPoint()
    {
        QTest::mouseClick(button("count"), Qt::LeftButton);
        QTest::mouseClick(button("week"), Qt::LeftButton);
        // The pointer over the fifth day: the tracker tells its date and counts.
        QVERIFY(m_trend->plot());
        QwtPlot* plot = VokTest::chartPlot(m_trend->plot()->widget());
        QWidget* canvas = plot->canvas();
        // The week's points lie at 0 to 6, so the fifth day is at 4. The pointer goes to 4.2, a
        // little beside it, as a hand would, and the tracker still has to find a day to tell
        // about.
        const QPoint at(qRound(plot->transform(QwtPlot::xBottom, 4.2)), canvas->height() / 2);
        QTest::mouseMove(canvas, at);
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // The move is also sent straight to the canvas, so the picker gets it even where the
        // platform does not pass on the simulated pointer.
        QCoreApplication::sendEvent(canvas, &move);
        auto* tracker = canvas->findChild<QwtPicker*>();
        QVERIFY(tracker);
        QVERIFY(tracker->trackerText(at).text().contains(QStringLiteral("Review value:")));
        shot(QStringLiteral("06_trend_tracker"), m_trend);
    }

    void trendInANarrowWindow()
    {
        QTest::mouseClick(button("count"), Qt::LeftButton);
        QTest::mouseClick(button("month"), Qt::LeftButton);
        // The shot's layout and button checks are the real test at this width. The old size is set
        // again afterwards for the history and book pages.
        m_window->outerWidget()->resize(380, 560);
        shot(QStringLiteral("07_trend_narrow_month"), m_trend);
        m_window->outerWidget()->resize(620, 640);
        m_trend->userHide();
    }

    void historyOfExamScores()
    {
        m_history->setTitle(QStringLiteral("%1 exams history").arg(QStringLiteral("Core English Words: Reading")));
        m_history->showHistory(VokExams::instance()->histories(Book, 10));
        QVERIFY(m_history->isVisible());
        // The pages share the central widget and can overlap, so this one is brought to the front
        // before the picture.
        m_history->raise();
        shot(QStringLiteral("08_history_exams"), m_history);
    }

    void historyOfEstimates()
    {
        m_history->setTitle(QStringLiteral("kbase 1 estvocabs history"));
        // The same sheet is filled a second time, now with estimates, so nothing of the exam
        // scores may stay behind in the picture.
        m_history->showHistory(VokEstvocabs::instance()->histories(1, 10));
        m_history->raise();
        shot(QStringLiteral("09_history_estimates"), m_history);
        m_history->userHide();
    }

    void bookText()
    {
        m_window->onReadBook(Book);
        // The window makes the reading page itself, so it is looked up among the central widget's
        // children after the call.
        m_bookText = m_window->centralWidget()->findChild<BookTextSheet*>();
        QVERIFY(m_bookText && m_bookText->isVisible());
        // The page loads in the background, and a title shows that the document has arrived. The
        // fixed wait after it leaves time for the text to be painted.
        QTRY_VERIFY_WITH_TIMEOUT(!VokTest::engineView(m_bookText->webView()->webView())->title().isEmpty(), 20000);
        QTest::qWait(500);
        // The web view draws through the GPU path, which only Xvfb has.
        shot(QStringLiteral("10_book_text"), m_bookText, false);
    }
};

// The application object has to be a VokApplication, since the slots reach it through
// VokApplication::instance().
VOK_TEST_MAIN_WEB(TestStatShots, VokApplication)

#include "tst_statshots.moc"
