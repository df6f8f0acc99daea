/*
 * Builds exam choice cards from five numbered items and compares the texts, signals and dynamic
 * properties of their option view with expected values. makeCard() puts item 1 in as the stem,
 * takes the distractors from item 2 on, and leaves the card showing its question. The tests then
 * press option frames or emit the key signal, and reveal or hide the answer with showAnswer().
 * Marks are read back as strings with one entry per option, so a single comparison covers a whole
 * row. One card lives at a time, in m_card, and it is dropped before the fixture that holds its
 * data.
 */
#include <memory>
#include <set>

#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>

#include "cardfixture.h"
#include "choiceview.h"
#include "examchoicequestion.h"
#include "mediafixture.h"
#include "normalquestion.h"
#include "speaker.h"
#include "vokrandom.h"

using VokTest::CardItem;
using VokTest::DataFixture;

namespace {

// A tri-state mark as the skin sees it: -1 unset, 0 false, 1 true.
int markOf(const QWidget* widget, const char* name)
{
    // A null widget and a property that was never set both end as an invalid QVariant and so as
    // -1. Callers need no null check, but cannot tell the two cases apart.
    const QVariant value = widget ? widget->property(name) : QVariant();
    return value.isValid() ? int(value.toBool()) : -1;
}

// Joins the marks in option order: "-1,1,0,-1" means B is marked right, C is marked wrong, and A
// and D carry no mark.
QString frameMarks(ChoiceView* view)
{
    QStringList marks;
    for (QFrame* frame : view->optionFrames())
        marks << QString::number(markOf(frame, "cursel_correct"));
    return marks.join(',');
}

// Works like frameMarks(), but on the mark labels and for a property the caller names. A view
// without such labels gives an empty string.
QString labelMarks(ChoiceView* view, const char* name)
{
    QStringList marks;
    for (QLabel* label : view->markLabels())
        marks << QString::number(markOf(label, name));
    return marks.join(',');
}

// sendEvent() delivers at once, so the widget's handler has run by the time this returns and the
// result can be compared on the next line. Only a press is sent, with no release, and the widget
// need not be on screen.
void press(QWidget* widget)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

// The exam choice card and its option view: where the right option goes,
// how many answers count, and how each display mode marks the options.
class TestChoiceCard : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<ExamChoiceQuestion> m_card;
    const QString m_book = QStringLiteral("5b00000000000000000000f1");

    // The sub-card is created without a parent and handed on as a raw pointer; makeCard() passes
    // it straight to setStemCard() or setOptions().
    QuestionBase* subCard(int item, bool swapped = false)
    {
        auto* card = new NormalQuestion(0, nullptr);
        card->setKrecord(VokTest::cardKrecord(m_book, item));
        card->swapped = swapped;
        return card;
    }
    // A rightAnswer of -1 asks for a random place, and a maxTry of -1 sets no limit. The stem is
    // itself one of the choices, so 3 distractors give 4 options; with five items in the pack,
    // distractors can be 4 at most. The swapped flag goes to the stem alone.
    ExamChoiceQuestion* makeCard(int mode, int rightAnswer, int maxTry = -1, int distractors = 3,
                                 bool swapped = false)
    {
        // This deletes the previous card, so pointers from an earlier makeCard() or view() must
        // not be used afterwards.
        m_card.reset(new ExamChoiceQuestion(mode, nullptr));
        m_card->setStemCard(subCard(1, swapped));
        QVector<QuestionBase*> options;
        for (int i = 0; i < distractors; ++i)
            options << subCard(i + 2);
        m_card->setOptions(options);
        m_card->setMaxTryTimes(maxTry);
        m_card->rightAnswer = rightAnswer;
        m_card->speakable = true;
        // Comes last because the options are laid out from the stem, the distractors and
        // rightAnswer set above.
        m_card->showQuestion();
        return m_card.get();
    }
    ChoiceView* view() const { return m_card->view(); }

private slots:
    void initTestCase()
    {
        VokKrecord::registerMetaTypes();
        VokTest::workOffline();
    }

    void init()
    {
        m_fixture.reset(new DataFixture);
        m_fixture->addKbase(7, 1, 1);
        QList<CardItem> items;
        for (int i = 1; i <= 5; ++i) {
            CardItem item;
            item.question = QStringLiteral("question %1").arg(i);
            item.answer = QStringLiteral("answer %1").arg(i);
            items << item;
        }
        VokTest::makeCardPack(*m_fixture, 2, m_book, items, 7);
    }

    // Reseeding undoes the fixed seeds of the random position test, so they do not carry over into
    // the tests after it.
    void cleanup()
    {
        m_card.reset();
        m_fixture.reset();
        VokRandom::reseed();
    }

    void savedRightAnswerIsKept_data()
    {
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("position");
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("last") << 3 << 3;
        // A saved place past the end falls back to index 0; it is not clamped to the last option,
        // 3.
        QTest::newRow("beyond the options becomes the first") << 7 << 0;
    }

    void savedRightAnswerIsKept()
    {
        QFETCH(int, saved);
        QFETCH(int, position);
        ExamChoiceQuestion* card = makeCard(4, saved);
        QCOMPARE(view()->correctIndex(), position);
        // Compares pointers: the option at the right place is the stem card itself, not a second
        // card with the same text.
        QCOMPARE(view()->options().at(position), card->stem());
        QCOMPARE(card->choiceText(position)->text(), QStringLiteral("answer 1"));
        QCOMPARE(card->findChild<QLabel*>("q_normal")->text(), QStringLiteral("question 1"));
        for (int i = 0; i < 4; ++i)
            QVERIFY(!card->choiceText(i)->text().isEmpty());
        // Four options use the indexes 0 to 3, and asking for the next one gives null.
        QVERIFY(!card->choiceText(4));
    }

    void randomRightAnswerCoversEveryPosition()
    {
        std::set<int> seen;
        // Fixed seeds make the run repeatable: the same 40 positions come up each time, and
        // between them they must cover all four places.
        for (quint32 seed = 1; seed <= 40; ++seed) {
            VokRandom::setSeed(seed);
            makeCard(4, -1);
            const int position = view()->correctIndex();
            QVERIFY2(position >= 0 && position <= 3, qPrintable(QString::number(position)));
            QCOMPARE(view()->options().at(position), m_card->stem());
            seen.insert(position);
        }
        QCOMPARE(int(seen.size()), 4);
    }

    void cardWithoutOptionsStaysEmpty()
    {
        // The stem is set here as well, yet without distractors the card must not create a single
        // label, not even for the question.
        ExamChoiceQuestion* card = makeCard(4, 0, -1, 0);
        QVERIFY(card->findChildren<QLabel*>().isEmpty());
    }

    void tryLimit_data()
    {
        QTest::addColumn<int>("maxTry");
        QTest::addColumn<int>("judged");
        QTest::newRow("one answer counts") << 1 << 1;
        QTest::newRow("two answers count") << 2 << 2;
        QTest::newRow("no limit") << -1 << 3;
        QTest::newRow("score view takes none") << 0 << 0;
    }

    void tryLimit()
    {
        QFETCH(int, maxTry);
        QFETCH(int, judged);
        ExamChoiceQuestion* card = makeCard(4, 1, maxTry);
        QSignalSpy selected(card, &QuestionBase::optionItemSelected);
        QSignalSpy finished(card, &QuestionBase::manualInputFinish);
        // The presses go to C, B and A while B is right, so the verdicts would be wrong, right,
        // wrong. With no limit all three are judged, which shows that a right answer does not end
        // the trying.
        press(view()->optionFrames().at(2));
        press(view()->optionFrames().at(1));
        press(view()->optionFrames().at(0));
        QCOMPARE(selected.count(), judged);
        QCOMPARE(finished.count(), judged);
        QCOMPARE(view()->tryCount, judged);
        if (judged >= 2) {
            QCOMPARE(finished.at(0).first().toBool(), false);
            QCOMPARE(finished.at(1).first().toBool(), true);
        }
        // userAnswer follows the last press that was judged, not the last press made: 2 with a
        // limit of one, 1 with a limit of two and 0 with no limit.
        if (judged > 0)
            QCOMPARE(card->userAnswer, selected.last().first().toInt());
    }

    void keysBeyondTheOptionsAreIgnored_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("judged");
        QTest::newRow("d on three options") << 3 << false;
        QTest::newRow("c on three options") << 2 << true;
    }

    void keysBeyondTheOptionsAreIgnored()
    {
        QFETCH(int, key);
        QFETCH(bool, judged);
        // Two distractors and the stem make three options, so key 2 is the last valid one and key
        // 3 must leave the try count at 0 and userAnswer at -1.
        ExamChoiceQuestion* card = makeCard(4, 0, -1, 2);
        QSignalSpy finished(card, &QuestionBase::manualInputFinish);
        // Emitting the card's own signal takes the place of a real key press.
        emit card->optionItemSelectedByKey(key);
        QCOMPARE(finished.count(), judged ? 1 : 0);
        QCOMPARE(view()->tryCount, judged ? 1 : 0);
        QCOMPARE(card->userAnswer, judged ? key : -1);
    }

    void marksOfEachMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("frames");
        QTest::addColumn<QString>("marks");
        QTest::addColumn<int>("letterCorrect");
        QTest::addColumn<int>("decorate");
        // The right option is B (index 1) in every row.
        QTest::newRow("learning, unanswered: the right option") << 3 << -1 << "-1,1,-1,-1" << "" << 1 << -1;
        QTest::newRow("learning, wrong: chosen and right option") << 3 << 2 << "-1,1,0,-1"
                                                                  << "" << 0 << 0;
        QTest::newRow("learning, right") << 3 << 1 << "-1,1,-1,-1" << "" << 1 << 1;
        QTest::newRow("exam, wrong: chosen and right option") << 4 << 2 << "-1,1,0,-1" << "-1,-1,-1,-1" << 0 << 0;
        QTest::newRow("exam, right") << 4 << 1 << "-1,1,-1,-1" << "-1,-1,-1,-1" << 1 << 1;
        // Evaluation splits the marks: the frame shows only where the right option is, and the
        // wrong choice is marked on its label. The letter and decorate labels stay unmarked in
        // this mode.
        QTest::newRow("evaluation, wrong: right frame, wrong mark") << 5 << 2 << "-1,1,-1,-1" << "-1,-1,0,-1" << -1
                                                                    << -1;
        QTest::newRow("evaluation, right: right mark only") << 5 << 1 << "-1,-1,-1,-1" << "-1,1,-1,-1" << -1 << -1;
    }

    void marksOfEachMode()
    {
        QFETCH(int, mode);
        QFETCH(int, chosen);
        QFETCH(QString, frames);
        QFETCH(QString, marks);
        QFETCH(int, letterCorrect);
        QFETCH(int, decorate);
        ExamChoiceQuestion* card = makeCard(mode, 1);
        QCOMPARE(frameMarks(view()), QStringLiteral("-1,-1,-1,-1"));
        // The press has to come before showAnswer(), which sets the frame marks from the choice
        // made so far.
        if (chosen >= 0)
            press(view()->optionFrames().at(chosen));
        card->showAnswer(true, false, false);
        QCOMPARE(frameMarks(view()), frames);
        // The marks column is left empty in the mode 3 rows and is not compared there.
        if (mode != 3)
            QCOMPARE(labelMarks(view(), "cursel_correct"), marks);
        QCOMPARE(markOf(view()->answerLetterLabel(), "correct"), letterCorrect);
        QCOMPARE(markOf(view()->answerDecorateLabel(), "cursel_correct"), decorate);
        // The letter names the right option, index 1, even in the rows where C was pressed.
        if (mode == 3 || mode == 4)
            QCOMPARE(view()->answerLetterLabel()->text(), QStringLiteral("B"));
        if (mode == 4 && chosen >= 0)
            QCOMPARE(markOf(view()->markLabels().at(chosen), "selected"), 1);
        if (mode == 4 || mode == 5) {
            const QString name = mode == 4 ? "userSelected" : "rightOrwrong";
            QCOMPARE(view()->markLabels().first()->objectName(), name);
        }

        // Hiding the answer must return the frames to unset, not to false, which would still count
        // as a wrong mark. In modes 3 and 4 the view also forgets its selected index, but in mode
        // 4 the card keeps userAnswer, so the given answer outlives the hiding.
        card->showAnswer(false, false, false);
        QCOMPARE(frameMarks(view()), QStringLiteral("-1,-1,-1,-1"));
        if (mode == 3 || mode == 4) {
            QCOMPARE(view()->selectedIndex, -1);
            QVERIFY(view()->answerLetterLabel()->text().isEmpty());
        }
        if (mode == 4)
            QCOMPARE(card->userAnswer, chosen);
    }

    void learningDetailShowsTheRightAnswer()
    {
        // The right place is 2, yet the detail reads "answer 1", because the text comes from the
        // stem, item 1, wherever it stands among the options.
        ExamChoiceQuestion* card = makeCard(3, 2);
        QLabel* detail = view()->detailLabel();
        QVERIFY(detail && detail->isHidden());
        card->showAnswer(true, false, false);
        QVERIFY(!detail->isHidden());
        QCOMPARE(detail->text(), QStringLiteral("answer 1"));
        press(detail);
        QVERIFY2(!card->answerShown, "a click on the detail hides the answer again");
        QVERIFY(detail->isHidden());
    }

    void swappedOptionsShowQuestions()
    {
        // Only the stem is created swapped, and still the options show question texts: the card
        // takes the direction of all its options from the stem.
        ExamChoiceQuestion* card = makeCard(3, 0, -1, 3, true);
        QVERIFY(card->optionsSwapped());
        QCOMPARE(card->findChild<QLabel*>("q_normal")->text(), QStringLiteral("answer 1"));
        QCOMPARE(card->choiceText(0)->text(), QStringLiteral("question 1"));
        card->showAnswer(true, false, false);
        // Unlike the unswapped card above, the detail label stays hidden even while the answer is
        // shown.
        QVERIFY(view()->detailLabel()->isHidden());
    }

    void examNeverSwapsOptions()
    {
        // The stem is swapped just as in the test before, but mode 4 ignores that for the options
        // and they go on showing answers.
        ExamChoiceQuestion* card = makeCard(4, 0, -1, 3, true);
        QVERIFY(!card->optionsSwapped());
        QCOMPARE(card->choiceText(0)->text(), QStringLiteral("answer 1"));
        card->setOptionsVisible(false);
        QVERIFY(view()->answerLetterLabel()->isHidden());
        QVERIFY(view()->answerTitleLabel()->isHidden());
    }

    void hoverFollowsTheMouse()
    {
        makeCard(4, 0);
        QFrame* frame = view()->optionFrames().at(1);
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(frame, &enter);
        QCOMPARE(markOf(frame, "hover"), 1);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(frame, &leave);
        // After the mouse leaves, the property is false rather than unset, so 0 is expected here
        // and not -1.
        QCOMPARE(markOf(frame, "hover"), 0);
    }
};

VOK_TEST_MAIN(TestChoiceCard)
#include "tst_choicecard.moc"
