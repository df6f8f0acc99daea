/*
 * Runs a choice card whose question comes from a stem card and whose options are drawn by a
 * ChoiceView. The host must set the stem and the options before showQuestion(), which otherwise
 * returns at once. showQuestion() places the right answer, builds the widgets on its first full
 * run and then fills in the texts. The user's choice comes back from the view through
 * slotOptionItemSelected(), which stores it in exam mode and signals it in every mode.
 */
#include "examchoicequestion.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "cardmedia.h"
#include "choiceview.h"
#include "vokrandom.h"

ExamChoiceQuestion::ExamChoiceQuestion(int mode, QWidget* parent)
    : QuestionBase(mode, parent)
{
    cardType = 16;
    if (parent)
        setProperty("grab_key_type", parent->property("grab_key_type"));
    m_view = new ChoiceView;
    connect(this, &QuestionBase::optionItemSelectedByKey, m_view, &ChoiceView::slotOptionItemSelected);
    connect(m_view, &ChoiceView::optionItemSelected, this, &ExamChoiceQuestion::slotOptionItemSelected);
    connect(m_view, &ChoiceView::manualInputFinish, this, &QuestionBase::manualInputFinish);
    connect(m_view, &ChoiceView::optionRefused, this, &QuestionBase::answerRefused);
}

ExamChoiceQuestion::~ExamChoiceQuestion()
{
    CardMedia::instance()->cancelSpeech();
    // The view belongs to the card even before it is laid out.
    if (!m_view->parent())
        delete m_view;
    delete m_stem;
}

void ExamChoiceQuestion::setOptions(const QVector<QuestionBase*>& options)
{
    m_view->setDistractors(options);
}

void ExamChoiceQuestion::setMaxTryTimes(int times)
{
    m_view->maxTryTimes = times;
    m_view->tryCount = 0;
}

void ExamChoiceQuestion::setStemCard(QuestionBase* stem)
{
    // Setting the same stem again must not delete it, because its krecord is read just below.
    if (stem != m_stem)
        delete m_stem;
    m_stem = stem;
    if (m_stem)
        krecord = m_stem->krecord;
}

void ExamChoiceQuestion::setOptionsVisible(bool visible)
{
    for (QLabel* label : {m_view->answerDecorateLabel(), m_view->answerTitleLabel(), m_view->answerLetterLabel()}) {
        if (label)
            label->setVisible(visible);
    }
}

QLabel* ExamChoiceQuestion::choiceText(int i) const
{
    return m_view->choiceLabel(i);
}

void ExamChoiceQuestion::buildInterface()
{
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(10, 0, 0, 0);
    inner->addWidget(createQuestionLabel());
    // Learning mode gets the speaker row even when the krecord is not speakable.
    if (mode == LearningMode || speakable)
        inner->addLayout(createSpeakerRow());
    // The label has to be made before setupUi(), which receives it as an argument.
    if (mode == LearningMode)
        createBriefNotesLabel();
    m_view->setupUi(false, mode, m_briefNotesLabel, true);
    // Lets eventFilter() turn a press on the detail label into showing or hiding the answer.
    if (QLabel* detail = m_view->detailLabel())
        detail->installEventFilter(this);
    inner->addWidget(m_view);
    m_layout = inner;

    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::NoFrame);
    frame->setLayout(inner);
    auto* own = new QVBoxLayout(this);
    own->setContentsMargins(0, 0, 0, 0);
    own->addWidget(frame, 1);
    m_uiBuilt = true;
}

void ExamChoiceQuestion::showQuestion()
{
    if (!m_stem || m_view->distractors().isEmpty())
        return;
    m_view->tryCount = 0;
    m_view->selectedIndex = userAnswer;
    // The whole chain of conditions gives false: a stem of type 1, an exam and an evaluation keep
    // the sides as they are. Otherwise the stem's own setting decides.
    m_swapped = m_stem->cardType == 1 || mode == ExamMode || mode == EvaluationMode ? false : m_stem->swapped;
    // A position already set is kept, so a restored card has its right answer in the same place.
    // With -1 one is drawn: three distractors leave four places, 0 to 3.
    const int position = rightAnswer != -1 ? rightAnswer : VokRandom::bounded(m_view->distractors().size() + 1);
    m_view->setRightAnswer(position, m_stem);
    // Built once, and before the question label is used below.
    if (!m_uiBuilt)
        buildInterface();
    QuestionBase::showQuestion();

    m_questionLabel->setText(m_swapped ? m_stem->krecord.answer : m_stem->krecord.question);
    if (soundmarkHidden)
        setLabelTextVisible(m_soundmarkLabel, false);
    updateSoundmark();
    if (m_briefNotesLabel && m_stem->cardType != 1) {
        m_briefNotesLabel->clear();
        m_briefNotesLabel->hide();
        m_briefNotesLabel->setText(m_stem->briefNotesWithSampleHtml());
    }
    m_view->fillOptions(m_swapped);
}

void ExamChoiceQuestion::showAnswer(bool show, bool withNotes, bool sampleNotes)
{
    m_view->showAnswer(show, m_swapped);
    // A soundmark hidden with the question appears together with the answer, and disappears again
    // when the answer is hidden.
    if (m_stem)
        setLabelTextVisible(m_soundmarkLabel, !m_stem->soundmarkHidden || show);
    QuestionBase::showAnswer(show, withNotes, sampleNotes);
}

void ExamChoiceQuestion::slotOptionItemSelected(int index)
{
    if (mode == ExamMode)
        userAnswer = index;
    emit optionItemSelected(index);
}

bool ExamChoiceQuestion::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->detailLabel() && event->type() == QEvent::MouseButtonPress) {
        showAnswer(!answerShown, false, false);
        // Calls QFrame directly, so the filter of QuestionBase does not also handle this press.
        return QFrame::eventFilter(watched, event);
    }
    return QuestionBase::eventFilter(watched, event);
}
