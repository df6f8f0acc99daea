#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "choiceview.h"
#include "evaluatefinishbox.h"
#include "evaluateoptionsheet.h"
#include "evaluatesheet.h"
#include "evaluatesupport.h"
#include "examchoicequestion.h"
#include "examsupport.h"
#include "fakeclock.h"
#include "fakesoundplayer.h"
#include "learnsheet.h"
#include "mainanswer.h"
#include "mainframe.h"
#include "mainsheet.h"
#include "mediafixture.h"
#include "playsheet.h"
#include "studyoptionsheet.h"
#include "vokchangekbasemenu.h"
#include "vokevaluatecontroller.h"
#include "voklearncontroller.h"
#include "voklearntimer.h"
#include "vokplaycontroller.h"
#include "voksheetmanager.h"
#include "vokshortcutdialog.h"
#include "vokstatview.h"
#include "vokuserinfostat.h"
#include "webfixture.h"
#include "windowfixture.h"

using VokTest::DataFixture;

// The estimate and auto-play reached from the main window: the estimate
// starts on the kbase the home page shows when that one has estimate books
// and on one that has otherwise, its first-use tip lies over the estimate
// page and keeps the page's keys off until it is closed, its clock goes on
// while the user answers and books nothing on a learn item, and the study
// option dialog's choice to play shows the playing page.
class TestEstimateWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<FakeClock> m_clock;
    MainWindow* m_window = nullptr;
    QStringList m_books;

    EvaluateOptionSheet* options() { return m_window->evaluateOptionSheet(); }
    void clickEstimate()
    {
        auto* entry = m_window->findChild<QToolButton*>(QStringLiteral("evaluate"));
        QVERIFY(entry);
        entry->click();
        QVERIFY(options()->isVisible());
    }
    // The kbases the option page's menu offers, as it builds them when it
    // shows.
    QList<int> menuKbases()
    {
        QMenu* menu = options()->kbaseMenu()->menu();
        emit menu->aboutToShow();
        QList<int> kbiids;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                kbiids << action->data().toInt();
        }
        return kbiids;
    }
    // A run of 50 samples from the option page, past its tip.
    EvaluateSheet* startRun()
    {
        clickEstimate();
        options()->sampleButtons()->button(0)->click();
        EvaluateSheet* page = m_window->evaluateSheet();
        if (VokShortCutDialog* tip = page->tipDialog())
            tip->findChild<QPushButton*>(QStringLiteral("dialog_yes"))->click();
        return page;
    }
    // The run's result box, asked for with the end button (under a skin
    // the question lies in the window).
    EvaluateFinishBox* endRun(EvaluateSheet* page)
    {
        QTest::mouseClick(page->finishButton(), Qt::LeftButton);
        for (TovMessageBox* question : m_window->findChildren<TovMessageBox*>(QStringLiteral("finishEvaluate"))) {
            if (question->isVisible())
                VokTest::pressBox(question, QDialogButtonBox::Yes);
        }
        return page->resultBox();
    }
    void typeKey(Qt::Key key) { QTest::keyClick(m_window->outerWidget()->windowHandle(), key); }
    // The seconds the learn controller booked on its session's items.
    static int learnItemSeconds()
    {
        int seconds = 0;
        for (const VokLearnEntry& entry : VokLearnController::instance()->algorithm().entries())
            seconds += entry.seconds;
        return seconds;
    }
    // The user's time passes one second at a time, as the clock's ticks see
    // it.
    void pass(int seconds)
    {
        for (int s = 0; s < seconds; ++s) {
            m_clock->advanceSecs(1);
            VokLearnTimer::instance()->tick();
        }
    }

private slots:
    void initTestCase()
    {
        VokKrecord::registerMetaTypes();
        QVERIFY(VokTest::selectShippedSkin());
    }

    void init()
    {
        FakeSoundPlayer::install();
        VokTest::workOffline();
        m_fixture.reset(new DataFixture);
        m_fixture->addKbase(1, 1, 1);
        m_fixture->addKbase(2, 1, 1);
        m_books = VokTest::makeEstimateBooks(*m_fixture, {8, 20, 25, 12}, {1000, 3000, 8000, 12000}).ids;
        VokTest::setEstimateRow(*m_fixture, 1, m_books);
        VokTest::setEstimateRow(*m_fixture, 2, m_books);
        VokTest::installCardPages(*m_fixture);
        VokTest::quietLearnSettings();
        AppPref::instance()->setValue(VokShortCutDialog::hideKey(), false);
        AppPref::instance()->setCurrentBookId(m_books.at(1));
        m_clock.reset(new FakeClock);
        m_window = VokTest::openMainWindow(QRect(0, 0, 820, 680));
    }

    void cleanup()
    {
        StudyOptionSheet::instance()->hide();
        VokTest::closeMainWindow(m_window);
        StudyOptionSheet::destroyInstance();
        m_clock.reset();
        m_fixture.reset();
        FakeSoundPlayer::uninstall();
    }

    // Not the current book's kbase: the one whose figures the home page
    // shows, which the user chose there.
    void estimateStartsOnTheKbaseTheHomePageShows()
    {
        m_window->mainSheet()->mainFrame()->userinfoStat()->statView()->setKbase(2);
        clickEstimate();
        QCOMPARE(options()->currentKbaseId(), 2);
    }

    // A kbase without estimate books (a word kbase whose books never came)
    // is neither chosen nor offered; with none that has them, no run is
    // offered at all.
    void onlyKbasesWithEstimateBooksAreOffered_data()
    {
        QTest::addColumn<bool>("anyWithBooks");
        QTest::newRow("the first kbase with books") << true;
        QTest::newRow("no kbase with books") << false;
    }
    void onlyKbasesWithEstimateBooksAreOffered()
    {
        QFETCH(bool, anyWithBooks);
        m_fixture->addKbase(3, 1, 1);
        if (!anyWithBooks) {
            VokTest::setEstimateRow(*m_fixture, 1, {});
            VokTest::setEstimateRow(*m_fixture, 2, {m_books.at(0), m_books.at(1), m_books.at(2)});
        }
        m_window->mainSheet()->mainFrame()->userinfoStat()->statView()->setKbase(3);
        clickEstimate();
        if (!anyWithBooks) {
            QVERIFY(menuKbases().isEmpty());
            for (QAbstractButton* button : options()->sampleButtons()->buttons()) {
                QVERIFY(!button->isEnabled());
                // A click that comes anyway starts nothing.
                options()->onStartEvaluate(options()->sampleButtons()->id(button));
            }
            QVERIFY(options()->isVisible());
            QVERIFY(!m_window->evaluateSheet()->isVisible());
            QVERIFY(!VokTest::shownBox());
            return;
        }
        QCOMPARE(options()->currentKbaseId(), 1);
        const QList<int> offered = menuKbases();
        QVERIFY(offered.contains(1) && offered.contains(2));
        QVERIFY(!offered.contains(3));
        // Picked anyway (a menu built before it lost its books): the page
        // stays on a kbase it can estimate.
        options()->onKbaseChanged(3);
        QCOMPARE(options()->currentKbaseId(), 1);
        EvaluateSheet* page = startRun();
        QVERIFY(page->isVisible());
        QCOMPARE(page->kbaseId(), 1);
        QCOMPARE(page->controller()->itemCount(), 50);
        QVERIFY(!VokTest::shownBox(QStringLiteral("cannotEstimate")));
        QVERIFY(page->card());
        page->closeSheet();
    }

    // An answer or a new item keeps the estimate's clock going for as long
    // as the run lasts; half a minute without either stops it until the
    // next answer. None of that time is booked on the items a learning
    // session left behind.
    void theRunsClockCountsItsOwnTime()
    {
        m_window->onLearn();
        StudyOptionSheet::instance()->button(StudyOptionSheet::LearnNew)->click();
        LearnSheet* learn = m_window->learnSheet();
        QTRY_VERIFY(learn->isVisible() && learn->currentCard());
        pass(5);
        learn->closeSheet();
        QVERIFY(VokLearnController::instance()->count() > 0);
        const int learned = learnItemSeconds();

        EvaluateSheet* page = startRun();
        VokLearnTimer* clock = VokLearnTimer::instance();
        const auto answer = [page] {
            auto* card = qobject_cast<ExamChoiceQuestion*>(page->card());
            QVERIFY(card);
            QTest::mouseClick(card->view()->optionFrames().value(0), Qt::LeftButton);
            QVERIFY(page->nextTimer()->isActive());
            page->nextTimer()->stop();
            page->moveNext();
        };
        // Eight answers, nine seconds apart.
        for (int round = 0; round < 8; ++round) {
            pass(9);
            QVERIFY2(clock->isRunning(), qPrintable(QStringLiteral("stopped by %1 s").arg(9 * (round + 1))));
            answer();
        }
        // Away from the keys: the clock stops half a minute after the last
        // answer and counts again from the next one.
        pass(45);
        QVERIFY(!clock->isRunning());
        answer();
        QVERIFY(clock->isRunning());
        pass(3);
        QCOMPARE(learnItemSeconds(), learned);

        QTest::mouseClick(page->finishButton(), Qt::LeftButton);
        QVERIFY(VokTest::pressBox(VokTest::shownBox(QStringLiteral("finishEvaluate")), QDialogButtonBox::Yes));
        QVERIFY(page->resultBox());
        // 72 s of answers, 30 s until the stop, 3 s after the last answer.
        QCOMPARE(page->resultBox()->timeLabel()->text(), QStringLiteral("Time: 00:01:45"));
        QCOMPARE(learnItemSeconds(), learned);
        page->resultBox()->endButton()->click();
        QVERIFY(!page->isVisible());
    }

    void tipLiesOverItsPage()
    {
        clickEstimate();
        options()->sampleButtons()->button(0)->click();
        EvaluateSheet* page = m_window->evaluateSheet();
        QVERIFY(page->isVisible());
        QCOMPARE(VokSheetManager::instance()->at(0), page);
        VokShortCutDialog* tip = page->tipDialog();
        QVERIFY(tip && tip->isVisible());
        // The tip lies on the window's dialog frame, which covers the page:
        // a click in the middle of the tip reaches the tip or that frame,
        // never the page beneath.
        QWidget* area = m_window->centralWidget();
        QWidget* hit = area->childAt(tip->mapTo(area, tip->rect().center()));
        QVERIFY(hit);
        QVERIFY2(hit == tip || tip->isAncestorOf(hit) || hit == tip->parentWidget(),
                 qPrintable(QString::fromLatin1(hit->metaObject()->className()) + " " + hit->objectName()));
        QVERIFY(!page->isAncestorOf(hit));
        // The page's answer keys wait under the tip.
        QVERIFY(!page->isEnabled());
        tip->findChild<QPushButton*>(QStringLiteral("dialog_yes"))->click();
        QVERIFY(!tip->isVisible());
        QVERIFY(page->isEnabled());
        page->closeSheet();
    }

    // The tip closes by the keys that answer a box, typed to the window as
    // the user types them; the page beneath, whose Space is "Forget", takes
    // none of them, and its run goes on from the first question.
    void theTipClosesByTheKeysOfABox_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }

    void theTipClosesByTheKeysOfABox()
    {
        QFETCH(int, key);
        // As the program runs, under a skin: the tip lies over the page on
        // the window's dialog frame (made without one, after the fixture
        // started the skins afresh, it would be a window of its own).
        QVERIFY(VokTest::selectShippedSkin());
        clickEstimate();
        options()->sampleButtons()->button(0)->click();
        EvaluateSheet* page = m_window->evaluateSheet();
        VokShortCutDialog* tip = page->tipDialog();
        QVERIFY(tip && tip->isVisible() && !tip->isWindow());
        QTest::keyClick(m_window->outerWidget()->windowHandle(), Qt::Key(key));
        QVERIFY(!tip->isVisible());
        QVERIFY(page->isEnabled());
        VokEvaluateController* run = VokEvaluateController::instance();
        QCOMPARE(run->passedCount() + run->unpassedCount(), 0);
        page->closeSheet();
    }

    // The result box draws End Evaluate as its main answer, and the keys
    // that answer a box give it (the page beneath takes Space for
    // "Forget").
    void resultBoxEndsByTheKeysOfABox_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void resultBoxEndsByTheKeysOfABox()
    {
        QFETCH(int, key);
        // Under a skin, as the program runs: the box lies over the page.
        QVERIFY(VokTest::selectShippedSkin());
        EvaluateSheet* page = startRun();
        EvaluateFinishBox* result = endRun(page);
        QVERIFY(result && result->isVisible() && !result->isWindow());
        QCOMPARE(VokTest::mainAnswers(result), QStringList{QStringLiteral("End Evaluate")});
        typeKey(Qt::Key(key));
        QVERIFY(!page->isVisible());
        QVERIFY(!page->resultBox());
    }

    // Escape on the result box goes back into the run, as it goes back into
    // an exam: the time runs again and the page takes answers by click and
    // by key. A run ended in the pause after an answer goes on to the next
    // item.
    void escapeOnTheResultBoxGoesBackIntoTheRun_data()
    {
        QTest::addColumn<bool>("inPause");
        QTest::newRow("ended between items") << false;
        QTest::newRow("ended in the pause after an answer") << true;
    }
    void escapeOnTheResultBoxGoesBackIntoTheRun()
    {
        QFETCH(bool, inPause);
        QVERIFY(VokTest::selectShippedSkin());
        EvaluateSheet* page = startRun();
        VokEvaluateController* run = VokEvaluateController::instance();
        const auto pickFirstOption = [page] {
            auto* card = qobject_cast<ExamChoiceQuestion*>(page->card());
            QVERIFY(card);
            QTest::mouseClick(card->view()->optionFrames().value(0), Qt::LeftButton);
        };
        pickFirstOption();
        QVERIFY(page->nextTimer()->isActive());
        if (!inPause) {
            page->nextTimer()->stop();
            page->moveNext();
        }
        QVERIFY(endRun(page));
        QVERIFY(!VokLearnTimer::instance()->isRunning());
        typeKey(Qt::Key_Escape);
        QVERIFY(!page->resultBox());
        QVERIFY(page->isEnabled());
        QVERIFY(VokLearnTimer::instance()->isRunning());
        QCOMPARE(page->nextTimer()->isActive(), inPause);
        if (inPause) {
            page->nextTimer()->stop();
            page->moveNext();
        }
        QCOMPARE(page->positionLabel()->text(), QStringLiteral("2"));
        pickFirstOption();
        QCOMPARE(run->passedCount() + run->unpassedCount(), 2);
        page->nextTimer()->stop();
        page->moveNext();
        // Space is the page's "Forget" again.
        typeKey(Qt::Key_Space);
        QCOMPARE(run->unpassedCount() + run->passedCount(), 3);
        QVERIFY(page->nextTimer()->isActive());
        page->closeSheet();
    }

    // The estimate's question "end assessment?" holds the close: a second
    // close while it waits for the answer is refused, and No keeps the page.
    void aSecondCloseWaitsForTheEstimatesAnswer()
    {
        clickEstimate();
        options()->sampleButtons()->button(0)->click();
        EvaluateSheet* page = m_window->evaluateSheet();
        page->tipDialog()->findChild<QPushButton*>(QStringLiteral("dialog_yes"))->click();
        const auto requestClose = [this] {
            QCloseEvent event;
            QCoreApplication::sendEvent(m_window, &event);
            return event.isAccepted();
        };
        QVERIFY(!requestClose());
        QVERIFY(VokTest::shownBox());
        QCOMPARE(VokTest::shownBox()->objectName(), QStringLiteral("finishEvaluate"));
        QVERIFY2(!requestClose(), "a second close went past the page's question");
        QVERIFY(m_window->outerWidget()->isVisible());
        VokTest::shownBox()->buttonBox()->button(QDialogButtonBox::No)->click();
        QVERIFY(page->isVisible());
        page->closeSheet();
    }

    void playChoiceShowsThePlayingPage()
    {
        // A book's every level leaves the choice to the study option dialog.
        m_window->onPlay(m_books.at(0), 1, VokPlayController::NoLevel, 8);
        QVERIFY(StudyOptionSheet::instance()->isVisible());
        QVERIFY(StudyOptionSheet::instance()->playMode());
        emit StudyOptionSheet::instance()->play(VokPlayController::AllItemsMode, m_books.at(0), 1,
                                                 VokPlayController::NoLevel, 8);
        PlaySheet* play = m_window->playSheet();
        QCOMPARE(VokSheetManager::instance()->at(0), play);
        QCOMPARE(play->geometry(), m_window->centralWidget()->rect());
        QVERIFY(play->isPlaying());
        QCOMPARE(play->currentKrecord().question, QStringLiteral("b1w1"));
        play->closeSheet();
    }
};

VOK_TEST_MAIN_WEB(TestEstimateWindow, VokApplication)
#include "tst_estimatewindow.moc"
