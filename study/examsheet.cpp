/*
 * Runs an exam on one page: it shows the controller's current item on a card, records the answer
 * and moves on after a short delay. The controller owns the items, results and position; the page
 * asks it to move and then redraws through showCurrent, which picks a card by question type from
 * m_cards or creates it. The answerShown flag locks an item once it is answered, until the next
 * move clears it. start must run before the page has anything to show, and the hand-in and score
 * steps are passed to ExamSheetHandIn.
 */
#include "examsheet.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "answercardwidget.h"
#include "apppref.h"
#include "choiceview.h"
#include "evaluatefinishbox.h"
#include "examchoicequestion.h"
#include "examsheethandin.h"
#include "learntimeframe.h"
#include "questionbase.h"
#include "questioncreator.h"
#include "tovmessagebox.h"
#include "vokbooks.h"
#include "vokexamcontroller.h"
#include "vokkbases.h"
#include "vokkrecords.h"
#include "voklearntimer.h"
#include "vokmediahelpers.h"
#include "vokrefusedanswernote.h"
#include "voksessioncontroller.h"
#include "vokwidgetutils.h"

namespace {

// Question types the exam page knows by number.
constexpr int SelfJudgedType = 4;
constexpr int AudioType = 6;
constexpr int ChoiceType = 16;
constexpr int AudioChoiceType = 18;
// The display modes of the cards: the exam's own, and the learning one for
// the cards that have no exam look.
constexpr int ExamMode = 4;
constexpr int LearnMode = 3;
constexpr int Distractors = 3;

// Asked of both the card leaving the screen and the one coming, so that a recording does not run
// on into another item.
bool playsSound(int type)
{
    return type == AudioType || type == AudioChoiceType;
}

} // namespace

ExamSheet::ExamSheet(QWidget* parent)
    : VokSheet(parent)
    , m_handIn(std::make_unique<ExamSheetHandIn>(*this))
    , m_timer(VokLearnTimer::instance())
    , m_controller(VokExamController::instance())
{
    setProperty("grab_key_type", QStringLiteral("examsheet"));
    for (const char* name : {"answerShown", "finishedBtnClicked", "firstOrLastMsgShown", "onViewScoreMode", "closing"})
        setFlag(name, false);
    // Gives the user a moment to see the judged answer: an answer starts this timer, and its
    // timeout calls moveNext. A move made by hand stops it.
    m_nextTimer = new QTimer(this);
    m_nextTimer->setSingleShot(true);
    m_nextTimer->setInterval(MoveDelayMs);
    setTitle(tr("Learn"));
    setupUi();
    setTopbarVisible(false);
    setToolbarVisible(false);
    wire();
    Vok::disableButtonFocus(this);
}

ExamSheet::~ExamSheet()
{
    // The cached cards are widgets that also have a Qt parent. Deleting them here, before the base
    // class deletes its children, detaches each from its parent, so none is deleted twice.
    for (auto& entry : m_cards)
        delete entry.second;
    m_cards.clear();
}

QuestionBase* ExamSheet::cachedCard(int type) const
{
    const auto it = m_cards.find(type);
    return it == m_cards.end() ? nullptr : it->second;
}

EvaluateFinishBox* ExamSheet::scoreBox() const
{
    return m_handIn->scoreBox();
}

QToolButton* ExamSheet::answerButton(int id) const
{
    // Gives null for an id that is not in the group; the page itself passes the three ids added in
    // buildButtonRow.
    return qobject_cast<QToolButton*>(m_answerButtons->button(id));
}

QString ExamSheet::sheetShownKey()
{
    // The user id in the key keeps the choice to show or hide the answer card separate for each
    // account.
    return AppPref::instance()->currentUserId() + QStringLiteral("/exam_answer_card_show");
}

// ---- Construction ----

void ExamSheet::setupUi()
{
    QFrame* sheetFrame = Vok::namedFrame(this, "sheetFrame");
    auto* sheetLayout = new QVBoxLayout(sheetFrame);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->setSpacing(0);

    QFrame* examFrame = Vok::namedFrame(sheetFrame, "examFrame");
    auto* examLayout = new QVBoxLayout(examFrame);
    examLayout->setContentsMargins(0, 0, 0, 0);
    examLayout->setSpacing(8);
    examLayout->addWidget(buildCountRow(examFrame));

    QFrame* content = Vok::namedFrame(examFrame, "examContentFrame");
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_cardContainer = Vok::namedFrame(content, "examQuestionContainerFrame");
    m_cardLayout = new QVBoxLayout(m_cardContainer);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    // An empty widget holds the card's place until the first item comes. It is no QuestionBase, so
    // the casts of m_currentCard elsewhere give null for it, and placeCard swaps it out like a
    // card.
    m_currentCard = new QWidget(m_cardContainer);
    m_currentCard->setObjectName(QStringLiteral("examQuestionWidget"));
    m_cardLayout->addWidget(m_currentCard, 1);
    contentLayout->addWidget(m_cardContainer, 1);
    examLayout->addWidget(content, 1);
    examLayout->addWidget(buildButtonRow(examFrame));
    sheetLayout->addWidget(examFrame, 1);

    QFrame* sheetWrap = Vok::namedFrame(sheetFrame, "examSheetFrameWrap");
    auto* wrapLayout = new QVBoxLayout(sheetWrap);
    wrapLayout->setContentsMargins(0, 0, 0, 0);
    QFrame* examSheetFrame = Vok::namedFrame(sheetWrap, "examSheetFrame");
    auto* examSheetLayout = new QVBoxLayout(examSheetFrame);
    examSheetLayout->setContentsMargins(0, 0, 0, 0);
    examSheetLayout->addWidget(buildAnswerCardArea(examSheetFrame));
    wrapLayout->addWidget(examSheetFrame);
    sheetLayout->addWidget(sheetWrap);

    addCenterWidget(sheetFrame);
    insertCenterWidget(buildTitleRow());
}

QFrame* ExamSheet::buildTitleRow()
{
    QFrame* row = Vok::namedFrame(this, "studyTitle");
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(8);
    m_titleLabel = Vok::namedLabel(row, "examTitleLabel");
    rowLayout->addWidget(m_titleLabel, 1);

    QFrame* time = Vok::namedFrame(row, "learnTime");
    auto* timeLayout = new QHBoxLayout(time);
    timeLayout->setContentsMargins(0, 0, 0, 0);
    timeLayout->setSpacing(8);
    m_clock = new LearnTimeFrame(time, "timerSep_2");
    timeLayout->addWidget(m_clock);
    m_finishButton = makeButton(time, "finishLearn", tr("Complete"), false);
    m_finishButton->setToolTip(tr("Hand in the exam"));
    timeLayout->addWidget(m_finishButton);
    rowLayout->addWidget(time);
    return row;
}

QFrame* ExamSheet::buildCountRow(QWidget* parent)
{
    QFrame* row = Vok::namedFrame(parent, "examCountFrame");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_positionLabel = Vok::namedLabel(row, "examLearnedCount", QStringLiteral("0"));
    m_totalLabel = Vok::namedLabel(row, "examTotalCount", QStringLiteral("/0"));
    m_scoreLabel = Vok::namedLabel(row, "examVocabularyLabel");
    m_unitLabel = Vok::namedLabel(row, "examUnitLabel");
    m_refusedNote = new VokRefusedAnswerNote(row);
    layout->addWidget(m_positionLabel);
    layout->addWidget(m_totalLabel);
    layout->addWidget(m_refusedNote, 1);
    layout->addWidget(m_scoreLabel);
    layout->addSpacing(4);
    layout->addWidget(m_unitLabel);
    return row;
}

QToolButton* ExamSheet::makeButton(QWidget* parent, const char* name, const QString& text, bool checkable)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setCheckable(checkable);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

QFrame* ExamSheet::buildButtonRow(QWidget* parent)
{
    QFrame* row = Vok::namedFrame(parent, "examButtonFrame");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_answerButtons = new QButtonGroup(this);
    // In an exclusive group the user could not uncheck the only checkable button, so Show Answer
    // could never be switched back by a click.
    m_answerButtons->setExclusive(false);
    QToolButton* known = makeButton(row, "known", tr("Right"), false);
    QToolButton* forget = makeButton(row, "forget", tr("Wrong"), false);
    QToolButton* show = makeButton(row, "showAnswer", QCoreApplication::translate("LearnSheet", "Show Answer"), true);
    m_answerButtons->addButton(known, Known);
    m_answerButtons->addButton(forget, Forget);
    m_answerButtons->addButton(show, ShowAnswer);
    m_prev = makeButton(row, "exam_prev", tr("Previous"), false);
    m_next = makeButton(row, "exam_next", tr("Next"), false);
    // Checked means the answer card area is hidden, which is why the button starts unchecked with
    // the text "Hide Sheet".
    m_sheetButton = makeButton(row, "exam_sheet", tr("Hide Sheet"), true);
    layout->addWidget(known);
    layout->addWidget(forget);
    layout->addWidget(show);
    layout->addStretch(1);
    layout->addWidget(m_prev);
    layout->addWidget(m_next);
    layout->addWidget(m_sheetButton);
    return row;
}

QFrame* ExamSheet::buildAnswerCardArea(QWidget* parent)
{
    m_splitterFrame = Vok::namedFrame(parent, "examSplitterFrame");
    auto* layout = new QVBoxLayout(m_splitterFrame);
    // The cells line up with the card above them.
    layout->setContentsMargins(12, 0, 12, 0);
    m_scrollArea = new QScrollArea(m_splitterFrame);
    m_scrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setWidgetResizable(true);
    // Created without a parent because setWidget hands it over to the scroll area, which then
    // deletes it.
    m_answerCard = new AnswerCardWidget;
    m_scrollArea->setWidget(m_answerCard);
    layout->addWidget(m_scrollArea);
    return m_splitterFrame;
}

void ExamSheet::wire()
{
    // idClicked comes from a user's click and not from setChecked, so setShowAnswerChecked can set
    // the button without landing in this slot again.
    connect(m_answerButtons, &QButtonGroup::idClicked, this, &ExamSheet::onLearnButtonClicked);
    connect(m_prev, &QToolButton::clicked, this, &ExamSheet::onPreviousAction);
    connect(m_next, &QToolButton::clicked, this, &ExamSheet::onNextAction);
    connect(m_sheetButton, &QToolButton::toggled, this, &ExamSheet::onSheetToggled);
    connect(m_controller, &VokExamController::lastExam, this, &ExamSheet::onLastExam);
    connect(m_controller, &VokExamController::firstExam, this, &ExamSheet::onFirstExam);
    connect(m_timer, &VokLearnTimer::timeChanged, this, &ExamSheet::onLearnTimerChanged);
    connect(m_finishButton, &QToolButton::clicked, this, &ExamSheet::onFinishBtnClicked);
    connect(m_answerCard, &AnswerCardWidget::cardSelectionChanged, this, &ExamSheet::onCardSelectionChanged);
    connect(m_nextTimer, &QTimer::timeout, this, &ExamSheet::moveNext);
    // Lets eventFilter see the container's resizes, on which the card's image panel must be built
    // anew.
    m_cardContainer->installEventFilter(this);
}

// ---- Starting ----

void ExamSheet::start(const QString& bookId, int kbiid, int range, int count, int questionType)
{
    // Sets up what belongs to the exam as a whole, then leaves the items to onStart. With an empty
    // bookId the exam covers a kbase, and the title is the kbase's name instead of the book's.
    const VokBook book = VokBooks::instance()->bookById(bookId);
    m_questionType = questionType;
    m_bookId = bookId;
    m_range = range;
    m_titleLabel->setText(bookId.isEmpty() ? VokKbases::instance()->kbase(kbiid).name : book.displayName());
    // The page is reused from exam to exam, so marks left by the last one are cleared before
    // onStart draws anything; the score view or a finished exam would otherwise carry over.
    setFlag("finishedBtnClicked", false);
    setFlag("firstOrLastMsgShown", false);
    setFlag("onViewScoreMode", false);
    onStart(bookId, kbiid, range, count, questionType);
}

void ExamSheet::onStart(const QString& bookId, int kbiid, int range, int count, int questionType)
{
    // An advance still pending from the exam before would skip the first item of the new one.
    m_nextTimer->stop();
    m_linkedFetched = false;
    m_controller->start(bookId, kbiid, range, count, questionType);
    // An exam without items ends here: listeners get false, and the view keeps what it showed,
    // since there is no current item to draw.
    if (m_controller->count() == 0) {
        emit getKrecordsSucceed(false);
        return;
    }
    resetView();
    refreshView();
    applySheetSetting(true);
    emit getKrecordsSucceed(true);
}

void ExamSheet::resetView()
{
    // Brings score, clock and labels back to zero, both in the members and on screen. The position
    // and total set here last until refreshView draws the first item.
    m_score = 0;
    m_elapsed = 0;
    m_timeText = VokLearnTimer::timeString(0);
    m_positionLabel->setText(QStringLiteral("0"));
    m_totalLabel->setText(QStringLiteral("/0"));
    m_scoreLabel->clear();
    m_unitLabel->clear();
    m_refusedNote->hide();
    m_clock->setSeconds(0);
    m_timer->reset(this);
}

void ExamSheet::refreshView()
{
    // Does the same as afterMove and also enables the Right and Wrong buttons again, for an exam
    // that begins after one in which they were disabled.
    showCurrent();
    setFlag("answerShown", false);
    updateAnswerCard();
    for (int id : {Known, Forget})
        answerButton(id)->setEnabled(true);
}

// ---- The item on screen ----

void ExamSheet::noteActivity()
{
    // An answer or a new item is the user at work: the time goes on (a
    // stretch with neither for half a minute is time away). A handed-in
    // exam's time stands still, in the score view too.
    if (!isScoreView() && !flag("finishedBtnClicked"))
        m_timer->touch();
}

void ExamSheet::showCurrent()
{
    // Draws the controller's current item: card, buttons and position, in that order. The buttons
    // come after the card because updateAnswerButtons looks at which card is on screen.
    noteActivity();
    const VokKrecord krecord = m_controller->currentItem();
    showKrecord(krecord);
    auto* card = qobject_cast<QuestionBase*>(m_currentCard);
    // The score view shows the answer at once. During the exam showKrecord has already hidden it.
    if (card && isScoreView())
        card->showAnswer(true, false, false);
    updateAnswerButtons(krecord.qtype);
    m_positionLabel->setText(QStringLiteral("%1").arg(m_controller->position()));
    m_totalLabel->setText(QStringLiteral("/%1").arg(m_controller->count()));
}

void ExamSheet::showKrecord(const VokKrecord& krecord)
{
    // One card per type is kept and refilled, so moving between items of a type reuses the widget.
    // The type chosen here, not the record's own, is the key into m_cards and decides both the
    // data and the display mode.
    QuestionCreator* creator = QuestionCreator::instance();
    int type = creator->questionType(krecord, ExamMode);
    auto* onScreen = qobject_cast<QuestionBase*>(m_currentCard);
    // Stopped before the new card is filled or created, so the silence cannot hit a sound that the
    // new card begins.
    if (playsSound(type) || (onScreen && playsSound(onScreen->cardType)))
        Vok::stopAllSound();
    QVector<VokKrecord> distractors;
    if (type == ChoiceType) {
        distractors = m_controller->interferents(Distractors);
        // Too few other items to choose from: the user judges the item.
        if (distractors.size() < Distractors)
            type = 0;
    }
    // Built after the type is settled. A choice item with only 2 of the 3 interferents has become
    // type 0 by now, so it gets an empty map, a card cached under 0 and the learning look.
    const QVariantMap data = cardData(type, distractors);
    QuestionBase* card = cachedCard(type);
    if (card) {
        // Choice and self-judged cards take the record as it is; other types go through
        // shownRecord, which may replace it with a message.
        creator->restoreExamQuestion(card, type == ChoiceType || type == SelfJudgedType ? krecord : shownRecord(krecord),
                                     data);
    } else {
        card = newCard(krecord, type, data);
        // When no card can be made, the card of the item before stays on screen.
        if (!card)
            return;
    }
    // The option texts are settled before the card is placed, so the user never sees them change.
    if (auto* choice = qobject_cast<ExamChoiceQuestion*>(card)) {
        choice->setOptionsVisible(isScoreView());
        keepOptionTexts(card);
    }
    placeCard(card);
    // The order matters: hiding the answer also clears the selection, so the option taken earlier
    // is marked afterwards.
    if (!isScoreView()) {
        card->showAnswer(false, false, false);
        showChosenOption(card);
    }
    card->createImagePanel(m_cardContainer->size());
}

QVariantMap ExamSheet::cardData(int type, const QVector<VokKrecord>& distractors) const
{
    // Gathers what the exam cards need to know beyond the record; types other than self-judged and
    // choice get an empty map. During the exam a card allows one try. In the score view it
    // receives the recorded result instead, and a self-judged item left unanswered gets a
    // useranswer of -1.
    QVariantMap data;
    const bool scoreView = isScoreView();
    if (type == SelfJudgedType) {
        if (!scoreView) {
            data.insert(QStringLiteral("maxTryTimes"), 1);
        } else if (m_controller->result() == VokExamController::Unanswered) {
            data.insert(QStringLiteral("useranswer"), -1);
        } else if (m_controller->result() == VokExamController::Right
                   || m_controller->result() == VokExamController::Wrong) {
            data.insert(QStringLiteral("rightanswer"), 1);
            data.insert(QStringLiteral("useranswer"), m_controller->result());
        }
    } else if (type == ChoiceType) {
        data.insert(QStringLiteral("type"), ChoiceType);
        data.insert(QStringLiteral("interferent"), QVariant::fromValue(distractors));
        data.insert(QStringLiteral("maxTryTimes"), scoreView ? 0 : 1);
        data.insert(QStringLiteral("rightanswer"), m_controller->rightOption());
        data.insert(QStringLiteral("useranswer"), m_controller->userAnswer());
    }
    return data;
}

QuestionBase* ExamSheet::newCard(const VokKrecord& krecord, int type, const QVariantMap& data)
{
    // Creates the card for a type and caches it, so its signals are connected once and later items
    // only refill it. Exam cards get the data map and the exam mode; the rest get the record from
    // shownRecord and the learning mode.
    QuestionBase* card = nullptr;
    QuestionCreator* creator = QuestionCreator::instance();
    if (type == SelfJudgedType || type == ChoiceType)
        card = creator->createQuestion(krecord, this, data, ExamMode);
    else
        card = creator->createQuestion(shownRecord(krecord), this, QVariant(), LearnMode);
    if (!card)
        return nullptr;
    // Kept hidden until placeCard has put it into the layout; as a child of the page it could
    // otherwise appear outside the card container.
    card->hide();
    card->setProperty("direct_key", true);
    card->setProperty("exam_key", true);
    connect(card, &QuestionBase::manualInputFinish, this, &ExamSheet::onManualFinished);
    connect(card, &QuestionBase::optionItemSelected, this, &ExamSheet::onOptionItemSelected);
    connect(card, &QuestionBase::answerRefused, this, &ExamSheet::onAnswerRefused);
    connect(card, &QuestionBase::sglHotKeyEvent, this, &ExamSheet::onShowItem);
    connect(card, &QuestionBase::commentsRequested, this, &ExamSheet::commentsRequested);
    // Filed under the type settled by showKrecord, so a choice item that fell back to type 0 does
    // not take the place of the real choice card.
    m_cards[type] = card;
    return card;
}

VokKrecord ExamSheet::shownRecord(const VokKrecord& krecord) const
{
    // Returns the record itself when a card can show it, and otherwise an empty one whose question
    // is a message. While linked content is missing the message tells the cases apart: no online
    // login, not fetched yet, or fetched and still without content.
    if (krecord.needsLinkedContent()) {
        VokKrecord waiting;
        if (VokSessionController::instance()->loginState() == VokSessionController::LocalData)
            waiting.question = QCoreApplication::translate("LearnSheet", "Need online to learn this krecord!");
        else if (!m_linkedFetched)
            waiting.question = QCoreApplication::translate("LearnSheet", "Loading...");
        else
            waiting.question = QCoreApplication::translate("LearnSheet", "Krecord error!");
        return waiting;
    }
    if (VokKrecords::instance()->hasCardType(krecord))
        return krecord;
    VokKrecord unsupported;
    unsupported.question = QCoreApplication::translate("LearnSheet", "Not support this question type!");
    unsupported.kbiid = -1;
    return unsupported;
}

void ExamSheet::keepOptionTexts(QuestionBase* card)
{
    // Keeps an item's options the same on each visit. The first showing stores the label texts in
    // the controller; later showings write them back over whatever the newly drawn interferents
    // put there. The caller must have checked that the card is an ExamChoiceQuestion, because the
    // cast here does not.
    auto* choice = static_cast<ExamChoiceQuestion*>(card);
    const QStringList kept = m_controller->optionTexts();
    if (kept.isEmpty()) {
        QStringList texts;
        // The loop ends at the first index for which the card has no label.
        for (int i = 0; QLabel* label = choice->choiceText(i); ++i)
            texts << label->text();
        if (!texts.isEmpty())
            m_controller->setOptionTexts(texts);
        return;
    }
    for (int i = 0; i < kept.size(); ++i) {
        if (QLabel* label = choice->choiceText(i))
            label->setText(kept.at(i));
    }
}

void ExamSheet::showChosenOption(QuestionBase* card)
{
    // Hiding the answer clears the choice; a revisited item shows again
    // which option the user took, without judging it.
    auto* choice = qobject_cast<ExamChoiceQuestion*>(card);
    // A negative value or one past the last option names no option to mark; with four options, 0
    // to 3 are accepted.
    const int chosen = m_controller->userAnswer();
    if (!choice || chosen < 0 || chosen >= choice->view()->options().size())
        return;
    choice->view()->selectedIndex = chosen;
    choice->view()->markSelection(true);
}

void ExamSheet::placeCard(QuestionBase* card)
{
    // Swaps the widget in the layout only when it changes; two items of the same type in a row
    // share a card that stays in place. The outgoing card is hidden and not deleted, since the
    // cache still points to it.
    if (card != m_currentCard) {
        if (m_currentCard) {
            m_cardLayout->removeWidget(m_currentCard);
            m_currentCard->hide();
        }
        m_cardLayout->insertWidget(0, card, 1);
        card->show();
    }
    m_currentCard = card;
}

void ExamSheet::updateAnswerButtons(int krecordType)
{
    // The right and wrong buttons judge the cards the user judges; a choice
    // card is judged by the option taken.
    const bool choice = qobject_cast<ExamChoiceQuestion*>(m_currentCard) != nullptr;
    answerButton(Known)->setVisible(!choice);
    answerButton(Forget)->setVisible(!choice);
    QToolButton* show = answerButton(ShowAnswer);
    // Judged by the record's own type, not by the type of the card that was picked. In the score
    // view the answer is already open, so the button starts checked.
    show->setVisible(krecordType == AudioType);
    if (krecordType == AudioType)
        setShowAnswerChecked(isScoreView());
}

void ExamSheet::setShowAnswerChecked(bool checked)
{
    QToolButton* show = answerButton(ShowAnswer);
    show->setChecked(checked);
    show->setText(checked ? QCoreApplication::translate("LearnSheet", "Hide Answer")
                          : QCoreApplication::translate("LearnSheet", "Show Answer"));
}

void ExamSheet::updateAnswerCard()
{
    // position() counts from 1 and the answer card's index from 0: at position 1 the first cell is
    // current.
    m_answerCard->setData(m_controller->results(), isScoreView(), m_controller->position() - 1);
}

void ExamSheet::setCardShortcutsEnabled(bool enabled)
{
    if (auto* card = qobject_cast<QuestionBase*>(m_currentCard))
        card->setShortcutsEnabled(enabled);
}

// ---- Answers ----

void ExamSheet::onManualFinished(bool right)
{
    // Takes the verdict of a card that judges the input itself. It marks the item without setting
    // answerShown or starting the timer, so the page stays on the item.
    if (isScoreView())
        return;
    noteActivity();
    if (right)
        m_controller->markRight();
    else
        m_controller->markWrong();
    updateAnswerCard();
}

void ExamSheet::onOptionItemSelected(int option)
{
    if (isScoreView())
        return;
    // The answer on screen stays the one the card judged.
    if (flag("answerShown")) {
        onAnswerRefused();
        return;
    }
    // The order counts: the answer is stored and the item locked before the card shows the
    // solution, and the timer starts last, so the delay runs from the moment the solution is on
    // screen.
    noteActivity();
    m_controller->setUserAnswer(option);
    setFlag("answerShown", true);
    if (auto* card = qobject_cast<QuestionBase*>(m_currentCard))
        card->showAnswer(true, true, false);
    m_nextTimer->start();
}

void ExamSheet::onAnswerRefused()
{
    // Before an answer is locked there is nothing to refuse, and the score view takes no answers,
    // so the note stays away in both cases.
    if (flag("answerShown") && !isScoreView())
        m_refusedNote->refuse();
}

void ExamSheet::onLearnButtonClicked(int id)
{
    // Once an item is answered, Right and Wrong bring up the refusal note and change nothing in
    // the result.
    if (flag("answerShown")) {
        if (id == Known || id == Forget)
            onAnswerRefused();
        return;
    }
    noteActivity();
    auto* card = qobject_cast<QuestionBase*>(m_currentCard);
    if (id == ShowAnswer) {
        // The button has already toggled when the click arrives, so isChecked gives the new state.
        // Opening the answer here judges nothing and leaves the item unlocked.
        const bool checked = answerButton(ShowAnswer)->isChecked();
        setShowAnswerChecked(checked);
        if (card)
            card->showAnswer(checked, false, false);
        return;
    }
    if (id != Known && id != Forget)
        return;
    // Locked before the verdict is recorded, so a second click during the delay is refused instead
    // of overwriting it.
    setFlag("answerShown", true);
    m_nextTimer->start();
    if (id == Known) {
        m_controller->markRight();
        // Right is recorded as if the right option had been taken, and Wrong as JudgedWrong, so
        // the item has a user answer as well as a result.
        m_controller->setUserAnswer(m_controller->rightOption());
    } else {
        m_controller->markWrong();
        m_controller->setUserAnswer(VokExamController::JudgedWrong);
    }
    updateAnswerCard();
    if (card)
        card->showAnswer(true, false, false);
}

// ---- Moving ----

void ExamSheet::afterMove()
{
    // Common end of every successful move: it draws the new item, unlocks it for an answer and
    // moves the mark on the answer card.
    showCurrent();
    setFlag("answerShown", false);
    updateAnswerCard();
}

void ExamSheet::onPreviousAction()
{
    movePre();
}

void ExamSheet::onNextAction()
{
    moveNext();
}

void ExamSheet::movePre()
{
    // A pending advance would otherwise fire after this step and carry the user forward again.
    m_nextTimer->stop();
    if (m_controller->movePrevious())
        afterMove();
}

void ExamSheet::moveNext()
{
    // Also the slot of the timer itself. When the user presses Next during the delay, stopping it
    // keeps the page from moving two items. If the controller refuses the move, the item stays as
    // it is, still locked if it was answered.
    m_nextTimer->stop();
    if (m_controller->moveNext())
        afterMove();
}

void ExamSheet::onShowItem(int key)
{
    // Key 1 goes back and key 0 goes forward; other values are ignored.
    if (key == 1)
        movePre();
    else if (key == 0)
        moveNext();
}

void ExamSheet::onCardSelectionChanged(int index)
{
    // The controller checks the index; when it refuses, the pending advance goes on as if nothing
    // had been selected.
    if (!m_controller->setCurrent(index))
        return;
    m_nextTimer->stop();
    afterMove();
}

void ExamSheet::onFirstExam()
{
    if (flag("firstOrLastMsgShown") || isScoreView())
        return;
    TovMessageBox* box = TovMessageBox::information(tr("Here is the first question."));
    box->setObjectName(QStringLiteral("notifyFirst"));
    connect(box, &TovMessageBox::clicked, this, &ExamSheet::onMsgClicked);
    // onLastExam tests the same flag, so neither box is opened while it is set.
    setFlag("firstOrLastMsgShown", true);
    // The keys should go to the notice, not to the card behind it.
    setCardShortcutsEnabled(false);
}

void ExamSheet::onLastExam()
{
    if (flag("firstOrLastMsgShown") || isScoreView())
        return;
    // execResult runs its own event loop, so lastExam can arrive again while the box is open; the
    // flag keeps a second box from opening.
    setFlag("firstOrLastMsgShown", true);
    // Unlocks the last item, so a user who answers No can still change the answer there.
    setFlag("answerShown", false);
    // Asked and answered before the page goes on; the box takes the height
    // its text and buttons need in the skin.
    TovMessageBox box(TovMessageBox::Question, tr("This is the last one question, handing them now?"), QString(),
                      QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::No);
    box.setObjectName(QStringLiteral("msgDialog"));
    const int answer = box.execResult();
    setFlag("firstOrLastMsgShown", false);
    if (answer == QDialogButtonBox::Yes)
        onFinishBtnClicked();
}

// ---- The answer card area ----

void ExamSheet::onSheetToggled(bool hide)
{
    // The button's checked state means hidden, while the setting stores shown, hence the inversion
    // in both lines.
    showSheetArea(!hide);
    AppPref::instance()->setValue(sheetShownKey(), !hide);
}

void ExamSheet::showSheetArea(bool shown)
{
    // setChecked would emit toggled and lead back into onSheetToggled, which would save a setting
    // the user has not touched.
    const QSignalBlocker blocker(m_sheetButton);
    m_sheetButton->setChecked(!shown);
    m_sheetButton->setText(shown ? tr("Hide Sheet") : tr("Show Sheet"));
    m_splitterFrame->setVisible(shown);
}

void ExamSheet::applySheetSetting(bool missingMeansShown)
{
    // The argument counts only while the user has no stored choice; onStart passes true, so a new
    // user sees the answer card.
    showSheetArea(AppPref::instance()->value(sheetShownKey(), missingMeansShown).toBool());
}

// ---- Timer, linked content, card size ----

void ExamSheet::onLearnTimerChanged(uint seconds)
{
    m_elapsed = int(seconds);
    m_timeText = VokLearnTimer::timeString(seconds);
    m_clock->setSeconds(seconds);
}

void ExamSheet::onSyncLinkDataFinished()
{
    if (!isVisible())
        return;
    // Asked before refresh, because afterwards the record may have its content and would no longer
    // show that the page was waiting.
    const bool waited = m_controller->currentItem().needsLinkedContent();
    m_controller->refresh();
    // Set before the redraw: if the content is still missing, shownRecord then reports an error
    // instead of "Loading...".
    m_linkedFetched = true;
    if (waited)
        showCurrent();
}

bool ExamSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_cardContainer && event->type() == QEvent::Resize) {
        if (auto* card = qobject_cast<QuestionBase*>(m_currentCard))
            card->createImagePanel(m_cardContainer->size());
    }
    // The resize is only observed here; the event goes on to the base class and the container.
    return VokSheet::eventFilter(watched, event);
}

// ---- The hand-in, done by ExamSheetHandIn ----

void ExamSheet::onFinishBtnClicked()
{
    m_handIn->onFinishBtnClicked();
}

void ExamSheet::onMsgClicked(int button)
{
    VokSheet::onMsgClicked(button);
    // sender() is valid only inside the slot that the signal called, so it is read here and handed
    // on. The slots below do the same.
    m_handIn->onMsgClicked(button, sender());
}

void ExamSheet::onEndExamBtnClicked()
{
    m_handIn->onEndExamBtnClicked(sender());
}

void ExamSheet::onViewScoreBtnClicked()
{
    m_handIn->onViewScoreBtnClicked(sender());
}

void ExamSheet::onReExamBtnClicked()
{
    m_handIn->onReExamBtnClicked(sender());
}

void ExamSheet::onCloseBtnClicked()
{
    m_handIn->onCloseBtnClicked(sender());
}

void ExamSheet::onRestart()
{
    m_handIn->restartExam(false);
}

bool ExamSheet::canClose()
{
    return m_handIn->canClose();
}

void ExamSheet::onShowHistory()
{
    emit showHistory(m_bookId);
}

void ExamSheet::closeSheet()
{
    // Everything that could act on a hidden page is stopped first: the pending advance, the
    // learning clock and the sound.
    m_nextTimer->stop();
    m_timer->stop();
    Vok::stopAllSound();
    userHide();
}
