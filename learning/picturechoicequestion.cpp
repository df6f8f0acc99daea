/*
 * Shows a word and lets the user pick its picture in a ChoiceView. The options must be set before
 * showQuestion, which draws the place of the right answer, puts the view into the card on first
 * use and fills it. Picks from keys and from the view meet in the view's selection signal and
 * leave through this card's own.
 */
#include "picturechoicequestion.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariant>

#include "choiceview.h"
#include "vokrandom.h"

PictureChoiceQuestion::PictureChoiceQuestion(int mode, QWidget* parent)
    : QuestionBase(mode, parent)
{
    cardType = 18;
    setProperty("isDetail", mode == DetailMode);
    m_view = new ChoiceView;
    connect(this, &QuestionBase::optionItemSelectedByKey, m_view, &ChoiceView::slotOptionItemSelected);
    connect(m_view, &ChoiceView::optionItemSelected, this, &PictureChoiceQuestion::slotOptionItemSelected);
    connect(m_view, &ChoiceView::manualInputFinish, this, &QuestionBase::manualInputFinish);
}

PictureChoiceQuestion::~PictureChoiceQuestion()
{
    // The view gets a parent when placeView adds it to the layout; a card that never got that far
    // must delete it itself.
    if (!m_view->parent())
        delete m_view;
}

void PictureChoiceQuestion::setOptions(const QVector<QuestionBase*>& options)
{
    m_view->setDistractors(options);
}

void PictureChoiceQuestion::setMaxTryTimes(int times)
{
    m_view->maxTryTimes = times;
    m_view->tryCount = 0;
}

void PictureChoiceQuestion::buildInterface()
{
    createAnswerLabel();
    m_answerLabel->setObjectName(QStringLiteral("picturechoice_prompt"));
    m_answerLabel->setCursor(Qt::PointingHandCursor);
    m_answerLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_answerLabel);
    layout->addLayout(createSpeakerRow());
}

void PictureChoiceQuestion::placeView()
{
    m_view->setupUi(true, mode, nullptr, false);
    m_answerLabel->installEventFilter(this);
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(m_view);
    layout->addStretch();
    // A width fitted before the option frames existed is applied now that they do.
    if (m_fittedWidth > 0)
        createImagePanel(QSize(m_fittedWidth, 0));
}

void PictureChoiceQuestion::showQuestion()
{
    if (!m_answerLabel)
        buildInterface();
    QuestionBase::showQuestion();
    // The label built as the answer label carries the question here, because the word is the
    // prompt.
    m_answerLabel->setText(krecord.question);
    const int n = m_view->distractors().size();
    // With three distractors the bound is 4: one place for each of them and one for the right
    // picture.
    const int position = rightAnswer == -1 ? VokRandom::bounded(n + 1) : rightAnswer;
    m_view->setRightAnswer(position, this);
    if (m_view->optionFrames().isEmpty() && n > 0)
        placeView();
    updateSoundmark();
    if (n > 0) {
        m_view->tryCount = 0;
        m_view->selectedIndex = userAnswer;
        m_view->fillOptions(mode == ExamMode || mode == EvaluationMode ? false : swapped);
    }
}

void PictureChoiceQuestion::showAnswer(bool show, bool withNotes, bool sampleNotes)
{
    QuestionBase::showAnswer(show, withNotes, sampleNotes);
    m_view->showAnswer(show, false);
}

void PictureChoiceQuestion::createImagePanel(const QSize& size)
{
    const int cardWidth = size.width() > 0 ? size.width() : width();
    // A card 600 wide gives pictures of 600 / 2 - 12 = 288 by 216; qMax keeps tiny cards from
    // giving sizes below 1.
    const int pictureWidth = qMax(1, cardWidth / 2 - 12);
    m_fittedWidth = cardWidth;
    // The option frames hold the pictures with their border and padding, so
    // two of them side by side stay inside the card.
    for (QFrame* frame : m_view->optionFrames())
        frame->setFixedSize(pictureWidth, qMax(1, pictureWidth * 3 / 4));
}

void PictureChoiceQuestion::slotOptionItemSelected(int index)
{
    // The pick is kept as the user's answer in an exam only.
    if (mode == ExamMode)
        userAnswer = index;
    emit optionItemSelected(index);
}

bool PictureChoiceQuestion::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_answerLabel && event->type() == QEvent::MouseButtonPress) {
        showAnswer(!answerShown, false, false);
        // The base class filter is passed over because it also toggles the answer for this label,
        // which would undo the toggle just made.
        return QFrame::eventFilter(watched, event);
    }
    return QuestionBase::eventFilter(watched, event);
}
