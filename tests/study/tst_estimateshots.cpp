// Estimates a kbase's vocabulary and plays a book in the main window, and
// saves pictures of it for a person to look at: the option page, the
// estimate page mid-run with its tip, the end question and the result box,
// the history, and the auto-play page playing, with its controls faded and
// at its end. Every run checks the layout itself. For real fonts run it
// under Xvfb:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" study_tst_estimateshots
// Pictures go to $VOK_ESTIMATESHOTS_DIR, else /tmp/estimateshots.

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <qwt_plot_curve.h>

#include "chartfixture.h"
#include "choiceview.h"
#include "evaluatefinishbox.h"
#include "evaluateoptionsheet.h"
#include "evaluatesheet.h"
#include "evaluatesupport.h"
#include "examchoicequestion.h"
#include "examsupport.h"
#include "fakeclock.h"
#include "historysheet.h"
#include "mediafixture.h"
#include "playsheet.h"
#include "shotfixture.h"
#include "speaker.h"
#include "studyoptionsheet.h"
#include "tovskinitemmodel.h"
#include "vokapplication.h"
#include "vokcharts.h"
#include "vokevaluatecontroller.h"
#include "vokplaycontroller.h"
#include "vokshortcutdialog.h"
#include "webfixture.h"
#include "webviewcontainer.h"
#include "windowfixture.h"

using VokTest::DataFixture;

// Qt Test runs the slots in the order they are declared, and here they form one continuous
// session: a single window, fixture and clock are built in initTestCase and kept to the end. Each
// step starts from what the one before left on screen, so endQuestionAndResult needs the run begun
// by tipAndRun, and fadedAndFinished needs the book started by playing. Moving a slot or running a
// late one by itself breaks that chain.
class TestEstimateShots : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<FakeClock> m_clock;
    MainWindow* m_window = nullptr;
    QStringList m_books;

    // Both accessors go through m_window, so they can be used only between openMainWindow in
    // initTestCase and closeMainWindow in cleanupTestCase.
    EvaluateSheet* page() { return m_window->evaluateSheet(); }
    PlaySheet* play() { return m_window->playSheet(); }
    // Saves the whole outer window, but checks the layout of the given area only. A failed
    // QVERIFY2 in here returns from this helper alone; the calling slot is marked as failed yet
    // carries on.
    void shot(const QString& name, QWidget* area)
    {
        VokTest::settleWidgets(6);
        // The picture is taken before the layout check, so a page with a layout fault still leaves
        // a picture showing it.
        const QString shotFault = VokTest::saveShot(
            m_window->outerWidget(), VokTest::shotDir(QStringLiteral("estimateshots")),
            name);
        QVERIFY2(shotFault.isEmpty(), qPrintable(shotFault));
        const QString fault = VokTest::layoutFault(area);
        QVERIFY2(fault.isEmpty(), qPrintable(name + ": " + fault));
    }
    // Clicks an option of the current card, the right or a wrong one, and leaves the card in its
    // answered state; the caller decides when to move on.
    void answer(bool right)
    {
        auto* card = qobject_cast<ExamChoiceQuestion*>(page()->card());
        QVERIFY(card);
        const int correct = card->view()->correctIndex();
        // The wrong choice is the option after the correct one, wrapping within the four frames:
        // correct index 1 gives 2, and 3 gives 0.
        QTest::mouseClick(card->view()->optionFrames().at(right ? correct : (correct + 1) % 4), Qt::LeftButton);
        // With the timer stopped, only an explicit moveNext() changes the card, so a slow machine
        // cannot skip ahead before the picture.
        page()->nextTimer()->stop();
    }

private slots:
    void initTestCase()
    {
        VokKrecord::registerMetaTypes();
        VokTest::workOffline();
        m_fixture.reset(new DataFixture);
        QVERIFY(VokTest::selectShippedSkin());
        m_fixture->addKbase(1, 1, 1);
        m_books = VokTest::makeEstimateBooks(*m_fixture, {8, 20, 25, 12}, {1000, 3000, 8000, 12000}).ids;
        VokTest::setEstimateRow(*m_fixture, 1, m_books);
        VokTest::installCardPages(*m_fixture);
        VokTest::quietLearnSettings();
        AppPref::instance()->setValue(VokShortCutDialog::hideKey(), false);
        AppPref::instance()->setCurrentBookId(m_books.at(1));
        // The clock is replaced before the window opens, and given up only after the window has
        // closed.
        m_clock.reset(new FakeClock);
        m_window = VokTest::openMainWindow(QRect(40, 40, 820, 680));
        QVERIFY(QTest::qWaitForWindowExposed(m_window->outerWidget()));
        TovSkinItemModel::instance()->setCurrentSkin(VokTest::binDir() + "/skin/default");
    }

    void cleanupTestCase()
    {
        // Message boxes still parented to the window, for instance after a step that failed
        // halfway, are deleted before the window is closed.
        for (TovMessageBox* box : m_window->findChildren<TovMessageBox*>())
            delete box;
        VokTest::closeMainWindow(m_window);
        m_clock.reset();
        m_fixture.reset();
    }

    void optionPage()
    {
        // The home tool bar's button, named for the skin like its neighbours.
        auto* entry = m_window->findChild<QToolButton*>(QStringLiteral("evaluate"));
        QVERIFY(entry && entry->isEnabled());
        entry->click();
        EvaluateOptionSheet* options = m_window->evaluateOptionSheet();
        QVERIFY(options->isVisible());
        QCOMPARE(options->currentKbaseId(), 1);
        shot(QStringLiteral("01_options"), options);
    }

    void tipAndRun()
    {
        m_window->evaluateOptionSheet()->sampleButtons()->button(0)->click();
        QVERIFY(page()->isVisible());
        QCOMPARE(VokEvaluateController::instance()->itemCount(), 50);
        QVERIFY(page()->tipDialog() && page()->tipDialog()->isVisible());
        shot(QStringLiteral("02_tip"), page()->tipDialog());
        // The tip is dismissed before any card is clicked.
        page()->tipDialog()->findChild<QPushButton*>(QStringLiteral("dialog_yes"))->click();
        for (int i = 0; i < 6; ++i) {
            // Every third answer is wrong: i = 2 and i = 5 miss, so the six cards give four right
            // and two wrong.
            answer(i % 3 != 2);
            page()->moveNext();
        }
        // The seventh card is answered without moving on, so the picture shows an answered card
        // together with the estimate.
        answer(true);
        QVERIFY(!page()->estimateLabel()->text().isEmpty());
        shot(QStringLiteral("03_mid_run"), page());
    }

    void endQuestionAndResult()
    {
        QTest::mouseClick(page()->finishButton(), Qt::LeftButton);
        TovMessageBox* question = m_window->findChild<TovMessageBox*>(QStringLiteral("finishEvaluate"));
        QVERIFY(question && question->isVisible());
        shot(QStringLiteral("04_end_question"), page());
        VokTest::pressBox(question, QDialogButtonBox::Yes);
        EvaluateFinishBox* box = page()->resultBox();
        QVERIFY(box && box->isVisible());
        box->saveCheckBox()->setChecked(false);
        shot(QStringLiteral("05_result_box"), box);
        box->endButton()->click();
        QVERIFY(!page()->isVisible());
    }

    void history()
    {
        m_window->onEvaluate();
        QTest::mouseClick(m_window->evaluateOptionSheet()->historyButton(), Qt::LeftButton);
        auto* history = m_window->findChild<HistorySheet*>();
        QVERIFY(history && history->isVisible());
        QVERIFY(history->plot());
        // The session has completed exactly one estimate, hence a single point on the curve.
        QCOMPARE(int(VokTest::chartCurve(history->plot()->widget(), QStringLiteral("history"))->dataSize()), 1);
        shot(QStringLiteral("06_history"), history);
        history->closeSheet();
        m_window->evaluateOptionSheet()->closeSheet();
    }

    void playing()
    {
        AppPref::instance()->setValue(PlaySheet::intervalKey(), 1);
        // As the study option dialog starts it for "all items".
        play()->start(VokPlayController::AllItemsMode, m_books.at(0), 1, VokPlayController::NoLevel, 8);
        m_window->showSheet(play());
        QVERIFY(play()->isVisible());
        QVERIFY(play()->isPlaying());
        // The web view becomes visible some time after the sheet does, so this is polled; the wait
        // that follows gives the page time to paint.
        QTRY_VERIFY(play()->container()->webView()->isVisible());
        QTest::qWait(800);
        shot(QStringLiteral("07_playing"), play());
    }

    void fadedAndFinished()
    {
        m_clock->advanceSecs(6);
        // Moves the fake clock on and fires the idle timer by hand, so the fade starts without
        // sitting through the real idle time.
        QMetaObject::invokeMethod(play()->idleTimer(), "timeout");
        QPropertyAnimation* fade = play()->fadeAnimation();
        QVERIFY(fade);
        // Jumping to the end of the animation brings the controls to their final hidden state at
        // once.
        fade->setCurrentTime(fade->duration());
        QVERIFY(!play()->controlFrame()->isVisible());
        QTest::qWait(300);
        shot(QStringLiteral("08_controls_faded"), play());
        m_clock->advanceSecs(1);
        play()->onToLastItem();
        // Stepping on from the last item is what ends the play and brings the controls back.
        play()->onToNextItem();
        QCOMPARE(play()->tipLabel()->text(), QStringLiteral("Play finished."));
        // The tip is seen: it has room above the controls.
        QVERIFY(play()->tipLabel()->isVisible());
        // A label squeezed by its layout still counts as visible, so its height is compared with
        // what its text needs.
        QVERIFY(play()->tipLabel()->height() >= play()->tipLabel()->sizeHint().height());
        QVERIFY(play()->controlFrame()->isVisible());
        // The same animation, now bringing the controls back, is again run to its end so that the
        // picture does not catch them half faded.
        fade->setCurrentTime(fade->duration());
        QTest::qWait(300);
        shot(QStringLiteral("09_play_finished"), play());
        play()->closeSheet();
    }
};

VOK_TEST_MAIN_WEB(TestEstimateShots, VokApplication)
#include "tst_estimateshots.moc"
