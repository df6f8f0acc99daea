#include <memory>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include "choiceview.h"
#include "evaluatefinishbox.h"
#include "evaluatesheet.h"
#include "evaluatesupport.h"
#include "examchoicequestion.h"
#include "examsupport.h"
#include "mediafixture.h"
#include "speaker.h"
#include "vokevaluatecontroller.h"
#include "voklearntimer.h"
#include "vokrefusedanswernote.h"
#include "vokshortcutdialog.h"

using VokTest::DataFixture;

// The estimate page over a kbase with four small books and a sample of 50:
// answers by option and by "Forget", the pause after an answer, the end
// question with items left, the result box's save box and what it saves,
// and closing the program mid-run.
class TestEvaluateSheet : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<EvaluateSheet> m_page;
    static constexpr int Samples = 50;

    EvaluateSheet* page() { return m_page.get(); }
    VokEvaluateController* controller() { return VokEvaluateController::instance(); }
    ExamChoiceQuestion* card() { return qobject_cast<ExamChoiceQuestion*>(page()->card()); }
    int position() { return page()->positionLabel()->text().toInt(); }
    int answered() { return controller()->passedCount() + controller()->unpassedCount(); }
    bool flag(const char* name) { return page()->property(name).toBool(); }
    int historyRows()
    {
        return m_fixture->scalar(m_fixture->userFile(), QStringLiteral("select count(*) from estvocabs")).toInt();
    }

    void clickOption(int option)
    {
        QVERIFY(card());
        QFrame* frame = card()->view()->optionFrames().value(option);
        QVERIFY(frame && frame->isVisible());
        QTest::mouseClick(frame, Qt::LeftButton);
    }
    void answer(bool right)
    {
        const int correct = card()->view()->correctIndex();
        clickOption(right ? correct : (correct + 1) % 4);
    }
    // The move an answer schedules after its second's pause, fired instead
    // of waited for.
    void fireMove()
    {
        QVERIFY(page()->nextTimer()->isActive());
        QCOMPARE(page()->nextTimer()->interval(), 1000);
        page()->nextTimer()->stop();
        page()->moveNext();
    }
    void answerItems(int count)
    {
        for (int i = 0; i < count; ++i) {
            answer(true);
            fireMove();
        }
    }
    // A key typed on the page, as the user types it: the card's shortcuts
    // take it.
    void key(Qt::Key k)
    {
        QTest::keyClick(page()->window(), k);
        QCoreApplication::processEvents();
    }
    EvaluateFinishBox* endRun(QDialogButtonBox::StandardButton button)
    {
        QTest::mouseClick(page()->finishButton(), Qt::LeftButton);
        if (TovMessageBox* question = VokTest::shownBox(QStringLiteral("finishEvaluate")))
            VokTest::pressBox(question, button);
        return page()->resultBox();
    }

private slots:
    void initTestCase()
    {
        VokKrecord::registerMetaTypes();
        VokTest::workOffline();
        QVERIFY(VokTest::selectShippedSkin());
    }

    void init()
    {
        m_fixture.reset(new DataFixture);
        m_fixture->addKbase(1, 0, 0);
        const QStringList books =
            VokTest::makeEstimateBooks(*m_fixture, {5, 15, 20, 10}, {1000, 3000, 8000, 12000}).ids;
        VokTest::setEstimateRow(*m_fixture, 1, books);
        VokTest::quietLearnSettings();
        AppPref::instance()->setValue(VokShortCutDialog::hideKey(), true);
        m_page.reset(new EvaluateSheet);
        m_page->resize(800, 640);
        m_page->show();
        QApplication::setActiveWindow(m_page.get());
        page()->start(1, Samples);
    }

    void cleanup()
    {
        m_page.reset();
        for (TovMessageBox* box : VokTest::visibleWindows<TovMessageBox>())
            delete box;
        m_fixture.reset();
    }

    void anAnswerPausesAndRefusesClicksMeanwhile()
    {
        QCOMPARE(position(), 1);
        QCOMPARE(page()->totalLabel()->text(), QStringLiteral("/50"));
        QVERIFY(page()->estimateLabel()->text().isEmpty());
        answer(true);
        QCOMPARE(controller()->passedCount(), 1);
        QVERIFY(flag("skipInput"));
        QVERIFY(!page()->estimateLabel()->text().isEmpty());
        // A second click within the pause neither counts nor moves; the
        // page says it was not taken.
        QVERIFY(page()->refusedNote()->isHidden());
        answer(false);
        clickOption(card()->view()->correctIndex());
        QCOMPARE(answered(), 1);
        QVERIFY(page()->refusedNote()->isVisible());
        QCOMPARE(position(), 1);
        fireMove();
        QCOMPARE(position(), 2);
        QVERIFY(!flag("skipInput"));
        QVERIFY(!flag("answerShown"));
    }

    // Every key either answers the question on screen or is refused where
    // the user sees it: a key as soon as the next question shows answers
    // it; a key or "don't know" while the answered card is still up is not
    // taken, and the page says so.
    void everyKeyIsTakenOrVisiblyRefused()
    {
        const Qt::Key keys[] = {Qt::Key_1, Qt::Key_B, Qt::Key_Space, Qt::Key_4, Qt::Key_C};
        int taken = 0;
        for (Qt::Key k : keys) {
            QCOMPARE(position(), taken + 1);
            key(k);
            ++taken;
            QCOMPARE(answered(), taken);
            key(Qt::Key_2);
            key(Qt::Key_Space);
            QCOMPARE(answered(), taken);
            QCOMPARE(position(), taken);
            QVERIFY(page()->refusedNote()->isVisible());
            // The user waits for the next question.
            QTRY_COMPARE_WITH_TIMEOUT(position(), taken + 1, 30000);
        }
        QCOMPARE(answered(), taken);
    }

    void forgetCountsOnlyAnUnansweredCard()
    {
        QTest::mouseClick(page()->forgetButton(), Qt::LeftButton);
        QCOMPARE(controller()->unpassedCount(), 1);
        QVERIFY(page()->nextTimer()->isActive());
        QTest::mouseClick(page()->forgetButton(), Qt::LeftButton);
        QCOMPARE(controller()->unpassedCount(), 1);
        fireMove();
        // An item answered by its option: "Forget" counts nothing.
        answer(true);
        QTest::mouseClick(page()->forgetButton(), Qt::LeftButton);
        QCOMPARE(controller()->passedCount(), 1);
        QCOMPARE(controller()->unpassedCount(), 1);
        QCOMPARE(position(), 2);
    }

    // "Don't know" (Forget or Space), then an option within the pause: the
    // item was counted once and the option adds nothing, right or wrong.
    void anItemCountedOnceIgnoresFurtherInput_data()
    {
        QTest::addColumn<bool>("right");
        QTest::newRow("the right option") << true;
        QTest::newRow("a wrong option") << false;
    }
    void anItemCountedOnceIgnoresFurtherInput()
    {
        QFETCH(bool, right);
        for (int item = 0; item < 3; ++item) {
            emit card()->sglKeyUnkown();
            answer(right);
            fireMove();
        }
        QCOMPARE(controller()->passedCount(), 0);
        QCOMPARE(controller()->unpassedCount(), 3);
        QCOMPARE(controller()->estimate(), 0);
        QVERIFY(page()->estimateLabel()->text().isEmpty());
        // The end still asks about the items not answered.
        EvaluateFinishBox* box = endRun(QDialogButtonBox::Yes);
        QVERIFY(box);
        QCOMPARE(box->countLabel()->text().toInt(), 0);
    }

    // "Don't know" is not passed; the result's unknown count and the end
    // question count only the samples never answered.
    void dontKnowIsUnpassedAndUnknownIsUnanswered()
    {
        answerItems(3);
        answer(false);
        fireMove();
        for (int item = 0; item < 2; ++item) {
            emit card()->sglKeyUnkown();
            fireMove();
        }
        QTest::mouseClick(page()->finishButton(), Qt::LeftButton);
        TovMessageBox* question = VokTest::shownBox(QStringLiteral("finishEvaluate"));
        QVERIFY(question);
        bool named = false;
        for (QLabel* label : question->findChildren<QLabel*>())
            named =
                named
                || label->text() == QStringLiteral("And 44 entries didn't answer. Are you sure you end assessment?");
        QVERIFY(named);
        VokTest::pressBox(question, QDialogButtonBox::Yes);
        EvaluateFinishBox* box = page()->resultBox();
        QVERIFY(box);
        QCOMPARE(box->passedLabel()->text(), QStringLiteral("Passed: 3"));
        QCOMPARE(box->unpassedLabel()->text(), QStringLiteral("Unpassed: 3"));
        QCOMPARE(box->unknownLabel()->text(), QStringLiteral("Unkown: 44"));
    }

    // A kbase without estimate books draws nothing: the page says it cannot
    // be estimated yet, never opens the result box and never saves.
    void anEmptyDrawIsNeverSaved()
    {
        VokTest::setEstimateRow(*m_fixture, 1, {});
        page()->start(1, Samples);
        QCOMPARE(controller()->itemCount(), 0);
        QVERIFY(!page()->resultBox());
        TovMessageBox* note = VokTest::shownBox(QStringLiteral("cannotEstimate"));
        QVERIFY(note);
        QVERIFY(!VokLearnTimer::instance()->isRunning());
        QVERIFY(!controller()->saveHistory(10));
        // Closing the program meanwhile asks nothing.
        QVERIFY(page()->canClose());
        QVERIFY(!VokTest::shownBox(QStringLiteral("finishEvaluate")));
        VokTest::pressBox(note, QDialogButtonBox::Ok);
        QVERIFY(!page()->isVisible());
        QVERIFY(!page()->resultBox());
        QCOMPARE(historyRows(), 0);
    }

    // The estimate's time waits while its tip is read.
    void theTimeWaitsWhileTheTipIsShown()
    {
        AppPref::instance()->setValue(VokShortCutDialog::hideKey(), false);
        page()->start(1, Samples);
        VokShortCutDialog* tip = page()->tipDialog();
        QVERIFY(tip);
        QTRY_VERIFY(tip->isVisible());
        QVERIFY(!VokLearnTimer::instance()->isRunning());
        tip->findChild<QPushButton*>(QStringLiteral("dialog_yes"))->click();
        QVERIFY(!tip->isVisible());
        QVERIFY(VokLearnTimer::instance()->isRunning());
    }

    void anEarlyEndAsksAndIsNotSavedUnlessUnticked()
    {
        answerItems(10);
        QTest::mouseClick(page()->finishButton(), Qt::LeftButton);
        TovMessageBox* question = VokTest::shownBox(QStringLiteral("finishEvaluate"));
        QVERIFY(question);
        bool named = false;
        for (QLabel* label : question->findChildren<QLabel*>())
            named = named || label->text() == QStringLiteral("And 40 entries didn't answer. Are you sure you end assessment?");
        QVERIFY(named);
        // No: the run goes on.
        VokTest::pressBox(question, QDialogButtonBox::No);
        QVERIFY(!page()->resultBox());
        QVERIFY(!flag("finishedBtnClicked"));
        answerItems(1);
        QCOMPARE(position(), 12);

        EvaluateFinishBox* box = endRun(QDialogButtonBox::Yes);
        QVERIFY(box);
        QVERIFY(box->saveCheckBox()->isChecked());
        // The ticked box says why, for as long as it stays ticked.
        QVERIFY(box->notSavedReasonLabel()->isVisible());
        QCOMPARE(box->notSavedReasonLabel()->text(),
                 QStringLiteral("The evaluation ended before its last sample, so this record is not saved unless you "
                                "untick the box."));
        box->saveCheckBox()->click();
        QVERIFY(box->notSavedReasonLabel()->isHidden());
        box->saveCheckBox()->click();
        QVERIFY(box->notSavedReasonLabel()->isVisible());
        QCOMPARE(box->passedLabel()->text(), QStringLiteral("Passed: 11"));
        QCOMPARE(box->unknownLabel()->text(), QStringLiteral("Unkown: 39"));
        QVERIFY(!box->viewScoreButton()->isVisible());
        // Answers after the end count nothing.
        clickOption(0);
        QCOMPARE(answered(), 11);
        box->endButton()->click();
        QCOMPARE(historyRows(), 0);
        QVERIFY(!page()->isVisible());
    }

    // The result box closed by its close button goes back into the run:
    // an option picked on the card shows the answer, counts and moves on,
    // and the end asks again with the new count. A run whose samples were
    // all answered stays on its last item and moves nowhere.
    void aClosedResultBoxGoesBackIntoTheRun()
    {
        answerItems(10);
        EvaluateFinishBox* box = endRun(QDialogButtonBox::Yes);
        QVERIFY(box);
        box->close();
        QVERIFY(!page()->resultBox());
        QCOMPARE(position(), 11);
        clickOption(0);
        QVERIFY(flag("answerShown"));
        QCOMPARE(answered(), 11);
        fireMove();
        QCOMPARE(position(), 12);
        box = endRun(QDialogButtonBox::Yes);
        QVERIFY(box);
        QCOMPARE(box->unknownLabel()->text(), QStringLiteral("Unkown: 39"));
        box->close();

        answerItems(Samples - 12);
        answer(true);
        fireMove();
        box = page()->resultBox();
        QVERIFY(box);
        box->close();
        QCOMPARE(position(), Samples);
        QVERIFY(!page()->nextTimer()->isActive());
        QVERIFY(!VokLearnTimer::instance()->isRunning());
    }

    void aFinishedRunIsSavedOnce()
    {
        answerItems(Samples - 1);
        QCOMPARE(position(), Samples);
        answer(false);
        // The last move ends the run: all answered, no question asked.
        fireMove();
        EvaluateFinishBox* box = page()->resultBox();
        QVERIFY(box);
        QVERIFY(!VokTest::shownBox(QStringLiteral("finishEvaluate")));
        QVERIFY(!box->saveCheckBox()->isChecked());
        QVERIFY(box->notSavedReasonLabel()->isHidden());
        QCOMPARE(box->countLabel()->text().toInt(), controller()->estimate());
        box->endButton()->click();
        QCOMPARE(historyRows(), 1);
        QCOMPARE(m_fixture->scalar(m_fixture->userFile(), QStringLiteral("select finish from estvocabs")).toInt(),
                 Samples - 1);
        QCOMPARE(m_fixture->scalar(m_fixture->userFile(), QStringLiteral("select quantity from estvocabs")).toInt(),
                 controller()->estimate());
    }

    void restartSavesTheRunAndDrawsAgain()
    {
        answerItems(Samples);
        EvaluateFinishBox* box = page()->resultBox();
        QVERIFY(box);
        box->restartButton()->click();
        QCOMPARE(historyRows(), 1);
        QCOMPARE(position(), 1);
        QCOMPARE(answered(), 0);
        QVERIFY(page()->estimateLabel()->text().isEmpty());
        answer(true);
        QCOMPARE(controller()->passedCount(), 1);
    }

    void closingMidRunAsksAndAnswersTheCloseRequest()
    {
        answerItems(3);
        QSignalSpy exit(page(), &VokSheet::exitNotify);
        QVERIFY(!page()->canClose());
        QVERIFY(VokTest::pressBox(VokTest::shownBox(QStringLiteral("finishEvaluate")), QDialogButtonBox::No));
        QCOMPARE(exit.count(), 1);
        QCOMPARE(exit.first().first().toBool(), false);
        QVERIFY(!page()->resultBox());
        // The run goes on.
        answerItems(1);
        QCOMPARE(position(), 5);

        QVERIFY(!page()->canClose());
        QVERIFY(VokTest::pressBox(VokTest::shownBox(QStringLiteral("finishEvaluate")), QDialogButtonBox::Yes));
        QCOMPARE(exit.count(), 2);
        QCOMPARE(exit.last().first().toBool(), true);
        QVERIFY(page()->resultBox());
        QVERIFY(page()->canClose());
    }

    void tickingTheTipAwayIsRemembered()
    {
        AppPref::instance()->setValue(VokShortCutDialog::hideKey(), false);
        page()->start(1, Samples);
        VokShortCutDialog* tip = page()->tipDialog();
        QVERIFY(tip);
        QTRY_VERIFY(tip->isVisible());
        tip->hideCheckBox()->setChecked(true);
        tip->findChild<QPushButton*>(QStringLiteral("dialog_yes"))->click();
        QVERIFY(VokShortCutDialog::isHidden());
        QVERIFY(!tip->isVisible());
        QVERIFY(page()->isEnabled());
    }

    // The tip's OK is the skin's accent button, worded as the message
    // boxes' OK and without the desktop theme's icon.
    void tipAnswersWithTheSkinsOkButton()
    {
        AppPref::instance()->setValue(VokShortCutDialog::hideKey(), false);
        page()->start(1, Samples);
        VokShortCutDialog* tip = page()->tipDialog();
        QVERIFY(tip);
        QTRY_VERIFY(tip->isVisible());
        auto* ok = tip->findChild<QPushButton*>(QStringLiteral("dialog_yes"));
        QVERIFY(ok);
        QVERIFY(ok->icon().isNull());
        QCOMPARE(ok->text(), QCoreApplication::translate("QDialogButtonBox2222", "OK"));
        QPushButton plain(QStringLiteral("x"), tip);
        plain.resize(ok->size());
        plain.ensurePolished();
        auto edgeColour = [](QWidget* button) {
            const QImage image = button->grab().toImage();
            return image.pixelColor(image.width() / 8, image.height() / 2);
        };
        QVERIFY2(edgeColour(ok) != edgeColour(&plain), qPrintable(edgeColour(ok).name()));
        tip->close();
    }
};

VOK_TEST_MAIN(TestEvaluateSheet)
#include "tst_evaluatesheet.moc"
