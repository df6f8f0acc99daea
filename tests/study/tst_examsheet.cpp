#include <memory>

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include "answercardwidget.h"
#include "choiceview.h"
#include "evaluatefinishbox.h"
#include "examchoicequestion.h"
#include "examsheet.h"
#include "examsupport.h"
#include "fakeclock.h"
#include "mediafixture.h"
#include "recitequestion.h"
#include "speaker.h"
#include "vokexamcontroller.h"
#include "voklearntimer.h"
#include "vokrefusedanswernote.h"

using VokTest::DataFixture;

// The exam page on a book of six words (asked as choices) and two recite
// lines (judged by the user): answers, jumps and revisits, the hand-in,
// every way out of the score box and the rows it leaves, the score view,
// closing the program mid-exam, the first and last item, the exam's clock,
// and the answer card area's setting.
class TestExamSheet : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<ExamSheet> m_page;
    const QString m_book = QStringLiteral("5b00000000000000000000a1");
    static constexpr int Items = 8;

    ExamSheet* page() { return m_page.get(); }
    VokExamController* controller() { return VokExamController::instance(); }
    ExamChoiceQuestion* choiceCard() { return qobject_cast<ExamChoiceQuestion*>(page()->currentCard()); }
    ReciteQuestion* reciteCard() { return qobject_cast<ReciteQuestion*>(page()->currentCard()); }
    // The skin sets the colour of answered (and skipped) numbers.
    QColor answeredColour() { return page()->answerCard()->property("answeredColor").value<QColor>(); }
    int position() { return page()->positionLabel()->text().toInt(); }
    bool flag(const char* name) { return page()->property(name).toBool(); }
    int examRows()
    {
        return m_fixture->scalar(m_fixture->userFile(), QStringLiteral("select count(*) from exams")).toInt();
    }
    QVariant examValue(const char* column)
    {
        return m_fixture->scalar(m_fixture->userFile(),
                                 QStringLiteral("select %1 from exams").arg(QLatin1String(column)));
    }

    void start()
    {
        QSignalSpy found(page(), &ExamSheet::getKrecordsSucceed);
        page()->start(m_book, 1, -1, Items, 0);
        QCOMPARE(found.count(), 1);
        QCOMPARE(found.first().first().toBool(), true);
    }
    // The index of the first item that is a recite line (or a word).
    int firstItem(bool recite)
    {
        for (int i = 0; i < controller()->count(); ++i) {
            if ((controller()->itemAt(i).qtype == 4) == recite)
                return i;
        }
        return -1;
    }
    // Goes to an item by a click on its cell of the answer card.
    void goTo(int index)
    {
        const QRect cell = page()->answerCard()->cells().value(index);
        QVERIFY(cell.isValid());
        QTest::mouseClick(page()->answerCard(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QCOMPARE(position(), index + 1);
    }
    void clickOption(int option)
    {
        QVERIFY(choiceCard());
        QFrame* frame = choiceCard()->view()->optionFrames().value(option);
        QVERIFY(frame && frame->isVisible());
        QTest::mouseClick(frame, Qt::LeftButton);
    }
    // Answers the item on screen right or wrong, by its card's way.
    void answer(bool right)
    {
        if (choiceCard()) {
            const int correct = controller()->rightOption();
            clickOption(right ? correct : (correct + 1) % 4);
        } else {
            QTest::mouseClick(page()->answerButton(right ? ExamSheet::Known : ExamSheet::Forget), Qt::LeftButton);
        }
        QVERIFY(flag("answerShown"));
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
    // Answers every item: the first `right` of them right.
    void answerAll(int right)
    {
        for (int i = 0; i < Items; ++i) {
            goTo(i);
            answer(i < right);
            page()->nextTimer()->stop();
        }
    }
    // A key typed on the page, as the user types it: the card's shortcuts
    // take it.
    void key(Qt::Key k)
    {
        QTest::keyClick(page()->window(), k);
        QCoreApplication::processEvents();
    }
    int answeredCount() { return controller()->rightCount() + controller()->wrongCount(); }
    EvaluateFinishBox* handIn(QDialogButtonBox::StandardButton button = QDialogButtonBox::Yes)
    {
        QTest::mouseClick(page()->finishButton(), Qt::LeftButton);
        if (TovMessageBox* question = VokTest::shownBox(QStringLiteral("finishExam")))
            VokTest::pressBox(question, button);
        return page()->scoreBox();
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
        VokTest::makeExamBook(*m_fixture, m_book, 6, {QStringLiteral("verse one"), QStringLiteral("verse two")});
        VokTest::quietLearnSettings();
        AppPref::instance()->remove(ExamSheet::sheetShownKey());
        m_page.reset(new ExamSheet);
        m_page->resize(800, 640);
        m_page->show();
        QApplication::setActiveWindow(m_page.get());
    }

    void cleanup()
    {
        m_page.reset();
        for (TovMessageBox* box : VokTest::visibleWindows<TovMessageBox>())
            delete box;
        // The fixture takes the controller, the card factory and the page
        // stack down with the data store.
        m_fixture.reset();
    }

    void answerJumpRevisitAndHandIn()
    {
        start();
        QCOMPARE(controller()->count(), Items);
        QCOMPARE(page()->positionLabel()->text(), QStringLiteral("1"));
        QCOMPARE(page()->totalLabel()->text(), QStringLiteral("/8"));
        QVERIFY(page()->answerCardArea()->isVisible());

        // A word: a wrong option, the right one in its place.
        const int word = firstItem(false);
        goTo(word);
        QVERIFY(choiceCard());
        QVERIFY2(!page()->answerButton(ExamSheet::Known)->isVisible(), "a choice is judged by the option taken");
        QCOMPARE(choiceCard()->view()->correctIndex(), controller()->rightOption());
        QStringList texts;
        for (int i = 0; i < 4; ++i)
            texts << choiceCard()->choiceText(i)->text();
        QVERIFY(texts.contains(QStringLiteral("meaning %1").arg(controller()->currentItem().ref_id.right(4).toInt())));
        const int chosen = (controller()->rightOption() + 1) % 4;
        clickOption(chosen);
        QCOMPARE(controller()->result(), int(VokExamController::Wrong));
        QCOMPARE(controller()->userAnswer(), chosen);
        // A second click on the answered card counts nothing.
        clickOption(controller()->rightOption());
        QCOMPARE(controller()->result(), int(VokExamController::Wrong));
        QCOMPARE(page()->answerCard()->numberColor(word), answeredColour());
        fireMove();
        QCOMPARE(position(), word + 2);
        QVERIFY(!flag("answerShown"));

        // A recite line: judged right with its button.
        const int line = firstItem(true);
        goTo(line);
        QVERIFY(reciteCard());
        QVERIFY(page()->answerButton(ExamSheet::Known)->isVisible());
        answer(true);
        QCOMPARE(controller()->result(), int(VokExamController::Right));
        // Next at once: the scheduled move does not come on top of it.
        const bool lastLine = line == Items - 1;
        std::shared_ptr<bool> declined;
        if (lastLine)
            declined = VokTest::answerModalBox(QDialogButtonBox::No);
        QTest::mouseClick(page()->nextButton(), Qt::LeftButton);
        QVERIFY(!page()->nextTimer()->isActive());
        QCOMPARE(position(), lastLine ? line + 1 : line + 2);
        QCOMPARE(page()->cardCount(), 2);

        // Back to the word: the same options in the same order, the right
        // one in its place and the option taken marked.
        goTo(word);
        QVERIFY(choiceCard());
        for (int i = 0; i < 4; ++i)
            QCOMPARE(choiceCard()->choiceText(i)->text(), texts.at(i));
        QCOMPARE(choiceCard()->view()->correctIndex(), controller()->rightOption());
        const QVector<QLabel*> marks = choiceCard()->view()->markLabels();
        for (int i = 0; i < marks.size(); ++i)
            QCOMPARE(marks.at(i)->property("selected").toBool(), i == chosen);
        // Hot keys step back and on.
        page()->onShowItem(0);
        QCOMPARE(position(), word + 2);
        page()->onShowItem(1);
        QCOMPARE(position(), word + 1);

        // Handing in with six items left asks, and the box starts ticked.
        QTest::mouseClick(page()->finishButton(), Qt::LeftButton);
        TovMessageBox* question = VokTest::shownBox(QStringLiteral("finishExam"));
        QVERIFY(question);
        QCOMPARE(question->textLabel()->text(), QStringLiteral("And 6 entries didn't answer. Are you sure you hand?"));
        VokTest::pressBox(question, QDialogButtonBox::Yes);
        EvaluateFinishBox* box = page()->scoreBox();
        QVERIFY(box && box->isVisible());
        QVERIFY(box->doNotSaveChecked());
        // The box says why it came ticked.
        QVERIFY(box->notSavedReasonLabel()->isVisible());
        QCOMPARE(box->notSavedReasonLabel()->text(),
                 QStringLiteral("6 of 8 questions are not answered, so this record is not saved unless you untick the "
                                "box."));
        QCOMPARE(box->passedLabel()->text(), QStringLiteral("Passed: 1"));
        QCOMPARE(box->unpassedLabel()->text(), QStringLiteral("Unpassed: 1"));
        QCOMPARE(box->unknownLabel()->text(), QStringLiteral("Skip: 6"));
        QCOMPARE(box->countLabel()->text(), QStringLiteral("13"));
        QVERIFY(box->viewScoreButton()->isVisible());
        QCOMPARE(box->endButton()->text(), QStringLiteral("End Exam"));
        QCOMPARE(box->restartButton()->text(), QStringLiteral("Restart Exam"));

        // End with the box ticked: nothing saved, the page closes.
        box->endButton()->click();
        QCOMPARE(examRows(), 0);
        QVERIFY(!page()->isVisible());
    }

    // Every answer the user gives is taken by the question on screen or
    // refused where the user sees it: a key, or the Right button, given as
    // soon as the next question shows answers it; one given while the
    // answered card is still up changes nothing and the page says so.
    void everyAnswerIsTakenOrVisiblyRefused()
    {
        start();
        for (int i = 0; i < Items / 2; ++i) {
            QCOMPARE(position(), i + 1);
            if (choiceCard()) {
                key(Qt::Key_1);
                QCOMPARE(answeredCount(), i + 1);
                const int chosen = controller()->userAnswer();
                QCOMPARE(chosen, 0);
                const int result = controller()->result();
                key(Qt::Key_2);
                QCOMPARE(controller()->userAnswer(), chosen);
                QCOMPARE(controller()->result(), result);
            } else {
                QTest::mouseClick(page()->answerButton(ExamSheet::Known), Qt::LeftButton);
                QCOMPARE(answeredCount(), i + 1);
                QTest::mouseClick(page()->answerButton(ExamSheet::Forget), Qt::LeftButton);
                QCOMPARE(controller()->result(), int(VokExamController::Right));
            }
            QVERIFY(page()->refusedNote()->isVisible());
            QCOMPARE(position(), i + 1);
            QCOMPARE(answeredCount(), i + 1);
            // The user waits for the next question.
            QTRY_COMPARE_WITH_TIMEOUT(position(), i + 2, 30000);
        }
        QCOMPARE(position(), Items / 2 + 1);
        // The note goes by itself, and with a new run.
        page()->onRestart();
        QVERIFY(page()->refusedNote()->isHidden());
    }

    // However the score box is left, a run is written at most once, and
    // only with the box unticked.
    void everyWayOutSavesAtMostOnce_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("save");
        QTest::newRow("end, ticked") << "end" << false;
        QTest::newRow("end, unticked") << "end" << true;
        QTest::newRow("view score and finish, unticked") << "view" << true;
        QTest::newRow("view score and finish, ticked") << "view" << false;
        QTest::newRow("restart, unticked") << "restart" << true;
        QTest::newRow("close the box, hand in again, end") << "close" << true;
    }
    void everyWayOutSavesAtMostOnce()
    {
        QFETCH(QString, way);
        QFETCH(bool, save);
        start();
        goTo(firstItem(true));
        answer(true);
        goTo(firstItem(false));
        answer(false);
        EvaluateFinishBox* box = handIn();
        QVERIFY(box);
        box->saveCheckBox()->setChecked(!save);

        if (way == QLatin1String("end")) {
            box->endButton()->click();
            QVERIFY(!page()->isVisible());
        } else if (way == QLatin1String("view")) {
            box->viewScoreButton()->click();
            QVERIFY(page()->isScoreView());
            QVERIFY(!page()->scoreBox());
            QTest::mouseClick(page()->finishButton(), Qt::LeftButton);
            QVERIFY(!page()->isVisible());
        } else if (way == QLatin1String("restart")) {
            box->restartButton()->click();
            QVERIFY(page()->isVisible());
            QVERIFY(!flag("finishedBtnClicked"));
            QCOMPARE(controller()->count(), Items);
            QCOMPARE(controller()->results(), QVector<int>(Items, 0));
            QCOMPARE(controller()->bookId(), m_book);
            // The new run ends unsaved: the first stays the only row.
            handIn()->endButton()->click();
        } else {
            box->close();
            QVERIFY(!page()->scoreBox());
            QVERIFY(!flag("finishedBtnClicked"));
            QCOMPARE(examRows(), 0);
            box = handIn();
            box->saveCheckBox()->setChecked(!save);
            box->endButton()->click();
        }
        QCOMPARE(examRows(), save ? 1 : 0);
        if (save) {
            QCOMPARE(examValue("score").toInt(), 13);
            QCOMPARE(examValue("count").toInt(), Items);
            QCOMPARE(examValue("sync").toInt(), 0);
            QCOMPARE(examValue("bkid").toString(), m_book);
        }
    }

    // The score view shows every card with its right and chosen answers,
    // takes no answers, and colours the answer card.
    void scoreViewShowsTheAnswers()
    {
        start();
        const int word = firstItem(false);
        const int line = firstItem(true);
        goTo(word);
        const int right = controller()->rightOption();
        const int chosen = (right + 2) % 4;
        clickOption(chosen);
        goTo(line);
        answer(true);
        // Hidden by the user, shown in the score view.
        QTest::mouseClick(page()->sheetButton(), Qt::LeftButton);
        QVERIFY(!page()->answerCardArea()->isVisible());

        EvaluateFinishBox* box = handIn();
        box->viewScoreButton()->click();
        QCOMPARE(position(), 1);
        QVERIFY(page()->answerCardArea()->isVisible());
        QVERIFY(!page()->answerButton(ExamSheet::Known)->isEnabled());
        QVERIFY(!page()->answerButton(ExamSheet::Forget)->isEnabled());
        QCOMPARE(page()->scoreLabel()->text(), QStringLiteral("13"));
        QCOMPARE(page()->unitLabel()->text(), QStringLiteral("Score"));
        AnswerCardWidget* card = page()->answerCard();
        QVERIFY(card->isScoreView());
        QCOMPARE(card->numberColor(word), card->property("wrongColor").value<QColor>());
        QCOMPARE(card->numberColor(line), card->property("rightColor").value<QColor>());
        for (int i = 0; i < Items; ++i) {
            if (i != word && i != line)
                QCOMPARE(card->numberColor(i), answeredColour());
        }

        goTo(word);
        ChoiceView* view = choiceCard()->view();
        QVERIFY2(view->answerLetterLabel()->isVisible(), "the right answer shows");
        QCOMPARE(view->answerLetterLabel()->text(), QString(QChar('A' + right)));
        QCOMPARE(view->optionFrames().at(chosen)->property("cursel_correct"), QVariant(false));
        QCOMPARE(view->optionFrames().at(right)->property("cursel_correct"), QVariant(true));
        QVERIFY(view->markLabels().at(chosen)->property("selected").toBool());
        clickOption(right);
        QCOMPARE(controller()->result(), int(VokExamController::Wrong));
        QVERIFY(!page()->nextTimer()->isActive());

        goTo(line);
        QLabel* mark = reciteCard()->rightOrWrongLabel();
        QCOMPARE(mark->property("cursel_correct"), QVariant(true));
        QCOMPARE(examRows(), 0);
    }

    // Closing the program mid-exam asks for the hand-in; the answer goes
    // back to the window. A hand-in of a finished exam keeps it as ending
    // the score box would.
    void closingMidExamAsks_data()
    {
        QTest::addColumn<bool>("answerEverything");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("rows");
        QTest::newRow("items left, yes") << false << true << 0;
        QTest::newRow("items left, no") << false << false << 0;
        QTest::newRow("all answered, yes") << true << true << 1;
        QTest::newRow("all answered, no") << true << false << 0;
    }
    void closingMidExamAsks()
    {
        QFETCH(bool, answerEverything);
        QFETCH(bool, yes);
        QFETCH(int, rows);
        start();
        if (answerEverything)
            answerAll(3);
        QSignalSpy exit(page(), &VokSheet::exitNotify);
        QVERIFY(!page()->canClose());
        TovMessageBox* question = VokTest::shownBox(QStringLiteral("finishExam"));
        QVERIFY(question);
        QCOMPARE(question->textLabel()->text(), answerEverything
                                                    ? QStringLiteral("Are you sure you hand?")
                                                    : QStringLiteral("And 8 entries didn't answer. Are you sure you hand?"));
        QVERIFY(VokTest::pressBox(question, yes ? QDialogButtonBox::Yes : QDialogButtonBox::No));
        QCOMPARE(exit.count(), 1);
        QCOMPARE(exit.first().first().toBool(), yes);
        QVERIFY(!flag("closing"));
        QCOMPARE(examRows(), rows);
        if (yes) {
            QVERIFY(page()->scoreBox());
            QVERIFY2(page()->canClose(), "a handed-in exam lets the program go");
        } else {
            QVERIFY(!flag("finishedBtnClicked"));
            QVERIFY(!page()->scoreBox());
            // The exam goes on.
            goTo(1);
            answer(true);
            QCOMPARE(controller()->result(), int(VokExamController::Right));
        }
    }

    // A failed save says so and leaves the score box up instead of closing
    // as if the result were kept.
    void failedSaveKeepsTheScoreBox()
    {
        start();
        answerAll(Items);
        QVERIFY(m_fixture->exec(m_fixture->userFile(), QStringLiteral("drop table exams")));
        QTest::mouseClick(page()->finishButton(), Qt::LeftButton);
        QVERIFY2(!VokTest::shownBox(QStringLiteral("finishExam")), "everything answered: no question");
        EvaluateFinishBox* box = page()->scoreBox();
        QVERIFY(box && box->isVisible());
        QVERIFY(!box->doNotSaveChecked());
        QVERIFY(box->notSavedReasonLabel()->isHidden());
        QCOMPARE(box->countLabel()->text(), QStringLiteral("100"));
        box->endButton()->click();
        TovMessageBox* warning = VokTest::shownBox();
        QVERIFY(warning);
        QCOMPARE(warning->textLabel()->text(), QStringLiteral("The result of this exam could not be saved."));
        QVERIFY(page()->scoreBox() && page()->scoreBox()->isVisible());
        QVERIFY(page()->isVisible());
        QVERIFY(!controller()->isHistorySaved());
    }

    // Stepping back from the first item says so once; stepping on from the
    // last asks whether to hand in.
    // Every answer and every new item keeps the exam's clock going, however
    // long the exam takes: the score box shows all of it.
    void answersKeepTheClockGoing()
    {
        FakeClock clock;
        start();
        VokLearnTimer* timer = VokLearnTimer::instance();
        for (int i = 0; i < Items; ++i) {
            for (int s = 0; s < 9; ++s) {
                clock.advanceSecs(1);
                timer->tick();
            }
            QVERIFY2(timer->isRunning(), qPrintable(QStringLiteral("stopped by %1 s").arg(9 * (i + 1))));
            answer(i % 2 == 0);
            if (i + 1 < Items)
                fireMove();
            else
                page()->nextTimer()->stop();
        }
        EvaluateFinishBox* box = handIn();
        QVERIFY(box);
        QCOMPARE(box->timeLabel()->text(), QStringLiteral("Time: 00:01:12"));
        QVERIFY(!timer->isRunning());
    }

    void firstAndLastItems()
    {
        start();
        QTest::mouseClick(page()->previousButton(), Qt::LeftButton);
        TovMessageBox* first = VokTest::shownBox(QStringLiteral("notifyFirst"));
        QVERIFY(first);
        QCOMPARE(first->textLabel()->text(), QStringLiteral("Here is the first question."));
        QTest::mouseClick(page()->previousButton(), Qt::LeftButton);
        QCOMPARE(VokTest::visibleWindows<TovMessageBox>().size(), 1);
        VokTest::pressBox(first, QDialogButtonBox::Ok);
        QVERIFY(!flag("firstOrLastMsgShown"));

        goTo(Items - 1);
        auto declined = VokTest::answerModalBox(QDialogButtonBox::No);
        QTest::mouseClick(page()->nextButton(), Qt::LeftButton);
        QVERIFY(*declined);
        QCOMPARE(position(), Items);
        QVERIFY(!VokTest::shownBox(QStringLiteral("finishExam")));

        // Answering the last item leads to the same question; yes hands in.
        answer(true);
        auto accepted = VokTest::answerModalBox(QDialogButtonBox::Yes);
        fireMove();
        QVERIFY(*accepted);
        TovMessageBox* question = VokTest::shownBox(QStringLiteral("finishExam"));
        QVERIFY(question);
        QCOMPARE(question->textLabel()->text(), QStringLiteral("And 7 entries didn't answer. Are you sure you hand?"));
    }

    // The answer card area keeps the user's choice from one exam to the
    // next; without a choice it shows on a start and hides on a restart.
    void answerCardAreaSetting()
    {
        AppPref::instance()->remove(ExamSheet::sheetShownKey());
        start();
        QVERIFY(page()->answerCardArea()->isVisible());
        QTest::mouseClick(page()->sheetButton(), Qt::LeftButton);
        QVERIFY(!page()->answerCardArea()->isVisible());
        QCOMPARE(page()->sheetButton()->text(), QStringLiteral("Show Sheet"));
        QCOMPARE(AppPref::instance()->value(ExamSheet::sheetShownKey()).toBool(), false);
        start();
        QVERIFY(!page()->answerCardArea()->isVisible());
        QVERIFY(page()->sheetButton()->isChecked());
        QTest::mouseClick(page()->sheetButton(), Qt::LeftButton);
        QVERIFY(page()->answerCardArea()->isVisible());
        QCOMPARE(page()->sheetButton()->text(), QStringLiteral("Hide Sheet"));

        AppPref::instance()->remove(ExamSheet::sheetShownKey());
        page()->onRestart();
        QVERIFY(!page()->answerCardArea()->isVisible());
        QCOMPARE(controller()->count(), Items);
    }

    void noItemsReportsAndStaysHidden()
    {
        page()->hide();
        QSignalSpy found(page(), &ExamSheet::getKrecordsSucceed);
        page()->start(m_book, 1, 1, 25, 0);
        QCOMPARE(found.count(), 1);
        QCOMPARE(found.first().first().toBool(), false);
        QVERIFY(!page()->isVisible());
        QVERIFY(page()->canClose());
    }
};

VOK_TEST_MAIN(TestExamSheet)
#include "tst_examsheet.moc"
