#include "audiochoicequestion.h"

#include <QVBoxLayout>

#include "choiceview.h"
#include "vokrandom.h"

AudioChoiceQuestion::AudioChoiceQuestion(int mode, QWidget* parent)
    : AudioQuestion(mode, parent)
{
    cardType = 18;
    m_view = new ChoiceView;
    connect(this, &QuestionBase::optionItemSelectedByKey, m_view, &ChoiceView::slotOptionItemSelected);
    connect(m_view, &ChoiceView::optionItemSelected, this, &AudioChoiceQuestion::slotOptionItemSelected);
    connect(m_view, &ChoiceView::manualInputFinish, this, &QuestionBase::manualInputFinish);
}

AudioChoiceQuestion::~AudioChoiceQuestion()
{
    // The view belongs to the card even before it is laid out.
    if (!m_view->parent())
        delete m_view;
}

void AudioChoiceQuestion::setOptions(const QVector<QuestionBase*>& options)
{
    m_view->setDistractors(options);
}

void AudioChoiceQuestion::setMaxTryTimes(int times)
{
    // An exam that counts one answer gives this card the same limit as its
    // exam choice cards.
    m_view->maxTryTimes = times;
    m_view->tryCount = 0;
}

void AudioChoiceQuestion::placeView(int distractorCount)
{
    m_view->setupUi(false, mode, nullptr, false);
    const int at = m_outerLayout->indexOf(m_contentsFrame);
    m_outerLayout->removeWidget(m_contentsFrame);
    m_outerLayout->insertWidget(at, m_view);
    m_outerLayout->insertStretch(at + 1);
    auto* viewLayout = static_cast<QBoxLayout*>(m_view->layout());
    // Under the options and their right-answer panel; a view without that
    // panel (evaluation) has fewer rows, so the frame goes last there.
    viewLayout->insertWidget(qMin(distractorCount + 2, viewLayout->count()), m_contentsFrame);
}

void AudioChoiceQuestion::showQuestion()
{
    AudioQuestion::showQuestion();
    const int n = m_view->distractors().size();
    const int position = rightAnswer == -1 ? VokRandom::bounded(n + 1) : rightAnswer;
    m_view->setRightAnswer(position, this);
    // The options are laid out once there are any: a card without
    // distractors stays a plain listening card.
    if (m_view->optionFrames().isEmpty() && n > 0)
        placeView(n);
    if (n > 0) {
        m_view->tryCount = 0;
        m_view->selectedIndex = userAnswer;
        m_view->fillOptions(false);
    }
}

void AudioChoiceQuestion::showAnswer(bool show, bool withNotes, bool sampleNotes)
{
    AudioQuestion::showAnswer(show, withNotes, sampleNotes);
    m_view->showAnswer(show, false);
}

void AudioChoiceQuestion::slotOptionItemSelected(int index)
{
    if (mode == ExamMode)
        userAnswer = index;
    emit optionItemSelected(index);
}
