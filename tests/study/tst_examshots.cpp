// Takes an exam in the main window and saves pictures of it for a person
// to look at: the option page (wide, narrow, and with the download panel),
// a choice card and a recite card before and after answering, the hand-in
// question, the score box, the score view with the coloured answer card,
// and the book's exam history. Every run checks the layout itself. For
// real fonts run it under Xvfb:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" study_tst_examshots
// Pictures go to "examshots" in the run's picture folder; $VOK_EXAMSHOTS_SKIN
// names another shipped skin.

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QToolButton>

#include <qwt_plot_curve.h>

#include "answercardwidget.h"
#include "chartfixture.h"
#include "choiceview.h"
#include "evaluatefinishbox.h"
#include "examchoicequestion.h"
#include "examoptionsheet.h"
#include "examsheet.h"
#include "examsupport.h"
#include "historysheet.h"
#include "mediafixture.h"
#include "recitequestion.h"
#include "shotfixture.h"
#include "speaker.h"
#include "tovskinitemmodel.h"
#include "vokcharts.h"
#include "vokexamcontroller.h"
#include "windowfixture.h"

using VokTest::DataFixture;

// The slots run in the order they are declared and share one window and one running exam, so each
// starts from the page the slot before it left. scoreView() needs the score box that handIn()
// opened, and history() needs the answers given in choiceCard() and reciteCard(). Moving a slot,
// or running one alone, breaks those after it.
class TestExamShots : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    // Opened in initTestCase() and closed in cleanupTestCase(), not per test. The accessors below
    // go through it, so they may be called only between the two.
    MainWindow* m_window = nullptr;
    const QString m_book = QStringLiteral("5b00000000000000000000b1");
    const QString m_missing = QStringLiteral("5b00000000000000000000b2");

    ExamOptionSheet* options() { return m_window->examOptionSheet(); }
    ExamSheet* exam() { return m_window->examSheet(); }
    VokExamController* controller() { return VokExamController::instance(); }
    // The picture is saved before the layout is checked, so a layout fault still leaves its
    // picture to look at. The picture shows the whole window, while the check covers just the page
    // passed in. A failed check returns from this helper alone; the calling slot runs on, though
    // the test counts as failed.
    void shot(const QString& name, QWidget* page)
    {
        VokTest::settleWidgets(6);
        const QString shotFault = VokTest::saveShot(
            m_window->outerWidget(), VokTest::shotDir(QStringLiteral("examshots")), name);
        QVERIFY2(shotFault.isEmpty(), qPrintable(shotFault));
        // The answer card scrolls inside its own area.
        const QString fault = VokTest::layoutFault(page, {QStringLiteral("examBottomWidget")});
        QVERIFY2(fault.isEmpty(), qPrintable(name + ": " + fault));
    }
    // Opens the first item of the wanted kind through the slot that takes a selection on the
    // answer card. The draw decides where an item stands, so it is searched by type and not by a
    // fixed position. It serves the running exam and the score view alike.
    void goToItem(bool recite)
    {
        for (int i = 0; i < controller()->count(); ++i) {
            // Both sides are truth values: with recite true the first item of type 4 matches, with
            // recite false the first item of any other type.
            if ((controller()->itemAt(i).qtype == 4) == recite) {
                exam()->onCardSelectionChanged(i);
                return;
            }
        }
        QFAIL("no such item");
    }
    void setWindowWidth(int width)
    {
        QWidget* outer = m_window->outerWidget();
        outer->resize(width, outer->height());
        VokTest::settleWidgets(4);
    }

private slots:
    void initTestCase()
    {
        VokKrecord::registerMetaTypes();
        VokTest::workOffline();
        m_fixture.reset(new DataFixture);
        // An empty variable counts like an unset one and gives the default skin.
        const QString skin = qEnvironmentVariableIsEmpty("VOK_EXAMSHOTS_SKIN")
                                 ? QStringLiteral("default")
                                 : qEnvironmentVariable("VOK_EXAMSHOTS_SKIN");
        QVERIFY(VokTest::selectShippedSkin(skin));
        m_fixture->addKbase(1, 0, 1);
        // The exam needs both kinds of item, or one of the goToItem() calls finds nothing and
        // fails.
        VokTest::makeExamBook(*m_fixture, m_book, 12,
                              {QStringLiteral("床前明月光"), QStringLiteral("疑是地上霜"),
                               QStringLiteral("举头望明月")});
        VokTest::installCardPages(*m_fixture);
        // This book is registered under pack 11, but its pack is not built here. That is the state
        // in which the option page offers the download instead of the options.
        m_fixture->addBook(m_missing, QStringLiteral("Business English"), 11);
        m_fixture->addCatalogPack(11);
        VokTest::quietLearnSettings();
        AppPref::instance()->remove(ExamSheet::sheetShownKey());
        // Set before the window is built, so that the option page opens on the book that has
        // items.
        AppPref::instance()->setCurrentBookId(m_book);

        m_window = VokTest::openMainWindow(QRect(40, 40, 820, 680));
        QVERIFY(QTest::qWaitForWindowExposed(m_window->outerWidget()));
        // The window puts on the skin of its settings when it is built.
        QVERIFY(VokTest::selectShippedSkin(skin));
    }

    void cleanupTestCase()
    {
        // Boxes still up after a failed test are deleted before the window closes. findChildren()
        // returns a list of its own, so deleting a box does not change the list being walked.
        for (TovMessageBox* box : m_window->findChildren<TovMessageBox*>())
            delete box;
        VokTest::closeMainWindow(m_window);
        m_fixture.reset();
    }

    void optionPage()
    {
        m_window->findChild<QToolButton*>(QStringLiteral("exam"))->click();
        QVERIFY(options()->isVisible());
        QVERIFY(options()->optionFrame()->isVisible());
        shot(QStringLiteral("01_options"), options());
    }

    void optionPageNarrow()
    {
        // The narrowest the window goes (its minimum size holds the home page).
        setWindowWidth(320);
        shot(QStringLiteral("02_options_narrow"), options());
        for (int count : ExamOptionSheet::Counts) {
            // The button's rectangle is moved into the page's coordinates, as its own position is
            // relative to its direct parent. contains() wants the whole rectangle inside: on a
            // page 300 wide, a button 60 wide at x 250 reaches pixel 309 and fails.
            QWidget* button = options()->countButton(count);
            const QRect onPage(button->mapTo(options(), QPoint(0, 0)), button->size());
            QVERIFY2(options()->rect().contains(onPage), "a count button is cut at the narrowest width");
        }
        // The later pictures come from the same window and expect the wide layout.
        setWindowWidth(820);
    }

    void downloadPanel()
    {
        // The page has to follow the setting at once: its panel is checked right after the change,
        // with no wait for events.
        AppPref::instance()->setCurrentBookId(m_missing);
        QVERIFY(options()->downloadFrame()->isVisible());
        shot(QStringLiteral("03_download_panel"), options());
        // The exam in the next slots is drawn from this book, so the page must be back on it.
        AppPref::instance()->setCurrentBookId(m_book);
        QVERIFY(options()->optionFrame()->isVisible());
    }

    void choiceCard()
    {
        // Range -1 draws from the whole book, so the exam does not depend on anything having been
        // learned.
        QTest::mouseClick(options()->rangeButton(-1), Qt::LeftButton);
        options()->submitButton()->click();
        QVERIFY(exam()->isVisible());
        QVERIFY(!options()->isVisible());
        goToItem(false);
        auto* card = qobject_cast<ExamChoiceQuestion*>(exam()->currentCard());
        QVERIFY(card);
        shot(QStringLiteral("04_choice_card"), exam());
        // The option after the right one, wrapping round: right option 3 gives 0, and 0 gives 1.
        // With four options it is never the right one.
        const int wrong = (controller()->rightOption() + 1) % 4;
        QTest::mouseClick(card->view()->optionFrames().at(wrong), Qt::LeftButton);
        // Stopped before the picture, which lets the widgets settle first; a timer firing in that
        // time could take the answered card away.
        exam()->nextTimer()->stop();
        shot(QStringLiteral("05_choice_answered"), exam());
    }

    void reciteCard()
    {
        goToItem(true);
        QVERIFY(qobject_cast<ReciteQuestion*>(exam()->currentCard()));
        shot(QStringLiteral("06_recite_card"), exam());
        QTest::mouseClick(exam()->answerButton(ExamSheet::Known), Qt::LeftButton);
        exam()->nextTimer()->stop();
        shot(QStringLiteral("07_recite_judged"), exam());
    }

    void handIn()
    {
        QTest::mouseClick(exam()->finishButton(), Qt::LeftButton);
        // The question comes up because items are still unanswered; choiceCard() and reciteCard()
        // answered one each.
        TovMessageBox* question = m_window->findChild<TovMessageBox*>(QStringLiteral("finishExam"));
        QVERIFY(question && question->isVisible());
        shot(QStringLiteral("08_hand_in_question"), exam());
        VokTest::pressBox(question, QDialogButtonBox::Yes);
        EvaluateFinishBox* box = exam()->scoreBox();
        QVERIFY(box && box->isVisible());
        // history() still finds the run with this box unchecked, so the exam's record does not
        // depend on it.
        box->saveCheckBox()->setChecked(false);
        shot(QStringLiteral("09_score_box"), box);
    }

    void scoreView()
    {
        exam()->scoreBox()->viewScoreButton()->click();
        QVERIFY(exam()->isScoreView());
        goToItem(false);
        shot(QStringLiteral("10_score_view_choice"), exam());
        goToItem(true);
        shot(QStringLiteral("11_score_view_recite"), exam());
    }

    void history()
    {
        // In the score view this button closes the page straight away, without the question it
        // asks during an exam.
        QTest::mouseClick(exam()->finishButton(), Qt::LeftButton);
        QVERIFY(!exam()->isVisible());
        m_window->onExam();
        QTest::mouseClick(options()->findChild<QToolButton*>(QStringLiteral("historyButton")), Qt::LeftButton);
        auto* history = m_window->findChild<HistorySheet*>();
        QVERIFY(history && history->isVisible());
        // The one saved run, with the score its box showed.
        QVERIFY(history->plot());
        const QwtPlotCurve* curve = VokTest::chartCurve(history->plot()->widget(), QStringLiteral("history"));
        QVERIFY(curve);
        // dataSize() is unsigned and QCOMPARE wants both sides of one type, hence the cast.
        QCOMPARE(int(curve->dataSize()), 1);
        // The score follows from the items made in initTestCase() and the two answers given, one
        // wrong and one Known. One right in 15 is 6.67, which rounds to 7; changing the items or
        // the answers changes this number.
        QCOMPARE(curve->sample(0).y(), 7.0);
        shot(QStringLiteral("12_history"), m_window->centralWidget());
    }
};

VOK_TEST_MAIN_APP(TestExamShots)

#include "tst_examshots.moc"
